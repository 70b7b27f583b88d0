// The small games' save-result messages and the redraw behind them.
#include "games/framework/menu/savedialog.h"

#include <string>

#include "engine/kit/kitsaveloop.h"
#include "engine/kit/kitscene.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibtext.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/menu/cells.h"
#include "games/framework/scene/game.h"
#include "games/framework/text/numtext.h"

namespace {

// Supplies the texts of the save and delete dialogs and draws the screen again behind a message.
// The dialog functions give saveMessage and showSaveMessage to the kit as callbacks in a
// kitSaveDialog. The title line and the object's draw are module state set beforehand, which later
// messages and redraws pick up.
constexpr int kMessages = 22;
// The position in the table is the message index, so the order must stay. The two null entries are
// built from the title line in saveMessage and must not reach fwSjis.
const char* const kTexts[kMessages] = {
    "",
    "“メモリースティック”が挿入されていません。",
    "“メモリースティック”が抜かれました。",
    "“メモリースティック”の空き容量が足りません。\n192KB以上の空き容量が必要です。\nデータを削除しますか？",
    "“メモリースティック”がロックされています。",
    "アクセスに失敗しました。",
    "セーブデータが破損しています。\nデータを削除してください。",
    nullptr,  // the title line
    "エラーが発生しました。",
    "“メモリースティック”が挿入されていません。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”が挿入されていません。\nこのままセーブをしないでゲームを続けますか？",
    "セーブに失敗しました。\n“メモリースティック”の空き容量が足りません。\n192KB以上の空き容量が必要です。\nデータを削除しますか？",
    "セーブに失敗しました。\n“メモリースティック”がロックされています。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\nセーブデータが破損しています。\nこのままゲームを開始しますか？",
    nullptr,  // the title line, then the question to start
    "ロードに失敗しました。\nエラーが発生しました。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\nエラーが発生しました。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\n“メモリースティック”が抜かれました。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”が抜かれました。\nこのままセーブをしないでゲームを続けますか？",
    "このままセーブをしないでゲームを続けますか？"};
constexpr int kTitleLine = 7, kTitleQuestion = 16;

std::string gTitleLine = "このゲームのセーブデータがありません。";
std::string gTitleSjis[2];
void (*gObjectDraw)() = nullptr;

// The layers and text areas are emptied before the draws queue their contents again. A draw set by
// saveDialogSetObjectDraw goes before the scene's pair, and the machine form then chooses which
// pair runs.
void Redraw() {
  kitClear2dLayers();
  v3dTextAreaReset();
  saveNoticeShown = 0;
  if (gObjectDraw != nullptr) {
    gObjectDraw();
  } else if (fwMachineRules().form == FwMachine::Twelve) {
    sceneDrawFirst();
    sceneDrawSecond();
  } else {
    fwDrawFirst();
    fwDrawSecond();
  }
}

const kitSaveDialog kDialog{saveMessage, showSaveMessage, &saveNoticeShown};
const kitSaveDialog kDeleteDialog{saveMessage, showSaveMessage, &saveNoticeShown, nullptr, Redraw};

}  // namespace

void saveDialogSetTitleLine(const char* utf8) {
  gTitleLine = utf8 != nullptr ? utf8 : "";
  // The converted texts are kept once built, so both must be emptied here or messages 7 and 16
  // would go on showing the old line.
  gTitleSjis[0].clear();
  gTitleSjis[1].clear();
}

void saveDialogSetObjectDraw(void (*draw)()) { gObjectDraw = draw; }

const char* saveMessage(int index) {
  if (index < 1 || index >= kMessages) return "";
  if (index != kTitleLine && index != kTitleQuestion) return fwSjis(kTexts[index]);
  // The comparison serves as the index: message 7 uses slot 0 and message 16 slot 1. The pointer
  // returned below points into that string and is good until the title line is set again.
  std::string& sjis = gTitleSjis[index == kTitleQuestion];
  if (sjis.empty()) {
    const std::string utf8 = index == kTitleLine ? gTitleLine : gTitleLine + "\nこのままゲームを開始しますか？";
    sjis = fwSjisCopy(utf8.c_str());
  }
  return sjis.c_str();
}

void showSaveMessage(const char* text, int buttons, int* outAnswer) {
  // This copy serves the log alone; the message box gets the Shift-JIS text as it came.
  char utf8[512];
  vlibSjisToUtf8(text, utf8, sizeof utf8);
  fwLog("showSaveMessage: %s\n", utf8);
  // The redraw comes before the box so that the box opens over a freshly drawn screen.
  Redraw();
  int button = 0;
  vlibMessageBox(kitDialogFrame, text, buttons, &button);
  if (outAnswer != nullptr) *outAnswer = button;
}

int saveResultDialog(vlib::graphics::v3dWorld* world, int ask, int isLoad, int* outResult) {
  return kitSaveResultDialog(kDialog, world, ask, isLoad, outResult);
}

int saveDeleteDialog(vlib::graphics::v3dWorld* world) { return DicerDeleteSave(kDeleteDialog, world); }
