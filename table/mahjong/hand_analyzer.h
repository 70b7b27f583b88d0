// Splitting of one seat's concealed tiles into sets, pairs and at most one incomplete group,
// and the tile kinds that complete a 13-tile hand.
#pragma once

#include <cstdint>

// One bit per stored pattern. Up to 99 patterns are stored, so a 32-bit word cannot hold
// the marks; two 64-bit words can.
struct WaitMask {
  uint64_t word[2];

  void Set(int bit) { word[bit >> 6] |= uint64_t{1} << (bit & 63); }
  bool Test(int bit) const { return (word[bit >> 6] >> (bit & 63)) & 1; }
  bool Any() const { return (word[0] | word[1]) != 0; }
};

// One entry per tile kind 0-33.
using WaitTable = WaitMask[34];

// One complete decomposition of the concealed tiles.
struct HandPattern {
  int32_t runs[4];      // lowest kind of each run k, k+1, k+2
  int32_t triplets[4];  // kind of each triplet
  int32_t pairs[7];     // kind of each pair
  int32_t singles[14];  // kind of each isolated tile
  int32_t sides[7];     // lower kind k of each partial run k, k+1
  int32_t gaps[7];      // lower kind k of each partial run k, k+2
  int32_t pairCount, runCount, tripletCount, singleCount, sideCount, gapCount;
};

// A meld as the analyzer keeps it: its key kind (a chi's lowest kind) and its tile codes.
struct AnalyzerMeld {
  int32_t kind;
  uint8_t codes[4];
};

// Meld groups of the meld-order byte (high nibble).
enum MeldGroup { kGroupPon = 0, kGroupChi = 1, kGroupConcealedKan = 2, kGroupOpenKan = 3 };

class HandAnalyzer {
 public:
  static constexpr int kMaxTiles = 14;
  static constexpr int kMaxPatterns = 99;

  HandAnalyzer() { Clear(); }

  void Clear();
  int AddTile(int code);
  // Appends one meld to its group and records it in the meld order; the meld total is the
  // caller's to set once all melds are in.
  void AddMeld(MeldGroup group, int kind, const uint8_t* codes, int count);
  void Decompose();
  void FindWaits(WaitTable table);
  int FindNextTile(int kind, int start, uint32_t used) const;

  void ClearPattern(int slot);
  void CopyPattern(int destination, int source);
  bool SamePattern(int a, int b) const;

  int MeldSetCount() const { return openKanCount + concealedKanCount + ponCount + chiCount; }
  int KindAt(int index) const { return tiles[index] & 0x3f; }

  // The elements a decomposition is made of.
  enum class Element { kSingle, kSide, kGap, kPair, kTriplet, kRun };

  int32_t meldTotal;
  uint8_t meldOrder[4];
  int32_t thirteenOrphans;
  int32_t openKanCount, concealedKanCount, ponCount, chiCount;
  AnalyzerMeld openKans[4];
  AnalyzerMeld concealedKans[4];
  AnalyzerMeld chis[4];
  AnalyzerMeld pons[4];
  int32_t tileCount;
  int32_t patternCount;
  uint8_t patternWait[kMaxPatterns + 1];
  HandPattern patterns[kMaxPatterns + 1];
  uint8_t tiles[kMaxTiles];

 private:
  void SearchSets(uint32_t used);
  void Place(Element element, int u, uint32_t used);
  void StorePattern();
  void MarkPatternWaits(int j, WaitTable table);
  void FindThirteenOrphansWaits(WaitTable table);
};

// Kind classes shared by the analyzer and the evaluation.
inline bool IsSuited(int kind) { return kind >= 0 && kind < 27; }
inline bool IsHonour(int kind) { return kind >= 27 && kind <= 33; }
inline bool IsTerminal(int kind) { return IsSuited(kind) && (kind % 9 == 0 || kind % 9 == 8); }
inline bool IsSimple(int kind) { return IsSuited(kind) && kind % 9 >= 1 && kind % 9 <= 7; }
