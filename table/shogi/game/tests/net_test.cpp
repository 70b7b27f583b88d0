/*
 * Checks the byte layout of the room and move records two consoles exchange, and the rules for
 * accepting a remote move. The layout tests compare values at fixed offsets, so a mistake shared
 * by writer and reader still shows; the read-back tests go through both. The last test offers
 * records to an engine that is two plies into a game.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/game/shogi_net.h"

namespace shogi {
namespace {

// The top byte is widened to unsigned before its shift, because a promoted int could overflow into
// the sign bit.
int32_t Le32At(const uint8_t* p) { return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

// The reader takes these options as they stand, so a test can spoil one value and know that it
// caused the refusal.
const MatchOptions kHostRoom = {0, 1, 0, 3, 0, 2, 5, 0, 2, 0};

// The copy has no bounds check, so the list must fit the nickname array.
RoomRecord Room(std::initializer_list<uint16_t> nick, const MatchOptions& values = kHostRoom) {
  RoomRecord r;
  std::copy(nick.begin(), nick.end(), r.nickname.begin());
  r.values = values;
  return r;
}

TEST(NetRoomRecord, Layout) {
  // Name units take two bytes each, low byte first, so the sixth is at 10. The options start at 16
  // with four bytes each: option 3 is at 16 + 4 * 3 = 28.
  const RoomRecordBytes b = WriteRoomRecord(Room({0x30BF, 0x30ED, 0x30A6, 0x30AB, 0x30AA, 0x2026}));
  struct Case {
    size_t offset;
    int32_t value;
  } units[] = {{0, 0x30BF}, {10, 0x2026}, {12, 0}, {14, 0}};
  for (const Case& c : units) EXPECT_EQ(b[c.offset] | b[c.offset + 1] << 8, c.value) << c.offset;
  for (int i = 0; i < kMatchOptionCount; ++i) EXPECT_EQ(Le32At(&b[16 + 4 * i]), kHostRoom[i]) << i;
}

TEST(NetRoomRecord, ReadBackAndRefused) {
  const RoomRecord good = Room({'A', 'b', 'c'});
  const RoomRecordBytes bytes = WriteRoomRecord(good);
  auto back = ReadRoomRecord(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->nickname, good.nickname);
  EXPECT_EQ(back->values, good.values);
  EXPECT_FALSE(ReadRoomRecord(bytes.data(), kRoomRecordBytes - 1));

  // Each value that indexes a table of the set-up, one past its range (and modes other than a
  // host's or a guest's).
  struct Case {
    int option, value;
  } bad[] = {{kOptSide, 3},       {kOptSide, -1},          {kOptMoveHelp, 2},         {kOptAutoPromote, 2},
             {kOptOwnHandicap, 10}, {kOptOpponentHandicap, -1}, {kOptUndoCount, 4}, {kOptOwnCharacter, 8},
             {kOptOpponentCharacter, -1}, {kOptMode, 1}, {kOptMode, 4}};
  for (const Case& c : bad) {
    MatchOptions v = kHostRoom;
    v[c.option] = c.value;
    const RoomRecordBytes b = WriteRoomRecord(Room({'A'}, v));
    EXPECT_FALSE(ReadRoomRecord(b.data(), b.size())) << c.option << " = " << c.value;
  }
}

TEST(NetRoomRecord, NicknameWithoutTerminatorStopsAtSevenUnits) {
  RoomRecordBytes b = WriteRoomRecord(Room({}));
  // Only low bytes are set; the high bytes are still zero from the empty name, so each unit reads
  // as 'x'. The reader keeps six units and leaves a zero in the seventh place.
  for (int i = 0; i < 8; ++i) b[2 * i] = 'x';  // the two zero bytes after the name overwritten too
  auto back = ReadRoomRecord(b.data(), b.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->nickname[5], 'x');
  EXPECT_EQ(back->nickname[6], 0);
}

ShogiMove SampleMove() {
  ShogiMove m;
  m.piece = 17, m.kind = 7, m.side = 0, m.from = 0x5A, m.wasPromoted = 0, m.to = 0x49, m.promote = 1;
  m.captured = 30, m.capturedKind = 4, m.capturedPromoted = 1, m.special = 2;
  m.stage = 11, m.cost = 12, m.flag = 13, m.spare = 14;
  // As sixteen bits -30000 is 0x8AD0, so the layout test expects D0, then 8A.
  m.score = -30000, m.score2 = 0x7FFF;
  return m;
}

TEST(NetMoveRecord, Layout) {
  NetMoveRecord r;
  r.message = kNetMoved, r.rouletteFace = 1, r.rouletteDecided = 1, r.sequence = 37, r.seconds = 359999;
  r.move = SampleMove();
  r.ready = kReadyMatch;
  const NetRecordBytes b = WriteNetRecord(r);
  struct Case {
    size_t offset;
    int32_t value;
  } words[] = {{0, 0}, {4, 7}, {8, 1}, {12, 1}, {16, 37}, {20, 359999}};
  for (const Case& c : words) EXPECT_EQ(Le32At(&b[c.offset]), c.value) << c.offset;
  // Byte 15 is a zero between the spare byte and the scores, which puts the scores on even
  // offsets, 24 + 16 = 40 and 42.
  const uint8_t move[20] = {17, 7, 0, 0x5A, 0, 0x49, 1, 30, 4, 1, 2, 11, 12, 13, 14, 0, 0xD0, 0x8A, 0xFF, 0x7F};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(b[24 + i], move[i]) << "move byte " << i;
  EXPECT_EQ(b[44], 0);
  EXPECT_EQ(b[45], 4);
  EXPECT_EQ(b[46] | b[47], 0);
}

TEST(NetMoveRecord, ReadsUnalignedAndRefusesShort) {
  NetMoveRecord r;
  r.message = kNetTurn, r.sequence = -2, r.seconds = 61, r.move = SampleMove(), r.ready = kReadyGuest;
  const NetRecordBytes b = WriteNetRecord(r);
  // The extra byte in front moves the record off its natural alignment, which the reader must cope
  // with.
  std::vector<uint8_t> shifted(1 + b.size());
  std::copy(b.begin(), b.end(), shifted.begin() + 1);
  auto back = ReadNetRecord(shifted.data() + 1, b.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->message, kNetTurn);
  EXPECT_EQ(back->sequence, -2);
  EXPECT_EQ(back->seconds, 61);
  EXPECT_EQ(back->ready, kReadyGuest);
  // Writing the result again compares the whole record, the move's scores included.
  EXPECT_EQ(WriteNetRecord(*back), b);
  EXPECT_FALSE(ReadNetRecord(b.data(), kNetRecordBytes - 1));
}

TEST(NetMoveRecord, MessagesAndShownClock) {
  for (int32_t m : {5, 13, 0, -6}) EXPECT_FALSE(IsNetMessage(m)) << m;
  for (int32_t m = 6; m <= 12; ++m) EXPECT_TRUE(IsNetMessage(m)) << m;
  // Clocks are clamped to 0 through 359999, which is 99:59:59, so 360000 shows as 359999.
  struct Case {
    int32_t sent, shown;
  } clocks[] = {{-1, 0}, {0, 0}, {359999, 359999}, {360000, 359999}, {INT32_MIN, 0}};
  for (const Case& c : clocks) EXPECT_EQ(ShownRemoteSeconds(c.sent), c.shown) << c.sent;
}

// An engine two plies into a game, and a legal move of the side to move.
struct RemoteFixture {
  std::unique_ptr<ShogiEngine> engine = std::make_unique<ShogiEngine>();
  std::unique_ptr<MoveList> list = std::make_unique<MoveList>();
  ShogiMove next;

  RemoteFixture() {
    engine->SetupHandicap(0, 0);
    for (int i = 0; i < 2; ++i) engine->PushMove(Play(), engine->position, std::string());
    // Taken after both plies, so it belongs to side 0, which is to move again.
    next = FirstLegal();
  }
  ShogiMove FirstLegal() {
    MoveGen::LegalMoves(*list, engine->position);
    return (*list)[0];
  }
  ShogiMove Play() {
    ShogiMove m = FirstLegal();
    MakeMove(engine->position, m, 1);
    engine->position.journalTop = 0;
    return m;
  }
};

TEST(NetRemote, OnlyTheNextRecordAndOnlyALegalMove) {
  RemoteFixture f;
  ShogiMove otherSide = f.next;
  otherSide.side = 1;
  ShogiMove offBoard = f.next;
  offBoard.to = 0;
  // The expected sequence number is one more than the plies played, here 3: 2 repeats a ply and 4
  // skips one. A resignation obeys the same count although it carries no move.
  struct Case {
    const char* what;
    int32_t message, sequence;
    ShogiMove move;
    bool accepted;
  } cases[] = {
      {"the next move", kNetMoved, 3, f.next, true},
      {"a resignation", kNetGameOver, 3, NoMove(), true},
      {"a move already applied", kNetMoved, 2, f.next, false},
      {"a move skipping one", kNetMoved, 4, f.next, false},
      {"a resignation out of step", kNetGameOver, 2, NoMove(), false},
      {"the other side's move", kNetMoved, 3, otherSide, false},
      {"a square off the board", kNetMoved, 3, offBoard, false},
      {"no move", kNetMoved, 3, NoMove(), false},
      {"an acknowledgement", kNetReceived, 3, f.next, false},
  };
  for (const Case& c : cases) {
    NetMoveRecord r;
    r.message = c.message, r.sequence = c.sequence, r.move = c.move;
    ShogiMove legal;
    EXPECT_EQ(AcceptRemote(*f.engine, r, legal), c.accepted) << c.what;
  }
  NetMoveRecord r;
  r.message = kNetMoved, r.sequence = 3, r.move = f.next;
  r.move.score = 1234;  // the search values travel along but do not name the move
  ShogiMove legal;
  ASSERT_TRUE(AcceptRemote(*f.engine, r, legal));
  EXPECT_TRUE(SameMove(legal, f.next));
}

}  // namespace
}  // namespace shogi
