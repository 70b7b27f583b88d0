// The end of a story battle on a copy of the built disc: the stage-clear sign after a won battle
// and the game-over sign after a lost one, shown in front of the camera for the direction's 120
// frames; a disc without them plays its battles on all the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr int kDirectBlanks = 240;  // the direction's 120 frames

struct SignTrace {
  int shown = -1, removed = -1;  // vertical blanks, -1 none
  std::string what;
};

SignTrace SignOf(const std::string& log) {
  static const std::regex shown(R"(krakel: end sign (stage clear|game over) (shown|missing) vcount (\d+))");
  static const std::regex removed(R"(krakel: end sign removed vcount (\d+))");
  SignTrace t;
  std::smatch m;
  if (std::regex_search(log, m, shown)) t.what = m[1].str() + " " + m[2].str(), t.shown = std::stoi(m[3]);
  if (std::regex_search(log, m, removed)) t.removed = std::stoi(m[1]);
  return t;
}

struct Colour {
  int r, g, b;
};
// Where the sign stands on screen, inside its rim: (124, 110) to (356, 160).
constexpr int kSignX0 = 124, kSignY0 = 110, kSignX1 = 356, kSignY1 = 160;
constexpr int kSignArea = (kSignX1 - kSignX0) * (kSignY1 - kSignY0);
// Pixels of the sign's place within 30 of the colour in every channel.
int Near(const Image& image, Colour c) {
  return Count(image, kSignX0, kSignY0, kSignX1, kSignY1, [c](const unsigned char* p) {
    return std::abs(p[0] - c.r) < 30 && std::abs(p[1] - c.g) < 30 && std::abs(p[2] - c.b) < 30;
  });
}
// The word's warm white strokes (the hard blocks' tops and the pause menu's panel are greyer).
int Pale(const Image& image) {
  return Count(image, kSignX0, kSignY0, kSignX1, kSignY1, [](const unsigned char* p) { return p[0] > 230 && p[1] > 200 && p[2] > 190; });
}

// The signs' screenshots, kept for the contact sheet.
const std::filesystem::path& SheetFolder() {
  static const std::filesystem::path folder = std::filesystem::temp_directory_path() / "krakel_end_sheet";
  return folder;
}

struct Ending {
  const char* name;
  const char* setup;   // the host file's battle
  std::string script;  // how it ends
  const char* sign;
  Colour colour;       // the sign's ground
};

// One run to learn when the sign shows, one with screenshots: just before it and once it has grown.
// (After the direction the battle's end covers the screen: the log tells the sign's removal.)
void CheckSign(const Ending& e) {
  SCOPED_TRACE(e.name);
  ModuleRun run(kModule, e.name);
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  std::ofstream(run.dir() / "host/krakel_battle.txt") << e.setup << "intro 0\n";
  const std::string first = run.Start(e.script, 2000, {});
  const SignTrace learnt = SignOf(first);
  ASSERT_GT(learnt.shown, 0) << first;
  const int before = learnt.shown - 2, grown = learnt.shown + 60;
  const std::string log = run.Start(e.script, learnt.shown + kDirectBlanks + 10, {before, grown});
  const SignTrace t = SignOf(log);
  EXPECT_EQ(t.what, std::string(e.sign) + " shown") << log;
  EXPECT_EQ(t.removed - t.shown, kDirectBlanks) << "in the world for the direction's 120 frames";
  const Image atBefore = ReadPng(run.Shot(before)), atGrown = ReadPng(run.Shot(grown));
  EXPECT_TRUE(tools::contact_sheet::KeepShot(run.Shot(grown), SheetFolder().string(), e.name));
  EXPECT_GT(Near(atGrown, e.colour), kSignArea * 7 / 10) << "the sign's ground";
  EXPECT_GT(Pale(atGrown), kSignArea / 20) << "its word";
  EXPECT_LT(Near(atBefore, e.colour), kSignArea / 6) << "not before the end";
  EXPECT_LT(Pale(atBefore), kSignArea / 200) << "no word before the end";
}

// The introductory battle with its two enemies idle is won through the exit door at (10, 7),
// reached round the soft blocks from (1, 1): down to row 3, along it to column 7, down to row 7
// and along it to the door.
const char kWonSetup[] = "mode 0\ntype 37\nkinds 1 1 1\ntime 1\n";
const char kToTheDoor[] = "480-514 pad down\n514-612 pad right\n612-680 pad down\n680-760 pad right\n";

}  // namespace

// The battle won through the door shows the stage-clear sign, a battle given up the game-over one.
TEST(Headless, EndSigns) {
  const std::string giveUp = "700-701 pad start\n720-721 pad down\n740-741 pad down\n760-761 pad circle\n";
  CheckSign({"end_sign_won", kWonSetup, kToTheDoor, "stage clear", {30, 150, 60}});
  CheckSign({"end_sign_lost", "mode 0\ntype 0\ntime 1\n", giveUp, "game over", {120, 20, 140}});
  EXPECT_TRUE(tools::contact_sheet::WriteModuleSheet("krakel_end", SheetFolder().string()));
}

// Without the signs' models on the disc the won battle's sign is logged as missing, its direction
// runs over the bare field and the series goes on.
TEST(Headless, EndSignsMissing) {
  ModuleRun run(kModule, "end_sign_missing");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  for (const char* stem : {"ef_stage", "ef_game"}) {
    const std::filesystem::path model = run.DiscFile(std::string("PSP_GAME/USRDIR/krakel/datasrc/font/") + stem + ".qms.psp.qmr");
    std::filesystem::remove(model);
  }
  std::ofstream(run.dir() / "host/krakel_battle.txt") << kWonSetup << "intro 0\n";
  const std::string log = run.Start(kToTheDoor, 2400, {});
  EXPECT_NE(log.find("krakel: no model ef_stage.qms.psp.qmr"), std::string::npos) << log;
  EXPECT_EQ(SignOf(log).what, "stage clear missing") << log;
  const std::size_t removed = log.find("krakel: end sign removed");
  ASSERT_NE(removed, std::string::npos) << log;
  EXPECT_NE(log.find("krakel: phase 1 result 0", removed), std::string::npos) << "on to the introductory boss battle\n" << log;
}
