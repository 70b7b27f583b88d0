/*
 * Checks the fixed-width text in which a game is saved: first single clocks, values and moves,
 * then whole records. PlayedGame plays a repeatable game and Written turns it into a record, which
 * the tests inspect, replay into a second engine, or damage to see that Resumable refuses it.
 * Resuming reads the options first, configures an engine with them, then restores the clocks and
 * replays the moves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/game/shogi_record.h"

namespace shogi {
namespace {

// The fields have no terminator, so the length must be given.
std::string Chars(const char* p, int n) { return std::string(p, static_cast<size_t>(n)); }

TEST(Record, ClocksAsHoursMinutesSeconds) {
  // 3723 is 1 * 3600 + 2 * 60 + 3, hence "010203". Times past 99:59:59 are written as that limit.
  struct Case {
    int seconds;
    const char* text;
  } cases[] = {{3723, "010203"}, {0, "000000"}, {59, "000059"}, {359999, "995959"}, {400000, "995959"}};
  for (const Case& c : cases) {
    char out[6];
    ShogiRecord::WriteClock(c.seconds, out);
    EXPECT_EQ(Chars(out, 6), c.text) << c.seconds;
  }
  EXPECT_EQ(ShogiRecord::ReadClock("010203"), 3723);
  // Minutes or seconds of 60, a letter and a minus sign each give -1, which no valid clock can
  // equal.
  for (const char* bad : {"016003", "010260", "01a203", "-10203"}) EXPECT_EQ(ShogiRecord::ReadClock(bad), -1) << bad;
}

TEST(Record, ValuesKeepTheirSignInSixCharacters) {
  // A minus sign takes the first of the six places, leaving five digits, just enough for -32768.
  struct Case {
    int value;
    const char* text;
  } cases[] = {{-123, "-00123"}, {45, "000045"}, {0, "000000"}, {-32768, "-32768"}, {32767, "032767"}};
  for (const Case& c : cases) {
    char out[6];
    ShogiRecord::WriteValue(c.value, out);
    EXPECT_EQ(Chars(out, 6), c.text) << c.value;
  }
}

TEST(Record, AMoveTakes36CharactersAndReadsBack) {
  ShogiMove m;
  m.piece = 23;
  m.kind = kSilver;
  m.side = 1;
  m.from = 57;
  m.to = 74;
  m.promote = 1;
  m.captured = 31;
  m.capturedKind = kPawn;
  m.cost = 120;
  m.score = 45;
  m.score2 = -123;
  char text[ShogiRecord::kMoveChars + 1] = {};
  ShogiRecord::WriteMove(m, text);
  // From the left: piece 23, kind 4, side 1, from 057, not promoted before, to 074, promote 1,
  // captured 031 of kind 7. The two signed scores fill the last twelve characters.
  EXPECT_EQ(std::string(text), "234105700741031700012000000045-00123");
  ShogiMove back;
  ASSERT_TRUE(ShogiRecord::ReadMove(text, back));
  EXPECT_TRUE(SameMove(back, m));
  EXPECT_EQ(back.captured, 31);
  EXPECT_EQ(back.score, 45);
  EXPECT_EQ(back.score2, -123);
}

TEST(Record, BrokenMoveFieldsDoNotRead) {
  const std::string good = "234105700741031700012000000045-00123";
  ShogiMove m;
  for (int at : {0, 3, 30, 35}) {
    std::string bad = good;
    bad[at] = 'x';
    EXPECT_FALSE(ShogiRecord::ReadMove(bad.c_str(), m)) << at;
  }
  std::string minusInByte = good;
  // A sign is accepted in the scores but not here, in the side digit.
  minusInByte[3] = '-';
  EXPECT_FALSE(ShogiRecord::ReadMove(minusInByte.c_str(), m));
  std::string big = good;
  // This overwrites the side and the first two digits of the from square, which then reads 997,
  // too large for a byte.
  big.replace(3, 3, "999");
  EXPECT_FALSE(ShogiRecord::ReadMove(big.c_str(), m));
}

// A game of `moves` legal moves on an engine set up by the options.
std::unique_ptr<ShogiEngine> PlayedGame(const MatchOptions& options, int moves) {
  auto e = std::make_unique<ShogiEngine>();
  ConfigureEngine(*e, options);
  auto list = std::make_unique<MoveList>();
  for (int i = 0; i < moves; ++i) {
    MoveGen::LegalMoves(*list, e->position);
    if (list->count == 0) break;
    // Stepping by 7 through the legal moves varies the game yet gives the same one on each run.
    ShogiMove m = (*list)[(i * 7) % list->count];
    // Odd plies get negative scores, so the record has to carry both signs.
    m.score = static_cast<int16_t>(i % 2 ? -i : i);
    MakeMove(e->position, m, 1);
    e->position.journalTop = 0;
    e->PushMove(m, e->position, std::string());
  }
  e->engineClock[0] = 3723;
  e->engineClock[1] = 45;
  return e;
}

const MatchOptions kCustom = {1, 0, 1, 0, 2, 3, 4, 0, 0, 1};

ShogiRecord Written(const ShogiEngine& e, const MatchOptions& options = kCustom) {
  ShogiRecord r;
  r.WriteHead(1234, true);
  r.WriteMatch(options, e);
  return r;
}

TEST(Record, SuspendedGameLayout) {
  auto e = PlayedGame(kCustom, 12);
  ShogiRecord r = Written(*e);
  const char* t = r.GetText();
  EXPECT_EQ(Chars(t, 5), "01234");
  EXPECT_EQ(t[5], '1');
  EXPECT_EQ(Chars(t + 6, 10), "1010234001");
  EXPECT_EQ(Chars(t + 16, 12), "010203000045");
  EXPECT_EQ(Chars(t + 28, 3), "012");
  // The head is 31 characters, so twelve moves end at 31 + 12 * 36 = 463; zeros fill the rest.
  const int end = ShogiRecord::kHeadBytes + 12 * ShogiRecord::kMoveChars;
  for (int i = 0; i < end; ++i) ASSERT_NE(t[i], 0) << i;
  for (int i = end; i < ShogiRecord::kBytes; ++i) ASSERT_EQ(t[i], 0) << i;
}

TEST(Record, ASuspendedGameReplaysToTheSamePosition) {
  auto e = PlayedGame(kCustom, 40);
  ShogiRecord r = Written(*e);
  ASSERT_TRUE(r.Resumable());
  MatchOptions options;
  ASSERT_TRUE(r.ReadOptions(options));
  EXPECT_EQ(options, kCustom);
  auto back = std::make_unique<ShogiEngine>();
  // The options must be applied before the replay, since they decide the position the moves start
  // from.
  ConfigureEngine(*back, options);
  ASSERT_TRUE(r.RestoreClocks(*back));
  ASSERT_TRUE(r.ReplayHistory(*back));
  EXPECT_EQ(back->historyCount, 40);
  EXPECT_EQ(back->engineClock[0], 3723);
  EXPECT_EQ(back->savedClock[1], 45);
  EXPECT_EQ(GetKey(back->position), GetKey(e->position));
  EXPECT_EQ(back->history[39].score, e->history[39].score);
}

TEST(Record, AtMost599RecordsAreWritten) {
  auto e = PlayedGame(kCustom, 1);
  // Copies of one move are enough here, as only the count and the layout are checked, not a
  // replay.
  for (int i = 1; i < kHistoryCapacity; ++i) e->history[i] = e->history[0];
  e->historyCount = kHistoryCapacity;
  ShogiRecord r = Written(*e);
  EXPECT_EQ(r.ReadNumber(ShogiRecord::kCountAt, 3), 599);
  const char* t = r.GetText();
  for (int i = ShogiRecord::kBytes - 28; i < ShogiRecord::kBytes; ++i) EXPECT_EQ(t[i], 0) << i;
}

TEST(Record, BrokenRecordsOfferNothingToContinue) {
  auto e = PlayedGame(kCustom, 20);
  const ShogiRecord good = Written(*e);
  ASSERT_TRUE(good.Resumable());
  struct Case {
    const char* name;
    int at;
    const char* text;
  } cases[] = {
      {"NotSuspended", 5, "0"},        {"SideOutOfRange", 6, "3"},     {"OnOffOutOfRange", 7, "2"},
      {"UndoOutOfRange", 11, "6"},     {"CharacterOutOfRange", 12, "8"}, {"NetworkGame", 14, "2"},
      {"LetterInOption", 9, "a"},      {"BadClock", 18, "60"},         {"CountAbove599", 28, "600"},
      {"CountBeyondRecords", 28, "021"}, {"LetterInMove", 31, "x"},    {"IllegalTarget", 31 + 36 * 3 + 8, "000"},
      {"WrongSide", 31 + 36 * 4 + 3, "1"},
  };
  // Each case spoils a fresh copy of a record known to be good. With "021" the count asks for a
  // move after the twentieth, where there are only zeros. In "WrongSide" the digit is valid by
  // itself, so only checking the fifth move against the game can refuse it.
  for (const Case& c : cases) {
    ShogiRecord bad = good;
    std::vector<uint8_t> bytes(bad.GetText(), bad.GetText() + ShogiRecord::kBytes);
    std::copy(c.text, c.text + std::string(c.text).size(), bytes.begin() + c.at);
    bad.CopyFrom(bytes.data(), bytes.size());
    EXPECT_FALSE(bad.Resumable()) << c.name;
  }
}

TEST(Record, ATruncatedLoadIsCutAndBroken) {
  auto e = PlayedGame(kCustom, 20);
  const ShogiRecord good = Written(*e);
  std::vector<uint8_t> bytes(good.GetText(), good.GetText() + ShogiRecord::kBytes);
  ShogiRecord cut;
  // The head still counts 20 moves but only ten arrive, so the eleventh is zeros and the game
  // cannot be continued.
  cut.CopyFrom(bytes.data(), 31 + 36 * 10);
  EXPECT_EQ(cut.GetText()[31 + 36 * 10], 0);
  EXPECT_FALSE(cut.Resumable());
  // A longer load than the record takes only the record.
  bytes.resize(ShogiRecord::kBytes + 100, '7');
  ShogiRecord whole;
  whole.CopyFrom(bytes.data(), bytes.size());
  EXPECT_TRUE(whole.Resumable());
}

TEST(Record, EmptyRecordHasNoScoreAndNoGame) {
  ShogiRecord r;
  EXPECT_EQ(r.BestScore(), 0);
  EXPECT_FALSE(r.SuspendedMark());
  // The head alone is five score digits and the suspended mark, here "0", which rules out
  // resuming.
  r.WriteHead(0, false);
  EXPECT_EQ(Chars(r.GetText(), 6), "000000");
  EXPECT_FALSE(r.Resumable());
}

}  // namespace
}  // namespace shogi
