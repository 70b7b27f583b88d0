// The versus result without a world, over a scripted partner port: the wait for every member's
// block (and its end when the host is lost or the program is to end), the win table and lineups it
// reads, the names within their 16 bytes, the 121 frames before a console reports, the end once
// every member has, the blinking cell and the cups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuresult.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

// Member blocks that appear once the layer has been updated `presentAfter` times.
class ResultPort : public fwnettest::FakePort {
 public:
  std::uint8_t* MemberBlock(int n) override {
    if (n < 0 || n >= 5 || n >= memberCount) return nullptr;
    return n == myIndex || updates >= presentAfter ? member[n] : nullptr;
  }
  std::uint8_t member[5][32] = {};
  int presentAfter = 0;
};

int gFrames = 0;
void CountFrame(void*) { ++gFrames; }
int gLoopExit = 0;

class Result : public menu_steps::NewGameTest {
 protected:
  void SetUp() override {
    NewGameTest::SetUp();
    saved_ = gMenuServices;
    gMenuServices.loopExit = [] { return gLoopExit; };
    gLoopExit = gFrames = 0;
    VsClearWins();
    gRoomPort = &port_;
    port_.memberCount = 2;
  }
  void TearDown() override {
    gRoomPort = nullptr;
    gMenuServices = saved_;
  }
  void Init(int winner = 0, int battle = 0) { s_.Init(nullptr, false, winner, battle, CountFrame, nullptr); }
  void Frames(int n) {
    for (int f = 0; f < n && !s_.m_Done; ++f) s_.Update(0, 0, menu_steps::kFrame);
  }
  MenuServices saved_;
  ResultPort port_;
  kra_menuResult s_;
};

TEST_F(Result, InitWaitsForEveryBlockAndReadsWinsAndLineups) {
  port_.presentAfter = 5;
  VsAddWin(1, 0);
  VsAddWin(1, 3);
  VsAddWin(0, 2);
  const std::uint8_t lineup[5] = {5, 3, 0xFF, 9, 10};
  std::memcpy(port_.member[1] + 26, lineup, 5);
  Init(1, 3);
  EXPECT_EQ(s_.m_HostLost, 0);
  EXPECT_EQ(s_.m_WaitPasses, 6) << "a drawn frame for each pass until member 1's block is there";
  EXPECT_EQ(gFrames, 4 + 4 + 6) << "the black plate's and the backdrop's four frames, then the passes";
  // {byte as sent, character drawn (-1 the empty icon)}: a byte past 9 draws the empty icon too.
  const int drawn[5] = {5, 3, -1, 9, -1};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(s_.m_Chara[1][j], std::uint8_t(lineup[j] + 1));
    EXPECT_EQ(ResultIconChara(s_.m_Chara[1][j]), drawn[j]) << j;
  }
  EXPECT_EQ(s_.m_Wins[1][3], 1);
  EXPECT_EQ(s_.m_CupNum, 3);
  EXPECT_EQ(s_.m_BattleCol, 3);
  EXPECT_EQ(port_.gameEnds, 1) << "game mode ends first";
}

TEST_F(Result, TheWaitEndsWhenTheHostIsLostOrTheProgramEnds) {
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    s_ = kra_menuResult{};
    port_.presentAfter = 1000;
    VsAddWin(0, 0);
    port_.error = way == 0 ? 1 : 0;
    gLoopExit = way == 1 ? 1 : 0;
    Init();
    EXPECT_EQ(s_.m_HostLost, 1);
    EXPECT_EQ(s_.m_Done, 1);
    EXPECT_EQ(s_.m_CupNum, 0) << "no cups after the host was lost";
    EXPECT_EQ(s_.m_WaitPasses, 1);
  }
}

TEST_F(Result, EachConsoleReportsAfter121FramesAndAllEndTogether) {
  // The other member reported long ago: this console still shows 121 frames first.
  port_.member[1][2] = 1;
  Init();
  const int initFrames = s_.m_ShowCount;
  int frames = initFrames;
  for (; frames < 300 && port_.member[0][2] == 0; ++frames) Frames(1);
  EXPECT_EQ(frames, kResultShowFrames + 1) << "reported in the frame after the 121st";
  EXPECT_EQ(s_.m_Done, 0);
  Frames(3);
  EXPECT_EQ(s_.m_Done, 1);
  // A member that has not reported (a byte other than 1 is no report) holds every console.
  s_ = kra_menuResult{};
  port_.member[1][2] = 2;
  Init();
  Frames(400);
  EXPECT_EQ(s_.m_Phase, 1);
  EXPECT_EQ(port_.member[0][2], 1);
  port_.member[1][2] = 1;
  Frames(3);
  EXPECT_EQ(s_.m_Done, 1);
}

// The screen plays the menus' versus tune (music bank 2) from its Init, during the wait for the
// blocks too, and stops it and lets the bank go at its end.
TEST_F(Result, PlaysTheVersusTuneWhileShown) {
  static std::vector<std::string> calls;
  calls.clear();
  gMenuServices.soundLoadBank = [](const char* name) { return calls.push_back(std::string("load ") + name), 7; };
  gMenuServices.soundPlay = [](std::int32_t bank, int music) {
    return calls.push_back("play " + std::to_string(bank) + (music ? " music" : "")), 1;
  };
  gMenuServices.soundStopMusic = [] { calls.push_back("stop"); };
  gMenuServices.soundReleaseBank = [](std::int32_t bank) { calls.push_back("release " + std::to_string(bank)); };
  port_.presentAfter = 3;
  Init();
  EXPECT_EQ(calls, (std::vector<std::string>{"load krbg03", "play 7 music"})) << "from its Init";
  Frames(130);
  s_.Term();
  EXPECT_EQ(calls, (std::vector<std::string>{"load krbg03", "play 7 music", "stop", "release 7"}));
}

TEST_F(Result, NamesAreReadWithinSixteenBytesAndTheOwnGoesOut) {
  std::memset(port_.member[1] + 4, 'A', 20);
  std::memset(port_.member[0] + 4, 'B', 16);
  GameDataSetPlayerName("\x83\x76\x83\x8C");
  Init();
  EXPECT_EQ(std::strlen(s_.m_Name[1]), 16u);
  EXPECT_EQ(std::memcmp(port_.member[0] + 4, "\x83\x76\x83\x8C\0\0", 6), 0) << "the own name, the rest cleared";
}

TEST_F(Result, IconShadesAndTheBlink) {
  // {wins, member, column, winner, battle column, shade}
  const struct { int wins, member, column, winner, battleColumn; float shade; } cases[] = {
      {0, 0, 0, 1, 0, 0.3f}, {1, 0, 0, 1, 0, 1.0f}, {1, 1, 0, 1, 0, 0.55f}, {1, 1, 2, 1, 0, 1.0f},
      {1, 0, 0, -1, 0, 1.0f}, {0, 0, 0, -1, 0, 0.3f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ResultIconShade(c.wins, c.member, c.column, c.winner, c.battleColumn, 0.55f), c.shade);
  // The blink climbs by 0.1 a vertical blank to 1.0, falls back to 0.3 and climbs again.
  Init();
  float low = 1, high = 0;
  for (int f = 0; f < 40; ++f) {
    Frames(1);
    low = std::min(low, s_.m_Blink), high = std::max(high, s_.m_Blink);
  }
  EXPECT_FLOAT_EQ(high, 1.0f);
  EXPECT_NEAR(low, 0.3f, 1e-5);
  // Battles past the fifth reuse the columns.
  s_ = kra_menuResult{};
  Init(0, 7);
  EXPECT_EQ(s_.m_BattleCol, 2);
}

TEST_F(Result, OneCupPerWinAtMostFifteen) {
  port_.memberCount = 5;
  port_.presentAfter = 0;
  for (int m = 0; m < 5; ++m)
    for (int j = 0; j < 4; ++j) VsAddWin(m, j);
  Init();
  EXPECT_EQ(s_.m_CupNum, kResultMaxCups);
  // {member, win, x, y}
  const struct { int member, k; float x, y; } cases[] = {{0, 0, 325, -110}, {0, 2, 461, -110}, {3, 1, 393, 166}};
  for (const auto& c : cases) {
    float at[3];
    ResultCupTranslation(c.member, c.k, at);
    EXPECT_FLOAT_EQ(at[0], c.x);
    EXPECT_FLOAT_EQ(at[1], c.y);
    EXPECT_FLOAT_EQ(at[2], 1000);
  }
  // The places member by member, each member's wins in column order (a column won twice stands
  // two cups), only the members in the room.
  const std::uint8_t wins[5][5] = {{0, 2, 0, 0, 1}, {0}, {1, 0, 0, 0, 0}, {0}, {3, 0, 0, 0, 0}};
  float places[kResultMaxCups][3];
  ASSERT_EQ(ResultCupPlaces(wins, 3, places), 4) << "member 4's wins are not counted in a room of three";
  const float expected[4][2] = {{325, -110}, {393, -110}, {461, -110}, {325, 74}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(places[i][0], expected[i][0]) << i;
    EXPECT_FLOAT_EQ(places[i][1], expected[i][1]) << i;
  }
  EXPECT_EQ(ResultCupPlaces(wins, 5, places), 7);
}

}  // namespace
