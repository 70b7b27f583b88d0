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

// The budget is the second exit of PlayGame's loop: a flow that stalls short of kContinueMenu runs
// out of frames and then fails the state check after the loop, instead of hanging the run.
constexpr int kFrameBudget = 400000;  // frames; a half-game takes far fewer

// Drops bit 7 of each code, so snapshots compare on the low seven bits alone. List order is kept,
// which lets CheckNewDiscard take back() as the newest discard.
std::vector<int> Codes(const tgHaiList& list) {
  std::vector<int> codes;
  for (int i = 0; i < list.GetCount(); ++i) codes.push_back(list.At(i)->code & 0x7f);
  return codes;
}

// Judges each frame against a snapshot of the one before, so AfterFrame has to run once after
// every Frame. A skipped frame could add two discards or melds at once, and the checks for new
// ones look for a growth of exactly one.
class Checker {
 public:
  explicit Checker(RoundTable& r) : r_(r), t_(r.table) {}

  // The checks come before Remember, which overwrites the snapshot they compare with. An ASSERT in
  // a helper leaves that helper only, so the caller has to ask for fatal failures itself.
  void AfterFrame() {
    const int state = t_.roundState;
    ASSERT_LE(t_.wall->next, YamaHai::kLiveEnd + 1) << "a draw past the live wall";
    if (t_.handsPlayed > 0 && state >= 5 && state <= 58) CheckTiles(state);
    if (previousState_ == RoundFlow::kEndOfHand) CheckHandEnd(state);
    if (state == RoundFlow::kEndOfHand && previousState_ != state) BeforeHandEnd();
    Remember();
    previousState_ = state;
  }

  // Equal keys are settled by the distance from the first dealer: with firstDealer 2, seat 1 has
  // order (1 - 2) & 3 = 3 and loses a tie to the other three seats.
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
  // Tiles a seat shows: its hand, its discards not called away, and its melds.
  static void CountSeat(const Player& p, std::array<int, 34>& kinds, int* held) {
    for (int code : Codes(p.hand)) ++kinds[HaiKind(code)], ++*held;
    for (int i = 0; i < p.discards.GetCount(); ++i) {
      // A discard that was called away also lies in the caller's meld; counting it here too would
      // give five of its kind.
      if (p.discards.At(i)->Shade() != 1) ++kinds[p.discards.At(i)->Kind()], ++*held;
    }
    for (int m = 0; m < p.melds.GetCount(); ++m) {
      for (int code : Codes(p.melds.GetMeld(m))) ++kinds[HaiKind(code)], ++*held;
    }
  }

  // Adds up the tiles of all seats and the undrawn part of the wall by kind. A lost tile leaves a
  // kind at three and a doubled one makes five, whichever step of the flow moved it.
  void CheckTiles(int state) {
    std::array<int, 34> kinds{};
    int held = 0;
    int fourteen = 0;
    for (int s = 0; s < 4; ++s) {
      const Player& p = *t_.players.GetPlayer(s);
      CountSeat(p, kinds, &held);
      if (state > 6) {
        // A meld counts as three even when it is a kan, because the replacement draw makes up for
        // the fourth tile: ten in hand and one kan give 10 + 3 = 13.
        const int size = p.hand.GetCount() + 3 * p.melds.GetCount();
        ASSERT_TRUE(size == 13 || size == 14) << "seat " << s << " holds " << size;
        fourteen += size == 14;
      }
      CheckNewDiscard(s, p);
      CheckNewMeld(s, p);
    }
    ASSERT_LE(fourteen, 1) << "only the seat on turn holds a drawn tile";
    // Wall positions in the order replacement draws use them up. After two draws 134 and 135 are
    // gone, while 132 and 133 still count as undrawn.
    static constexpr int kReplacement[4] = {134, 135, 132, 133};
    const int replaced = t_.wall->replacementDraws;
    // This has to stand before the loop: a larger count would send the search past the end of
    // kReplacement.
    ASSERT_LE(replaced, 4) << "no fifth kan";
    for (int pos = t_.wall->next; pos < YamaHai::kTiles; ++pos) {
      if (std::find(kReplacement, kReplacement + replaced, pos) == kReplacement + replaced) ++kinds[t_.wall->At(pos).Kind()];
    }
    // With next at 60 and two replacement draws, the seats must show 62 tiles between them.
    ASSERT_EQ(held, t_.wall->next + replaced) << "every drawn tile is in a hand, a discard row or a meld";
    for (int k = 0; k < 34; ++k) ASSERT_EQ(kinds[k], 4) << "kind " << k << " in state " << state;
  }

  // A new meld made on a discard takes the last discard of another seat, which the caller could
  // call: two of the kind for a pon, three for an open kan, a run with the seat before it for a chi.
  void CheckNewMeld(int s, const Player& p) {
    // Compares with the count after the previous frame, so a meld is judged once, on the frame it
    // appears.
    if (p.melds.GetCount() != melds_[s] + 1) return;
    const tgNakiHai& meld = p.melds.GetMeld(p.melds.GetCount() - 1);
    // These kans are made from the seat's own tiles, so there is no discard to check them against.
    if (meld.GetKind() == kNakiConcealedKan || meld.GetKind() == kNakiAddedKan) return;
    EXPECT_GT(wallLeft_, 0) << "a call with the wall empty";
    const int kind = HaiKind(lastDiscard_);
    // Counts in the hand as it was a frame earlier, before the called tiles left it for the meld.
    const int have = static_cast<int>(std::count_if(hands_[s].begin(), hands_[s].end(),
                                                    [&](int code) { return HaiKind(code) == kind; }));
    ASSERT_NE(lastDiscarder_, s) << "a seat calls its own discard";
    switch (meld.GetKind()) {
      case kNakiPon: EXPECT_GE(have, 2) << "pon without two of the kind"; break;
      case kNakiOpenKan: EXPECT_EQ(have, 3) << "open kan without three of the kind"; break;
      case kNakiChi: {
        // The mask wraps the table: after a discard by seat 3, only seat 0 may chi.
        EXPECT_EQ(s, (lastDiscarder_ + 1) & 3) << "chi only from the seat before";
        std::vector<int> run;
        for (int code : Codes(meld)) run.push_back(HaiKind(code));
        std::sort(run.begin(), run.end());
        // Kinds below 27 are three suits of nine. The division keeps a run within one suit: 7, 8,
        // 9 are consecutive, but 7 / 9 is 0 and 9 / 9 is 1.
        EXPECT_TRUE(run[0] < 27 && run[0] / 9 == run[2] / 9 && run[1] == run[0] + 1 && run[2] == run[0] + 2);
        break;
      }
      default: ADD_FAILURE() << "meld kind " << meld.GetKind();
    }
  }

  void CheckNewDiscard(int s, const Player& p) {
    const std::vector<int> discards = Codes(p.discards);
    if (discards.size() != discards_[s].size() + 1) return;
    const int tile = discards.back();
    // The tile must be in the previous frame's hand, so a draw and the discard of that same tile
    // may not fall within one frame.
    ASSERT_NE(std::find(hands_[s].begin(), hands_[s].end(), tile), hands_[s].end()) << "discard not from the hand";
    // riichiSeen_ limits these checks to one discard per seat and hand; CheckHandEnd clears it.
    if (p.riichi == 0 && p.discards.RiichiDone() && !riichiSeen_[s]) {
      riichiSeen_[s] = true;
      EXPECT_GE(t_.wall->Remaining(), 4) << "riichi with fewer than 4 tiles left";
      EXPECT_TRUE(p.melds.GetCount() == 0) << "riichi with an open hand";
      EXPECT_FALSE(p.Waits().empty()) << "riichi on a hand that is not ready";
    }
  }

  // Runs on the frame that enters kEndOfHand, to keep the dealer and honba that CheckHandEnd
  // compares with. A negative winner counts as no win.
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
    // Riichi deposits have left the scores but not the table: scores of 98000 with two deposits
    // still make 100000.
    EXPECT_EQ(points + 1000 * t_.deposit, 100000) << "points and deposits after hand " << handsSeen;
    if (state != RoundFlow::kNewHand) return;
    // Several winners can set both flags, so the dealer's win is tested first and decides the
    // deal.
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
    // The discard is noted only in this state and kept afterwards, so it is still known when a
    // meld appears on a later frame.
    if (t_.roundState == RoundFlow::kAnswers) {
      lastDiscarder_ = t_.discarder;
      lastDiscard_ = t_.discardTile;
    }
    wallLeft_ = t_.wall->Remaining();
    for (int s = 0; s < 4; ++s) {
      melds_[s] = t_.players.GetPlayer(s)->melds.GetCount();
      hands_[s] = Codes(t_.players.GetPlayer(s)->hand);
      discards_[s] = Codes(t_.players.GetPlayer(s)->discards);
    }
  }

  RoundTable& r_;
  tg_jyantaku& t_;
  std::vector<int> hands_[4], discards_[4];
  int melds_[4] = {};
  int lastDiscarder_ = -1, lastDiscard_ = 0, wallLeft_ = 0;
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
    // Braces evaluate left to right, so the four picks come in a fixed order, which a replay of
    // the seed depends on.
    const int kinds[4] = {static_cast<int>(pick() % 5), static_cast<int>(pick() % 5) , 1 + static_cast<int>(pick() % 4),
                          1 + static_cast<int>(pick() % 4)};
    RoundTable r(seed, rules, kinds);
    Checker checker(r);
    while (r.frames < kFrameBudget && r.table.roundState != RoundFlow::kContinueMenu) {
      r.Frame();
      if (check) checker.AfterFrame();
      // Stops at the first broken rule, before later frames bury it in follow-on failures; the
      // trace stays empty.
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
  // mt19937 gives the same sequence on every platform, so the seed in a failing test's name is
  // enough to rebuild its rules.
  std::mt19937 ruleDraw(GetParam() * 94);
  uint8_t rules[4];
  for (uint8_t& b : rules) b = static_cast<uint8_t>(ruleDraw());
  rules[0] &= ~1;  // east-only games keep the run short; the game length has its own cases
  PlayGame(GetParam(), rules, true);
}

// The upper end is excluded, so the seeds are 1 to 8.
INSTANTIATE_TEST_SUITE_P(RoundProperty, SeededGame, ::testing::Range(1u, 9u));

// Plays without the checker, so only the traces are compared. The frame count in the trace also
// shows up games that end alike but run differently.
TEST(RoundProperty, TheSameSeedReplaysTheSameGame) {
  const uint8_t rules[4] = {0x00, 0x14, 0x08, 0x08};
  const std::string first = PlayGame(7, rules, false);
  EXPECT_EQ(PlayGame(7, rules, false), first);
  EXPECT_NE(PlayGame(8, rules, false), first) << "another seed plays another game";
}

}  // namespace
