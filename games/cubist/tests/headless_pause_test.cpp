// The installed cube puzzle run headless for its pause screen, its opening movie and its sound:
// a stage paused, its camera and keys changed, restarted and left; the opening played, cut short
// and skipped; the title music and the cursor cue found in the WAV the run writes.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "games/cubist/tests/headless_run.h"

namespace {

using namespace cubist_headless;

// Pixels outside the pause window (160..328, 72..200) and its "PAUSE" line that differ.
int SceneDifference(const Image& a, const Image& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (x >= 130 && x < 350 && y >= 50 && y < 232) continue;
      n += std::memcmp(a.At(x, y), b.At(x, y), 3) != 0 ? 1 : 0;
    }
  return n;
}

// The pause panel (interface part 20 tinted blue) below the main list.
int PanelBlue(const Image& i) {
  return Count(i, 176, 180, 312, 190,
               [](const unsigned char* p) { return p[2] > 60 && p[0] < 30 && p[1] < 30; });
}

// Bright blue pixels inside a panel tinted blue: text painted on the panel's picture (the
// screen's own labels are white or red, its panels a dark blue).
int PanelText(const Image& i, int x0, int y0, int x1, int y1) { return Blue(i, x0, y0, x1, y1); }

TEST(Headless, PauseRestartAndExit) {
  ModuleRun run(kModule, "pause");
  // Into stage 1 through the stage-mode screen and the mode menu's START; START pauses; CAMERA
  // from its default "2" to "3"; KEY CONFIG to B, C and D; CROSS twice resumes.
  // START again, RESTART, YES; in the restarted stage START, EXIT, YES, back to the mode menu.
  const char script[] =
      "answer message yes\n"
      "200-203 pad circle\n"
      "420-423 pad circle\n"
      "580-583 pad circle\n"
      "660-663 pad circle\n"
      "1110-1113 pad start\n"
      "1170-1173 pad circle\n"
      "1190-1193 pad down\n"
      "1230-1233 pad circle\n"
      "1250-1253 pad down\n"
      "1270-1273 pad circle\n"
      "1290-1293 pad right\n"
      "1310-1313 pad right\n"
      "1330-1333 pad right\n"
      "1350-1353 pad cross\n"
      "1370-1373 pad cross\n"
      "1450-1453 pad start\n"
      "1470-1473 pad down\n"
      "1490-1493 pad down\n"
      "1510-1513 pad circle\n"
      "1530-1533 pad left\n"
      "1550-1553 pad circle\n"
      "2110-2113 pad start\n"
      "2130-2133 pad down\n"
      "2150-2153 pad circle\n"
      "2170-2173 pad left\n"
      "2190-2193 pad circle\n";
  run.Start(script, 2530, {1100, 1120, 1160, 1220, 1300, 1340, 1410, 1540, 1670, 1750, 2120, 2510},
            "RETURN");

  const Image window = ReadPng(run.Shot(1120));
  EXPECT_GT(PanelBlue(window), 1300) << "the panel (interface part 20) at (160, 72) in blue";
  EXPECT_GT(Lit(window, 164, 72, 316, 74), 250) << "the frame's top in white";
  EXPECT_EQ(Lit(window, 164, 74, 316, 80), 0) << "a line, not an edge over the first item";
  EXPECT_EQ(PanelText(window, 164, 76, 316, 188), 0) << "nothing but the list on the pause panel";
  EXPECT_GT(Lit(window, 200, 208, 280, 228), 60) << "PAUSE at (200, 208)";
  EXPECT_GT(Red(window, 168, 80, 260, 100), 40) << "CAMERA under the cursor in red";
  for (int y : {100, 120, 140, 160}) {
    EXPECT_GT(Lit(window, 168, y, 260, y + 20), 40) << "item at y " << y;
    EXPECT_EQ(Red(window, 168, y, 260, y + 20), 0) << "item at y " << y;
  }
  EXPECT_EQ(SceneDifference(window, ReadPng(run.Shot(1160))), 0) << "the scene stands still";

  const Image camera = ReadPng(run.Shot(1220));
  EXPECT_GT(Red(camera, 284, 120, 300, 140), 20) << "camera \"3\" chosen";
  EXPECT_EQ(SceneDifference(window, camera), 0) << "the camera waits for the game to go on";

  // The icon beside "To Accelerate" under D is the icon beside "To Capture" under B: CROSS.
  const Image typeB = ReadPng(run.Shot(1300)), typeD = ReadPng(run.Shot(1340));
  EXPECT_EQ(PanelText(typeB, 136, 56, 316, 196), 0) << "nothing but the keys on the KEY CONFIG panel";
  EXPECT_GT(Red(typeD, 319, 62, 335, 82), 20) << "the letter of the type line";
  int same = 0, lit = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      same += std::memcmp(typeB.At(318 + x, 102 + y), typeD.At(318 + x, 142 + y), 3) == 0 ? 1 : 0;
      lit += typeD.At(318 + x, 142 + y)[2] > 150 ? 1 : 0;
    }
  EXPECT_GT(same, 380) << "CROSS beside To Accelerate";
  EXPECT_GT(lit, 100);

  const Image restart = ReadPng(run.Shot(1540));
  EXPECT_GT(Lit(restart, 184, 102, 300, 122), 40) << "RESTART's confirmation";
  EXPECT_EQ(PanelText(restart, 172, 100, 308, 156), 0) << "nothing but the question on its panel";
  for (int frame : {1670, 1750})
    EXPECT_GT(Lit(ReadPng(run.Shot(frame)), 90, 117, 390, 155), 200)
        << "1st STAGE again, no menu, " << frame;
  EXPECT_GT(PanelBlue(ReadPng(run.Shot(2120))), 1300) << "paused in the restarted stage";
  EXPECT_EQ(PanelBlue(ReadPng(run.Shot(1410))), 0) << "CROSS resumed";
  const Image menus = ReadPng(run.Shot(2510));
  EXPECT_GT(Blue(menus, 16, 136, 464, 144), 400) << "EXIT: back to the stage-mode mode menu's lower panel";
  EXPECT_LT(Blue(menus, 16, 160, 232, 168), 50) << "not the mode choice's boxes";
}

// The opening's colour (blue behind its name) in the middle left of the screen.
bool OpeningShown(const Image& i) { return CountNear(i, 20, 150, 120, 200, 30, 60, 160, 30) > 3000; }

TEST(Headless, OpeningMovie) {
  ModuleRun whole(kModule, "opening"), cut(kModule, "opening_cut"), skipped(kModule, "opening_skip");
  whole.Start("answer message yes\n", 420, {120, 200, 260, 300, 400});
  EXPECT_TRUE(OpeningShown(ReadPng(whole.Shot(120))));
  // No mode animation in the upper-right corner before the menus choose a mode: neither over the
  // movie nor in the black frames before the title.
  for (int frame : {120, 260})
    EXPECT_EQ(Lit(ReadPng(whole.Shot(frame)), 280, 30, 440, 110), 0) << "a stage plate at " << frame;
  EXPECT_TRUE(OpeningShown(ReadPng(whole.Shot(200)))) << "three seconds long";
  EXPECT_FALSE(OpeningShown(ReadPng(whole.Shot(300))));
  EXPECT_EQ(Lit(ReadPng(whole.Shot(300)), 12, 8, 220, 28), 0) << "the top menu still fading in";
  EXPECT_GT(Lit(ReadPng(whole.Shot(400)), 12, 8, 220, 28), 20)
      << "the top menu after the movie's end";

  cut.Start("answer message yes\n120-123 pad circle\n", 420, {200, 300});
  EXPECT_FALSE(OpeningShown(ReadPng(cut.Shot(200)))) << "CIRCLE ends it";
  EXPECT_GT(Lit(ReadPng(cut.Shot(300)), 12, 8, 220, 28), 20) << "and the top menu comes earlier";

  skipped.Start("answer message yes\n", 200, {120}, "RETURN");
  EXPECT_FALSE(OpeningShown(ReadPng(skipped.Shot(120))));
}

// The left channel of a 16-bit stereo WAV.
std::vector<int> LeftChannel(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  std::vector<int> left;
  for (std::size_t at = 12; at + 8 <= d.size();) {
    const std::uint32_t size =
        d[at + 4] | d[at + 5] << 8 | d[at + 6] << 16 | std::uint32_t(d[at + 7]) << 24;
    if (std::memcmp(&d[at], "data", 4) == 0) {
      for (std::size_t i = at + 8; i + 4 <= d.size() && i + 4 <= at + 8 + size; i += 4)
        left.push_back(std::int16_t(d[i] | d[i + 1] << 8));
      break;
    }
    at += 8 + size;
  }
  return left;
}

int Peak(const std::vector<int>& s, std::size_t from, std::size_t to) {
  int p = 0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

constexpr double kSamplesPerVblank = 44100.0 * 1001.0 / 60000.0;

TEST(Headless, TitleMusicAndCursorCueInTheWav) {
  ModuleRun quiet(kModule, "wav_quiet"), moved(kModule, "wav_moved");
  const std::string a = (quiet.dir() / "out.wav").string(), b = (moved.dir() / "out.wav").string();
  quiet.AddOption("--audio-out " + a);
  moved.AddOption("--audio-out " + b);
  quiet.Start("answer message yes\n", 300, {}, "RETURN");
  moved.Start("answer message yes\n200-203 pad down\n", 300, {}, "RETURN");
  const std::vector<int> left = LeftChannel(a), withCue = LeftChannel(b);
  ASSERT_GE(left.size(), std::size_t(290 * kSamplesPerVblank));
  ASSERT_EQ(left.size(), withCue.size());
  EXPECT_GT(Peak(left, std::size_t(150 * kSamplesPerVblank), std::size_t(190 * kSamplesPerVblank)),
            1000)
      << "jingle 0 at the top menu";

  // The cue is the difference of the two runs: nothing before the press, then a 0.1 s tone of
  // 510 Hz ("Move", cue 3).
  std::vector<int> cue(left.size());
  for (std::size_t i = 0; i < left.size(); ++i) cue[i] = withCue[i] - left[i];
  const std::size_t press = std::size_t(200 * kSamplesPerVblank);
  EXPECT_EQ(Peak(cue, 0, press), 0);
  std::size_t first = press;
  while (first < cue.size() && cue[first] == 0) ++first;
  ASSERT_LT(first, std::size_t(212 * kSamplesPerVblank)) << "the cue starts within a few frames";
  EXPECT_GT(Peak(cue, first, first + 4410), 1200) << "at the default effect level 4 (volume 64)";
  int crossings = 0;
  for (std::size_t i = first + 1; i < first + 4000; ++i)
    crossings += (cue[i - 1] < 0) != (cue[i] < 0) ? 1 : 0;
  const double hz = crossings / 2.0 / (3999.0 / 44100.0);
  EXPECT_NEAR(hz, 510.0, 40.0) << "the cursor cue's pitch";
  EXPECT_EQ(Peak(cue, first + 8000, cue.size()), 0) << "and then nothing";
}

}  // namespace
