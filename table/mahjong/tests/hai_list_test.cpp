/*
 * Checks how the tile lists order, find, mark and place their tiles: plain lists, a seat's hand,
 * its discard row and its melds. E turns tile text into an entry with an owner, a list that needs
 * a direction gets it before its tiles go in, and the tests read back indexes, facing and pixel
 * positions. The last test hands the melds over to a HandAnalyzer and checks what arrives there.
 */
#include "table/mahjong/hai_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "table/mahjong/hand_analyzer.h"
#include "table/mahjong/tests/hand_text.h"

namespace {

// A tile lying in the discard row of the seat at `owner`.
HaiEntry E(const char* tile, int owner = 0) {
  HaiEntry e;
  e.code = static_cast<HaiCode>(Tile(tile));
  // The owner matters once the tile is claimed: the meld list sets it against its own direction.
  e.SetOwner(owner);
  return e;
}

std::vector<int> Codes(const tgHaiList& list) {
  std::vector<int> codes;
  // The codes keep the red bit 0x40, so a comparison tells 5p (13) from 0p (77).
  for (int i = 0; i < list.GetCount(); ++i) codes.push_back(list.CodeAt(i));
  return codes;
}

TEST(HaiList, SortPutsThePlainFiveBeforeTheRed) {
  tgHaiList list;
  for (const char* t : {"0p", "5p", "1z", "1m"}) list.Add(E(t));
  list.Sort();
  // Order goes by kind first: by plain code the red five, 77, would land behind the east wind, 27.
  EXPECT_EQ(Codes(list), (std::vector<int>{Tile("1m"), Tile("5p"), Tile("0p"), Tile("1z")}));
}

TEST(HaiList, FindsCountsAndRemoves) {
  tgHaiList list;
  for (const char* t : {"1m", "5m", "0p", "5p", "5p"}) list.Add(E(t));
  EXPECT_EQ(list.FindKindRed(4, true), -1);  // plain five of characters only
  EXPECT_EQ(list.FindKindRed(4, false), 1);
  EXPECT_EQ(list.FindKindRed(13, true), 2);
  // FindKind and CountKind ignore the red bit: the first match for 5p is the red one at index 2,
  // and asking for 0p counts three fives.
  EXPECT_EQ(list.FindKind(E("5p")), 2);
  EXPECT_EQ(list.CountKind(E("0p")), 3);
  EXPECT_EQ(list.FindKind(E("9s")), -1);

  EXPECT_EQ(list.RemoveAt(0).code, Tile("1m"));
  EXPECT_EQ(list.GetCount(), 4);
  // Four tiles are left, so 4 is one past the end; both bad indexes leave the list as it is.
  list.RemoveAt(4);
  list.RemoveAt(-1);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(tgHaiList().CountKind(E("1m")), 0);
}

TEST(HaiList, ShowAllAndHideAllLayTheTilesDown) {
  TehaiList hand;
  hand.SetDirection(0);
  hand.Add(E("1m"));
  EXPECT_TRUE(hand.At(0)->FaceUp());
  EXPECT_TRUE(hand.At(0)->Standing());
  hand.HideAll();
  EXPECT_FALSE(hand.At(0)->FaceUp());
  EXPECT_FALSE(hand.At(0)->Standing());
  // Turning the tiles up again does not stand them up: once laid down they stay flat.
  hand.ShowAll();
  EXPECT_TRUE(hand.At(0)->FaceUp());
  EXPECT_FALSE(hand.At(0)->Standing());
}

TEST(TehaiList, OnlyTheLocalSeatSeesItsHandAndTheDrawnTileStandsApart) {
  TehaiList top;
  top.SetDirection(2);
  HaiEntry e = E("1m");
  // Turned up beforehand, so the checks below show that Add itself turns the tile down and takes
  // owner and facing from the list's direction.
  e.SetFaceUp(true);
  top.Add(e);
  EXPECT_FALSE(top.At(0)->FaceUp());
  EXPECT_EQ(top.At(0)->Owner(), 2);
  EXPECT_EQ(top.At(0)->Facing(), 2);

  TehaiList own;
  own.SetDirection(0);
  for (const char* t : {"1m", "2m", "3m"}) own.Add(E(t));
  own.SetCursor(2);
  EXPECT_EQ(own.Layout(1).x, 62 + 16);
  EXPECT_EQ(own.Layout(1).y, 243);
  // Tiles step by 16 pixels and index 2 gets 4 more, so it lies at 98 and not at 94.
  EXPECT_EQ(own.Layout(2).x, 62 + 32 + 4);
  EXPECT_EQ(own.GetCursorTile()->code & 0x7f, Tile("3m"));
  own.SetCursor(13);
  EXPECT_EQ(own.GetCursorTile(), nullptr);

  TehaiList right;
  right.SetDirection(1);
  right.Add(E("1m"));
  right.Add(E("2m"));
  EXPECT_EQ(right.Layout(1).x, 336 - 4 - 8);
  EXPECT_EQ(right.Layout(1).y, 243 - 14 - 32);
}

TEST(SutehaiList, OnlyTheFirstRiichiDiscardLiesSideways) {
  SutehaiList row;
  row.SetDirection(0);
  row.Discard(E("1m"), false);
  row.Discard(E("2m"), true);
  // The row already has its sideways tile, so this second riichi flag turns nothing; Clear resets
  // that memory.
  row.Discard(E("3m"), true);
  EXPECT_EQ(row.At(0)->Facing(), 0);
  EXPECT_EQ(row.At(1)->Facing(), 1);
  EXPECT_EQ(row.At(2)->Facing(), 0);
  EXPECT_TRUE(row.At(0)->FaceUp());
  // the sideways tile is wider and drops 4 pixels
  EXPECT_EQ(row.Layout(1).x, 110 + 12);
  EXPECT_EQ(row.Layout(1).y, 190 + 4);
  EXPECT_EQ(row.Layout(2).x, 110 + 12 + 15);
  row.Clear();
  EXPECT_FALSE(row.RiichiDone());
  EXPECT_EQ(row.Layout(0).x, -100);
}

TEST(SutehaiList, TheEleventhDiscardStartsTheSecondRow) {
  SutehaiList row;
  row.SetDirection(0);
  for (int i = 0; i < 11; ++i) row.Discard(E("1z"), i == 3);
  EXPECT_EQ(row.Layout(10).x, 110);
  EXPECT_EQ(row.Layout(10).y, 190 + 16);
  // Index 9 has eight upright tiles of 12 pixels and the sideways one of 15 before it: 110 + 96 +
  // 15 = 221.
  EXPECT_EQ(row.Layout(9).x, 110 + 8 * 12 + 15);
}

TEST(SutehaiList, MarksTheNewestAndTheCalledDiscard) {
  SutehaiList row;
  row.SetDirection(3);
  row.Discard(E("1m"), false);
  row.Discard(E("2m"), false);
  row.MarkLast();
  EXPECT_FALSE(row.At(0)->Blinking());
  EXPECT_TRUE(row.At(1)->Blinking());
  // A called discard stays in the row as entry 1, shaded and counted, so later positions do not
  // shift.
  row.MarkLastCalled();
  EXPECT_EQ(row.At(1)->Shade(), 1);
  EXPECT_EQ(row.GetCalledCount(), 1);
  row.ClearMarks();
  EXPECT_FALSE(row.At(1)->Blinking());
}

TEST(NakiList, PonPutsTheClaimedTileOnTheSideItCameFrom) {
  struct Case {
    int from;  // discarder's direction, the list is the bottom seat's
    // For the bottom seat the index is 3 minus the discarder's direction: left (3) gives 0, across
    // (2) gives 1, right (1) gives 2.
    int calledIndex;
  } cases[] = {{3, 0}, {2, 1}, {1, 2}};
  for (const Case& c : cases) {
    tgNakiList melds;
    melds.SetDirection(0);
    HaiEntry a = E("5z"), b = E("5z"), claimed = E("5z", c.from);
    melds.AddPon(a, b, claimed);
    ASSERT_EQ(melds.GetCount(), 1);
    const tgNakiHai& pon = melds.GetMeld(0);
    EXPECT_EQ(pon.GetKind(), kNakiPon);
    EXPECT_EQ(pon.GetCalledIndex(), c.calledIndex);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pon.At(i)->Facing(), i == c.calledIndex ? 1 : 0);
  }
}

TEST(NakiList, OwnTileCannotBeClaimed) {
  tgNakiList melds;
  melds.SetDirection(2);
  // The owner 2 equals the list's direction, so neither call may store a meld.
  HaiEntry a = E("5z"), b = E("5z"), c = E("5z"), own = E("5z", 2);
  melds.AddPon(a, b, own);
  melds.AddOpenKan(a, b, c, own);
  EXPECT_EQ(melds.GetCount(), 0);
}

TEST(NakiList, AddedKanLiesOnTheClaimedTile) {
  tgNakiList melds;
  melds.SetDirection(0);
  HaiEntry a = E("7p"), b = E("7p"), claimed = E("7p", 2), added = E("7p");
  melds.AddPon(a, b, claimed);
  const HaiPos origin = melds.MeldOrigin(0);
  EXPECT_EQ(origin.x, 336 - 39);
  EXPECT_EQ(origin.y, 268 - 19);
  HaiEntry other = E("8p");
  melds.AddKanToPon(other);  // no pon of that kind: nothing happens
  melds.AddKanToPon(added);
  const tgNakiHai& kan = melds.GetMeld(0);
  EXPECT_EQ(kan.GetKind(), kNakiAddedKan);
  EXPECT_EQ(kan.GetCount(), 4);
  // The fourth tile goes in at index 3 and the claimed tile keeps index 1, where a pon from across
  // put it.
  EXPECT_EQ(kan.GetCalledIndex(), 1);
  const HaiPos under = kan.TilePos(1);
  const HaiPos top = kan.TilePos(3);
  EXPECT_EQ(top.x, under.x);
  EXPECT_EQ(top.y, under.y - 12);
}

TEST(NakiList, ConcealedKanShowsOnlyTheMiddleTiles) {
  tgNakiList melds;
  melds.SetDirection(1);
  HaiEntry t[4] = {E("9s"), E("9s"), E("9s"), E("9s")};
  melds.AddConcealedKan(t[0], t[1], t[2], t[3]);
  const tgNakiHai& kan = melds.GetMeld(0);
  EXPECT_EQ(kan.GetCalledIndex(), -1);
  EXPECT_FALSE(kan.At(0)->FaceUp());
  EXPECT_TRUE(kan.At(1)->FaceUp());
  EXPECT_TRUE(kan.At(2)->FaceUp());
  EXPECT_FALSE(kan.At(3)->FaceUp());
  EXPECT_EQ(melds.MeldOrigin(0).x, 336 - 15);
  EXPECT_EQ(melds.MeldOrigin(0).y, 4 + 48);
}

TEST(NakiList, LoadIntoFillsTheAnalyzerGroups) {
  tgNakiList melds;
  melds.SetDirection(0);
  HaiEntry c1 = E("3m"), c2 = E("5m"), called = E("4m", 3);  // chi on the middle tile
  melds.AddChi(c1, c2, called);
  HaiEntry p1 = E("0p"), p2 = E("5p"), p3 = E("5p", 1);
  melds.AddPon(p1, p2, p3);
  HaiEntry k[4] = {E("1z"), E("1z"), E("1z"), E("1z")};
  melds.AddConcealedKan(k[0], k[1], k[2], k[3]);

  auto a = std::make_unique<HandAnalyzer>();
  melds.LoadInto(*a);
  EXPECT_EQ(a->meldTotal, 3);
  EXPECT_EQ(a->chiCount, 1);
  EXPECT_EQ(a->chis[0].kind, Tile("3m"));
  // The tile came from the left, so it leads the meld, while kind is still the lowest tile of the
  // run.
  EXPECT_EQ(a->chis[0].codes[0], Tile("4m"));  // codes in the meld's order, face bit cleared
  EXPECT_EQ(a->ponCount, 1);
  // The kind drops the red bit (77 becomes 13), but the codes keep it for counting red fives.
  EXPECT_EQ(a->pons[0].kind, Tile("5p"));
  EXPECT_EQ(a->pons[0].codes[0], Tile("0p"));
  EXPECT_EQ(a->concealedKanCount, 1);
  // The group sits above the low four bits, which are 0 here because each meld is the first of its
  // group.
  EXPECT_EQ(a->meldOrder[0], kGroupChi << 4);
  EXPECT_EQ(a->meldOrder[1], kGroupPon << 4);
  EXPECT_EQ(a->meldOrder[2], kGroupConcealedKan << 4);
}

}  // namespace
