// The installed cube puzzle run headless on a copy of the built disc: input scripts drive it
// through the title menu, the mode choice and a stage to its game over, and out through EXTRA and
// OFFICIAL SITE; screenshots are probed at named places, the log and the hand-over argument read.
#include <cstdlib>

#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/tests/headless_run.h"

namespace {

using namespace cubist_headless;

// The runs below start with "RETURN", which skips the opening movie, so that their frame numbers
// do not depend on its length, on an empty Memory Stick whose "no save data" question they answer.
// The road to the first stage and through its game over: SINGLE MODE, the stage-mode box, the
// stage-mode screen's title row, the mode menu's START, a step to the second column (a normal cube
// at the front), a mark on the player's cell, a step back, the capture when the front row rests
// on the mark, then waiting at the front edge until the lost row takes the player.
const char kToGameOver[] =
    "answer message yes\n"
    "200-203 pad circle\n"
    "420-423 pad circle\n"
    "580-583 pad circle\n"
    "660-663 pad circle\n"
    "1042-1049 pad left\n"
    "1052-1055 pad circle\n"
    "1058-1096 pad down\n"
    "1256-1259 pad circle\n"
    "1276-2646 pad down\n";

constexpr char kLauncherLine[] =
    "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"";

}  // namespace

TEST(Headless, TitleStageAndExtra) {
  ModuleRun run(kModule, "extra");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  // After the game the mode menu: CROSS leaves it for the stage-mode screen, CROSS there for the
  // mode choice, CROSS there for the top menu, then EXTRA.
  const std::string script = std::string(kToGameOver) +
                             "3436-3439 pad cross\n"
                             "3536-3539 pad cross\n"
                             "3636-3639 pad cross\n"
                             "3736-3739 pad down\n"
                             "3836-3839 pad down\n"
                             "3936-3939 pad circle\n";
  const std::string log = run.Start(script, 4736, {190, 400, 810, 1346, 2446, 3096, 3400, 3620}, "RETURN");

  ExpectTitle(ReadPng(run.Shot(190)));
  ExpectModeBoxes(ReadPng(run.Shot(400)));
  ExpectFirstStage(ReadPng(run.Shot(810)));
  ExpectCaptured(ReadPng(run.Shot(1346)));
  ExpectGameOverCaption(ReadPng(run.Shot(2446)));
  ExpectResult(ReadPng(run.Shot(3096)));
  const Image modeMenu = ReadPng(run.Shot(3400));
  EXPECT_TRUE(BarOnRow(modeMenu, 0)) << "back on the stage-mode mode menu's START";
  EXPECT_GT(Blue(modeMenu, 16, 136, 464, 144), 400) << "with its lower panel";
  EXPECT_GT(Blue(ReadPng(run.Shot(3620)), 16, 160, 232, 168), 400) << "QUIT: back to the mode choice";

  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;
  EXPECT_NE(log.find("[--argument] []"), std::string::npos) << "one empty word:\n" << log;
  EXPECT_NE(log.find("[--headless]"), std::string::npos) << "the host options travel:\n" << log;
}

TEST(Headless, ReturnComesBackToTitle) {
  ModuleRun run(kModule, "return");
  const std::string log = run.Start("answer message yes\n", 200, {172}, "RETURN");
  ExpectTitle(ReadPng(run.Shot(172)));
}

TEST(Headless, OfficialSiteHandsOverWithOwnPath) {
  ModuleRun run(kModule, "site");
  fs::remove(run.dir() / "disc/PSP_GAME/USRDIR/basic/htmlviewer.prx");  // first a disc without the viewer
  const char script[] =
      "answer message yes\n"
      "200-203 pad up\n"
      "300-303 pad circle\n";
  const std::string absent = run.Start(script, 900, {}, "RETURN");
  EXPECT_NE(absent.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx argument "
                        "\"disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx\" (no module installed there)"),
            std::string::npos)
      << absent;
  run.StandIn("basic/htmlviewer.prx", "viewer stand-in");
  std::vector<int> shots;
  for (int f = 300; f < 900; ++f) shots.push_back(f);
  const std::string log = run.Start(script, 900, shots, "RETURN");
  EXPECT_NE(log.find("viewer stand-in started with:"), std::string::npos) << log;
  EXPECT_NE(log.find("[--argument] [disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx]"), std::string::npos)
      << log;
  // The last screenshot before the viewer replaced the module shows the held loading picture: its
  // dark green ground and its white caption.
  const int last = run.LastShot(shots);
  ASSERT_GT(last, 0) << log;
  const Image held = ReadPng(run.Shot(last));
  const auto ground = [](const unsigned char* p) { return p[0] == 10 && p[1] == 40 && p[2] == 30; };
  EXPECT_GT(Count(held, 0, 0, 480, 272, ground), 100000) << "the picture's ground, frame " << last;
  EXPECT_GT(Lit(held, 60, 110, 420, 150), 400) << "OFFICIAL SITE";
}

TEST(Headless, MultiPlayCursor) {
  ModuleRun run(kModule, "multi");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  // Opened on MULTI MODE; UP wraps to EXTRA (OFFICIAL SITE and SINGLE MODE cannot be reached);
  // DOWN comes back to MULTI MODE, DOWN again to EXTRA, which is confirmed. The opening movie
  // plays first (three seconds, 180 vertical blanks).
  const char script[] =
      "380-383 pad up\n"
      "440-443 pad down\n"
      "500-503 pad down\n"
      "560-563 pad circle\n";
  const std::string log = run.Start(script, 1180, {330, 410, 470}, "MULTI PLAY");
  const Image opened = ReadPng(run.Shot(330)), up = ReadPng(run.Shot(410)), down = ReadPng(run.Shot(470));
  EXPECT_TRUE(BarOnRow(opened, 1) && !BarOnRow(opened, 0)) << "opened on MULTI MODE";
  EXPECT_TRUE(BarOnRow(up, 2) && !BarOnRow(up, 3)) << "UP wraps to EXTRA, not OFFICIAL SITE";
  EXPECT_TRUE(BarOnRow(down, 1) && !BarOnRow(down, 0)) << "DOWN wraps to MULTI MODE";
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  EXPECT_EQ(log.find("save message"), std::string::npos) << "no load was tried:\n" << log;
  EXPECT_FALSE(fs::exists(run.dir() / "ms/PSP/SAVEDATA")) << "nothing saved on leaving";
}

// EXTRA hands over to the demo disc's launcher, which goes on along the console's timeline: the
// cube puzzle's screenshot is not overwritten, its pad events do not reach the launcher, the
// launcher's question takes the script's answer, its pad event fires at its console frame, and the
// run ends at the console's frame of --frames.
TEST(Headless, ExtraHandsOverToTheLauncherOnTheConsolesTimeline) {
  ModuleRun run(kModule, "timeline");
  const char script[] =
      "380-383 pad up\n"
      "440-443 pad down\n"
      "500-503 pad down\n"
      "560-563 pad circle\n"
      "answer message yes\n"  // the launcher's question on a Memory Stick without its data
      "1100-1103 pad down\n";
  const std::string log = run.Start(script, 1200, {470, 1090, 1160, 1200, 1201}, "MULTI PLAY");
  ASSERT_NE(log.find(kLauncherLine), std::string::npos) << log;
  ASSERT_NE(log.find("Enter topmenu"), std::string::npos) << log;

  const Image cube = ReadPng(run.Shot(470));
  EXPECT_TRUE(BarOnRow(cube, 1) && !BarOnRow(cube, 0)) << "still the cube puzzle's MULTI MODE";

  // The carousel at rest on its first panel, the next panel's edge below row 263; after DOWN the
  // next panel fills the screen.
  const Image before = ReadPng(run.Shot(1090)), after = ReadPng(run.Shot(1160));
  const auto same = [](const Image& a, int ax, int ay, const Image& b, int bx, int by) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(a.At(ax, ay)[c] - b.At(bx, by)[c]);
    return d <= 24;
  };
  // Probed right of the panels' scenes, where each panel shows its own colour.
  const unsigned char* first = before.At(450, 100);
  EXPECT_TRUE(first[0] > 100 && first[1] < 60 && first[2] < 60) << "the first panel is the red of slot 0";
  EXPECT_FALSE(same(before, 450, 100, before, 450, 264)) << "another panel below";
  EXPECT_TRUE(same(after, 450, 100, before, 450, 264)) << "DOWN at frame 1100 brought the next panel";
  EXPECT_FALSE(same(after, 450, 100, before, 450, 100));

  EXPECT_TRUE(fs::exists(run.Shot(1200)));
  EXPECT_FALSE(fs::exists(run.Shot(1201))) << "the run ends at the console's frame 1200";
}

TEST(Headless, ScriptRunTwiceGivesEqualPictures) {
  ModuleRun first(kModule, "twice1"), second(kModule, "twice2");
  const std::string script = "answer message yes\n200-203 pad circle\n420-423 pad circle\n800-803 pad circle\n";
  first.Start(script, 1000, {300, 600, 900}, "RETURN");
  second.Start(script, 1000, {300, 600, 900}, "RETURN");
  for (int frame : {300, 600, 900}) {
    const Image a = ReadPng(first.Shot(frame)), b = ReadPng(second.Shot(frame));
    ASSERT_FALSE(a.rgba.empty());
    EXPECT_EQ(a.rgba, b.rgba) << "frame " << frame;
  }
}

// Stage 1 (kind 0, theme 5) on the road above: cyan "CUBIST_cube6" cubes on the yellow
// "CUBIST_fl06" floor, the blue panel under the figure after MARK, a red one after CAPTURE, the
// followed figure near the middle and the near row's translucent copy (cube over floor).
TEST(Headless, StageShowsCubesAndFigure) {
  ModuleRun run(kModule, "stage3d");
  const std::string log = run.Start(kToGameOver, 1304, {1060, 1084, 1294}, "RETURN");
  const Image marked = ReadPng(run.Shot(1060)), walking = ReadPng(run.Shot(1084)), captured = ReadPng(run.Shot(1294));
  ASSERT_FALSE(walking.rgba.empty()) << log;
  const auto cyan = [](const unsigned char* p) { return p[1] > 150 && p[2] > 150 && p[0] < 80 && std::abs(p[1] - p[2]) < 40; };
  const auto yellow = [](const unsigned char* p) {
    return p[0] > 120 && p[1] > 120 && p[2] < 90 && std::abs(p[0] - p[1]) < 40;
  };
  const auto blend = [](const unsigned char* p) {
    return p[0] > 60 && p[0] < 150 && p[1] > 150 && p[2] > 90 && p[2] < 200 && p[1] - p[2] > 30;
  };
  const auto figure = [](const unsigned char* p) { return p[0] > 150 && p[1] > 90 && p[1] < 170 && p[2] < 140 && p[0] - p[1] > 50; };
  EXPECT_GT(Count(walking, 0, 0, 480, 272, cyan), 2000) << "lit cube faces in the theme's cube colour";
  EXPECT_GT(Count(walking, 0, 0, 480, 272, yellow), 5000) << "the floor in the theme's floor colour";
  EXPECT_GT(Count(walking, 0, 0, 480, 272, blend), 500) << "the near row drawn translucent over the floor";
  long sumX = 0;
  int figurePixels = 0;
  for (int y = 0; y < walking.height; ++y)
    for (int x = 0; x < walking.width; ++x)
      if (figure(walking.At(x, y))) {
        sumX += x;
        ++figurePixels;
      }
  ASSERT_GT(figurePixels, 150) << "the figure (70 units tall)";
  EXPECT_NEAR(double(sumX) / figurePixels, 240, 60) << "the camera follows the figure";
  EXPECT_GT(Blue(marked, 180, 180, 330, 272), 500) << "the blue panel under the figure after MARK";
  EXPECT_GT(Count(captured, 160, 40, 340, 200, [](const unsigned char* p) { return p[0] > 110 && p[1] < 60 && p[2] < 60; }), 150)
      << "a red mark after CAPTURE";
}

namespace {

std::int32_t WordAt(const std::string& bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return std::int32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char kSaveFile[] = "ms/PSP/SAVEDATA/QRTZ40029/DATA.BIN";

}  // namespace

// The road's game (100 points, one capture) is saved after its game over; a second start with
// "RETURN" loads it without a question, and the stage-mode records list shows its score.
TEST(Headless, SaveAfterStageGame) {
  ModuleRun run(kModule, "saved");
  const std::string first = run.Start(kToGameOver, 3400, {3400}, "RETURN");
  EXPECT_NE(first.find("save message: CUBIST\nのセーブデータがありません。\nこのままゲームを開始しますか？"),
            std::string::npos)
      << first;
  const std::string data = ReadFile(run.dir() / kSaveFile);
  ASSERT_EQ(data.size(), 5824u) << first;
  const struct {
    std::size_t at;
    std::int32_t value;
  } kWords[] = {{0, 0}, {4, 0}, {8, 2}, {12, 3}, {16, 1}, {20, 4}, {24, 4}, {40, 1}, {52, 1},
                {864, 100}, {868, 0}, {1664, 0}, {2464, 0}, {2864, 0}};
  for (const auto& w : kWords) EXPECT_EQ(WordAt(data, w.at), w.value) << "byte " << w.at;
  EXPECT_EQ(WordAt(data, 2064), int(CubistIntelligence(100, 1, 0))) << "the intelligence of 100 points";
  for (std::size_t at = 3264; at < 3664; at += 4) EXPECT_EQ(WordAt(data, at), 3) << "Survival stage at " << at;
  const Image back = ReadPng(run.Shot(3400));
  EXPECT_TRUE(BarOnRow(back, 0)) << "the returning player is on the stage-mode mode menu";

  // Again: SINGLE MODE, the stage-mode box, DOWN to SCORE.
  const std::string second =
      run.Start("200-203 pad circle\n420-423 pad circle\n580-583 pad down\n", 640, {630}, "RETURN");
  EXPECT_EQ(second.find("save message"), std::string::npos) << "loaded without a question:\n" << second;
  const Image list = ReadPng(run.Shot(630));
  EXPECT_GT(Lit(list, 298, 164, 336, 184), 20) << "the score's three digits in the first row";
  EXPECT_EQ(Lit(list, 226, 164, 296, 184), 0) << "no leading zeros";
  EXPECT_EQ(Lit(list, 20, 186, 460, 250), 0) << "one record only";
}

// With Auto Save off (MEMORY STICK, Auto Save, RIGHT) leaving through EXTRA saves nothing; with it
// on, the same road saves.
TEST(Headless, AutoSaveOffWritesNothing) {
  for (const bool off : {true, false}) {
    ModuleRun run(kModule, off ? "autosave_off" : "autosave_on");
    run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
    const std::string script = std::string("answer message yes\n") +
                               "200-203 pad circle\n420-423 pad circle\n580-583 pad circle\n"
                               "700-703 pad down\n760-763 pad down\n820-823 pad down\n880-883 pad down\n"
                               "940-943 pad circle\n1000-1003 pad down\n1060-1063 pad down\n" +
                               (off ? "1120-1123 pad right\n" : "") +
                               "1180-1183 pad cross\n1240-1243 pad cross\n1340-1343 pad cross\n"
                               "1440-1443 pad cross\n1540-1543 pad down\n1600-1603 pad down\n"
                               "1660-1663 pad circle\n";
    const std::string log = run.Start(script, 2000, {1150}, "RETURN");
    EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;
    EXPECT_GT(Red(ReadPng(run.Shot(1150)), 16, 180, 160, 200), 40) << "Auto Save lit under the cursor";
    EXPECT_EQ(fs::exists(run.dir() / kSaveFile), !off) << (off ? "Auto Save off" : "Auto Save on");
  }
}
