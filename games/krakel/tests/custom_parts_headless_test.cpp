// A custom hero's parts in a story battle on a copy of the built disc: red's custom form wearing
// the afro (a head accessory) and the combat suit (a body costume) shows the suit's grey figure in
// place of its own body and the afro's marked ball on its head, before and after it walks
// two cells right under the following camera; without parts it stands in its own model.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <initializer_list>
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
  int mark, suit, own;
};

// Around where the camera keeps the player: the accessory's green mark above the head, the suit's
// body (the grey-violet of its shaded or its lit side; the hard blocks beside it are a plainer
// grey) and the hero's own red body below the helmet, which stays the hero's colour under a suit.
Counts Look(const Image& i) {
  auto near = [&](int x0, int y0, int x1, int y1, int tolerance, std::initializer_list<std::array<int, 3>> colours) {
    return Count(i, x0, y0, x1, y1, [=](const unsigned char* p) {
      for (const auto& c : colours)
        if (std::abs(p[0] - c[0]) < tolerance && std::abs(p[1] - c[1]) < tolerance && std::abs(p[2] - c[2]) < tolerance)
          return true;
      return false;
    });
  };
  const int own = Count(i, 220, 94, 260, 112, [](const unsigned char* p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; });
  return {near(220, 50, 260, 80, 45, {{77, 230, 102}}), near(220, 84, 260, 120, 10, {{96, 92, 107}, {189, 180, 211}}), own};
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
    EXPECT_LT(seen[1][s].own, 10) << "in place of the hero's own body";
    EXPECT_EQ(seen[0][s].mark, 0) << "no accessory without parts";
    EXPECT_LT(seen[0][s].suit, 20) << "no suit";
    EXPECT_GT(seen[0][s].own, 20) << "the hero's own body";
  }
  EXPECT_TRUE(tools::contact_sheet::WriteModuleSheet("krakel_parts", sheet.string()));
}

// A whole costume takes the hero's place at the hero's size, however far back the customization's
// preview stands it: what differs from the hero's own look stays within the hero's place, and
// there is as much of it as of a figure.
TEST(Headless, WholeCostumesAtTheHerosSize) {
  const auto still = [](const char* name, const std::string& equip) {
    ModuleRun run(kModule, name);
    std::ofstream(run.dir() / "host/krakel_battle.txt") << "mode 0\ntype 5\nchara 5\ntime 1\nintro 0\n" << equip;
    run.Start("", kStill + 10, {kStill});
    return ReadPng(run.Shot(kStill));
  };
  const Image own = still("costume_none", "");
  const struct {
    int part;
    const char* name;
  } costumes[] = {{11, "costume_11"}, {26, "costume_26"}, {35, "costume_35"}};  // previews 1.5, 5 and 2.5 times back
  for (const auto& c : costumes) {
    SCOPED_TRACE(c.name);
    const Image worn = still(c.name, "equip 0 " + std::to_string(c.part) + "\n");
    ASSERT_EQ(worn.width, own.width);
    int inside = 0, outside = 0;
    for (int y = 0; y < worn.height; ++y)
      for (int x = 0; x < worn.width; ++x) {
        const unsigned char *p = worn.At(x, y), *q = own.At(x, y);
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 40) continue;
        (x >= 205 && x < 275 && y >= 40 && y < 130 ? inside : outside)++;
      }
    EXPECT_GT(inside, 300) << "the costume in the hero's place";
    EXPECT_LT(outside, 20) << "no larger than the hero";
  }
}
