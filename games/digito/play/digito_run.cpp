// The run's clock, time bonus and penalty, score, and the rankings with their save block.
#include "games/digito/play/digito_rules.h"

// Keeps a run's clocks and score, and turns a finished run into ranking entries and a byte block.
// Clock counts frames, while an answer only sets pendingTime, which MovePendingTime feeds into
// timeLeft in small steps. The length of the row before equals sets both the time change and the
// score bonus. The result of enterRanking tells the caller when the data written by packSave has
// changed.
void TDigitoGame::Clock(int play) {
  if (++secondFrames >= 30) {
    secondFrames = 0;
    if (elapsedSeconds < 5999) ++elapsedSeconds;
  }
  if (!play || timeLeft <= 0) return;
  if (--timeLeft == kOneMinute - 1) view_->Sound(kSeOneMinute);
}

void TDigitoGame::SetTimeChange(int miss) {
  const int slots = SlotsBeforeEquals();
  const int amount = slots < 5 ? 150 : slots < 7 ? 300 : slots < 9 ? 450 : slots < 11 ? 600 : 750;
  if (!miss) {
    // The gain stops at the full time: with 5300 frames left, 150 shrinks to 100.
    pendingTime = timeLeft + amount <= kFullTime ? amount : kFullTime - timeLeft;
    return;
  }
  pendingTime = timeLeft < amount ? -timeLeft : -amount;
  // Clock sounds only when its own count reaches 1799, so a penalty that jumps below the minute
  // has to sound here.
  if (timeLeft >= kOneMinute && timeLeft + pendingTime < kOneMinute) view_->Sound(kSeOneMinute);
}

void TDigitoGame::MovePendingTime() {
  // A change of 150 frames takes four calls: 45, 45, 45 and 15.
  const int step = pendingTime > 45 ? 45 : pendingTime < -45 ? -45 : pendingTime;
  timeLeft += step;
  pendingTime -= step;
}

void TDigitoGame::AddScore() {
  if (score > kScoreMax - 1) return;
  int count[kPanelKinds] = {};
  const int slots = SlotsBeforeEquals();
  for (int s = 0; s < slots; ++s)
    if (expr[s] >= 0) ++count[panels[expr[s]].kind];
  static const int kLengthBonus[13] = {0, 0, 0, 0, 0, 100, 200, 400, 600, 800, 1000, 1200, 1400};
  const int bonus = kLengthBonus[slots < 12 ? slots : 12];
  int digits = 0;
  for (int d = 1; d <= 9; ++d) digits += d * count[d] * 10;
  int variety = 0;
  // Stopping at kOpen counts a pair of parentheses once.
  for (int k = kPlus; k <= kOpen; ++k) variety += count[k] > 0 ? 1 : 0;
  const float factor = variety == 0 ? 0.0f : float(variety) * 0.5f + 0.5f;
  // 2 * 3 - 6 has 110 for its digits and 100 for five slots; two kinds of operator give the factor
  // 1.5, so it adds 315.
  score += int(float(digits + bonus) * factor);
  if (score > kScoreMax - 1) score = kScoreMax, counterStop = 1;
}

// ---- rankings ---------------------------------------------------------------------------------

namespace {

bool Empty(const FwRankEntry& e) { return e.value[1] < 0; }

// Takes position i of the first `size` entries: the rest move down, the last falls off.
void Take(FwRankEntry* table, int size, int i, const FwRankEntry& run, std::int32_t* newest) {
  // Runs from the end so that each entry is copied before it is overwritten.
  for (int k = size - 1; k > i; --k) table[k] = table[k - 1];
  table[i] = run;
  *newest = i;
}

template <typename Beats>
bool Enter(FwRankEntry* table, int size, const FwRankEntry& run, std::int32_t* newest, Beats beats) {
  for (int i = 0; i < size; ++i) {
    if (Empty(table[i]) || beats(table[i])) {
      Take(table, size, i, run, newest);
      return true;
    }
  }
  return false;
}

}  // namespace

int enterRanking(DigitoSettings* records, const TDigitoGame& game) {
  FwRankTable& r = records->ranking[game.mode];
  int result = 0;
  if (game.mode == kChallenge) {
    if (game.runKind == 0) return 0;
    const int value = game.runKind == 1 ? game.number - 1 : 99;
    if (value < 0) return 0;
    const FwRankEntry run{{0, value, game.elapsedSeconds}};
    auto beats = [&](const FwRankEntry& e) {
      // On equal problems the shorter time wins, and a tie goes to the new run.
      return e.value[1] < value || (e.value[1] == value && e.value[2] >= run.value[2]);
    };
    if (Enter(r.best, kRankBest, run, &r.newestBest, beats)) result |= kEnteredBest;
    if (Enter(r.today, kRankToday, run, &r.newestToday, beats)) result |= kEnteredToday;
    // The stored problem follows the run even when neither table took it.
    if (game.number != records->storedProblem) {
      records->storedProblem = game.number;
      result |= kEnteredBest;
    }
    return result;
  }
  if (game.score == 0) return 0;
  const FwRankEntry run{{game.score, game.number, game.elapsedSeconds}};
  auto beats = [&](const FwRankEntry& e) {
    // Higher score first, then the lower level number, then the shorter or equal time.
    if (run.value[0] != e.value[0]) return run.value[0] > e.value[0];
    if (run.value[1] != e.value[1]) return run.value[1] < e.value[1];
    return e.value[2] >= run.value[2];
  };
  if (Enter(r.best, kRankBest, run, &r.newestBest, beats)) result |= kEnteredBest;
  if (Enter(r.today, kRankToday, run, &r.newestToday, beats)) result |= kEnteredToday;
  return result;
}

// ---- save block -------------------------------------------------------------------------------

namespace {

void Put(std::uint8_t* out, std::int32_t v) {
  const auto u = std::uint32_t(v);
  for (int b = 0; b < 4; ++b) out[b] = std::uint8_t(u >> (8 * b));
}
std::int32_t Get(const std::uint8_t* in) {
  std::uint32_t u = 0;
  for (int b = 0; b < 4; ++b) u |= std::uint32_t(in[b]) << (8 * b);
  return std::int32_t(u);
}

// Five entries of 12 bytes from 4 reach 64, and five more end at 124, which is kSaveBytes. More
// entries for a mode would not fit.
constexpr int kModeOffset[2] = {4, 64};
constexpr int kEntryBytes = 12;

}  // namespace

// The today lists are not part of the block.
void packSave(const DigitoSettings& records, std::uint8_t* out) {
  Put(out, records.storedProblem);
  for (int m = 0; m < 2; ++m)
    for (int i = 0; i < kRankBest; ++i)
      for (int f = 0; f < 3; ++f) Put(out + kModeOffset[m] + kEntryBytes * i + 4 * f, records.ranking[m].best[i].value[f]);
}

void unpackSave(const std::uint8_t* in, DigitoSettings* records) {
  const std::int32_t problem = Get(in);
  records->storedProblem = problem >= 0 && problem <= 99 ? problem : 0;
  for (int m = 0; m < 2; ++m) {
    for (int i = 0; i < kRankBest; ++i) {
      FwRankEntry e{};
      for (int f = 0; f < 3; ++f) e.value[f] = Get(in + kModeOffset[m] + kEntryBytes * i + 4 * f);
      // An empty entry is saved with a negative second value, so it fails this test and comes back
      // empty.
      const bool sound = e.value[0] >= 0 && e.value[0] <= kScoreMax && e.value[1] >= 0 && e.value[1] <= 99 &&
                         e.value[2] >= 0 && e.value[2] <= 5999;
      records->ranking[m].best[i] = sound ? e : FwRankEntry{{0, -1, 0}};
    }
  }
}
