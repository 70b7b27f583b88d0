// The game data's load, saves and delete through the engine's save wrapper and the kit's
// save-result loop, with the game's 21 messages.
#include "games/krakel/save/kra_mc.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitsaveloop.h"
#include "engine/kit/kitscene.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibtext.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/save/kra_savecheck.h"
#include "platform/kernel/log.h"

extern const std::uint8_t krakelSaveIcon[], krakelSaveMovie[], krakelSaveBackground[];
extern const std::uint32_t krakelSaveIconSize, krakelSaveMovieSize, krakelSaveBackgroundSize;

namespace {

enum Kind : std::int32_t { kAutoSave = 1, kLoad = 2, kSave = 3, kDelete = 7 };
constexpr int kCodeDone = 1;      // the wrapper's code of a request that finished
constexpr int kCodeBroken = -6;   // the wrapper's code of damaged data, also ours for a refused record
constexpr std::uint32_t kRoomBytes = 196608;  // free space a new save attempt needs after a delete
constexpr int kMessageCount = 22;             // the loop's indices 1..21

// UTF-8 as the wrapper takes them; the messages go to the loop in Shift-JIS.
const char kTitle[] = "ＫＲＡＫＥＬ　ＲＵＳＨ";
const char kSaveDataTitle[] = "ＫＲＡＫＥＬ　ＲＵＳＨセーブデータ";
const char kDetail[] =
    "爆弾で道をひらく\nアクションバトル。\nストーリー・チャレンジ・対戦の\n記録とカスタマイズを保存します。";
const char* const kTexts[kMessageCount] = {
    "",
    "“メモリースティック”が挿入されていません。",
    "“メモリースティック”を挿入してください。",
    "“メモリースティック”の空き容量が足りません。\n480KB以上の空き容量が必要です。\nデータを削除しますか？",
    "“メモリースティック”がロックされています。",
    "アクセスに失敗しました。",
    "セーブデータが破損しています。\nデータを削除してください。",
    "ＫＲＡＫＥＬ　ＲＵＳＨ\nのセーブデータがありません。",
    "エラーが発生しました。",
    "“メモリースティック”が挿入されていません。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”が挿入されていません。\nこのままセーブをしないでゲームを続けますか？",
    "セーブに失敗しました。\n“メモリースティック”の空き容量が足りません。\n480KB以上の空き容量が必要です。\nデータを削除しますか？",
    "セーブに失敗しました。\n“メモリースティック”がロックされています。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\nセーブデータが破損しています。\nこのままゲームを開始しますか？",
    "ＫＲＡＫＥＬ　ＲＵＳＨ\nのセーブデータがありません。\nこのままゲームを開始しますか？",
    "ロードに失敗しました。エラーが発生しました。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。エラーが発生しました。\nこのままセーブをしないでゲームを続けますか？",
    "ロードに失敗しました。\n“メモリースティック”が抜かれました。\nこのままゲームを開始しますか？",
    "セーブに失敗しました。\n“メモリースティック”が抜かれました。\nこのままセーブをしないでゲームを続けますか？",
    "このままセーブをしないでゲームを続けますか？"};
const char kPlateSaving[] = "データをセーブ中です。";
const char kPlateKeepIn[] = "“メモリースティック”を抜かないでください。";

vlibSaveRequest request;
// One word more than the record, so that a save of another size reads as such.
std::uint8_t buffer[kKraSaveBytes + 4];
std::int32_t plateShown = 0;                     // the autosave's plate is on screen
vlib::graphics::v2dBase* plateLayer = nullptr;  // the autosave's layer

std::string Sjis(const char* utf8) {
  char sjis[512];
  vlibUtf8ToSjis(utf8, sjis, sizeof sjis);
  return sjis;
}

const char* Message(int index) {
  static std::string sjis[kMessageCount];
  if (index < 1 || index >= kMessageCount) return "";
  if (sjis[index].empty()) sjis[index] = Sjis(kTexts[index]);
  return sjis[index].c_str();
}

// A question takes the autosave's plate away first. A message box that cannot start answers no
// button: a plain message is skipped, a question counts as a retry.
void ShowMessage(const char* sjis, int buttons, int* button) {
  char utf8[512];
  vlibSjisToUtf8(sjis, utf8, sizeof utf8);
  platform::logf("krakel: save message: %s", utf8);
  if (plateShown && plateLayer != nullptr) plateLayer->ClearSprites();
  if (plateShown) v3dTextAreaReset();
  plateShown = 0;
  *button = 0;
  if (vlibMessageBox(kitDialogFrame, sjis, buttons, button) != 0) *button = 0;
}

const kitSaveDialog kDialog{Message, ShowMessage, &plateShown};

void Request(Kind kind) {
  std::memset(&request, 0, sizeof request);
  std::memset(buffer, 0, sizeof buffer);
  request.mode = kind;
  request.gameName = kKraGameName;
  request.title = kTitle;
  request.saveDataTitle = kSaveDataTitle;
  request.detail = kind != kDelete ? kDetail : nullptr;
  request.data = buffer;
  request.dataSize = kind == kLoad ? sizeof buffer : kKraSaveBytes;
  if (kind != kSave && kind != kAutoSave) return;
  std::memcpy(buffer, &gGameData, kKraSaveBytes);
  request.icon0Data = krakelSaveIcon;
  request.icon0Size = krakelSaveIconSize;
  request.icon1Data = krakelSaveMovie;
  request.icon1Size = krakelSaveMovieSize;
  request.pic1Data = krakelSaveBackground;
  request.pic1Size = krakelSaveBackgroundSize;
}

void Trace(const char* op, int code, int result) {
  platform::logf("krakel: save %s code %d result %d", op, code, result);
}

// The delete that makes room, run in plain mode whatever its outcome; the save request it replaced
// is built again by the caller.
void RunDelete(vlib::graphics::v3dWorld* world) {
  Request(kDelete);
  vlibSaveDataStart(&request);
  int code = 0;
  kitSaveResultDialog(kDialog, world, 0, 0, &code);
  Trace("delete", code, 0);
}

void DrawPlate() {
  static const float kBlue[4] = {0.0f, 0.0f, 1.0f, 0.7f};
  plateLayer->FillRect(kBlue, 8, 40.0f, 100.0f, 400.0f, 72.0f);
  kitWriteText(Sjis(kPlateSaving).c_str(), 56.0f, 106.0f, 16.0f, 16.0f, 0.0f);
  kitWriteText(Sjis(kPlateKeepIn).c_str(), 56.0f, 150.0f, 16.0f, 16.0f, 0.0f);
  plateShown = 1;
}

void ClearPlate() {
  if (plateLayer != nullptr) plateLayer->ClearSprites();
  v3dTextAreaReset();
  plateShown = 0;
}

// Save and battle save: a full Memory Stick offers a delete, after which the save is tried again
// only when there is room.
void SaveWithRoom(vlib::graphics::v3dWorld* world, vlib::graphics::v2dBase* blackLayer, const char* op) {
  static const float kShade[4] = {0.0f, 0.0f, 0.0f, 0.8f};
  for (;;) {
    Request(kSave);
    vlibSaveDataStart(&request);
    if (blackLayer != nullptr) blackLayer->FillRect(kShade, 8, 0.0f, 0.0f, 480.0f, 272.0f);
    int code = 0;
    const int answer = kitSaveResultDialog(kDialog, world, 0, 0, &code);
    Trace(op, code, 0);
    if (answer != kSaveAnswerDelete) return;
    RunDelete(world);
    if (vlibHasFreeSpace(kRoomBytes, 0) != 1) return;
  }
}

}  // namespace

int KraStartLoad(vlib::graphics::v3dWorld* world) {
  Request(kLoad);
  int answer = 0, code = 0;
  do {
    vlibSaveDataStart(&request);
    platform::logf("===== load =====");
    answer = kitSaveResultDialog(kDialog, world, 0, 1, &code);
  } while (answer == kSaveAnswerRetry);
  bool loaded = answer == kSaveAnswerNone && code == kCodeDone;
  if (loaded && !KraGameDataCheck(buffer, request.loadedSize)) {
    platform::logf("krakel: the save data (%u bytes) is not a game record", request.loadedSize);
    code = kCodeBroken;
    kitSaveResultAnswer(kDialog, kCodeBroken, 0, 1);
    loaded = false;
  }
  if (loaded) std::memcpy(&gGameData, buffer, kKraSaveBytes);
  Trace("load", code, loaded ? 1 : 0);
  return loaded ? 1 : 0;
}

int KraStartSave(vlib::graphics::v3dWorld* world) {
  SaveWithRoom(world, nullptr, "save");
  return 0;
}

int KraStartSaveBattle(vlib::graphics::v3dWorld* world, vlib::graphics::v2dBase* layer) {
  SaveWithRoom(world, layer, "battle");
  return 0;
}

int KraStartAutoSave(vlib::graphics::v3dWorld* world, vlib::graphics::v2dBase* layer) {
  plateLayer = layer;
  plateShown = 0;
  for (;;) {
    if (vlibMemoryStickInserted() != 0 && !plateShown && plateLayer != nullptr) DrawPlate();
    Request(kAutoSave);
    vlibSaveDataStart(&request);
    int code = 0;
    const int answer = kitSaveResultDialog(kDialog, world, 1, 0, &code);
    Trace("auto", code, 0);
    if (answer == kSaveAnswerRetry) continue;
    if (answer != kSaveAnswerDelete) break;
    ClearPlate();
    RunDelete(world);
  }
  if (plateShown) v3dTextAreaReset();
  plateShown = 0;
  plateLayer = nullptr;
  return 0;
}

int KraStartDelete(vlib::graphics::v3dWorld* world) {
  RunDelete(world);
  return 0;
}
