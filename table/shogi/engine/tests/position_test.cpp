#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_eval.h"
#include "table/shogi/engine/shogi_position.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/engine/tests/perft.h"
#include "table/shogi/engine/tests/test_util.h"

namespace shogi {
namespace {

using test::Sq;

TEST(Position, StandardStart) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  EXPECT_EQ(p->pieceCount, 40);
  EXPECT_EQ(p->material, 0);
  EXPECT_EQ(p->ply, 0);
  EXPECT_EQ(p->sideToMove, 0);
  EXPECT_EQ(p->standardStart, 1);
  for (int s = 0; s < 2; ++s) {
    for (int k = 0; k < 8; ++k) EXPECT_EQ(p->hands[s][k], 0);
    for (int c = 0; c < 9; ++c) EXPECT_EQ(p->pawnFiles[s][c], 1);
  }
  EXPECT_EQ(p->pieces[0].kind, kKing);
  EXPECT_EQ(p->pieces[0].side, 0);
  EXPECT_EQ(p->pieces[0].square, Sq(5, 9));
  EXPECT_EQ(p->pieces[1].square, Sq(5, 1));
  EXPECT_EQ(p->pieces[2].square, Sq(2, 8));  // side 0's rook
  EXPECT_EQ(p->pieces[39].square, Sq(1, 3));
  EXPECT_EQ(p->stage, 0);

  // The standard diagram read back gives the same key.
  auto d = test::NewPosition();
  ASSERT_EQ(ShogiText::ReadDiagram(*d, ShogiText::StandardDiagram() + sjis::kSenteTurn + "\r\n"), 1);
  EXPECT_EQ(GetKey(*d), GetKey(*p));
  EXPECT_EQ(d->pieceCount, 40);
  EXPECT_EQ(d->standardStart, 0);
}

TEST(Position, KeyWordsUseAllThirtyTwoBits) {
  // Keys of a few bits collide; every table word is drawn over the full 32-bit range.
  int high = 0;
  for (int code = 0; code < 32; ++code)
    for (int sq = 38; sq <= 182; ++sq) high += KeyWord(0, code, sq) >= (1u << 31);
  EXPECT_GT(high, 32 * 145 / 4);
  auto a = test::NewPosition(), b = test::NewPosition();
  SetupStandard(*a);
  SetupHandicap(*b, 0, 1);
  EXPECT_NE(a->hash1, b->hash1);
}

TEST(Position, StartAttackTables) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  const int rook = 2;
  EXPECT_EQ(p->P(rook, Sq(2, 7)), 2);    // its own pawn, slide forward
  EXPECT_EQ(p->P(rook, Sq(2, 6)), 128);  // one square past the pawn
  EXPECT_EQ(p->P(rook, Sq(2, 5)), 0);
  EXPECT_EQ(p->A(0, Sq(2, 6)), 2);       // x-ray and the pawn's step
  EXPECT_EQ(p->P(rook, Sq(8, 8)), 3);    // its bishop, reached sideways; nothing behind
  EXPECT_EQ(p->P(rook, Sq(9, 8)), 0);
  EXPECT_EQ(p->P(rook, Sq(2, 9)), 5);    // its knight behind
  EXPECT_EQ(p->P(rook, 0), kOff);
}

TEST(Position, RearRookXrayAndRelease) {
  // Two side-0 rooks on file 5; the rear one sees through the front one to the side-1 king.
  auto p = test::NewPosition();
  std::string text = test::Diagram({". . . . vk. . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                    ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                    ". . . .  R. . . . ", ". . . .  R. . . . ", ". . . .  K. . . . "},
                                   sjis::kNone, sjis::kNone, 0);
  ASSERT_EQ(ShogiText::ReadDiagram(*p, text), 1);
  int rear = p->At(Sq(5, 8)), front = p->At(Sq(5, 7));
  EXPECT_EQ(p->P(rear, Sq(5, 6)), 128);
  EXPECT_EQ(p->P(rear, Sq(5, 1)), 128);  // the king square ends the x-ray
  int countBefore = p->A(0, Sq(5, 4));
  MoveList list;
  MoveGen::AllMoves(list, *p, 0, 0, 0);
  const ShogiMove* off = nullptr;
  for (int i = 0; i < list.count; ++i)
    if (list[i].piece == front && list[i].to == Sq(4, 7)) off = &list[i];
  ASSERT_NE(off, nullptr);
  MakeMove(*p, *off, 1);
  EXPECT_EQ(p->P(rear, Sq(5, 6)), 2);
  EXPECT_EQ(p->A(0, Sq(5, 4)), countBefore - 1);  // only the front rook's own attack is gone
}

// After every make the incremental tables equal a rebuild, and every undo restores every byte.
void CheckAgainstRebuild(const ShogiPosition& p) {
  auto r = std::make_unique<ShogiPosition>(p);
  RebuildAttacks(*r);
  RecountHands(*r);
  RecountMaterial(*r);
  RehashAll(*r);
  RecountPawnFiles(*r);
  int s0 = 0, s1 = 0;
  r->psTotal = ShogiEval::PieceSquareTotals(*r, s0, s1);
  r->psSente = s0;
  r->psGote = s1;
  for (int row = 0; row < kAttackRows; ++row)
    for (int sq = 0; sq < 256; ++sq)
      ASSERT_EQ(r->attack[row][sq], p.attack[row][sq]) << "attack row " << row << " square " << sq;
  for (int sq = 0; sq < 256; ++sq) {
    uint64_t rows = 0;
    for (int i = 0; i < kMaxPieces; ++i)
      if (p.P(i, sq) != 0 && p.P(i, sq) != kOff) rows |= uint64_t{1} << i;
    ASSERT_EQ(p.Attackers(sq), rows) << "attacker set of square " << sq;
    ASSERT_EQ(r->Attackers(sq), rows) << "rebuilt attacker set of square " << sq;
  }
  uint64_t sliders = 0;
  for (int k = 0; k < p.sliderCount; ++k) sliders |= uint64_t{1} << p.sliders[k];
  ASSERT_EQ(p.sliderSet, sliders);
  ASSERT_EQ(r->material, p.material);
  ASSERT_EQ(r->hash1, p.hash1);
  ASSERT_EQ(r->hash2, p.hash2);
  ASSERT_EQ(r->hash3, p.hash3);
  ASSERT_EQ(r->mochigomaPack, p.mochigomaPack);
  ASSERT_EQ(std::memcmp(r->pawnFiles, p.pawnFiles, sizeof p.pawnFiles), 0);
  ASSERT_EQ(std::memcmp(r->hands, p.hands, sizeof p.hands), 0);
  ASSERT_EQ(r->psTotal, p.psTotal);
  ASSERT_EQ(r->psSente, p.psSente);
  ASSERT_EQ(r->psGote, p.psGote);
  for (int i = 0; i < p.pieceCount; ++i) {
    if (p.pieces[i].square != kOff) {
      ASSERT_EQ(p.At(p.pieces[i].square), i);
    }
  }
}

TEST(Position, RandomGamesMakeUndoExact) {
  std::mt19937 rng(20261216);
  auto p = test::NewPosition();
  auto before = test::NewPosition();
  auto list = std::make_unique<MoveList>();
  for (int game = 0; game < 24; ++game) {
    SetupHandicap(*p, game % 3 == 0 ? game % 10 : 0, game % 5 == 1 ? 7 : 0);
    for (int ply = 0; ply < 160; ++ply) {
      MoveGen::LegalMoves(*list, *p);
      if (list->count == 0) break;
      ShogiMove m = (*list)[static_cast<int>(rng() % static_cast<unsigned>(list->count))];
      if (rng() % 23 == 0 && !IsAttackedAt(*p, 1 - p->sideToMove)) m = PassMove(p->sideToMove);
      *before = *p;
      UndoRecord u;
      SaveUndo(*p, u);
      ASSERT_EQ(MakeMove(*p, m, 1), 0);
      ASSERT_NO_FATAL_FAILURE(CheckAgainstRebuild(*p)) << "game " << game << " ply " << ply;
      UndoMove(*p, u, m);
      ASSERT_TRUE(test::SamePosition(*p, *before)) << "game " << game << " ply " << ply;
      MakeMove(*p, m, 1);
      p->journalTop = 0;  // as the game record does after every game move
    }
  }
}

TEST(Position, PerftFromTheStart) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  EXPECT_EQ(test::Perft(*p, 1), 30u);
  EXPECT_EQ(test::Perft(*p, 2), 900u);
  // 25,470 legal moves; the generator never offers the 30 non-promoting bishop moves into the zone.
  EXPECT_EQ(test::Perft(*p, 3), 25440u);
}

// The legality marks of a list equal those of making and undoing every move: the pinned gold and
// silver (one behind a lance with a rook's x-ray through it, one on a bishop's diagonal) and the
// positions of random games with drops, checks and pins of their own; the position is left as
// the make and undo leave it.
TEST(Position, LegalityMarksAgreeWithMakingEveryMove) {
  auto oracle = [](MoveList& list, ShogiPosition& p) {
    const int s = p.sideToMove;
    UndoRecord u;
    SaveUndo(p, u);
    for (int i = 0; i < list.count; ++i) {
      if (MakeMove(p, list[i], 0) == kMakeRefused) {
        list[i].score = 0;
        continue;
      }
      list[i].score = IsAttackedAt(p, 1 - s) ? 0 : 1;
      UndoMove(p, u, list[i]);
    }
  };
  auto p = test::NewPosition();
  auto q = test::NewPosition();
  auto marked = std::make_unique<MoveList>();
  auto made = std::make_unique<MoveList>();
  int refusedAtPins = 0;
  auto compare = [&](const char* where) {
    MoveGen::AllMoves(*marked, *p, p->sideToMove, 1, 0);
    p->exchangeValue[0] = 300;  // a static exchange's result, which a make clears
    p->exchangeTarget[0] = Sq(5, 5);
    *made = *marked;
    *q = *p;
    MarkLegal(*marked, *p);
    oracle(*made, *q);
    ASSERT_EQ(marked->count, made->count);
    for (int i = 0; i < marked->count; ++i) {
      ASSERT_EQ(marked->moves[i].score, made->moves[i].score) << where << " move " << i;
      refusedAtPins += made->moves[i].score == 0;
    }
    ASSERT_TRUE(test::SamePosition(*p, *q)) << where;
  };
  const std::string pins = test::Diagram({"vk. . . vR. . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                          ". . . . . . . . . ", ". . . . vL. . . vB", ". . . . . . . . . ",
                                          ". . . .  G.  S. . ", ". . . . . . . . . ", ". . . .  K. . . . "},
                                         sjis::kNone, sjis::kNone, 0);
  ASSERT_EQ(ShogiText::ReadDiagram(*p, pins), 1);
  ASSERT_NO_FATAL_FAILURE(compare("pins"));
  EXPECT_GE(refusedAtPins, 6);  // the gold's four sideways and back moves, the silver's off-line ones
  std::mt19937 rng(20261228);
  for (int game = 0; game < 16; ++game) {
    SetupHandicap(*p, 0, 0);
    for (int ply = 0; ply < 160; ++ply) {
      ASSERT_NO_FATAL_FAILURE(compare("game"));
      MoveGen::LegalMoves(*marked, *p);
      if (marked->count == 0) break;
      MakeMove(*p, (*marked)[static_cast<int>(rng() % static_cast<unsigned>(marked->count))], 1);
      p->journalTop = 0;
    }
  }
}

// Reference generator over the board alone: every legal move, promotion options included.
int ReferenceCount(ShogiPosition& p) {
  const int s = p.sideToMove;
  std::vector<ShogiMove> moves;
  auto add = [&](int i, int to, int promote) {
    const PieceEntry& e = p.pieces[i];
    ShogiMove m;
    m.piece = static_cast<uint8_t>(i);
    m.kind = e.kind;
    m.side = e.side;
    m.from = e.square;
    m.wasPromoted = e.promoted;
    m.to = static_cast<uint8_t>(to);
    m.promote = static_cast<uint8_t>(promote);
    if (e.square == kOff) m.from = kOff;
    uint8_t o = p.At(to);
    if (o != kEmpty) {
      m.captured = o;
      m.capturedKind = p.pieces[o].kind;
      m.capturedPromoted = p.pieces[o].promoted;
    }
    moves.push_back(m);
  };
  auto lastRows = [&](int to, int n) { return s == 0 ? RowOf(to) < n : RowOf(to) > 8 - n; };
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry e = p.pieces[i];
    if (e.side != s) continue;
    if (e.square == kOff) {
      if (FindHandPiece(p, e.kind, s) != i) continue;
      for (int to = 38; to <= 182; ++to) {
        if (!p.OnBoard(to) || !p.IsEmpty(to)) continue;
        if ((e.kind == kPawn || e.kind == kLance) && lastRows(to, 1)) continue;
        if (e.kind == kKnight && lastRows(to, 2)) continue;
        if (e.kind == kPawn && p.pawnFiles[s][ColOf(to)]) continue;
        add(i, to, 0);
      }
      continue;
    }
    std::vector<std::pair<int, bool>> targets;  // square, may continue
    for (int slot = 0; slot < 8; ++slot) {
      int mv = kMovement[e.promoted][e.kind][slot];
      int st = s == 0 ? kSteps[slot] : -kSteps[slot];
      for (int to = e.square + st; mv && p.OnBoard(to); to += st) {
        uint8_t o = p.At(to);
        if (o != kEmpty && p.pieces[o].side == s) break;
        targets.push_back({to, true});
        if (o != kEmpty || mv == 1) break;
      }
    }
    if (e.kind == kKnight && !e.promoted)
      for (int st : {-35, -33}) {
        int to = e.square + (s == 0 ? st : -st);
        if (p.OnBoard(to) && (p.IsEmpty(to) || p.pieces[p.At(to)].side != s)) targets.push_back({to, true});
      }
    for (auto [to, unused] : targets) {
      bool canPromote = !e.promoted && e.kind != kKing && e.kind != kGold && (InZone(s, e.square) || InZone(s, to));
      bool mustPromote = ((e.kind == kPawn || e.kind == kLance) && lastRows(to, 1)) || (e.kind == kKnight && lastRows(to, 2));
      if (!e.promoted && mustPromote) {
        add(i, to, 1);
        continue;
      }
      add(i, to, 0);
      if (canPromote) add(i, to, 1);
    }
  }
  int legal = 0;
  UndoRecord u;
  SaveUndo(p, u);
  for (const ShogiMove& m : moves) {
    MakeMove(p, m, 0);
    int k = FindKing(p, s);
    bool attacked = false;
    for (int j = 0; k >= 0 && j < p.pieceCount; ++j) {
      uint8_t v = p.P(j, p.pieces[k].square);
      attacked = attacked || (p.pieces[j].side != s && v >= 1 && v <= 127);
    }
    legal += !attacked;
    UndoMove(p, u, m);
  }
  return legal;
}

TEST(Position, GeneratorAgreesWithABoardOnlyReference) {
  // Counts agree once the plain moves that rule P never offers are added back: rook, bishop
  // moves that could stay unpromoted, pawn moves into the zone short of the last row, and lance
  // moves to the second-last row.
  std::mt19937 rng(77);
  auto p = test::NewPosition();
  MoveList list;
  for (int game = 0; game < 12; ++game) {
    SetupStandard(*p);
    for (int ply = 0; ply < 120; ++ply) {
      MoveGen::LegalMoves(list, *p);
      if (list.count == 0) break;
      int withPlain = list.count;
      for (int i = 0; i < list.count; ++i) {
        const ShogiMove& m = list[i];
        bool lastRow = m.side == 0 ? RowOf(m.to) == 0 : RowOf(m.to) == 8;
        bool lanceSecondLast = m.kind == kLance && (m.side == 0 ? RowOf(m.to) == 1 : RowOf(m.to) == 7);
        bool pawnBeforeLast = m.kind == kPawn && !lastRow;
        if (m.promote && (m.kind == kRook || m.kind == kBishop || pawnBeforeLast || lanceSecondLast)) ++withPlain;
      }
      ASSERT_EQ(withPlain, ReferenceCount(*p)) << "game " << game << " ply " << ply;
      MakeMove(*p, list[static_cast<int>(rng() % static_cast<unsigned>(list.count))], 1);
      p->journalTop = 0;
    }
  }
}

TEST(Position, KingCaptureUndoesExactly) {
  auto p = test::NewPosition();
  std::string text = test::Diagram({". . . . vk. . . . ", ". . . .  R. . . . ", ". . . . . . . . . ",
                                    ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                    ". . . . . . . . . ", ". . . . . . . . . ", ". . . .  K. . . . "},
                                   sjis::kNone, sjis::kNone, 0);
  ASSERT_EQ(ShogiText::ReadDiagram(*p, text), 1);
  auto before = std::make_unique<ShogiPosition>(*p);
  MoveList list;
  MoveGen::Captures(list, *p, 0);
  ASSERT_EQ(list.count, 1);
  UndoRecord u;
  SaveUndo(*p, u);
  EXPECT_EQ(MakeMove(*p, list[0], 1), 1);
  UndoMove(*p, u, list[0]);
  EXPECT_TRUE(test::SamePosition(*p, *before));
}

TEST(Position, PassChangesOnlyTurn) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  auto before = std::make_unique<ShogiPosition>(*p);
  UndoRecord u;
  SaveUndo(*p, u);
  MakeMove(*p, PassMove(0), 1);
  EXPECT_EQ(p->ply, 1);
  EXPECT_EQ(p->sideToMove, 1);
  EXPECT_EQ(p->journalTop, 0);
  UndoMove(*p, u, PassMove(0));
  EXPECT_TRUE(test::SamePosition(*p, *before));
}

TEST(Position, HandicapSetups) {
  struct Case {
    int code0, code1, count;
    int rooks1, bishops1, lances1, golds1;
  };
  const Case cases[] = {{0, 0, 40, 1, 1, 2, 2}, {0, 1, 39, 1, 1, 1, 2}, {0, 4, 38, 0, 0, 2, 2},
                        {0, 6, 36, 0, 0, 0, 2}, {0, 9, 30, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    auto p = test::NewPosition();
    SetupHandicap(*p, c.code0, c.code1);
    EXPECT_EQ(p->pieceCount, c.count) << c.code1;
    int count[8] = {};
    for (int i = 0; i < p->pieceCount; ++i)
      if (p->pieces[i].side == 1) ++count[p->pieces[i].kind];
    EXPECT_EQ(count[kRook], c.rooks1);
    EXPECT_EQ(count[kBishop], c.bishops1);
    EXPECT_EQ(count[kLance], c.lances1);
    EXPECT_EQ(count[kGold], c.golds1);
    EXPECT_EQ(count[kPawn], 9);
    EXPECT_EQ(p->pieces[0].kind, kKing);
    EXPECT_EQ(p->pieces[0].side, 0);
    EXPECT_EQ(p->pieces[1].side, 1);
    for (int i = 1; i < p->pieceCount; ++i) EXPECT_LE(p->pieces[i - 1].kind, p->pieces[i].kind);
  }
  // Code 1 removes the owner's left lance: 1一 for side 1.
  auto p = test::NewPosition();
  SetupHandicap(*p, 0, 1);
  EXPECT_EQ(p->At(Sq(1, 1)), kEmpty);
  EXPECT_NE(p->At(Sq(9, 1)), kEmpty);
}

TEST(Position, HandTexts) {
  auto p = test::NewPosition();
  std::string hand0 = std::string(sjis::kNamePawn) + sjis::kTen + sjis::kNumerals[7] + test::HandPiece(sjis::kNameBishop);
  std::string text = test::Diagram({". . . . vk. . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                    ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                    ". . . . . . . . . ", ". . . . . . . . . ", ". . . .  K. . . . "},
                                   sjis::kNone, hand0, 0);
  ASSERT_EQ(ShogiText::ReadDiagram(*p, text), 1);
  EXPECT_EQ(p->hands[0][kPawn], 18);
  EXPECT_EQ(p->hands[0][kBishop], 1);
  EXPECT_EQ(p->hands[1][kPawn], 0);
  // 18 pawns stay distinct from 2 pawns in the packed hand, and 17 from 1.
  EXPECT_EQ(PackedCount(p->mochigomaPack, kPawn), 18);
  int32_t a[8] = {0, 0, 0, 0, 0, 0, 0, 16}, b[8] = {0}, c[8] = {0, 0, 0, 0, 0, 0, 0, 17}, d[8] = {0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_NE(PackHand(a), PackHand(b));
  EXPECT_NE(PackHand(c), PackHand(d));
  // Material counts 17 and 18 pawns at the last entry of the hand table.
  EXPECT_EQ(HandValue(kPawn, 18), 28);
  EXPECT_EQ(p->material, 28 + 48 - 0);
}

TEST(Position, DiagramRefusals) {
  const std::vector<std::string> kings = {". . . . vk. . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                          ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                          ". . . . . . . . . ", ". . . . . . . . . ", ". . . .  K. . . . "};
  auto p = test::NewPosition();
  // Nineteen pawns: more than a set holds.
  std::string nineteen = std::string(sjis::kNamePawn) + sjis::kTen + sjis::kNumerals[8];
  EXPECT_EQ(ShogiText::ReadDiagram(*p, test::Diagram(kings, sjis::kNone, nineteen, 0)), 0);
  // A third king, or two kings of one side.
  std::vector<std::string> three = kings;
  three[4] = ". . . .  K. . . . ";
  EXPECT_EQ(ShogiText::ReadDiagram(*p, test::Diagram(three, sjis::kNone, sjis::kNone, 0)), 0);
  // Three rooks.
  std::string rooks = test::HandPiece(sjis::kNameRook) + test::HandPiece(sjis::kNameRook) +
                      test::HandPiece(sjis::kNameRook);
  EXPECT_EQ(ShogiText::ReadDiagram(*p, test::Diagram(kings, sjis::kNone, rooks, 0)), 0);
  // Eight board rows, a missing hand line, an unknown name, an over-long line.
  std::vector<std::string> eight(kings.begin(), kings.end() - 1);
  EXPECT_EQ(ShogiText::ReadDiagram(*p, test::Diagram(eight, sjis::kNone, sjis::kNone, 0)), 0);
  std::string noHand = test::Diagram(kings, sjis::kNone, sjis::kNone, 0);
  noHand = noHand.substr(noHand.find("\r\n") + 2);
  EXPECT_EQ(ShogiText::ReadDiagram(*p, noHand), 0);
  std::string bad = test::Diagram(kings, sjis::kNone, sjis::kNone, 0);
  bad.replace(bad.find(sjis::kNone), 4, "xx");
  EXPECT_EQ(ShogiText::ReadDiagram(*p, bad), 0);
  EXPECT_EQ(ShogiText::ReadDiagram(*p, std::string(1100, 'a') + "\r\n" + noHand), 0);
  // A mate problem without a side-1 king reads; entry 0 is side 0's king.
  std::vector<std::string> noGoteKing = kings;
  noGoteKing[0] = ". . . . . . . . . ";
  ASSERT_EQ(ShogiText::ReadDiagram(*p, test::Diagram(noGoteKing, sjis::kNone, sjis::kNone, 0)), 1);
  EXPECT_EQ(p->pieces[0].side, 0);
  EXPECT_EQ(IsAttackedAt(*p, 0), 0);
}

TEST(Position, FindHandPieceAndPieceHasMoves) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  EXPECT_EQ(FindHandPiece(*p, kPawn, 0), -1);
  EXPECT_EQ(PieceHasMoves(*p, 4, 8, 0), 1);    // the king on 5九
  EXPECT_EQ(PieceHasMoves(*p, 1, 8, 0), -1);   // the knight on 8九 lands only on its own pawns
  EXPECT_EQ(PieceHasMoves(*p, 4, 8, 1), 0);    // not side 1's piece
  EXPECT_EQ(PieceHasMoves(*p, 4, 4, 0), 0);    // empty square
}

TEST(Position, FullJournalRefusesTheMove) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  MoveList list;
  MoveGen::LegalMoves(list, *p);
  p->journalTop = kJournalCapacity - kMaxJournalPerMove + 1;
  auto before = std::make_unique<ShogiPosition>(*p);
  EXPECT_EQ(MakeMove(*p, list[0], 1), kMakeRefused);
  EXPECT_TRUE(test::SamePosition(*p, *before));
}

}  // namespace
}  // namespace shogi
