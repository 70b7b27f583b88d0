// Shelf packing of a placeholder sheet's cells.
#include "games/framework/sheet/sheetpack.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Packs a sheet in two steps. fwPackSheet walks the cells by number, gives each full-width cell
// the next picture from 0 on and collects the rest, which fwPackShelves then sets in rows from the
// middle picture on. Both write to one vector indexed by cell number, so sorting the cells changes
// their positions but not where a place is looked up.
constexpr int kFullWidth = 480;  // texels: a cell as wide as the screen has a picture of its own
}  // namespace

void fwPackShelves(std::vector<int> cells, const FwCellSizes& size, const FwShelves& shelves,
                   std::vector<FwSheetPlace>& places) {
  if (shelves.order == FwShelfOrder::tallestFirst)
    std::stable_sort(cells.begin(), cells.end(), [&size](int a, int b) { return size(a).height > size(b).height; });
  int picture = shelves.first, x = 0, y = 0, shelf = 0;
  for (int n : cells) {
    const FwCellSize s = size(n);
    const int g = shelves.gutter ? shelves.gutter(n) : 0;
    const int width = s.width + 2 * g, height = s.height + 2 * g;
    // With side 256, x at 240 and a width of 32 the cell would end at 272, so it opens a new shelf
    // below the tallest cell of this one.
    if (x + width > shelves.side) x = 0, y += shelf, shelf = 0;
    if (y + height > shelves.side) ++picture, x = 0, y = 0, shelf = 0;
    if (picture >= shelves.end) throw std::logic_error("the small cells do not fit the sheet");
    places[std::size_t(n)] = {picture, x + g, y + g, s.width, s.height};
    x += width;
    shelf = std::max(shelf, height);
  }
}

std::vector<FwSheetPlace> fwPackSheet(int count, int pictures, int smallSide, const FwCellSizes& size,
                                      const FwOwnPlace& ownPlace, FwShelfOrder order, const FwCellGutter& gutter) {
  std::vector<FwSheetPlace> places(static_cast<std::size_t>(count));
  std::vector<int> small;
  int nextBig = 0;
  for (int n = 0; n < count; ++n) {
    // The callback has to write the place itself before returning true, as the entry is otherwise
    // still zero.
    if (ownPlace && ownPlace(n, places)) continue;
    const FwCellSize s = size(n);
    if (s.width == kFullWidth) places[std::size_t(n)] = {nextBig++, 0, 0, s.width, s.height};
    else small.push_back(n);
  }
  fwPackShelves(small, size, {smallSide, pictures / 2, pictures, order, gutter}, places);
  return places;
}
