// The cards' kinds, how a card draws itself from the sheet, the deck and the card lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "table/engine/draw/drawable.h"
#include "table/koikoi/rules/tests/koikoi_fixture.h"

using koikoi_test::CardBox;
using koikoi_test::Joined;
using koikoi_test::Piece;

// The four counts add up to all 48 cards (5 + 9 + 10 + 24), so a card that slips from one kind to
// another breaks two of them at once. The table below then pins single cards, and the month is the
// card number divided by four: 41 / 4 gives month 10.
TEST(Cards, KindsFollowTheOrderedTests) {
  int perKind[kKindCount] = {};
  for (int c = 0; c < kCardCount; ++c) ++perKind[TFuda(c).kind];
  EXPECT_EQ(perKind[kBright], 5);
  EXPECT_EQ(perKind[kAnimal], 9);
  EXPECT_EQ(perKind[kRibbon], 10);
  EXPECT_EQ(perKind[kChaff], 24);
  const struct {
    int card, kind;
  } cases[] = {{0, kBright}, {8, kBright}, {28, kBright}, {40, kBright}, {44, kBright}, {4, kAnimal},
               {29, kAnimal}, {41, kAnimal}, {32, kAnimal}, {1, kRibbon}, {33, kRibbon}, {42, kRibbon},
               {43, kChaff}, {45, kChaff}, {30, kChaff}, {2, kChaff}};
  for (const auto& c : cases) {
    const TFuda card(c.card);
    EXPECT_EQ(card.kind, c.kind) << c.card;
    EXPECT_EQ(card.month, c.card / 4) << c.card;
  }
}

class CardDrawing : public ::testing::Test {
 protected:
  // Cards keep using the sheet given to SetPicture when they draw. As a fixture member it outlives
  // the cards local to each test.
  TextureSprite sheet_;
};

TEST_F(CardDrawing, FaceSmallFaceBackAndFrameComeFromTheirPlaces) {
  TFuda card(47);
  card.SetPicture(&sheet_);
  // Turned up by hand, because a face-down card draws the back from (384, 0) instead of its own
  // face.
  card.faceDown = 0;
  // The cases share one card and run in order, so a case that sets highlighted or faceDown puts it
  // back to 0 before it ends. A frame is 34 by 50, drawn after the face and one pixel up and left
  // of it, which leaves a one-pixel border around the 32 by 48 card.
  const struct {
    const char* what;
    std::function<void()> draw;
    std::vector<RecordedSprite> sprites;
  } cases[] = {
      {"face", [&] { card.DrawAt(10, 20, false); }, {Piece(10, 20, 32, 48, 352, 48)}},
      {"small face", [&] { card.DrawAt(10, 20, true); }, {Piece(10, 20, 16, 24, 368, 216)}},
      {"framed", [&] { card.DrawFramedAt(10, 20, 1); },
       {Piece(10, 20, 32, 48, 352, 48), Piece(9, 19, 34, 50, 384, 48)}},
      {"highlighted", [&] { card.highlighted = 1; card.DrawAt(50, 60, false); card.highlighted = 0; },
       {Piece(50, 60, 32, 48, 352, 48), Piece(49, 59, 34, 50, 384, 48)}},
      {"face down", [&] { card.faceDown = 1; card.DrawAt(10, 20, false); card.faceDown = 0; },
       {Piece(10, 20, 32, 48, 384, 0)}},
      {"small in a rect", [&] { CardRect r; r.Set(7, 8, 16, 24); card.DrawInRect(r, true); },
       {Piece(7, 8, 16, 24, 368, 216)}},
      {"part of the face in a rect", [&] { CardRect r; r.Set(7, 8, 20, 30); card.DrawInRect(r, false); },
       {Piece(7, 8, 20, 30, 352, 48)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Joined(RecordList(c.draw)), c.sprites) << c.what;
  // The face-down draw at (10, 20) and both rect draws come after the highlighted one, so 50 and
  // 60 also show that those draws leave x and y alone.
  EXPECT_EQ(card.x, 50) << "a highlighted card keeps the place it was drawn at";
  EXPECT_EQ(card.y, 60);
}

TEST_F(CardDrawing, FacesTileTheSheetByMonthColumns) {
  // Five months share a column 128 pixels wide, and a month's four cards lie side by side. Card 39
  // is month 9, fourth card: u = 128 + 3 * 32 = 224, v = 4 * 48 = 192. Card 20 is month 5, so it
  // starts the second column at (128, 0).
  const struct {
    int card, u, v;
  } cases[] = {{0, 0, 0}, {5, 32, 48}, {19, 96, 192}, {20, 128, 0}, {39, 224, 192}, {40, 256, 0}, {44, 256, 48}};
  for (const auto& c : cases) {
    TFuda card(c.card);
    card.SetPicture(&sheet_);
    card.faceDown = 0;
    EXPECT_EQ(Joined(RecordList([&] { card.DrawAt(0, 0, false); })), std::vector{Piece(0, 0, 32, 48, c.u, c.v)}) << c.card;
  }
}

TEST_F(CardDrawing, ScaledDrawUsesTheAlphaOnceAndRestoresTheSheet) {
  TFuda card(0);
  card.SetPicture(&sheet_);
  card.faceDown = 0;
  sheet_.SetColor(0xFF336699);
  CardRect rect;
  rect.Set(100, 80, 64, 96);
  const RecordedList list = RecordList([&] { card.DrawScaled(rect, 0x40); });
  ASSERT_EQ(list.sprites.size(), 1u);
  EXPECT_EQ(list.sprites[0].dest, (IRect{100, 80, 64, 96}));
  EXPECT_EQ(list.sprites[0].src, (IRect{0, 0, 32, 48}));
  // Only the alpha byte of the sheet's colour gives way to 0x40; the 336699 part is kept. The
  // sheet must get its old colour back, since other cards draw from it too.
  EXPECT_EQ(list.sprites[0].colour, 0x40336699u);
  EXPECT_EQ(sheet_.GetColor(), 0xFF336699u);
}

TEST_F(CardDrawing, StackDrawsItsThreeCardsTwoPixelsApart) {
  CardBox box;
  FudaList three = box.List({12, 14, 15});
  for (TFuda* c : three) c->SetPicture(&sheet_), c->faceDown = 0;
  TBa3Fuda stack(three[0], three[1], three[2]);
  // The stack's own place is that of its middle card; the first lies two pixels up and left of it,
  // the third two pixels down and right.
  stack.x = 100, stack.y = 50;
  EXPECT_EQ(Joined(RecordList([&] { stack.Draw(); })),
            (std::vector{Piece(98, 48, 32, 48, 0, 144), Piece(100, 50, 32, 48, 64, 144), Piece(102, 52, 32, 48, 96, 144)}));
  const auto framed = Joined(RecordList([&] { stack.DrawHighlighted(); }));
  // Each face is followed by its frame, so the odd entries are frames: entry 1 belongs to the
  // first card, at (98 - 1, 48 - 1).
  ASSERT_EQ(framed.size(), 6u);
  EXPECT_EQ(framed[1], Piece(97, 47, 34, 50, 384, 48));
  EXPECT_EQ(framed[5], Piece(101, 51, 34, 50, 384, 48));
}

TEST(Cards, CardWithoutSheetDrawsNothing) {
  TFuda card(3);
  EXPECT_TRUE(RecordList([&] { card.Draw(); card.DrawAt(0, 0, true); }).sprites.empty());
}

TEST(Cards, DeckFillShufflesAllFaceDownAndLaysThemOut) {
  CardBox box;
  FudaList all;
  for (int c = 0; c < kCardCount; ++c) all.push_back(box.Card(c));
  // One card starts face up and one highlighted, so the check below fails unless Fill resets both
  // flags.
  all[5]->faceDown = 0, all[6]->highlighted = 1;
  FudaList deck, again;
  std::srand(4);
  Deck::Fill(deck, all);
  // Seeding again restarts the random sequence, so the second Fill must repeat the first. The
  // lists hold pointers to the same cards, which lets them be compared directly.
  std::srand(4);
  Deck::Fill(again, all);
  EXPECT_EQ(deck, again) << "one seed deals one order";
  std::set<int> seen;
  for (const TFuda* c : deck) seen.insert(c->card);
  EXPECT_EQ(seen.size(), 48u);
  EXPECT_FALSE(std::equal(deck.begin(), deck.end(), all.begin())) << "shuffled";
  for (const TFuda* c : deck) EXPECT_TRUE(c->faceDown && !c->highlighted) << int{c->card};
  EXPECT_EQ(deck[0]->x, 138);
  EXPECT_EQ(deck[27]->x, 132);
  EXPECT_EQ(deck[27]->y, 104);
  EXPECT_EQ(deck[47]->y, 99);
}

TEST(Cards, TakeCardRemovesOnlyACardInTheDeck) {
  CardBox box;
  FudaList deck = box.List({3, 9, 27, 44, 10});
  Deck::LayOut(deck);
  TFuda* taken = Deck::TakeCard(deck, 9);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->card, 9);
  EXPECT_EQ(deck.size(), 4u);
  // The deck had five cards, so the top was index 4. The cards above the gap move down one: 27
  // goes from index 2 to 1 and takes that place.
  EXPECT_EQ(taken->x, Deck::PositionX(4)) << "the place of the old top";
  EXPECT_EQ(deck[1]->card, 27);
  EXPECT_EQ(deck[1]->x, Deck::PositionX(1));
  // 9 has just been taken, 47 was never in this deck, and -1 and 200 are no card numbers at all.
  for (int missing : {9, 47, -1, 200}) {
    const FudaList before = deck;
    EXPECT_EQ(Deck::TakeCard(deck, missing), nullptr) << missing;
    EXPECT_EQ(deck, before) << missing;
  }
}

TEST(Cards, MoveTailTakesFromTheEndLastFirstOnlyWhenThereAreEnough) {
  CardBox box;
  FudaList from = box.List({1, 2, 3, 4});
  FudaList to = box.List({40});
  EXPECT_FALSE(CardList::MoveTail(from, to, 5));
  EXPECT_EQ(from.size(), 4u);
  EXPECT_EQ(to.size(), 1u) << "the target is kept when the source is short";
  EXPECT_TRUE(CardList::MoveTail(from, to, 3));
  // Three, not four: a successful move replaces what the target held, so card 40 is gone.
  ASSERT_EQ(to.size(), 3u);
  EXPECT_EQ(to[0]->card, 4);
  EXPECT_EQ(to[2]->card, 2);
  EXPECT_EQ(from.size(), 1u);
  EXPECT_EQ(CardList::PopBack(from)->card, 1);
  EXPECT_EQ(CardList::PopBack(from), nullptr);
}
