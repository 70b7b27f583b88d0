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

// Which cell goes on the shelves first: by number, or the tallest first (by number among equals),
// which leaves less of each shelf empty under its short cells.
enum class FwShelfOrder { byNumber, tallestFirst };

// Square pictures of `side` texels, filled from picture `first` on; picture `end` is past the last.
struct FwShelves {
  int side;  // texels
  int first, end;
  FwShelfOrder order;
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
                                      FwShelfOrder order = FwShelfOrder::byNumber);
