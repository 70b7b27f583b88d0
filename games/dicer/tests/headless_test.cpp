// The installed dice puzzle run headless on a copy of the built disc with a fixed clock: the
// launch words, the modes each run enters (one log line each), the opening movie's picture, the
// loading screen's colour, the hand-over to the launcher or the online viewer, the sound and the
// Memory Stick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "games/dicer/puzzle/stage_data.h"
#include "games/dicer/tests/puzzle_script.h"
#include "games/dicer/tests/sheet_shots.h"
#include "platform/net/tests/free_ports.h"
#include "games/dicer/tests/trial_script.h"
#include "tools/archive_writer.h"
#include "tools/headless/headless_run.h"
#include "tools/headless/wav_peak.h"

namespace {

using namespace headless;

// Keeps screenshots of a run for the contact sheet, each under its name.
void Keep(const ModuleRun& run, std::initializer_list<std::pair<int, const char*>> shots) {
  for (const auto& [shot, name] : shots) dicer_test::KeepForSheet(run.Shot(shot), name);
}

// The installed module below the disc's PSP_GAME/USRDIR.
constexpr char kModule[] = "dicer/src/dicer.qmx.prx";

// START on the title's START screen, three steps down to EXTRA, CIRCLE.
const char kToExtra[] =
    "answer message yes\n"
    "1000-1003 pad start\n"
    "1100-1103 pad down\n"
    "1150-1153 pad down\n"
    "1200-1203 pad down\n"
    "1300-1303 pad circle\n";
constexpr int kMovieShot = 450;    // vertical blanks: the opening movie plays
// The movie left, the title select loading behind the fade colour (after the common sheets'
// pictures have loaded at the start).
constexpr int kLoadingShot = 620;

struct DicerRun : ModuleRun {
  explicit DicerRun(const std::string& name) : ModuleRun(kModule, name) {
    std::ofstream(dir() / "settings.ini") << "clock = 2026-03-09 10:00:00\n";
  }
};

// The lines of a log that start with `prefix`, in order.
std::vector<std::string> LinesOf(const std::string& log, const std::string& prefix) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while ((at = log.find(prefix, at)) != std::string::npos) {
    const std::size_t end = log.find('\n', at);
    lines.push_back(log.substr(at, end - at));
    at = end;
  }
  return lines;
}

// The mode lines of a log, in order.
std::vector<std::string> ModeLines(const std::string& log) { return LinesOf(log, "dicer: mode "); }

// The tolerance of a flat colour drawn without filtering: each channel at most 3 away.
constexpr int kFlat = 4;

bool MsEmpty(const fs::path& ms) { return fs::is_empty(ms); }

// The game's pictures: the dice's white faces and the gold of the name's letters.
bool DieWhite(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 225; }
bool NameGold(const unsigned char* p) { return p[0] > 225 && p[1] > 140 && p[2] < 150 && p[0] - p[2] > 100; }

}  // namespace

TEST(Headless, NormalToLauncher) {
  DicerRun run("normal");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  run.AddOption("--audio-out " + (run.dir() / "sound.wav").string());
  const std::string log = run.Start(kToExtra, 1700, {kMovieShot, kLoadingShot}, "NORMAL");

  const std::vector<std::string> expected = {"dicer: mode 8 netRole 0", "dicer: mode 9 netRole 0",
                                             "dicer: mode 10 netRole 0", "dicer: mode 11 netRole 0"};
  EXPECT_EQ(ModeLines(log), expected) << log;
  EXPECT_NE(log.find("のセーブデータがありません。"), std::string::npos) << "the no-save question:\n" << log;
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\""),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;

  const Image movie = ReadPng(run.Shot(kMovieShot));
  EXPECT_GT(Count(movie, 0, 150, 480, 210, DieWhite), 2000) << "the movie's dice";
  const Image loading = ReadPng(run.Shot(kLoadingShot));
  EXPECT_EQ(CountNear(loading, 0, 0, 480, 272, 25, 51, 25, kFlat), 480 * 272)
      << "NOW LOADING fills the screen with (0.1, 0.2, 0.1)";

  EXPECT_GT(LoudSamples((run.dir() / "sound.wav").string(), 1000), 1000) << "the title's tune and the cues sound";
  EXPECT_TRUE(MsEmpty(run.dir() / "ms")) << "the automatic load writes nothing";
}

TEST(Headless, MultiPlay) {
  DicerRun run("multi");
  const std::string log = run.Start("", 400, {}, "MULTI PLAY");
  const std::vector<std::string> modes = ModeLines(log);
  ASSERT_FALSE(modes.empty()) << log;
  EXPECT_EQ(modes[0], "dicer: mode 7 netRole 12");
  EXPECT_EQ(log.find("save message"), std::string::npos) << "no load was tried:\n" << log;
  EXPECT_TRUE(MsEmpty(run.dir() / "ms"));
}

namespace {

// "MULTI PLAY" with nobody hosting: the search screen stays empty and CROSS leaves for the
// launcher; with the wireless switch off the link cannot start and the game says so before it
// leaves. The linked frames run at the host layer's pace, so each case is its own test.
void MultiPlayAlone(bool wlanOff) {
  const int base = net_test::FreePortBase({0, 1, 2}, 1);
  ASSERT_GT(base, 0);
  setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  DicerRun run(wlanOff ? "multi_wlan_off" : "multi_no_host");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string script = wlanOff ? "answer message ok\nanswer message ok\n1 wlan-off\n" : "100-103 pad cross\n";
  const std::string log = run.Start(script, wlanOff ? 900 : 500, {90}, "MULTI PLAY");
  EXPECT_EQ(ModeLines(log), (std::vector<std::string>{"dicer: mode 7 netRole 12", "dicer: mode 11 netRole 12"}))
      << log;
  EXPECT_EQ(log.find("dicer: link message 通信接続に失敗しました。") != std::string::npos, wlanOff) << log;
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\""),
            std::string::npos)
      << log;
  if (!wlanOff) {
    EXPECT_GT(Lit(ReadPng(run.Shot(90)), 15, 53, 450, 146), 1000) << "the search's list window";
  }
}

}  // namespace

TEST(Headless, MultiPlayNoHost) { MultiPlayAlone(false); }
TEST(Headless, MultiPlayWlanOff) { MultiPlayAlone(true); }

TEST(Headless, Return) {
  DicerRun run("return");
  const std::string log = run.Start("answer message yes\n", 400, {}, "RETURN");
  EXPECT_NE(log.find("のセーブデータがありません。"), std::string::npos) << "the load was asked:\n" << log;
  const std::vector<std::string> modes = ModeLines(log);
  ASSERT_FALSE(modes.empty()) << log;
  EXPECT_EQ(modes[0], "dicer: mode 10 netRole 0");
}

// RETURN opens the title select on its menu: two steps down to OFFICIAL SITE.
const char kToSite[] = "answer message yes\n300-303 pad down\n350-353 pad down\n400-403 pad circle\n";
// The installed viewer's first line: it was started with the module's own path.
const char kViewerStarted[] = "online viewer: started for disc0:/PSP_GAME/USRDIR/dicer/src/dicer.qmx.prx\n";

TEST(Headless, OfficialSite) {
  DicerRun run("site");
  const std::string log = run.Start(kToSite, 900, {}, "RETURN");
  const std::vector<std::string> modes = ModeLines(log);
  ASSERT_FALSE(modes.empty()) << log;
  EXPECT_EQ(modes.back(), "dicer: mode 12 netRole 0");
  EXPECT_NE(log.find(kViewerStarted), std::string::npos) << "the module's own path:\n" << log;
  EXPECT_EQ(log.find("no loading picture"), std::string::npos) << "the loading picture was shown:\n" << log;
}

// A loading picture shorter than a frame is skipped, and the viewer still starts.
TEST(Headless, OfficialSiteWithShortLoadingPicture) {
  DicerRun run("site_short");
  const std::vector<std::uint8_t> archive =
      tools::writeArchive({tools::ArchiveFile{"nowloading.dat", std::vector<std::uint8_t>(557052, 0x40), false}});
  std::ofstream(run.DiscFile("PSP_GAME/USRDIR/data/siteloadingpsp.arc"), std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
  const std::string log = run.Start(kToSite, 900, {}, "RETURN");
  EXPECT_NE(log.find("no loading picture for the online viewer (557052 bytes)"), std::string::npos) << log;
  EXPECT_NE(log.find(kViewerStarted), std::string::npos) << log;
}

// Vertical blanks of the PUZZLE run's screenshots: the main menu's afterimage as it leaves for
// PUZZLE, the stage select over the field, play after the first roll, the frame of the link (its
// sparks drawn), the clear's caption, and the select again with stage 1 cleared.
constexpr int kLeaveShot = 770, kSelectShot = 1120, kPlayShot = 1600, kLinkShot = 1869, kClearShot = 1950,
              kClearedListShot = 2245;
const std::vector<int> kPuzzleShots = {kLeaveShot, kSelectShot, kPlayShot, kLinkShot, kClearShot, kClearedListShot};

// The sparks' blue light (0.35, 0.31, 0.98 on a white glow), apart from the field's green, the
// dice's red and white and the dark background.
bool SparkBlue(const unsigned char* p) { return p[2] > 170 && p[0] < 160 && p[1] < 160 && p[2] - p[0] > 60; }

// The caption's and the cleared stage's yellow (251, 236, 2); the list's small glyphs reach it
// only in their cores, so their edges count too when the hue matches.
bool Yellow(const unsigned char* p) {
  return p[0] > 180 && p[2] < 30 && std::abs(int(p[0]) * 236 - int(p[1]) * 251) < 251 * 12;
}

// Distinct colours of a box, counted to 16 at most.
int Colours(const Image& image, int x0, int y0, int x1, int y1) {
  std::set<std::uint32_t> seen;
  Count(image, x0, y0, x1, y1, [&](const unsigned char* p) {
    if (seen.size() < 16) seen.insert(p[0] | p[1] << 8 | p[2] << 16);
    return true;
  });
  return int(seen.size());
}

std::vector<char> FileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a log that start with a prefix, in order.
std::vector<std::string> LinesWith(const std::string& log, const std::string& prefix) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while ((at = log.find(prefix, at)) != std::string::npos) {
    const std::size_t end = log.find('\n', at);
    lines.push_back(log.substr(at, end - at));
    at = end;
  }
  return lines;
}

TEST(Headless, PuzzleStageOne) {
  DicerRun run("puzzle");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string log = run.Start(dicer_test::kPuzzleStageOne, dicer_test::kPuzzleStageOneFrames, kPuzzleShots,
                                    "RETURN");
  Keep(run, {{kSelectShot, "20 PUZZLE stage select"}, {kPlayShot, "21 PUZZLE play"}, {kClearShot, "22 PUZZLE clear"},
              {kClearedListShot, "23 PUZZLE select, stage 1 cleared"}});
  const std::vector<std::string> modes = {"dicer: mode 10 netRole 0", "dicer: mode 0 netRole 0",
                                          "dicer: mode 4 netRole 0", "dicer: mode 0 netRole 0",
                                          "dicer: mode 10 netRole 0", "dicer: mode 11 netRole 0"};
  EXPECT_EQ(ModeLines(log), modes) << log;
  const std::vector<std::string> puzzle = {
      "dicer: puzzle stage 1 set 0 play",
      "dicer: puzzle roll cell (3, 4) face 3 steps left 1",
      "dicer: puzzle roll cell (4, 4) face 3 steps left 0",
      "dicer: puzzle link cell (3, 3) face 3 count 3",
      "dicer: puzzle end kind 16 steps left 0", "dicer: puzzle save offered, answer no"};
  EXPECT_EQ(LinesWith(log, "dicer: puzzle "), puzzle) << log;
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\""),
            std::string::npos)
      << log;

  const Image select = ReadPng(run.Shot(kSelectShot));
  EXPECT_GT(Count(select, 100, 100, 280, 200, [](const unsigned char* p) { return p[1] > 120 && p[0] < 120 && p[2] < 120; }),
            500)
      << "the green floor behind the panel";
  EXPECT_GT(Lit(select, 300, 80, 460, 200), 200) << "the stage list";
  const Image play = ReadPng(run.Shot(kPlayShot));
  EXPECT_GE(Colours(play, 40, 30, 240, 150), 16) << "dice, walker and floor apart";
  EXPECT_GT(Count(play, 40, 30, 240, 150, [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }),
            300)
      << "the white dice";
  EXPECT_GT(Count(play, 40, 30, 240, 150, [](const unsigned char* p) { return p[0] > 150 && p[1] < 60 && p[2] < 60; }), 20)
      << "the red walker";
  EXPECT_EQ(Count(play, 40, 30, 240, 150, SparkBlue), 0) << "no spark before the link";
  const Image link = ReadPng(run.Shot(kLinkShot));
  EXPECT_GT(Count(link, 40, 30, 240, 150, SparkBlue), 100) << "the sparks over the vanishing 3s";
  const Image clear = ReadPng(run.Shot(kClearShot));
  EXPECT_GT(Count(clear, 140, 105, 340, 150, Yellow), 300) << "the CLEAR caption";
  const Image list = ReadPng(run.Shot(kClearedListShot));
  // The list's narrow digits are yellow in their strokes, blended at their edges.
  const auto yellowish = [](const unsigned char* p) { return p[0] > 150 && p[1] > 140 && p[2] < 80; };
  EXPECT_GT(Count(list, 300, 78, 324, 100, yellowish), 8) << "stage 1's number, cleared with no step left";
  EXPECT_EQ(Count(list, 340, 78, 364, 100, yellowish), 0) << "stage 2 is not cleared";

  // The same input on the same clock draws the same screens, also when every frame is drawn: the
  // afterimage reads the shown frames while the menu leaves, and the first run skips frames again
  // once it has ended.
  DicerRun again("puzzle_again");
  again.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  ASSERT_EQ(setenv("COLLECTION_DRAW_ALL", "1", 1), 0);
  again.Start(dicer_test::kPuzzleStageOne, dicer_test::kPuzzleStageOneFrames, kPuzzleShots, "RETURN");
  unsetenv("COLLECTION_DRAW_ALL");
  for (int shot : kPuzzleShots) EXPECT_EQ(FileBytes(run.Shot(shot)), FileBytes(again.Shot(shot))) << shot;
}

// A fixed stage chosen in the list and played with the solver's moves as pad presses: from
// stage 1 the cursor goes down a row per 4 stages and right for the rest, CIRCLE starts, and
// each move holds its direction for the frames the solver held it and waits out its settling and
// a little more. The run ends some frames after the last move.
// The game steps once every two vertical blanks, its frames starting on the odd ones: a press
// that starts on an odd blank and lasts two blanks a frame is held for exactly those frames.
constexpr int kBlanksPerFrame = 2;

std::string SolvedStageScript(int stage, int& selected, int& frames) {
  const char* kNames[5] = {"", "up", "right", "down", "left"};
  std::string script = std::string("answer message yes\n") +
                       "300-303 pad circle\n650-653 pad right\n700-703 pad right\n750-753 pad circle\n";
  int t = 1150;  // vertical blanks: the stage list takes input
  auto press = [&](const char* button, int from, int count) {
    script += std::to_string(from) + "-" + std::to_string(from + count - 1) + " pad " + button + "\n";
  };
  for (int i = 0; i < (stage - 1) / 4; ++i, t += 30) press("down", t, 4);
  for (int i = 0; i < (stage - 1) % 4; ++i, t += 30) press("right", t, 4);
  selected = t + 25;  // the stage built in the list, before CIRCLE
  press("circle", t + 30, 4);
  t += 430;  // the start, the walker's drop and the STAGE caption
  const StageSolution& solution = kFixedSolutions[stage - 1];
  for (int i = 0; i < solution.count; ++i) {
    const PuzzleMove& m = kStageMoves[solution.first + i];
    t += 1 - t % kBlanksPerFrame;
    press(kNames[m.direction], t, kBlanksPerFrame * m.hold);
    t += kBlanksPerFrame * (m.hold + m.wait) + 20;
  }
  frames = t + 300;
  return script;
}

class PuzzleSolved : public ::testing::TestWithParam<int> {};

TEST_P(PuzzleSolved, TheSolversMovesClearTheStageWithNoStepLeft) {
  const int stage = GetParam();
  DicerRun run("puzzle_solved_" + std::to_string(stage));
  int selected = 0, frames = 0;
  const std::string script = SolvedStageScript(stage, selected, frames);
  const std::string log = run.Start(script, frames, {selected, frames - 250}, "RETURN");
  const std::string start = "dicer: puzzle stage " + std::to_string(stage) + " set 0 play";
  EXPECT_NE(log.find(start), std::string::npos) << log;
  const std::vector<std::string> ends = LinesWith(log, "dicer: puzzle end ");
  ASSERT_EQ(ends.size(), 1u) << log;
  EXPECT_EQ(ends[0], "dicer: puzzle end kind 16 steps left 0") << log;
  if (stage != 100) return;
  Keep(run, {{selected, "24 PUZZLE stage 100 in the list"}, {frames - 250, "25 PUZZLE stage 100 cleared"}});
  // Stage 100's dice stand under the "STAGE" caption and its number: the 2D layer draws over the
  // field, so the caption's neutral grey strokes show on the dice's warm grey faces, which never
  // shade to a neutral grey themselves.
  const Image list = ReadPng(run.Shot(selected));
  EXPECT_GT(Count(list, 204, 170, 254, 198, [](const unsigned char* p) { return p[0] == p[1] && p[1] == p[2] && p[0] > 60; }),
            30)
      << "the caption over the dice";
}

INSTANTIATE_TEST_SUITE_P(Stages, PuzzleSolved, ::testing::Values(1, 10, 50, 100));

// PUZZLE's archive without its models: entering PUZZLE names the first missing model and ends
// the module there.
TEST(Headless, PuzzleWithoutItsModelsEnds) {
  DicerRun run("puzzle_missing");
  const std::string label = "no models";
  const std::vector<std::uint8_t> archive =
      tools::writeArchive({tools::ArchiveFile{"placeholder.txt", {label.begin(), label.end()}, false}});
  std::ofstream(run.DiscFile("PSP_GAME/USRDIR/dicer/pspdata/puzzlepsp.arc"), std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
  const std::string log = run.Start(dicer_test::kPuzzleStageOne, 1200, {}, "RETURN");
  EXPECT_NE(log.find("dicer: model dice.qmr did not load"), std::string::npos) << log;
  EXPECT_EQ(log.find("dicer: puzzle stage"), std::string::npos) << "no stage starts:\n" << log;
  const std::vector<std::string> modes = ModeLines(log);
  ASSERT_FALSE(modes.empty()) << log;
  EXPECT_EQ(modes.back(), "dicer: mode 4 netRole 0") << "nothing runs after:\n" << log;
}

// A normal start through the logo picture, the movie and the START screen into the list, UP twice
// to EXTRA and out to the launcher.
const char kTitleWalk[] =
    "answer message yes\n"
    "1000-1003 pad start\n"
    "1100-1103 pad up\n"
    "1150-1153 pad up\n"
    "1250-1253 pad circle\n";
// Vertical blanks: the logo picture, the START screen before its words and with them, the list.
constexpr int kLogoShot = 200, kMovieLaterShot = 470, kBareStartShot = 800, kWordsShot = 950, kListShot = 1100;

bool Dark(const unsigned char* p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }
bool Shown(const unsigned char* p) { return !Dark(p); }
bool Grey(const unsigned char* p, int v) { return Near(p, v, v, v, kFlat); }
// The START screen's words' yellow; the gleam crossing them is white.
bool WordInk(const unsigned char* p) { return p[0] > 200 && p[1] > 150 && p[2] < 120; }
std::uint32_t Rgb(const Image& image, int x, int y) {
  const unsigned char* p = image.At(x, y);
  return p[0] | p[1] << 8 | p[2] << 16;
}

TEST(Headless, TitleSelectScreens) {
  DicerRun run("title");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string log =
      run.Start(kTitleWalk, 1700, {kLogoShot, kMovieShot, kMovieLaterShot, kBareStartShot, kWordsShot, kListShot}, "");
  Keep(run, {{kLogoShot, "00 start-up picture"}, {kMovieShot, "01 opening movie"}, {kBareStartShot, "02 START screen"},
              {kWordsShot, "03 START screen, words"}, {kListShot, "04 title select"}});
  const std::vector<std::string> expected = {"dicer: mode 8 netRole 0", "dicer: mode 9 netRole 0",
                                             "dicer: mode 10 netRole 0", "dicer: mode 11 netRole 0"};
  EXPECT_EQ(ModeLines(log), expected) << log;
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\""),
            std::string::npos)
      << log;

  // The start-up picture fills the screen with the game: the name in large gold letters over a
  // row of dice, not a labelled card.
  const Image logo = ReadPng(run.Shot(kLogoShot));
  EXPECT_GT(Count(logo, 0, 0, 480, 272, Shown), 480 * 272 * 9 / 10) << "the full-screen logo picture";
  EXPECT_GT(Count(logo, 60, 20, 420, 130, NameGold), 3000) << "the name's letters";
  EXPECT_GT(Count(logo, 60, 150, 420, 210, DieWhite), 5000) << "the dice";
  // The opening movie is animated: dice roll in between two of its pictures.
  const Image movie = ReadPng(run.Shot(kMovieShot));
  const Image later = ReadPng(run.Shot(kMovieLaterShot));
  EXPECT_GT(Count(movie, 0, 150, 480, 210, DieWhite), 2000) << "the movie's dice";
  int moved = 0;
  for (int y = 0; y < 272; ++y)
    for (int x = 0; x < 480; ++x) moved += DieWhite(movie.At(x, y)) != DieWhite(later.At(x, y)) ? 1 : 0;
  EXPECT_GT(moved, 1000) << "the dice move";

  const Image bare = ReadPng(run.Shot(kBareStartShot));
  const Image words = ReadPng(run.Shot(kWordsShot));
  for (const Image* start : {&bare, &words}) {
    EXPECT_TRUE(Shown(start->At(150, 18)) && Shown(start->At(328, 150))) << "the logo cell from (144, 16)";
    EXPECT_TRUE(Dark(start->At(141, 17)) && Dark(start->At(337, 100))) << "and no wider";
    EXPECT_GT(Count(*start, 150, 20, 330, 90, NameGold), 1500) << "the logo's name";
    EXPECT_GT(Count(*start, 150, 90, 330, 160, DieWhite), 2500) << "the logo's dice";
  }
  EXPECT_EQ(Count(bare, 153, 219, 328, 238, Shown), 0) << "no words before the timeline's frame 60";
  // Each word is yellow letters on the dark screen, not a filled box.
  for (const auto& [x0, x1] : {std::pair{153, 209}, std::pair{209, 265}, std::pair{265, 328}}) {
    SCOPED_TRACE(x0);
    EXPECT_GT(Count(words, x0, 219, x1, 238, WordInk), 50) << "the word's letters";
    EXPECT_GT(Count(words, x0, 219, x1, 238, Dark), (x1 - x0) * 19 / 2) << "the dark between them";
  }
  // The upper banner is one colour from end to end: no other cell stands on it.
  for (const int x : {92, 110, 130, 398}) EXPECT_EQ(Rgb(words, x, 172), Rgb(words, 250, 172)) << x;

  const Image list = ReadPng(run.Shot(kListShot));
  EXPECT_TRUE(Grey(list.At(72, 150), 207)) << "the window's border";
  EXPECT_TRUE(Grey(list.At(90, 77), 239)) << "SINGLE MODE under the cursor";
  EXPECT_TRUE(Grey(list.At(90, 116), 159)) << "MULTI MODE";
  // SINGLE's I is a stem as tall as its neighbours, in the pulsing red of the item under the cursor.
  EXPECT_GE(Count(list, 136, 75, 142, 83, [](const unsigned char* p) { return p[0] > 150 && p[1] < 100; }), 12)
      << "the I of SINGLE MODE";
  EXPECT_GT(Count(list, 200, 228, 280, 240, Shown), 50) << "the EXIT line";
}

// From the title's list (RETURN) to OPTION below BATTLE in the main menu.
constexpr char kToOption[] = "300-303 pad circle\n650-653 pad down\n700-703 pad circle\n";
// On OPTION: SOUND, SE down five steps, <MEMORY STICK>, AUTO SAVE on, then CROSS twice back to the
// main menu.
constexpr char kSetOptions[] =
    "1100-1103 pad down\n1150-1153 pad circle\n"
    "1200-1203 pad left\n1250-1253 pad left\n1300-1303 pad left\n1350-1353 pad left\n1400-1403 pad left\n"
    "1450-1453 pad circle\n1500-1503 pad up\n1550-1553 pad circle\n1700-1703 pad down\n1750-1753 pad down\n"
    "1800-1803 pad circle\n1850-1853 pad left\n1900-1903 pad circle\n1950-1953 pad cross\n2100-2103 pad cross\n";
constexpr int kOptionShot = 1090;  // vertical blanks: page 0 settled, nothing pressed yet
// On page 1 (from <MEMORY STICK>): SAVE.
constexpr char kSave[] = "1200-1203 pad circle\n1350-1353 pad circle\n";
// On page 1: DELETE, then LOAD.
constexpr char kDeleteThenLoad[] =
    "1200-1203 pad circle\n1500-1503 pad down\n1550-1553 pad down\n1600-1603 pad down\n1650-1653 pad circle\n"
    "1850-1853 pad up\n1900-1903 pad up\n1950-1953 pad circle\n";
constexpr int kOptionIntsOffset = 1192;  // bytes: the option record's flags, BGM and SE in the save block

std::int32_t IntAt(const std::vector<char>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | std::uint8_t(bytes[at + std::size_t(k)]);
  return std::int32_t(v);
}

// The SE gauge's filled marks: preset 0 (red) against the white of the rest, at the marks' centres.
int FilledSeMarks(const Image& shot) {
  int filled = 0;
  for (int k = 0; k < 10; ++k) {
    const unsigned char* p = shot.At(232 + 18 * k, 120);
    filled += p[0] > p[1] + 60 ? 1 : 0;
  }
  return filled;
}

// The last "dicer: se volume" line of a log.
std::string LastSeVolume(const std::string& log) {
  const std::vector<std::string> lines = LinesWith(log, "dicer: se volume ");
  return lines.empty() ? "" : lines.back();
}

TEST(Headless, OptionsSaveAndLoad) {
  DicerRun run("options");
  const fs::path folder = run.dir() / "ms/PSP/SAVEDATA/QRTZ40031";
  const std::string set = run.Start(std::string("answer message yes\n") + kToOption + kSetOptions, 2450, {kOptionShot},
                                    "RETURN");
  Keep(run, {{kOptionShot, "10 OPTION"}});
  EXPECT_EQ(LinesWith(set, "dicer: mode "),
            (std::vector<std::string>{"dicer: mode 10 netRole 0", "dicer: mode 0 netRole 0", "dicer: mode 6 netRole 0",
                                      "dicer: mode 0 netRole 0"}))
      << set;
  EXPECT_EQ(LastSeVolume(set), "dicer: se volume 63") << set;
  const Image page = ReadPng(run.Shot(kOptionShot));
  EXPECT_EQ(FilledSeMarks(page), 10) << "SE at 100 on entry";
  // The selection mark, 56 pixels from (400, 192): a white pointer, clear at the cell's corners.
  EXPECT_TRUE(Grey(page.At(415, 220), 255) && Grey(page.At(440, 220), 255)) << "the pointer's body";
  EXPECT_TRUE(Is(page, 448, 196, 25, 25, 51, kFlat) && Is(page, 404, 244, 25, 25, 51, kFlat)) << "nothing around it";
  const std::vector<char> block = FileBytes((folder / "DATA.BIN").string());
  ASSERT_EQ(block.size(), 90176u) << "the automatic save on leaving";
  EXPECT_EQ(IntAt(block, kOptionIntsOffset), 4) << "AUTO SAVE";
  EXPECT_EQ(IntAt(block, kOptionIntsOffset + 4), 100) << "BGM";
  EXPECT_EQ(IntAt(block, kOptionIntsOffset + 8), 50) << "SE";

  // The next start loads SE 50; SAVE writes the folder again.
  fs::remove(folder / "PIC1.PNG");
  const std::string saved = run.Start(std::string("answer savedata ok\n") + kToOption + kSave, 1650, {kOptionShot},
                                      "RETURN");
  const std::size_t title = saved.find("dicer: mode 10");
  ASSERT_NE(title, std::string::npos) << saved;
  EXPECT_EQ(LastSeVolume(saved.substr(0, title)), "dicer: se volume 63") << saved;
  EXPECT_EQ(FilledSeMarks(ReadPng(run.Shot(kOptionShot))), 5);
  EXPECT_TRUE(fs::exists(folder / "PIC1.PNG")) << saved;

  // DELETE removes the folder; LOAD then finds nothing and keeps SE 50.
  const std::string deleted = run.Start(
      std::string("answer savedata select QRTZ40031\nanswer savedata cancel\n") + kToOption + kDeleteThenLoad, 2250, {},
      "RETURN");
  EXPECT_FALSE(fs::exists(folder)) << deleted;
  const std::size_t option = deleted.find("dicer: mode 6");
  ASSERT_NE(option, std::string::npos) << deleted;
  EXPECT_EQ(LastSeVolume(deleted.substr(option)), "dicer: se volume 63") << "LOAD applied the kept volume:\n" << deleted;
}

// From the title's list (RETURN): SINGLE MODE to the main menu, CROSS back to the list once the
// menu takes input, SINGLE MODE again.
constexpr char kMenuRoundTrip[] = "answer message yes\n300-303 pad circle\n720-723 pad cross\n950-953 pad circle\n";
// Vertical blanks: the intro flight, the menu settled with its plate in, after the return flight.
constexpr int kIntroShot = 400, kMenuShot = 700, kReturnShot = 1150;
const std::vector<int> kMenuShots = {kIntroShot, kMenuShot, kReturnShot};

bool Background(const unsigned char* p) { return Near(p, 25, 25, 51, kFlat); }
// The grid lines' lit blue-grey.
bool GridLine(const unsigned char* p) { return Near(p, 33, 39, 61, kFlat); }
// The five characters' bodies: red, blue, yellow, green and purple (the item pads are far darker).
const std::vector<bool (*)(const unsigned char*)> kCharColours = {
    [](const unsigned char* p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; },
    [](const unsigned char* p) { return p[2] > 150 && p[0] < 80 && p[1] < 150; },
    [](const unsigned char* p) { return p[0] > 180 && p[1] > 160 && p[2] < 80; },
    [](const unsigned char* p) { return p[1] > 150 && p[0] < 100 && p[2] < 120; },
    [](const unsigned char* p) { return p[0] > 130 && p[2] > 150 && p[1] < 100; }};

TEST(Headless, MainMenuRoundTrip) {
  DicerRun run("menu");
  const std::string log = run.Start(kMenuRoundTrip, 1200, kMenuShots, "RETURN");
  Keep(run, {{kMenuShot, "05 main menu"}});
  EXPECT_EQ(ModeLines(log), (std::vector<std::string>{"dicer: mode 10 netRole 0", "dicer: mode 0 netRole 0",
                                                       "dicer: mode 10 netRole 0", "dicer: mode 0 netRole 0"}))
      << log;

  const Image intro = ReadPng(run.Shot(kIntroShot));
  EXPECT_LT(Count(intro, 0, 0, 480, 272, GridLine), 1000) << "the grid still far off";
  for (const auto& colour : kCharColours) EXPECT_EQ(Count(intro, 0, 0, 480, 272, colour), 0) << "no characters yet";
  EXPECT_TRUE(Background(intro.At(329, 22))) << "no plate in the intro";
  for (int shot : {kMenuShot, kReturnShot}) {
    SCOPED_TRACE(shot);
    const Image menu = ReadPng(run.Shot(shot));
    EXPECT_GT(Count(menu, 0, 0, 480, 272, GridLine), 3000) << "the floor grid";
    for (const auto& colour : kCharColours) EXPECT_GT(Count(menu, 0, 0, 480, 272, colour), 150) << "each character";
    EXPECT_TRUE(Is(menu, 329, 22, 34, 68, 170, kFlat) && Background(menu.At(325, 22))) << "plate cell 2 from (327, 20)";
    // Cell 0 over it names the mode in white letters, the plate showing between them.
    EXPECT_GT(Count(menu, 333, 26, 473, 48, [](const unsigned char* p) { return Grey(p, 255); }), 200) << "SINGLE MODE";
    EXPECT_GT(CountNear(menu, 333, 26, 473, 48, 34, 68, 170, kFlat), 1500);
  }

  // The same input on the same clock draws the same screens.
  DicerRun again("menu_again");
  again.Start(kMenuRoundTrip, 1200, kMenuShots, "RETURN");
  for (int shot : kMenuShots) EXPECT_EQ(FileBytes(run.Shot(shot)), FileBytes(again.Shot(shot))) << shot;
}

// Vertical blanks: the TRIAL menu with LIMITED chosen, the ready fade, play.
constexpr int kTrialMenuShot = 1230, kTrialReadyShot = 1300, kTrialPlayShot = 2940;

// Each link line's points are what the rules give (face x count x chain, or the Happy One's count)
// and its score the sum of all points so far.
void ExpectLinksAddUp(const std::string& log) {
  int sum = 0;
  for (const std::string& line : LinesWith(log, "dicer: trial link ")) {
    int player, face, count, chain, points, score;
    ASSERT_EQ(std::sscanf(line.c_str(), "dicer: trial link player %d face %d count %d chain %d points %d score %d", &player,
                          &face, &count, &chain, &points, &score),
              6)
        << line;
    EXPECT_EQ(points, face == 1 ? count : face * count * chain) << line;
    sum += points;
    EXPECT_EQ(score, sum) << line;
  }
}

// A LIMITED round from the main menu: the TRIAL menu, the round's start line, the walk's links,
// and the screens of the menu, the ready fade and play with the HUD.
TEST(Headless, TrialLimitedStart) {
  DicerRun run("trial");
  const std::vector<int> shots = {kTrialMenuShot, kTrialReadyShot, kTrialPlayShot};
  const std::string log = run.Start(dicer_test::TrialLimitedScript(), dicer_test::kTrialFrames, shots, "RETURN");
  Keep(run, {{kTrialMenuShot, "30 TRIAL menu"}, {kTrialReadyShot, "31 TRIAL ready"}, {kTrialPlayShot, "32 TRIAL play"}});
  EXPECT_EQ(ModeLines(log), (std::vector<std::string>{"dicer: mode 10 netRole 0", "dicer: mode 0 netRole 0",
                                                       "dicer: mode 1 netRole 0"}))
      << log;
  const std::vector<std::string> starts = LinesWith(log, "dicer: round mode 1 playKind 1 seed ");
  ASSERT_EQ(starts.size(), 1u) << log;
  EXPECT_FALSE(LinesWith(log, "dicer: trial link ").empty()) << "the walk links dice:\n" << log;
  ExpectLinksAddUp(log);
  EXPECT_TRUE(LinesWith(log, "dicer: trial end").empty()) << "the clock still runs";

  const auto white = [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  const Image menu = ReadPng(run.Shot(kTrialMenuShot));
  EXPECT_GT(Lit(menu, 320, 8, 440, 30), 60) << "the TRIAL caption";
  // Between the two character panels, which stand over the item panels' ends.
  EXPECT_GT(menu.At(300, 122)[0], 200) << "LIMITED's panel lit";
  EXPECT_LT(menu.At(300, 70)[0], 190) << "STANDARD's panel not";
  const auto skin = [](const unsigned char* p) { return p[0] > 230 && p[1] > 190 && p[2] > 150 && p[0] - p[2] > 40; };
  EXPECT_GT(Count(menu, 404, 60, 472, 188, skin), 150) << "the character's picture beside the item panels";
  EXPECT_GT(Lit(menu, 8, 196, 80, 230), 20) << "the SPEED marks of the start confirmation";
  const Image ready = ReadPng(run.Shot(kTrialReadyShot));
  const Image play = ReadPng(run.Shot(kTrialPlayShot));
  EXPECT_LT(Count(ready, 60, 50, 420, 272, white), 100) << "the ready fade still dark";
  EXPECT_GT(Count(play, 60, 50, 420, 272, white), 5000) << "the dice field";
  EXPECT_GT(Lit(play, 355, 10, 470, 45), 80) << "TIME and the clock";
  EXPECT_GT(Lit(play, 14, 80, 130, 100), 40) << "CHAIN";
  // The HUD's two pieces at (13, 9) and (13, 40) carry no cell number: nothing dark inside their rims.
  EXPECT_EQ(Count(play, 16, 12, 58, 38, Dark) + Count(play, 16, 43, 58, 69, Dark), 0) << "a number on the HUD's pieces";
}

namespace {

// From the title's menu (RETURN): SINGLE MODE, the main menu UP to MANUAL, CIRCLE; in the manual
// RULE, OPERATION watched to its end, CIRCLE on to SCORE, CROSS after its lead-in back to the RULE
// list, CROSS to the topics, CROSS to the main menu.
constexpr char kManualRulePages[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "650-653 pad up\n"
    "750-753 pad circle\n"
    "1200-1203 pad circle\n"
    "1400-1403 pad circle\n"
    "3900-3903 pad circle\n"
    "4000-4003 pad cross\n"
    "4100-4103 pad cross\n"
    "4400-4403 pad cross\n";
constexpr int kManualRuleFrames = 4600;  // vertical blanks
// Vertical blanks: the topic list, OPERATION playing, OPERATION finished.
constexpr int kTopicShot = 1190, kOperationShot = 1700, kOperationDoneShot = 3880, kScoreShot = 3990;
const std::vector<int> kManualShots = {kTopicShot, kOperationShot, kOperationDoneShot, kScoreShot};

bool White(const unsigned char* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }

// The trace lines of the manual, in order.
std::vector<std::string> ManualLines(const std::string& log) { return LinesOf(log, "dicer manual: "); }

}  // namespace

TEST(Headless, ManualRulePages) {
  DicerRun run("manual_rule");
  const std::string log = run.Start(kManualRulePages, kManualRuleFrames, kManualShots, "RETURN");
  Keep(run, {{kTopicShot, "60 MANUAL topics"}, {kOperationShot, "61 MANUAL rule page"}});
  EXPECT_EQ(ManualLines(log), (std::vector<std::string>{
                                  "dicer manual: list 0 cursor 0",
                                  "dicer manual: list 1 cursor 0",
                                  "dicer manual: page 0 part 0 start",
                                  "dicer manual: page 0 part 0 end 2400",
                                  "dicer manual: page 1 part 0 start",
                                  "dicer manual: page 1 part 0 end 67",
                                  "dicer manual: list 1 cursor 1",
                                  "dicer manual: list 0 cursor 0",
                              }))
      << log;
  EXPECT_EQ(ModeLines(log), (std::vector<std::string>{"dicer: mode 10 netRole 0", "dicer: mode 0 netRole 0",
                                                       "dicer: mode 5 netRole 0", "dicer: mode 0 netRole 0"}));

  const Image topics = ReadPng(run.Shot(kTopicShot));
  EXPECT_GT(Count(topics, 303, 7, 480, 22, White), 30) << "MANUAL";
  for (int row = 0; row < 5; ++row)  // each row's grey frame
    EXPECT_GT(CountNear(topics, 60, 40 + 32 * row, 400, 64 + 32 * row, 207, 207, 207, kFlat), 3000) << row;
  for (int shot : {kOperationShot, kOperationDoneShot}) {
    SCOPED_TRACE(shot);
    const Image page = ReadPng(run.Shot(shot));
    const unsigned char* window = page.At(204, 236);
    EXPECT_TRUE(window[2] > 150 && window[2] > window[0] + 80 && window[2] > window[1] + 80) << "the blue text window";
    EXPECT_GT(Count(page, 303, 7, 480, 22, White), 30) << "MANUAL";
    EXPECT_GT(CountNear(page, 312, 35, 460, 45, 207, 207, 64, kFlat), 8) << "OPERATION";
    EXPECT_EQ(Lit(page, 405, 140, 480, 155) > 20, shot == kOperationDoneShot) << "NEXT once finished";
    EXPECT_GT(Lit(page, 409, 175, 480, 184), 10) << "EXIT";
    const int keys = Count(page, 40, 48, 88, 96, [](const unsigned char* p) { return !Near(p, 25, 25, 51, kFlat); });
    EXPECT_EQ(keys > 1000, shot == kOperationShot) << "the direction keys until the page finishes: " << keys;
  }
  EXPECT_GT(Count(ReadPng(run.Shot(kOperationShot)), 204, 220, 470, 260, White), 100) << "the first explanation";
  EXPECT_GT(Count(ReadPng(run.Shot(kOperationShot)), 0, 0, 480, 272,
                  [](const unsigned char* p) { return p[1] > 120 && p[0] < 100 && p[2] < 100; }),
            5000)
      << "the page's green field";

  // SCORE's label and eight digits bottom left, which OPERATION does not show.
  const auto light = [](const unsigned char* p) { return p[0] > 225 && p[1] > 225 && p[2] > 225; };
  for (int shot : {kOperationShot, kScoreShot}) {
    SCOPED_TRACE(shot);
    const Image page = ReadPng(run.Shot(shot));
    EXPECT_EQ(Count(page, 8, 155, 90, 164, light) > 20, shot == kScoreShot) << "SCORE";
    EXPECT_EQ(Count(page, 8, 171, 150, 180, light) > 20, shot == kScoreShot) << "the score's digits";
  }

  // The same input on the same clock draws the same screens (the repeat stops once the page plays).
  DicerRun again("manual_rule_again");
  again.Start(kManualRulePages, kOperationShot + 2, {kTopicShot, kOperationShot}, "RETURN");
  for (int shot : {kTopicShot, kOperationShot}) EXPECT_EQ(FileBytes(run.Shot(shot)), FileBytes(again.Shot(shot))) << shot;
}

namespace {

// From the title's menu (RETURN) into the manual as above; TIPS, DICE, CIRCLE back to the TIPS
// list; KEY, CIRCLE back; CROSS to the topics, CROSS to the main menu.
constexpr char kManualTipsPages[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "650-653 pad up\n"
    "750-753 pad circle\n"
    "1200-1203 pad down\n"
    "1220-1223 pad down\n"
    "1240-1243 pad down\n"
    "1300-1303 pad circle\n"
    "1450-1453 pad circle\n"
    "1560-1563 pad circle\n"
    "1650-1653 pad down\n"
    "1690-1693 pad circle\n"
    "1810-1813 pad circle\n"
    "1910-1913 pad cross\n"
    "2060-2063 pad cross\n";
constexpr int kManualTipsFrames = 2160;  // vertical blanks
constexpr int kDiceShot = 1510, kKeyShot = 1760;  // vertical blanks: the DICE and KEY pages

}  // namespace

TEST(Headless, ManualTipsPages) {
  DicerRun run("manual_tips");
  const std::string log = run.Start(kManualTipsPages, kManualTipsFrames, {kDiceShot, kKeyShot}, "RETURN");
  EXPECT_EQ(ManualLines(log), (std::vector<std::string>{
                                  "dicer manual: list 0 cursor 0",
                                  "dicer manual: list 4 cursor 0",
                                  "dicer manual: page 11 part 0 start",
                                  "dicer manual: page 11 part 0 end 107",
                                  "dicer manual: list 4 cursor 0",
                                  "dicer manual: page 12 part 0 start",
                                  "dicer manual: page 12 part 0 end 117",
                                  "dicer manual: list 4 cursor 1",
                                  "dicer manual: list 0 cursor 3",
                              }))
      << log;
  EXPECT_EQ(ModeLines(log).back(), "dicer: mode 0 netRole 0");

  const Image key = ReadPng(run.Shot(kKeyShot));
  EXPECT_GT(Count(key, 9, 12, 200, 27, White), 30) << "MANUAL top left";
  EXPECT_GT(Count(key, 197, 16, 260, 25, [](const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] < 120; }), 8)
      << "KEY in yellow";
  EXPECT_GT(Lit(key, 409, 15, 480, 24), 20) << "EXIT";
  for (int line = 0; line < 9; ++line)  // each line's words
    EXPECT_GT(Count(key, 8, 56 + 16 * line, 470, 72 + 16 * line, White), 40) << line;
  EXPECT_EQ(Lit(key, 0, 210, 480, 272), 0) << "below the lines nothing is drawn";

  const Image dice = ReadPng(run.Shot(kDiceShot));
  const auto yellow = [](const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] < 120; };
  EXPECT_GT(CountNear(dice, 197, 16, 260, 25, 207, 207, 64, kFlat), 8) << "DICE";
  for (int i = 0; i < 5; ++i) {  // each kind's name, then its two lines
    SCOPED_TRACE(i);
    EXPECT_GT(Count(dice, 57, 46 + 44 * i, 160, 55 + 44 * i, yellow), 20);
    EXPECT_GT(Count(dice, 72, 56 + 44 * i, 470, 72 + 44 * i, White), 40);
    EXPECT_GT(Count(dice, 72, 72 + 44 * i, 470, 88 + 44 * i, White), 20);
  }
}

namespace {

// From the title's menu (RETURN) into the manual as above; UP twice to CREDIT, CIRCLE: the staff
// roll, CIRCLE again in its first frames, then CIRCLE to stop it; CIRCLE on CREDIT again, watched
// to its end; CROSS to the main menu.
constexpr char kManualCredit[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "650-653 pad up\n"
    "750-753 pad circle\n"
    "1200-1203 pad up\n"
    "1230-1233 pad up\n"
    "1300-1303 pad circle\n"
    "1307-1308 pad circle\n"
    "1500-1503 pad circle\n"
    "1700-1703 pad circle\n"
    "2500-2503 pad cross\n";
constexpr int kManualCreditFrames = 2650;  // vertical blanks
// Vertical blanks: the staff roll, 30 frames later.
constexpr int kRollShot = 1400, kRollLaterShot = 1460;

}  // namespace

TEST(Headless, ManualCredit) {
  DicerRun run("manual_credit");
  const std::string log = run.Start(kManualCredit, kManualCreditFrames, {kRollShot, kRollLaterShot}, "RETURN");
  const std::vector<std::string> lines = ManualLines(log);
  ASSERT_EQ(lines.size(), 7u) << log;
  EXPECT_EQ(lines[0], "dicer manual: list 0 cursor 0");
  EXPECT_EQ(lines[1], "dicer manual: page 13 part 0 start");
  EXPECT_EQ(lines[2].substr(0, 34), "dicer manual: page 13 part 0 end 9") << "stopped at about frame 100";
  EXPECT_EQ(lines[3], "dicer manual: list 0 cursor 4") << "the cursor stays on CREDIT";
  EXPECT_EQ(lines[4], "dicer manual: page 13 part 0 start");
  EXPECT_EQ(lines[6], "dicer manual: list 0 cursor 4");
  const int played = std::stoi(lines[5].substr(lines[5].rfind(' ') + 1));
  EXPECT_GE(played, 280) << lines[5] << ": the whole movie";
  EXPECT_LE(played, 320) << lines[5];
  EXPECT_EQ(ModeLines(log).back(), "dicer: mode 0 netRole 0");

  const Image roll = ReadPng(run.Shot(kRollShot)), later = ReadPng(run.Shot(kRollLaterShot));
  EXPECT_GT(CountNear(roll, 0, 0, 480, 272, 30, 130, 60, kFlat), 100000)
      << "the movie's picture";
  EXPECT_EQ(Count(roll, 303, 7, 480, 22, White), Count(roll, 303, 30, 480, 45, White)) << "no MANUAL title";
  EXPECT_NE(FileBytes(run.Shot(kRollShot)), FileBytes(run.Shot(kRollLaterShot))) << "the roll moves on";
  EXPECT_GT(Lit(later, 16, 232, 480, 248), Lit(roll, 16, 232, 480, 248)) << "its bar grows";
}

namespace {

// Into the manual and CIRCLE on CREDIT as above; CROSS from the topics to the main menu.
constexpr char kManualCreditOnly[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "650-653 pad up\n"
    "750-753 pad circle\n"
    "1200-1203 pad up\n"
    "1230-1233 pad up\n"
    "1300-1303 pad circle\n"
    "1500-1503 pad cross\n";

}  // namespace

// A staff roll whose movie is missing, or is no movie, ends at once: the topic list comes back on
// CREDIT, and CROSS leaves as ever.
TEST(Headless, ManualCreditWithoutItsMovie) {
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "unplayable");
    DicerRun run(missing ? "manual_credit_missing" : "manual_credit_unplayable");
    const fs::path movie = run.DiscFile("PSP_GAME/USRDIR/dicer/pspdata/movie/dicer_stafroll.pmf");
    if (missing) fs::remove(movie);
    else std::ofstream(movie, std::ios::binary) << std::string(8192, 'x');
    const std::string log = run.Start(kManualCreditOnly, 1650, {}, "RETURN");
    const std::vector<std::string> lines = ManualLines(log);
    ASSERT_EQ(lines.size(), 4u) << log;
    EXPECT_EQ(lines[1], "dicer manual: page 13 part 0 start");
    ASSERT_EQ(lines[2].substr(0, 33), "dicer manual: page 13 part 0 end ") << lines[2];
    EXPECT_LE(std::stoi(lines[2].substr(33)), 5) << "it ends within its first frames";
    EXPECT_EQ(lines[3], "dicer manual: list 0 cursor 4");
    EXPECT_EQ(ModeLines(log).back(), "dicer: mode 0 netRole 0") << log;
  }
}

namespace {

// From the title's menu (RETURN): SINGLE MODE, CIRCLE on the main menu's BATTLE, START; the human
// then idles while the computer plays.
constexpr char kBattleScript[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "750-753 pad circle\n"
    "1160-1163 pad circle\n";
constexpr int kBattleFrames = 2490;  // vertical blanks
// Vertical blanks: the BATTLE menu, the countdown's fade-in, the countdown with the HUD, play after
// the computer's first face has landed in its square.
constexpr int kBattleMenuShot = 1150, kBattleFadeShot = 1190, kBattleHudShot = 1360, kBattleRightShot = 2480;

// The frame numbers of the per-frame digest lines, in order.
std::vector<int> DigestFrames(const std::string& log) {
  std::vector<int> frames;
  for (const std::string& line : LinesWith(log, "dicer: frame ")) {
    int f = -1;
    unsigned long long digest = 0;
    if (std::sscanf(line.c_str(), "dicer: frame %d digest %llx", &f, &digest) == 2) frames.push_back(f);
  }
  return frames;
}

}  // namespace

// BATTLE from the main menu against the computer: the menu, the first round's 150-frame countdown
// with its fade and the HUD, the play frames' digests and the computer's first face flying into its
// first square. (A whole round takes three minutes: the in-process round tests play it to its end.)
TEST(Headless, BattleAgainstCom) {
  DicerRun run("battle");
  const std::vector<int> shots = {kBattleMenuShot, kBattleFadeShot, kBattleHudShot, kBattleRightShot};
  const std::string log = run.Start(kBattleScript, kBattleFrames, shots, "RETURN");
  Keep(run, {{kBattleMenuShot, "40 BATTLE menu"}, {kBattleHudShot, "41 BATTLE play"}, {kBattleRightShot, "42 BATTLE face right"}});
  EXPECT_EQ(ModeLines(log), (std::vector<std::string>{"dicer: mode 10 netRole 0", "dicer: mode 0 netRole 0",
                                                       "dicer: mode 2 netRole 0"}))
      << log;
  ASSERT_EQ(LinesWith(log, "dicer: battle round 1 seed ").size(), 1u) << log;
  EXPECT_NE(log.find("replay 0 countdown 150 level 1 squares 4 4"), std::string::npos) << log;
  const std::vector<int> frames = DigestFrames(log);
  ASSERT_GT(frames.size(), 400u);
  for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], int(i)) << "one digest per play frame";
  const std::vector<std::string> rights = LinesWith(log, "dicer: battle right ");
  ASSERT_FALSE(rights.empty()) << log;
  int player = -1, face = 0, square = 0;
  ASSERT_EQ(std::sscanf(rights[0].c_str(), "dicer: battle right player %d face %d square %d", &player, &face, &square), 3);
  EXPECT_EQ(player, 1) << "the idle human wins nothing";
  EXPECT_EQ(square, 1);
  EXPECT_TRUE(face >= 1 && face <= 6) << face;
  EXPECT_TRUE(LinesWith(log, "dicer: battle end").empty()) << "the round's clock still runs";

  const Image menu = ReadPng(run.Shot(kBattleMenuShot));
  EXPECT_GT(Lit(menu, 320, 4, 480, 30), 60) << "the BATTLE caption";
  EXPECT_GT(Lit(menu, 170, 80, 190, 96), 20) << "the cursor mark on START";
  EXPECT_GT(Count(menu, 360, 60, 470, 220, [](const unsigned char* p) { return p[2] > p[0] + 40; }), 2000)
      << "the computer's panel";
  const Image fade = ReadPng(run.Shot(kBattleFadeShot));
  EXPECT_LT(Lit(fade, 60, 80, 420, 272), 100) << "the countdown fades in from black";
  const Image hud = ReadPng(run.Shot(kBattleHudShot));
  EXPECT_GT(Lit(hud, 60, 80, 420, 272), 10000) << "the dice field";
  EXPECT_GT(Lit(hud, 200, 4, 300, 40), 60) << "TIME and the round's clock";
  const Image right = ReadPng(run.Shot(kBattleRightShot));
  EXPECT_GT(Count(right, 441, 17, 463, 39, White), Count(hud, 441, 17, 463, 39, White) + 40)
      << "the won face in the computer's first square (x 452, y 28)";
}

// The same input on the same clock plays the same BATTLE: every play frame's digest and every
// round line of two runs agree.
TEST(Headless, BattleAgainstComRepeats) {
  constexpr int kFrames = 1640;  // vertical blanks: the menu, the countdown and 85 play frames
  std::vector<std::string> lines[2];
  for (int i = 0; i < 2; ++i) {
    DicerRun run("battle_repeat" + std::to_string(i));
    const std::string log = run.Start(kBattleScript, kFrames, {}, "RETURN");
    lines[i] = LinesWith(log, "dicer: frame ");
    for (const std::string& line : LinesWith(log, "dicer: battle ")) lines[i].push_back(line);
  }
  EXPECT_GT(lines[0].size(), 60u);
  EXPECT_EQ(lines[0], lines[1]);
}

// From the title's menu (RETURN): SINGLE MODE, RIGHT to WARS on the main menu, CIRCLE, the player
// count 5 kept, START; the human then idles against four computers.
constexpr char kWarsScript[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "700-703 pad right\n"
    "800-803 pad circle\n"
    "1250-1253 pad circle\n"
    "1300-1303 pad circle\n";
// Vertical blanks: five walkers and their effects fill the 3D frame memory from about play frame
// 300 on (a particle written past its room once broke the frame's records), most of all past
// vertical blank 3500, where a frame memory of the console's size ran short.
constexpr int kWarsFrames = 4200;
// Vertical blanks: the WARS menu, the round intro (labels over the walkers), play with the HUD.
constexpr int kWarsMenuShot = 1240, kWarsIntroShot = 1400, kWarsPlayShot = 2290;

// WARS from the main menu against four computers: the menu, the intro and play; the play frames'
// digests, every frame drawn whole, and the lines of attacks that the idle human receives. (A whole
// match takes several three-minute rounds: the in-process round tests play it to its winner.)
TEST(Headless, WarsAgainstCom) {
  DicerRun run("wars");
  const std::string log = run.Start(kWarsScript, kWarsFrames, {kWarsMenuShot, kWarsIntroShot, kWarsPlayShot}, "RETURN");
  Keep(run, {{kWarsMenuShot, "50 WARS menu"}, {kWarsIntroShot, "51 WARS intro"}, {kWarsPlayShot, "52 WARS play"}});
  EXPECT_EQ(ModeLines(log), (std::vector<std::string>{"dicer: mode 10 netRole 0", "dicer: mode 0 netRole 0",
                                                       "dicer: mode 3 netRole 0"}))
      << log;
  ASSERT_EQ(LinesWith(log, "dicer: wars round 1 players 5 speed 2").size(), 1u) << log;
  const std::vector<int> frames = DigestFrames(log);
  ASSERT_GT(frames.size(), 500u) << log;
  // The 3D package logs each frame whose memory refused a record or a segment: what that frame
  // left out (an effect, a walker's part) was never drawn.
  EXPECT_EQ(LinesWith(log, "qmx frame memory exhausted").size(), 0u) << "every effect of the five players drawn";
  for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], int(i)) << "one digest per play frame";

  const Image menu = ReadPng(run.Shot(kWarsMenuShot));
  EXPECT_GT(Lit(menu, 320, 4, 480, 30), 60) << "the WARS caption";
  EXPECT_GT(Lit(menu, 150, 160, 320, 176), 60) << "PLAYERS 5";
  const Image intro = ReadPng(run.Shot(kWarsIntroShot));
  EXPECT_GT(Lit(intro, 60, 60, 420, 272), 1000) << "the field fading in";
  const Image play = ReadPng(run.Shot(kWarsPlayShot));
  EXPECT_GT(Lit(play, 60, 80, 420, 272), 10000) << "the dice field";
}

// The same input on the same clock plays the same WARS round.
TEST(Headless, WarsAgainstComRepeats) {
  constexpr int kFrames = 2000;  // vertical blanks: the menu, the intro and some 170 play frames
  std::vector<std::string> lines[2];
  for (int i = 0; i < 2; ++i) {
    DicerRun run("wars_repeat" + std::to_string(i));
    const std::string log = run.Start(kWarsScript, kFrames, {}, "RETURN");
    lines[i] = LinesWith(log, "dicer: frame ");
    for (const std::string& line : LinesWith(log, "dicer: wars ")) lines[i].push_back(line);
  }
  EXPECT_GT(lines[0].size(), 150u);
  EXPECT_EQ(lines[0], lines[1]);
}

namespace {

// From the title's menu (RETURN) into the manual as above; GAME MODE, WARS watched through its
// five parts back to the list (CIRCLE on the way does nothing); CROSS to the topics, CROSS to the
// main menu.
constexpr char kManualWars[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "650-653 pad up\n"
    "750-753 pad circle\n"
    "1200-1203 pad down\n"
    "1300-1303 pad circle\n"
    "1450-1453 pad down\n"
    "1480-1483 pad down\n"
    "1520-1523 pad circle\n"
    "3000-3003 pad circle\n"
    "15700-15703 pad cross\n"
    "15900-15903 pad cross\n";
constexpr int kManualWarsFrames = 16000;  // vertical blanks
// Vertical blanks: WARS's first part with the gauges' pointer shown, half a second later with it
// hidden, its fourth part.
constexpr int kWarsShot = 2200, kWarsMarkGoneShot = 2230, kWarsLateShot = 12000;

// The same way to PUZZLE (UP twice, over EXIT), watched through its two parts back to the list (CIRCLE on the way does
// nothing); CROSS, CROSS.
constexpr char kManualPuzzle[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "650-653 pad up\n"
    "750-753 pad circle\n"
    "1200-1203 pad down\n"
    "1300-1303 pad circle\n"
    "1450-1453 pad up\n"
    "1480-1483 pad up\n"
    "1520-1523 pad circle\n"
    "4000-4003 pad circle\n"
    "9700-9703 pad cross\n"
    "9900-9903 pad cross\n";
constexpr int kManualPuzzleFrames = 10000;  // vertical blanks
constexpr int kPuzzleShot = 2500;           // vertical blanks: PUZZLE's first part

// The same way to TRIAL (the list's first row), watched through its three parts back to the list
// (CIRCLE on the way does nothing); CROSS, CROSS.
constexpr char kManualTrial[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "650-653 pad up\n"
    "750-753 pad circle\n"
    "1200-1203 pad down\n"
    "1300-1303 pad circle\n"
    "1450-1453 pad circle\n"
    "8000-8003 pad circle\n"
    "16100-16103 pad cross\n"
    "16300-16303 pad cross\n";
constexpr int kManualTrialFrames = 16400;  // vertical blanks
constexpr int kTrialPageShot = 4000;        // vertical blanks: TRIAL's first part

// The same way to BATTLE (one DOWN), watched through its two parts back to the list; CROSS, CROSS.
constexpr char kManualBattle[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "650-653 pad up\n"
    "750-753 pad circle\n"
    "1200-1203 pad down\n"
    "1300-1303 pad circle\n"
    "1450-1453 pad down\n"
    "1520-1523 pad circle\n"
    "11000-11003 pad cross\n"
    "11200-11203 pad cross\n";
constexpr int kManualBattleFrames = 11300;  // vertical blanks
constexpr int kBattleShot = 2500;           // vertical blanks: BATTLE's first part

bool BlueWindowAt(const Image& page, int x, int y) {
  const unsigned char* p = page.At(x, y);
  return p[2] > 150 && p[2] > p[0] + 80 && p[2] > p[1] + 80;
}

}  // namespace

// WARS plays its parts by itself and comes back to its own row; CIRCLE does nothing on the way.
// It shows its five walkers, each in its colour, the life gauges top left and the blinking pointer at them.
TEST(Headless, ManualGameModePages) {
  DicerRun run("manual_wars");
  const std::vector<int> shots = {kWarsShot, kWarsMarkGoneShot, kWarsLateShot};
  const std::string log = run.Start(kManualWars, kManualWarsFrames, shots, "RETURN");
  EXPECT_EQ(ManualLines(log), (std::vector<std::string>{
                                  "dicer manual: list 0 cursor 0",
                                  "dicer manual: list 2 cursor 0",
                                  "dicer manual: page 7 part 0 start",
                                  "dicer manual: page 7 part 0 end 4200",
                                  "dicer manual: page 7 part 1 start",
                                  "dicer manual: page 7 part 1 end 1800",
                                  "dicer manual: page 7 part 2 start",
                                  "dicer manual: page 7 part 2 end 3000",
                                  "dicer manual: page 7 part 3 start",
                                  "dicer manual: page 7 part 3 end 3600",
                                  "dicer manual: page 7 part 4 start",
                                  "dicer manual: page 7 part 4 end 1200",
                                  "dicer manual: list 2 cursor 2",
                                  "dicer manual: list 0 cursor 1",
                              }))
      << log;
  EXPECT_EQ(ModeLines(log).back(), "dicer: mode 0 netRole 0");
  EXPECT_TRUE(LinesWith(log, "GE: ").empty()) << "every frame drawn whole";

  const auto background = [](const unsigned char* p) { return Near(p, 25, 25, 51, kFlat); };
  // Walkers 0, 1, 3 and 4 in their own colours (walker 2's green is too near the floor's).
  const std::function<bool(const unsigned char*)> bodies[4] = {
      [](const unsigned char* p) { return p[0] > 150 && p[1] < 70 && p[2] < 70; },
      [](const unsigned char* p) { return p[2] > 150 && p[0] < 90 && p[1] < 140; },
      [](const unsigned char* p) { return p[0] > 170 && p[1] > 90 && p[1] < 170 && p[2] > 130; },
      [](const unsigned char* p) { return p[0] > 170 && p[1] > 150 && p[2] < 80; }};
  for (int shot : {kWarsShot, kWarsLateShot}) {
    SCOPED_TRACE(shot);
    const Image page = ReadPng(run.Shot(shot));
    EXPECT_TRUE(BlueWindowAt(page, 204, 236)) << "the blue text window";
    EXPECT_GT(CountNear(page, 312, 35, 460, 45, 207, 207, 64, kFlat), 8) << "WARS MODE";
    EXPECT_GT(Count(page, 8, 8, 96, 96, [&](const unsigned char* p) { return !background(p); }), 3000) << "the gauges";
    for (int i = 0; i < 4; ++i) EXPECT_GT(Count(page, 0, 0, 480, 272, bodies[i]), 100) << "walker colour " << i;
  }
  const Image shown = ReadPng(run.Shot(kWarsShot)), gone = ReadPng(run.Shot(kWarsMarkGoneShot));
  EXPECT_GT(Lit(shown, 96, 4, 128, 36), 200) << "the pointer at the gauges";
  EXPECT_EQ(Lit(gone, 96, 4, 128, 36), 0) << "the pointer blinks";
}

// PUZZLE plays its two stages by itself and comes back to its own row; its window sits top left.
TEST(Headless, ManualPuzzlePage) {
  DicerRun run("manual_puzzle");
  const std::string log = run.Start(kManualPuzzle, kManualPuzzleFrames, {kPuzzleShot}, "RETURN");
  EXPECT_EQ(ManualLines(log), (std::vector<std::string>{
                                  "dicer manual: list 0 cursor 0",
                                  "dicer manual: list 2 cursor 0",
                                  "dicer manual: page 8 part 0 start",
                                  "dicer manual: page 8 part 0 end 2600",
                                  "dicer manual: page 8 part 1 start",
                                  "dicer manual: page 8 part 1 end 3500",
                                  "dicer manual: list 2 cursor 3",
                                  "dicer manual: list 0 cursor 1",
                              }))
      << log;
  EXPECT_EQ(ModeLines(log).back(), "dicer: mode 0 netRole 0");
  const Image page = ReadPng(run.Shot(kPuzzleShot));
  EXPECT_TRUE(BlueWindowAt(page, 20, 40)) << "PUZZLE's window";
  EXPECT_FALSE(BlueWindowAt(page, 204, 236)) << "not the lower one";
}

// From the title's menu (RETURN) into the manual; TECHNICS (DOWN twice), SEVEN; CIRCLE every 100
// vertical blanks from `from` to `until` (a press before a part finishes does nothing); then CROSS
// `cross` and 200 later CROSS again.
std::string ManualTechnicsScript(int from, int until, int cross) {
  std::string script =
      "answer message yes\n"
      "300-303 pad circle\n"
      "650-653 pad up\n"
      "750-753 pad circle\n"
      "1200-1203 pad down\n"
      "1250-1253 pad down\n"
      "1350-1353 pad circle\n"
      "1570-1573 pad circle\n";
  for (int f = from; f <= until; f += 100) script += std::to_string(f) + "-" + std::to_string(f + 3) + " pad circle\n";
  script += std::to_string(cross) + "-" + std::to_string(cross + 3) + " pad cross\n";
  script += std::to_string(cross + 200) + "-" + std::to_string(cross + 203) + " pad cross\n";
  return script;
}

// TECHNICS: SEVEN's first part passes to its second at 1200 without input, CIRCLE takes SEVEN's
// finished parts on and then to SLIDE, whose first part passes on by itself at 5400, and SLIDE's
// end brings the list back on its row; CROSS leaves for the topics on TECHNICS.
TEST(Headless, ManualTechnicsPages) {
  DicerRun run("manual_technics");
  // The last CIRCLE comes just after SLIDE's second part has finished.
  const std::string log = run.Start(ManualTechnicsScript(3000, 15700, 16000), 16300, {}, "RETURN");
  EXPECT_EQ(ManualLines(log), (std::vector<std::string>{
                                  "dicer manual: list 0 cursor 0",
                                  "dicer manual: list 3 cursor 0",
                                  "dicer manual: page 9 part 0 start",
                                  "dicer manual: page 9 part 0 end 1200",
                                  "dicer manual: page 9 part 1 start",
                                  "dicer manual: page 9 part 1 end 1800",
                                  "dicer manual: page 9 part 2 start",
                                  "dicer manual: page 9 part 2 end 2400",
                                  "dicer manual: page 10 part 0 start",
                                  "dicer manual: page 10 part 0 end 5400",
                                  "dicer manual: page 10 part 1 start",
                                  "dicer manual: page 10 part 1 end 3000",
                                  "dicer manual: list 3 cursor 1",
                                  "dicer manual: list 0 cursor 2",
                              }))
      << log;
  EXPECT_EQ(ModeLines(log).back(), "dicer: mode 0 netRole 0");
}

// TRIAL plays its three parts by itself and comes back to its own row; its window sits at the
// bottom.
TEST(Headless, ManualTrialPage) {
  DicerRun run("manual_trial");
  const std::string log = run.Start(kManualTrial, kManualTrialFrames, {kTrialPageShot}, "RETURN");
  EXPECT_EQ(ManualLines(log), (std::vector<std::string>{
                                  "dicer manual: list 0 cursor 0",
                                  "dicer manual: list 2 cursor 0",
                                  "dicer manual: page 5 part 0 start",
                                  "dicer manual: page 5 part 0 end 2800",
                                  "dicer manual: page 5 part 1 start",
                                  "dicer manual: page 5 part 1 end 6000",
                                  "dicer manual: page 5 part 2 start",
                                  "dicer manual: page 5 part 2 end 4800",
                                  "dicer manual: list 2 cursor 0",
                                  "dicer manual: list 0 cursor 1",
                              }))
      << log;
  EXPECT_EQ(ModeLines(log).back(), "dicer: mode 0 netRole 0");
  EXPECT_TRUE(LinesWith(log, "calcSCRIPT end!!").empty()) << "no part read past its codes";
  const Image page = ReadPng(run.Shot(kTrialPageShot));
  EXPECT_TRUE(BlueWindowAt(page, 204, 236)) << "TRIAL's window";
  EXPECT_FALSE(BlueWindowAt(page, 20, 40)) << "not the upper one";
}

// BATTLE plays its two parts by itself and comes back to its own row, its two "INFO" labels over
// the squares of face rights and its titles bottom left.
TEST(Headless, ManualBattlePage) {
  DicerRun run("manual_battle");
  const std::string log = run.Start(kManualBattle, kManualBattleFrames, {kBattleShot}, "RETURN");
  EXPECT_EQ(ManualLines(log), (std::vector<std::string>{
                                  "dicer manual: list 0 cursor 0",
                                  "dicer manual: list 2 cursor 0",
                                  "dicer manual: page 6 part 0 start",
                                  "dicer manual: page 6 part 0 end 6600",
                                  "dicer manual: page 6 part 1 start",
                                  "dicer manual: page 6 part 1 end 2400",
                                  "dicer manual: list 2 cursor 1",
                                  "dicer manual: list 0 cursor 1",
                              }))
      << log;
  EXPECT_EQ(ModeLines(log).back(), "dicer: mode 0 netRole 0");
  const Image page = ReadPng(run.Shot(kBattleShot));
  const auto grey = [](const unsigned char* p) { return Near(p, 224, 224, 224, kFlat); };
  for (int x : {26, 424}) EXPECT_GE(Count(page, x, 51, x + 40, 56, grey), 8) << "INFO at " << x;
  EXPECT_GT(Count(page, 22, 219, 200, 234, White), 30) << "MANUAL";
  EXPECT_GT(CountNear(page, 17, 247, 200, 256, 207, 207, 64, kFlat), 8)
      << "BATTLE MODE";
  EXPECT_TRUE(BlueWindowAt(page, 204, 236)) << "the text window";
}

namespace {

// From the title's menu (RETURN): SINGLE MODE, the main menu LEFT to TRIAL, CIRCLE; in the TRIAL
// menu three steps down to REPLAY, CIRCLE; on the list CIRCLE on the first demonstration, and
// CIRCLE a while into it skips it; back on the list RIGHT to the second, CIRCLE.
constexpr char kTrialDemoScript[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "650-653 pad left\n"
    "750-753 pad circle\n"
    "1150-1153 pad down\n"
    "1180-1183 pad down\n"
    "1210-1213 pad down\n"
    "1250-1253 pad circle\n"
    "1400-1403 pad circle\n"
    "3100-3103 pad circle\n"
    "3300-3303 pad right\n"
    "3350-3353 pad circle\n";
constexpr int kTrialDemoFrames = 4500;  // vertical blanks
constexpr int kDemoShots[] = {3000, 3024};  // vertical blanks: the demonstration plays, DEMO blinking
constexpr int kSecondDemoShot = 4450;       // vertical blanks: the second, a round of two, plays

}  // namespace

// The first demonstration from the replay list: its round starts with its seed as play kind 16,
// the slow-motion caption and DEMO show while its links add up, CIRCLE skips it and the list comes
// back without a result screen. (That it plays its 10,800 frames to the score its header stores
// is shown in-process, TrialDemos.*, through the same game loop.)
TEST(Headless, TrialDemo) {
  DicerRun run("trial_demo");
  const std::string all = run.Start(kTrialDemoScript, kTrialDemoFrames, {kDemoShots[0], kDemoShots[1], kSecondDemoShot}, "RETURN");
  Keep(run, {{kDemoShots[0], "35 TRIAL demonstration"}});
  EXPECT_EQ(LinesWith(all, "dicer: round mode 1 playKind 16 seed 3514").size(), 1u) << all;
  const std::size_t second = all.find("dicer: round mode 1 playKind 16 seed 2907");
  ASSERT_NE(second, std::string::npos) << "the second demonstration:\n" << all;
  const std::string log = all.substr(0, second);
  EXPECT_FALSE(LinesWith(log, "dicer: trial link player 0 ").empty()) << "the demonstration links dice:\n" << log;
  ExpectLinksAddUp(log);
  EXPECT_TRUE(LinesWith(log, "dicer: trial end ").empty()) << "skipped before its clock ran out:\n" << log;
  EXPECT_TRUE(LinesWith(log, "dicer: trial result ").empty()) << "no result screen";
  const std::vector<std::string> menus = LinesWith(log, "dicer: trial menu sub-screen ");
  ASSERT_FALSE(menus.empty());
  EXPECT_EQ(menus.back(), "dicer: trial menu sub-screen 2") << "back on the list:\n" << log;
  int demo = 0;
  for (int shot : kDemoShots) demo = std::max(demo, Lit(ReadPng(run.Shot(shot)), 355, 195, 470, 250));
  EXPECT_GT(demo, 40) << "DEMO and SKIP with the circle icon";
  // The caption's alpha pulses: white text right of the light pillars, in one of the two shots.
  int caption = 0;
  for (int shot : kDemoShots) caption = std::max(caption, Lit(ReadPng(run.Shot(shot)), 290, 6, 352, 26));
  EXPECT_GT(caption, 30) << "the slow-motion caption";
  // Its clock counts its 10,800 frames at 60 a second: from one minute it reads "2:48", four
  // characters, where three minutes at 30 a second would read "03:00'00" on to x 470.
  const Image shot = ReadPng(run.Shot(kDemoShots[0]));
  EXPECT_GT(Lit(shot, 360, 28, 420, 44), 40) << "the clock";
  EXPECT_LT(Lit(shot, 424, 28, 470, 44), 5) << "a short clock";

  // Two players on one console: both walkers (ROSSI red, AZUL blue) and the second player's
  // TOTAL and SCORE panel on the right.
  const Image two = ReadPng(run.Shot(kSecondDemoShot));
  EXPECT_GT(Count(two, 0, 0, 480, 272, [](const unsigned char* p) { return p[0] > 150 && p[1] < 70 && p[2] < 70; }), 100) << "red";
  EXPECT_GT(Count(two, 60, 50, 420, 272, [](const unsigned char* p) { return p[2] > 150 && p[0] < 90 && p[1] < 140; }), 100) << "blue";
  EXPECT_GT(Lit(two, 405, 155, 480, 225), 60) << "player 2's SCORE and TOTAL";
  EXPECT_FALSE(LinesWith(all.substr(second), "dicer: trial link player 1 ").empty()) << "the second walker links dice";
}
