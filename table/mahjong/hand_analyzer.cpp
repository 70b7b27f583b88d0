/*
 * Keeps one seat's concealed tiles sorted beside its melds, splits the tiles into patterns and
 * derives from them which kinds complete the hand. Decompose backtracks over a bit mask of placed
 * tiles, always building on the lowest free one, and the index of a stored split becomes its bit
 * in the wait table. FindWaits reads those patterns together with the meld counts, so tiles and
 * melds go in first, then Decompose runs, then FindWaits. A thirteen-orphans hand yields no
 * pattern and gets a scan of its own.
 */
#include "table/mahjong/hand_analyzer.h"

#include <cstring>

namespace {

// Ascending like the sorted tiles, so that FindThirteenOrphansWaits can walk both in one pass.
constexpr int kOrphanKinds[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};

struct ElementSlot {
  int32_t* entries;
  int32_t* count;
};

ElementSlot SlotOf(HandPattern& p, HandAnalyzer::Element element) {
  switch (element) {
    case HandAnalyzer::Element::kSingle: return {p.singles, &p.singleCount};
    case HandAnalyzer::Element::kSide: return {p.sides, &p.sideCount};
    case HandAnalyzer::Element::kGap: return {p.gaps, &p.gapCount};
    case HandAnalyzer::Element::kPair: return {p.pairs, &p.pairCount};
    case HandAnalyzer::Element::kTriplet: return {p.triplets, &p.tripletCount};
    default: return {p.runs, &p.runCount};
  }
}

}  // namespace

// Only the counts are reset; array contents, thirteenOrphans and patternWait keep their old values
// until the next run writes them.
void HandAnalyzer::Clear() {
  meldTotal = 0;
  openKanCount = concealedKanCount = ponCount = chiCount = 0;
  tileCount = 0;
  patternCount = 0;
}

int HandAnalyzer::AddTile(int code) {
  // A full hand, a negative code or a kind above 33 is refused with -1. The limit of 14 also
  // bounds the element arrays of a pattern.
  if (tileCount >= kMaxTiles || code < 0 || (code & 0x3f) > 33) return -1;
  const uint8_t tile = static_cast<uint8_t>(code & 0x7f);
  const int kind = tile & 0x3f;
  // Sorted by kind; within a kind the plain tile precedes the red five.
  int at = 0;
  while (at < tileCount && KindAt(at) <= kind && tiles[at] != (tile | 0x40)) ++at;
  std::memmove(&tiles[at + 1], &tiles[at], tileCount - at);
  tiles[at] = tile;
  ++tileCount;
  return at;
}

void HandAnalyzer::AddMeld(MeldGroup group, int kind, const uint8_t* codes, int count) {
  AnalyzerMeld* slots[] = {pons, chis, concealedKans, openKans};
  // Both tables must follow the order of MeldGroup, because the group indexes them.
  int32_t* counts[] = {&ponCount, &chiCount, &concealedKanCount, &openKanCount};
  int32_t& n = *counts[group];
  const int index = MeldSetCount();
  if (n >= 4 || index >= 4) return;
  AnalyzerMeld& meld = slots[group][n];
  meld.kind = kind;
  for (int i = 0; i < 4; ++i) meld.codes[i] = i < count ? static_cast<uint8_t>(codes[i] & 0x7f) : 0;
  // Group in the high nibble, position within the group in the low one: the second chi is stored
  // as 0x11.
  meldOrder[index] = static_cast<uint8_t>(group << 4 | n);
  ++n;
}

int HandAnalyzer::FindNextTile(int kind, int start, uint32_t used) const {
  for (int i = start; i < tileCount; ++i) {
    if (!(used >> i & 1) && KindAt(i) == kind) return i;
  }
  return -1;
}

void HandAnalyzer::ClearPattern(int slot) {
  HandPattern& p = patterns[slot];
  p.pairCount = p.runCount = p.tripletCount = p.singleCount = p.sideCount = p.gapCount = 0;
}

void HandAnalyzer::CopyPattern(int destination, int source) {
  HandPattern& d = patterns[destination];
  const HandPattern& s = patterns[source];
  d.pairCount = s.pairCount;
  d.runCount = s.runCount;
  d.tripletCount = s.tripletCount;
  d.singleCount = s.singleCount;
  d.sideCount = s.sideCount;
  d.gapCount = s.gapCount;
  std::memcpy(d.runs, s.runs, sizeof(int32_t) * s.runCount);
  std::memcpy(d.triplets, s.triplets, sizeof(int32_t) * s.tripletCount);
  std::memcpy(d.pairs, s.pairs, sizeof(int32_t) * s.pairCount);
  std::memcpy(d.singles, s.singles, sizeof(int32_t) * s.singleCount);
  std::memcpy(d.sides, s.sides, sizeof(int32_t) * s.sideCount);
  std::memcpy(d.gaps, s.gaps, sizeof(int32_t) * s.gapCount);
}

// Comparing the lists in order is enough: the search starts each element at the lowest free tile,
// so every list is ascending and equal splits give equal lists.
bool HandAnalyzer::SamePattern(int a, int b) const {
  const HandPattern& x = patterns[a];
  const HandPattern& y = patterns[b];
  if (x.pairCount != y.pairCount || x.runCount != y.runCount || x.tripletCount != y.tripletCount ||
      x.singleCount != y.singleCount || x.sideCount != y.sideCount || x.gapCount != y.gapCount) {
    return false;
  }
  return std::memcmp(x.pairs, y.pairs, sizeof(int32_t) * x.pairCount) == 0 &&
         std::memcmp(x.runs, y.runs, sizeof(int32_t) * x.runCount) == 0 &&
         std::memcmp(x.triplets, y.triplets, sizeof(int32_t) * x.tripletCount) == 0 &&
         std::memcmp(x.singles, y.singles, sizeof(int32_t) * x.singleCount) == 0 &&
         std::memcmp(x.sides, y.sides, sizeof(int32_t) * x.sideCount) == 0 &&
         std::memcmp(x.gaps, y.gaps, sizeof(int32_t) * x.gapCount) == 0;
}

void HandAnalyzer::Decompose() {
  patternCount = 0;
  ClearPattern(0);
  SearchSets(0);
}

// The working slot (the one at the pattern count) is complete: keep it when it is new, and
// carry on searching in the next slot with the same contents.
void HandAnalyzer::StorePattern() {
  for (int j = 0; j < patternCount; ++j) {
    if (SamePattern(j, patternCount)) return;
  }
  // The array has one slot more than kMaxPatterns, so a working slot remains after the 99th
  // pattern; further finds are dropped while the search unwinds as usual.
  if (patternCount >= kMaxPatterns) return;
  CopyPattern(patternCount + 1, patternCount);
  ++patternCount;
}

// Places an element of kind u, searches on with the tiles in `used` placed, and takes the
// element back. Storing a complete pattern moves the working slot on with the same contents,
// so the element is taken back from the working slot of the moment.
void HandAnalyzer::Place(Element element, int u, uint32_t used) {
  const ElementSlot slot = SlotOf(patterns[patternCount], element);
  slot.entries[(*slot.count)++] = u;
  SearchSets(used);
  --*SlotOf(patterns[patternCount], element).count;
}

// The lowest free tile must belong to some element, so each branch builds one on it and recurses.
// Where it fits nothing, the branch returns without storing a pattern.
void HandAnalyzer::SearchSets(uint32_t used) {
  int i = 0;
  while (i < tileCount && (used >> i & 1)) ++i;
  if (i == tileCount) {
    StorePattern();
    return;
  }
  const HandPattern& w = patterns[patternCount];
  const int u = KindAt(i);
  // From three pairs on, only seven pairs can result, so just pairs and the single are still
  // tried.
  const bool manyPairs = w.pairCount > 2;
  const uint32_t withI = used | 1u << i;

  if (w.singleCount == 0 && w.sideCount == 0 && w.gapCount == 0) {
    Place(Element::kSingle, u, withI);
    if (IsSuited(u) && !manyPairs) {
      int j;
      // The u % 9 tests keep a partial run inside its suit: kinds 8 and 9 are neighbours by number
      // but belong to different suits.
      if (u % 9 < 8 && (j = FindNextTile(u + 1, i + 1, used)) >= 0) Place(Element::kSide, u, withI | 1u << j);
      if (u % 9 < 7 && (j = FindNextTile(u + 2, i + 1, used)) >= 0) Place(Element::kGap, u, withI | 1u << j);
    }
  }

  // Fetched again because the calls above may have moved the working slot; its contents are the
  // same as on entry.
  const HandPattern& c = patterns[patternCount];
  const bool nextFree = i + 1 < tileCount && !(used >> (i + 1) & 1) && KindAt(i + 1) == u;
  const bool pairsShape = c.runCount == 0 && c.tripletCount == 0 && c.sideCount == 0 &&
                          c.gapCount == 0 && MeldSetCount() == 0;
  // Four equal tiles do not count as two pairs. The pairs are ascending, so comparing with the
  // last one is enough.
  const bool newPairKind = c.pairCount == 0 || c.pairs[c.pairCount - 1] != u;
  if (nextFree && (pairsShape || c.pairCount < 2) && newPairKind) Place(Element::kPair, u, withI | 1u << (i + 1));

  if (manyPairs) return;

  if (nextFree && i + 2 < tileCount && !(used >> (i + 2) & 1) && KindAt(i + 2) == u) {
    Place(Element::kTriplet, u, withI | 1u << (i + 1) | 1u << (i + 2));
  }
  if (IsSuited(u) && u % 9 <= 6) {
    const int j = FindNextTile(u + 1, i + 1, used);
    const int k = j < 0 ? -1 : FindNextTile(u + 2, j + 1, used);
    if (k >= 0) Place(Element::kRun, u, withI | 1u << j | 1u << k);
  }
}

void HandAnalyzer::FindWaits(WaitTable table) {
  std::memset(table, 0, sizeof(WaitTable));
  thirteenOrphans = 0;
  if (patternCount == 0) {
    if (tileCount == 13) FindThirteenOrphansWaits(table);
    return;
  }
  for (int j = 0; j < patternCount; ++j) MarkPatternWaits(j, table);
}

void HandAnalyzer::MarkPatternWaits(int j, WaitTable table) {
  const HandPattern& p = patterns[j];
  patternWait[j] = 0;
  if (p.singleCount >= 3) return;
  // Six pairs wait on the single's kind. If the single repeats one of the pairs, it cannot form a
  // seventh, and the test for too few sets below ends the function.
  if (p.pairCount == 6 && p.singleCount > 0) {
    const int single = p.singles[0];
    bool paired = false;
    for (int k = 0; k < 6; ++k) paired |= p.pairs[k] == single;
    if (!paired) {
      table[single].Set(j);
      patternWait[j] = 1;
      return;
    }
  }
  const int sets = p.runCount + p.tripletCount + MeldSetCount();
  if (sets <= 2) return;
  bool marked = false;
  auto mark = [&](int kind) {
    table[kind].Set(j);
    marked = true;
  };
  // Four sets leave a single waiting for its partner. With three sets, either of two pairs can
  // become a triplet, or one pair stands beside a partial run that waits for its missing tile.
  if (sets == 4) {
    if (p.singleCount > 0) mark(p.singles[0]);
  } else if (p.pairCount == 2) {
    mark(p.pairs[0]);
    mark(p.pairs[1]);
  } else if (p.pairCount == 1) {
    for (int s = 0; s < p.sideCount; ++s) {
      // Side 3 (kinds 3 and 4) waits on 2 and 5; side 0 only on 2 and side 7 only on 6, as the
      // other end would leave the suit.
      const int k = p.sides[s];
      if (k % 9 > 0) mark(k - 1);
      if (k % 9 < 7) mark(k + 2);
    }
    for (int g = 0; g < p.gapCount; ++g) mark(p.gaps[g] + 1);
  }
  if (marked) patternWait[j] = 1;
}

void HandAnalyzer::FindThirteenOrphansWaits(WaitTable table) {
  int cursor = 0;
  int missing = -1;
  bool pair = false;
  auto kindAt = [&](int index) { return index < tileCount ? KindAt(index) : -1; };
  for (int kind : kOrphanKinds) {
    // The cursor stays put on a mismatch, so a tile that is no orphan blocks it and the next kind
    // counts as a second miss, which ends the scan.
    if (kindAt(cursor) != kind) {
      if (missing >= 0) return;
      missing = kind;
    } else if (kindAt(cursor + 1) == kind) {
      if (pair) return;
      pair = true;
      cursor += 2;
    } else {
      cursor += 1;
    }
  }
  // One missing kind is the only wait. With none missing, the 13 tiles are all different and each
  // orphan kind can make the pair. Bit 0 is set although no pattern is stored.
  if (missing >= 0) {
    table[missing].Set(0);
  } else {
    for (int kind : kOrphanKinds) table[kind].Set(0);
  }
  thirteenOrphans = 1;
}
