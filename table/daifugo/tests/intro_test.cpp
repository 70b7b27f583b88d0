// The daifugo module's logo and help scenes over its own package: how long each logo holds and from
// when the second one can be skipped, where the help's pages stop and how a held button turns them;
// the rule page, and the table's rule plates for the rules and locks in force.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/scheduler.h"
#include "table/daifugo/daifugo_play.h"
#include "table/daifugo/tests/daifugo_app.h"
#include "table/engine/draw/frame.h"
#include "table/engine/scenes/card_intro.h"
#include "table/engine/tests/display_list.h"
#include "table/engine/tests/held_pad.h"

namespace {

using platform::kernel::runConsole;
namespace in = platform::input;

class DaifugoIntro : public iotest::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    held_pad::Hold(0);
  }
  // Runs body over an application on the module's package (no scene of its own is built).
  static void WithApp(const std::function<void(App&)>& body) {
    runConsole([&] {
      table_frame::SetupDisplay(false);
      App app(daifugo_app::PackageScenes());
      body(app);
      return 0;
    });
  }
};

struct LogoHold {
  int logo, frames;
};

// Runs the logo scene to its end, CIRCLE pressed (for one frame) whenever `press` says so from the
// logo and the frames it has been held; returns how long each logo was held.
std::vector<LogoHold> RunLogos(App& app, const std::function<bool(int logo, int counter)>& press) {
  LogoScene logo(&app, "daifugo");
  std::vector<LogoHold> holds;
  for (int frame = 0; frame < 2000 && app.GetState() != kLogoEndedState; ++frame) {
    const bool held = logo.GetState() == 3;
    const int shown = logo.GetLogo();
    held_pad::Hold(held && press(shown, logo.GetCounter()) ? in::kCircle : 0);
    logo.Update();
    if (held && logo.GetState() == 4) holds.push_back({shown, logo.GetCounter()});
  }
  EXPECT_EQ(app.GetState(), kLogoEndedState) << "the logo scene never ended";
  return holds;
}

TEST_F(DaifugoIntro, TheFirstLogoHolds180FramesAndTheSecondCanBeSkippedAfter61) {
  struct Case {
    const char* what;
    std::function<bool(int, int)> press;
    int first, second;
  } cases[] = {
      {"no press", [](int, int) { return false; }, 180, 180},
      {"circle every other frame", [](int, int counter) { return counter % 2 == 0; }, 180, 62},
      {"circle at frame 60 of the second logo", [](int logo, int counter) { return logo == 1 && counter == 60; }, 180,
       180},
      {"circle at frame 61 of the second logo", [](int logo, int counter) { return logo == 1 && counter == 61; }, 180,
       61},
      {"circle at frame 179 of the first logo", [](int logo, int counter) { return logo == 0 && counter == 179; }, 180,
       180},
  };
  WithApp([&](App& app) {
    for (const Case& c : cases) {
      app.SetState(kLogoState);
      const std::vector<LogoHold> holds = RunLogos(app, c.press);
      ASSERT_EQ(holds.size(), 2u) << c.what;
      EXPECT_EQ(holds[0].logo, 0) << c.what;
      EXPECT_EQ(holds[0].frames, c.first) << c.what;
      EXPECT_EQ(holds[1].logo, 1) << c.what;
      EXPECT_EQ(holds[1].frames, c.second) << c.what;
    }
  });
}

TEST_F(DaifugoIntro, HelpStopsAtItsEndsAndAHeldButtonTurnsAfter60FramesThenEvery15) {
  WithApp([](App& app) {
    HelpScene help(&app, {DaifugoConfigScene::kEffectCursor, DaifugoConfigScene::kEffectBack}, "daifugo");
    for (int frame = 0; frame < 200 && help.GetState() != 3; ++frame) help.Update();
    ASSERT_EQ(help.GetState(), 3);
    auto frame = [&](uint32_t buttons) {
      held_pad::Hold(buttons);
      help.Update();
    };
    // UP on the first page stays there.
    frame(in::kUp);
    frame(0);
    EXPECT_EQ(help.GetPage(), 0);
    // DOWN held: a page at the press, the next after 60 reads, then every 15, stopping at the last.
    std::vector<int> turns;
    for (int read = 1; read <= 200; ++read) {
      const int before = help.GetPage();
      frame(in::kDown);
      if (help.GetPage() != before) turns.push_back(read);
    }
    EXPECT_EQ(turns, (std::vector<int>{1, 60, 75, 90}));
    EXPECT_EQ(help.GetPage(), HelpScene::kPages - 1);
    // UP held goes back the same way to the first page and stops there.
    frame(0);
    turns.clear();
    for (int read = 1; read <= 200; ++read) {
      const int before = help.GetPage();
      frame(in::kUp);
      if (help.GetPage() != before) turns.push_back(read);
    }
    EXPECT_EQ(turns, (std::vector<int>{1, 60, 75, 90}));
    EXPECT_EQ(help.GetPage(), 0);
    // CROSS leaves through the fade to the application's end of help.
    frame(0);
    frame(in::kCross);
    for (int i = 0; i < 200 && app.GetState() != App::kHelpEnded; ++i) frame(0);
    EXPECT_EQ(app.GetState(), App::kHelpEnded);
  });
}

// The rule page over a custom game: SQUARE opens it on row 0, UP there does nothing, a held DOWN
// scrolls (after 30 reads, then every 6) to the last seven rows and stops, CROSS closes it.
TEST_F(DaifugoIntro, RulePageScrollsToItsLastRowsAndStops) {
  WithApp([](App& app) {
    daifugo_app::WriteDefaultCustomGame(app);
    DaifugoPlayScene scene(&app);
    auto frame = [&](uint32_t buttons) {
      held_pad::Hold(buttons);
      scene.Update();
    };
    for (int i = 0; i < 200 && scene.GetState() != DaifugoPlayScene::kPlaying; ++i) frame(0);
    ASSERT_EQ(scene.GetState(), DaifugoPlayScene::kPlaying);
    frame(in::kSquare);
    frame(0);
    ASSERT_EQ(scene.GetState(), DaifugoPlayScene::kRulePageState);
    EXPECT_EQ(scene.GetRulePage().GetFirstRow(), 0);
    frame(in::kUp);
    frame(0);
    EXPECT_EQ(scene.GetRulePage().GetFirstRow(), 0);
    std::vector<int> turns;
    for (int read = 1; read <= 200; ++read) {
      const int before = scene.GetRulePage().GetFirstRow();
      frame(in::kDown);
      if (scene.GetRulePage().GetFirstRow() != before) turns.push_back(read);
    }
    std::vector<int> expected = {1};
    for (int read = 30; expected.size() < size_t(RulePage::kLastFirst); read += 6) expected.push_back(read);
    EXPECT_EQ(turns, expected);
    EXPECT_EQ(scene.GetRulePage().GetFirstRow(), 15);
    frame(0);
    frame(in::kCross);
    frame(0);
    EXPECT_EQ(scene.GetState(), DaifugoPlayScene::kPlaying);
  });
}

// A piece drawn at the table's top: where, how wide, and the corner of its cell in the picture.
struct Plate {
  int x, y, w, u, v;
  bool operator==(const Plate&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Plate& p) {
  return out << "(" << p.x << "," << p.y << " w" << p.w << " from " << p.u << "," << p.v << ")";
}

// The plates at the top of the table: each rule's plate in its on or off form, and over them the
// lit forms while the rule is in force (the suit lock's plate with covers over the suits it leaves
// free). Sprites are {dest x, y, w, h} with the source cell's corner.
TEST_F(DaifugoIntro, RulePlatesShowEachRuleOnOrOffAndLightTheRulesInForce) {
  WithApp([](App& app) {
    daifugo_app::WriteDefaultCustomGame(app);
    DaifugoPlayScene scene(&app);
    DaifugoGame& game = scene.GetGame();
    // The drawn pieces at the plates' rows, the strips a wide piece is drawn in joined again.
    auto plates = [&] {
      std::vector<Plate> found;
      for (const RecordedSprite& s : RecordList([&] { scene.GetView().Draw(game); }).sprites) {
        const bool plateRow = s.dest.height == 18 && (s.dest.y == 9 || s.dest.y == 30) && s.dest.x >= 103;
        const bool cover = s.dest.height == 11 && s.dest.y == 12;
        if (!plateRow && !cover) continue;
        Plate* last = found.empty() ? nullptr : &found.back();
        const bool strip = last && last->w % 16 == 0;  // wide pieces go in strips of 16
        if (strip && last->y == s.dest.y && last->x + last->w == s.dest.x && last->u + last->w == s.src.x && last->v == s.src.y)
          last->w += s.dest.width;
        else
          found.push_back({s.dest.x, s.dest.y, s.dest.width, s.src.x, s.src.y});
      }
      return found;
    };
    struct Case {
      const char* name;
      bool rulesOn;
      uint8_t inverted, elevenBackActive;
      int lockedSuits, nextValue;
      std::vector<Plate> expected;
    };
    const std::vector<Plate> off = {{210, 9, 49, 107, 78}, {183, 30, 76, 80, 99}, {103, 9, 104, 0, 78}, {103, 30, 77, 0, 99}};
    const std::vector<Plate> on = {{210, 9, 49, 107, 0}, {183, 30, 76, 80, 21}, {103, 9, 104, 0, 0}, {103, 30, 77, 0, 21}};
    auto with = [](std::vector<Plate> base, const std::vector<Plate>& more) {
      base.insert(base.end(), more.begin(), more.end());
      return base;
    };
    const std::vector<Case> cases = {
        {"every rule off", false, 0, 0, 0, 0, off},
        {"every rule on, none in force", true, 0, 0, 0, 0, on},
        {"revolution", true, 1, 0, 0, 0, with(on, {{210, 9, 50, 107, 39}})},
        {"jack's reversal", true, 0, 1, 0, 0, with(on, {{183, 30, 77, 80, 60}})},
        // Spades (1) and diamonds (4) locked: hearts (2) and clubs (8) covered.
        {"suit lock", true, 0, 0, 1 | 4, 0, with(on, {{103, 9, 104, 0, 39}, {181, 12, 11, 78, 3}, {192, 12, 11, 89, 3}})},
        {"number lock", true, 0, 0, 0, 7, with(on, {{103, 30, 77, 0, 60}})},
    };
    for (const Case& c : cases) {
      game.rules.revolutionAllowed = c.rulesOn;
      game.rules.elevenBack = c.rulesOn;
      game.rules.suitLockMode = c.rulesOn ? 2 : 0;
      game.rules.numberLock = c.rulesOn;
      game.rules.inverted = c.inverted;
      game.rules.elevenBackActive = c.elevenBackActive;
      game.table.lockedSuits = c.lockedSuits;
      game.table.nextValue = c.nextValue;
      EXPECT_EQ(plates(), c.expected) << c.name;
    }
  });
}

}  // namespace
