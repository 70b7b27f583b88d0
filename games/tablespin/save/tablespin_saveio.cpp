// The module's save data through the system save dialog: loaded once at start, saved on leaving
// play when the settings or records changed, and from the setup pages.
#include <cstring>

#include "engine/kit/kitsaveloop.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/menu/cells.h"
#include "games/framework/menu/savedialog.h"
#include "games/framework/menu/variants.h"
#include "games/framework/setup/settings.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/numtext.h"
#include "games/tablespin/play/tablespin_match.h"
#include "games/tablespin/save/tablespin_save.h"
#include "games/tablespin/scene/tablespin_play.h"

namespace {

// Moves the settings and best streaks between the live game state and the system save dialog.
// Loading encodes the current values, runs the request until no retry is asked for, then decodes
// and applies the result; saving encodes and runs the same kind of loop. Both keep a copy of the
// block in gKept, which saveNeeded compares with the live values to decide whether leaving play
// must save.
constexpr const char* kGameName = "QRTZ40029";
constexpr const char* kSaveName = "-10";
constexpr const char* kTitle = "卓球";
constexpr const char* kDetail =
    "ドライブ、カット、スマッシュの\n３種類の球種を打ち分けて戦う\n本格派卓球ゲーム。\nＡＤＨＯＣ２人対戦対応。";

TsSaveBlock gKept{};  // the block last loaded or saved

TsSaveBlock Current() {
  const TableMatch& m = tableMatch;
  return {{gameSettings.tablespin.matchLength, gameSettings.tablespin.difficulty, m.bestStreak[0][0], m.bestStreak[0][1],
           m.bestStreak[1][0], m.bestStreak[1][1]}};
}

// Expects values that tsDecodeSave has accepted, because nothing is range-checked here. The
// streaks unfold by difficulty, then length: v[4] goes to bestStreak[1][0].
void Apply(const TsSaveBlock& b) {
  gameSettings.tablespin.matchLength = b.v[0];
  gameSettings.tablespin.difficulty = b.v[1];
  for (int i = 0; i < 4; ++i) tableMatch.bestStreak[i / 2][i % 2] = b.v[2 + i];
}

// Zeroing first leaves every field not set here at zero. The request keeps a pointer to the block,
// so the buffer must outlive it; both callers hold the two in the same function. Mode 0 loads and
// 1 saves.
vlibSaveRequest Request(int mode, std::uint8_t* block) {
  vlibSaveRequest r;
  std::memset(&r, 0, sizeof r);
  r.mode = mode;
  r.gameName = kGameName;
  r.saveName = kSaveName;
  r.data = block;
  r.dataSize = kTsSaveBytes;
  return r;
}

// The notice's lines, written unfaded: a save on leaving play runs while the screen fades.
void NoticeLine(const char* sjis, float x, float y) { fwUnfaded([&] { kitWriteText(sjis, x, y, 16, 16, 0); }); }

void Notice(int line, bool* shown) {
  // Without a memory stick the flag stays false, so a stick inserted before a retry still gets its
  // notice; once drawn, the notice isn't drawn again by later tries.
  if (*shown || vlibMemoryStickInserted() == 0) return;
  const kitMemoryStickNotice notice{{fwSjis("データをロード中です。"), fwSjis("データをセーブ中です。")}, NoticeLine};
  kitDrawMemoryStickNotice(notice, line);
  saveNoticeShown = 1;
  *shown = true;
}

}  // namespace

int TsStartDelete() {
  saveDeleteDialog(fwWorld);
  return 1;
}

int TsStartLoad() {
  fwLog("-------- TsStartLoad data ------------\n");
  // Sets the baseline before the load, so if nothing is loaded, unchanged settings don't count as
  // needing a save.
  gKept = Current();
  std::uint8_t block[kTsSaveBytes];
  tsEncodeSave(gKept, block);
  vlibSaveRequest request = Request(0, block);
  bool shown = false;
  int answer = 0, result = 0;
  do {
    Notice(0, &shown);
    vlibSaveDataStart(&request);
    answer = saveResultDialog(fwWorld, 1, 1, &result);
  } while (answer == kSaveAnswerRetry);
  // The block read is outside input: only a finished read is looked at, and only a sound one taken.
  TsSaveBlock read{};
  if (result != 1) return 1;
  if (!tsDecodeSave(block, kTsSaveBytes, &read)) {
    fwLog("tablespin: save data refused\n");
    return 1;
  }
  Apply(read);
  // The live values now equal the baseline, and saveNeeded answers 0 until one of them changes.
  gKept = read;
  return 1;
}

int saveNeeded() { return tsSameBlock(Current(), gKept) ? 0 : 1; }

int TsStartSave() {
  fwLog("-------- TsStartSave data ------------\n");
  gKept = Current();
  std::uint8_t block[kTsSaveBytes];
  tsEncodeSave(gKept, block);
  vlibSaveRequest request = Request(1, block);
  request.title = request.saveDataTitle = kTitle;
  request.detail = kDetail;
  bool shown = false;
  for (;;) {
    Notice(1, &shown);
    vlibSaveDataStart(&request);
    int result = 0;
    const int answer = saveResultDialog(fwWorld, 1, 0, &result);
    // After the delete dialog the same request starts again, just as for a retry; any other answer
    // ends the loop.
    if (answer == kSaveAnswerDelete) {
      TsStartDelete();
      continue;
    }
    if (answer != kSaveAnswerRetry) break;
  }
  return 1;
}

void TsSaveOnLeave() {
  if (saveNeeded()) TsStartSave();
}

// Modes 0 to 3 follow the block's streak order, so 3 reads bestStreak[1][1]; a mode outside that
// range reads entry 0 instead of running past the array.
int tablespinStreak(int mode) {
  const int m = mode < 0 || mode > 3 ? 0 : mode;
  return tableMatch.bestStreak[m / 2][m % 2];
}
