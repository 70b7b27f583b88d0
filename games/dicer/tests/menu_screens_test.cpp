// The main menu over the recording layer and the tests' projection (a tenth of the world's x and
// z): the plate's cells as it slides in (the steps that still lie past the screen's edge are not
// drawn at all), alone and in a multi-console game, the trail heads that
// leave the screen, and a trail direction that cannot be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/dicer/app/game.h"
#include "games/dicer/modes/menu_mode.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::Sprite;

constexpr int kMenuSheet = 13;

class MenuScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    face_test::UseRecord(record_, kModeMenu, 1, 1, nullptr);
    record_.sheetA = &sheet_.sheet;
    netRole = kNetAlone;
    gameState = kStateSubMenu;
  }
  void TearDown() override {
    modeRecord = nullptr;
    netRole = kNetAlone;
  }
  // The menu sheet's sprites of a cell.
  static std::vector<Sprite> Cell(int cell) {
    std::vector<Sprite> out;
    for (const Sprite& s : face_test::OfKind(kMenuSheet))
      if (face_test::CellOf(s, kMenuSheet) == cell) out.push_back(s);
    return out;
  }
  // Every trail still, its head at a world point heading +z, a long way from its next node.
  static void Trails(float x, float z) {
    for (int t = 0; t < kMenuTrails; ++t) {
      MenuTrail& trail = menu.trails[t];
      trail.cellFrames = 12;
      trail.step = 1120.0f / 12.0f;
      trail.reset = 0;
      for (MenuSegment& s : trail.segments) {
        s = MenuSegment{};
        s.direction = 1;
        s.countdown = 1000;
        s.position[0] = x, s.position[1] = 60.0f, s.position[2] = z - 100.0f;
      }
      trail.segments[0].position[2] = z;
    }
  }

  ModeRecord record_{};
  face_test::KindSheet sheet_{kMenuSheet, 1300};
};

TEST_F(MenuScreens, PlateSlidesInWithItsCells) {
  struct Case {
    int role, slide;
    float offset;
  } const cases[] = {{kNetAlone, 9, 32}, {kNetAlone, 10, 7}, {kNetAlone, 11, 1},
                     {kNetAlone, 13, 0}, {kNetHost, 9, 32},  {kNetClient, 12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "role " << c.role << " slide " << c.slide);
    netRole = c.role;
    menu.plateSlide = c.slide;
    face_test::Reset();
    MenuAddPrintMenu(nullptr);
    const bool alone = c.role == kNetAlone;
    const std::vector<Sprite> plate = Cell(alone ? 2 : 3), label = Cell(alone ? 0 : 1);
    ASSERT_EQ(plate.size(), 1u);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_TRUE(Cell(alone ? 3 : 2).empty() && Cell(alone ? 1 : 0).empty()) << "one plate only";
    EXPECT_EQ(plate[0].x, 327 + c.offset);
    EXPECT_EQ(plate[0].y, 20);
    EXPECT_EQ(label[0].x, (alone ? 333 : 348) + c.offset);
    EXPECT_EQ(label[0].y, alone ? 26 : 27);
  }
}

TEST_F(MenuScreens, ATrailWhoseHeadLeavesTheScreenStartsAgain) {
  struct Case {
    const char* what;
    float x, z;  // world units of the head before its step
    bool reset;
  } const cases[] = {{"well inside", 2000, 1000, false},
                     {"past the bottom", 2000, 3700, true},
                     {"at the bottom edge", 2000, 3620, false},
                     {"past the left", -1300, 1000, true},
                     {"past the right", 6100, 1000, true},
                     {"above the top", 2000, -700, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Trails(c.x, c.z);
    MenuLight();
    const MenuSegment& head = menu.trails[0].segments[0];
    EXPECT_EQ(menu.trails[0].reset, c.reset ? 1 : 0);
    if (c.reset) {
      EXPECT_EQ(head.position[0], float(head.gx) * 1120.0f) << "back on a grid node";
      EXPECT_GE(head.gx, -4);
      EXPECT_LE(head.gx, 3);
    } else {
      EXPECT_NEAR(head.position[2], c.z + 1120.0f / 12.0f, 0.01f);
    }
  }
}

TEST_F(MenuScreens, AnImpossibleTrailDirectionOnlyLogs) {
  Trails(2000, 1000);
  MenuSegment& s = menu.trails[2].segments[5];
  for (int bad : {0, 5, -3}) {
    SCOPED_TRACE(bad);
    s.direction = bad;
    const float z = s.position[2];
    testing::internal::CaptureStderr();
    MenuLight();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("dicer: menu.cpp MenuLight ?"), std::string::npos) << log;
    EXPECT_EQ(s.position[2], z) << "the segment stays";
    EXPECT_EQ(s.direction, bad);
  }
}

}  // namespace
