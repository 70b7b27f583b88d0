// The computer opponents over a scripted table service, one rule at a time.
#include <gtest/gtest.h>

#include "table/mahjong/game/tests/opponent_stub.h"

namespace {

// Answers are 0x100 plus a hand index. IndexOf searches the held tiles alone, so each case demands
// a throw from the hand and not of the drawn tile. In the first case the east is at index 1, which
// rules out simply taking the first loose tile.
TEST(Opponents, TassikPriorityThrows) {
  struct Case { const char* name; const char* hand; const char* drawn; const char* thrown; };
  const Case cases[] = {
      {"a single east before a 1 of characters", "1m1z234p567p789s55s", "9p", "1z"},
      {"without honours a 1 before a 9", "19m234p567p789s55s", "6p", "1m"},
      {"man before pin and sou", "9m1p234p567p789s55s", "6p", "9m"},
      {"sou last", "1s234p567p678p55m", "6p", "1s"},
  };
  for (const Case& c : cases) {
    Bench<Tassik> b(c.hand);
    EXPECT_EQ(b.Turn(c.drawn), 0x100 + b.IndexOf(c.thrown)) << c.name;
  }
}

TEST(Opponents, HesperThrowsALoneFive) {
  Bench<Hesper> lone("5p123m789m234s99s1s", 1);
  EXPECT_EQ(lone.Turn("6s"), 0x100 + lone.IndexOf("5p"));
  // The two checks exclude the fives-and-sevens shape from the throw but leave open which other
  // tile goes. Both tiles are in the hand, so IndexOf gives real indices and the inequalities mean
  // something.
  Bench<Hesper> beside("5p7p123m789m234s99s", 1);
  const int answer = beside.Turn("6s");
  EXPECT_NE(answer, 0x100 + beside.IndexOf("5p")) << "a 7 of the suit keeps it";
  EXPECT_NE(answer, 0x100 + beside.IndexOf("7p"));
}

// The riichi must be reported first, because the scores against seat 1 depend on it. With 1m and
// 7m in that seat's discards, 4m has both tiles three steps away covered and scores 5, while 3m
// has only 6m as such a partner and scores 0.
TEST(Opponents, OmbrelSafetyAgainstARiichi) {
  Bench<Ombrel> b("123m456p789s1122z");
  b.Discard(1, "9s", true);
  b.Discard(1, "1m");
  b.Discard(1, "7m");
  EXPECT_EQ(b.ai.SafetyAgainst(Tile("1m"), 1), 7) << "that seat discarded it";
  EXPECT_EQ(b.ai.SafetyAgainst(Tile("4m"), 1), 5) << "1 and 7 are safe";
  EXPECT_EQ(b.ai.SafetyAgainst(Tile("4p"), 1), 0);
  EXPECT_EQ(b.ai.SafetyAgainst(Tile("3m"), 1), 0) << "6 is not safe";
  EXPECT_EQ(b.ai.SafetyAgainst(Tile("4p"), 2), 2) << "a seat not in riichi";
  // Safety adds the scores against the three other seats: 7 for seat 1, and 2 each for seats 2 and
  // 3, which are not in riichi.
  EXPECT_EQ(b.ai.Safety(Tile("1m")), 7 + 2 + 2);
  // The same 4p scored 0 against seat 1 above; another seat's discard after the riichi is enough
  // to raise it to 7.
  b.Discard(2, "4p");
  EXPECT_EQ(b.ai.SafetyAgainst(Tile("4p"), 1), 7) << "passed by the riichi seat since its discard";
  Bench<Hesper> h("123m456p789s1122z");
  h.Discard(1, "9s", true);
  h.Discard(1, "1m");
  h.Discard(1, "7m");
  EXPECT_EQ(h.ai.SafetyAgainst(Tile("1m"), 1), 4);
  EXPECT_EQ(h.ai.SafetyAgainst(Tile("4m"), 1), 3);
}

// Three benches differ only in score: 29000 is refused, 30000 passes, and -5000 passes because it
// wraps to a huge unsigned number. The visible count is set for 7z (kind 33) each time, so a
// refusal in the first bench comes from the score and not from the tile.
TEST(Opponents, OmbrelCallGate) {
  const char* hand = "55m88p19s14p77z3z1m";
  Bench<Ombrel> poor(hand, 1, 29000);
  poor.seat.visible[33] = 2;
  EXPECT_EQ(poor.Discard(3, "5m"), 0);
  EXPECT_EQ(poor.Discard(3, "7z"), 0) << "the gate is closed";
  Bench<Ombrel> rich(hand, 1, 30000);
  rich.seat.visible[33] = 2;
  EXPECT_EQ(rich.Discard(3, "5m"), 0) << "no suited pon before an open hand";
  EXPECT_EQ(rich.Discard(3, "7z"), 0x2000) << "the last-chance honour pon";
  // Reporting its own pon (seat 0) is what opens the hand; Hand then removes the called pair from
  // the stub. The 5m refused a moment ago is now accepted.
  rich.ai.Handle(3, 0, 0x2000 + 33);
  rich.Hand("55m88p19s14p3z1m");
  EXPECT_EQ(rich.Discard(3, "5m"), 0x2000);
  Bench<Ombrel> negative(hand, 1, -5000);
  negative.seat.visible[33] = 2;
  EXPECT_EQ(negative.Discard(3, "7z"), 0x2000) << "a negative score read unsigned passes";
}

TEST(Opponents, OmbrelBansTheCalledKindsForOneDiscard) {
  Bench<Ombrel> b("234m67p19s19p3z1m5z5z", 1, 30000);
  // A call word of 0x4000 names the low end of the run: 5p with 6p and 7p also bans 8p. A word of
  // 0x8000 names the high end, so 7s with 5s and 6s bans 4s, and 255 marks an empty slot.
  b.ai.Handle(3, 0, 0x4000 + Tile("5p"));
  EXPECT_EQ(b.ai.banned[0], Tile("5p"));
  EXPECT_EQ(b.ai.banned[1], Tile("8p")) << "the other end of the run";
  // Both banned kinds are put into the hand, so the turn has a real chance to throw them.
  b.Hand("5p8p234m19s19p3z1m");
  const int answer = b.Turn("4z");
  EXPECT_NE(answer, 0x100 + b.IndexOf("5p"));
  EXPECT_NE(answer, 0x100 + b.IndexOf("8p"));
  EXPECT_EQ(b.ai.banned[0], 255) << "one discard only";
  b.ai.Handle(3, 0, 0x8000 + Tile("3s"));
  EXPECT_EQ(b.ai.banned[1], 255) << "position 3: no partner three below";
  b.ai.Handle(3, 0, 0x8000 + Tile("7s"));
  EXPECT_EQ(b.ai.banned[1], Tile("4s"));
}

TEST(Opponents, ValuePairPonNeedsTheLastCopy) {
  Bench<Hesper> b("55m88p19s19p77z3z1m");
  // Visible counts leave out the own pair but include the offered tile: 2 held + 1 visible leaves
  // one of four unseen, 2 + 2 leaves none.
  b.seat.visible[33] = 1;
  EXPECT_EQ(b.Discard(2, "7z"), 0) << "one copy still unseen";
  b.seat.visible[33] = 2;
  EXPECT_EQ(b.Discard(2, "7z"), 0x2000);
  Bench<Hesper> plain("55m88p19s19p44z3z1m", 1);
  // North is kind 30. Its count is also 2, so the refusal can only come from the wind not being a
  // value tile for this seat.
  plain.seat.visible[30] = 2;
  EXPECT_EQ(plain.Discard(2, "4z"), 0) << "north is no value for south in the east round";
}

TEST(Opponents, PlainFiveThrownBeforeTheRedOne) {
  // Every other seat in riichi with the five safe: the scoring throws a five.
  auto safeFive = [](Bench<Ombrel>& b) {
    // Each of the three seats discards the 5m itself, which makes that kind safe against all of
    // them at once.
    for (int s = 1; s < 4; ++s) b.Discard(s, "5m", true);
  };
  // The plain five is the drawn tile (index 13) in one bench and held at index 0 in the other, so
  // a choice by position instead of by colour would fail one of them.
  Bench<Ombrel> red("0m123p456p789p11s9s");
  safeFive(red);
  EXPECT_EQ(red.Turn("5m"), 0x100 + 13) << "the drawn plain five";
  Bench<Ombrel> plain("5m123p456p789p11s9s");
  safeFive(plain);
  EXPECT_EQ(plain.Turn("0m"), 0x100 + 0) << "the plain five in hand";
}

TEST(Opponents, InRiichiEveryDrawnTileGoes) {
  Bench<Grumel> b("123m456p789s1122z");
  // The opponent learns of its own riichi through this notice from seat 0. None of the four drawn
  // tiles is a wait (27 and 28 are 1z and 2z), so each goes straight out as index 13.
  b.ai.Handle(3, 0, 0x200 + Tile("9m"));
  b.seat.waits = {27, 28};
  for (const char* drawn : {"1m", "5p", "7z", "3z"}) EXPECT_EQ(b.Turn(drawn), 0x100 + 13) << drawn;
  // With a win value set and 2z drawn, one of the waits, the answer changes from a discard to the
  // win, 0x800.
  b.seat.winValue = 1000;
  EXPECT_EQ(b.Turn("2z"), 0x800);
}

TEST(Opponents, NoneAndMessages) {
  None none;
  EXPECT_EQ(none.Handle(2, 5, 0), 0x100 + 13);
  EXPECT_EQ(none.Handle(3, 1, 0x105), 0);
  EXPECT_EQ(none.Handle(11, 0, 0), -1);
  // These are built without a Bench, so no seat is bound and no hand has been started; message 10
  // must answer even then. An unknown message gives -1, distinct from the 0 that passes on a
  // discard.
  Ombrel o;
  Tassik t;
  Hesper h;
  Grumel g;
  EXPECT_EQ(o.Handle(10, 0, 0), 1096);
  EXPECT_EQ(t.Handle(10, 0, 0), 820);
  EXPECT_EQ(h.Handle(10, 0, 0), 956);
  EXPECT_EQ(g.Handle(10, 0, 0), 820);
  EXPECT_EQ(o.Handle(99, 0, 0), -1);
  EXPECT_EQ(o.Handle(2, Tile("5m"), 0), 0x100 + 13) << "no seat: every service answers 0";
}

// The lines each opponent passes to the service: on its own riichi, tsumo and calls, on a win
// on a discard (its own or another seat's), and a greeting by number; plain play says nothing.
TEST(Opponents, SpeechLines) {
  // The lines are compared byte for byte in Shift-JIS, and the hex escapes keep them independent
  // of the source file's encoding.
  const char* const kRiichi = "\x83\x8a\x81\x5b\x83\x60\x82\xc5\x82\xb7";       // リーチです
  const char* const kPon = "\x83\x7c\x83\x93\x82\xc5\x82\xb7";                  // ポンです
  const char* const kChi = "\x83\x60\x81\x5b\x82\xc5\x82\xb7";                  // チーです
  const char* const kKan = "\x83\x4a\x83\x93\x82\xc5\x82\xb7";                  // カンです
  const char* const kWellDone = "\x82\xa8\x8f\xe3\x8e\xe8\x82\xc5\x82\xb7\x82\xcb";  // お上手ですね
  const char* const kRon = "\x83\x8d\x83\x93\x82\xc5\x82\xb7";                  // ロンです
  const char* const kFun = "\x82\xa9\x82\xc1\x82\xbd\x82\xc5\x82\xb7\x82\xcb";  // (tail of) 楽しかったですね
  const char* const kCame = "\x97\x88\x82\xdc\x82\xb5\x82\xbd";                 // 来ました
  const char* const kHum = "\x82\xd3\x82\xde";                                  // ふむ
  using Lines = std::vector<std::string>;
  {
    Bench<Ombrel> b("123m456p789s1122z");
    b.seat.waits = {27};
    // The mask drops the hand index in the low byte, so the test fixes the riichi but not which
    // tile is thrown with it.
    EXPECT_EQ(b.Turn("9m") & ~0xff, 0x200) << "a concealed ready hand declares riichi";
    EXPECT_EQ(b.seat.said, Lines{kRiichi});
  }
  struct Notice { int relative, word; Lines said; };
  const Notice notices[] = {
      {0, 0x2000 + Tile("1z"), {kPon}}, {0, 0x4000 + Tile("3m"), {kChi}}, {0, 0x20000 + Tile("9s"), {kKan}},
      {2, 0x80000 + Tile("5p"), {kWellDone}}, {0, 0x80000 + Tile("5p"), {kRon}},
      {1, 0x100 + Tile("5p"), {}}, {1, 0x2000 + Tile("5p"), {}} /* another seat's pon */,
  };
  for (const Notice& n : notices) {
    // A fresh bench for each notice keeps the recorded lines from piling up across cases. In a win
    // notice the relative seat is the winner: 0 announces its own ron, 2 gets the compliment.
    Bench<Ombrel> b("123m456p789s1122z");
    b.ai.Handle(3, n.relative, n.word);
    EXPECT_EQ(b.seat.said, n.said) << std::hex << n.word << " from " << n.relative;
  }
  Bench<Ombrel> greeting("123m456p789s1122z");
  greeting.ai.Handle(7, 2, 0);
  greeting.ai.Handle(7, 4, 0);  // no such greeting
  // A size of one shows that greeting 4 added nothing, and it must hold before the first line is
  // read. The search is for a substring because kFun is only the end of the line.
  ASSERT_EQ(greeting.seat.said.size(), 1u);
  EXPECT_NE(greeting.seat.said[0].find(kFun), std::string::npos);
  Bench<Grumel> tsumo("123m456p789s1122z");
  tsumo.seat.waits = {28};
  tsumo.seat.winValue = 1000;
  EXPECT_EQ(tsumo.Turn("2z"), 0x800);
  EXPECT_EQ(tsumo.seat.said, Lines{kCame});
  Bench<Hesper> hesper("123m456p789s1122z");
  hesper.ai.Handle(3, 0, 0x2000 + Tile("1z"));
  hesper.ai.Handle(3, 3, 0x80000 + Tile("1z"));
  EXPECT_EQ(hesper.seat.said, Lines{kHum}) << "Hesper says nothing of its pon, one line of a ron";
}

}  // namespace
