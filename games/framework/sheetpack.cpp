// Shelf packing of a placeholder sheet's cells.
#include "games/framework/sheetpack.h"

#include <algorithm>
#include <stdexcept>

namespace {
constexpr int kFullWidth = 480;  // texels: a cell as wide as the screen has a picture of its own
}  // namespace

std::vector<FwSheetPlace> fwPackSheet(int count, int pictures, int smallSide, const std::function<FwCellSize(int)>& size,
                                      const FwOwnPlace& ownPlace) {
  std::vector<FwSheetPlace> places(static_cast<std::size_t>(count));
  int nextBig = 0, picture = pictures / 2, x = 0, y = 0, shelf = 0;
  for (int n = 0; n < count; ++n) {
    if (ownPlace && ownPlace(n, places)) continue;
    const FwCellSize s = size(n);
    if (s.width == kFullWidth) {
      places[std::size_t(n)] = {nextBig++, 0, 0, s.width, s.height};
      continue;
    }
    if (x + s.width > smallSide) x = 0, y += shelf, shelf = 0;
    if (y + s.height > smallSide) ++picture, x = 0, y = 0, shelf = 0;
    if (picture >= pictures) throw std::logic_error("the small cells do not fit the sheet");
    places[std::size_t(n)] = {picture, x, y, s.width, s.height};
    x += s.width;
    shelf = std::max(shelf, s.height);
  }
  return places;
}
