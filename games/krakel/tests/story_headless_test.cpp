// The story's roads through the installed module's menus into a battle and back.
#include <gtest/gtest.h>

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

// A new game: the story starts with the first battle after the name entry (the default name taken);
// the idle player loses it, the title follows, and the next story start plays it again.
TEST(Headless, FirstBattle) {
  ModuleRun run(kModule, "first_battle");
  // Vertical blanks: the first battle is lost by then, and the title is back on its story item.
  constexpr int kName = 460, kTitleBack = 11500;
  const std::string script =
      std::string(kNoSave) + StoryFromTitle(200) + Press(400, "start") + Press(450, "circle") + Press(470, "circle") +
      Press(kTitleBack, "circle");
  const std::string log = run.Start(script, kTitleBack + 200, {kName, kTitleBack - 10});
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
