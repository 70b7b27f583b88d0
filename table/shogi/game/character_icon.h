// A character's animated portrait: four facings (its picture's columns: at rest, pleased,
// troubled, on its turn), each a loop of four frames over the picture's rows 0, 1, 0, 2 with a
// duration of its own per character (the table games' shared table). Time is in animation units,
// 16 a frame. The pictures are the shogi module's own, so only the timing is shared.
#pragma once

namespace shogi {

class CharacterIcon {
 public:
  static constexpr int kCell = 40;  // pixels
  enum Facing : int { kAtRest, kPleased, kTroubled, kOnTurn };

  explicit CharacterIcon(int character = 0);
  // A facing outside 0 to 3 is ignored; another one restarts the loop.
  void SetFacing(int facing);
  int Facing() const { return facing_; }
  // One frame.
  void Animate();
  // The current cell's corner in the picture.
  int CellX() const { return kCell * facing_; }
  int CellY() const;

 private:
  int Duration() const;

  int character_;
  int facing_ = 0;
  int frame_ = 0;
  int clock_ = 0;
};

}  // namespace shogi
