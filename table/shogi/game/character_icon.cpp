/*
 * Steps a portrait through its four-frame loop by counting animation units against the current
 * frame's table duration; a new facing restarts both clock and frame.
 */
#include "table/shogi/game/character_icon.h"

#include "table/engine/draw/charactor.h"

namespace shogi {

namespace {
constexpr int kUnitsPerFrame = TCharactor::kClockStep;
}  // namespace

CharacterIcon::CharacterIcon(int character) : character_(character & 7) {}

void CharacterIcon::SetFacing(int facing) {
  if (facing < 0 || facing > 3 || facing == facing_) return;
  facing_ = facing;
  frame_ = 0;
  clock_ = 0;
}

void CharacterIcon::Animate() {
  clock_ += kUnitsPerFrame;
  if (clock_ <= Duration()) return;
  // Subtracted before frame_ changes, so the finished frame's own duration goes and the excess
  // carries over.
  clock_ -= Duration();
  frame_ = (frame_ + 1) % 4;
}

int CharacterIcon::CellY() const { return kCell * TCharactor::SheetRow(frame_); }

int CharacterIcon::Duration() const { return TCharactor::kDurations[character_][facing_][frame_]; }

}  // namespace shogi
