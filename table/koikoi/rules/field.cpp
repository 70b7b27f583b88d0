/*
 * Keeps the field as a list of display slots and computes where each one is drawn. Deal fills the
 * slots and the month tallies, then MergeTriples reads those tallies to fold months dealt three
 * times into stacks. During play Take leaves a null hole and Add fills the first hole or appends,
 * so the other slots keep their indexes until Compact closes the gaps. NextFreePosition tells in
 * advance the spot Add will use, so it has to be asked first.
 */
#include "table/koikoi/rules/field.h"

#include <algorithm>

namespace {

// One row of the layout table, chosen by the number of slots: (slots - 1) / 4.
struct LayoutRow {
  int firstY;   // pixels
  int step;     // pixels between rows
  int xBase;    // pixels
  int stagger;  // pixels: rows 1 and 3 move right when the field holds more than 12 slots
};
// Two lookups share this table: the slot count picks firstY and step, while the slot's own row
// picks xBase and stagger.
constexpr LayoutRow kLayout[4] = {{85, 54, 178, 0}, {85, 54, 178, 6}, {57, 51, 178, 0}, {57, 34, 178, 6}};
constexpr int kColumnStep = 38;               // pixels
constexpr int kDealX = 178, kDealY = 85;      // pixels of the deal grid
constexpr int kDealRowStep = 54;              // pixels
constexpr int kStaggerFrom = 12;              // slots beyond which rows stagger

// Groups 1-4, 5-8, 9-12 and 13-16 slots; the clamp covers an empty field and counts above 16.
int RowIndex(int slotCount) { return std::clamp((slotCount - 1) / 4, 0, 3); }

}  // namespace

TBa::~TBa() { Clear(); }

// Slot 5 of 13 takes its y values from entry 3 and lies in row 1, column 1: x = 38 + 178 + 6 =
// 222, y = 57 + 34 = 91.
void TBa::SlotPosition(int slotCount, int i, int& outX, int& outY) {
  const LayoutRow& table = kLayout[RowIndex(slotCount)];
  const int row = std::clamp(i / 4, 0, 3);
  const int xBase = slotCount > kStaggerFrom ? kLayout[row].xBase + kLayout[row].stagger : kDealX;
  outX = kColumnStep * (i % 4) + xBase;
  outY = table.firstY + (i / 4) * table.step;
}

void TBa::Deal(const FudaList& dealt) {
  // Clear empties this field's own lists, so dealt must not be one of them.
  Clear();
  cards = dealt;
  for (size_t i = 0; i < cards.size(); ++i) {
    TFuda* c = cards[i];
    c->faceDown = 0;
    c->x = kColumnStep * static_cast<int>(i % 4) + kDealX;
    c->y = kDealRowStep * static_cast<int>(i / 4) + kDealY;
    ++monthCounts[c->month];
    byMonth[c->month].push_back(c);
    if (monthCounts[c->month] == 4) fourOfMonth = 1;
  }
  slots = cards;
  occupied = static_cast<int32_t>(slots.size());
}

void TBa::MergeTriples() {
  // Old slots may still point at these stacks until the list is rebuilt below.
  for (TBa3Fuda* s : stacks) delete s;
  stacks.clear();
  for (int m = 0; m < kMonthCount; ++m) {
    // A month of four stays as single cards. Eight dealt cards with one triple become five singles
    // and a stack, six slots.
    if (byMonth[m].size() != 3) continue;
    stacks.push_back(new TBa3Fuda(byMonth[m][0], byMonth[m][1], byMonth[m][2]));
    std::erase_if(cards, [m](const TFuda* c) { return c->month == m; });
  }
  slots = cards;
  slots.insert(slots.end(), stacks.begin(), stacks.end());
  CountOccupied();
  LayOut();
}

void TBa::LayOutFor(int slotCount) {
  for (int i = 0; i < static_cast<int>(slots.size()); ++i)
    if (slots[i]) SlotPosition(slotCount, i, slots[i]->x, slots[i]->y);
}

void TBa::LayOut() { LayOutFor(static_cast<int>(slots.size())); }

int TBa::CountOccupied() {
  occupied = static_cast<int32_t>(std::count_if(slots.begin(), slots.end(), [](const TFuda* c) { return c; }));
  return occupied;
}

int TBa::FirstHole() const {
  const auto it = std::find(slots.begin(), slots.end(), nullptr);
  return it == slots.end() ? -1 : static_cast<int>(it - slots.begin());
}

// Going from 8 to 9 slots moves the first row from y 85 to 57 and cuts the step from 54 to 51, so
// the cards already lying have to move too. From 4 to 5 nothing moves, as both entries hold the
// same y values.
void TBa::NextFreePosition(int& outX, int& outY) {
  const int n = static_cast<int>(slots.size());
  const int hole = FirstHole();
  if (hole >= 0) {
    // The card will fill the hole and keep the layout of the current slot count.
    SlotPosition(n, hole, outX, outY);
    return;
  }
  // A new slot that opens the third or the fourth row moves the rows to that layout first.
  if (n == 8 || n == kStaggerFrom) LayOutFor(n + 1);
  SlotPosition(n + 1, n, outX, outY);
}

// Makes the same hole-first choice as NextFreePosition, so the card ends where that call said if
// the slots did not change in between.
void TBa::Add(TFuda* card) {
  card->faceDown = 0;
  const int hole = FirstHole();
  if (hole >= 0)
    slots[hole] = card;
  else
    slots.push_back(card);
  CountOccupied();
  LayOut();
}

// A returned stack is still owned by stacks and stays valid until the next Clear or MergeTriples.
TFuda* TBa::Take(int month, bool fromBack) {
  const int i = FindMonth(month, fromBack);
  if (i < 0) return nullptr;
  TFuda* c = slots[i];
  slots[i] = nullptr;
  CountOccupied();
  return c;
}

// Slot indexes shift here, so one kept from FindMonth is stale afterwards.
void TBa::Compact() {
  std::erase(slots, nullptr);
  CountOccupied();
  LayOut();
}

int TBa::FindMonth(int month, bool fromBack) const {
  const int n = static_cast<int>(slots.size());
  for (int k = 0; k < n; ++k) {
    const int i = fromBack ? n - 1 - k : k;
    if (slots[i] && slots[i]->month == month) return i;
  }
  return -1;
}

// With one slot, first and last are the same; with none, the short circuit keeps index -1 from
// being read.
bool TBa::BothChaff(int month) const {
  const int first = FindMonth(month, false), last = FindMonth(month, true);
  return first >= 0 && slots[first]->kind == kChaff && slots[last]->kind == kChaff;
}

// More than two slots also give true, with the first two in out. On false, out[0] may already be
// written.
bool TBa::MatchCards(int month, TFuda* out[2]) const {
  int found = 0;
  for (TFuda* c : slots)
    if (c && c->month == month && found < 2) out[found++] = c;
  return found == 2;
}

bool TBa::MatchPositions(int month, int out[4]) const {
  TFuda* match[2];
  if (!MatchCards(month, match)) return false;
  out[0] = match[0]->x, out[1] = match[0]->y, out[2] = match[1]->x, out[3] = match[1]->y;
  return true;
}

int TBa::CountMonth(int month) const {
  return static_cast<int>(std::count_if(slots.begin(), slots.end(), [month](const TFuda* c) { return c && c->month == month; }));
}

void TBa::Clear() {
  slots.clear();
  cards.clear();
  for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) delete *it;
  stacks.clear();
  for (int m = 0; m < kMonthCount; ++m) {
    monthCounts[m] = 0;
    byMonth[m].clear();
  }
  fourOfMonth = 0;
  occupied = 0;
}

void TBa::DrawAll() const {
  for (TFuda* c : slots)
    if (c) c->Draw();
}

void TBa::DrawMarkingMonth(int month) const {
  for (TFuda* c : slots) {
    if (!c) continue;
    if (c->month == month)
      c->DrawHighlighted();
    else
      c->Draw();
  }
}
