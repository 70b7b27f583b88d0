/*
 * Turns the table's messages into action words for a computer seat, using one decision skeleton
 * and a traits record that switches its rules. Handle routes the messages: a hand start clears the
 * marks, an own turn ends in a win or a discard, and a notice of a move may end in a call or a
 * win. Before deciding, Reload and RefreshWaits rebuild the hand, visible counts, dora and waits
 * from the seat's service. HandValue then scores trial hands by recursive search. Trials work
 * directly on the shared counts array, so a step that takes tiles out must put them back before it
 * returns.
 */
#include "table/mahjong/game/opponents.h"

#include <algorithm>
#include <cstring>

#include "table/mahjong/game/player.h"

namespace {

// Kinds 0 to 26 are three suits of nine in a row; 27 to 33 are the honours.
bool Suited(int k) { return k >= 0 && k < 27; }
// Runs from 1 to 9 inside a suit: kind 13 gives 13 % 9 + 1 = 5. Honours get a number too, so it
// means something only together with Suited.
int Position(int k) { return k % 9 + 1; }
// Kinds 31 to 33 count for every seat, the winds 27 to 30 only as seat or prevailing wind. With
// seatWind 2, kind 29 qualifies.
bool IsValueHonour(int k, int seatWind, int prevailing) { return k >= 31 || k == 27 + seatWind || k == 27 + prevailing; }

const SpeechLines kOmbrelLines = {
    "\x83\x8a\x81\x5b\x83\x60\x82\xc5\x82\xb7",              // リーチです
    "\x83\x63\x83\x82\x82\xc5\x82\xb7",                          // ツモです
    "\x83\x7c\x83\x93\x82\xc5\x82\xb7",                          // ポンです
    "\x83\x60\x81\x5b\x82\xc5\x82\xb7",                          // チーです
    "\x83\x4a\x83\x93\x82\xc5\x82\xb7",                          // カンです
    "\x82\xa8\x8f\xe3\x8e\xe8\x82\xc5\x82\xb7\x82\xcb",          // お上手ですね
    "\x83\x8d\x83\x93\x82\xc5\x82\xb7",                          // ロンです
    {"\x8a\x46\x97\x6c\x82\xa8\x94\xe6\x82\xea\x82\xc5\x82\xb7\x82\xa9\x81\x48",  // 皆様お疲れですか？
     "\x95\x73\x92\xb2\x82\xcc\x82\xe6\x82\xa4\x82\xc5\x82\xb7\x82\xcb",          // 不調のようですね
     "\x8a\x79\x82\xb5\x82\xa9\x82\xc1\x82\xbd\x82\xc5\x82\xb7\x82\xcb",          // 楽しかったですね
     "\x8a\x46\x97\x6c\x82\xa8\x8b\xad\x82\xa2\x82\xc5\x82\xb7\x82\xcb"}};        // 皆様お強いですね
const SpeechLines kTassikLines = {
    nullptr, "\x82\xd0\x82\xe5\x82\xd0\x82\xe5\x82\xc1", nullptr, nullptr, nullptr,  // ひょひょっ
    "\x82\xd3\x82\xc9\x82\xe3\x82\xa3",                                                 // ふにゅぅ
    "\x82\xab\x82\xe1\x82\xcd\x82\xc1",                                                 // きゃはっ
    {"\x82\xd0\x82\xd0\x82\xd0\x82\xe1\x82\xc1",      // ひひひゃっ
     "\x82\xd0\x82\xe5\x82\xd0\x82\xe5\x82\xc1",      // ひょひょっ
     "\x82\xab\x82\xe1\x82\xd0\x82\xc1",              // きゃひっ
     "\x82\xd3\x82\xc9\x82\xe3\x82\xa3\x81\x63"}};  // ふにゅぅ…
// Hesper has one line for any win on a discard.
const SpeechLines kHesperLines = {
    nullptr, nullptr, nullptr, nullptr, nullptr, "\x82\xd3\x82\xde", "\x82\xd3\x82\xde",  // ふむ
    {"\x82\xa4\x82\xde\x82\xc1\x81\x49",  // うむっ！
     "\x82\xd3\x82\xde",                  // ふむ
     "\x83\x80\x83\x80",                  // ムム
     "\x82\xae\x82\xde\x81\x63"}};      // ぐむ…
const SpeechLines kGrumelLines = {
    nullptr, "\x97\x88\x82\xdc\x82\xb5\x82\xbd", nullptr, nullptr, nullptr,  // 来ました
    "\x82\xe2\x82\xe8\x82\xdc\x82\xb7\x82\xc8",                           // やりますな
    "\x82\xbb\x82\xea\x82\xc5\x82\xb7",                                     // それです
    {"\x82\xb1\x82\xf1\x82\xc8\x82\xe0\x82\xcc\x82\xc5\x82\xb5\x82\xe5\x82\xa4",  // こんなものでしょう
     "\x8a\x79\x82\xb5\x82\xa9\x82\xc1\x82\xbd\x82\xc5\x82\xb7",                  // 楽しかったです
     "\x82\xc8\x82\xa9\x82\xc8\x82\xa9\x82\xe2\x82\xe8\x82\xdc\x82\xb7\x82\xc8",  // なかなかやりますな
     "\x82\xd3\x82\xde\x81\x63"}};                                            // ふむ…

}  // namespace

// Traits: name, bytes, all kinds, simples only, leaf simples, throws, tie-break, red value,
// safe, suji, passed, furiten, gate, threshold, bans, strict riichi, marks after, value pon.
const OpponentTraits kOmbrelTraits = {"\x82\xa8\x82\xf1\x82\xd4\x82\xea", 1096, true, false, true, 0, true, true,
                                      7, 5, true, 2, 1, 6, true, true, true, true, &kOmbrelLines};
// The only traits without valuePonRule, so its calls are decided in ReactTassik.
const OpponentTraits kTassikTraits = {"\x82\xbd\x82\xc1\x82\xb5\x82\xad", 820, false, true, false, 1, false, false,
                                      4, 3, false, 1, 2, 7, false, false, true, false, &kTassikLines};
// With furiten 0 and callGate 0, React tests neither its own discards before a win nor a gate
// before a call.
const OpponentTraits kHesperTraits = {"\x82\xd6\x82\xb7\x82\xcf", 956, true, false, false, 2, false, false,
                                      4, 3, false, 0, 0, 7, false, false, false, true, &kHesperLines};
// Differs from kHesperTraits in its rules only by searching from the lowest kind and by having no
// priority throws.
const OpponentTraits kGrumelTraits = {"\x82\xae\x82\xe9\x82\xdf\x82\xe9", 820, false, false, false, 0, false, false,
                                      4, 3, false, 0, 0, 7, false, false, false, true, &kGrumelLines};

// 0x100 + 13 is a plain discard of slot 13, the slot Opponent also uses for the drawn tile.
// Unknown messages give -1, as in Opponent.
int None::Handle(int message, int, int) {
  switch (message) {
    case 2: return 0x100 + 13;
    case 1: case 3: case 4: case 5: case 6: case 7: case 8: case 9: return 0;
    case 10: return 8;
    default: return -1;
  }
}

// Without a seat each query answers 0 and leaves `out` untouched, so callers clear their buffers
// before asking.
int Opponent::Ask(int command, int argument, const SeatTiles* r, void* out) {
  return seat ? seat->Service(command, argument, r, out) : 0;
}

// The text travels through the pointer other commands use for results, hence the cast.
void Opponent::Say(const char* line) {
  if (line) Ask(13, 0, nullptr, const_cast<char*>(line));
}

int Opponent::Handle(int message, int operand1, int operand2) {
  switch (message) {
    case 1: {
      const int answer = Ask(16, 1);
      if (t_.callGate == 1) Ask(17, 0);
      return answer == -1;
    }
    case 2: return OwnTurn(operand1);
    case 3: return Notice(operand1, operand2);
    case 4:
      Ask(16, 1);
      // Set here and left alone by HandStart, which refreshes the gate only for callGate 1, so
      // this answer holds over the following hands.
      if (t_.callGate == 2) callGate = Ask(7, 1) == 1;
      return 0;
    case 5: HandStart(operand1 & 0xffff, operand2 & 0xffff); return 0;
    case 7: {
      const int line = operand1 & 0xffff;
      if (t_.lines && line < 4) Say(t_.lines->greetings[line]);
      return 0;
    }
    case 6: case 8: case 9: return 0;
    case 10: return t_.objectBytes;
    default: return -1;
  }
}

// The searches read this copy through Visible, so all trials of one decision see the same counts
// until the next Reload.
void Opponent::ReadVisible() {
  for (int k = 0; k < 34; ++k) visible_[k] = Ask(12, k);
}

// The list starts zeroed and the count is clamped to its five places. A kind listed twice stays
// twice, and TileValue then adds 2 for it.
void Opponent::ReadDora() {
  int32_t list[5] = {};
  doraCount_ = std::clamp(Ask(3, 0, nullptr, list), 0, 5);
  std::copy(list, list + 5, doraKinds_);
}

// Rebuilds counts from the record's slots. The mask 0x3f drops the red mark 0x40, so a red five
// and a plain one share a count, and codes of 34 and up are left out. OwnTurn adds the drawn kind
// afterwards.
void Opponent::Reload() {
  std::memset(record.w, 0, sizeof record.w);
  Ask(1, 0, nullptr, &record);
  std::fill(std::begin(counts), std::end(counts), 0);
  for (int i = 0; i < std::clamp(record.w[SeatTiles::kHandCount], 0, 14); ++i) {
    const int k = record.w[i] & 0x3f;
    if (k < 34) ++counts[k];
  }
  ReadVisible();
  ReadDora();
}

// Sets waitStatus to 0 when the hand is not ready, 1 when some waited kind still has an unseen
// tile, and -1 when it is ready but none has. A null `r` means the hand in `record`, which must
// then be current.
void Opponent::RefreshWaits(const SeatTiles* r) {
  std::fill(std::begin(waits), std::end(waits), 0);
  const bool ready = Ask(9, 0, r, waits) > 0;
  waitStatus = 0;
  if (!ready) return;
  waitStatus = -1;
  const SeatTiles& hand = r ? *r : record;
  for (int k = 0; k < 34; ++k) {
    if (!waits[k]) continue;
    int own = 0;
    for (int i = 0; i < std::clamp(hand.w[SeatTiles::kHandCount], 0, 14); ++i) own += (hand.w[i] & 0x3f) == k;
    // One held and two visible make 3, so a fourth tile may still come; one held and three visible
    // make 4 and the wait is dead.
    if (own + Visible(k) < 4) waitStatus = 1;
  }
}

void Opponent::HandStart(int round, int wind) {
  std::memset(safe, 0, sizeof safe);
  std::memset(passed, 0, sizeof passed);
  std::fill(std::begin(riichi), std::end(riichi), 0);
  // Must come before RefreshWaits(nullptr), which counts the tiles of `record`.
  Reload();
  seatWind = wind;
  roundWord = round;
  // Four rounds share a prevailing wind: round 5 gives 1, which IsValueHonour matches with kind
  // 28.
  prevailing = round / 4;
  concealed = 1;
  open = 0;
  underTest = -1;
  RefreshWaits(nullptr);
  if (t_.callGate == 1) callGate = static_cast<uint32_t>(Ask(4, 0)) >= 30000;
  // 255 equals no kind, so it stands for no ban.
  banned[0] = banned[1] = 255;
}

// A suited tile starts at 1. An honour starts at 1 only if it is a value honour with at most one
// visible, otherwise at 0. Each dora entry of the kind adds 1, so a suited single dora is worth 2,
// and HandValue counts a pair of it as 4.
int Opponent::TileValue(int k) {
  int value = Suited(k) ? 1 : (Visible(k) <= 1 && IsValueHonour(k, seatWind, prevailing));
  for (int d = 0; d < doraCount_; ++d) value += doraKinds_[d] == k;
  if (t_.redFiveValue) {
    // The first slot of the kind decides and ends the loop, so the red mark adds at most 1.
    for (int i = 0; i < std::clamp(record.w[SeatTiles::kHandCount], 0, 14); ++i) {
      if ((record.w[i] & 0x3f) != k) continue;
      value += (record.w[i] & 0x40) != 0;
      break;
    }
  }
  return value;
}

// Adds the best shape score to the value of the held tiles. It scores whatever counts holds at
// that moment, so callers take out the tiles they want to test first.
int Opponent::HandValue() {
  // By the time the search reaches LeafAll, counts has lost its sets and pair; this copy still
  // tells how many of a kind the hand holds.
  std::copy(std::begin(counts), std::end(counts), saved);
  int value = t_.allKindsShape ? ShapeAll(false) : ShapeLowest(false);
  for (int k = 0; k < 34; ++k) {
    if (counts[k]) value += TileValue(k) * counts[k];
  }
  return value;
}

// Takes out every possible triplet (18), run (18) and a single pair (17) in turn, recursing on the
// rest, and keeps the best total. Only when nothing more can be taken does LeafAll score the
// leftovers. A triplet, a run and a pair thus give 53 plus their leaf.
int Opponent::ShapeAll(bool pairUsed) {
  int best = 0;
  bool any = false;
  for (int i = 0; i < 34; ++i) {
    if (!counts[i]) continue;
    if (counts[i] >= 3) {
      any = true;
      counts[i] -= 3;
      best = std::max(best, 18 + ShapeAll(pairUsed));
      counts[i] += 3;
    }
    if (counts[i] >= 2 && !pairUsed) {
      any = true;
      counts[i] -= 2;
      best = std::max(best, 17 + ShapeAll(true));
      counts[i] += 2;
    }
    // Position 7 is the last start of a run; going further would reach into the next suit.
    if (Suited(i) && Position(i) <= 7 && counts[i + 1] && counts[i + 2]) {
      any = true;
      --counts[i], --counts[i + 1], --counts[i + 2];
      best = std::max(best, 18 + ShapeAll(pairUsed));
      ++counts[i], ++counts[i + 1], ++counts[i + 2];
    }
  }
  return any ? best : LeafAll();
}

// Scores leftovers by the unseen tiles that would improve them. A leftover 3 and 4 marks 2 and 5;
// with none of those visible, held or discarded that is 1 + 4 + 4 = 9, or 11 when
// leafCountsSimples adds 1 for each of the two simples. A kind wanted by several shapes is marked
// once and counted once.
int Opponent::LeafAll() {
  uint8_t marked[34] = {};
  int score = 0;
  for (int i = 0; i < 34; ++i) {
    if (!counts[i]) continue;
    if (counts[i] >= 2) marked[i] = 1;
    if (!Suited(i)) continue;
    const int p = Position(i);
    if (p <= 7 && counts[i + 2]) marked[i + 1] = 1;
    if (p <= 8 && counts[i + 1]) {
      bool blocked = false;
      // -1 stands for an end outside the suit. An own discard, or the kind now being tried as the
      // throw, at either end costs the point for the neighbours.
      for (int n : {p >= 2 ? i - 1 : -1, p <= 7 ? i + 2 : -1}) {
        if (n < 0) continue;
        marked[n] = 1;
        blocked |= OwnDiscard(n) || n == underTest;
      }
      score += !blocked;
    }
    if (t_.leafCountsSimples && p >= 2 && p <= 8) ++score;
  }
  for (int k = 0; k < 34; ++k) {
    // With one visible and two in the hand, one tile is left to come. Kinds this seat has
    // discarded add nothing.
    if (marked[k] && !OwnDiscard(k)) score += 4 - Visible(k) - saved[k];
  }
  return score;
}

// Always works on the lowest kind held, and every branch removes at least one tile of it, so the
// recursion ends at an empty hand. A dropped tile scores 0, which lets the search pass over tiles
// that fit nowhere.
int Opponent::ShapeLowest(bool pairUsed) {
  int i = 0;
  while (i < 34 && !counts[i]) ++i;
  if (i == 34) return 0;
  const int p = Position(i);
  const bool suited = Suited(i);
  const bool sets = !t_.simplesOnlyShape || (suited && p >= 2 && p <= 8);
  // The kind on trial counts like an own discard, so a throw is not rated by a shape that would
  // need the same kind back.
  auto blocked = [&](int k) { return OwnDiscard(k) || k == underTest; };
  int best = 0;
  --counts[i];
  best = std::max(best, ShapeLowest(pairUsed));  // one tile of i dropped
  ++counts[i];
  if (sets && counts[i] >= 3) {
    counts[i] -= 3;
    best = std::max(best, 18 + ShapeLowest(pairUsed));
    counts[i] += 3;
  }
  if (sets && counts[i] >= 2) {
    counts[i] -= 2;
    // The first pair earns 18, a later one 6, or 0 if the kind was already discarded, less the
    // visible tiles: a second pair with one visible adds 5.
    const int bonus = !pairUsed ? 18 : !OwnDiscard(i) ? 6 : 0;
    best = std::max(best, ShapeLowest(true) - Visible(i) + bonus);
    counts[i] += 2;
  }
  // Bounds for the low tile of a shape i, i + 2. With simples only, 2 to 6 keeps both ends between
  // 2 and 8.
  const int gapLow = t_.simplesOnlyShape ? 2 : 1, gapHigh = t_.simplesOnlyShape ? 6 : 7;
  if (suited && p >= gapLow && p <= gapHigh && counts[i + 2]) {
    --counts[i], --counts[i + 2];
    if (!blocked(i + 1)) {
      best = std::max(best, 8 + ShapeLowest(pairUsed) - Visible(i + 1));
      // Tiles such as 1, 3 and 5 wait on both gaps and score 12 instead of 8. Position 5 is the
      // last from which i + 4 stays in the suit.
      if (p <= 5 && counts[i + 4] && !blocked(i + 3)) {
        --counts[i + 4];
        best = std::max(best, 12 + ShapeLowest(pairUsed));
        ++counts[i + 4];
      }
    }
    // i and i + 2 are already out here, so the middle tile completes the run. It needs no further
    // tile, so blocked is not asked.
    if (counts[i + 1]) {
      --counts[i + 1];
      best = std::max(best, 18 + ShapeLowest(pairUsed));
      ++counts[i + 1];
    }
    ++counts[i], ++counts[i + 2];
  }
  const int sideLow = t_.simplesOnlyShape ? 2 : 1;
  if (suited && p >= sideLow && p <= 8 - (t_.simplesOnlyShape ? 1 : 0) && counts[i + 1]) {
    // One blocked end rules out the whole shape, even if the other is free.
    const bool stop = (p >= 2 && blocked(i - 1)) || (p <= 7 && blocked(i + 2));
    if (!stop) {
      --counts[i], --counts[i + 1];
      // Neighbours open on both sides score 12; 1-2 and 8-9, which have one end, score 8.
      best = std::max(best, 8 + ShapeLowest(pairUsed) + (p >= 2 && p <= 7 ? 4 : 0));
      ++counts[i], ++counts[i + 1];
    }
  }
  return best;
}

// A seat not in riichi gives 2 for any tile. Against riichi a marked kind earns safeAmount, and an
// unmarked suited one earns sujiAmount when the kinds three away on each side within the suit are
// marked: a 5 needs both 2 and 8, a 1 only 4. Everything else gives 0.
int Opponent::SafetyAgainst(int a, int s) const {
  if (!riichi[s]) return 2;
  auto isSafe = [&](int k) { return safe[k][s] || (t_.passedMarks && passed[k][s]); };
  if (isSafe(a)) return t_.safeAmount;
  if (!Suited(a)) return 0;
  const int p = Position(a);
  if (p >= 4 && !isSafe(a - 3)) return 0;
  if (p <= 6 && !isSafe(a + 3)) return 0;
  return t_.sujiAmount;
}

// While no other seat is in riichi the sum is 6 for every kind, so it does not influence the
// choice.
int Opponent::Safety(int a) const { return SafetyAgainst(a, 1) + SafetyAgainst(a, 2) + SafetyAgainst(a, 3); }

// Picks by counts alone. ChooseDiscard takes the result without scoring it or weighing safety; -1
// sends it to the full comparison.
int Opponent::PriorityThrow() const {
  for (int k = 27; k < 34; ++k) {
    if (counts[k] == 1) return k;
  }
  if (t_.priorityThrows == 1) {
    for (int suit = 0; suit < 3; ++suit) {
      if (counts[suit * 9]) return suit * 9;
      if (counts[suit * 9 + 8]) return suit * 9 + 8;
    }
    return -1;
  }
  for (int k = 0; k < 27; ++k) {
    if (counts[k] != 1) continue;
    const int suit = k / 9 * 9;
    bool near = false;
    // Looks two kinds either way, cut off at the ends of the suit, so a 9 is not taken as a
    // neighbour of the next suit's 1.
    for (int n = std::max(suit, k - 2); n <= std::min(suit + 8, k + 2); ++n) near |= n != k && counts[n] > 0;
    if (!near) return k;
  }
  return -1;
}

// Counts the simples and adds the longest suit when it is at least twice the other two together:
// 8, 2 and 2 adds 8, while 7, 3 and 2 adds nothing.
int Opponent::TieBreak() const {
  int simples = 0, suits[3] = {};
  for (int k = 0; k < 27; ++k) {
    if (Position(k) >= 2 && Position(k) <= 8) simples += counts[k];
    suits[k / 9] += counts[k];
  }
  const int top = static_cast<int>(std::max_element(suits, suits + 3) - suits);
  const int others = suits[0] + suits[1] + suits[2] - suits[top];
  return simples + (suits[top] >= 2 * others ? suits[top] : 0);
}

// Returns the slot to throw, with 13 for the drawn tile. counts must already include the drawn
// kind, as OwnTurn arranges.
int Opponent::ChooseDiscard(int drawn) {
  int chosen = t_.priorityThrows ? PriorityThrow() : -1;
  if (chosen < 0) {
    int bestTotal = 0, bestTie = 0;
    for (int k = 0; k < 34; ++k) {
      if (!counts[k] || (t_.bans && (k == banned[0] || k == banned[1]))) continue;
      --counts[k];
      // Set together with the reduced count, because the searches in HandValue read both.
      underTest = k;
      const int total = HandValue() + Safety(k);
      const int tie = t_.tieBreak ? TieBreak() : 0;
      ++counts[k];
      // Without tieBreak the lowest kind among equals stays. With it a later kind needs a strictly
      // greater tie score.
      if (chosen < 0 || total > bestTotal || (t_.tieBreak && total == bestTotal && tie > bestTie)) {
        chosen = k, bestTotal = total, bestTie = tie;
      }
    }
    underTest = -1;
  }
  int index = 13;
  for (int i = 0; i < std::clamp(record.w[SeatTiles::kHandCount], 0, 14); ++i) {
    if ((record.w[i] & 0x3f) == chosen) {
      index = i;
      break;
    }
  }
  // When the drawn tile has the chosen kind too, the lower code goes. A plain drawn five (0x04)
  // leaves before a held red one (0x44), while equal codes throw the one in the hand.
  if (index < 13 && drawn >= 0 && (drawn & 0x3f) == chosen && (drawn & 0x7f) < (record.w[index] & 0x7f)) index = 13;
  return index;
}

// Tests the hand as it would stand after the discard: the drawn tile takes the thrown slot, and
// throwing slot 13 changes nothing. RefreshWaits(&after) leaves waits and waitStatus describing
// that hand until the next refresh.
bool Opponent::DecideRiichi(int index, int drawn) {
  SeatTiles after = record;
  if (index < 13 && drawn >= 0) after.w[index] = drawn & 0x7f;
  RefreshWaits(&after);
  const int left = Ask(11);
  auto ownCount = [&](int k) {
    int n = 0;
    for (int i = 0; i < std::clamp(after.w[SeatTiles::kHandCount], 0, 14); ++i) n += (after.w[i] & 0x3f) == k;
    return n;
  };
  int liveTiles = 0;
  bool live = false, unvalued = false, furiten = false;
  for (int k = 0; k < 34; ++k) {
    if (!waits[k]) continue;
    furiten |= OwnDiscard(k);
    const int unseen = 4 - ownCount(k) - Visible(k);
    liveTiles += unseen;
    if (unseen <= 0) continue;
    live = true;
    // OwnTurn claims no win when command 10 answers 0, so a live wait of that sort speaks for
    // declaring.
    unvalued |= Ask(10, k, &after) == 0;
  }
  if (t_.strictRiichi && (furiten || left <= 10)) return false;
  if (live && (left >= 46 || unvalued)) return true;
  // Reached when neither reason above applied; strict riichi still declares if at least 9 waited
  // tiles are unseen.
  return t_.strictRiichi && waitStatus != 0 && liveTiles > 8;
}

// The order sets the priority: a win first, then the fixed throw after riichi, then the 0x1000
// answer, and a chosen discard last.
int Opponent::OwnTurn(int drawn) {
  Reload();
  RefreshWaits(nullptr);
  const int d = drawn >= 0 ? drawn & 0x3f : -1;
  // waits was refreshed without the drawn tile, so it tells whether that tile completes the hand.
  if (d >= 0 && d < 34 && waits[d] && Ask(10, drawn & 0x7f) != 0) {
    if (t_.lines) Say(t_.lines->tsumo);
    return 0x800;
  }
  // After its own riichi the seat throws each drawn tile that does not win.
  if (riichi[0]) return 0x100 + 13;
  if (Ask(14) != 0) return 0x1000;
  if (d >= 0 && d < 34) ++counts[d];
  const int index = ChooseDiscard(drawn);
  const bool declare = concealed && DecideRiichi(index, drawn);
  // A ban lasts for one discard, so it is lifted only after ChooseDiscard has respected it.
  if (t_.bans) banned[0] = banned[1] = 255;
  const int thrown = index < 13 ? record.w[index] & 0x3f : d;
  if (thrown >= 0 && thrown < 34) --counts[thrown];
  if (declare) {
    riichi[0] = 1;
    if (t_.lines) Say(t_.lines->riichi);
  }
  // The low byte is the slot: 0x205 declares riichi with slot 5, 0x10d throws the drawn tile.
  return (declare ? 0x200 : 0x100) + index;
}

// Marks the discard as safe against its thrower and against every seat in riichi. Column 0 is what
// OwnDiscard reads, so after this seat's own riichi the others' discards count there as well.
void Opponent::SetMarks(int s, int k) {
  if (k >= 34) return;
  safe[k][s] = 1;
  for (int t = 0; t < 4; ++t) {
    if (riichi[t]) safe[k][t] = 1;
  }
  if (!t_.passedMarks) return;
  for (int t = 0; t < 4; ++t) passed[k][t] = 1;
  // Must follow the loop above: the thrower's column ends up empty, without even the kind just
  // thrown.
  for (int n = 0; n < 34; ++n) passed[n][s] = 0;
}

bool Opponent::Furiten() const {
  if (t_.furiten == 0) return false;
  for (int k = 0; k < 34; ++k) {
    if (waits[k] && (OwnDiscard(k) || (t_.furiten == 2 && passed[k][0]))) return true;
  }
  return false;
}

// Scores the hand without the two tiles a call would use; the caller must have checked that they
// are held.
int Opponent::ValueWithout(int a, int b) {
  --counts[a], --counts[b];
  const int value = HandValue();
  ++counts[a], ++counts[b];
  return value;
}

// A win is tested before anything about calls. Option bits 1, 4, 8 and 0x10 stand for a pon and
// for runs with the discard as lowest, highest and middle tile.
int Opponent::React(int s, int e) {
  Reload();
  RefreshWaits(nullptr);
  if (e >= 34) return 0;
  int options = waits[e] ? 0x20 : 0;
  const int p = Position(e);
  if (!riichi[0]) {
    if (counts[e] == 2) options |= 1;
    if (counts[e] == 3) options |= 2;
    // Chi is open only on a discard from relative seat 3, the one that plays just before this
    // seat.
    if (s == 3 && Suited(e)) {
      if (p >= 3 && counts[e - 2] && counts[e - 1]) options |= 8;
      if (p <= 7 && counts[e + 1] && counts[e + 2]) options |= 4;
      if (p >= 2 && p <= 8 && counts[e - 1] && counts[e + 1]) options |= 0x10;
    }
  }
  if (waits[e] && !Furiten() && Ask(10, e) != 0) return 0x80000;
  // A ready hand with a live wait is kept as it is rather than broken up by a call.
  if (options == 0x20 || options == 0 || waitStatus == 1) return 0;
  if (t_.callGate && !callGate) return 0;
  underTest = -1;
  const int v0 = HandValue();
  if (!t_.valuePonRule) return ReactTassik(options, e, v0);
  if (options & 1) {
    if (!Suited(e) && Ask(12, e) == 2 && (IsValueHonour(e, seatWind, prevailing) || open)) return 0x2000;
    // The call's tiles and threshold must outweigh the loss: with v0 50, a tile value of 1 and a
    // threshold of 7, the hand without the pair must score above 40.
    if (Suited(e) && open && v0 < ValueWithout(e, e) + 3 * TileValue(e) + t_.callThreshold) return 0x2000;
  }
  if (!open) return 0;
  struct Shape { int option, a, b, low, answer; };
  const Shape shapes[] = {{4, e + 1, e + 2, e, 0x4000}, {8, e - 2, e - 1, e - 2, 0x8000},
                          {0x10, e - 1, e + 1, e - 1, 0x10000}};
  // The first run that passes is taken, so the order of the table decides between several.
  for (const Shape& c : shapes) {
    if (!(options & c.option)) continue;
    const int runValue = TileValue(c.low) + TileValue(c.low + 1) + TileValue(c.low + 2);
    if (ValueWithout(c.a, c.b) + runValue + t_.callThreshold > v0) return c.answer;
  }
  return 0;
}

// Compares pon and chi and keeps the best that passes the threshold. The position limits keep
// every called set inside 2 to 8: with the discard as lowest tile, 2 to 6 gives runs from 2-3-4 to
// 6-7-8.
int Opponent::ReactTassik(int options, int e, int v0) {
  if (!Suited(e)) return 0;
  const int p = Position(e);
  int answer = 0, kept = 0;
  if ((options & 1) && p >= 2 && p <= 8) {
    const int value = ValueWithout(e, e);
    if (v0 < value + 3 * TileValue(e) + t_.callThreshold) answer = 0x2000, kept = value;
  }
  struct Shape { int option, a, b, low, from, to, answer; };
  const Shape shapes[] = {{4, e + 1, e + 2, e, 2, 6, 0x4000}, {8, e - 2, e - 1, e - 2, 4, 8, 0x8000},
                          {0x10, e - 1, e + 1, e - 1, 3, 7, 0x10000}};
  for (const Shape& c : shapes) {
    if (!(options & c.option) || p < c.from || p > c.to) continue;
    const int value = ValueWithout(c.a, c.b) + TileValue(c.low) + TileValue(c.low + 1) + TileValue(c.low + 2);
    // Only a strictly greater value replaces an earlier answer, so equal runs keep the table's
    // order.
    if (v0 < value + t_.callThreshold && value > kept) answer = c.answer, kept = value;
  }
  return answer;
}

// Keeps counts in step with the seat's own call until the next Reload. The called tile came from
// another seat, so a pon takes two from the hand and a chi the two other tiles of the run.
void Opponent::OwnCall(int word, int e) {
  const bool pon = word & 0x2000;
  const int chi = word & (0x4000 | 0x8000 | 0x10000);
  if (t_.lines) Say(pon ? t_.lines->pon : chi ? t_.lines->chi : word & 0x20000 ? t_.lines->kan : nullptr);
  if (pon) {
    counts[e] = std::max(0, counts[e] - 2);
    concealed = 0;
    open = 1;
  } else if (chi && Suited(e)) {
    const int a = chi == 0x4000 ? e + 1 : e - 1, b = chi == 0x8000 ? e - 2 : chi == 0x4000 ? e + 2 : e + 1;
    counts[a] = std::max(0, counts[a] - 1);
    counts[b] = std::max(0, counts[b] - 1);
    concealed = 0;
  } else if (word & 0x20000) {
    counts[e] = std::max(0, counts[e] - 3);
    concealed = 0;
    return;
  } else {
    return;
  }
  if (!t_.bans || Ask(7, 11) != 0) return;
  // The called kind may not be thrown straight back, nor the far end of the run: calling 4 with 5
  // and 6 bans 4 and 7.
  banned[0] = static_cast<uint8_t>(e);
  if (chi == 0x4000 && Position(e) <= 6) banned[1] = static_cast<uint8_t>(e + 3);
  if (chi == 0x8000 && Position(e) >= 4) banned[1] = static_cast<uint8_t>(e - 3);
}

int Opponent::Notice(int positions, int word) {
  const int s = positions & 3;
  // In a notice the low bits hold the tile's kind, unlike OwnTurn's answer, where the low byte is
  // a slot.
  const int e = word & 0x3f;
  if (word < 0) return 0;
  const bool discard = (word & ~0xff) == 0x100 || (word & ~0xff) == 0x200;
  if ((word & 0x80000) && t_.lines) Say(s == 0 ? t_.lines->ownRon : t_.lines->othersRon);
  if (!discard) {
    if (s == 0) OwnCall(word, e);
    return 0;
  }
  if (word & 0x200) riichi[s] = 1;
  if (!t_.marksAfterReaction) SetMarks(s, e);
  const int answer = React(s, e);
  // Marking after the reaction matters for the furiten check: set earlier, passed[e][0] would make
  // Furiten refuse the very tile the seat could win on.
  if (t_.marksAfterReaction) SetMarks(s, e);
  return answer;
}
