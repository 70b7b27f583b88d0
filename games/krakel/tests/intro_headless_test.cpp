// The battle's opening on the installed module: the camera's flight with the stage's title
// plates and voice, the circle's skip, the start effect, and the follow camera after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "games/krakel/data/krakel_direct_data.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;
using krakel::data::PlateColour;
using krakel::data::TitlePlateColour;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr int kVblanksPerFrame = 2;
constexpr int kLearnVblanks = 800;  // the intro has begun by then
constexpr int kSkipFrame = 130;     // the intro frame the circle is pressed at

// Group 1 of the first match of a pattern as a number; -1 without a match.
int Number(const std::string& log, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(log, m, std::regex(pattern)) ? std::stoi(m[1].str()) : -1;
}

std::string Press(const char* button, int vblank) {
  return std::to_string(vblank) + "-" + std::to_string(vblank + 1) + " pad " + button + "\n";
}

// Pixels of a box in a plate's colour: the channels' differences sum to under 40.
int InColour(const Image& i, int x0, int y0, int x1, int y1, PlateColour c) {
  return CountNearSum(i, x0, y0, x1, y1, {c.r, c.g, c.b}, 39);
}

class IntroRun {
 public:
  IntroRun() : run_(kModule, "intro") {
    run_.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
    std::ofstream(run_.dir() / "host/krakel_battle.txt") << "mode 0\ntype 5\nchara 5\ntime 1\n";
  }
  std::string Start(const std::string& script, int vblanks, const std::vector<int>& shots = {}) {
    return run_.Start(script, vblanks, shots);
  }
  Image Shot(int vblank) const { return ReadPng(run_.Shot(vblank)); }
  std::filesystem::path DiscFile(const std::string& path) const { return run_.DiscFile(path); }

 private:
  ModuleRun run_;
};

// Story stage 5 with the first custom hero: the flight, its plates and voice; the circle ends it
// at once after frame 90; the start effect; then walking down the field the follow camera tilts
// from its start values towards its end values, and a bomb shows its message.
TEST(Headless, Intro) {
  IntroRun run;
  const int begin = Number(run.Start("", kLearnVblanks), R"(krakel: intro men1_cam\.qms\.qmm vcount (\d+))");
  ASSERT_GT(begin, 0);
  // Frame f of the intro is on screen from this vertical blank on.
  auto frame = [begin](int f) { return begin + kVblanksPerFrame * (f + 1) + 1; };
  const std::string skip = Press("circle", frame(kSkipFrame));
  const std::string learn = run.Start(skip, frame(kSkipFrame) + 800, {frame(70), frame(100)});
  EXPECT_NE(learn.find("krakel: intro voice bmse195 loaded"), std::string::npos) << learn;
  EXPECT_EQ(Number(learn, R"(krakel: intro voice bmse195 played at frame (\d+))"), 44) << learn;
  const int ended = Number(learn, R"(krakel: intro ends at frame (\d+))");
  EXPECT_GE(ended, kSkipFrame) << learn;
  EXPECT_LE(ended, kSkipFrame + 1) << "the circle ends the flight at once";
  const int effect = Number(learn, R"(krakel: start effect shown vcount (\d+))");
  const int running = Number(learn, R"(krakel: phase 3 result \d+ elapsed \d+ vcount (\d+))");
  ASSERT_GT(effect, 0) << learn;
  EXPECT_NE(learn.find("camera eye -1617.0 -1012.0", learn.find("krakel: start effect shown")), std::string::npos)
      << "the start effect shows with the follow camera at its end values";
  ASSERT_GT(running, effect);

  // Full size after frame 90: the stage's first plate, the common plate and the stage's second
  // plate over it, each in its colour across its whole rectangle.
  const Image full = run.Shot(frame(100));
  const PlateColour first = TitlePlateColour(1, 5), common = TitlePlateColour(2, 5), second = TitlePlateColour(3, 5);
  EXPECT_GT(InColour(full, 104, 92, 360, 100, first), 1500) << "the first plate at (100, 88)";
  EXPECT_GT(InColour(full, 20, 140, 54, 172, common), 800) << "the common plate at (16, 136)";
  EXPECT_GT(InColour(full, 428, 140, 460, 172, common), 800) << "its right end";
  EXPECT_GT(InColour(full, 60, 144, 420, 150, second), 1500) << "the second plate at (56, 140)";
  EXPECT_EQ(InColour(full, 60, 144, 420, 150, common), 0) << "drawn over the common plate";
  // At frame 70 (growth 10) the first plate is 80 x 10 pixels round its rectangle's centre.
  const Image growing = run.Shot(frame(70));
  EXPECT_GT(InColour(growing, 200, 104, 224, 112, first), 150);
  EXPECT_EQ(InColour(growing, 104, 92, 180, 100, first), 0) << "not yet at its full size";

  // The run again with the walk and a bomb once the battle runs.
  const int down = running + 80, stop = down + 120 * kVblanksPerFrame, bomb = stop + 10;
  const std::string script = skip + std::to_string(down) + "-" + std::to_string(stop) + " pad down\n" + Press("circle", bomb);
  const std::string log = run.Start(script, bomb + 60, {effect + 30});
  const Image start = run.Shot(effect + 30);
  EXPECT_GT(Count(start, 140, 110, 340, 160, [](const unsigned char* p) { return p[0] > 200 && p[1] > 90 && p[1] < 150 && p[2] < 60; }),
            2000)
      << "the orange start sign in front of the camera";

  static const std::regex line(R"(krakel: camera eye (-?[\d.]+) (-?[\d.]+) dir ([\d.]+) vcount (\d+))");
  std::vector<float> heights;
  std::vector<int> at;
  for (std::sregex_iterator i(log.begin(), log.end(), line), end; i != end; ++i) {
    heights.push_back(std::stof((*i)[1]));
    at.push_back(std::stoi((*i)[4]));
  }
  ASSERT_GE(heights.size(), 3u) << log;
  for (std::size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 30 * kVblanksPerFrame) << "a line a second";
  EXPECT_FLOAT_EQ(heights.front(), -1245) << "the start values before the walk";
  for (float h : heights) {
    EXPECT_LE(h, -1245);
    EXPECT_GE(h, -1617);
  }
  EXPECT_LT(heights.back(), -1300) << "the view tilts on down the field";
  EXPECT_NE(log.find("krakel: message 3 at"), std::string::npos) << log;
}

// The stage's flight and title voice damaged on the disc: the intro ends by its table's length
// all the same, without the voice, and the battle runs.
TEST(Headless, IntroWithoutItsFlightOrVoice) {
  IntroRun run;
  for (const char* file : {"PSP_GAME/USRDIR/krakel/datasrc/map/men1_cam.qms.qmm", "PSP_GAME/USRDIR/krakel/datasrc/sound/bmse195.tnd"})
    std::ofstream(run.DiscFile(file), std::ios::trunc) << "";
  const std::string log = run.Start("", 2400);
  EXPECT_EQ(Number(log, R"(krakel: intro ends at frame (\d+))"), 470 + 90 + 1) << log;
  EXPECT_EQ(log.find("krakel: intro voice bmse195 played"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: start effect shown"), std::string::npos) << log;
  EXPECT_GT(Number(log, R"(krakel: phase 3 result \d+ elapsed \d+ vcount (\d+))"), 0) << log;
}

}  // namespace
