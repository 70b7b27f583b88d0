// The dice puzzle's save data: the block filled from the live records, the save, load and delete
// requests through the engine's save wrapper and the kit's save-result loop, the checks of a block
// that was read, and the replay slots.
#include "games/dicer/save/dicer_mc.h"

#include <cstring>
#include <string>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitsaveloop.h"
#include "engine/kit/kitscene.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibtext.h"
#include "games/dicer/app/services.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/screens/windows.h"
#include "platform/kernel/log.h"

// Moves the live records to and from one fixed-size block, `saveBlock`, which the save wrapper
// writes or reads whole. A save packs the records into the block, adds the live replay when the
// slot takes one, and then runs the request and its dialogs until the answer is neither retry nor
// delete. A load reads into the same block and, after a complete read, copies each region out if
// it passes its check. The replay slots stay in the block between requests, so a replay can be
// fetched later without another load. A copy of the puzzle results from the last save or load
// shows whether newer ones are unsaved.
extern const std::uint8_t dicerSaveIcon[], dicerSaveMovie[], dicerSaveBackground[];
extern const std::uint32_t dicerSaveIconSize, dicerSaveMovieSize, dicerSaveBackgroundSize;

std::uint8_t trialSaveRecord[kTrialRecordBytes];
ReplayDirectory replayDirectory;
std::int32_t storedInts[4];
std::uint8_t liveReplay[kReplayBytes];
std::uint8_t saveBlock[kSaveBlockBytes];
std::int32_t saveNoticeShown = 0;
const char kDicerGameName[] = "QRTZ40031";

// The packing functions below use byte offsets written out by hand, so a record that changes size
// must stop the build here until they are adapted.
static_assert(sizeof(ReplayDirectory) == kDirectoryBytes);
static_assert(sizeof(OptionRecord) == kOptionBytes);
// The block ends right behind the last replay slot, so the offset of a valid slot plus one replay
// stays inside it.
static_assert(ReplaySlotOffset(kReplaySlots) == kSaveBlockBytes);

namespace {

constexpr int kMessageCount = 22;  // the loop's indexes 1..21 are the table's entries 0..20
constexpr int kVolumeMax = 100;
constexpr int kSpeedLevelMax = 5;
constexpr int kColourMax = 4;
constexpr int kPollRead = 1;  // the wrapper's code of a finished request
constexpr int kPollDamaged = -6;

const char kTitle[] = "DICER";
const char kDetail[] =
    "サイコロを転がして\n同じ目をそろえて消す\nアクションパズル。\nTRIAL・BATTLE・WARS・PUZZLE";
const char* const kTexts[kMessageCount] = {
    "",
    "“メモリースティック”が挿入されていません。",
    "“メモリースティック”が抜かれました。",
    "“メモリースティック”の空き容量が足りません。\n448KB以上の空き容量が必要です。\nデータを削除しますか？",
    "“メモリースティック”がロックされています。",
    "アクセスに失敗しました。",
    "セーブデータが破損しています。\nデータを削除してください。",
    "DICER\nのセーブデータがありません。",
    "エラーが発生しました。",
    "“メモリースティック”が挿入されていません。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”が挿入されていません。\nこのままセーブをしないでゲームを続けますか？",
    "セーブに失敗しました。\n“メモリースティック”の空き容量が足りません。\n448KB以上の空き容量が必要です。\nデータを削除しますか？",
    "セーブに失敗しました。\n“メモリースティック”がロックされています。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\nセーブデータが破損しています。\nこのままゲームを開始しますか？",
    "DICER\nのセーブデータがありません。\nこのままゲームを開始しますか？",
    "ロードに失敗しました。エラーが発生しました。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。エラーが発生しました。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\n“メモリースティック”が抜かれました。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”が抜かれました。\nこのままセーブをしないでゲームを続けますか？",
    "このままセーブをしないでゲームを続けますか？"};

// Asked on leaving PUZZLE when its clears are not on the Memory Stick yet.
const char kAskSavePuzzle[] = "\x83\x70\x83\x59\x83\x8b\x82\xcc\x83\x4e\x83\x8a\x83\x41\x8b\x4c\x98\x5e\x82\xaa\x83\x5a\x81\x5b\x83\x75\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81\x42\x0a\x83\x5a\x81\x5b\x83\x75\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";  // パズルのクリア記録がセーブされていません。\nセーブしますか？

// The PUZZLE results as the Memory Stick holds them since the last save or load (none at first).
std::int32_t storedPuzzleStages[100] = {};

vlibSaveRequest request;
// Static because `request` keeps pointers to these texts while the wrapper works with them.
char titleUtf8[80], saveTitleUtf8[80], detailUtf8[1024];

void Redraw() {
  kitClear2dLayers();
  v3dTextAreaReset();
  DrawModeScene();
  DrawModeOverlay();
}

// The screen behind a message is cleared to black; the mode's screen comes back after it. A
// message box that cannot start answers no button: a plain message is skipped, a question
// counts as retry.
void ShowMessage(const char* sjis, int buttons, int* button) {
  // The UTF-8 copy is for the log only; the message box gets the Shift-JIS text itself.
  char utf8[512];
  vlibSjisToUtf8(sjis, utf8, sizeof utf8);
  platform::logf("dicer: save message: %s", utf8);
  kitClear2dLayers();
  v3dTextAreaReset();
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (kitLayerFront != nullptr) kitLayerFront->FillRect(kBlack, 0, -1.0f, -1.0f, 482.0f, 274.0f);
  // Clearing the layers wiped the Memory Stick notice as well, so the flag is dropped and a retry
  // can draw it again.
  saveNoticeShown = 0;
  *button = 0;
  if (vlibMessageBox(kitDialogFrame, sjis, buttons, button) != 0) *button = 0;
  Redraw();
}

const kitSaveDialog kDialog{DicerSaveMessage, ShowMessage, &saveNoticeShown, nullptr, Redraw};

bool SlotValid(int slot) { return slot >= 0 && slot < kReplaySlots; }

// Finds a zero within the field, so that later string reads of a loaded text cannot run past its
// end.
bool Terminated(const char* field, int size) { return std::memchr(field, 0, std::size_t(size)) != nullptr; }

// Builds the value from the lowest byte up, so the block reads the same whatever the machine's
// byte order: 2C 01 00 00 gives 300. The bytes are widened to unsigned first, because shifting a
// set top bit into a signed int would overflow.
std::int32_t Get32(const std::uint8_t* p) {
  return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                      std::uint32_t(p[3]) << 24);
}
void Put32(std::uint8_t* p, std::int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}
void PutInts(std::uint8_t* out, const std::int32_t* ints, int count) {
  for (int i = 0; i < count; ++i) Put32(out + 4 * i, ints[i]);
}
void GetInts(std::int32_t* ints, const std::uint8_t* in, int count) {
  for (int i = 0; i < count; ++i) ints[i] = Get32(in + 4 * i);
}

// The flags take 4 bytes per slot from offset 0 and must end by 40, where the names begin. Rule
// texts start at 340 and dates at 640. GetDirectory repeats these offsets, so the two must change
// together.
void PutDirectory(std::uint8_t* out, const ReplayDirectory& d) {
  PutInts(out, d.hasData, kReplaySlots);
  std::memcpy(out + 40, d.name, sizeof d.name);
  std::memcpy(out + 340, d.ruleText, sizeof d.ruleText);
  std::memcpy(out + 640, d.dateText, sizeof d.dateText);
}
void GetDirectory(ReplayDirectory* d, const std::uint8_t* in) {
  GetInts(d->hasData, in, kReplaySlots);
  std::memcpy(d->name, in + 40, sizeof d->name);
  std::memcpy(d->ruleText, in + 340, sizeof d->ruleText);
  std::memcpy(d->dateText, in + 640, sizeof d->dateText);
}
// Five head ints fill bytes 0 to 19 and the 100 puzzle results follow, 420 bytes in all. GetOption
// mirrors this order, and OptionValid relies on the volumes being the second and third ints.
void PutOption(std::uint8_t* out, const OptionRecord& o) {
  const std::int32_t head[5] = {o.flags, o.bgmVolume, o.seVolume, o.spare[0], o.spare[1]};
  PutInts(out, head, 5);
  PutInts(out + 20, o.puzzleStages, 100);
}
void GetOption(OptionRecord* o, const std::uint8_t* in) {
  std::int32_t head[5];
  GetInts(head, in, 5);
  o->flags = head[0];
  o->bgmVolume = head[1];
  o->seVolume = head[2];
  o->spare[0] = head[3];
  o->spare[1] = head[4];
  GetInts(o->puzzleStages, in + 20, 100);
}

bool TrialValid(const std::uint8_t* r) {
  // The levels and colours are unsigned bytes, so an upper bound is enough.
  if (r[kTrialSpeedP1] > kSpeedLevelMax || r[kTrialSpeedP2] > kSpeedLevelMax) return false;
  if (r[kTrialColourP1] > kColourMax || r[kTrialColourP2] > kColourMax) return false;
  // Every ranking name must end inside its own field; one that does not rejects the whole TRIAL
  // region.
  for (int i = 0; i < kRankingEntries; ++i) {
    const std::uint8_t* name = r + kTrialRankingsOffset + i * kRankingEntryBytes + kRankingNameOffset;
    if (!Terminated(reinterpret_cast<const char*>(name), kRankingNameBytes)) return false;
  }
  return Terminated(reinterpret_cast<const char*>(r + kTrialLastNameOffset), kTrialLastNameBytes);
}

bool OptionValid(const std::uint8_t* r) {
  // Offsets 4 and 8 are the music and effect volumes of PutOption's head. They are signed, so both
  // ends of 0 to 100 are tested.
  const std::int32_t bgm = Get32(r + 4), se = Get32(r + 8);
  return bgm >= 0 && bgm <= kVolumeMax && se >= 0 && se <= kVolumeMax;
}

bool DirectoryValid(const std::uint8_t* r) {
  // Unpacks into a local copy, so the live directory is not touched before the verdict.
  ReplayDirectory d;
  GetDirectory(&d, r);
  for (int i = 0; i < kReplaySlots; ++i) {
    if (d.hasData[i] != 0 && d.hasData[i] != 1) return false;
    if (!Terminated(d.name[i], kDirectoryTextBytes) || !Terminated(d.ruleText[i], kDirectoryTextBytes) ||
        !Terminated(d.dateText[i], kDirectoryTextBytes))
      return false;
  }
  return true;
}

// A block that was read whole goes back into the live records, region by region; a region that
// fails its check keeps the live values.
void SaveBlockRestore() {
  const SaveBlockCheck check = SaveBlockValidate(saveBlock);
  if (check.trial) std::memcpy(trialSaveRecord, saveBlock + kTrialRecordOffset, kTrialRecordBytes);
  if (check.option) GetOption(&optionRecord, saveBlock + kOptionOffset);
  std::memcpy(storedPuzzleStages, optionRecord.puzzleStages, sizeof storedPuzzleStages);
  GetInts(storedInts, saveBlock + kStoredIntsOffset, 4);
  if (check.directory) GetDirectory(&replayDirectory, saveBlock + kDirectoryOffset);
}

void FillTexts() {
  std::strcpy(titleUtf8, kTitle);
  std::strcpy(saveTitleUtf8, kTitle);
  // Copies at most one byte less than the buffer. The last byte stays zero from static storage and
  // ends even a cut text.
  std::strncpy(detailUtf8, kDetail, sizeof detailUtf8 - 1);
}

void SaveRequest(int mode) {
  // Cleared first, so that nothing of an earlier load or save, such as its loaded size, remains in
  // the fields not set below.
  std::memset(&request, 0, sizeof request);
  request.mode = mode == 1 ? kSaveAutoSave : kSaveSave;
  request.gameName = kDicerGameName;
  request.title = titleUtf8;
  request.saveDataTitle = saveTitleUtf8;
  request.detail = detailUtf8;
  request.icon0Data = dicerSaveIcon;
  request.icon0Size = dicerSaveIconSize;
  request.icon1Data = dicerSaveMovie;
  request.icon1Size = dicerSaveMovieSize;
  request.pic1Data = dicerSaveBackground;
  request.pic1Size = dicerSaveBackgroundSize;
  // The request points at the block itself, so the block has to be filled before the request
  // starts.
  request.data = saveBlock;
  request.dataSize = kSaveBlockBytes;
}

void NoticeIfInserted(int mode, int captionLine) {
  // Only mode 1 shows the notice. The flag keeps a retry from drawing it twice, and ShowMessage
  // resets it when a message has cleared the screen.
  if (mode != 1 || !vlibMemoryStickInserted() || saveNoticeShown) return;
  DrawMemoryStickNotice(captionLine);
  saveNoticeShown = 1;
}

// One run of the loop; a load that did not read the whole block counts as damaged data.
int RunLoop(vlib::graphics::v3dWorld* world, int ask, int isLoad, int* poll) {
  int answer = kitSaveResultDialog(kDialog, world, ask, isLoad, poll);
  // A finished request is not proof of a full block. On a size mismatch the code becomes damaged
  // and the dialog is asked again with it; since the caller's poll value changes too, DicerLoad
  // then skips the restore.
  if (isLoad && *poll == kPollRead && request.loadedSize != std::uint32_t(kSaveBlockBytes)) {
    platform::logf("dicer: the save data holds %u bytes, not %d: damaged", request.loadedSize, kSaveBlockBytes);
    *poll = kPollDamaged;
    answer = kitSaveResultAnswer(kDialog, kPollDamaged, ask, isLoad);
  }
  return answer;
}

}  // namespace

const char* DicerSaveMessage(int index) {
  // Each text is converted on first use and kept, so the returned pointer stays valid after the
  // call. An index outside 1 to 21 gives an empty text.
  static std::string sjis[kMessageCount];
  if (index < 1 || index >= kMessageCount) return "";
  if (sjis[index].empty()) {
    char buffer[512];
    vlibUtf8ToSjis(kTexts[index], buffer, sizeof buffer);
    sjis[index] = buffer;
  }
  return sjis[index].c_str();
}

const vlibSaveRequest& DicerLastRequest() { return request; }

SaveBlockCheck SaveBlockValidate(const std::uint8_t* block) {
  // All three regions are judged separately, so one bad region is logged and left out while the
  // other two can still be restored.
  SaveBlockCheck check{TrialValid(block + kTrialRecordOffset), OptionValid(block + kOptionOffset),
                       DirectoryValid(block + kDirectoryOffset)};
  if (!check.trial) platform::logf("dicer: the saved TRIAL record is out of range; the live one is kept");
  if (!check.option) platform::logf("dicer: the saved option record is out of range; the live one is kept");
  if (!check.directory) platform::logf("dicer: the saved replay directory is out of range; the live one is kept");
  return check;
}

// Leaves the replay slots as they are in the block, so a save writes the replays of the other
// slots back along with the new records.
void SaveBlockSnapshot() {
  std::memcpy(saveBlock + kTrialRecordOffset, trialSaveRecord, kTrialRecordBytes);
  PutOption(saveBlock + kOptionOffset, optionRecord);
  PutInts(saveBlock + kStoredIntsOffset, storedInts, 4);
  PutDirectory(saveBlock + kDirectoryOffset, replayDirectory);
}

// Returns 0 when the block was written and 1 when the slot was refused or the save did not go
// through.
int DicerStartSave(vlib::graphics::v3dWorld* world, int slot, int mode) {
  if (!SlotValid(slot)) {
    platform::logf("dicer: save into slot %d refused", slot);
    return 1;
  }
  FillTexts();
  SaveBlockSnapshot();
  // Kept to undo the new slot entry if the save fails.
  const ReplayDirectory kept = replayDirectory;
  if (slot >= kFirstSavedSlot) {
    char date[kDirectoryTextBytes];
    SaveDateStamp(date, sizeof date);
    replayDirectory.hasData[slot] = 1;
    std::strcpy(replayDirectory.ruleText[slot], "LIMITED");
    std::strcpy(replayDirectory.dateText[slot], date);
    std::memcpy(saveBlock + ReplaySlotOffset(slot), liveReplay, kReplayBytes);
  }
  // The snapshot packed the directory before the slot's entry was filled in, so it is packed a
  // second time.
  PutDirectory(saveBlock + kDirectoryOffset, replayDirectory);
  SaveRequest(mode);
  saveNoticeShown = 0;
  int poll = 0, answer;
  do {
    NoticeIfInserted(mode, 1);
    vlibSaveDataStart(&request);
    answer = RunLoop(world, mode == 1, 0, &poll);
    // Deleting is followed by another try of the same save; an answer other than delete or retry
    // ends the loop.
    if (answer == kSaveAnswerDelete) DicerDelete(world);
  } while (answer == kSaveAnswerDelete || answer == kSaveAnswerRetry);
  Redraw();
  saveNoticeShown = 0;
  // Success is read from the poll code, not from the dialog's answer. Only then do the current
  // puzzle results count as stored.
  if (poll == kPollRead) {
    std::memcpy(storedPuzzleStages, optionRecord.puzzleStages, sizeof storedPuzzleStages);
    return 0;
  }
  // Takes the entry back in both the live directory and the block, so that neither lists a replay
  // that was not saved.
  if (slot >= kFirstSavedSlot) {
    replayDirectory = kept;
    PutDirectory(saveBlock + kDirectoryOffset, replayDirectory);
  }
  return 1;
}

// The return value is 0 on every path; whether data was read shows only in the live records and
// the log.
int DicerLoad(vlib::graphics::v3dWorld* world, int slot, int mode) {
  if (!SlotValid(slot)) {
    platform::logf("dicer: load of slot %d refused", slot);
    return 0;
  }
  std::memset(&request, 0, sizeof request);
  request.mode = mode == 1 ? kSaveAutoLoad : kSaveLoad;
  request.gameName = kDicerGameName;
  request.data = saveBlock;
  request.dataSize = kSaveBlockBytes;
  // Puts the current records in the block first, so record bytes that a read does not reach hold
  // live values instead of older ones.
  SaveBlockSnapshot();
  int poll = 0, answer;
  do {
    NoticeIfInserted(mode, 0);
    vlibSaveDataStart(&request);
    answer = RunLoop(world, mode == 1, 1, &poll);
  } while (answer == kSaveAnswerRetry);
  Redraw();
  // Only a block that was read goes back into the live records; any other end leaves them.
  if (answer == kSaveAnswerNone && poll == kPollRead) {
    SaveBlockRestore();
    platform::logf("dicer: save data loaded (BGM volume %d, SE volume %d)", optionRecord.bgmVolume,
                   optionRecord.seVolume);
    // Copies the replay only after the complete read; for a lower slot liveReplay keeps what it
    // had.
    if (slot >= kFirstSavedSlot) std::memcpy(liveReplay, saveBlock + ReplaySlotOffset(slot), kReplayBytes);
  }
  saveNoticeShown = 0;
  return 0;
}

bool PuzzleResultsUnsaved() {
  // Before the first save or load the stored copy is all zeros, so results that are all 0 do not
  // count as unsaved.
  return std::memcmp(storedPuzzleStages, optionRecord.puzzleStages, sizeof storedPuzzleStages) != 0;
}

// Returns 1 only if the save went through. Nothing new to save, a no and a failed save all give 0.
int PuzzleSaveOffer(vlib::graphics::v3dWorld* world) {
  if (!PuzzleResultsUnsaved()) return 0;
  kitSetDialogWorld(world);
  int button = 0;
  ShowMessage(kAskSavePuzzle, kSaveButtonsYesNo, &button);
  platform::logf("dicer: puzzle save offered, answer %s", button == 1 ? "yes" : "no");
  // A message box that could not start leaves the button at 0, which counts as no here.
  if (button != 1) return 0;
  return DicerStartSave(world, 0, kSaveSave) == 0 ? 1 : 0;
}

int DicerDelete(vlib::graphics::v3dWorld* world) { return DicerDeleteSave(kDialog, world); }

// Reads from the block in memory, not from the Memory Stick, so the slot must have come in with an
// earlier load or save. Returns 1 and leaves liveReplay alone when the slot is out of range or
// empty.
int ReplaySlotRead(int slot) {
  if (slot < kFirstSavedSlot || slot >= kReplaySlots || replayDirectory.hasData[slot] == 0) return 1;
  std::memcpy(liveReplay, saveBlock + ReplaySlotOffset(slot), kReplayBytes);
  return 0;
}
