// WARS's rules over the real field: the share of an attack, the attack a kept group makes when its
// die disappears or is rolled onto, healing's cap, the life step's tick and its knock-down, the
// knock-down flight, the round's end and winner, the match winner and the start places.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "games/dicer/field/tests/harness.h"
#include "games/dicer/battle/com.h"
#include "games/dicer/wars/wars.h"

namespace {

constexpr std::uint16_t kTop[7] = {0, 0x123, 0x214, 0x312, 0x415, 0x513, 0x624};

struct Hit {
  int attacker, target, damage;
};
std::vector<Hit> hits;
std::vector<int> popups, knockDowns;

// `standing` players in play on a 10 x 10 WARS field, the others absent.
void WarsField(int standing, int count = 5) {
  FieldTestReset({.modeKind = kFieldWars, .width = 10, .height = 10, .walkers = 5, .records = 100});
  warsRound = WarsRound{};
  warsRound.playerCount = count;
  for (int n = 0; n < kWarsSlots; ++n) {
    PutWalker(n, n + 1, 1);
    walkers[n].life = n < standing ? 99 : 0;
    walkers[n].state = n < standing ? kWalkerNormal : kWalkerOut;
  }
  hits.clear(), popups.clear(), knockDowns.clear();
  warsHooks = WarsHooks{};
  warsHooks.attack = [](int a, int t, int d) { hits.push_back({a, t, d}); };
  warsHooks.popup = [](int n, int) { popups.push_back(n); };
  warsHooks.knockDown = [](int n) { knockDowns.push_back(n); };
}

TEST(Wars, AttackShares) {
  struct Case {
    int standing, value, attacker, spared;
    int damage;
    std::vector<int> targets;
  };
  const Case cases[] = {
      {4, 12, 0, kNoWalker, 4, {1, 2, 3}},      // three 4s
      {2, 36, 1, kNoWalker, 36, {0}},           // two standing: the whole value
      {2, 120, 0, kNoWalker, 98, {1}},          // capped
      {5, 36, 0, kNoWalker, 9, {1, 2, 3, 4}},   // six 6s
      {5, 3, 0, kNoWalker, 0, {}},              // a share below 1: 3 over 4
      {5, 12, 0, 2, 4, {1, 3, 4}},              // a spared player: L - 2 receivers
      {5, 12, 0, 0, 3, {1, 2, 3, 4}},           // sparing the attacker spares nobody
      {1, 30, 0, kNoWalker, 0, {}},             // nobody to attack
      {3, 12, kNoWalker, kNoWalker, 0, {}},     // no owner
  };
  for (const Case& c : cases) {
    WarsField(c.standing);
    EXPECT_EQ(WRattackSend(0, c.value, c.attacker, c.spared), c.damage) << c.standing << " " << c.value;
    std::vector<int> targets;
    for (const Hit& h : hits) {
      targets.push_back(h.target);
      EXPECT_EQ(h.damage, c.damage);
      EXPECT_EQ(warsRound.pending[h.target], -c.damage);
    }
    EXPECT_EQ(targets, c.targets) << c.standing << " " << c.value;
    EXPECT_EQ(warsRound.pending[c.attacker == kNoWalker ? 0 : c.attacker], 0);
  }
}

TEST(Wars, KnockedDownPlayersNeitherCountNorReceive) {
  WarsField(3);
  walkers[2].state = kWalkerDown, walkers[2].life = 0;
  EXPECT_EQ(WRattackSend(0, 20, 0, kNoWalker), 20);
  EXPECT_EQ(warsRound.pending[1], -20);
  EXPECT_EQ(warsRound.pending[2], 0);
}

// A kept group attacks once from its die: faces 1 and single dice never do.
TEST(Wars, KeptGroupAttacksFromItsDie) {
  struct Case {
    int face, size, spared;
    std::vector<int> targets;
    int damage;
  };
  const Case cases[] = {{4, 3, kNoWalker, {1, 2, 3}, 4}, {1, 4, kNoWalker, {}, 0}, {5, 1, kNoWalker, {}, 0},
                        {3, 4, 2, {1, 3}, 6},   {2, 2, 2, {1, 3}, 2}};  // a pair is the smallest group
  for (const Case& c : cases) {
    WarsField(4);
    DicePlace(7, 6, 6, kTop[c.face], 0);
    diceRecords[7].linkOwner = 0;
    WRgroupKeep(7, c.size);
    WRattackFromDie(7, c.spared);
    std::vector<int> targets;
    for (const Hit& h : hits) {
      targets.push_back(h.target);
      EXPECT_EQ(h.damage, c.damage);
    }
    EXPECT_EQ(targets, c.targets) << c.face << "x" << c.size;
    hits.clear();
    WRattackFromDie(7, c.spared);
    EXPECT_TRUE(hits.empty()) << "the size is spent";
  }
}

// Through the field: a die rolled onto a sinking die that keeps a group attacks with its mover
// spared.
TEST(Wars, DieArrivingOnASinkingOneAttacksWithTheMoverSpared) {
  WarsField(4);
  fieldHooks.attackFromDie = WRattackFromDie;
  DicePlace(7, 6, 6, kTop[4], 0);
  diceRecords[7].linkOwner = 0;
  diceRecords[7].state = kDieSinkLate;
  diceRecords[7].timer = 10;
  WRgroupKeep(7, 3);
  DicePlace(8, 5, 6, kTop[2], 0);
  diceRecords[8].mover = 2;
  DiceArrive(8, 6, 6, kTop[2]);
  std::vector<int> targets;
  for (const Hit& h : hits) {
    targets.push_back(h.target);
    EXPECT_EQ(h.damage, 6);  // 12 over 2
  }
  EXPECT_EQ(targets, (std::vector<int>{1, 3}));
}

// The field tells the rules of a group that joined vanishing dice.
TEST(Wars, JoiningGroupKeepsItsSizeInsteadOfAttacking) {
  WarsField(4);
  fieldHooks.attackSend = [](int die, int value, int p, int spared) { WRattackSend(die, value, p, spared); };
  fieldHooks.groupKeep = WRgroupKeep;
  DicePlace(1, 2, 5, kTop[2], 0);
  DicePlace(0, 3, 5, kTop[2], 0);
  LinkResolve(0, 0);
  ASSERT_EQ(hits.size(), 3u);
  hits.clear();
  DicePlace(2, 4, 5, kTop[2], 0);
  LinkResolve(0, 2);
  EXPECT_TRUE(hits.empty());
  int kept = 0;
  for (int size : warsRound.groupSize) kept += size;
  EXPECT_EQ(kept, 3);
}

TEST(Wars, HealingNeverPassesTheTop) {
  WarsField(2);
  walkers[0].life = 96;
  for (int i = 0; i < 6; ++i) WRheal(0);
  EXPECT_EQ(warsRound.pending[0], 3);
  for (int frame = 0; frame < 200; ++frame) WRlifeStep(frame);
  EXPECT_EQ(walkers[0].life, 99);
  EXPECT_EQ(warsRound.pending[0], 0);
}

TEST(Wars, LifeStepTicks) {
  WarsField(3);
  warsRound.pending[0] = -2;
  warsRound.pending[1] = 2;
  walkers[1].life = 50;
  std::vector<int> lostAt, gainedAt;
  for (int frame = 1; frame <= 40; ++frame) {
    const int before0 = walkers[0].life, before1 = walkers[1].life;
    WRlifeStep(frame);
    if (walkers[0].life != before0) lostAt.push_back(frame);
    if (walkers[1].life != before1) gainedAt.push_back(frame);
  }
  EXPECT_EQ(lostAt, (std::vector<int>{6, 12}));
  EXPECT_EQ(gainedAt, (std::vector<int>{3, 19}));
  EXPECT_EQ(walkers[0].life, 97);
  EXPECT_EQ(walkers[1].life, 52);
  EXPECT_EQ(popups, (std::vector<int>{1, 0, 0, 1}));
}

TEST(Wars, ZeroLifeKnocksDownEvenWithHealingQueued) {
  WarsField(3);
  walkers[1].life = 2;
  warsRound.pending[1] = -4;
  WRheal(1);
  for (int frame = 0; frame < 60; ++frame) WRlifeStep(frame);
  EXPECT_EQ(walkers[1].life, 0);
  EXPECT_EQ(walkers[1].state, kWalkerDown);
  EXPECT_EQ(walkers[1].knockTimer, kWarsFlightFrames);
  EXPECT_EQ(knockDowns, std::vector<int>{1});
  EXPECT_EQ(WarsStandingCount(), 2);
}

// At 10 and below the blink alone shows the life, so a change onto the edge shows nothing on a
// frame the blink is off (frame 6 is one).
TEST(Wars, LifeChangePopupStopsAtTheLowLifeEdge) {
  struct Case {
    int life, pending;
    std::vector<int> popups;
  };
  const Case cases[] = {{12, -1, {0}}, {11, -1, {}}, {10, 1, {0}}, {9, 1, {}}};
  for (const Case& c : cases) {
    WarsField(2);
    walkers[0].life = c.life;
    warsRound.pending[0] = c.pending;
    for (int frame = 0; frame <= 6; ++frame) WRlifeStep(frame);
    EXPECT_EQ(walkers[0].life, c.life + c.pending) << c.life;
    EXPECT_EQ(popups, c.popups) << c.life << " " << c.pending;
  }
}

TEST(Wars, LowLifePopupsBlinkEvery24Frames) {
  WarsField(2);
  walkers[0].life = 10;
  std::vector<int> shown;
  for (int frame = 0; frame < 96; ++frame) {
    popups.clear();
    WRlifeStep(frame);
    shown.push_back(popups.empty() ? 0 : 1);
  }
  for (int frame = 0; frame < 96; ++frame) EXPECT_EQ(shown[frame], (frame / 24) % 2) << frame;
}

TEST(Wars, KnockDownFlightEndsWhereItShould) {
  for (bool timeUp : {false, true}) {
    WarsField(2);
    walkers[1].position[0] = 4500, walkers[1].position[2] = 6500, walkers[1].position[1] = -1000;
    walkers[1].life = 0;
    walkers[1].state = kWalkerDown, walkers[1].knockTimer = kWarsFlightFrames;
    WRknockDownFlight(timeUp);
    EXPECT_FLOAT_EQ(walkers[1].position[1], timeUp ? -1120.0f : -1160.0f);
    const float standingX = walkers[0].position[0];
    float highest = walkers[1].position[1];
    for (int i = 1; i < kWarsFlightFrames + 20; ++i) {
      WRknockDownFlight(timeUp);
      if (i < 60) highest = std::min(highest, walkers[1].position[1]);
    }
    EXPECT_NEAR(walkers[1].position[0], kWarsFlightEnd[0], 1.0f);
    EXPECT_NEAR(walkers[1].position[2], kWarsFlightEnd[1], 1.0f);
    EXPECT_FLOAT_EQ(walkers[1].position[1], 100000.0f);
    EXPECT_LT(highest, -1160.0f) << "it rises before it falls";
    EXPECT_EQ(walkers[0].position[0], standingX) << "a standing walker stays";
  }
}

TEST(Wars, RoundWinner) {
  struct Case {
    int lives[5];
    int down;  // a knocked-down slot, or -1
    int winner;
  };
  const Case cases[] = {{{50, 40, 0, 0, 0}, -1, 0}, {{50, 50, 0, 0, 0}, -1, kNoWalker},
                        {{50, 50, 60, 0, 0}, -1, 2}, {{0, 1, 0, 0, 0}, -1, 1}, {{0, 30, 0, 0, 0}, 0, 1}};
  for (const Case& c : cases) {
    WarsField(5);
    for (int n = 0; n < 5; ++n) {
      walkers[n].life = c.lives[n];
      if (c.lives[n] == 0) walkers[n].state = kWalkerOut;
    }
    if (c.down >= 0) walkers[c.down].state = kWalkerDown;
    EXPECT_EQ(WRroundWinner(), c.winner) << c.lives[0] << " " << c.lives[1] << " " << c.lives[2];
  }
}

TEST(Wars, RoundEndsAfterTheDelayOrAtTimeUp) {
  WarsField(2);
  EXPECT_EQ(WRendCheck(100), kWarsGoOn);
  walkers[1].state = kWalkerDown;
  int frame = 101;
  while (WRendCheck(frame) == kWarsGoOn) ++frame;
  EXPECT_EQ(frame, 101 + kWarsEndDelay - 1);
  WarsField(2);
  walkers[1].state = kWalkerDown;
  for (int i = 0; i < 40; ++i) EXPECT_EQ(WRendCheck(i), kWarsGoOn);
  walkers[0].state = kWalkerDown;  // knocked down by a late attack while the delay runs
  frame = 40;
  while (WRendCheck(frame) == kWarsGoOn) ++frame;
  EXPECT_EQ(WRendCheck(frame), kWarsEndDraw);
  WarsField(3);
  EXPECT_EQ(WRendCheck(kWarsRoundFrames), kWarsGoOn);
  EXPECT_EQ(WRendCheck(kWarsRoundFrames + 1), kWarsEndTimeUp);
}

TEST(Wars, MatchWinnerHasThreeWins) {
  WarsField(5);
  warsRound.wins[1] = 2, warsRound.wins[3] = 2;
  EXPECT_EQ(WRfindWinner(), kNoWalker);
  warsRound.wins[3] = 3;
  EXPECT_EQ(WRfindWinner(), 3);
}

TEST(Wars, StartPlacesAndAbsentSlots) {
  const int cells[5][2] = {{2, 2}, {3, 5}, {5, 3}, {7, 7}, {9, 5}};
  for (int i = 0; i < 5; ++i) {
    int x, y;
    WRstartCell(i, 10, 10, x, y);
    EXPECT_EQ(x, cells[i][0]) << i;
    EXPECT_EQ(y, cells[i][1]) << i;
  }
  EXPECT_FLOAT_EQ(WRfacing(0), -0.589049f);
  EXPECT_FLOAT_EQ(WRfacing(4), 0.24f - 0.589049f);
  WarsField(5, 2);
  fieldHooks.placeStartDice = WRplaceStartDice;
  fieldHooks.placeWalker = WRplaceWalker;
  warsRound.kinds[1] = kWarsCom;
  FieldReset();
  DiceInitAll();
  WalkerInitAll();
  WRslotsSetup();
  EXPECT_EQ(CellAt(2, 2).die, 0);
  EXPECT_EQ(CellAt(3, 5).die, 1);
  EXPECT_EQ(CellAt(5, 3).die, kNoDie) << "slot 2 is absent";
  for (int n = 0; n < 5; ++n) EXPECT_EQ(walkers[n].state == kWalkerOut, n >= 2) << n;
  EXPECT_EQ(walkers[0].level, 1);
  EXPECT_EQ(walkers[1].computer, kComWarsCode + 1);
  EXPECT_EQ(walkers[2].life, 0);
}

// Slots from the player count up stay off the field even when a kind is chosen for them.
TEST(Wars, OnlyCountedSlotsArePlaced) {
  for (int count = 2; count <= kWarsSlots; ++count) {
    WarsField(5, count);
    for (int i = 0; i < kWarsSlots; ++i) {
      walkers[i].state = kWalkerNormal;
      WRplaceWalker(i);
      int x, y;
      WRstartCell(i, 10, 10, x, y);
      const bool placed = walkers[i].state != kWalkerOut;
      EXPECT_EQ(placed, i < count) << count << " players, slot " << i;
      if (placed) {
        EXPECT_EQ(walkers[i].cellX, x) << i;
        EXPECT_EQ(walkers[i].cellY, y) << i;
      }
    }
  }
}

// An absent slot's record is the same whatever the slot held before, so that linked consoles that
// reached the round by different menus build the same field.
TEST(Wars, AbsentSlotsForgetWhatTheyHeld) {
  WarsField(5, 2);
  for (int i = 2; i < kWarsSlots; ++i) {
    walkers[i].position[0] = 1234.0f * float(i);
    walkers[i].position[1] = -11080.0f;
    walkers[i].score = 7;
    walkers[i].life = 40;
    WRplaceWalker(i);
  }
  for (int i = 2; i < kWarsSlots; ++i) {
    const WalkerRecord& w = walkers[i];
    EXPECT_EQ(w.state, kWalkerOut) << i;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.position[k], 0.0f) << "slot " << i << " axis " << k;
    EXPECT_EQ(w.score, 0) << i;
    EXPECT_EQ(w.life, 0) << i;
    EXPECT_EQ(w.facing, WRfacing(i)) << i;
  }
}

// A die next to the cell on any side spoils it; one two cells away or on a diagonal does not.
TEST(Wars, CellIsolation) {
  struct Case {
    std::vector<std::pair<int, int>> dice;  // cells
    bool isolated;
  };
  const Case cases[] = {
      {{}, true},           {{{5, 6}}, false},         {{{6, 5}}, false},         {{{5, 4}}, false},
      {{{4, 5}}, false},    {{{5, 3}}, true},          {{{5, 7}}, true},          {{{3, 5}}, true},
      {{{7, 5}}, true},     {{{4, 4}, {6, 6}, {4, 6}, {6, 4}}, true},
  };
  for (const Case& c : cases) {
    WarsField(2);
    int die = 10;
    for (const auto& [x, y] : c.dice) DicePlace(die++, x, y, kTop[3], 0);
    EXPECT_EQ(WRcellIsolated(5, 5), c.isolated) << c.dice.size() << " dice, first at "
                                                << (c.dice.empty() ? 0 : c.dice[0].first) << ","
                                                << (c.dice.empty() ? 0 : c.dice[0].second);
  }
}

// Over many frames: the spawner reports exactly the dice it placed, and each lands on a cell with
// no die beside it and more than two steps from every standing walker, so nobody is boxed in or
// handed a ready pair.
TEST(Wars, SpawnerPicksLoneCellsAwayFromWalkers) {
  WarsField(3);
  PutWalker(0, 2, 2), PutWalker(1, 8, 8), PutWalker(2, 3, 8);
  const int start[][2] = {{6, 2}, {6, 4}, {9, 3}, {5, 6}};
  for (int i = 0; i < 4; ++i) DicePlace(i, start[i][0], start[i][1], kTop[2], 0);
  RandomSeed(7);
  int spawned = 0;
  for (int frame = 0; frame < 3000; ++frame) {
    std::vector<int> before(12 * 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) before[y * 12 + x] = CellAt(x, y).die;
    const bool placed = WRdiceSpawn();
    int fresh = 0;
    for (int y = 1; y < 11; ++y) {
      for (int x = 1; x < 11; ++x) {
        if (CellAt(x, y).die == before[y * 12 + x]) continue;
        ++fresh;
        EXPECT_TRUE(before[y * 12 + x + 1] == kNoDie && before[y * 12 + x - 1] == kNoDie &&
                    before[(y + 1) * 12 + x] == kNoDie && before[(y - 1) * 12 + x] == kNoDie)
            << "beside a die at " << x << "," << y;
        for (int n = 0; n < 3; ++n)
          EXPECT_GT(std::abs(walkers[n].cellX - x) + std::abs(walkers[n].cellY - y), 2) << x << "," << y;
      }
    }
    EXPECT_EQ(fresh, placed ? 1 : 0) << "frame " << frame;
    spawned += fresh;
  }
  EXPECT_GE(spawned, 5) << "the spawner must place some dice for this to show anything";
}

}  // namespace
