/*
 * Checks the Shift-JIS and CSA texts of moves, results, players and pieces, the reading of
 * handicap diagrams, and the engine's game record. The text tests reuse one output string, so each
 * call has to replace what the last one left in it. The record tests work on a ShogiEngine: the
 * repetition test makes each move on the position before pushing it, and RestoreTo rebuilds an
 * earlier state by replaying stored moves. Squares come from Sq, where 7七 is 17 * 7 + 30 - 7 =
 * 142.
 */
#include <gtest/gtest.h>

#include <memory>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_engine.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/engine/tests/test_util.h"

namespace shogi {
namespace {

using test::Sq;

// Fields without a parameter, such as the piece index and the captured piece, keep ShogiMove's
// defaults. A drop is written with from = kOff.
ShogiMove Board(int kind, int side, int from, int to, int promote, int wasPromoted = 0) {
  ShogiMove m;
  m.kind = static_cast<uint8_t>(kind);
  m.side = static_cast<uint8_t>(side);
  m.from = static_cast<uint8_t>(from);
  m.to = static_cast<uint8_t>(to);
  m.promote = static_cast<uint8_t>(promote);
  m.wasPromoted = static_cast<uint8_t>(wasPromoted);
  return m;
}

TEST(Text, MoveTexts) {
  std::string out;
  ShogiMove pawn = Board(kPawn, 0, Sq(7, 7), Sq(7, 6), 0);
  ShogiText::ResultAndMove(out, pawn, 0, 0, 0);
  // The destination comes before the origin, so 7七 to 7六 reads 76-77. Two bytes of piece name,
  // five of squares and two blanks make the 9 bytes; a promotion mark takes the place of the
  // blanks.
  EXPECT_EQ(out, std::string(sjis::kNamePawn) + "76-77  ");
  EXPECT_EQ(out.size(), 9u);
  pawn.score = 12;
  pawn.cost = 40;
  pawn.stage = 3;
  ShogiText::ResultAndMove(out, pawn, 1, 1, 1);
  EXPECT_EQ(out, std::string(sjis::kNamePawn) + "76-77   ,12 ,40 ,3");
  // 32767 is shown as two dashes instead of a number. Only the first flag is set, so the text ends
  // with the score.
  pawn.score = 32767;
  ShogiText::ResultAndMove(out, pawn, 1, 0, 0);
  EXPECT_EQ(out.substr(out.size() - 4), " ,--");

  ShogiMove drop = Board(kBishop, 1, kOff, Sq(5, 5), 0);
  ShogiText::ResultAndMove(out, drop, 0, 0, 0);
  EXPECT_EQ(out, std::string(sjis::kNameBishop) + "55-" + sjis::kDropMark + "  ");
  ShogiMove silver = Board(kSilver, 0, Sq(5, 2), Sq(4, 3), 1);
  ShogiText::ResultAndMove(out, silver, 0, 0, 0);
  EXPECT_EQ(out, std::string(sjis::kNameSilver) + "43-52" + sjis::kPromoteMark);

  // With all three flags set, a missing move still gives its word alone, without score, cost or
  // stage.
  ShogiText::ResultAndMove(out, NoMove(), 1, 1, 1);
  EXPECT_EQ(out, sjis::kInvalid);
  ShogiText::ResultAndMove(out, PassMove(0), 0, 0, 0);
  EXPECT_EQ(out, sjis::kPass);
}

TEST(Text, CsaAndResultWords) {
  std::string out;
  // Here the origin comes first, and the piece code names the piece after the move: the silver
  // reaching 3三 is NG if it promotes and GI if not. A drop has 00 as its origin.
  ShogiText::CsaRecord(out, Board(kSilver, 0, Sq(3, 4), Sq(3, 3), 1));
  EXPECT_EQ(out, "+3433NG");
  ShogiText::CsaRecord(out, Board(kSilver, 0, Sq(3, 4), Sq(3, 3), 0));
  EXPECT_EQ(out, "+3433GI");
  ShogiText::CsaRecord(out, Board(kPawn, 0, Sq(7, 7), Sq(7, 6), 0));
  EXPECT_EQ(out, "+7776FU");
  ShogiText::CsaRecord(out, Board(kBishop, 1, kOff, Sq(5, 5), 0));
  EXPECT_EQ(out, "-0055KA");
  ShogiText::CsaRecord(out, Board(kBishop, 0, Sq(8, 8), Sq(2, 2), 1));
  EXPECT_EQ(out, "+8822UM");

  struct Word {
    int special;
    const char* text;
    const char* csa;
  };
  const Word words[] = {{2, sjis::kResign, "%TORYO"},       {3, sjis::kSuspend, "%CHUDAN"},
                        {4, sjis::kImpasse, "%JISHOGI"},    {5, sjis::kRepetition, "%SENNICHITE"},
                        {6, sjis::kMate, "%TSUMI"},         {7, sjis::kTimeLoss, "%TORYO"},
                        {8, sjis::kFoulWin, "%ERROR"},      {9, "", ""}};
  for (const Word& w : words) {
    ShogiMove m = PassMove(0);
    m.special = static_cast<uint8_t>(w.special);
    ShogiText::ResultAndMove(out, m, 1, 1, 1);
    EXPECT_EQ(out, w.text);
    // Result words are as wide as the plain move text measured in MoveTexts, so both fill the same
    // column.
    if (w.special <= 8) {
      EXPECT_EQ(out.size(), 9u);
    }
    ShogiText::CsaRecord(out, m);
    EXPECT_EQ(out, w.csa);
  }
}

TEST(Text, PlayerNamesAndPieceLabels) {
  auto engine = std::make_unique<ShogiEngine>();
  std::string out;
  engine->playerKind[1] = 1;
  engine->level[1] = 5;
  ShogiText::RecordHeader(out, *engine, 1);
  EXPECT_EQ(out, "Ostrell_LV5_Ver1.7.04");
  ShogiText::RecordHeader(out, *engine, 0);
  EXPECT_EQ(out, sjis::kYou);
  engine->playerKind[0] = 2;
  engine->playerNumber[0] = 3;
  ShogiText::RecordHeader(out, *engine, 0);
  EXPECT_EQ(out, "COM3");
  engine->playerKind[0] = 9;
  ShogiText::RecordHeader(out, *engine, 0);
  EXPECT_EQ(out, "---");
  // The kind is still 9 at this point, so a name that is set must win over the text chosen by
  // kind.
  engine->playerName[0] = "Hana";
  ShogiText::RecordHeader(out, *engine, 0);
  EXPECT_EQ(out, "Hana");

  ShogiText::PieceLabel(out, PieceEntry{kKing, 1, static_cast<uint8_t>(Sq(5, 1)), 0});
  EXPECT_EQ(out, std::string("v") + sjis::kNameGyoku + "(5,1)\n");
  ShogiText::PieceLabel(out, PieceEntry{kPawn, 0, kOff, 0});
  EXPECT_EQ(out, std::string(" ") + sjis::kNamePawn + sjis::kInHand);
}

TEST(Text, HandicapDiagramsRead) {
  // Diagram 3 leaves side 1 without its rook; 9 leaves king and pawns.
  const int pieces[10] = {40, 39, 39, 39, 38, 38, 36, 34, 32, 30};
  for (int n = 0; n <= 9; ++n) {
    auto p = test::NewPosition();
    // The appended suffix gives the turn to side 1, even for the full set of n = 0. For n = 9 the
    // 30 pieces are side 0's 20 plus a king and nine pawns.
    ASSERT_EQ(ShogiText::ReadDiagram(*p, ShogiText::HandicapDiagram(n) + sjis::kGoteTurnSuffix), 1) << n;
    EXPECT_EQ(p->pieceCount, pieces[n]) << n;
    EXPECT_EQ(p->sideToMove, 1);
  }
}

TEST(EngineRecord, SetupsHistoryAndRepetition) {
  auto e = std::make_unique<ShogiEngine>();
  e->SetupStart(3);
  EXPECT_EQ(e->setupCode, 3);
  EXPECT_EQ(e->position.sideToMove, 1);
  EXPECT_EQ(e->position.ply, 0);
  for (int i = 0; i < e->position.pieceCount; ++i)
    EXPECT_FALSE(e->position.pieces[i].kind == kRook && e->position.pieces[i].side == 1);

  e->SetupStart(0);
  // Rook shuffles 2八-3八 by both sides twice: the position repeats.
  auto play = [&](int fromFile, int fromRank, int toFile, int toRank) {
    // Taking the move from the legal list supplies the piece index and capture fields that Board
    // leaves unset.
    MoveList list;
    MoveGen::LegalMoves(list, e->position);
    const ShogiMove* m = nullptr;
    for (int i = 0; i < list.count; ++i)
      if (list[i].from == Sq(fromFile, fromRank) && list[i].to == Sq(toFile, toRank)) m = &list[i];
    ASSERT_NE(m, nullptr);
    ShogiMove move = *m;
    MakeMove(e->position, move, 1);
    // No move here is taken back through the journal, so its entries are dropped after each one.
    e->position.journalTop = 0;
    e->PushMove(move, e->position, "");
  };
  play(2, 8, 3, 8);
  play(8, 2, 7, 2);
  play(3, 8, 2, 8);
  // keys[n] belongs to the position after n moves, which the RestoreTo(3) check below relies on.
  PositionKey afterThree = e->keys[3];
  play(7, 2, 8, 2);
  // Four moves bring back the starting position with the same side to move, so the answer is the
  // move played from it the first time, 2八-3八.
  const ShogiMove* rep = e->FindRepetitionMove(e->position);
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(rep->from, Sq(2, 8));
  EXPECT_EQ(rep->to, Sq(3, 8));

  e->RestoreTo(3);
  EXPECT_EQ(GetKey(e->position), afterThree);
  EXPECT_EQ(e->moveNumber, 3);
  e->RestoreTo(5);  // beyond the stored moves: nothing happens
  EXPECT_EQ(e->moveNumber, 3);

  // Two swaps must cancel out, leaving kind 0 on side 0 and kind 1 on side 1.
  e->SwapSides();
  e->SwapSides();
  EXPECT_EQ(e->playerKind[0], 0);
  EXPECT_EQ(e->playerKind[1], 1);
}

TEST(EngineRecord, OutsideMovesAreCheckedBeforeUse) {
  auto e = std::make_unique<ShogiEngine>();
  ShogiMove legal;
  // A pawn two squares forward, a move of the wrong side and a drop of a piece not in hand.
  ShogiMove twoSquares = Board(kPawn, 0, Sq(7, 7), Sq(7, 5), 0);
  EXPECT_FALSE(ShogiEngine::ToLegalMove(e->position, twoSquares, legal));
  // 3三-3四 is an ordinary pawn step for side 1, so it is the turn that rules it out.
  EXPECT_FALSE(ShogiEngine::ToLegalMove(e->position, Board(kPawn, 1, Sq(3, 3), Sq(3, 4), 0), legal));
  EXPECT_FALSE(ShogiEngine::ToLegalMove(e->position, Board(kGold, 0, kOff, Sq(5, 5), 0), legal));
  // A real move is returned with the position's own piece index and capture fields.
  ShogiMove outside = Board(kPawn, 0, Sq(7, 7), Sq(7, 6), 0);
  outside.piece = 39;  // a wrong index from a corrupt record
  ASSERT_TRUE(ShogiEngine::ToLegalMove(e->position, outside, legal));
  EXPECT_EQ(legal.piece, e->position.At(Sq(7, 7)));

  // A corrupt stored move stops the replay there.
  e->PushMove(legal, e->position, "");
  // PushMove stores this move as given; it is the replay in RestoreTo that refuses it.
  ShogiMove bad = twoSquares;
  e->PushMove(bad, e->position, "");
  e->RestoreTo(2);
  // Two moves are stored, so 2 is within range. The first is replayed and the second refused,
  // which leaves ply at 1 rather than 2.
  EXPECT_EQ(e->position.ply, 1);

  // A full record takes no more keys or comments.
  for (int i = 0; i < kHistoryCapacity + 5; ++i) e->PushMove(legal, e->position, "c");
  // The loop alone pushes five more than fit, so both counts have to stop at the capacity.
  EXPECT_EQ(e->historyCount, kHistoryCapacity);
  EXPECT_EQ(e->keyCount, kHistoryCapacity);
}

}  // namespace
}  // namespace shogi
