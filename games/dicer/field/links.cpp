// Links: groups of touching dice showing one face sink away, chains grow when a group is
// extended, and a 1 that lands beside a vanishing die sets off the Happy One.
#include <cstdlib>

#include "games/dicer/field/field.h"

// Resolves a landed die. LinkResolve branches on the top face: a 1 asks for a vanishing neighbour
// and may sink the other 1s, while faces 2 to 6 flood-fill a group into linkGroup and act once it
// holds at least as many dice as the face. The steal check, sparks, join, chain, score and mode
// hooks then run in that order. linkGroup is shared scratch space: the next collect overwrites it,
// so its contents and the returned count belong together only until then.
int linkGroup[kDiceRecords];
std::uint8_t stealMarks[kWalkers];

namespace {

// Stored in stealMarks in place of a die number, so it has to fit in eight bits.
constexpr std::uint8_t kNoSteal = 255;
constexpr int kRightsFrames = 120;
// Neighbour order of groups and steals: +y, +x, -y, -x.
constexpr int kGroupDirs[4] = {1, 2, 3, 4};
// Neighbour order of the Happy One check: +y, -y, +x, -x.
constexpr int kHappyDirs[4] = {1, 3, 2, 4};

int NeighbourDie(int die, int dir) {
  const DiceRecord& d = DieRecord(die);
  return CellAt(d.cellX + kStepX[dir], d.cellY + kStepY[dir]).die;
}

bool InGroup(int die, int size) {
  for (int i = 0; i < size; ++i)
    if (linkGroup[i] == die) return true;
  return false;
}

bool IsPlayer(int p) { return p >= 0 && p < kWalkers; }

void ChainAnnounce(int p, int chain) {
  if (fieldHooks.chainPopup == nullptr) return;
  if (chain == 1) fieldHooks.chainPopup(p, 0);
  else if (chain > 1 && walkers[p].state == kWalkerNormal) fieldHooks.chainPopup(p, chain % 10 == 0 ? 2 : 1);
}

// Returns 1 when a vanishing die touches n, even if no other 1 could be sunk, and 0 otherwise.
// Score and rights follow only a count above zero.
int HappyOneRule(int p, int n) {
  if (!HappyOneCheck(n)) return 0;
  const int count = HappyOneVanish(p);
  if (count == 0) return 1;
  LinkScore(n, p, 1, count, true);
  if (FieldModeIs(kFieldBattle, 6) && fieldHooks.linkRights != nullptr) fieldHooks.linkRights(n, p, 1, kRightsFrames);
  return 1;
}

void Sparks(int n, int count) {
  const DiceRecord& landed = DieRecord(n);
  for (int i = 0; i < count; ++i) {
    const DiceRecord& member = DieRecord(linkGroup[i]);
    const int distance = std::abs(member.cellX - landed.cellX) + std::abs(member.cellY - landed.cellY);
    // Sparks spread outward from the landed die: at distance 3 the delay is 15 to 17 frames. The
    // random draw is made even without a spark hook, so the shared stream advances equally either
    // way.
    const int delay = 5 * distance + RandomInt(3);  // frames
    if (fieldHooks.sparkStart != nullptr) fieldHooks.sparkStart(member.position, delay);
  }
}

}  // namespace

// Gives 0 for a bad number or a state that cannot link. As LinkResolve collects only faces 2 to 6,
// such a die never matches a group.
int DiceLinkFace(int die) {
  if (die < 0 || die >= kNoDie) return 0;
  const DiceRecord& d = diceRecords[die];
  return (d.state & kMaskLinkable) != 0 ? kDieTop(d.code) : 0;
}

// Breadth-first fill in which linkGroup is both queue and result: j walks the dice already found
// while new ones are appended behind it. The start die goes in unchecked at index 0, and InGroup
// stops dice in a ring from being added twice.
int LinkGroupCollect(int die, int face) {
  linkGroup[0] = die;
  int size = 1;
  for (int j = 0; j < size; ++j)
    for (int dir : kGroupDirs) {
      const int next = NeighbourDie(linkGroup[j], dir);
      if (next == kNoDie || DiceLinkFace(next) != face || InGroup(next, size) || size >= kDiceRecords) continue;
      linkGroup[size++] = next;
    }
  return size;
}

bool HappyOneCheck(int die) {
  for (int dir : kHappyDirs) {
    const int next = NeighbourDie(die, dir);
    if (next != kNoDie && (DieRecord(next).state & kMaskVanishing) != 0) return true;
  }
  return false;
}

int HappyOneVanish(int p) {
  const int under = IsPlayer(p) ? walkers[p].dieUnder : kNoDie;
  int count = 0;
  for (int n = 0; n < DiceUsed(); ++n) {
    DiceRecord& d = diceRecords[n];
    // The die the player stands on is spared. With an invalid p, under is kNoDie and no die is
    // exempt.
    if ((d.state & kMaskHappyable) == 0 || kDieTop(d.code) != 1 || n == under) continue;
    if (FieldModeIs(kFieldWars, 7) && IsPlayer(p) && fieldHooks.heal != nullptr) {
      const int pending = fieldHooks.pendingLife != nullptr ? fieldHooks.pendingLife(p) : 0;
      if (walkers[p].life + pending < 99) fieldHooks.heal(p);
    }
    if (fieldHooks.happyEffectStart != nullptr) fieldHooks.happyEffectStart(n);
    d.timer = FieldTime(kTimeHappy);
    d.state = kDieHappy;
    d.linkOwner = std::int16_t(p);
    if (IsPlayer(p)) {
      WalkerRecord& w = walkers[p];
      if (w.vanished < kMaxCounter) ++w.vanished;
      if (w.vanishedFace[0] < kMaxCounter) ++w.vanishedFace[0];
    }
    ++count;
  }
  if (count > 0) FieldCue(19);
  return count;
}

// Looks only at the four neighbours of n, not at the whole group, and stops at the first linkable
// die of face f that is not standing and belongs to another walker. Without a match the player's
// old mark is cleared.
bool LinkStealCheck(int p, int n, int f) {
  for (int dir : kGroupDirs) {
    const int next = NeighbourDie(n, dir);
    if (next == kNoDie || DiceLinkFace(next) != f) continue;
    const DiceRecord& d = diceRecords[next];
    if (d.linkOwner == p || d.linkOwner == kNoWalker || d.state == kDieStanding) continue;
    const int cue = p == 1 && fieldContext.modeKind == kFieldBattle ? 36 : 20;
    if (fieldHooks.sePlayAt != nullptr) fieldHooks.sePlayAt(cue, p);
    if (IsPlayer(p)) stealMarks[p] = std::uint8_t(n);
    return true;
  }
  if (IsPlayer(p)) stealMarks[p] = kNoSteal;
  return false;
}

void LinkScore(int die, int p, int a, int b, bool popup) {
  const FieldContext& c = fieldContext;
  const bool scores = c.modeKind == kFieldTrial || (c.modeKind == kFieldManual && c.manualPage >= 1 && c.manualPage <= 5);
  if (!scores || !IsPlayer(p)) return;
  if (popup && fieldHooks.scorePopup != nullptr) fieldHooks.scorePopup(die, a, b, p);
  // For example, four 4s at chain 2 arrive as a = 16 and b = 2 and add 32.
  walkers[p].score += a * b;
  ++walkers[p].linkCount;
}

int LinkResolve(int p, int n) {
  if (!IsPlayer(p)) return 1;
  const int f = kDieTop(DieRecord(n).code);
  if (f == 1) return HappyOneRule(p, n);
  if (f < 2 || f > 6) return 0;  // a damaged code forms no group
  const int count = LinkGroupCollect(n, f);
  // A group smaller than its face changes no die: three 4s return 3 here, and a fourth is needed
  // to go on.
  if (count < f) return count;
  LinkStealCheck(p, n, f);
  Sparks(n, count);
  bool already = false;
  int chain = 0;
  for (int i = 0; i < count; ++i) already = DiceJoinVanish(linkGroup[i], p);
  // The highest chain below 1000 wins and is written back to the whole group, so members at 1, 3
  // and 1 all become 3. Values from 1000 up are ignored in the search but overwritten too.
  for (int i = 0; i < count; ++i) {
    const int c = diceRecords[linkGroup[i]].chain;
    if (c < 1000 && c > chain) chain = c;
  }
  for (int i = 0; i < count; ++i) diceRecords[linkGroup[i]].chain = chain;
  walkers[p].chain = chain;
  if (chain > walkers[p].bestChain) walkers[p].bestChain = chain;
  LinkScore(linkGroup[0], p, f * count, chain, true);
  if (!already && FieldModeIs(kFieldWars, 7) && fieldHooks.attackSend != nullptr)
    fieldHooks.attackSend(linkGroup[0], f * count, p, kNoWalker);
  // A group that joined vanishing dice attacks later, when its first die disappears.
  if (already && FieldModeIs(kFieldWars, 7) && fieldHooks.groupKeep != nullptr) fieldHooks.groupKeep(linkGroup[0], count);
  if (FieldModeIs(kFieldBattle, 6) && fieldHooks.linkRights != nullptr) fieldHooks.linkRights(n, p, f, kRightsFrames);
  ChainAnnounce(p, chain);
  FieldCue(17);
  return count;
}
