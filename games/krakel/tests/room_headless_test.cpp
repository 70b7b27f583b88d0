// The installed action game's way into a versus room, headless: the title's host choice, the room
// rule with a normal battle accepted, and the lobby the console then opens as host over the
// ad-hoc layer; the lobby's leave button brings it back to the title.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "games/krakel/tests/room_ports.h"
#include "games/krakel/tests/title_timing.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
// Vertical blanks by which the times below come later: on the title, after its opening; past it,
// after its closing too (black, its layer out, the music's silence and release).
constexpr int kOnTitle = krakel_title::kTitleOpen;
constexpr int kPastTitle = krakel_title::kTitleOpen + krakel_title::kTitleClose;
constexpr int kFrames = kPastTitle + 900;  // vertical blanks

// A press of `button` from vertical blank `vblank` on, held for `blanks`.
std::string Press(int vblank, int blanks, const char* button) {
  return std::to_string(vblank) + "-" + std::to_string(vblank + blanks) + " pad " + button + "\n";
}

// The screens' plates: plain and under the cursor.
bool PlainPlate(const Image& i, int x, int y) { return Is(i, x, y, 89, 76, 140); }
bool LitPlate(const Image& i, int x, int y) { return Is(i, x, y, 242, 178, 51); }
// A lit button glows: its orange plate is drawn at a pulsing alpha over the screen's purple, so
// it is told by its hue (red over blue) rather than by one colour.
bool GlowingButton(const Image& i, int x, int y) {
  const unsigned char* p = i.At(x, y);
  return p[0] > p[2] + 50 && p[1] < p[0];
}
int White(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; });
}

}  // namespace

TEST(Headless, RoomRuleToLobby) {
  ModuleRun run(kModule, "room_host");
  ASSERT_TRUE(krakel_rooms::UseFreePorts());
  // A console alone on a clock of its own: the layer's waits take virtual time, not real time.
  run.AddOption("--clock-group 1:" + (run.dir() / "clock").string());
  // Title (open at once after "RETURN"): down to the room list, circle on its host choice. Room
  // rule: circle on normal battle, circle on accept. Lobby: right, right, up to the leave button,
  // circle.
  const std::string script =
      "answer savedata ok frames=1\nanswer message ok frames=1\n" + Press(kOnTitle + 200, 1, "down") +
      Press(kOnTitle + 210, 1, "circle") + Press(kOnTitle + 220, 1, "circle") + Press(kPastTitle + 440, 1, "circle") +
      Press(kPastTitle + 460, 1, "circle") + Press(kPastTitle + 700, 3, "right") + Press(kPastTitle + 710, 3, "right") +
      Press(kPastTitle + 720, 3, "up") + Press(kPastTitle + 740, 1, "circle");
  // Shots: the rule screen, its confirm step, the lobby, its leave button.
  constexpr int kRule = kPastTitle + 430, kConfirm = kPastTitle + 450, kLobby = kPastTitle + 640,
                kLeave = kPastTitle + 730;
  const std::string log = run.Start(script, kFrames, {kRule, kConfirm, kLobby, kLeave}, "RETURN");
  EXPECT_NE(log.find("krakel: rule decide 1 ante 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: menu state 27\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: lobby decide 0 members 0 reason 0\n"), std::string::npos) << log;
  const Image rule = ReadPng(run.Shot(kRule));
  EXPECT_TRUE(LitPlate(rule, 110, 70)) << "the normal battle's plate under the cursor";
  EXPECT_TRUE(PlainPlate(rule, 110, 106)) << "the ante battle's plate";
  // The plates' pieces: the lit plate's light rim along its top, the ante plate's dark well under
  // its level marks.
  const auto near = [](const Image& i, int x0, int y0, int x1, int y1, int r, int g, int b) {
    return Count(i, x0, y0, x1, y1, [=](const unsigned char* p) {
      return std::abs(p[0] - r) < 30 && std::abs(p[1] - g) < 30 && std::abs(p[2] - b) < 30;
    });
  };
  EXPECT_GT(near(rule, 120, 66, 360, 68, 255, 240, 170), 300) << "the lit plate's rim";
  EXPECT_GT(near(rule, 300, 126, 355, 129, 40, 30, 70), 60) << "the ante plate's well, below the marks";
  const Image confirm = ReadPng(run.Shot(kConfirm));
  EXPECT_TRUE(LitPlate(confirm, 340, 144)) << "the confirm step on accept";
  const Image lobby = ReadPng(run.Shot(kLobby));
  EXPECT_TRUE(LitPlate(lobby, 100, 130)) << "the grid cursor on the host's own cell";
  EXPECT_TRUE(PlainPlate(lobby, 165, 130)) << "the second cell";
  EXPECT_GT(near(lobby, 24, 72, 136, 75, 255, 240, 170), 200) << "the cursor cell's frame lit";
  EXPECT_GT(near(lobby, 176, 72, 288, 75, 200, 190, 240), 200) << "the second cell's frame plain";
  EXPECT_GT(White(lobby, 23, 95, 23 + 16 * 6, 111), 30) << "the host's name in its cell";
  EXPECT_EQ(White(lobby, 175, 95, 175 + 16 * 6, 111), 0) << "no second member";
  EXPECT_TRUE(PlainPlate(lobby, 340, 144)) << "the start button";
  const Image leave = ReadPng(run.Shot(kLeave));
  EXPECT_TRUE(GlowingButton(leave, 340, 184)) << "the leave button under the cursor";
}
