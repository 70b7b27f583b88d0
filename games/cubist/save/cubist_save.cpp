// The cube puzzle's save record on the Memory Stick: its stored form, the load and the saves
// through the engine's save wrapper, the messages that answer the save dialog's errors, and the
// MEMORY STICK screen.
#include "games/cubist/save/cubist_save.h"

#include <cstring>
#include <string>

#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitsaveloop.h"
#include "engine/kit/kitscene.h"
#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibtext.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/modes/cubist_modes.h"
#include "games/cubist/modes/cubist_options.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/view/cubist_v3d.h"
#include "platform/kernel/log.h"

// Loads, saves and deletes all fill one shared request, start it, and let title_save_dialog_run
// turn the outcome into an answer that the caller acts on: 2 repeats the operation, and 3 makes a
// save delete data first. The record itself crosses in byte buffers, so saveRecord changes only
// after a load has been accepted. saveKind tells the dialog's frame callback whether an automatic
// save is running, and saveBusy is held at 1 while a save, a delete or a load is under way. The
// MEMORY STICK screen at the end drives these same functions from a menu.
extern const std::uint8_t cubistSaveIcon[], cubistSaveMovie[], cubistSaveBackground[];
extern const std::uint32_t cubistSaveIconSize, cubistSaveMovieSize, cubistSaveBackgroundSize;

std::int32_t saveKind = 0;
std::int32_t recordCountStage = 0, recordCountSurvival = 0;

namespace {

// ---- Requests and the dialog loop -----------------------------------------------------------------

vlibSaveRequest request;
// The request keeps pointers to this buffer and the text buffers below, so they have static
// storage and outlive the function that fills it.
std::uint8_t saveBytes[kSaveRecordBytes];
// A load reads into this buffer, one word larger than the record, so that data of another size
// is seen as such and never reaches the record.
std::uint8_t loadBytes[kSaveRecordBytes + 4];
char titleUtf8[80], saveTitleUtf8[80], detailUtf8[1024];
int lastPoll = 0;  // the last result of the save dialog (vlibSaveDataWait)

const char kDetail[] =
    "究極の脳ゲー登場！！\n音と映像、ゲームの融合性が生み出す\n新しいパズルゲームの決定版！！\n"
    "サバイバルモードは、最大３人対戦可能。";

vlib::graphics::v3dText* Text() { return vlibTextGetDefault(); }

// Message texts by the save loop's index (UTF-8 here, handed over in Shift-JIS).
const char* const kMessages[22] = {
    "",
    "“メモリースティック”が挿入されていません。",
    "“メモリースティック”が抜かれました。",
    "“メモリースティック”の空き容量が足りません。\n448KB以上の空き容量が必要です。\nデータを削除しますか？",
    "“メモリースティック”がロックされています。",
    "アクセスに失敗しました。",
    "セーブデータが破損しています。\nデータを削除してください。",
    "CUBIST\nのセーブデータがありません。",
    "エラーが発生しました。",
    "“メモリースティック”が挿入されていません。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”が挿入されていません。\nこのままセーブをしないでゲームを続けますか？",
    "セーブに失敗しました。\n“メモリースティック”の空き容量が足りません。\n448KB以上の空き容量が必要です。\nデータを削除しますか？",
    "セーブに失敗しました。\n“メモリースティック”がロックされています。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\nセーブデータが破損しています。\nこのままゲームを開始しますか？",
    "CUBIST\nのセーブデータがありません。\nこのままゲームを開始しますか？",
    "ロードに失敗しました。エラーが発生しました。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。エラーが発生しました。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\n“メモリースティック”が抜かれました。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”が抜かれました。\nこのままセーブをしないでゲームを続けますか？",
    "このままセーブをしないでゲームを続けますか？"};

// Each text is converted on first use and kept, so the returned pointer stays valid for later
// calls. Index 0 and anything above 21 give an empty string. A new text must fit the 512-byte
// buffer once converted.
const char* Message(int index) {
  static std::string sjis[22];
  if (index < 1 || index > 21) return "";
  if (sjis[index].empty()) {
    char buffer[512];
    vlibUtf8ToSjis(kMessages[index], buffer, sizeof buffer);
    sjis[index] = buffer;
  }
  return sjis[index].c_str();
}

// Shows a message over the world; a message box that cannot start counts as its first button,
// so that a retry never loops on a dialog nobody can see.
void ShowMessage(const char* sjis, int buttons, int* button) {
  char utf8[512];
  vlibSjisToUtf8(sjis, utf8, sizeof utf8);
  platform::logf("cubist: save message: %s", utf8);
  Text()->ClearLine(1);
  *button = SCE_UTILITY_MSGDIALOG_BUTTON_YES;
  if (vlibMessageBox(kitDialogFrame, sjis, buttons, button) != 0) *button = SCE_UTILITY_MSGDIALOG_BUTTON_YES;
}

// The fifth frame of an automatic save shows "Ａｕｔｏ　Ｓａｖｅ" in text line 1.
void DialogFrame(int frames) {
  if (saveKind != 1 || frames != 5) return;
  char sjis[64];
  vlibUtf8ToSjis("Ａｕｔｏ　Ｓａｖｅ", sjis, sizeof sjis);
  Text()->SetCursor(1, 40, 12);
  Text()->Print(1, sjis);
}

const kitSaveDialog kDialog{Message, ShowMessage, nullptr, DialogFrame};

// Draws one frame with an empty HUD, so that the menu's text is gone from the picture before a
// dialog opens over it.
void StepOneFrame() {
  cubist_hud_clear();
  cubist_v3d_frame();
}

void LoadRequest(int automatic) {
  std::memset(&request, 0, sizeof request);
  request.mode = automatic ? 0 : 2;
  request.gameName = kCubistGameName;
  request.data = loadBytes;
  // Asks for four bytes more than a record holds, which lets title_save_dialog_run tell an
  // oversized file from an exact one by loadedSize.
  request.dataSize = sizeof loadBytes;
}

// Builds the whole request afresh, including the stored form of saveRecord, so each attempt writes
// the record as it stands at that moment.
void SaveRequest(int automatic) {
  std::memset(&request, 0, sizeof request);
  request.mode = automatic ? 1 : 3;
  request.gameName = kCubistGameName;
  std::strcpy(titleUtf8, kCubistTitle);
  std::strcpy(saveTitleUtf8, kCubistTitle);
  // The suffix adds nine characters, so kCubistTitle may be at most 70 bytes long to fit the
  // 80-byte buffer with its terminator.
  std::strcat(saveTitleUtf8, " SaveData");
  std::strcpy(detailUtf8, kDetail);
  request.title = titleUtf8;
  request.saveDataTitle = saveTitleUtf8;
  request.detail = detailUtf8;
  request.icon0Data = cubistSaveIcon;
  request.icon0Size = cubistSaveIconSize;
  request.icon1Data = cubistSaveMovie;
  request.icon1Size = cubistSaveMovieSize;
  request.pic1Data = cubistSaveBackground;
  request.pic1Size = cubistSaveBackgroundSize;
  CubistSaveRecordWrite(saveRecord, saveBytes);
  request.data = saveBytes;
  request.dataSize = kSaveRecordBytes;
}

// Reuses the shared request, so whatever a save had put there is gone afterwards and the caller
// must fill it again. It also sets saveKind to 0, which keeps the automatic save's text off the
// screen during the delete.
int DeleteRun() {
  std::memset(&request, 0, sizeof request);
  request.mode = 7;
  saveKind = 0;
  vlibSaveDataStart(&request);
  return title_save_dialog_run(0, 0);
}

}  // namespace

void CubistCountRecords() {
  recordCountStage = recordCountSurvival = 0;
  // An entry counts as filled when its score is above 0; zero scores are treated as empty.
  for (const StageRecordEntry& e : saveRecord.stageRecords) recordCountStage += e.score > 0 ? 1 : 0;
  for (const SurvivalRecordEntry& e : saveRecord.survivalRecords) recordCountSurvival += e.score > 0 ? 1 : 0;
}

void CubistResetOptions() {
  CubistSaveRecordDefaults(&saveRecord);
  title_sound_reset();
  cubistSound.bgmNumber = -1;
  netRole = -1;
  std::memset(lastResult, 0, sizeof lastResult);
  newRecordStage = newRecordSurvival = 199;
  vlib::graphics::v3dText* text = Text();
  if (text == nullptr) return;
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  text->SetLine(3, 5, 41, 56, 19);
  text->SetCellSize(3, 8, 20, 0, 0);
  text->SetWrap(3, 1);
  text->SetColor(3, kWhite);
}

// ---- Load and save --------------------------------------------------------------------------------

int title_save_dialog_run(int automatic, int load) {
  int answer = kitSaveResultDialog(kDialog, gWorld, automatic, load, &lastPoll);
  // A load that finished (1) is still refused unless it brought exactly kSaveRecordBytes. Storing
  // -6 in lastPoll makes cubist_load skip the copy into saveRecord, and asking for the answer
  // again shows the player the matching message.
  if (load && lastPoll == 1 && request.loadedSize != std::uint32_t(kSaveRecordBytes)) {
    platform::logf("cubist: the save data holds %u bytes, not %d: damaged", request.loadedSize, kSaveRecordBytes);
    lastPoll = -6;
    answer = kitSaveResultAnswer(kDialog, -6, automatic, load);
  }
  return answer;
}

void cubist_load(int automatic) {
  // Kind 2 marks an automatic load. DialogFrame reacts only to kind 1, so neither sort of load
  // shows the automatic save's text.
  saveKind = automatic ? 2 : 0;
  if (!automatic) {
    saveBusy = 1;
    StepOneFrame();
  }
  LoadRequest(automatic);
  int answer;
  do {
    vlibSaveDataStart(&request);
    answer = title_save_dialog_run(automatic, 1);
  } while (answer == 2);
  // Both conditions are needed: an answer of 0 can come with a result other than 1, and then the
  // bytes in loadBytes must not replace the current record.
  if (answer == 0 && lastPoll == 1) CubistSaveRecordRead(loadBytes, kSaveRecordBytes, &saveRecord);
  if (answer == 0) {
    newRecordStage = newRecordSurvival = 199;
    CubistCountRecords();
    Text()->ClearLine(1);
  }
  saveBusy = 0;
}

void CubistSave(int automatic) {
  // Nothing is saved while a net game is on, whether the call is automatic or from the menu.
  if (netPlay == 1) return;
  saveKind = 0;
  if (automatic) {
    saveKind = 1;
    // Returns before saveBusy is raised, so a switched-off automatic save leaves no busy state
    // behind and draws no extra frame.
    if (saveRecord.autoSave == 0) return;
  }
  saveBusy = 1;
  StepOneFrame();
  for (;;) {
    // Has to stay inside the loop: DeleteRun overwrites the request, and the save that follows a
    // delete would otherwise send the delete again.
    SaveRequest(automatic);
    vlibSaveDataStart(&request);
    const int answer = title_save_dialog_run(automatic, 0);
    if (answer == 3) {
      DeleteRun();
      // DeleteRun cleared the kind, so it is restored before the save is tried again.
      saveKind = automatic ? 1 : 0;
      continue;
    }
    if (answer != 2) break;
  }
  Text()->ClearLine(1);
  saveBusy = 0;
}

// ---- The MEMORY STICK screen ----------------------------------------------------------------------

namespace {

constexpr int kMemoryStick = 9;
constexpr int kRowLoad = 0, kRowSave = 1, kRowAuto = 2, kRowDelete = 3, kRowExit = 4;

// Rows 0 to 3 lie 20 apart from 140, so Delete is at 200, while EXIT stands apart at 240.
int MemoryRowY(int row) { return row == kRowExit ? 240 : 140 + 20 * row; }

// A row of -1 matches none of the comparisons and draws the panel with nothing lit, which is how
// title_draw_memory_panel uses it.
void DrawMemoryRows(int lit) {
  cubist_hud_text(16, 140, lit == kRowLoad, 0, "Load");
  cubist_hud_text(16, 160, lit == kRowSave, 0, "Save");
  cubist_hud_text(16, 180, lit == kRowAuto, 0, "Auto Save");
  cubist_hud_text(192, 180, 3, 0, saveRecord.autoSave ? "On" : "Off");
  cubist_hud_text(16, 200, lit == kRowDelete, 0, "Delete");
}

// The 448 KB note of the Delete row in text line 3.
void DeleteNote(bool shown) {
  vlib::graphics::v3dText* text = Text();
  text->ClearLine(3);
  if (!shown) return;
  char sjis[128];
  vlibUtf8ToSjis("             データをセーブするには\n             448KB以上必要です。", sjis, sizeof sjis);
  text->SetCursor(3, 0, 8);
  text->Print(3, sjis);
}

// Load from the menu; the volumes follow the loaded levels and the figure the loaded character.
void MenuLoad() {
  // The character is remembered before the load so that the figure is rebuilt only when the loaded
  // record names another one.
  const int character = saveRecord.characterIndex;
  cubist_v3d_set_camera_mode(108);
  StepOneFrame();
  cubist_load(0);
  // Runs after every load, because the record may bring other volume levels than those now
  // sounding.
  CubistApplyVolumes();
  if (saveRecord.characterIndex != character) {
    cubist_v3d_player_hide_all();
    cubist_v3d_player_term();
    cubist_v3d_title_player(saveRecord.characterIndex);
    cubist_v3d_title_player_pos(9999, 9999, 9999);
  }
  cubist_v3d_set_camera_mode(10);
}

void MenuDelete() {
  cubist_v3d_set_camera_mode(108);
  saveBusy = 1;
  Text()->ClearLine(3);
  cubist_v3d_frame();
  DeleteRun();
  Text()->ClearLine(1);
  cubist_v3d_set_camera_mode(10);
  saveBusy = 0;
}

}  // namespace

void title_draw_memory_panel() { DrawMemoryRows(-1); }

// Runs until the player acts or leaves, and returns the row chosen with CIRCLE, or kRowExit for
// EXIT and CROSS. Load, save and delete do not return to this loop; the caller gets the row and
// decides what comes next.
int title_memory_stick_menu() {
  repeatCounter = 30;
  fadeState = 0;
  // A reference into menuRow, so the cursor is remembered for the next visit. Leaving through EXIT
  // is the exception: the next visit then starts on Load.
  int& row = menuRow[kMemoryStick];
  if (row == kRowExit) row = kRowLoad;
  barTop = MemoryRowY(row) - 1;
  for (;;) {
    title_menu_pass();
    title_draw_mode_menu(1, title_menu_behind());
    DrawMemoryRows(row);
    cubist_hud_text(16, 240, row == kRowExit, 0, "EXIT");
    cubist_hud_frame(8, MemoryRowY(row) - 1, 228, 22, title_bar_step(MemoryRowY(row) - 1), 0);
    DeleteNote(row == kRowDelete);
    // While the fade reports a non-zero state the screen is still drawn, but the pad is not read.
    if (title_screen_fade(2, 2, kMemoryStick) != 0) continue;
    const std::uint32_t direction = title_direction();
    if (direction == kPadUp || direction == kPadDown) {
      // Adding 4 modulo 5 is one step up with wrap-around: row 0 goes to 4, and row 2 goes to 1.
      row = direction == kPadUp ? (row + 4) % 5 : (row + 1) % 5;
      title_se_play(3);
    } else if ((direction == kPadRight || direction == kPadLeft) && row == kRowAuto) {
      // Flips between 0 and 1 in memory only; the stored record keeps the old setting until a save
      // is made.
      saveRecord.autoSave ^= 1;
      title_se_play(3);
    }
    if (title_pressed(kPadCircle)) {
      title_se_play(1);
      if (row == kRowLoad) {
        MenuLoad();
      } else if (row == kRowSave) {
        cubist_v3d_set_camera_mode(108);
        StepOneFrame();
        CubistSave(0);
        cubist_v3d_set_camera_mode(10);
      } else if (row == kRowDelete) {
        MenuDelete();
      } else if (row == kRowExit) {
        break;
      }
      Text()->ClearLine(3);
      return row;
    }
    if (title_pressed(kPadCross)) {
      title_se_play(2);
      break;
    }
  }
  Text()->ClearLine(3);
  return kRowExit;
}
