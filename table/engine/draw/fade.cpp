// The screen fade.
#include "table/engine/draw/fade.h"

#include <algorithm>

namespace {
constexpr int kScreenWidth = 480, kScreenHeight = 272;  // pixels
}

Fade::Fade() { box_.SetFlags(Drawable::kBlend); }

void Fade::Start(int length) {
  length_ = std::max(length, 1);  // a zero length would divide by zero below
  counter_ = 0;
  status_ = 0;
}

int Fade::Step(int fadeIn) {
  const int result = Draw(counter_, fadeIn);
  ++counter_;
  return result;
}

int Fade::Draw(int frame, int fadeIn) {
  status_ = 1;
  const int c = std::clamp(frame, 0, length_);
  const uint32_t strongest = colour_ >> 24;
  const uint32_t a = static_cast<uint32_t>(c * 255 / length_) * strongest / 255;
  // A fade-in runs from the colour's own alpha down, so a translucent colour never turns opaque.
  const uint32_t alpha = fadeIn == 1 ? strongest - a : a;
  box_.SetColor(alpha << 24 | (colour_ & 0x00FFFFFF));
  box_.DrawSprite(0, 0, kScreenWidth, kScreenHeight, 0, 0);
  counter_ = c;
  if (c < length_) return 1;
  status_ = 2;
  return 0;
}
