/*
 * Carries the save's requests to the system's save utility and message dialog, and reports their
 * progress by polling. A Start call notes the kind of work in working_ and sets the utility going.
 * Busy then has to be called until it returns false, because it both advances the utility and
 * clears working_. DrawScreen reads the same number to pick its text.
 */
#include "table/shogi/game/save_backend.h"

#include "platform/io/io.h"
#include "table/engine/save/save_identity.h"

namespace shogi {

namespace {

// Show indexes this with the SaveMessage value, so the strings must stay in the order of that
// enum.
const char* const kMessages[] = {
    // kNoStick
    "メモリースティック™が見つかりません。\nこのままデータをセーブしないでプレーを続けますか？",
    // kBrokenData
    "ロードに失敗しました。セーブデータが壊れています。\nこのままデータをロードしないでプレーを続けますか？",
    // kAutoSaveNotice
    "本ゲームはオートセーブ機能に対応しています。オートセーブ中にはメモリースティック "
    "デュオ™アクセスランプが点滅します。\nその間はメモリースティック™を抜いたり、本体の電源を切ったりしないで下さい。",
    // kLoadFailed
    "ロードに失敗しました。\nこのままデータをロードしないでプレーを続けますか？",
    // kSaveFailed
    "セーブに失敗しました。\nこのままデータをセーブしないでプレーを続けますか？",
    // kNoSpace
    "メモリースティック™の空き容量が不足しています。\nこのままデータをセーブしないでプレーを続けますか？",
};

}  // namespace

ConsoleSaveBackend::ConsoleSaveBackend(const Package& package) {
  ApplySaveIdentity(&saveData_, kShogiSave, package, ShogiRecord::kBytes, kSlots);
  FontFace face(0);
  texts_ = std::make_unique<SceneText>(
      face, "データをロードしています。\rデータをセーブしています。\rメモリースティック™を抜かないでください。", 20);
}

ConsoleSaveBackend::~ConsoleSaveBackend() = default;

void ConsoleSaveBackend::StartLoad() {
  working_ = 1;
  saveData_.StartAutoLoad();
}

void ConsoleSaveBackend::StartSave(const ShogiRecord& record) {
  working_ = 2;
  saveData_.SetData(record.GetText(), ShogiRecord::kBytes);
  saveData_.StartAutoSave();
}

void ConsoleSaveBackend::StartDeleteList() {
  working_ = 3;
  saveData_.StartDelete();
}

bool ConsoleSaveBackend::Busy() {
  saveData_.Update(1);
  if (saveData_.GetStatus() != SaveDataCore::kIdle) return true;
  working_ = 0;
  return false;
}

const uint8_t* ConsoleSaveBackend::Loaded(size_t& bytes) {
  bytes = static_cast<size_t>(saveData_.GetDataSize());
  return saveData_.GetData();
}

void ConsoleSaveBackend::Show(SaveMessage message) {
  const bool notice = message == SaveMessage::kAutoSaveNotice;
  // The notice is plain text; the other messages are questions answered with yes or no.
  dialog_.ShowText(kMessages[static_cast<int>(message)], notice ? MsgDialog::kText : MsgDialog::kYesNo, notice ? 0 : 1);
}

void ConsoleSaveBackend::ShowError(int code) { dialog_.ShowError(static_cast<unsigned>(code)); }

bool ConsoleSaveBackend::DialogOpen() {
  dialog_.Update(1);
  return dialog_.GetStatus() != 0;
}

bool ConsoleSaveBackend::StickInserted() {
  int inserted = 0;
  return sceIoDevctl("fatms0:", SCE_MS_DEVCTL_INSERTED, nullptr, 0, &inserted, sizeof inserted) >= 0 && inserted == 1;
}

void ConsoleSaveBackend::DrawScreen() {
  if (working_ != 1 && working_ != 2) return;
  box_.SetColor(0xA0000000);
  box_.FillRect(0, 0, 480, 272);
  box_.SetColor(0xFF4A142A);
  box_.FillRect(90, 100, 300, 60);
  box_.SetColor(0xFFFFFFFF);
  box_.DrawFrame(90, 100, 300, 60, 2);
  texts_->Draw(working_ - 1, 90, 108, 300, 20, 80, 0, 0xFFFFFFFF);
  texts_->Draw(2, 90, 132, 300, 20, 70, 0, 0xFFFFFFFF);
}

}  // namespace shogi
