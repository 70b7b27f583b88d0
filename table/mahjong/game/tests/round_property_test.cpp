// Whole games between four computer seats under random rules, watched after every frame by a
// checker that knows the rules of the game but not how the flow is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "platform/kernel/scheduler.h"
#include "table/mahjong/game/tests/round_fixture.h"

namespace {

using platform::kernel::runConsole;

constexpr int kFrameBudget = 400000;  // frames; a half-game takes far fewer

std::vector<int> Codes(const tgHaiList& list) {
  std::vector<int> codes;
  for (int i = 0; i < list.GetCount(); ++i) codes.push_back(list.At(i)->code & 0x7f);
  return codes;
}

class Checker {
 public:
  explicit Checker(RoundTable& r) : r_(r), t_(r.table) {}

  void AfterFrame() {
    const int state = t_.roundState;
    ASSERT_LE(t_.wall->next, YamaHai::kLiveEnd + 1) << "a draw past the live wall";
    if (t_.handsPlayed > 0 && state >= 5 && state <= 58) CheckTiles(state);
    if (previousState_ == RoundFlow::kEndOfHand) CheckHandEnd(state);
    if (state == RoundFlow::kEndOfHand && previousState_ != state) BeforeHandEnd();
    Remember();
    previousState_ = state;
  }

  void CheckRanking() {
    ASSERT_EQ(t_.ranking.size(), 4u);
    int sum = 0;
    for (const RankEntry& e : t_.ranking) sum += e.finalScore;
    EXPECT_EQ(sum, t_.ranking[0].penalty) << "the finals add up to rank 1's penalty";
    for (int rank = 1; rank < 4; ++rank) {
      const RankEntry& a = t_.ranking[rank - 1];
      const RankEntry& b = t_.ranking[rank];
      EXPECT_TRUE(a.key > b.key || (a.key == b.key && a.order < b.order)) << "rank " << rank;
      EXPECT_EQ(a.order, (a.seat - t_.firstDealer) & 3);
    }
  }

  int handsSeen = 0;

 private:
  void CheckTiles(int state) {
    std::array<int, 34> kinds{};
    int held = 0;
    int fourteen = 0;
    for (int s = 0; s < 4; ++s) {
      const Player& p = *t_.players.GetPlayer(s);
      for (int code : Codes(p.hand)) ++kinds[HaiKind(code)];
      for (int code : Codes(p.discards)) ++kinds[HaiKind(code)];
      held += p.hand.GetCount() + p.discards.GetCount();
      if (state > 6) {
        ASSERT_TRUE(p.hand.GetCount() == 13 || p.hand.GetCount() == 14) << "seat " << s << " holds " << p.hand.GetCount();
        fourteen += p.hand.GetCount() == 14;
      }
      CheckNewDiscard(s, p);
    }
    ASSERT_LE(fourteen, 1) << "only the seat on turn holds a drawn tile";
    for (int pos = t_.wall->next; pos < YamaHai::kTiles; ++pos) ++kinds[t_.wall->At(pos).Kind()];
    ASSERT_EQ(held, t_.wall->next) << "every drawn tile is in a hand or a discard row";
    for (int k = 0; k < 34; ++k) ASSERT_EQ(kinds[k], 4) << "kind " << k << " in state " << state;
  }

  void CheckNewDiscard(int s, const Player& p) {
    const std::vector<int> discards = Codes(p.discards);
    if (discards.size() != discards_[s].size() + 1) return;
    const int tile = discards.back();
    ASSERT_NE(std::find(hands_[s].begin(), hands_[s].end(), tile), hands_[s].end()) << "discard not from the hand";
    if (p.riichi == 0 && p.discards.RiichiDone() && !riichiSeen_[s]) {
      riichiSeen_[s] = true;
      EXPECT_GE(t_.wall->Remaining(), 4) << "riichi with fewer than 4 tiles left";
      EXPECT_TRUE(p.melds.GetCount() == 0) << "riichi with an open hand";
      EXPECT_FALSE(p.Waits().empty()) << "riichi on a hand that is not ready";
    }
  }

  void BeforeHandEnd() {
    dealerBefore_ = t_.dealer;
    honbaBefore_ = t_.honba;
    dealerWin_ = false;
    otherWin_ = false;
    for (const WinRecord& w : t_.winRecords) {
      dealerWin_ = dealerWin_ || (w.winner >= 0 && w.winner == t_.dealer);
      otherWin_ = otherWin_ || (w.winner >= 0 && w.winner != t_.dealer);
    }
  }

  void CheckHandEnd(int state) {
    ++handsSeen;
    std::fill(std::begin(riichiSeen_), std::end(riichiSeen_), false);
    int points = 0;
    for (int s = 0; s < 4; ++s) points += t_.players.GetPlayer(s)->score;
    EXPECT_EQ(points + 1000 * t_.deposit, 100000) << "points and deposits after hand " << handsSeen;
    if (state != RoundFlow::kNewHand) return;
    if (dealerWin_) {
      EXPECT_EQ(t_.dealer, dealerBefore_) << "a dealer win keeps the deal";
      EXPECT_EQ(t_.honba, honbaBefore_ + 1);
    } else if (otherWin_) {
      EXPECT_EQ(t_.dealer, (dealerBefore_ + 1) & 3) << "a non-dealer win passes the deal";
      EXPECT_EQ(t_.honba, 0);
    } else {
      EXPECT_EQ(t_.honba, honbaBefore_) << "a draw's honba was counted by its result";
    }
  }

  void Remember() {
    for (int s = 0; s < 4; ++s) {
      hands_[s] = Codes(t_.players.GetPlayer(s)->hand);
      discards_[s] = Codes(t_.players.GetPlayer(s)->discards);
    }
  }

  RoundTable& r_;
  tg_jyantaku& t_;
  std::vector<int> hands_[4], discards_[4];
  bool riichiSeen_[4] = {};
  int previousState_ = -1;
  int dealerBefore_ = 0, honbaBefore_ = 0;
  bool dealerWin_ = false, otherWin_ = false;
};

// What a replay must repeat: every seat's final score, the hands played and the frames.
std::string PlayGame(uint32_t seed, const uint8_t rules[4], bool check) {
  std::string trace;
  runConsole([&] {
    std::mt19937 pick(seed);
    const int kinds[4] = {static_cast<int>(pick() % 5), static_cast<int>(pick() % 5) , 1 + static_cast<int>(pick() % 4),
                          1 + static_cast<int>(pick() % 4)};
    RoundTable r(seed, rules, kinds);
    Checker checker(r);
    while (r.frames < kFrameBudget && r.table.roundState != RoundFlow::kContinueMenu) {
      r.Frame();
      if (check) checker.AfterFrame();
      if (::testing::Test::HasFatalFailure()) return 0;
    }
    EXPECT_EQ(r.table.roundState, RoundFlow::kContinueMenu) << "seed " << seed << " did not finish";
    if (check) {
      checker.CheckRanking();
      EXPECT_GE(checker.handsSeen, 4);
    }
    for (int s = 0; s < 4; ++s) trace += std::to_string(r.table.seat[s]->score) + " ";
    trace += std::to_string(r.table.handsPlayed) + " " + std::to_string(r.frames);
    return 0;
  });
  return trace;
}

class SeededGame : public ::testing::TestWithParam<uint32_t> {};

// Each seed draws its own rule bytes and seat kinds.
TEST_P(SeededGame, KeepsTheRules) {
  std::mt19937 ruleDraw(GetParam() * 94);
  uint8_t rules[4];
  for (uint8_t& b : rules) b = static_cast<uint8_t>(ruleDraw());
  rules[0] &= ~1;  // east-only games keep the run short; the game length has its own cases
  PlayGame(GetParam(), rules, true);
}

INSTANTIATE_TEST_SUITE_P(RoundProperty, SeededGame, ::testing::Range(1u, 9u));

TEST(RoundProperty, TheSameSeedReplaysTheSameGame) {
  const uint8_t rules[4] = {0x00, 0x14, 0x08, 0x08};
  const std::string first = PlayGame(7, rules, false);
  EXPECT_EQ(PlayGame(7, rules, false), first);
  EXPECT_NE(PlayGame(8, rules, false), first) << "another seed plays another game";
}

}  // namespace
