#include "table/shogi/game/wait_window.h"

#include <algorithm>

#include "platform/kernel/log.h"

namespace shogi {

namespace {
constexpr uint32_t kVeil = 0xC0000000, kGround = 0xFF4A142A, kWhite = 0xFFFFFFFF;
constexpr int kLinePitch = 24;  // pixels between the text's lines as rendered
}  // namespace

WaitWindow::WaitWindow() : text_(std::make_unique<SceneText>(FontFace(0), "切断処理中です\rしばらくお待ちください", 20)) {}

void WaitWindow::Count(bool leaving) {
  count_ = leaving ? count_ + 1 : 0;
  if (count_ == kShowAfterFrames + 1) platform::logf("shogi: the wait window shows");
}

// The text at three quarters of its rendered size, centred, on a framed ground 8 pixels larger.
void WaitWindow::Draw() {
  box_.SetColor(kVeil);
  box_.FillRect(0, 0, 480, 272);
  const int lines = text_->GetLineCount();
  int width = 0;
  for (int i = 0; i < lines; ++i) width = std::max(width, text_->Width(i, 75));
  const int pitch = kLinePitch * 3 / 4, height = pitch * lines;
  const int x = (480 - width) / 2, y = (272 - height) / 2;
  box_.SetColor(kGround);
  box_.FillRect(x - 8, y - 8, width + 16, height + 16);
  box_.SetColor(kWhite);
  box_.DrawFrame(x - 8, y - 8, width + 16, height + 16, 2);
  for (int i = 0; i < lines; ++i) text_->Draw(i, x, y + 2 + pitch * i, width, pitch, 75, 0, kWhite);
}

}  // namespace shogi
