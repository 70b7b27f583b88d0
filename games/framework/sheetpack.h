// How the placeholder picture sheets of the ninja and card modules and of the framework's own
// numbering are laid out, shared by the modules' cell tables and the sheet writers of their disc
// data; standard library only.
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
// Places cells 0..count-1 of size(n): a cell 480 texels wide alone at the corner of the next of
// the first pictures / 2 pictures, the others on shelves, left to right and top to bottom, in the
// pictures from pictures / 2 on, each `smallSide` texels square. `ownPlace` may place a cell by
// those before it instead (it returns true then). Throws std::logic_error when the cells do not fit.
using FwOwnPlace = std::function<bool(int cell, std::vector<FwSheetPlace>& places)>;
std::vector<FwSheetPlace> fwPackSheet(int count, int pictures, int smallSide, const std::function<FwCellSize(int)>& size,
                                      const FwOwnPlace& ownPlace = nullptr);
