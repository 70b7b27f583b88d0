// The boot save scene's state machine and busy screen.
#include "table/engine/save/save_hi_score.h"

#include "table/engine/draw/frame.h"

// Runs the load and save of the total as a state machine that Update advances by one step per
// call. StartLoad and StartSave launch a request; while it runs, DrawBusy paints the screen and
// drives saveData_, and when its status reaches 0 RequestEnded turns the result into success, a
// retry or a dialog. When a dialog closes, DialogEnded reads the button and either finishes,
// restarts the request, or moves on to another question or a delete. state_ records which request
// or dialog is open, so it must change together with each one started. done_ stops the machine
// until the next start clears it.
const char* const SaveHiScore::kLoadMessage = "データをロードしています。\rメモリースティック™を抜かないでください。";
const char* const SaveHiScore::kSaveMessage = "データをセーブしています。\rメモリースティック™を抜かないでください。";
const char* const SaveHiScore::kNoCard =
    "メモリースティック™が見つかりません。このゲームのデータをセーブするには 192KB "
    "以上必要です。\nこのままデータをセーブしないでプレーを続けますか？";
const char* const SaveHiScore::kBroken =
    "ロードに失敗しました。セーブデータが壊れています。\nこのままデータをロードしないでプレーを続けますか？";
const char* const SaveHiScore::kFirstRunNotice =
    "本ゲームはオートセーブ機能に対応しています。オートセーブ中にはメモリースティック "
    "デュオ™アクセスランプが点滅します。\nその間はメモリースティック™を抜いたり、本体の電源を切ったりしないで下さい。";
const char* const SaveHiScore::kLoadFailed = "ロードに失敗しました。\nこのままデータをロードしないでプレーを続けますか？";
const char* const SaveHiScore::kSaveFailed =
    "セーブに失敗しました。このゲームのデータをセーブするには 192KB "
    "以上必要です。\nこのままデータをセーブしないでプレーを続けますか？";
const char* const SaveHiScore::kNoSpace =
    "メモリースティック™の空き容量が不足しています。このゲームのデータをセーブするには 192KB "
    "以上必要です。\nこのままデータをセーブしないでプレーを続けますか？";

namespace {

constexpr int kWrap = 280;  // pixels
constexpr int kPitch = 24;  // pixels
constexpr int kYes = 1;

// The platform's results of the save-data utility that the scene answers.
constexpr int kLoadNoCard = static_cast<int>(0x80110301);
// These codes have the top bit set, so they are cast to int to compare equal with the int that
// RequestEnded holds. ShowError gets the value cast back to unsigned.
constexpr int kLoadBroken = static_cast<int>(0x80110306);
constexpr int kLoadNoData = static_cast<int>(0x80110307);
constexpr int kSaveNoCard = static_cast<int>(0x80110381);
constexpr int kSaveNoSpace = static_cast<int>(0x80110383);

// `text` is scratch space: the constructor passes the same text_ for both messages, and the second
// call overwrites the first.
std::unique_ptr<TextSprite> Render(const FontFace& face, UniString& text, const char* utf8) {
  auto sprite = std::make_unique<TextSprite>(face);
  text.SetUtf8(utf8);
  sprite->SetText(text.GetBuffer(), text.GetByteSize());
  sprite->SetColor(0xFFFFFFFF);
  sprite->Render(0, -1, kWrap, kPitch, 1);
  return sprite;
}

}  // namespace

SaveHiScore::SaveHiScore(SaveData* saveData, int32_t* totalScore)
    : totalScore_(totalScore), saveData_(saveData), dialog_(std::make_unique<MsgDialog>()) {
  FontFace face(0);
  loadText_ = Render(face, text_, kLoadMessage);
  saveText_ = Render(face, text_, kSaveMessage);
}

SaveHiScore::~SaveHiScore() = default;

void SaveHiScore::StartLoad() {
  done_ = 0;
  saveData_->StartAutoLoad();
  state_ = kLoading;
}

// Takes the total at the moment of the call, so *totalScore_ must be set before. The bytes go low
// first whatever the CPU's order: 1000 (0x3E8) is stored as E8 03 00 00. RequestEnded reads them
// back in that order.
void SaveHiScore::StartSave() {
  done_ = 0;
  const uint32_t v = static_cast<uint32_t>(*totalScore_);
  const uint8_t record[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  saveData_->SetData(record, sizeof record);
  saveData_->StartAutoSave();
  state_ = kSaving;
}

void SaveHiScore::Update() {
  if (done_) return;
  switch (state_) {
    case kLoading:
    case kSaving:
    case kDeleting:
      // A delete passes no message, so only the shaded screen is drawn behind it.
      DrawBusy(state_ == kLoading ? loadText_.get() : state_ == kSaving ? saveText_.get() : nullptr);
      // DrawBusy has just updated saveData_, so a request that ends in this frame is answered in
      // this frame.
      if (saveData_->GetStatus() == 0) RequestEnded();
      return;
    case kIdle:
      return;
    default:
      // The remaining states each have a dialog open. Its button is read only once the status is
      // back to 0.
      dialog_->Update(1);
      if (dialog_->GetStatus() == 0) DialogEnded();
      return;
  }
}

// The text is drawn at three quarters of its rendered size and centred. A 280 x 48 message becomes
// 210 x 36 at x 135, y 118, inside a box that reaches 8 pixels further on each side.
void SaveHiScore::DrawBusy(TextSprite* message) {
  table_frame::BeginFrame(false);
  box_.SetColor(kShade);
  box_.FillRect(0, 0, 480, 272);
  if (message) {
    const int w = message->GetTextWidth(), h = message->GetTextHeight();
    const int sw = w * 3 / 4, sh = h * 3 / 4;
    const int x = (480 - sw) / 2, y = (272 - sh) / 2;
    box_.FillRect(x - 8, y - 8, sw + 16, sh + 16);  // shaded twice: the board no longer shows through the text
    message->Draw(x, y + 2, sw, sh, 0, 0, w, h);
    box_.SetColor(0xFFFFFFFF);
    box_.DrawFrame(x - 8, y - 8, sw + 16, sh + 16, 2);
  }
  table_frame::EndFrame();
  saveData_->Update(1);
}

void SaveHiScore::Ask(const char* text, int next) {
  dialog_->ShowText(text, MsgDialog::kYesNo, 1);
  state_ = next;
}

// A load clears the total before looking at the result, so every outcome but a successful read
// leaves 0. Results 1 and 2 start the same request again without asking.
void SaveHiScore::RequestEnded() {
  const int result = saveData_->GetResult();
  if (state_ == kLoading) {
    *totalScore_ = 0;
    if (result == 0) {
      const uint8_t* p = saveData_->GetData();
      // The bytes are widened to uint32_t before shifting, so a high top byte cannot overflow a
      // signed int. Without a buffer the total stays 0 and the load still counts as done.
      if (p) *totalScore_ = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
      Done();
    } else if (result == 1 || result == 2) {
      StartLoad();
    } else if (result == kLoadNoCard) {
      Ask(kNoCard, kAskNoCardLoad);
    } else if (result == kLoadBroken) {
      Ask(kBroken, kAskBroken);
    } else if (result == kLoadNoData) {
      dialog_->ShowText(kFirstRunNotice, MsgDialog::kText, 0);
      state_ = kFirstRun;
    } else {
      dialog_->ShowError(static_cast<unsigned>(result));
      state_ = kLoadError;
    }
  } else if (state_ == kSaving) {
    if (result == 0) {
      Done();
    } else if (result == 1 || result == 2) {
      StartSave();
    } else if (result == kSaveNoCard) {
      Ask(kNoCard, kAskNoCardSave);
    } else if (result == kSaveNoSpace) {
      Ask(kNoSpace, kAskNoSpace);
    } else {
      dialog_->ShowError(static_cast<unsigned>(result));
      state_ = kSaveError;
    }
  } else {  // the delete dialog has closed
    // The outcome of the delete is not examined: the save is tried again, and if space is still
    // short, kSaveNoSpace brings the question back.
    StartSave();
  }
}

void SaveHiScore::DialogEnded() {
  const bool yes = dialog_->GetButton() == kYes;
  switch (state_) {
    // An unlisted error takes two dialogs: first the platform's error code, then the question
    // whether to go on.
    case kLoadError: Ask(kLoadFailed, kAskLoadFailed); return;
    case kSaveError: Ask(kSaveFailed, kAskSaveFailed); return;
    case kAskBroken:
      if (yes) {
        *totalScore_ = 0;
        // Going on after a broken load writes a fresh record of 0 over the save; refusing reads it
        // again.
        StartSave();
      } else {
        StartLoad();
      }
      return;
    case kFirstRun:
      *totalScore_ = 0;
      StartSave();
      return;
    case kAskNoCardLoad:
    case kAskLoadFailed:
      if (yes) Done();
      else StartLoad();
      return;
    case kAskNoCardSave:
    case kAskSaveFailed:
      if (yes) Done();
      else StartSave();
      return;
    case kAskNoSpace:
      if (yes) {
        Done();
      } else {
        saveData_->StartDelete();
        state_ = kDeleting;
      }
      return;
    default: return;
  }
}
