// The controls pages, the start-up's leave and the save-data deletion.
#include "games/card/app/card_scenes.h"

#include <cstring>

#include "engine/kit/kitpad.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/card/play/card_record.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/menu/controlpages.h"
#include "games/framework/menu/padrepeat.h"
#include "games/framework/scene/game.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/numtext.h"

namespace {

// Steps and draws controls pages that slide sideways, and drives the deletion of the save data.
// enterCardControlsScene installs the callbacks: Enter resets gPages, Step feeds it the pad, and
// Draw advances it and places the pictures from its offset. CardStartDelete is separate: it hands
// cardStartDelete a set of functions, among them DeleteStart to begin the request and DeletePoll
// to follow it.
constexpr int kLayer = 1;
constexpr int kRows = 10;
// Rows 0..5 form the left column and 6..9 the right; the row number also picks the picture, cell
// 53 + row, and the entry in kRowsText.
constexpr float kRowX[kRows] = {8, 8, 8, 8, 8, 8, 248, 248, 248, 248};     // button pictures
constexpr float kRowY[kRows] = {40, 78, 116, 154, 192, 230, 40, 78, 116, 154};
struct Row {
  const char* label;
  bool active;
};
constexpr Row kRowsText[kRows] = {{"１Ｐ　カードの選択", true},  {"使用しません", false}, {"使用しません", false},
                                  {"使用しません", false},        {"ポーズメニューの表示", true}, {"使用しません", false},
                                  {"２Ｐ　カードの選択", true},  {"２Ｐ　カードの選択", true},  {"使用しません", false},
                                  {"２Ｐ　カードの選択", true}};
constexpr float kGrey[4] = {0.6f, 0.6f, 0.6f, 1}, kBlack[4] = {0, 0, 0, 1}, kWhite[4] = {1, 1, 1, 1};

FwControlPages gPages;
constexpr int kSeMove = 0, kSeCancel = 1;

void Cell(int cell, float x, float y) { vlibPictureSheet::DrawCell(kitSheet, cell, kLayer, x, y); }

void Background() { vlibPictureSheet::DrawCellBack(kitSheet, 14, kLayer, 0, 0); }

void Enter() { gPages = FwControlPages{}; }

void Step() {
  const bool cross = (kitPadRecords[0].pressed & kPadCross) != 0;
  const FwControlPages::Answer a = gPages.Input(cross, padRepeatLeftRight());
  if (a.moved) fwMenuSe(kSeMove);
  // cancel and leave are separate answers, so the cancel sound can play on a press that does not
  // leave the page.
  if (a.cancel) fwMenuSe(kSeCancel);
  if (!a.leave) return;
  gameLoop.nextScene = kSceneTitle;
  enterExitMode();
}

void Draw() {
  // The slide moves here and not in Step, so its pace follows the calls of Draw.
  gPages.Advance();
  const float o = gPages.offset;
  const float arrow[4] = {1, 1, 1, gPages.blink};
  Cell(17, -o, 0);
  Cell(4, 328 - o, 0);
  Cell(64, 40 - o, 8);
  for (int row = 0; row < kRows; ++row) Cell(53 + row, kRowX[row] - o, kRowY[row]);
  if (gPages.RestsOn(0)) vlibPictureSheet::DrawCellColored(kitSheet, 65, arrow, kLayer, 455, 244);
  // The second page starts 480 to the right: at offset 480 this lands on x 0, and its arrow on 935
  // - 480 = 455, where the first page's arrow stood.
  Cell(67, 480 - o, 0);
  if (gPages.RestsOn(1))
    vlibPictureSheet::DrawCellColored(kitSheet, 66, arrow, kLayer, 935 - o, 244);
  for (int row = 0; row < kRows; ++row) {
    const char* text = fwSjis(kRowsText[row].label);
    const float x = kRowX[row] + 8 - o, y = kRowY[row] + 20;
    if (!kRowsText[row].active) {
      kitWriteTextColored(kGrey, text, x, y, 16, 16, 0);
      continue;
    }
    // The black copy, one pixel right and down, goes first so that the white text covers it and
    // leaves a shadow.
    kitWriteTextColored(kBlack, text, x + 1, y + 1, 16, 16, 0);
    kitWriteTextColored(kWhite, text, x, y, 16, 16, 0);
  }
}

// The dialog's texts: Shift-JIS in the program, UTF-8 for the dialog.
char gTitle[64], gSubtitle[64];

void DeleteStart(std::int32_t block[3]) {
  // Static, so the request outlives this call while DeletePoll follows the dialog. The caller's
  // block is passed by pointer and has to last as long.
  static vlibSaveRequest request;
  std::memset(&request, 0, sizeof request);
  vlibSjisToUtf8(fwSjis(kCardSaveTitle), gTitle, sizeof gTitle);
  vlibSjisToUtf8(fwSjis(kCardSaveSubtitle), gSubtitle, sizeof gSubtitle);
  request.mode = 7;
  request.gameName = kCardSaveGame;
  request.saveName = kCardSaveName;
  request.title = gTitle;
  request.saveDataTitle = gSubtitle;
  request.data = block;
  request.dataSize = 3 * sizeof(std::int32_t);
  vlibSaveDataStart(&request);
}

// The wrapper's 0 running, 1 done, anything else failed.
int DeletePoll() {
  // The module's answer for an aborted dialog, -8, is neither 0 nor 1 and so counts as failed.
  const int status = vlibSaveDataWait();
  return status == 0 ? kCardDeleteRunning : status == 1 ? kCardDeleteDone : kCardDeleteFailed;
}

}  // namespace

void enterCardControlsScene() { fwInstallScene(Step, Draw, Background, Enter, emptySceneCallback); }

void cardStartUpLeave() {
  fwLog("===== auto load =====\n");
  fwLog("===== suond before =====\n");
  fwLog("===== suond after =====\n");
}

int CardStartDelete() {
  const CardDeleteIo io{DeleteStart, DeletePoll, [] { return vlibGetLoopExit() != 0; }, stepWorldFrame,
                        [](const char* line) { fwLog("%s", line); }};
  return cardStartDelete(io);
}
