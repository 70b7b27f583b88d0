/*
 * Answers numbered questions about the table for one seat and works out what a winning hand pays.
 * TableService switches on the command; questions about tiles either copy a seat into a flat array
 * of words or run the asking seat's analyser. For a win, LoadHand fills the analyser and the wait
 * table in the seat's Situation, RefreshWinContext copies the round's facts into table.winContext,
 * and a HandResult bound to both does the pricing. Evaluations overwrite those shared objects, so
 * finish with one result before starting the next.
 */
#include "table/mahjong/game/table_service.h"

#include <algorithm>
#include <cstring>

#include "table/mahjong/game/player.h"
#include "table/mahjong/game/table.h"

namespace {

// Kinds 0-26 are three suits of nine, 27-30 the winds and 31-33 the dragons, the layout DoraOf and
// the suit loops depend on.
constexpr int kKinds = 34;

Player* Relative(tg_jyantaku& table, Player& asking, int r) {
  const int index = table.players.IndexOf(&asking);
  return index < 0 ? nullptr : table.players.GetPlayer(index + (r & 3));
}

// The hand words a record gets: the last tile left out while it is the drawn, marked one.
int OwnHandCount(const Player& seat) {
  // With 14 tiles and the cursor on index 13 the answer is 13; with the cursor elsewhere it is 14.
  // The test for an empty hand keeps a cursor of -1 from yielding a count of -1.
  const int count = seat.hand.GetCount();
  return count > 0 && seat.hand.GetCursor() == count - 1 ? count - 1 : count;
}

// Pon and kan tiles lie in rows of four slots, so tile t of meld n is at 4 * t + n: tile 2 of the
// second meld is at offset 9. Without withHand the hand words and their count stay zero, which
// keeps another seat's concealed tiles from the asker.
void FillRecord(const Player& seat, bool withHand, SeatTiles& r) {
  std::memset(r.w, 0, sizeof r.w);
  if (withHand) {
    const int count = std::min(OwnHandCount(seat), 14);
    for (int i = 0; i < count; ++i) r.w[SeatTiles::kHand + i] = seat.hand.CodeAt(i) & 0x7f;
    r.w[SeatTiles::kHandCount] = count;
  }
  for (int m = 0; m < seat.melds.GetCount(); ++m) {
    const tgNakiHai& meld = seat.melds.GetMeld(m);
    auto code = [&](int t) { return t < meld.GetCount() ? meld.CodeAt(t) & 0x7f : 0; };
    switch (meld.GetKind()) {
      case kNakiChi: {
        const int n = r.w[SeatTiles::kChiCount];
        // There are four slots for each meld type; a further chi is dropped and the loop goes on
        // with the next meld.
        if (n >= 4) break;
        const int called = meld.GetCalledIndex();
        r.w[SeatTiles::kChi + n] = meld.MinTile() & 0x7f;
        r.w[SeatTiles::kChiCalled + n] = code(called < 0 ? 0 : called);
        // The two tiles from the hand are the ones left over: called index 0 leaves 1 and 2, index
        // 1 leaves 0 and 2, index 2 leaves 0 and 1.
        r.w[SeatTiles::kChiOwn1 + n] = code(called == 0 ? 1 : 0);
        r.w[SeatTiles::kChiOwn2 + n] = code(called == 2 ? 1 : 2);
        ++r.w[SeatTiles::kChiCount];
        break;
      }
      case kNakiPon: {
        const int n = r.w[SeatTiles::kPonCount];
        if (n >= 4) break;
        r.w[SeatTiles::kPon + n] = code(0);
        for (int t = 0; t < 3; ++t) r.w[SeatTiles::kPonTiles + 4 * t + n] = code(t);
        ++r.w[SeatTiles::kPonCount];
        break;
      }
      case kNakiOpenKan:
      case kNakiAddedKan:
      case kNakiConcealedKan: {
        const bool open = meld.GetKind() != kNakiConcealedKan;
        const int countWord = open ? SeatTiles::kOpenKanCount : SeatTiles::kConcealedKanCount;
        const int n = r.w[countWord];
        if (n >= 4) break;
        r.w[(open ? SeatTiles::kOpenKan : SeatTiles::kConcealedKan) + n] = code(0);
        const int tiles = open ? SeatTiles::kOpenKanTiles : SeatTiles::kConcealedKanTiles;
        for (int t = 0; t < 4; ++t) r.w[tiles + 4 * t + n] = code(t);
        ++r.w[countWord];
        break;
      }
      default: break;
    }
  }
}

void AddRecordMelds(const SeatTiles& r, HandAnalyzer& a) {
  struct Group { MeldGroup group; int key, count, tiles, size; };
  const Group groups[] = {
      {kGroupConcealedKan, SeatTiles::kConcealedKan, SeatTiles::kConcealedKanCount, SeatTiles::kConcealedKanTiles, 4},
      {kGroupOpenKan, SeatTiles::kOpenKan, SeatTiles::kOpenKanCount, SeatTiles::kOpenKanTiles, 4},
      {kGroupPon, SeatTiles::kPon, SeatTiles::kPonCount, SeatTiles::kPonTiles, 3},
  };
  int total = 0;
  for (const Group& g : groups) {
    for (int n = 0; n < std::clamp(r.w[g.count], 0, 4); ++n, ++total) {
      uint8_t codes[4] = {};
      for (int t = 0; t < g.size; ++t) codes[t] = static_cast<uint8_t>(r.w[g.tiles + 4 * t + n]);
      // The key is cut down to the kind by 0x3f, while the codes keep bit 6: a word 0x45 gives key
      // 5 but code 0x45.
      a.AddMeld(g.group, r.w[g.key + n] & 0x3f, codes, g.size);
    }
  }
  for (int n = 0; n < std::clamp(r.w[SeatTiles::kChiCount], 0, 4); ++n, ++total) {
    const uint8_t codes[4] = {static_cast<uint8_t>(r.w[SeatTiles::kChiCalled + n]),
                              static_cast<uint8_t>(r.w[SeatTiles::kChiOwn1 + n]),
                              static_cast<uint8_t>(r.w[SeatTiles::kChiOwn2 + n]), 0};
    a.AddMeld(kGroupChi, r.w[SeatTiles::kChi + n] & 0x3f, codes, 3);
  }
  a.meldTotal = total;
}

// Loads the record (or the seat's own tiles) into the seat's analyser and finds the waits: ready?
bool LoadHand(Player& seat, const SeatTiles* record) {
  WinSituation& s = seat.Situation();
  HandAnalyzer& a = s.analyzer;
  a.Clear();
  if (record) {
    AddRecordMelds(*record, a);
    // The hand is read from word 0 on, so SeatTiles::kHand has to be 0 for records made by
    // FillRecord to load.
    for (int i = 0; i < std::clamp(record->w[SeatTiles::kHandCount], 0, 14); ++i) a.AddTile(record->w[i] & 0x7f);
  } else {
    seat.melds.LoadInto(a);
    for (int i = 0; i < OwnHandCount(seat); ++i) a.AddTile(seat.hand.CodeAt(i) & 0x7f);
  }
  a.Decompose();
  a.FindWaits(s.waitTable);
  bool ready = a.thirteenOrphans != 0;
  for (int j = 0; j < a.patternCount && !ready; ++j) ready = a.patternWait[j] != 0;
  return ready;
}

int VisibleCount(tg_jyantaku& table, int kind) {
  if (kind >= kKinds) return 0;
  int n = 0;
  for (int i = 0; i < table.players.GetCount(); ++i) {
    const Player& seat = *table.players.GetPlayer(i);
    for (int t = 0; t < seat.discards.GetCount(); ++t) n += seat.discards.At(t)->Kind() == kind;
    for (int m = 0; m < seat.melds.GetCount(); ++m) {
      const tgNakiHai& meld = seat.melds.GetMeld(m);
      for (int t = 0; t < meld.GetCount(); ++t) n += meld.At(t)->Kind() == kind;
    }
  }
  if (table.wall) {
    for (int d = 0; d < std::clamp(table.wall->doraCount, 0, 5); ++d) n += table.wall->doraIndicators[d].Kind() == kind;
  }
  return n;
}

}  // namespace

// Thirteen tiles of which no two of a suit lie closer than three, with exactly one pair.
int ThirteenUnconnected(const tg_jyantaku& table, const Player& seat) {
  if (table.callCount != 0 || seat.discards.GetCount() > 0) return 0;
  const int count = seat.hand.GetCount();
  if (count != 13 && count != 14) return 0;
  int per[kKinds] = {};
  for (int i = 0; i < count; ++i) ++per[seat.hand.At(i)->Kind()];
  int pairs = 0;
  for (int k = 0; k < kKinds; ++k) {
    if (per[k] > 2) return 0;
    pairs += per[k] == 2;
  }
  if (pairs != 1) return 0;
  for (int suit = 0; suit < 3; ++suit) {
    // Far enough below 0 that a suit's first tile passes. Positions 0, 3 and 6 pass together; 0
    // and 2 fail, as 2 - 0 < 3. Honours have no such test.
    int previous = -10;
    for (int p = 0; p < 9; ++p) {
      if (!per[suit * 9 + p]) continue;
      if (p - previous < 3) return 0;
      previous = p;
    }
  }
  return 1;
}

namespace {

void RefreshWinContext(tg_jyantaku& table) {
  RoundInfo& c = table.winContext;
  c.rules = &table.rules;
  c.minimumHan = MinimumHanFor(table.twoHanMinimum, table.lastHand, table.roundIndex, table.honba);
  c.roundIndex = table.roundIndex;
  c.wallTilesLeft = table.wall ? table.wall->Remaining() + 1 : 0;
  c.dealer = table.dealer;
  c.doraCount = table.wall ? std::clamp(table.wall->doraCount, 0, 5) : 0;
  // Slots past the open indicators get -1, which matches no kind. Without a wall the count is 0,
  // so the wall is not dereferenced.
  for (int d = 0; d < 5; ++d) {
    const bool open = d < c.doraCount;
    c.doraKinds[d] = open ? DoraOf(table.wall->doraIndicators[d].Kind()) : -1;
    c.uraDoraKinds[d] = open ? DoraOf(table.wall->uraDoraIndicators[d].Kind()) : -1;
  }
  for (int i = 0; i < 4; ++i) {
    c.discardCounts[i] = i < table.players.GetCount() ? table.players.GetPlayer(i)->discards.GetCount() : 0;
  }
}

int EvaluateWin(tg_jyantaku& table, Player& seat, const SeatTiles* record, int winTile, HandResult* out = nullptr) {
  // The tile is checked before LoadHand runs, so a bad one leaves the seat's Situation alone. On
  // this return and the next, out is not written.
  if (winTile < 0 || HaiKind(winTile) >= kKinds || !LoadHand(seat, record)) return 0;
  WinSituation& s = seat.Situation();
  if (!s.waitTable[HaiKind(winTile)].Any()) return 0;
  // The mask wraps seats that come before the dealer: seat 1 with dealer 2 gives -1 & 3 = 3.
  s.seatWind = (seat.GetSeat() - table.dealer) & 3;
  s.riichi = seat.doubleRiichi ? 2 : seat.riichi ? 1 : 0;
  s.ippatsu = !seat.turnFlag && seat.discardsAfterRiichi.size() < 5;
  s.rinshan = seat.HasDrawn();
  s.seat = seat.GetSeat();
  s.mode = 0;
  s.eightInARow = seat.dealerStreak > 7;
  const bool ownTurn = table.turnSeat == seat.GetSeat();
  s.tsumoMarker = ownTurn ? 0 : -1;
  s.thirteenUnconnected = ownTurn ? static_cast<uint8_t>(ThirteenUnconnected(table, seat)) : 0;
  RefreshWinContext(table);
  HandResult local;
  HandResult& result = out ? *out : local;
  result.Bind(&table.winContext, &s, winTile & 0x7f);
  // "役満の複合" off: a hand of two or three yakuman is paid as one.
  result.multipleYakuman = table.ruleBytes[1] >> 5 & 1;
  result.EvaluateWin(nullptr);
  return result.payment > 0 ? result.payment : 0;
}

}  // namespace

// Unlike EvaluateWin this needs no ready hand and no waited tile, so LoadHand's answer is dropped;
// the call serves to fill the analyser. Mode 2 marks the case for the evaluation.
int EvaluateNagashi(tg_jyantaku& table, Player& seat, HandResult& result) {
  LoadHand(seat, nullptr);
  WinSituation& s = seat.Situation();
  s.seatWind = (seat.GetSeat() - table.dealer) & 3;
  s.riichi = seat.doubleRiichi ? 2 : seat.riichi ? 1 : 0;
  s.ippatsu = 0;
  s.rinshan = 0;
  s.seat = seat.GetSeat();
  s.mode = 2;
  s.eightInARow = seat.dealerStreak > 7;
  s.tsumoMarker = -1;
  s.thirteenUnconnected = 0;
  RefreshWinContext(table);
  const int marked = seat.hand.GetCount() - 1;
  result.Bind(&table.winContext, &s, marked >= 0 ? seat.hand.CodeAt(marked) & 0x7f : 0);
  result.EvaluateWin(nullptr);
  // The Situation belongs to the seat and outlives this call, so mode goes back to the 0 that
  // EvaluateWin uses.
  s.mode = 0;
  return result.payment > 0 ? result.payment : 0;
}

int EvaluateSeatWin(tg_jyantaku& table, Player& seat, int winTile, HandResult& result) {
  return EvaluateWin(table, seat, nullptr, winTile, &result);
}

int DoraOf(int kind) {
  // The last kind of a cycle wraps to its first: 8 gives 0, 26 gives 18, 30 gives 27 and 33 gives
  // 31. Otherwise it is the next kind, as 12 gives 13.
  if (kind < 27) return kind % 9 == 8 ? kind - 8 : kind + 1;
  if (kind < 31) return kind == 30 ? 27 : kind + 1;
  return kind == 33 ? 31 : kind + 1;
}

// What out points to depends on the command: a SeatTiles for 1, up to five int32 values for 3, and
// 34 of them for 9. Commands 3 and 9 accept null and still return their answer; an unknown command
// returns -1.
int TableService(tg_jyantaku& table, Player& asking, int command, int argument, const SeatTiles* record, void* out) {
  switch (command) {
    case 1: {
      Player* seat = Relative(table, asking, argument);
      if (!seat || !out) return 0;
      FillRecord(*seat, (argument & 3) == 0, *static_cast<SeatTiles*>(out));
      return 1;
    }
    case 3: {
      const int count = table.wall ? std::clamp(table.wall->doraCount, 0, 5) : 0;
      auto* list = static_cast<int32_t*>(out);
      for (int d = 0; d < count && list; ++d) list[d] = DoraOf(table.wall->doraIndicators[d].Kind());
      return count;
    }
    case 4: {
      Player* seat = Relative(table, asking, argument);
      return seat ? seat->score : 0;
    }
    case 7: case 13: case 14: case 17: return 0;
    case 8: return 100;
    case 9: {
      const bool ready = LoadHand(asking, record);
      auto* waits = static_cast<int32_t*>(out);
      // A hand that is not ready gets 34 zeros, whatever the wait table holds.
      for (int k = 0; k < kKinds && waits; ++k) waits[k] = ready && asking.Situation().waitTable[k].Any();
      return ready;
    }
    case 10: return EvaluateWin(table, asking, record, argument);
    case 11: return table.wall ? table.wall->Remaining() + 1 : 0;
    case 12: return VisibleCount(table, argument & 0x3f);
    case 16: return 1;
    case 19: return ThirteenUnconnected(table, asking);
    default: return -1;
  }
}
