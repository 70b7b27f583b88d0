// Headless runs skip drawing the frames no one will see. Each installed module runs the same
// script twice, once drawing every frame (COLLECTION_DRAW_ALL=1) and once skipping, and both runs
// must leave byte-identical screenshots, logs, Memory Stick folders and hand-over words. The
// modules a run hands over to are stand-ins that print the words they were started with.
// Each test prints the virtual frames per wall second of both runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cmake/test_run.h"
#include "tools/tests/pad_script.h"

namespace fs = std::filesystem;
using pad_script::Press;

namespace {

struct Script {
  const char* name;
  std::string program;                 // the module's path under USRDIR
  std::string input;                   // the input script
  int frames;                          // vertical blanks the run lasts
  std::vector<int> shots;              // vertical blanks of the screenshots
  std::vector<std::string> standIns;   // modules handed over to, under USRDIR
  std::string argument;                // the launch argument, if any
  bool handsOver;                      // the run ends by starting another module
};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The built disc, its files hard-linked (the disc is read-only, and a symbolic link would lead off
// the disc), with the modules a run hands over to replaced by stand-ins.
void LinkDisc(const fs::path& to, const std::vector<fs::path>& standIns) {
  const fs::path from = COLLECTION_DISC;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
    const fs::path name = to / fs::relative(e.path(), from);
    if (e.is_directory()) {
      fs::create_directories(name);
    } else {
      std::error_code crossDevice;
      fs::create_hard_link(e.path(), name, crossDevice);
      if (crossDevice) fs::copy_file(e.path(), name);
    }
  }
  for (const fs::path& s : standIns) {
    fs::create_directories(s.parent_path());
    fs::remove(s);
    std::ofstream(s) << "#!/bin/sh\necho \"stand-in " << s.filename().string() << " started with:$(printf ' [%s]' \"$@\")\"\n";
    fs::permissions(s, fs::perms::owner_all);
  }
}

struct Outcome {
  std::map<std::string, std::string> files;  // screenshots and the Memory Stick, by relative path
  std::string log;
  double seconds = 0;
};

const fs::path kUsr = "disc/PSP_GAME/USRDIR";

// The folder of one run: its disc with the stand-ins, its input and settings. Both runs' folders are
// written before either run starts: a program started while another thread still holds a stand-in
// open for writing would inherit that descriptor, and the stand-in could not be executed ("text file
// busy") while it lives.
void Prepare(const Script& s, const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir / "ms");
  fs::create_directories(dir / "host");
  std::vector<fs::path> standIns;
  for (const std::string& m : s.standIns) standIns.push_back(dir / kUsr / m);
  LinkDisc(dir / "disc", standIns);
  std::ofstream(dir / "input.txt") << s.input;
  std::ofstream(dir / "settings.ini") << "clock = 2026-03-01 10:00:00\n";  // a fixed real-time clock
}

// One run in the prepared `dir`. Every path it is given is relative to `dir`, so that the logs of
// runs in two folders agree.
Outcome Run(const Script& s, const fs::path& dir, bool drawAll) {
  const fs::path& usr = kUsr;
  std::string command = "cd " + dir.string() + " && " + (drawAll ? "COLLECTION_DRAW_ALL=1 " : "") +
                        (usr / s.program).string() + " --headless --disc disc --ms ms" +
                        " --host host --input input.txt --frames " + std::to_string(s.frames);
  for (int f : s.shots) command += " --screenshot " + std::to_string(f) + ":shot" + std::to_string(f) + ".png";
  if (!s.argument.empty()) command += " --argument " + s.argument;
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  out.log = collection_test::RunCommand(command).output;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ofstream(dir / "log.txt") << out.log;  // for a look after a failure
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string relative = fs::relative(e.path(), dir).string();
    if (e.is_regular_file() && !e.is_symlink() && (relative.rfind("ms/", 0) == 0 || e.path().extension() == ".png"))
      out.files[relative] = ReadFile(e.path());
  }
  return out;
}

std::vector<std::string> HandOvers(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find("sceKernelLoadExec") != std::string::npos || line.find("stand-in ") == 0) lines.push_back(line);
  return lines;
}

// Returns the run that drew every frame.
Outcome ExpectSameRuns(const Script& s) {
  // Both forms at once: the test takes the time of the slower.
  const fs::path dir = fs::path(testing::TempDir()) / ("draw_skip_" + std::string(s.name));
  Prepare(s, dir / "all");
  Prepare(s, dir / "skip");
  Outcome all;
  std::thread drawingAll([&] { all = Run(s, dir / "all", true); });
  const Outcome skipped = Run(s, dir / "skip", false);
  drawingAll.join();
  EXPECT_EQ(all.files.size(), skipped.files.size());
  for (const auto& [file, bytes] : all.files) {
    auto other = skipped.files.find(file);
    EXPECT_NE(other, skipped.files.end()) << file << " is missing from the skipping run";
    EXPECT_TRUE(other != skipped.files.end() && other->second == bytes) << file << " differs";
  }
  for (int f : s.shots) EXPECT_TRUE(all.files.count("shot" + std::to_string(f) + ".png")) << "screenshot " << f;
  EXPECT_EQ(all.log, skipped.log);
  EXPECT_EQ(HandOvers(all.log), HandOvers(skipped.log));
  if (s.handsOver) {
    EXPECT_FALSE(HandOvers(all.log).empty()) << "the run hands over\n" << all.log;
  }
  std::printf("%s: %d vertical blanks; drawing all %.2f s (%.0f a second), skipping %.2f s (%.0f a second), "
              "%.1f times as fast\n",
              s.name, s.frames, all.seconds, s.frames / all.seconds, skipped.seconds, s.frames / skipped.seconds,
              all.seconds / skipped.seconds);
  return all;
}

}  // namespace

// The tour of scripts/run with its screenshots, out through EXTRA.
TEST(DrawSkip, CubePuzzleTour) {
  ExpectSameRuns({"cubist", "cubist/src/cubist.qmx.prx", ReadFile(fs::path(SOURCE_DIR) / "scripts/tour.txt"), 4740,
                  {824, 1034, 1444, 1980, 3080, 3730, 4050}, {"topmenu/src/entry.qmx.prx"}, "", true});
}

// Darts: the setup pages into play, the pause menu's quit to the title and out to the launcher.
TEST(DrawSkip, DartsPauseAndQuit) {
  std::string input = Press(400, "circle", 4);
  for (auto [frame, button] : std::vector<std::pair<int, const char*>>{
           {600, "up"}, {640, "circle"}, {740, "circle"}, {780, "up"}, {820, "circle"}, {860, "down"},
           {900, "circle"}, {1020, "circle"}, {1060, "down"}, {1100, "circle"}, {1140, "down"}, {1180, "down"},
           {1220, "circle"}, {1260, "cross"}, {1360, "down"}, {1400, "circle"}, {1460, "circle"}, {1660, "start"},
           {2160, "start"}, {2200, "left"}, {2240, "circle"}, {2560, "down"}, {2620, "down"}, {2680, "circle"}})
    input += Press(frame, button);
  ExpectSameRuns({"darts", "darts/src/darts.qmx.prx", input, 3860, {380, 560, 1600, 2180, 2400},
                  {"topmenu/src/entry.qmx.prx"}, "NORMAL", true});
}

// Reversi: the logos, a custom game against the computer, its menu, the help pages and the title.
TEST(DrawSkip, ReversiCustomGame) {
  std::string input = "answer message ok\n" + Press(150, "circle") + Press(500, "circle") + Press(1000, "circle");
  for (auto [frame, button] : std::vector<std::pair<int, const char*>>{
           {1200, "down"}, {1230, "circle"}, {1300, "circle"}, {1330, "right"}, {1400, "circle"}, {1460, "down"},
           {1480, "right"}, {1520, "down"}, {1560, "circle"}, {1600, "circle"}, {2052, "select"}, {2064, "cross"},
           {2115, "start"}, {2125, "start"}, {2140, "circle"}, {2160, "up"}, {2190, "circle"}, {2700, "down"},
           {2730, "down"}, {2760, "circle"}, {3000, "up"}, {3030, "down"}, {3180, "cross"}, {3600, "up"},
           {3630, "circle"}})
    input += Press(frame, button);
  ExpectSameRuns({"reversi", "tgReversi/tgReversi.prx", input, 4000, {1900, 2058, 2070, 2110, 2135, 2800, 3300},
                  {"topmenu/src/entry.qmx.prx"}, "", false});
}

// Reversi with no screenshot (nothing on the screen is drawn): a custom game that a sweep of the
// cursor over every square plays to its result and save, checked by the log and the Memory Stick.
TEST(DrawSkip, ReversiSweptGameWithoutScreenshots) {
  std::string input = "answer message ok\n" + Press(500, "circle") + Press(1000, "circle");
  for (auto [frame, button] : std::vector<std::pair<int, const char*>>{
           {1200, "down"}, {1230, "circle"}, {1300, "circle"}, {1400, "circle"}, {1440, "right"}, {1460, "down"},
           {1470, "down"}, {1480, "right"}, {1490, "right"}, {1500, "right"}, {1520, "down"}, {1530, "down"},
           {1540, "left"}, {1560, "circle"}, {1600, "circle"}})
    input += Press(frame, button);
  constexpr int kLast = 7000;  // vertical blanks: the game ends and its result closes before it
  input += pad_script::ReversiSweep(1800, kLast);
  const Outcome run = ExpectSameRuns(
      {"reversi_unseen", "tgReversi/tgReversi.prx", input, kLast, {}, {"topmenu/src/entry.qmx.prx"}, "", false});
  EXPECT_NE(run.log.find(": result"), std::string::npos) << "the game ends\n" << run.log;
  EXPECT_TRUE(run.files.count("ms/PSP/SAVEDATA/QRTZ40029-12/DATA.BIN")) << "the result is saved";
}

// The launcher: the carousel down eight entries, START and CIRCLE start darts.
TEST(DrawSkip, LauncherToDarts) {
  std::string input = "answer message yes\n";
  for (int i = 0, f = 240; i < 8; ++i, f += 40) input += Press(f, "down", 4);
  input += Press(560, "start") + Press(620, "circle");
  ExpectSameRuns({"launcher", "topmenu/src/entry.qmx.prx", input, 1200, {100, 228, 300, 500, 600},
                  {"darts/src/darts.qmx.prx"}, "", true});
}
