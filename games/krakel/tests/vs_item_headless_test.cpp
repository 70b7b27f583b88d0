// The versus item settings run headless on their own (krakel_menu_view from state 5 to the rule
// screen, 14), without a room: item mode 1 taken, kind 0 set to 2 and kind 3 to 1, then L to leave.
// The settings in the log, the screen's pieces of its own sheets on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "cmake/test_run.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";

std::string Press(int frame, const char* button) {
  return std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
}

int White(const Image& image, int x0, int y0, int x1, int y1) {
  return Count(image, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; });
}

}  // namespace

// Vertical blanks: the screen has taken input by 700; the count of kind 3 is being changed at 820.
TEST(Headless, VersusItemSettingsAlone) {
  ModuleRun run(kModule, "vs_item");
  std::string script = "answer savedata ok frames=1\nanswer message ok frames=1\n";
  int at = 700;
  for (const char* button : {"up", "circle", "circle", "up", "up", "circle", "right", "right", "right", "circle", "up"})
    script += Press(at, button), at += 10;
  script += Press(830, "ltrigger");
  const fs::path dir = run.dir(), input = dir / "view_input.txt";
  std::ofstream(input) << script;
  const std::string command = std::string(KRAKEL_MENU_VIEW) + " --headless --disc " + (dir / "disc").string() +
                              " --ms " + (dir / "ms").string() + " --host " + (dir / "host").string() +
                              " --frames 1000 --input " + input.string() + " --screenshot 820:" + run.Shot(820) +
                              " --argument 5 --argument 14";
  const std::string log = collection_test::RunCommand("cd " + dir.string() + " && " + command).output;
  EXPECT_NE(log.find("krakel: vsitem counts 2 0 0 1 0 0 0 0 0 0 0 free 17 proceed 1\nkrakel_menu_view: state 5 -> 14\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("no menu picture"), std::string::npos) << log;
  EXPECT_EQ(log.find("no model"), std::string::npos) << log;

  const Image shot = ReadPng(run.Shot(820));
  EXPECT_TRUE(Is(shot, 91, 85, 70, 70, 150)) << "kind 0's count, away from the cursor";
  EXPECT_TRUE(Is(shot, 91, 137, 70, 70, 150)) << "kind 4's count";
  EXPECT_TRUE(Is(shot, 470, 72, 240, 160, 30)) << "item mode 1: the upper plate large";
  EXPECT_TRUE(Is(shot, 470, 188, 50, 80, 170)) << "the lower plate small";
  EXPECT_GT(White(shot, 422, 101, 470, 125), 20) << "the two digits of 17 free";
}
