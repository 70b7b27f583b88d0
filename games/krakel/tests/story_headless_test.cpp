// The story's roads through the installed module's menus into a battle and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "games/krakel/tests/menu_states.h"
#include "games/krakel/tests/title_timing.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr char kNoSave[] = "answer savedata ok frames=1\nanswer message ok frames=1\n";

using krakel_log::States;
using krakel_title::kTitleClose;
using krakel_title::Press;

// Vertical blanks by which the times below come later: on the title, after its opening; past it,
// after its closing too (black, its layer out, the music's silence and release); on the title
// again, after its second opening.
constexpr int kOnTitle = krakel_title::kTitleOpen;
constexpr int kPastTitle = krakel_title::kTitleOpen + kTitleClose;
constexpr int kOnTitleAgain = kPastTitle + krakel_title::kTitleOpen;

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
  constexpr int kName = kPastTitle + 1210, kTitleBack = kOnTitleAgain + 14420;
  const std::string script = std::string(kNoSave) + StoryFromTitle(kOnTitle + 920) + Press(kPastTitle + 1160, "start") +
                             Press(kPastTitle + 1200, "circle") + Press(kPastTitle + 1220, "circle") +
                             Press(kTitleBack, "circle");
  const std::string log = run.Start(script, kTitleBack + kTitleClose + 600, {kName, kTitleBack - 10});
  const std::string battle = "krakel: battle mode 0 type 37 chara 5\n";
  const std::size_t first = log.find(battle);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(States(log), "31 28 0 3 4 0 4 ") << log;
  EXPECT_LT(log.find("krakel: menu state 4\n"), first);
  const std::size_t opening = log.find("krakel: cutscene open done", log.find("krakel: menu state 4\n"));
  EXPECT_LT(opening, first) << "the opening movie before the first battle\n" << log;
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

// The digit cells of the stage select read as "0" when a white ring stands in the cell round a
// dark middle (the digits are white on dark blue).
int Zeros(const Image& image, std::initializer_list<int> xs, int y, int size) {
  int zeros = 0;
  const auto white = [](const unsigned char* p) { return p[0] > 140 && p[1] > 140 && p[2] > 170; };
  for (int x : xs) {
    const unsigned char* middle = image.At(x + 9, y + 9);
    zeros += Count(image, x, y, x + size, y + size, white) > size && !white(middle) ? 1 : 0;
  }
  return zeros;
}

}  // namespace

// A "RETURN" start on an empty Memory Stick: the story, a name entered (か and its voiced mark, END,
// confirm), the area, the first character, plate 0 of the stage select, the stage 0 battle; the
// idle player loses it, the loss menu's cross leads back to the stage select, and cross on each
// screen back to the title's sub menu, then its top list's caption 2 to the launcher.
TEST(Headless, StoryRoad) {
  ModuleRun run(kModule, "story_road");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  std::string script = std::string(kNoSave) + Press(kOnTitle + 200, "circle") + Press(kOnTitle + 210, "circle");
  for (int i = 0; i < 6; ++i) script += Press(kPastTitle + 430 + 10 * i, "right");  // か
  script += Press(kPastTitle + 490, "circle");
  for (int i = 0; i < 5; ++i) script += Press(kPastTitle + 500 + 10 * i, "down");  // ゛
  script += Press(kPastTitle + 550, "circle") + Press(kPastTitle + 560, "start") + Press(kPastTitle + 580, "circle") +
            Press(kPastTitle + 600, "circle");
  // The area select's box, the character select's, the stage select's.
  // Vertical blanks: the area select's panels have played their entrance by 738; the loss menu
  // follows the intro and the battle.
  constexpr int kName = kPastTitle + 575, kArea = kPastTitle + 738, kStage = kPastTitle + 1168,
                kLossMenu = kPastTitle + 5208;
  // The way back: the stage select, the character select, the area select, the title's sub menu
  // and its top list on caption 2.
  constexpr int kStageBack = kPastTitle + 5668, kCharaBack = kPastTitle + 5908, kAreaBack = kPastTitle + 6206,
                kSubMenu = kOnTitleAgain + 6466, kExit = kSubMenu + 35;
  script += Press(kArea, "circle") + Press(kArea + 20, "circle") + Press(kPastTitle + 918, "circle") +
            Press(kPastTitle + 938, "circle") +
            Press(kStage - 10, "circle") + Press(kStage + 10, "circle") + Press(kLossMenu, "cross");
  script += Press(kStageBack, "cross") + Press(kCharaBack, "cross") + Press(kAreaBack, "cross") + Press(kSubMenu, "cross") +
            Press(kSubMenu + 20, "down") + Press(kSubMenu + 30, "down") + Press(kSubMenu + 40, "circle");
  const std::string log = run.Start(script, kSubMenu + kTitleClose + 300, {kName, kArea - 2, kStage, kSubMenu - 5, kExit}, "RETURN");
  EXPECT_EQ(States(log), "28 0 3 4 9 2 17 2 9 4 0 ") << log;
  const std::size_t battle = log.find("krakel: battle mode 0 type 0 chara 0\n");
  ASSERT_NE(battle, std::string::npos) << log;
  EXPECT_NE(log.find("krakel: btl_main 0\n", battle), std::string::npos) << log;
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"\n", battle),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;

  // プレイヤーが: six glyphs from (36, 26), 20 pixels apart.
  const auto light = [](const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; };
  const Image name = ReadPng(run.Shot(kName));
  for (int slot = 0; slot < 6; ++slot) EXPECT_GT(Count(name, 36 + 20 * slot, 26, 52 + 20 * slot, 40, light), 6) << slot;
  EXPECT_EQ(Count(name, 156, 26, 172, 40, light), 0);
  // The name entry's pieces: the grid window's frame, the current page's button lit and the others
  // plain.
  EXPECT_TRUE(Is(name, 16, 150, 230, 204, 77) && Is(name, 275, 150, 230, 204, 77)) << "the grid window's sides";
  EXPECT_TRUE(Is(name, 330, 93, 240, 160, 30)) << "the hiragana page's button lit";
  EXPECT_TRUE(Is(name, 330, 125, 50, 80, 170) && Is(name, 330, 157, 50, 80, 170)) << "the other pages' plain";
  // The area select: the first area's panel in front, lit as the chosen side (its colour at 0.8), the
  // second area's locked panel (grey) lit as the other (0.4).
  const Image area = ReadPng(run.Shot(kArea - 2));
  // Its title header from the state's pictures, slid in: the banner's plate from x 265 along the top.
  EXPECT_TRUE(Is(area, 270, 8, 181, 143, 151) && Is(area, 420, 26, 181, 143, 151)) << "the title header";
  EXPECT_FALSE(Is(area, 262, 12, 181, 143, 151)) << "the header starts at 265";
  EXPECT_TRUE(Is(area, 100, 100, 176, 88, 24) && Is(area, 150, 140, 176, 88, 24)) << "the first area";
  EXPECT_TRUE(Is(area, 290, 100, 32, 32, 36) && Is(area, 380, 160, 32, 32, 36)) << "the second, locked";
  // The stage select: both windows' frames from x 264 to 463 (the confirmation box covers x 160..320,
  // y 72..208), the empty rows as 000000 and 00:00.
  const Image stage = ReadPng(run.Shot(kStage));
  for (int y : {50, 220}) EXPECT_TRUE(Is(stage, 264, y, 230, 204, 77) && Is(stage, 463, y, 230, 204, 77)) << y;
  EXPECT_FALSE(Is(stage, 262, 50, 230, 204, 77)) << "the frame starts at 264";
  EXPECT_EQ(Zeros(stage, {352, 368, 384, 400, 416, 432}, 64 + 48 + 1, 15), 6) << "the third score row";
  EXPECT_EQ(Zeros(stage, {376, 392, 416, 432}, 160 + 48 + 1, 14), 4) << "the third time row";
  // The deck beside the confirm box: stage 1's plate in front (its colour lit at 0.8) and the left
  // arrow.
  EXPECT_TRUE(Is(stage, 80, 90, 74, 86, 137) && Is(stage, 100, 145, 74, 86, 137)) << "stage 1's plate";
  EXPECT_TRUE(Is(stage, 8, 110, 255, 236, 56)) << "the left arrow";
  // The character panel's gold ends and the first character's name plate.
  EXPECT_TRUE(Is(stage, 1, 212, 230, 204, 77) && Is(stage, 230, 212, 230, 204, 77)) << "the panel's ends";
  EXPECT_TRUE(Is(stage, 70, 200, 220, 50, 50)) << "red's name plate";
  // The title's sub menu on its story caption, then the top list on caption 2.
  const auto yellow = [](const Image& i, int row) { return Is(i, 33, 144 + 26 * row, 250, 220, 60); };
  EXPECT_TRUE(yellow(ReadPng(run.Shot(kSubMenu - 5)), 0)) << "the sub menu's cursor on its story caption";
  const Image top = ReadPng(run.Shot(kExit));
  EXPECT_TRUE(yellow(top, 2) && !yellow(top, 0)) << "the top list's cursor on caption 2";
}
