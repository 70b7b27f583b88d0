// The options screen's game-data operations with the operations themselves scripted: each runs in
// place between fades of nine frames (the screen going to black by tenths and back), with the
// music stopped before it and started again after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuoption.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

std::vector<std::string> gEvents;
int gLoadAnswer = 0;
kra_menuOption* gScreen = nullptr;

void Event(const std::string& e) { gEvents.push_back(e); }

}  // namespace

extern "C" int __wrap__Z12KraStartSavePN4vlib8graphics8v3dWorldE(void*) { return Event("save"), 0; }
extern "C" int __wrap__Z12KraStartLoadPN4vlib8graphics8v3dWorldE(void*) { return Event("load"), gLoadAnswer; }
extern "C" int __wrap__Z14KraStartDeletePN4vlib8graphics8v3dWorldE(void*) { return Event("delete"), 0; }

namespace {

using menu_steps::Tap;

class OptionOperations : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = gMenuServices;
    gMenuServices.soundStopMusic = [] { Event("music stop"); };
    gMenuServices.soundPlay = [](std::int32_t, int music) { return Event(music ? "music play" : "effect"), 0; };  // no effect banks here
    gMenuServices.soundStopEffects = [] {};
    savedBgm_ = MenuObjectTable.bgm;
    MenuObjectTable.bgm = 5;
    gEvents.clear();
  }
  void TearDown() override {
    gMenuServices = saved_;
    MenuObjectTable.bgm = savedBgm_;
    gScreen = nullptr;
  }
  MenuServices saved_;
  std::int32_t savedBgm_ = -1;
};

// Each frame of the fades: the caption's brightness, which follows the shade (1 - alpha).
void Frame(void*) {
  char text[24];
  std::snprintf(text, sizeof text, "frame %.1f", gScreen->m_CaptionBright);
  Event(text);
}

TEST_F(OptionOperations, EachRunsBetweenNineFrameFadesWithTheMusicResting) {
  const char* const names[3] = {"save", "load", "delete"};
  for (int entry = 0; entry < 3; ++entry) {
    kra_menuOption o;
    gScreen = &o;
    o.Init(nullptr, Frame, nullptr);
    menu_steps::Enter(o, o.m_Phase);
    for (int i = 0; i < 3; ++i) Tap(o, kMenuPadDown);
    Tap(o, kMenuPadCircle);
    for (int i = 0; i < 20 && o.m_SubMode != 2; ++i) o.Update(0, 0, menu_steps::kFrame);
    ASSERT_EQ(o.m_SubMode, 2);
    for (int i = 0; i < entry; ++i) Tap(o, kMenuPadDown);
    gEvents.clear();
    o.Update(kMenuPadCircle, kMenuPadCircle, menu_steps::kFrame);
    std::vector<std::string> fadeOut;
    for (int i = 0; i < 9; ++i) {
      char text[24];
      std::snprintf(text, sizeof text, "frame %.1f", 1.0 - 0.1 * i);
      fadeOut.push_back(text);
    }
    std::vector<std::string> expected;
    expected.insert(expected.end(), fadeOut.begin(), fadeOut.end());
    expected.push_back("music stop");
    expected.push_back(names[entry]);
    expected.push_back("music play");
    expected.insert(expected.end(), fadeOut.rbegin(), fadeOut.rend());
    EXPECT_EQ(gEvents, expected) << names[entry];
    EXPECT_FLOAT_EQ(o.m_CaptionBright, 1.0f);
    EXPECT_EQ(o.m_SubMode, 2) << "the sub-menu stays open after " << names[entry];
    EXPECT_EQ(o.m_SubCursor, entry) << "on the entry it ran";
    EXPECT_EQ(o.m_Done, 0);
    o.Term();
  }
}

}  // namespace
