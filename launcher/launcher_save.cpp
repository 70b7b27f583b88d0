// The launcher's system data: the carousel position kept on the Memory Stick through the save
// dialog, with a pop-up while a request runs and the messages and questions for its results.
#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitscene.h"
#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "launcher/launcher.h"
#include "launcher/launcher_icons.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

// Loads, saves and deletes the carousel position as one small record, with progress and results
// shown on screen. A step builds a request over its own buffer and starts it; launcherRunSaveData
// then draws frames until a status arrives, shows the matching message and turns the answer into a
// step code, which tells loading and saving whether to run the request again. The world and the
// pop-up are shared through globals, since the frame callback takes no arguments. Loading and
// saving register their local pop-up before each start and clear it before returning.
enum : int { kMessagePlain = 0, kMessageYesNo = 2 };
constexpr int kNoticeFrames = 30;
constexpr int kFullVolume = 127;

popup* gRegisteredPopup = nullptr;
vlib::graphics::v3dWorld* gRegisteredWorld = nullptr;
char gSaveDataTitle[1024];

// Update comes before Draw, so the call also advances the pop-up by one frame. With hidden set,
// Draw stops after clearing, which takes the window off the screen.
void PopupRefresh(popup* p, int hidden) {
  p->m_Hidden = hidden;
  p->Update();
  p->Draw();
}

void OpenNotice(popup* p, vlib::graphics::v3dWorld* world, const int* sounds, const char* utf8) {
  popupOpen(p, world, sounds);
  p->m_State = 1;
  p->m_Message = launcherSjis(utf8);
  // Static because the pop-up keeps the pointer after this function has returned. Both buttons are
  // empty but not null, so the window counts as having two buttons and shows none.
  static const char kEmpty[] = "";
  p->m_Button1 = p->m_Button2 = kEmpty;
  p->m_ButtonCount = 2;
  // The slide-in takes nine frames, so the notice stands still for about twenty more before the
  // request starts.
  for (int i = 0; i < kNoticeFrames; ++i) popupFrame(p);
}

void DialogFrame() {
  if (gRegisteredWorld == nullptr) {
    vlibWaitFrame();
    return;
  }
  gRegisteredWorld->IsSkipped();
  gRegisteredWorld->Step();
}

// Loading and saving share a question where the two texts are given; one text serves both.
const char* Pick(int loading, const char* load, const char* save) { return loading ? load : save; }

}  // namespace

// The three request kinds share every field but the mode and the pictures.
void launcherBuildRequest(vlibSaveRequest* r, int mode, std::uint8_t* data) {
  // Clearing first matters for loading, which sets no pictures and so leaves those fields zero.
  std::memset(r, 0, sizeof *r);
  r->mode = mode;
  r->gameName = "QRTZ40029";
  r->saveName = "-00";
  r->title = "EXTRA";
  // The request holds a pointer to this one global buffer, so the title stays valid after the
  // function returns; each build writes the same text into it.
  vlibSjisToUtf8(launcherSjis("EXTRAシステムデータ"), gSaveDataTitle, sizeof gSaveDataTitle);
  r->saveDataTitle = gSaveDataTitle;
  if (mode != kModeLoad) {
    r->icon0Data = launcherSaveIcon;
    r->icon0Size = launcherSaveIconSize;
    r->pic1Data = launcherSaveBackground;
    r->pic1Size = launcherSaveBackgroundSize;
  }
  // Only the pointer is stored, so the caller's buffer has to live until the wait for the request
  // is over.
  r->data = data;
  r->dataSize = kSystemDataBytes;
}

launcherSystemData gLauncherSystemData;

// Stores the position lowest byte first and leaves the rest of the record zero; out must have room
// for kSystemDataBytes. 8 becomes 08 00 00 00 and -1 becomes FF FF FF FF. The unsigned copy makes
// the shifts independent of the sign.
void launcherEncodeSystemData(std::int32_t position, std::uint8_t* out) {
  std::memset(out, 0, kSystemDataBytes);
  const auto u = std::uint32_t(position);
  for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(u >> (8 * i));
}

// Reads just the first four bytes. Each is widened to unsigned before its shift, so a top byte of
// 0x80 or more does not overflow a signed int.
std::int32_t launcherDecodePosition(const std::uint8_t* data) {
  return std::int32_t(std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16 |
                      std::uint32_t(data[3]) << 24);
}

// Without questions the texts are plain reports, except -3, which still asks about deleting. With
// questions every listed status asks something. A status outside the list, such as 1 or 2, gives a
// null text, and the caller then shows nothing.
launcherSaveMessage launcherMessageFor(int status, int questions, int loading) {
  if (!questions) {
    switch (status) {
      case -1: return {"“メモリースティック”が挿入されていません。", false, false};
      case -2: return {"“メモリースティック”が抜かれました。", false, false};
      case -3: return {"“メモリースティック”の空き容量が足りません。\n192KB以上の空き容量が必要です。\nデータを削除しますか？", true, true};
      case -4: return {"“メモリースティック”がロックされています。", false, false};
      case -5: return {"アクセスに失敗しました。", false, false};
      case -6: return {"システムデータが破損しています。\nシステムデータを削除してください。", false, false};
      case -7: return {"ＥＸＴＲＡ\nのシステムデータがありません。", false, false};
      case -100: return {"エラーが発生しました。", false, false};
      default: return {nullptr, false, false};
    }
  }
  switch (status) {
    case -1:
      return {Pick(loading, "“メモリースティック”が挿入されていません。\nこのままロードをしないで続けますか？",
                   "セーブに失敗しました。\n“メモリースティック”が挿入されていません。\nこのままセーブをしないで続けますか？"),
              true, false};
    case -2:
      return {Pick(loading, "ロードに失敗しました。\n“メモリースティック”が抜かれました。\nこのままロードをしないで続けますか？",
                   "セーブに失敗しました。\n“メモリースティック”が抜かれました。\nこのままセーブをしないで続けますか？"),
              true, false};
    case -3:
      return {"セーブに失敗しました。\n“メモリースティック”の空き容量が足りません。\n192KB以上の空き容量が必要です。\nデータを削除しますか？",
              true, true};
    case -4:
      return {"セーブに失敗しました。\n“メモリースティック”がロックされています。\nこのままセーブをしないで続けますか？", true, false};
    case -5:
      return {Pick(loading, "ロードに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままロードをしないで続けますか？",
                   "セーブに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままセーブをしないで続けますか？"),
              true, false};
    case -6: return {"ロードに失敗しました。\nシステムデータが破損しています。\nこのままロードをしないで続けますか？", true, false};
    case -7: return {"ＥＸＴＲＡ\nのシステムデータがありません。\nこのままロードをしないで続けますか？", true, false};
    case -100:
      return {Pick(loading, "ロードに失敗しました。エラーが発生しました。\nこのままロードをしないで続けますか？",
                   "セーブに失敗しました。エラーが発生しました。\nこのままセーブをしないで続けますか？"),
              true, false};
    default: return {nullptr, false, false};
  }
}

int launcherShowMessage(const char* utf8Text, int type, int* answer) {
  // The pop-up is hidden while the box is up and shown again afterwards. During a delete none is
  // registered, and both refreshes are skipped.
  if (gRegisteredPopup != nullptr) PopupRefresh(gRegisteredPopup, 1);
  int button = 0;
  vlibMessageBox(DialogFrame, launcherSjis(utf8Text), type, &button);
  if (answer != nullptr) *answer = button;
  if (gRegisteredPopup != nullptr) PopupRefresh(gRegisteredPopup, 0);
  return 0;
}

// Expects a started request, as status 0 keeps the loop drawing frames. Status 2 asks for a retry
// only when questions are on, and has no message to replace that result.
int launcherRunSaveData(vlib::graphics::v3dWorld* world, int questions, int loading, int* status) {
  gRegisteredWorld = world;
  int s;
  while ((s = vlibSaveDataWait()) == 0) DialogFrame();
  int result = kStepNone;
  if (questions && s == 2) result = kStepRetry;
  const launcherSaveMessage message = launcherMessageFor(s, questions, loading);
  if (message.text != nullptr && !message.question) {
    launcherShowMessage(message.text, kMessagePlain, nullptr);
  } else if (message.text != nullptr) {
    int answer = 0;
    launcherShowMessage(message.text, kMessageYesNo, &answer);
    result = mapDialogAnswer(answer, message.deleteFlag);
    // Running out of space can take two questions: first whether to delete data, then whether to
    // go on without saving. The second answer replaces the first result and is mapped without the
    // delete flag.
    if (questions && s == -3 && result == kStepNextQuestion) {
      launcherShowMessage("このままセーブをしないで続けますか？", kMessageYesNo, &answer);
      result = mapDialogAnswer(answer, 0);
    }
  }
  if (status != nullptr) *status = s;
  return result;
}

int launcherLoadSystemData(launcher*, vlib::graphics::v3dWorld* world, const int* sounds) {
  popup p;
  OpenNotice(&p, world, sounds, "システムデータをロード中です。");
  std::uint8_t buffer[kSystemDataBytes] = {};
  vlibSaveRequest request;
  launcherBuildRequest(&request, kModeLoad, buffer);
  int status;
  do {
    gRegisteredPopup = &p;
    vlibSaveDataStart(&request);
  } while (launcherRunSaveData(world, 1, 1, &status) == kStepRetry);
  gRegisteredPopup = nullptr;  // the pop-up ends with this step
  popupClose(&p);
  // Only a load that succeeded gives a position; anything else leaves the cleared record.
  if (status == 1) gLauncherSystemData.position = launcherDecodePosition(buffer);
  return 0;
}

int launcherSaveSystemData(launcher* l, vlib::graphics::v3dWorld* world, const int* sounds) {
  popup p;
  OpenNotice(&p, world, sounds, "システムデータをセーブ中です。");
  std::uint8_t buffer[kSystemDataBytes];
  launcherEncodeSystemData(gLauncherSystemData.position, buffer);
  vlibSaveRequest request;
  launcherBuildRequest(&request, kModeSave, buffer);
  for (;;) {
    // Set again on every pass, because DeleteSystemData clears it.
    gRegisteredPopup = &p;
    vlibSaveDataStart(&request);
    const int result = launcherRunSaveData(world, 1, 0, nullptr);
    if (result == kStepDelete) {
      PopupRefresh(&p, 1);
      vlibSoundSetBgmVolume(0);
      l->DeleteSystemData(world);
      vlibSoundSetBgmVolume(kFullVolume);
      PopupRefresh(&p, 0);
    } else if (result != kStepRetry) {
      break;
    }
  }
  gRegisteredPopup = nullptr;
  popupClose(&p);
  return 0;
}

// Makes a single attempt: with questions off there is no retry, and the result is dropped. The
// sprites are cleared before the wait draws its first frame.
int launcher::DeleteSystemData(vlib::graphics::v3dWorld* world) {
  std::uint8_t buffer[kSystemDataBytes];
  launcherEncodeSystemData(gLauncherSystemData.position, buffer);
  vlibSaveRequest request;
  launcherBuildRequest(&request, kModeDelete, buffer);
  gRegisteredPopup = nullptr;
  vlibSaveDataStart(&request);
  m_Layer->ClearSprites();
  launcherRunSaveData(world, 0, 0, nullptr);
  return 0;
}
