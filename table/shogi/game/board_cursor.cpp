#include "table/shogi/game/board_cursor.h"

#include <algorithm>

namespace shogi {

// The hand row the cursor lands on in the hand column, or -1 when it may not go there. Hand row r
// holds kind 7 - r: up is towards the pawn, the search's forward direction.
int BoardCursor::HandRow(int prevX, int prevY, int direction, ShogiMatch& match) const {
  if (markX_ >= 0) return -1;  // a picked-up board piece keeps the cursor out
  if (prevX < 0) return y_ == prevY ? -1 : match.NextHandPiece(7 - y_, direction == kUp ? 1 : 0);
  // Entering: the picked-up hand piece's row, else the topmost kind held.
  return markX_ == -1 ? markY_ : match.NextHandPiece(7, 0);
}

bool BoardCursor::Move(int direction, ShogiMatch& match) {
  const int prevX = x_, prevY = y_;
  if (direction == kLeft) x_ = std::max(x_ - 1, -1);
  if (direction == kRight) x_ = std::min(x_ + 1, 8);
  if (direction == kUp) y_ = std::max(y_ - 1, 0);
  if (direction == kDown) y_ = std::min(y_ + 1, 8);
  if (x_ < 0) {
    const int row = HandRow(prevX, prevY, direction, match);
    if (row < 0) MoveTo(prevX, prevY);
    else y_ = row;
  }
  return x_ != prevX || y_ != prevY;
}

void BoardCursor::ScreenPoint(int& px, int& py) const {
  px = x_ < 0 ? ShogiMatch::kHandX : ShogiMatch::kBoardX + ShogiMatch::kSquarePixels * x_;
  py = (x_ < 0 ? ShogiMatch::kHandY : ShogiMatch::kBoardY) + ShogiMatch::kSquarePixels * y_;
}

void BoardCursor::SetMark() {
  markX_ = x_;
  markY_ = y_;
}

void BoardCursor::DropMark(bool back) {
  if (back && HasMark()) MoveTo(markX_, markY_);
  markX_ = markY_ = kNoMark;
}

void BoardCursor::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

}  // namespace shogi
