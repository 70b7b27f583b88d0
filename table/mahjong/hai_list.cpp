/*
 * Holds a seat's hand, discard row and melds, and works out where each tile is drawn. A tile gets
 * its facing, owner and posture from the list's direction when it is added, so the direction must
 * be set first; positions are computed on request from the base point and the tiles before.
 * tgNakiList builds each meld by taking a free slot, preparing and adding the tiles, then
 * finishing it with its kind and origin. The finished melds can be passed on to a HandAnalyzer.
 */
#include "table/mahjong/hai_list.h"

#include <algorithm>

#include "table/mahjong/hand_analyzer.h"

namespace {

// The answer for a tile that does not exist: a point off the table, so a caller gets a position in
// every case.
constexpr HaiPos kNowhere{-100, -100};

struct TileSize {
  HaiPos picture;
  HaiPos step;
};

// Picture size and advance of a tile by its facing and posture, big (hand) or mini.
TileSize SizeOf(const HaiEntry& e, bool mini) {
  // Even facings are upright, where standing and lying tiles have the same size; posture matters
  // only for odd facings.
  const bool upright = (e.Facing() & 1) == 0;
  if (upright) return mini ? TileSize{{12, 19}, {12, 16}} : TileSize{{16, 25}, {16, 21}};
  if (e.Standing()) return mini ? TileSize{{6, 24}, {6, 10}} : TileSize{{8, 32}, {8, 14}};
  return mini ? TileSize{{15, 15}, {15, 12}} : TileSize{{20, 20}, {20, 16}};
}

// Mini step of a lying tile drawn for `direction`.
HaiPos UprightMiniStep(int direction) { return (direction & 1) ? HaiPos{15, 12} : HaiPos{12, 16}; }

// Rows of directions 1 and 3 run vertically, so they advance by the y step. In direction 0 an
// upright tile takes 12 and a sideways one 15; in direction 1 these are 12 and 16.
int StepAlong(const HaiEntry& e, int direction) {
  const HaiPos step = SizeOf(e, true).step;
  return (direction & 1) ? step.y : step.x;
}

// Hand and discard row base positions by direction.
constexpr HaiPos kHandBase[4] = {{62, 243}, {336, 243}, {278, 4}, {4, 25}};
constexpr HaiPos kDiscardBase[4] = {{110, 190}, {265, 197}, {229, 81}, {74, 75}};

// Lay a tile on the table for its list's direction: face up, lying, unshaded.
void PrepareLying(HaiEntry& e, int direction) {
  e.SetShade(0);
  e.SetStanding(false);
  e.SetFaceUp(true);
  e.SetFacing(direction);
  e.SetOwner(direction);
}

bool SortsBefore(const HaiEntry& a, const HaiEntry& b) {
  if (a.Kind() != b.Kind()) return a.Kind() < b.Kind();
  // A red five goes after the plain fives of its kind. Two reds compare false both ways, as a
  // strict ordering requires.
  return !(a.code & kHaiRed) && (b.code & kHaiRed);
}

}  // namespace

int tgHaiList::Add(const HaiEntry& entry) {
  entries_.push_back(entry);
  return GetCount() - 1;
}

HaiEntry tgHaiList::RemoveAt(int i) {
  // An index out of range changes nothing and yields a default entry.
  if (i < 0 || i >= GetCount()) return HaiEntry{};
  const HaiEntry removed = entries_[i];
  entries_.erase(entries_.begin() + i);
  return removed;
}

// Stable, so tiles that compare equal keep their order.
void tgHaiList::Sort() { std::stable_sort(entries_.begin(), entries_.end(), SortsBefore); }

int tgHaiList::CountKind(const HaiEntry& tile) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [&](const HaiEntry& e) { return e.Kind() == tile.Kind(); }));
}

int tgHaiList::FindKind(const HaiEntry& tile) const { return FindKindRed(tile.Kind(), false); }

// Without redOnly the first tile of the kind is returned, red or not; -1 means none was found.
int tgHaiList::FindKindRed(int kind, bool redOnly) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (entries_[i].Kind() == kind && (!redOnly || (entries_[i].code & kHaiRed))) return i;
  }
  return -1;
}

void tgHaiList::ShowAll() {
  for (HaiEntry& e : entries_) {
    e.SetFaceUp(true);
    e.SetStanding(false);
  }
}

void tgHaiList::HideAll() {
  for (HaiEntry& e : entries_) {
    e.SetFaceUp(false);
    e.SetStanding(false);
  }
}

// Hand

void TehaiList::PrepareTile(HaiEntry& e) const {
  e.SetFaceUp(false);
  e.SetFacing(direction_);
  e.SetOwner(direction_);
  e.SetStanding(true);
  // Only the hand of direction 0 is shown; the others stand face down.
  if (direction_ == 0) e.SetFaceUp(true);
}

int TehaiList::Add(const HaiEntry& entry) {
  // Works on a copy, so the caller's entry keeps its own facing and owner.
  HaiEntry e = entry;
  PrepareTile(e);
  return tgHaiList::Add(e);
}

void TehaiList::SetDirection(int direction) {
  // The mask wraps any number into 0-3. Tiles already in the hand keep their old facing, because
  // only Add prepares them.
  direction_ = direction & 3;
  x_ = kHandBase[direction_].x;
  y_ = kHandBase[direction_].y;
}

const HaiEntry* TehaiList::GetCursorTile() const {
  return cursor_ >= 0 && cursor_ < GetCount() ? At(cursor_) : nullptr;
}

HaiPos TehaiList::Layout(int index) const {
  // Only an empty hand is turned away; an index past the last tile gives the place where further
  // tiles would go.
  if (GetCount() == 0) return kNowhere;
  // The whole hand is measured by its first tile.
  const TileSize size = SizeOf(entries_[0], false);
  const int pw = size.picture.x, ph = size.picture.y, sx = size.step.x, sy = size.step.y;
  // Only the big standing picture seen from the side is 8 wide. For direction 1 its first tile is
  // at x 336 - 4 - 8 = 324 and y 243 - 32 = 211, the next one 14 higher.
  const bool standing = pw == 8;
  HaiPos pos{};
  switch (direction_) {
    case 0: pos = {x_ + index * sx, y_}; break;
    case 1: pos = standing ? HaiPos{x_ - 4 - pw, y_ - index * sy - ph} : HaiPos{x_ - pw, y_ - index * sy - ph + 2}; break;
    case 2: pos = {x_ - index * sx - pw, y_}; break;
    default: pos = standing ? HaiPos{x_ + 4, y_ + index * sy} : HaiPos{x_, y_ + index * sy + 4}; break;
  }
  // The cursor tile is moved 4 pixels along the row, the way the row grows, which leaves a gap
  // before it.
  if (index == cursor_) {
    constexpr HaiPos kApart[4] = {{4, 0}, {0, -4}, {-4, 0}, {0, 4}};
    pos.x += kApart[direction_].x;
    pos.y += kApart[direction_].y;
  }
  return pos;
}

// Discard row

void SutehaiList::Clear() {
  tgHaiList::Clear();
  // Lets the next hand turn a riichi discard again.
  riichiDone_ = false;
  calledCount_ = 0;
}

void SutehaiList::SetDirection(int direction) {
  direction_ = direction & 3;
  x_ = kDiscardBase[direction_].x;
  y_ = kDiscardBase[direction_].y;
}

void SutehaiList::PrepareTile(HaiEntry& entry) const { PrepareLying(entry, direction_); }

int SutehaiList::Discard(HaiEntry entry, bool riichi) {
  PrepareTile(entry);
  // Only the first riichi-flagged discard of a hand lies sideways.
  if (riichi && !riichiDone_) {
    riichiDone_ = true;
    // The extra quarter turn makes the facing differ from direction_, which is how Layout
    // recognises a sideways tile.
    entry.SetFacing(entry.Facing() + 1);
  }
  return tgHaiList::Add(entry);
}

void SutehaiList::MarkLast() {
  if (!entries_.empty()) entries_.back().SetBlink(true);
}

void SutehaiList::ClearMarks() {
  for (HaiEntry& e : entries_) e.SetBlink(false);
}

void SutehaiList::MarkLastCalled() {
  if (entries_.empty()) return;
  // A called tile stays in the row and is only shaded, so the positions of the others do not
  // change.
  entries_.back().SetShade(1);
  ++calledCount_;
}

HaiPos SutehaiList::Layout(int index) const {
  if (index < 0 || index >= GetCount()) return kNowhere;
  const int row = index / 10;
  int s = 0;
  // Sums the real widths, since a sideways tile is wider. In direction 0, index 12 is in row 1
  // after tiles 10 and 11: x is 110 + 24 = 134, or 137 if one of them lies sideways.
  for (int i = row * 10; i < index; ++i) s += StepAlong(entries_[i], direction_);
  const HaiPos step = UprightMiniStep(direction_);
  const bool sideways = entries_[index].Facing() != direction_;
  switch (direction_) {
    // A sideways tile is 15 high against 19, so 4 more pixels line up the bottom edges.
    case 0: return {x_ + s, y_ + row * step.y + (sideways ? 4 : 0)};
    case 1: return {x_ + row * step.x + (sideways ? 3 : 0), y_ - s - 3 - step.y - (sideways ? 4 : 0)};
    case 2: return {x_ - s - step.x - (sideways ? 3 : 0), y_ - row * step.y - 3 - step.y};
    default: return {x_ - row * step.x - step.x, y_ + s};
  }
}

// One meld

void tgNakiHai::Clear() {
  tgHaiList::Clear();
  calledIndex_ = -1;
}

void tgNakiHai::PrepareTile(HaiEntry& entry) const { PrepareLying(entry, direction_); }

HaiCode tgNakiHai::MinTile() const {
  // A chi stores the claimed tile first, so its lowest tile may be at any index: claiming kind 5
  // with 3 and 4 gives index 1.
  int best = 0;
  for (int i = 1; i < GetCount(); ++i) {
    if (entries_[i].Kind() < entries_[best].Kind()) best = i;
  }
  return CodeAt(best);
}

HaiPos tgNakiHai::TilePos(int index) const {
  if (index < 0 || index >= GetCount()) return kNowhere;
  // The called index comes from the pon and is at most 2, so the call below cannot recurse again.
  if (kind_ == kNakiAddedKan && index == 3 && calledIndex_ >= 0) {
    // The added tile lies on the claimed one, one step nearer the table's centre.
    HaiPos pos = TilePos(calledIndex_);
    const HaiPos step = SizeOf(entries_[3], true).step;
    switch (direction_) {
      case 0: pos.y -= step.y; break;
      case 1: pos.x -= step.x; break;
      case 2: pos.y += step.y; break;
      default: pos.x += step.x; break;
    }
    return pos;
  }
  int s = 0;
  for (int i = 0; i < index; ++i) s += StepAlong(entries_[i], direction_);
  const bool sideways = entries_[index].Facing() != direction_;
  const HaiPos step = UprightMiniStep(direction_);
  switch (direction_) {
    case 0: return {x_ + s, y_ + (sideways ? 4 : 0)};
    case 1: return {x_ + (sideways ? 3 : 0), y_ - s - 12 - (sideways ? 4 : 0)};
    case 2: return {x_ - s - 12 - (sideways ? 3 : 0), y_ - 19};
    default: return {x_ - step.x, y_ + s - 3};
  }
}

// A seat's melds

void tgNakiList::SetDirection(int direction) {
  direction_ = direction & 3;
  // Finished melds keep their origin and tile facings; Finish alone sets the origin.
  for (tgNakiHai& meld : melds_) meld.direction_ = direction_;
}

void tgNakiList::Clear() {
  count_ = 0;
  for (tgNakiHai& meld : melds_) meld.Clear();
}

// The next free meld slot, emptied and turned to the list's direction; null when all four
// are taken.
tgNakiHai* tgNakiList::NextMeld() {
  if (count_ >= 4) return nullptr;
  tgNakiHai& meld = melds_[count_];
  meld.Clear();
  meld.direction_ = direction_;
  return &meld;
}

void tgNakiList::Finish(tgNakiHai& meld, int kind, int calledIndex) {
  // Turns the claimed tile sideways; a concealed kan passes -1 and has none.
  if (calledIndex >= 0) meld.At(calledIndex)->SetFacing(direction_ + 1);
  meld.calledIndex_ = calledIndex;
  meld.kind_ = kind;
  ++count_;
  // MeldOrigin reads the kind of this meld too, so kind_ must be set before it is called.
  const HaiPos origin = MeldOrigin(count_ - 1);
  meld.x_ = origin.x;
  meld.y_ = origin.y;
}

void tgNakiList::AddPon(HaiEntry& own1, HaiEntry& own2, HaiEntry& claimed) {
  // Taken before PrepareTile overwrites the claimed tile's owner and facing. The seat decides
  // where the claimed tile goes: r = 1 puts it last, 2 in the middle and 3 first, which is index 3
  // - r. With r = 0 or four melds already, nothing is added.
  const int r = RelativeSeat(claimed);
  tgNakiHai* meld = r == 0 ? nullptr : NextMeld();
  if (!meld) return;
  HaiEntry* order[3][3] = {{&own1, &own2, &claimed}, {&own1, &claimed, &own2}, {&claimed, &own1, &own2}};
  for (HaiEntry* e : order[r - 1]) {
    meld->PrepareTile(*e);
    meld->Add(*e);
  }
  Finish(*meld, kNakiPon, 3 - r);
}

void tgNakiList::AddChi(HaiEntry& own1, HaiEntry& own2, HaiEntry& claimed) {
  tgNakiHai* meld = NextMeld();
  if (!meld) return;
  for (HaiEntry* e : {&claimed, &own1, &own2}) {
    meld->PrepareTile(*e);
    meld->Add(*e);
  }
  Finish(*meld, kNakiChi, 0);
}

void tgNakiList::AddOpenKan(HaiEntry& own1, HaiEntry& own2, HaiEntry& own3, HaiEntry& claimed) {
  const int r = RelativeSeat(claimed);
  tgNakiHai* meld = r == 0 ? nullptr : NextMeld();
  if (!meld) return;
  HaiEntry* order[3][4] = {{&own1, &own2, &own3, &claimed},
                           {&own1, &own2, &claimed, &own3},
                           {&claimed, &own1, &own2, &own3}};
  // Must match the place of claimed in each row of order.
  constexpr int kCalledIndex[3] = {3, 2, 0};
  for (HaiEntry* e : order[r - 1]) {
    meld->PrepareTile(*e);
    meld->Add(*e);
  }
  Finish(*meld, kNakiOpenKan, kCalledIndex[r - 1]);
}

void tgNakiList::AddKanToPon(HaiEntry& tile) {
  for (int i = 0; i < count_; ++i) {
    tgNakiHai& meld = melds_[i];
    // Only a pon of the same kind can grow. Its called index and origin stay valid, because an
    // added kan counts the same length as a pon in MeldOrigin.
    if (meld.kind_ != kNakiPon || meld.At(0)->Kind() != tile.Kind()) continue;
    meld.PrepareTile(tile);
    tile.SetFacing(direction_ + 1);
    meld.Add(tile);
    meld.kind_ = kNakiAddedKan;
    return;
  }
}

void tgNakiList::AddConcealedKan(HaiEntry& t1, HaiEntry& t2, HaiEntry& t3, HaiEntry& t4) {
  tgNakiHai* meld = NextMeld();
  if (!meld) return;
  for (HaiEntry* e : {&t1, &t2, &t3, &t4}) {
    meld->PrepareTile(*e);
    meld->Add(*e);
  }
  // The two outer tiles are turned face down after all four were laid face up.
  meld->At(0)->SetFaceUp(false);
  meld->At(3)->SetFaceUp(false);
  Finish(*meld, kNakiConcealedKan, -1);
}

void tgNakiList::LoadInto(HandAnalyzer& analyzer) const {
  for (int i = 0; i < count_; ++i) {
    const tgNakiHai& meld = melds_[i];
    uint8_t codes[4] = {};
    for (int t = 0; t < meld.GetCount() && t < 4; ++t) codes[t] = meld.CodeAt(t);
    const int first = HaiKind(codes[0]);
    switch (meld.kind_) {
      case kNakiPon: analyzer.AddMeld(kGroupPon, first, codes, 3); break;
      // Passes the lowest kind, as the first tile of a chi is the claimed one.
      case kNakiChi: analyzer.AddMeld(kGroupChi, HaiKind(meld.MinTile()), codes, 3); break;
      case kNakiOpenKan:
      case kNakiAddedKan: analyzer.AddMeld(kGroupOpenKan, first, codes, 4); break;
      case kNakiConcealedKan: analyzer.AddMeld(kGroupConcealedKan, first, codes, 4); break;
      default: break;
    }
  }
  analyzer.meldTotal = count_;
}

HaiPos tgNakiList::MeldOrigin(int index) const {
  int length = 0;
  const bool side = direction_ & 1;
  // Includes the meld itself, because melds are stacked from the corner and the origin is the far
  // end. A pon is 12 + 12 + 15 = 39 long, or 40 at the sides where the sideways tile takes 16. Two
  // pons in direction 0 start at x 336 - 39 = 297 and 258.
  for (int i = 0; i <= index && i < 4; ++i) {
    switch (melds_[i].kind_) {
      case kNakiOpenKan: length += side ? 52 : 51; break;
      case kNakiConcealedKan: length += 48; break;
      default: length += side ? 40 : 39; break;
    }
  }
  const int depth = side ? 15 : 19;
  switch (direction_) {
    case 0: return {336 - length, 268 - depth};
    case 1: return {336 - depth, 4 + length};
    case 2: return {4 + length, 4 + depth};
    default: return {4 + depth, 268 - length};
  }
}
