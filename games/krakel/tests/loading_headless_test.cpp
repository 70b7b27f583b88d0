// The installed action game's menus waiting on a load they cannot finish: the disc taken out as
// the options screen loads. The loading indicator covers the screen, its icon pulsing, until the
// disc is back; the options screen then comes up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "games/krakel/tests/title_timing.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;


using krakel_title::kTitleClose;
using krakel_title::kTitleOpen;
using krakel_title::Press;

// Vertical blanks: OPTIONS chosen at 230 after the title's opening, the title closed and the
// options' loads started by 300 after its closing, when the disc goes; it is back at 500.
TEST(Headless, MenuLoadingIndicatorWhileTheDiscIsOut) {
  ModuleRun run("krakel/src/krakel.qmx.prx", "menu_loading");
  constexpr int kOut = kTitleOpen + kTitleClose + 300, kIn = kTitleOpen + kTitleClose + 500;
  constexpr int kShotA = kTitleOpen + kTitleClose + 420, kShotB = kTitleOpen + kTitleClose + 440,
                kOptions = kTitleOpen + kTitleClose + 650;
  const std::string script =
      "answer savedata ok frames=1\nanswer message ok frames=1\n" + Press(kTitleOpen + 200, "circle") +
      Press(kTitleOpen + 210, "down") + Press(kTitleOpen + 220, "down") + Press(kTitleOpen + 230, "circle") +
      std::to_string(kOut) + " disc-remove\n" + std::to_string(kIn) + " disc-insert\n";
  const std::string log = run.Start(script, kTitleOpen + kTitleClose + 660, {kShotA, kShotB, kOptions}, "RETURN");
  EXPECT_NE(log.find("krakel: menu state 8\n"), std::string::npos) << log;
  const Image a = ReadPng(run.Shot(kShotA)), b = ReadPng(run.Shot(kShotB)), options = ReadPng(run.Shot(kOptions));
  for (const Image* shot : {&a, &b}) {
    EXPECT_TRUE(Is(*shot, 100, 100, 0, 0, 0)) << "the black plate: " << Colour(*shot, 100, 100);
    EXPECT_TRUE(Is(*shot, 400, 240, 30, 100, 70)) << "the caption's second part: " << Colour(*shot, 400, 240);
  }
  EXPECT_NE(Colour(a, 232, 232), Colour(b, 232, 232)) << "the icon's cell changes as it pulses";
  EXPECT_TRUE(Is(options, 270, 10, 90, 160, 40)) << "the options' banner after: " << Colour(options, 270, 10);
  EXPECT_FALSE(Is(options, 100, 100, 0, 0, 0)) << "the indicator gone";
}

}  // namespace
