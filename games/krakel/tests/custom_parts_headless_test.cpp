// A custom hero's parts in a story battle on a copy of the built disc: red's custom form wearing
// the afro (a head accessory) and the combat suit (a body costume) shows the suit's grey figure in
// place of its own body and the afro's marked ball on its head, before and after it walks
// two cells right under the following camera; without parts it stands in its own model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr int kStill = 590, kWalked = 700;  // vertical blanks: before and after the walk
constexpr char kWalk[] = "600-640 pad right\n";

struct Counts {
  int mark, suit;
};

// Around where the camera keeps the player: the accessory's green mark above the head and the
// suit's grey body.
Counts Look(const Image& i) {
  auto near = [&](int x0, int y0, int x1, int y1, int r, int g, int b) {
    return Count(i, x0, y0, x1, y1, [=](const unsigned char* p) {
      return std::abs(p[0] - r) < 45 && std::abs(p[1] - g) < 45 && std::abs(p[2] - b) < 45;
    });
  };
  return {near(220, 50, 260, 80, 77, 230, 102), near(215, 85, 265, 125, 128, 128, 128)};
}

}  // namespace

TEST(Headless, CustomPartsWorn) {
  const std::filesystem::path sheet = std::filesystem::temp_directory_path() / "krakel_parts_sheet";
  std::filesystem::create_directories(sheet);
  Counts seen[2][2];
  for (int worn = 0; worn < 2; ++worn) {
    ModuleRun run(kModule, worn ? "parts_worn" : "parts_none");
    std::ofstream(run.dir() / "host/krakel_battle.txt")
        << "mode 0\ntype 5\nchara 5\ntime 1\nintro 0\n" << (worn ? "equip 0 1 32\n" : "");
    const std::string log = run.Start(kWalk, kWalked + 10, {kStill, kWalked});
    EXPECT_NE(log.find("krakel: slot 0 cell 3 1"), std::string::npos) << "the walk\n" << log;
    EXPECT_EQ(log.find("not worn"), std::string::npos) << log;
    for (int s = 0; s < 2; ++s) {
      const int shot = s ? kWalked : kStill;
      seen[worn][s] = Look(ReadPng(run.Shot(shot)));
      std::filesystem::copy_file(run.Shot(shot), sheet / ((worn ? "worn_" : "none_") + std::to_string(shot) + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s ? "after the walk" : "before it");
    EXPECT_GT(seen[1][s].mark, 10) << "the afro's mark on the head";
    EXPECT_GT(seen[1][s].suit, 100) << "the suit's figure";
    EXPECT_EQ(seen[0][s].mark, 0) << "no accessory without parts";
    EXPECT_LT(seen[0][s].suit, 20) << "the hero's own body";
  }
  EXPECT_TRUE(tools::contact_sheet::WriteModuleSheet("krakel_parts", sheet.string()));
}
