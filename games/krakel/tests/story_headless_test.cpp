// The story's roads through the installed module's menus into a battle and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "games/krakel/tests/menu_states.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr char kNoSave[] = "answer savedata ok frames=1\nanswer message ok frames=1\n";

std::string Press(int frame, const char* button) {
  return std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
}

using krakel_log::States;

// The title's prompt taken, one-player, story.
std::string StoryFromTitle(int at) { return Press(at, "start") + Press(at + 10, "circle") + Press(at + 20, "circle"); }

}  // namespace

// A new game: the story starts with the opening movie and the first battle after the name entry (the
// default name taken);
// the idle player loses it, the title follows, and the next story start plays it again.
TEST(Headless, FirstBattle) {
  ModuleRun run(kModule, "first_battle");
  // Vertical blanks: the first battle is lost by then (at its three minutes' time-up at the latest;
  // when an enemy runs into the player sooner depends on the random draws before), and the title
  // is back on its story item; the opening movie plays again before the battle.
  constexpr int kName = 1210, kTitleBack = 14420;
  const std::string script =
      std::string(kNoSave) + StoryFromTitle(920) + Press(1160, "start") + Press(1200, "circle") + Press(1220, "circle") +
      Press(kTitleBack, "circle");
  const std::string log = run.Start(script, kTitleBack + 600, {kName, kTitleBack - 10});
  const std::string battle = "krakel: battle mode 0 type 37 chara 5\n";
  const std::size_t first = log.find(battle);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(States(log), "31 28 0 3 4 0 4 ") << log;
  EXPECT_LT(log.find("krakel: menu state 4\n"), first);
  EXPECT_LT(first, log.find("krakel: btl_main 1\n")) << log;
  EXPECT_NE(log.find(battle, first + 1), std::string::npos) << "the first battle not marked played\n" << log;
  // The name entry's confirm box over the default name's glyphs: five characters from (36, 26),
  // 20 pixels apart, and nothing in the sixth slot.
  const auto light = [](const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; };
  const Image name = ReadPng(run.Shot(kName));
  for (int slot = 0; slot < 5; ++slot) EXPECT_GT(Count(name, 36 + 20 * slot, 26, 52 + 20 * slot, 40, light), 6) << slot;
  EXPECT_EQ(Count(name, 136, 26, 152, 40, light), 0);
  const unsigned char* frame = name.At(137, 93);
  EXPECT_TRUE(frame[0] > 200 && frame[1] > 170 && frame[2] < 110) << "the confirm box's frame";
  // The title back on its story item.
  const Image title = ReadPng(run.Shot(kTitleBack - 10));
  const unsigned char* bar = title.At(33, 150);
  EXPECT_TRUE(bar[0] > 200 && bar[1] > 180 && bar[2] < 110) << "the cursor bar's yellow";
}

namespace {

// A colour within 40 of (r, g, b) in every channel.
bool Near(const unsigned char* p, int r, int g, int b) {
  return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
}

// The digit cells of the stage select read as "0" when pure red (the picture's colour of 0) fills
// most of the cell.
int Zeros(const Image& image, std::initializer_list<int> xs, int y, int size) {
  int zeros = 0;
  for (int x : xs)
    zeros += Count(image, x, y, x + size, y + size, [](const unsigned char* p) { return Near(p, 255, 0, 0); }) >
                     size * size / 3 ? 1 : 0;
  return zeros;
}

}  // namespace

// A "RETURN" start on an empty Memory Stick: the story, a name entered (か and its voiced mark, END,
// confirm), the area (a stand-in), the first character, plate 0 of the stage select, the stage 0
// battle; the idle player loses it and the loss menu's cross leads back to the stage select.
TEST(Headless, StoryRoad) {
  ModuleRun run(kModule, "story_road");
  std::string script = std::string(kNoSave) + Press(200, "circle") + Press(210, "circle");
  for (int i = 0; i < 6; ++i) script += Press(430 + 10 * i, "right");  // か
  script += Press(490, "circle");
  for (int i = 0; i < 5; ++i) script += Press(500 + 10 * i, "down");  // ゛
  script += Press(550, "circle") + Press(560, "start") + Press(580, "circle") + Press(600, "circle");
  // The area select's box, the character select's, the stage select's.
  constexpr int kName = 575, kStage = 960, kLossMenu = 5000;  // the loss menu after the intro and the battle
  script += Press(700, "circle") + Press(720, "circle") + Press(820, "circle") + Press(840, "circle") + Press(950, "circle") +
            Press(970, "circle") + Press(kLossMenu, "cross");
  const std::string log = run.Start(script, kLossMenu + 400, {kName, kStage}, "RETURN");
  EXPECT_EQ(States(log), "28 0 3 4 9 2 17 2 ") << log;
  const std::size_t battle = log.find("krakel: battle mode 0 type 0 chara 0\n");
  ASSERT_NE(battle, std::string::npos) << log;
  EXPECT_NE(log.find("krakel: btl_main 0\n", battle), std::string::npos) << log;

  // プレイヤーが: six glyphs from (36, 26), 20 pixels apart.
  const auto light = [](const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; };
  const Image name = ReadPng(run.Shot(kName));
  for (int slot = 0; slot < 6; ++slot) EXPECT_GT(Count(name, 36 + 20 * slot, 26, 52 + 20 * slot, 40, light), 6) << slot;
  EXPECT_EQ(Count(name, 156, 26, 172, 40, light), 0);
  // The stage select: both windows' frames from x 264 to 463 (the confirmation box covers x 160..320,
  // y 72..208), the empty rows as 000000 and 00:00.
  const Image stage = ReadPng(run.Shot(kStage));
  for (int y : {50, 220}) EXPECT_TRUE(Near(stage.At(264, y), 230, 204, 77) && Near(stage.At(463, y), 230, 204, 77)) << y;
  EXPECT_FALSE(Near(stage.At(262, 50), 230, 204, 77)) << "the frame starts at 264";
  EXPECT_EQ(Zeros(stage, {352, 368, 384, 400, 416, 432}, 64 + 48 + 1, 15), 6) << "the third score row";
  EXPECT_EQ(Zeros(stage, {376, 392, 416, 432}, 160 + 48 + 1, 14), 4) << "the third time row";
}
