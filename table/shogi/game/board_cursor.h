// The cursor the player moves over the board and the column of the pieces in hand. Column -1 is
// the hand column: it is entered only while the player holds a piece in hand and no board piece is
// picked up, and its rows are only those of the kinds held (a picked-up hand piece counts). The
// mark is the square the picked-up piece came from; it stays until the move or the cancel.
#pragma once

#include "table/shogi/game/shogi_match.h"

namespace shogi {

class BoardCursor {
 public:
  enum Direction : int { kLeft, kRight, kUp, kDown };
  static constexpr int kNoMark = -2;

  int X() const { return x_; }
  int Y() const { return y_; }
  int MarkX() const { return markX_; }
  int MarkY() const { return markY_; }
  bool HasMark() const { return markX_ != kNoMark; }
  bool InHandColumn() const { return x_ < 0; }

  // One step; true when the cursor moved.
  bool Move(int direction, ShogiMatch& match);
  // The screen point a click at the cursor goes to (the hand column's or the square's corner).
  void ScreenPoint(int& px, int& py) const;
  // Marks the cursor's square as the picked-up piece's origin.
  void SetMark();
  // Drops the mark; `back` (a cancel) takes the cursor back to the marked square.
  void DropMark(bool back);
  void MoveTo(int x, int y);

 private:
  int HandRow(int prevX, int prevY, int direction, ShogiMatch& match) const;

  int x_ = 4, y_ = 4;  // on screen: column -1 the hand column, 0 to 8 the board's; row 0 to 8
  int markX_ = kNoMark, markY_ = kNoMark;  // markX_ -1: a hand piece, markY_ its row
};

}  // namespace shogi
