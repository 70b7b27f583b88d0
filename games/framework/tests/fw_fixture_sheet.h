// The fixture disc's placeholder sheet as a test game's tables: its ten pictures in the fwshell
// data folder and the cell table built from the writer's layout, with the kit's slide offsets.
#pragma once

#include <vector>

#include "engine/kit/kitcells.h"
#include "engine/kit/kitgame.h"
#include "games/framework/setup/setup.h"
#include "tools/fwsheet/fwsheet.h"

namespace fwtest {

inline constexpr const char* kFixtureDir = "disc0:/PSP_GAME/USRDIR/fwshell/pspdata/";

inline const kitGameTables& fixtureSheetTables() {
  static const std::vector<kitCell> cells = kitCellTable(tools::fwsheet::layout());
  static const kitPictureEntry pictures[tools::fwsheet::kPictures] = {
      {"fwsheet0", kFixtureDir, "sheet0.gim"}, {"fwsheet1", kFixtureDir, "sheet1.gim"},
      {"fwsheet2", kFixtureDir, "sheet2.gim"}, {"fwsheet3", kFixtureDir, "sheet3.gim"},
      {"fwsheet4", kFixtureDir, "sheet4.gim"}, {"fwsheet5", kFixtureDir, "sheet5.gim"},
      {"fwsheet6", kFixtureDir, "sheet6.gim"}, {"fwsheet7", kFixtureDir, "sheet7.gim"},
      {"fwsheet8", kFixtureDir, "sheet8.gim"}, {"fwsheet9", kFixtureDir, "sheet9.gim"}};
  static const kitGameTables tables{.pictures = pictures, .pictureCount = tools::fwsheet::kPictures,
                                    .cells = cells.data(), .cellCount = std::int32_t(cells.size()),
                                    .layoutB = fwSlideOffsets};
  return tables;
}

}  // namespace fwtest
