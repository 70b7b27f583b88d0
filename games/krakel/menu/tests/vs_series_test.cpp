// The versus series over member blocks of our own with scripted battles: when the series ends,
// which characters, stage and rules each battle gets, the result screen between battles, the
// series counted, the ante battle and its settlement, the save, and the series broken off.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menubattle.h"
#include "games/krakel/menu/kra_menuvs.h"
#include "games/krakel/menu/room_link.h"
#include "games/framework/tests/net_fake.h"

namespace {

// One battle as the scripted battle saw its setup record.
struct Seen {
  int type, chara0, chara1, kind0, kind1, kind2, time, winLimit, anteRand;
  bool menuGone;
};

// The scripted series: per battle the winning slot (-1 none) and the result; what happened.
struct Series {
  std::vector<int> winners;
  std::vector<int> results;
  kra_menu* menu = nullptr;
  std::vector<Seen> seen;
  std::vector<bool> screens;  // series over, per result screen
  int saves = 0;
  int linkLostAfter = -1;  // the link reports an error after this many result screens; -1 never
  bool resultLoads = true;  // every result screen found its world and archives
} gSeries;

int ScriptedBattle() {
  Series& s = gSeries;
  const std::size_t n = s.seen.size();
  const bool gone = s.menu->world == nullptr && s.menu->m_SeHandle == 0;
  s.seen.push_back({BtlSetupGetGameType(), BtlSetupGetChara(0), BtlSetupGetChara(1), BtlSetupGetKind(0),
                    BtlSetupGetKind(1), BtlSetupGetKind(2), BtlSetupGetTime(), BtlSetupGetWinLimit(),
                    BtlSetupGetAnteRand(), gone});
  const int w = n < s.winners.size() ? s.winners[n] : -1;
  BtlSetupSetWinners(w == 0, w == 1, w == 2, w == 3, w == 4);
  return n < s.results.size() ? s.results[n] : 0;
}

// The result screen runs on a world of its own with archive 20 and music archive 2 loaded.
void ResultScreen(kra_menu& menu, bool over, int) {
  gSeries.screens.push_back(over);
  gSeries.resultLoads = gSeries.resultLoads && menu.world != nullptr && menu.m_DataHandle[20] != 0 && menu.m_BgmHandle[2] != 0;
}

class VsSeries : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = gMenuServices;
    savedBattle_ = gMenuBattleMain;
    savedVs_ = gVsServices;
    gMenuServices.dataLoad = [](const char*) { return 1u; };
    gMenuServices.dataUnload = [](std::uint32_t) {};
    gMenuServices.dataStatus = [](std::uint32_t) { return 0; };
    gMenuServices.textureLoad = [](const char*, const char*, const char*) { return 5; };
    gMenuServices.textureRelease = [](std::int32_t) {};
    gMenuServices.frame = [](kra_menu&) {};
    gMenuBattleMain = ScriptedBattle;
    gVsServices.autoSave = [](kra_menu&) { ++gSeries.saves; };
    gVsServices.linkError = [] { return gSeries.linkLostAfter >= 0 && int(gSeries.screens.size()) > gSeries.linkLostAfter; };
    BtlSetupAlloc();
    InitializeGameData();
    gSeries = Series{};
    gSeries.menu = &menu_;
    std::memset(blocks_, 0, sizeof blocks_);
    for (int i = 0; i < kNetMembersMax; ++i) room_.block[i] = blocks_[i];
    room_.count = 2;
    blocks_[0][kNetBlockStage] = 4;
    for (int b = 0; b < kNetBlockLineupBytes; ++b) {
      blocks_[0][kNetBlockLineup + b] = std::uint8_t(b);      // member 0: 0 1 2 3 4
      blocks_[1][kNetBlockLineup + b] = std::uint8_t(9 - b);  // member 1: 9 8 7 6 5
    }
    menu_.m_MemberNum = 2, menu_.m_RuleValue = 3, menu_.m_NetActive = 1, menu_.m_State = kMenuVsBattle;
  }
  void TearDown() override {
    BtlSetupFree();
    gMenuBattleMain = savedBattle_;
    gMenuServices = saved_;
    gVsServices = savedVs_;
  }
  void Play() { kra_menuBattleVsMain(menu_, room_, ResultScreen); }

  MenuServices saved_;
  int (*savedBattle_)() = nullptr;
  VsServices savedVs_;
  kra_menu menu_;
  std::uint8_t blocks_[kNetMembersMax][kNetBlockBytes];
  NetMembers room_;
};

TEST_F(VsSeries, EndsWhenAMemberHasTheRulesWins) {
  gSeries.winners = {0, 0, 0, 0};
  menu_.m_RuleTime = 1, menu_.m_VsWinRule = 3;
  Play();
  ASSERT_EQ(gSeries.seen.size(), 3u);
  EXPECT_EQ(gSeries.screens, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(gSeries.resultLoads);
  for (std::size_t n = 0; n < 3; ++n) {
    const Seen& s = gSeries.seen[n];
    EXPECT_EQ(s.type, 25) << "versus stage 4";
    EXPECT_EQ(s.chara0, int(n));
    EXPECT_EQ(s.chara1, 9 - int(n));
    EXPECT_TRUE(s.kind0 == 1 && s.kind1 == 1 && s.kind2 == 0);
    EXPECT_EQ(s.time, 2);
    EXPECT_EQ(s.winLimit, 3);
    EXPECT_TRUE(s.menuGone) << n;
  }
  EXPECT_EQ(GameDataGetVsResult(0), 1) << "member 0 is this console and won";
  EXPECT_EQ(gSeries.saves, 1);
  EXPECT_EQ(menu_.m_State, kMenuTitle);
  EXPECT_EQ(menu_.m_NetActive, 0);
  EXPECT_EQ(menu_.m_Exit, 0);
  EXPECT_EQ(menu_.m_BattleNum, 0);
  EXPECT_NE(menu_.world, nullptr);
}

// Each result screen runs with the link sending the members' blocks every frame (their ready
// bytes end it on every console); when it was sending already, resends still counting down from the
// battle's end are dropped.
TEST_F(VsSeries, ResultScreensRunWithTheBlocksSent) {
  static fwnettest::FakePort port;
  // The port's ready word and resend count as each battle leaves them, and as each screen finds them.
  static const std::pair<int, int> kLeft[3] = {{0, 7}, {1, 7}, {1, 0}};
  static std::vector<std::pair<int, int>> found;
  found.clear();
  gSeries.winners = {0, 0, 0};
  port.gameReady = kLeft[0].first, port.resend = kLeft[0].second;
  gRoomPort = &port;
  kra_menuBattleVsMain(menu_, room_, [](kra_menu& menu, bool over, int winner) {
    found.push_back({port.gameReady, port.resend});
    if (found.size() < 3) port.gameReady = kLeft[found.size()].first, port.resend = kLeft[found.size()].second;
    ResultScreen(menu, over, winner);
  });
  gRoomPort = nullptr;
  EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{1, 7}, {1, 0}, {1, 0}}));
}

TEST_F(VsSeries, LineupWrapsAfterTheFifthBattle) {
  // Wins alternate: member 0's third comes in battle 4, so battles 5 and 6 reuse columns 0 and 1.
  menu_.m_RuleValue = 4;
  gSeries.winners = {0, 1, 0, 1, 0, 1, 0};
  room_.mine = 1;
  Play();
  ASSERT_EQ(gSeries.seen.size(), 7u);
  EXPECT_EQ(gSeries.seen[5].chara0, 0);
  EXPECT_EQ(gSeries.seen[6].chara1, 8);
  EXPECT_EQ(GameDataGetVsResult(1), 1) << "member 1 is this console and lost";
}

TEST_F(VsSeries, TimeIndexToBattleTime) {
  const int times[][2] = {{0, 1}, {3, 4}, {4, 0}, {5, 4}, {9, 4}};
  for (const auto& t : times) {
    SetUp();
    menu_.m_RuleTime = t[0], menu_.m_RuleValue = 1;
    gSeries.winners = {1};
    Play();
    ASSERT_EQ(gSeries.seen.size(), 1u);
    EXPECT_EQ(gSeries.seen[0].time, t[1]) << "index " << t[0];
    TearDown();
  }
  SetUp();
}

TEST_F(VsSeries, AnteBattleFollowsAndSettles) {
  // Three members; member 0 takes the series in battle 2, member 1 the ante battle after it.
  menu_.m_Ante = 1, menu_.m_RuleValue = 2, menu_.m_MemberNum = room_.count = 3;
  gSeries.winners = {1, 0, 0, 1};
  // Member 1 is drawn but won, so member 2 loses his stake to him.
  blocks_[0][kNetBlockDraw] = 1;
  blocks_[2][kNetBlockStake] = 7, blocks_[2][kNetBlockStake + 1] = 0xff, blocks_[2][kNetBlockStake + 2] = 0xff;
  room_.mine = 1;
  Play();
  ASSERT_EQ(gSeries.seen.size(), 4u);
  const Seen& ante = gSeries.seen[3];
  EXPECT_EQ(ante.type, 36);
  EXPECT_EQ(ante.chara0, 2) << "the last battle's characters";
  EXPECT_EQ(ante.anteRand, 1);
  EXPECT_EQ(gSeries.screens.size(), 3u) << "no result screen after the ante battle";
  EXPECT_EQ(GameDataGetPartsStock(7), 1) << "member 1 won the ante: member 2's stake is his";
}

TEST_F(VsSeries, NetBreakEndsWithoutSave) {
  gSeries.results = {0, -1};
  gSeries.winners = {0, -1};
  Play();
  EXPECT_EQ(gSeries.seen.size(), 2u);
  EXPECT_EQ(gSeries.screens.size(), 1u);
  EXPECT_EQ(gSeries.saves, 0);
  EXPECT_EQ(GameDataGetVsResult(0) + GameDataGetVsResult(1), 0) << "a broken series is not counted";
  EXPECT_EQ(menu_.m_State, kMenuTitle);
  EXPECT_EQ(menu_.m_NetActive, 0);
  EXPECT_NE(menu_.world, nullptr);
}

TEST_F(VsSeries, LinkLostOverTheResultEndsUncountedAndUnsaved) {
  gSeries.winners = {0, 0, 0};
  gSeries.linkLostAfter = 0;  // after the first battle's result
  menu_.m_Ante = 1, menu_.m_NetRole = 1;
  Play();
  EXPECT_EQ(gSeries.seen.size(), 1u) << "no further battle, no ante battle";
  EXPECT_EQ(gSeries.saves, 0);
  EXPECT_EQ(GameDataGetVsResult(0) + GameDataGetVsResult(1), 0);
  EXPECT_EQ(menu_.m_State, kMenuTitle);
  EXPECT_EQ(menu_.m_NetActive, 0);
  // Offline (net role -1) the link is not asked.
  SetUp();
  gSeries.winners = {0, 0, 0};
  gSeries.linkLostAfter = 0;
  menu_.m_NetRole = -1, menu_.m_Ante = 0;
  Play();
  EXPECT_EQ(gSeries.seen.size(), 3u);
  EXPECT_EQ(gSeries.saves, 1);
}

// The link going over the last result of a decided series: the series counts and the save holds
// it, but no ante battle can follow; the room is left as after any loss of the link.
TEST_F(VsSeries, LinkLostOverTheDecidingResultStillCountsAndSaves) {
  static std::vector<std::uint8_t> saved;
  // The save as it would write the record.
  const auto capture = [](kra_menu&) {
    ++gSeries.saves;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&gGameData);
    saved.assign(bytes, bytes + sizeof(GameData));
  };
  const struct {
    int ruleValue, ante, mine;
    std::int32_t wins, losses;
  } cases[] = {{1, 0, 0, 1, 0}, {2, 2, 0, 1, 0}, {1, 3, 1, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "wins " << c.ruleValue << " ante " << c.ante << " member " << c.mine);
    SetUp();
    saved.clear();
    gVsServices.autoSave = capture;
    gSeries.winners = {0, 0};
    gSeries.linkLostAfter = c.ruleValue - 1;
    menu_.m_RuleValue = c.ruleValue, menu_.m_Ante = c.ante, menu_.m_NetRole = c.mine == 0 ? 1 : 0;
    room_.mine = c.mine;
    Play();
    EXPECT_EQ(gSeries.seen.size(), std::size_t(c.ruleValue)) << "no ante battle without the link";
    ASSERT_EQ(gSeries.saves, 1);
    ASSERT_EQ(saved.size(), sizeof(GameData));
    std::int32_t wins = 0, losses = 0;
    std::memcpy(&wins, saved.data() + offsetof(GameData, vsWins), 4);
    std::memcpy(&losses, saved.data() + offsetof(GameData, vsLosses), 4);
    EXPECT_EQ(wins, c.wins);
    EXPECT_EQ(losses, c.losses);
    EXPECT_EQ(menu_.m_State, kMenuTitle);
    EXPECT_EQ(menu_.m_NetActive, 0);
    TearDown();
  }
  SetUp();
}

TEST_F(VsSeries, MultiPlayStartLeavesForTheLauncherUnsaved) {
  menu_.launchMode = kLaunchMultiPlay, menu_.m_RuleValue = 1;
  gSeries.winners = {0};
  Play();
  EXPECT_EQ(gSeries.seen.size(), 1u);
  EXPECT_EQ(gSeries.saves, 0);
  EXPECT_EQ(menu_.m_Exit, 1);
  EXPECT_EQ(GameDataGetVsResult(0), 1);
}

TEST_F(VsSeries, ForeignBlocksTakeTheLostRoomPath) {
  struct Case {
    const char* what;
    int member, byte, value;
  } const cases[] = {{"stage 15", 0, kNetBlockStage, 15},
                     {"stage -1", 0, kNetBlockStage, 0xff},
                     {"character 10", 1, kNetBlockLineup, 10},
                     {"character -1", 0, kNetBlockLineup, 0xff},
                     {"member 1 absent", 1, -1, 0}};
  for (const Case& c : cases) {
    SetUp();
    if (c.byte < 0) room_.block[c.member] = nullptr;
    else blocks_[c.member][c.byte] = std::uint8_t(c.value);
    Play();
    EXPECT_TRUE(gSeries.seen.empty()) << c.what;
    EXPECT_EQ(gSeries.saves, 0) << c.what;
    EXPECT_EQ(menu_.m_State, kMenuTitle) << c.what;
    EXPECT_EQ(menu_.m_NetActive, 0) << c.what;
    TearDown();
  }
  SetUp();
}

}  // namespace
