// How the placeholder picture sheets of the small games and of the framework's own numbering are
// laid out, shared by the modules' cell tables and the sheet writers of their disc data; standard
// library only.
#pragma once

#include <functional>
#include <vector>

struct FwSheetPlace {
  int picture;
  int x, y, width, height;  // texels
};
struct FwCellSize {
  int width, height;  // texels
};
using FwCellSizes = std::function<FwCellSize(int cell)>;

// The setup pages' small frame around the game's picture in the framework's numbering (title cell
// 6): its corners 8..11 and its edges 12..15 are pieces of 8 x 8 texels, stretched along the frame.
// The shared placeholder sheet makes 14 and 15 whole screens for the games whose backgrounds they
// are; a game whose setup pages draw this frame gives them as pieces.
constexpr bool fwSetupFramePiece(int cell) { return cell >= 8 && cell <= 15; }
constexpr FwCellSize kFwSetupFramePieceSize{8, 8};

// Which cell goes on the shelves first: by number, or the tallest first (by number among equals),
// which leaves less of each shelf empty under its short cells.
enum class FwShelfOrder { byNumber, tallestFirst };

// Square pictures of `side` texels, filled from picture `first` on; picture `end` is past the last.
// A gutter of texels around a shelved cell keeps the filtering of a stretched cell off its
// neighbours; the sheet's writer fills it with the cell's own edge (fwPadCellEdges).
using FwCellGutter = std::function<int(int cell)>;  // texels on each side of the cell
struct FwShelves {
  int side;  // texels
  int first, end;
  FwShelfOrder order;
  FwCellGutter gutter = nullptr;  // none: no gutters
};

// Places `cells` on shelves, left to right and top to bottom, a new picture when one is full, at
// places[cell]. Throws std::logic_error when they do not fit before picture `end`.
void fwPackShelves(std::vector<int> cells, const FwCellSizes& size, const FwShelves& shelves,
                   std::vector<FwSheetPlace>& places);

// Places cells 0..count-1 of size(n): a cell 480 texels wide alone at the corner of the next of
// the first pictures / 2 pictures, the others on shelves in the pictures from pictures / 2 on,
// each `smallSide` texels square. `ownPlace` may place a cell by the full-width cells before it
// instead (it returns true then). Throws std::logic_error when the cells do not fit.
using FwOwnPlace = std::function<bool(int cell, std::vector<FwSheetPlace>& places)>;
std::vector<FwSheetPlace> fwPackSheet(int count, int pictures, int smallSide, const FwCellSizes& size,
                                      const FwOwnPlace& ownPlace = nullptr,
                                      FwShelfOrder order = FwShelfOrder::byNumber,
                                      const FwCellGutter& gutter = nullptr);

// Copies the outermost texels of a cell outward over the `gutter` texels around it (its corners
// too), so that a stretched cell's filtered edge samples only its own colours. `at(x, y)` reads a
// texel of the picture and `put(x, y, texel)` writes one; texels outside the picture are skipped.
template <typename At, typename Put>
void fwPadCellEdges(const FwSheetPlace& cell, int gutter, int side, At at, Put put) {
  if (cell.width <= 0 || cell.height <= 0) return;
  for (int y = cell.y - gutter; y < cell.y + cell.height + gutter; ++y)
    for (int x = cell.x - gutter; x < cell.x + cell.width + gutter; ++x) {
      const bool inside = x >= cell.x && x < cell.x + cell.width && y >= cell.y && y < cell.y + cell.height;
      if (inside || x < 0 || y < 0 || x >= side || y >= side) continue;
      const int u = x < cell.x ? cell.x : x >= cell.x + cell.width ? cell.x + cell.width - 1 : x;
      const int v = y < cell.y ? cell.y : y >= cell.y + cell.height ? cell.y + cell.height - 1 : y;
      put(x, y, at(u, v));
    }
}
