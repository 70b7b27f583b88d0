// The installed action game run headless on a copy of the built disc: the launch word read into
// the launch mode, the hand-over to the launcher, and the hand-over to the online viewer with its
// loading picture held on screen. With the host file the menus are skipped and the file names the
// way out; without it the way out is chosen on the title.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tools/archive_writer.h"
#include "games/krakel/tests/room_ports.h"
#include "games/krakel/tests/title_timing.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

// The installed module below the disc's PSP_GAME/USRDIR.
constexpr char kModule[] = "krakel/src/krakel.qmx.prx";

constexpr char kLauncherLine[] =
    "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"";
constexpr char kViewerLine[] =
    "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx argument "
    "\"disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx\"";
constexpr int kFrames = 120;  // vertical blanks: the module leaves within a few

void WriteMenuFile(const ModuleRun& run, const std::string& text) {
  std::ofstream(run.dir() / "host/krakel_battle.txt") << text;
}

using krakel_title::kTitleClose;
using krakel_title::kTitleOpen;

using krakel_title::Press;

// Leaving through the menus: the title's EXIT (down, down, circle), after START when the prompt
// shows, all after the title's opening; a "MULTI PLAY" start leaves the room search with cross.
// Both first take the boot load's dialogs on an empty Memory Stick.
constexpr char kBootLoad[] = "answer savedata ok frames=1\nanswer message ok frames=1\n";
const std::string kTitleExit = kBootLoad + Press(kTitleOpen + 200, "down") + Press(kTitleOpen + 210, "down") +
                               Press(kTitleOpen + 220, "circle");
// An ordinary start shows the boot credit first (183 frames, about 370 vertical blanks), then the
// opening movie (about 310).
const std::string kPromptExit = kBootLoad + Press(kTitleOpen + 920, "start") + Press(kTitleOpen + 930, "down") +
                                Press(kTitleOpen + 940, "down") + Press(kTitleOpen + 950, "circle");
const std::string kSearchExit = Press(200, "cross");  // once the search has slid in
// Vertical blanks: the credit, the opening, the loads, the title's intro, the choices, leaving.
constexpr int kMenuFrames = 1320 + kTitleOpen + kTitleClose;

}  // namespace

TEST(Headless, LaunchModes) {
  ASSERT_TRUE(krakel_rooms::UseFreePorts());
  const struct {
    const char* name;
    const char* option;  // the launch word as a host option; null: none passed
    int mode;
    const std::string& script;  // the way out of the menus
  } cases[] = {{"multi", "--argument 'MULTI PLAY'", 2, kSearchExit}, {"return", "--argument RETURN", 3, kTitleExit},
               {"normal", "--argument NORMAL", 0, kPromptExit},      {"lower", "--argument 'multi play'", 0, kPromptExit},
               {"empty", "--argument ''", 0, kPromptExit},           {"none", nullptr, 0, kPromptExit}};
  for (const auto& c : cases) {
    ModuleRun run(kModule, std::string("mode_") + c.name);
    run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
    if (c.option) run.AddOption(c.option);
    const std::string log = run.Start(c.script, kMenuFrames, {});
    EXPECT_NE(log.find("krakel: launch mode " + std::to_string(c.mode) + "\n"), std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.find("krakel: load loading.arc: ready"), std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.find(kLauncherLine), std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << c.name << "\n" << log;
  }
}

// Pixels of a box in the viewer picture's colours: its purple ground and its yellow frame.
int Purple(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 40 && p[0] < 90 && p[1] < 40 && p[2] > 50; });
}
int Yellow(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 200 && p[1] > 160 && p[2] < 110; });
}

TEST(Headless, Viewer) {
  ModuleRun run(kModule, "viewer");
  run.StandIn("basic/htmlviewer.prx", "viewer stand-in");
  WriteMenuFile(run, "speed 3\nbattles 0\nexit 1\n");  // an unknown key first
  std::vector<int> shots;
  for (int f = 1; f < kFrames; ++f) shots.push_back(f);
  const std::string log = run.Start("", kFrames, shots);
  EXPECT_NE(log.find("krakel: load siteloadingpsp.arc: ready"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string(kViewerLine) + "\n"), std::string::npos) << "no word after the path:\n" << log;
  EXPECT_NE(log.find("viewer stand-in started with:"), std::string::npos) << log;
  EXPECT_NE(log.find("[--argument] [disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx]\n"), std::string::npos)
      << "one word, the module's own path:\n" << log;
  // The last screenshot before the viewer replaced the module shows the held picture.
  const int last = run.LastShot(shots);
  ASSERT_GT(last, 0) << log;
  const Image held = ReadPng(run.Shot(last));
  EXPECT_GT(Purple(held, 20, 20, 460, 70), 15000) << "the picture's ground, frame " << last;
  EXPECT_GT(Yellow(held, 8, 8, 470, 12), 1500) << "its frame";
  EXPECT_GT(Lit(held, 60, 90, 420, 130), 400) << "OFFICIAL SITE";
}

TEST(Headless, ViewerMissingOrItsPictureShortEndsCleanly) {
  ModuleRun run(kModule, "no_viewer");
  fs::remove(run.dir() / "disc/PSP_GAME/USRDIR/basic/htmlviewer.prx");  // a disc without the viewer
  WriteMenuFile(run, "battles 0\nexit 1\n");
  const std::string log = run.Start("", kFrames, {});
  EXPECT_NE(log.find(std::string(kViewerLine) + " (no module installed there)"), std::string::npos) << log;
  EXPECT_EQ(log.find("krakel: nowloading.dat"), std::string::npos) << "the whole picture was there:\n" << log;

  // A picture one byte short: the picture is skipped, logged, and the viewer is still started.
  ModuleRun cut(kModule, "short_picture");
  cut.StandIn("basic/htmlviewer.prx", "viewer stand-in");
  WriteMenuFile(cut, "battles 0\nexit 1\n");
  const std::vector<std::uint8_t> archive =
      tools::writeArchive({{"nowloading.dat", std::vector<std::uint8_t>(557055, 0x7F), false}});
  std::ofstream(cut.DiscFile("PSP_GAME/USRDIR/krakel/data/siteloadingpsp.arc"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
  const std::string skipped = cut.Start("", kFrames, {});
  EXPECT_NE(skipped.find("krakel: nowloading.dat is short; no loading picture"), std::string::npos) << skipped;
  EXPECT_NE(skipped.find("viewer stand-in started with:"), std::string::npos) << skipped;
}

TEST(Headless, MenuFileChoosesTheLauncher) {
  ModuleRun run(kModule, "exit0");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  WriteMenuFile(run, "battles 0\nexit 0\n");
  const std::string log = run.Start("", kFrames, {});
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  EXPECT_EQ(log.find("htmlviewer"), std::string::npos) << log;
}
