// The battle globals and the series rules. The state word packs the phase, the result and the
// flags the other battle parts test, so that a phase change and its result are written together.
#include "games/krakel/battle/btl_flow.h"

#include "games/krakel/battle/btl_setup.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/log.h"

namespace {

// Holds the battle's shared globals in one file-local record and decides what follows each battle.
// Other parts reach the record through the accessors here, which pack phase, result and flags into
// one state word and keep the clock in sixtieths of a second. BtlInitGlobals resets the record, so
// SetBattleTime and anything carried over must be applied after it. BtlSeriesNext changes none of
// this: it works from the battle record it is given and returns a step for the caller to carry
// out.
constexpr std::uint32_t kPhaseShift = 16, kPhaseMask = 0xfu << kPhaseShift;
constexpr std::uint32_t kResultShift = 20, kResultMask = 0x7u << kResultShift;
constexpr std::uint32_t kPressureBit = 1u << 23;
constexpr std::uint32_t kStartBit = 1u << 24;
constexpr std::uint32_t kEntryLockBit = 1u << 26;
constexpr int kCharaChallengeFirst = 5, kCharaChallengeLast = 9;
constexpr int kCharaChallengeType = 14;
constexpr int kIntroType = 37, kIntroBossType = 38;

// Slots, freeze and won parts are kept in eight bits and the setters cast without a check, so
// values must fit -128..127.
struct Globals {
  std::uint32_t elapsed;  // sixtieths of a second
  std::uint32_t state;
  std::uint32_t limit;    // sixtieths of a second, 0 none
  std::int8_t freeze;
  std::int8_t lastWinner;
  std::int32_t retry, giveUp;
  std::int32_t savedSpeed;
  std::int8_t ownSlot;
  std::int8_t wonParts[kBtlWonPartsMax];
  std::uint8_t wonCount;
  BtlBanners banners;
};
Globals g{};

void Trace() {
  platform::logf("krakel: phase %d result %d elapsed %u vcount %d", BtlGetPhase(), BtlGetResult(), g.elapsed,
                 vlibGetVcount());
}

// Each sequence covers three game types in a row: first 15 gives 15..17, first 18 gives 18..20.
bool InSequence(int t, int first) { return t >= first && t <= first + 2; }

// A challenge that is retried starts its sequence again with a fresh clock and no score.
void RestartChallenge(const BtlSeriesBattle& b, BtlSeriesStep& s) {
  s.clearKeptItems = true;
  // Assumed true here and taken back by the last branch below when the game type belongs to no
  // sequence.
  s.next = true;
  s.carriedScore = 0;
  s.carriedClock = kBtlChallengeLimit;
  if (InSequence(b.gameType, 15)) s.gameType = 15;
  else if (InSequence(b.gameType, 18)) s.gameType = 18;
  else if (b.gameType == kCharaChallengeType) s.chara = kCharaChallengeFirst, s.carriedClock = kBtlCharaChallengeLimit;
  else s.next = false;
}

// Types 17 and 20 and character 9 are the last of their sequences, so they return early and leave
// next false, which ends the series.
void ContinueChallenge(const BtlSeriesBattle& b, BtlSeriesStep& s) {
  const int t = b.gameType;
  if (t == 15 || t == 16 || t == 18 || t == 19) {
    s.gameType = t + 1;
  } else if (t == kCharaChallengeType && b.chara < kCharaChallengeLast) {
    s.chara = b.chara + 1;
    s.clearCounters = true;
  } else {
    return;
  }
  s.next = true;
  // The unused time becomes the next battle's limit: with limit 10800 and elapsed 4000, 6800 is
  // carried. The comparison comes first because the unsigned subtraction would wrap.
  s.carriedClock = b.limit > b.elapsed ? b.limit - b.elapsed : 0;
  s.carriedScore = b.score;
}

}  // namespace

void BtlInitGlobals() {
  // Phase and result outlive the reset; the clock, won parts, banners, retry and the remaining
  // fields go back to zero.
  const std::uint32_t kept = g.state & (kPhaseMask | kResultMask);
  g = Globals{};
  g.state = (kept | kStartBit) & ~(kPressureBit | kEntryLockBit);
  g.limit = kBtlDefaultLimit;
}

void BtlUnlockEntry() { g.state &= ~kEntryLockBit; }

std::uint32_t BtlGetStateWord() { return g.state; }
int BtlGetPhase() { return int((g.state & kPhaseMask) >> kPhaseShift); }
int BtlGetResult() { return int((g.state & kResultMask) >> kResultShift); }

// Values are shifted and then masked, so one too large loses its high bits instead of spilling
// into the flags, which stay as they were. Phase 4 with result 3 gives 0x00340000 in these two
// fields.
void BtlSetPhase(int phase, int result) {
  g.state = (g.state & ~(kPhaseMask | kResultMask)) | (std::uint32_t(phase) << kPhaseShift & kPhaseMask) |
            (std::uint32_t(result) << kResultShift & kResultMask);
  Trace();
}

void BtlSetPhaseOnly(int phase) { BtlSetPhase(phase, BtlGetResult()); }

std::uint32_t BtlGetElapsed() { return g.elapsed; }
// The test against the maximum less 2 comes before the addition, so the clock stops exactly at
// kBtlClockMax and stays there.
void BtlAdvanceClock() { g.elapsed = g.elapsed >= kBtlClockMax - 2 ? kBtlClockMax : g.elapsed + 2; }
void BtlSetElapsed(std::uint32_t elapsed) { g.elapsed = elapsed; }
std::uint32_t BtlGetTimeLimit() { return g.limit; }
void BtlSetTimeLimit(std::uint32_t limit) { g.limit = limit; }
// A limit of 0, meaning none, also gives 0 here, so a caller has to check BtlGetTimeLimit to tell
// it from a clock that has run out.
std::uint32_t BtlGetTimeLeft() { return g.limit > g.elapsed ? g.limit - g.elapsed : 0; }
int BtlIsPressureTime() { return (g.state & kPressureBit) != 0; }
// No accessor clears this flag; it stays set through phase changes until BtlInitGlobals.
void BtlSetPressureTime() { g.state |= kPressureBit; }
int BtlIsJudgeWait() { return BtlGetPhase() == kPhaseJudgeWait; }
int BtlIsEntryLocked() { return (g.state & kEntryLockBit) != 0; }
// While the lock is set, BtlFontEntry drops new messages.
void BtlSetEntryLock(int on) { g.state = on ? g.state | kEntryLockBit : g.state & ~kEntryLockBit; }
void BtlSetFreeze(int value) { g.freeze = std::int8_t(value); }
int BtlGetFreeze() { return g.freeze; }
int BtlGetLastWinner() { return g.lastWinner; }
void BtlSetLastWinner(int slot) { g.lastWinner = std::int8_t(slot); }
int BtlGetRetry() { return g.retry; }
void BtlSetRetry(int on) { g.retry = on; }
int BtlGetGiveUp() { return g.giveUp; }
void BtlSetGiveUp(int on) { g.giveUp = on; }
int BtlGetOwnSlot() { return g.ownSlot; }
void BtlSetOwnSlot(int slot) { g.ownSlot = std::int8_t(slot); }
// The reference stays valid across BtlInitGlobals, which resets the banners in place.
BtlBanners& BtlGetBanners() { return g.banners; }
int BtlGetSavedSpeed() { return g.savedSpeed; }
void BtlSetSavedSpeed(int count) { g.savedSpeed = count; }

int BtlGetCustomParts(int chara) {
  constexpr int kFirstRival = 18, kRivals = 8, kFirstType = 5, kTypes = 10, kFirstHero = 5, kHeroes = 5;
  // Percent by rival (rows) and game type 5..14 (columns).
  static const std::uint8_t kChance[kRivals][kTypes] = {
      {5, 5, 5, 5, 5, 5, 5, 5, 5, 0}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 0}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 0},
      {5, 5, 5, 5, 5, 5, 5, 5, 5, 0}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 0}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 0},
      {5, 5, 5, 5, 5, 5, 5, 5, 5, 0}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 0}};
  // Part value by rival (rows) and custom hero 5..9 (columns).
  static const std::uint8_t kValue[kRivals][kHeroes] = {{1, 1, 1, 1, 1},  {2, 2, 2, 2, 2},   {3, 3, 3, 3, 3},
                                                        {4, 4, 4, 4, 4},  {5, 5, 5, 5, 5},   {7, 9, 11, 13, 15},
                                                        {8, 10, 12, 14, 16}, {0, 0, 0, 0, 0}};
  // Rival 23 and hero 7 become row 5 and column 2, a part value of 11.
  const int hero = BtlSetupGetChara(0) - kFirstHero, rival = chara - kFirstRival;
  const int type = BtlSetupGetGameType() - kFirstType;
  if (BtlSetupGetMode() != kBtlModeStory) return 0;
  // The introductory battle (37) lies outside the table's game types.
  if (hero < 0 || hero >= kHeroes || rival < 0 || rival >= kRivals || type < 0 || type >= kTypes) return 0;
  // The random number is drawn only after the mode and range checks, so battles that cannot drop a
  // part do not advance the generator. Moving the draw would change the sequence later callers
  // see.
  if (int(vlibRand(100)) >= kChance[rival][type]) return 0;
  return kValue[rival][hero];
}

void BtlClearWonParts() {
  for (std::int8_t& v : g.wonParts) v = 0;
  g.wonCount = 0;
}

void BtlAddWonPart(int value) {
  // The count is tested before the write, so a full list ignores further parts and keeps the
  // earlier ones.
  if (g.wonCount < kBtlWonPartsMax) g.wonParts[g.wonCount++] = std::int8_t(value);
}

int BtlGetWonPartCount() { return g.wonCount; }
int BtlGetWonPart(int index) { return index >= 0 && index < g.wonCount ? g.wonParts[index] : 0; }

// In challenge mode the limit already in the globals is kept, except for type 14 with character 5,
// which starts at 28800.
void SetBattleTime() {
  if (BtlSetupGetMode() != kBtlModeChallenge) {
    g.limit = BtlSetupGetTimeLimit();
  } else if (BtlSetupGetGameType() == kCharaChallengeType && BtlSetupGetChara(0) == kCharaChallengeFirst) {
    g.limit = kBtlCharaChallengeLimit;
  }
}

BtlSeriesStep BtlSeriesNext(const BtlSeriesBattle& b) {
  BtlSeriesStep s{};
  s.gameType = b.gameType;
  s.chara = b.chara;
  if (b.mode == kBtlModeChallenge) {
    s.unloadArchives = true;
    // Retry is tested before cleared, so a battle with both set restarts its sequence. With
    // neither set, next stays false and the series ends.
    if (b.retry) RestartChallenge(b, s);
    else if (b.cleared) ContinueChallenge(b, s);
  } else if (b.gameType == kIntroType && b.loopResult == 0) {
    s.next = true;
    s.gameType = kIntroBossType;
    s.unloadArchives = true;
  } else {
    s.next = b.retry;  // the same battle again, on the archives it loaded
  }
  if (!s.next) {
    s.unloadArchives = true;
    // Uses |= so that a flag set earlier is kept; outside challenge mode, ending the series does
    // not request clearing the counters.
    s.clearCounters |= b.mode == kBtlModeChallenge;
  }
  return s;
}

std::int32_t BtlTimeBonus(std::uint32_t limit, std::uint32_t elapsed) {
  // Dividing before multiplying drops the partial second: 659 sixtieths left make 10 seconds and
  // 1000 points.
  return limit > elapsed ? std::int32_t((limit - elapsed) / 60 * 100) : 0;
}

int BtlResultOfMenu(bool cleared, int mode, int item) {
  if (cleared) {
    static const int kCleared[5] = {0, 2, kBtlRetry, 4, 1};
    // Cancelling (-1) or an item out of range gives 1, the same as the last item.
    return item >= 0 && item < 5 ? kCleared[item] : 1;
  }
  // After an uncleared challenge the chosen item does not matter; in other modes item 0 repeats
  // the battle and anything else, cancelling included, gives 0.
  if (mode == kBtlModeChallenge) return 1;
  return item == 0 ? kBtlRetry : 0;
}
