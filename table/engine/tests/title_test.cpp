// Koi-koi's title and information scenes in the application with its real placeholder package:
// the menu's wrap-around and requested scenes, the remembered row, the shown score (clamped to
// five digits), and the information pages' input. The pad is read from a value the test sets.
#include "table/engine/screens/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/app/koikoi_app.h"
#include "table/engine/data/engine_members.h"
#include "table/engine/tests/held_pad.h"
#include "table/engine/tests/smoke_probe.h"

extern "C" const unsigned char kTitleTestPackage[];
extern "C" const unsigned int kTitleTestPackage_size;

namespace {

using platform::kernel::runConsole;
constexpr uint32_t kUp = 0x10, kDown = 0x40, kCircle = 0x2000, kCross = 0x4000;

const KoikoiScenes kScenes = {kTitleTestPackage, kTitleTestPackage + kTitleTestPackage_size, nullptr, nullptr,
                              nullptr};

class TitleTest : public iotest::DeviceFixture {
 protected:
  // A frame with these buttons held.
  static void Frame(App& app, uint32_t buttons) {
    held_pad::Hold(buttons);
    app.Frame();
  }
  // Frames without buttons until the title waits for input.
  static Title& OpenTitle(App& app) {
    app.SetState(App::kGoTitle);
    Frame(app, 0);
    for (int i = 0; i < 100 && app.GetTitle()->GetState() != 2; ++i) Frame(app, 0);
    return *app.GetTitle();
  }
  // Presses and releases a button.
  static void Press(App& app, uint32_t buttons) {
    Frame(app, buttons);
    Frame(app, 0);
  }
};

TEST_F(TitleTest, MenuWrapsRequestsItsSceneAndIsRemembered) {
  runConsole([&] {
    App app(kScenes);
    app.Init();
    Title::ResetLastRow();
    for (int row = 0; row < Title::kRows; ++row) {
      Title& title = OpenTitle(app);
      EXPECT_EQ(title.GetCursor(), row == 0 ? 0 : row - 1);  // reopened on the row confirmed last
      Press(app, kUp);
      EXPECT_EQ(title.GetCursor(), row == 0 ? 3 : row - 2 < 0 ? 3 : row - 2);
      Press(app, kDown);
      Press(app, kDown);
      EXPECT_EQ(title.GetCursor(), row == 0 ? 1 : row);
      if (row == 0) {
        Press(app, kUp);
        EXPECT_EQ(title.GetCursor(), 0);
      }
      Frame(app, kDown);  // held down does not repeat on the title
      for (int i = 0; i < 30; ++i) Frame(app, kDown);
      EXPECT_EQ(title.GetCursor(), row == 0 ? 1 : (row + 1) % 4);
      Frame(app, 0);
      Press(app, kUp);
      EXPECT_EQ(title.GetCursor(), row);
      Press(app, kCircle);
      EXPECT_EQ(title.GetState(), 3);
      for (int i = 0; i < 100 && app.GetState() == App::kTitle; ++i) Frame(app, 0);
      EXPECT_EQ(app.GetState(), Title::kRowStates[row]);
      EXPECT_EQ(Title::LastRow(), row);
    }
    app.SetState(App::kGoTitle);
    app.Frame();
    EXPECT_EQ(app.GetTitle()->GetCursor(), 3);
    app.Term();
    return 0;
  });
}

TEST_F(TitleTest, ScoreIsShownInFiveDigits) {
  const struct {
    int32_t total;
    const char* shown;
  } cases[] = {{0, "00000"}, {4711, "04711"}, {99999, "99999"}, {123456, "99999"}, {-5, "00000"}};
  std::vector<std::string> shown;
  runConsole([&] {
    App app(kScenes);
    app.Init();
    for (const auto& c : cases) {
      app.SetTotalScore(c.total);
      OpenTitle(app);
      Frame(app, 0);
      const smoke::Image shot = smoke::Shown();
      std::string digits;
      for (int i = 0; i < 5; ++i) {
        char seen = '?';
        for (int d = 0; d < 10; ++d)
          if (smoke::Count(shot, 240 + 8 * i, 5, 8, 9, table_members::kDigitColours[d]) >= 20) seen = char('0' + d);
        digits += seen;
      }
      shown.push_back(digits);
    }
    app.Term();
    return 0;
  });
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(shown[i], cases[i].shown) << cases[i].total;
}

TEST_F(TitleTest, InformationPages) {
  const struct {
    uint32_t buttons;
    int page, state;
  } steps[] = {{kUp | kCross, 0, 1},  // up on the first page: nothing, and the cross is not looked at
               {kDown, 1, 1},        {kDown, 2, 1},         {kDown, 3, 1}, {kDown, 4, 1},
               {kDown | kCross, 4, 1},  // down on the last page: nothing, the cross neither
               {kCircle, 4, 1},         // circle does not leave
               {kUp, 3, 1},          {kCross, 3, 2}};
  runConsole([&] {
    App app(kScenes);
    app.Init();
    app.SetState(App::kGoInfo);
    Frame(app, 0);
    gameInfo& info = *app.GetInfo();
    for (int i = 0; i < 100 && info.GetState() != 1; ++i) Frame(app, 0);
    for (const auto& s : steps) {
      Press(app, s.buttons);
      EXPECT_EQ(info.GetPage(), s.page) << std::hex << s.buttons;
      EXPECT_EQ(info.GetState(), s.state) << std::hex << s.buttons;
    }
    for (int i = 0; i < 100 && app.GetState() == App::kInfo; ++i) Frame(app, 0);
    EXPECT_EQ(app.GetState(), App::kInfoEnded);
    app.Term();
    return 0;
  });
}

}  // namespace
