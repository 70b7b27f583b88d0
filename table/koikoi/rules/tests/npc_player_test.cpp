// The seats: the computer's weights, chances, choices and koi-koi policy on small tables, and the
// human's cursor through a pad whose buttons the test holds.
#include <gtest/gtest.h>

#include <initializer_list>

#include "table/engine/app/koikoi_app.h"
#include "table/engine/system/pad.h"
#include "table/engine/tests/held_pad.h"
#include "table/koikoi/rules/play_table.h"
#include "table/koikoi/rules/tests/koikoi_fixture.h"

namespace {

// A table whose cards the test places by number; the computer sits in seat 0.
class NpcTable : public koikoi_test::TableTest {
 protected:
  // Links the computer to seat 0's hand, piles and record inside table_, so cards that a test
  // places later are seen without linking again. It does not load the table's rule switches; that
  // happens in BeginRound.
  void SetUp() override { table_.PointPlayer(npc_, 0); }

  // Captures of a seat, with detection so its record counts them.
  void Capture(int seat, std::initializer_list<int> numbers) {
    // AddCapture and DetectYaku work for the current seat, so it is set first, and it stays on
    // this seat afterwards.
    table_.current = seat;
    for (int n : numbers) table_.AddCapture(table_.all[n]);
    table_.DetectYaku();
  }
  int Decide(int mode) {
    // SetTurn opens the turn and Select must finish it in one call. In mode 0 the choices are the
    // hand's cards, otherwise the two matching slots. Mode 1 answers from the fieldChoice left by
    // an earlier mode 0, so tests call Decide(0) before Decide(1).
    npc_.SetTurn(mode, mode == 0 ? static_cast<int>(npc_.hand->size()) : 2, 0);
    npc_.Select(pad_, app_);
    EXPECT_TRUE(npc_.done);
    return npc_.result;
  }

  TNPCPlayer npc_;
  Pad pad_{0, 0};
  App app_{KoikoiScenes{}};
};

// When the policy stops, compares or plays safe, by character and hand size.
enum Policy { kStop, kCompare, kSafe };
Policy PolicyOf(int character, int h) {
  // The smallest hand at which each character starts to compare or to play on regardless. A hand
  // has at most 10 cards, so 99 means never: characters 6 and 7 stop at every size, and character
  // 5 goes straight from stopping to kSafe at 6.
  static constexpr int kCompareFrom[8] = {1, 3, 5, 5, 5, 99, 99, 99};
  static constexpr int kSafeFrom[8] = {4, 5, 7, 7, 7, 6, 99, 99};
  // Tested first because the ranges overlap: character 0 with 4 cards meets both limits and must
  // get kSafe.
  if (h >= kSafeFrom[character]) return kSafe;
  return h >= kCompareFrom[character] ? kCompare : kStop;
}

}  // namespace

TEST(NpcPlayer, WeightTablesFollowTheCharacter) {
  // One object goes through all the cases, so Setup must also clear the previous character's
  // changes: index 20 is 100000 for character 5 and has to be back at 6 for character 6.
  NpcWeights w;
  const struct {
    int character, index;
    float weight;
  } cases[] = {{0, 4, 3.0f}, {0, 5, 0.0f}, {0, 9, 3.25f}, {0, 16, 0.0f}, {0, 17, 6.0f}, {0, 75, 0.625f},
               {0, 29, 3.0f}, {7, 29, 100000.0f}, {7, 30, 50000.0f}, {7, 31, 100000.0f}, {7, 33, 5.0f},
               {3, 52, 100000.0f}, {3, 75, 100000.0f / 24}, {1, 42, 100000.0f}, {2, 33, 100000.0f},
               {4, 26, 100000.0f}, {5, 20, 100000.0f}, {6, 23, 100000.0f}, {6, 20, 6.0f}};
  for (const auto& c : cases) {
    w.Setup(c.character);
    EXPECT_FLOAT_EQ(w.At(c.index), c.weight) << "character " << c.character << " index " << c.index;
  }
}

TEST(NpcPlayer, UnknownCharacterKeepsCharacterZerosTableAndOutOfRangeReadsZero) {
  for (int who : {8, -1, 100}) {
    // A new object for each number, since Setup leaves the table alone for an unknown character
    // and the weights of the constructor must show through.
    NpcWeights w;
    w.Setup(who);
    EXPECT_EQ(w.character, who);
    EXPECT_FLOAT_EQ(w.At(4), 3.0f) << who;
    EXPECT_FLOAT_EQ(w.At(75), 0.625f) << who;
  }
  NpcWeights w;
  for (int index : {-1, 76, 1000}) EXPECT_EQ(w.At(index), 0.0f) << index;
  for (int n : {-1, 0, 25}) EXPECT_EQ(w.For(kKasuSoroi, n), 0.0f) << "chaff out " << n;
  // There are only 9 animals. The families lie one after another in a single table, so n = 10
  // without a range check would read into the ribbons' weights.
  EXPECT_EQ(w.For(kTaneSoroi, 10), 0.0f) << "never the next family's weight";
}

TEST_F(NpcTable, RainShunnerWeighsTheRainManAwayAndThrowsItFirst) {
  npc_.weights.Setup(7);
  // At turn 0 the count yaku are still closed, so only the yaku of particular cards add to the
  // weights below.
  npc_.UpdateChances(0, false);
  EXPECT_FLOAT_EQ(npc_.CardWeight(40), -99999.9f);
  // A card's weight is the sum over the open yaku it helps: 50000 + 3 + 3.25 + 3 + 2 = 50011.25.
  EXPECT_FLOAT_EQ(npc_.CardWeight(8), 100000.0f / 2 + 15.0f / 5 + 13.0f / 4 + 12.0f / 4 + 6.0f / 3);
  Hand(0, {2, 40, 47});
  // Month 3 matches nothing in the hand, so the choice is which card to discard, and index 1 is
  // card 40.
  Field({12});
  EXPECT_EQ(Decide(0), 1);
}

TEST_F(NpcTable, CountChancesOpenFromTheirTurn) {
  const struct {
    int turn;
    // Animals and ribbons open at turn 3 when early is set and at turn 4 otherwise; chaff opens at
    // turn 4 either way.
    bool early, animals, ribbons, chaff;
  } cases[] = {{2, true, false, false, false}, {3, true, true, true, false}, {3, false, false, false, false},
               {4, false, true, true, true}, {4, true, true, true, true}, {-1, false, false, false, false}};
  for (const auto& c : cases) {
    npc_.UpdateChances(c.turn, c.early);
    EXPECT_EQ(npc_.chances.open[kTaneSoroi], c.animals) << c.turn << " " << c.early;
    EXPECT_EQ(npc_.chances.open[kTanSoroi], c.ribbons) << c.turn << " " << c.early;
    EXPECT_EQ(npc_.chances.open[kKasuSoroi], c.chaff) << c.turn << " " << c.early;
  }
}

TEST_F(NpcTable, ComputerThatHasNotDealtPlaysWithEveryRuleOn) {
  TPlayer human;
  table_.switches = RuleSwitches{0, 0, 0, 0, 0};
  // Dealing for the human gives the switches to that player only, so the computer still has its
  // defaults. Once it deals itself, it takes the table's zeros, and UpdateChances has to run again
  // because the open flags are stored, not worked out when read.
  table_.BeginRound(human);
  npc_.UpdateChances(0, false);
  EXPECT_TRUE(npc_.chances.open[kAmeSikou]);
  EXPECT_TRUE(npc_.chances.open[kHanami]);
  table_.BeginRound(npc_);
  npc_.UpdateChances(0, false);
  EXPECT_FALSE(npc_.chances.open[kAmeSikou]);
  EXPECT_FALSE(npc_.chances.open[kHanami]);
}

TEST_F(NpcTable, EvaluateKeepsTheFirstOfEqualOptions) {
  Field({3, 7});
  // Cards 2 and 6 each capture a chaff card with a chaff card, so they weigh the same. Swapping
  // them shows that the tie goes to the place in the hand, not to the card number.
  for (auto hand : {std::initializer_list<int>{2, 6}, std::initializer_list<int>{6, 2}}) {
    Hand(0, hand);
    EXPECT_EQ(Decide(0), 0);
    EXPECT_EQ(npc_.fieldChoice, 0);
  }
}

TEST_F(NpcTable, SecondSlotWinningMakesTheMatchChoiceAnswerOne) {
  const struct {
    // Card 9, at index 1, is the only one of month 2. It should take card 8, the bright, over card
    // 10, so fieldChoice follows the slot where 8 lies.
    std::initializer_list<int> field;
    int choice;
  } cases[] = {{{10, 8}, 1}, {{8, 10}, 0}};
  for (const auto& c : cases) {
    Field(c.field);
    Hand(0, {47, 9, 43, 46, 45, 39});  // early enough that chaff weighs nothing yet
    EXPECT_EQ(Decide(0), 1);
    EXPECT_EQ(npc_.fieldChoice, c.choice);
    EXPECT_EQ(Decide(1), c.choice);
  }
}

TEST_F(NpcTable, RainCancelFallsBackToTheDiscardScore) {
  Field({40});
  Hand(0, {41, 2});
  EXPECT_EQ(Decide(0), 1) << "the only capture takes the rain man: the chaff is given up";
  // Changed on the player itself, since Select reads its own copy of the rule and no round is
  // begun here.
  npc_.ameNagare = 0;
  EXPECT_EQ(Decide(0), 0) << "without the rule the capture is taken";
}

// The rain man in the first of two matching slots: the one capture left is the second slot, and
// the match choice must say so, or the flow would hand the rain man over after all.
TEST_F(NpcTable, RainCancelLeavesTheOtherSlotToTheMatchChoice) {
  Field({40, 43});
  Hand(0, {42, 2});
  EXPECT_EQ(Decide(0), 0);
  EXPECT_EQ(Decide(1), 1);
}

TEST_F(NpcTable, DrawnCardMatchTiesTakeTheSecond) {
  const struct {
    int a, b;
    bool rainRule;
    // Equal cards give 1 here, unlike the hand choice, which keeps the first. With the rain rule
    // on, card 40 loses even to the plain 43; with it off, 40 wins by its worth.
    int choice;
  } cases[] = {{2, 3, true, 1}, {0, 3, true, 0}, {3, 0, true, 1}, {40, 41, true, 1}, {40, 43, false, 0}, {43, 40, true, 0}};
  Hand(0, {5, 6, 7, 13, 14, 15, 17});  // early enough that chaff weighs nothing yet
  for (const auto& c : cases) {
    npc_.ameNagare = c.rainRule;
    // The two matches are set by hand because mode 2 chooses between these pointers; the field is
    // left empty.
    npc_.drawMatchA = table_.all[c.a];
    npc_.drawMatchB = table_.all[c.b];
    EXPECT_EQ(Decide(2), c.choice) << c.a << " / " << c.b;
  }
}

TEST_F(NpcTable, CompletingAYakuOutweighsTheCardsWorth) {
  Capture(0, {21, 33});
  Field({36, 37});
  Hand(0, {38, 39});
  npc_.drawMatchA = table_.all[36];
  npc_.drawMatchB = table_.all[37];
  EXPECT_TRUE(npc_.CompletesYaku(37));
  EXPECT_FALSE(npc_.CompletesYaku(36));
  EXPECT_EQ(Decide(2), 1) << "the third blue ribbon over the deer";
}

// Every character and hand size against three tables: the computer ahead, behind, and facing an
// opponent one card from a count yaku.
TEST_F(NpcTable, KoikoiFollowsTheCharactersPolicy) {
  // None of these cards is in the captures below, so no card lies in a hand and a pile at once.
  const int handCards[10] = {15, 18, 19, 22, 23, 26, 27, 30, 31, 34};
  enum Scene { kAhead, kBehind, kThreatened };
  for (Scene scene : {kAhead, kBehind, kThreatened}) {
    // Captures add to what is there, so piles and records are emptied before each scene. Both are
    // cleared in place, which keeps the computer's pointers to them valid.
    for (auto& seatPiles : table_.piles)
      for (FudaList& pile : seatPiles) pile.clear();
    table_.yaku[0] = table_.yaku[1] = KoikoiYaku{};
    if (scene == kThreatened) Capture(1, {2, 3, 6, 7, 10, 11, 14, 46});
    else Capture(scene == kAhead ? 0 : 1, {4, 12, 16, 13, 17, 25, 2, 3, 6, 7, 10, 11, 14});
    for (int character = 0; character < 8; ++character) {
      npc_.weights.Setup(character);
      for (int h = 0; h <= 10; ++h) {
        table_.hands[0].clear();
        for (int i = 0; i < h; ++i) table_.hands[0].push_back(table_.all[handCards[i]]);
        const Policy policy = PolicyOf(character, h);
        // The threat counts only after four cards have been played, that is with 6 or fewer in
        // hand.
        const bool threat = scene == kThreatened && 10 - h >= 4;
        // Stopping and the threat come before everything else. Character 2 with 6 cards compares:
        // 1 when ahead, 0 when behind, 0 when threatened as 10 - 6 = 4. Character 0 with 4 cards
        // is at kSafe, so it goes on even when behind, but not under threat.
        const int expected = policy == kStop || threat ? 0 : policy == kSafe ? 1 : scene != kBehind;
        EXPECT_EQ(npc_.WantsKoikoi(), expected) << "scene " << scene << " character " << character << " hand " << h;
      }
    }
  }
}

TEST(NpcPlayer, HumanCursorWrapsAndConfirmsOnlyInAStillFrame) {
  App app{KoikoiScenes{}};
  Pad pad(0, 0);
  TPlayer human;
  human.SetTurn(0, 3, 0);
  // The order matters: the buttons are set, the pad reads them, and only then does Select see this
  // frame's state.
  auto frame = [&](uint32_t buttons) {
    held_pad::Hold(buttons);
    pad.Read();
    human.Select(pad, app);
  };
  const uint32_t left = Pad::kBits[Pad::kLeft], right = Pad::kBits[Pad::kRight], up = Pad::kBits[Pad::kUp];
  const uint32_t circle = Pad::kBits[Pad::kCircle], cross = Pad::kBits[Pad::kCross];
  const struct {
    uint32_t buttons;
    int result;
    // Left and up step back, right steps on, both wrapping among 3 choices: 0 to 2, then 2 to 0. A
    // held button does not move again on the next frame. Circle pressed with right only moves the
    // cursor; it confirms later, in a frame without movement. Cross sets cancel, which stays set
    // but does not end the turn, and after done the last left is ignored.
    bool done, cancel;
  } frames[] = {{left, 2, false, false}, {0, 2, false, false}, {right, 0, false, false}, {right, 0, false, false},
                {0, 0, false, false},    {up, 2, false, false}, {0, 2, false, false},   {right | circle, 0, false, false},
                {0, 0, false, false},    {cross, 0, false, true}, {0, 0, false, true},  {circle, 0, true, true},
                {left, 0, true, true}};
  int n = 0;
  for (const auto& f : frames) {
    frame(f.buttons);
    EXPECT_EQ(human.result, f.result) << "frame " << n;
    EXPECT_EQ(human.done, f.done) << "frame " << n;
    EXPECT_EQ(human.cancel, f.cancel) << "frame " << n;
    ++n;
  }
  // A new turn clears cancel and puts the cursor on 1. The empty frame read next releases the pad,
  // so right counts as a fresh press.
  human.SetTurn(0, 3, 1);
  EXPECT_FALSE(human.cancel);
  held_pad::Hold(0);
  pad.Read();
  for (int i = 0; i < 60; ++i) frame(right);
  // Two moves in 60 frames: 1 to 2 on the press, then 2 to 0 by wrapping when the repeat sets in.
  EXPECT_EQ(human.result, 0) << "pressed once, then held to the repeat delay";
  EXPECT_EQ(human.WantsKoikoi(), 1);
  TAdhocPlayer remote;
  EXPECT_EQ(remote.WantsKoikoi(), 0);
}
