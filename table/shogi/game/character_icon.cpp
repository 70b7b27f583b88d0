#include "table/shogi/game/character_icon.h"

namespace shogi {

namespace {

// By character, facing and frame.
constexpr int kDurations[8][4][4] = {
    {{200, 200, 200, 200}, {200, 600, 200, 600}, {600, 400, 600, 400}, {200, 800, 200, 200}},
    {{300, 300, 300, 300}, {150, 150, 150, 600}, {150, 150, 150, 600}, {500, 300, 500, 300}},
    {{200, 200, 200, 200}, {100, 100, 100, 800}, {100, 100, 100, 500}, {400, 1000, 400, 1000}},
    {{500, 100, 500, 100}, {300, 600, 300, 600}, {100, 300, 100, 300}, {300, 150, 150, 1000}},
    {{150, 150, 150, 600}, {150, 600, 150, 600}, {200, 200, 200, 1000}, {150, 400, 150, 400}},
    {{100, 400, 100, 400}, {200, 400, 200, 400}, {100, 100, 100, 500}, {1000, 100, 600, 100}},
    {{400, 400, 400, 800}, {100, 100, 100, 100}, {200, 300, 200, 1000}, {200, 200, 200, 200}},
    {{400, 100, 400, 100}, {100, 350, 100, 300}, {150, 150, 150, 1200}, {100, 600, 100, 600}},
};
constexpr int kRows[4] = {0, 1, 0, 2};
constexpr int kUnitsPerFrame = 16;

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
  clock_ -= Duration();
  frame_ = (frame_ + 1) % 4;
}

int CharacterIcon::CellY() const { return kCell * kRows[frame_]; }

int CharacterIcon::Duration() const { return kDurations[character_][facing_][frame_]; }

}  // namespace shogi
