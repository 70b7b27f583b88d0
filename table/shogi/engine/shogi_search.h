// The think record and the searches: the think entry with book, mate think and iterative root
// search, the main alpha-beta search, and the check-sequence (mate) searches.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "table/shogi/engine/formation.h"
#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/opening_book.h"
#include "table/shogi/engine/shogi_eval.h"
#include "table/shogi/engine/shogi_position.h"
#include "table/shogi/engine/trans_table.h"

namespace shogi {

constexpr int kAborted = -100000000;
constexpr int kTimedOut = -100000001;

// Time source of the thinks, in microseconds; the host supplies the real one.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual int64_t NowMicros() = 0;
};

struct ShogiClock {
  int64_t stamp = 0;
  int64_t last = 0;

  void Stamp(ClockSource& source) { stamp = last = source.NowMicros(); }
  // Hundredths of a second since the stamp; the reading is kept as the last one.
  int Elapsed(ClockSource& source) {
    last = source.NowMicros();
    return static_cast<int>((last - stamp) / 10000);
  }
  float ElapsedSeconds(ClockSource& source) { return static_cast<float>(Elapsed(source)) / 100; }
};

// Receives a finished think's result (the match's hand-over).
class ThinkResultSink {
 public:
  virtual ~ThinkResultSink() = default;
  virtual int OnThinkResult(int resultCode) = 0;
};

struct SearchStats {
  int leaves, nodes, plyTotal, deepest, tableHits, mateProbes, matesFound, timedOut;
};

constexpr int kStage12Plies = 30;
constexpr int kEvalCacheEntries = 1 << 15;

struct ShogiSearch {
  ShogiPosition position;
  ShogiPosition root;
  int engineSide = 0;
  ShogiMove repetitionMove;  // side 255 when there is none
  int thinkMode = 9;
  int engineClock = 0;
  std::string strategyNames[2];
  TransTable table;
  MoveCache cache;
  ShogiEval::EvalCache evaluations{kEvalCacheEntries};
  const Formation* strategy[2] = {nullptr, nullptr};
  OpeningBook book;
  const BookNode* bookProbe = nullptr;
  SearchStats stats{};
  ShogiMove resultMove;
  ShogiMove expectedReply;
  MoveList resultLine;
  int stageCounters[20] = {};
  int stage12Kept[kStage12Plies] = {};
  int stage12Runs[kStage12Plies] = {};
  std::string bookText;
  int resultCode = 0;
  uint8_t bookMoveFlag = 0, onlyMoveFlag = 0, mateFoundFlag = 0;
  int replaysFound = 0, replaysVerified = 0;
  ShogiMove previousBest, currentRootMove;
  int iteration = 0;
  std::atomic<int> progress{-1};
  int level = 1;
  uint8_t bookOption = 0, bookToRootOption = 0, randomiseOption = 1, randomBookOption = 1;
  int maxIterations = 0;
  int aborted = 0;
  float timeLimit = 0;
  int mateMode = 0;
  std::atomic<uint8_t> abortRequest{0};
  int thinkCount = 0;
  std::atomic<uint8_t> thinking{0};
  ShogiClock thinkStart;
  float mateProbeTime = 0;
  float elapsed = 0;
  int extraSeconds = 0;
  int backgroundFlag = 0;
  uint8_t hintGiven = 0;
  ShogiMove hintMove;
  uint32_t pathHashes[4][64] = {};
  uint16_t history[20][16][81] = {};
  int plyCounters[20] = {};
  FormationFile formations;
  ClockSource* clock;
  ThinkResultSink* sink = nullptr;
  std::mt19937 rng;
  // Hand-over protocol: 0 idle, 1 running, 2 stop asked, 3 result being handed over.
  std::atomic<int> runState{0};
  std::atomic<uint8_t> thinkDone{0};
  // Waits until the think thread has ended; set by the thread wrapper that runs thinks.
  std::function<void()> joinThread;

  ShogiSearch(ClockSource& clockSource, PackageReader* package, uint32_t seed);

  int Random() { return static_cast<int>(rng() & 0x7fffffff); }
  float SecondsSinceStart() { return thinkStart.ElapsedSeconds(*clock); }

  int Think();
  int PlayBookMove(const BookNode* node);
  int RootThink();
  int RootThink2();
  void BuildLine(const ShogiPosition& p, MoveList& line, const ShogiMove& first, int checkEntries);
  void ExpectedReply(ShogiMove& reply, const ShogiMove& move);

  int Search(ShogiPosition& p, int side, const ShogiMove* previous, int alpha, int beta, int parentInCheck, int ply,
             double budget, double extensionTotal, ShogiMove& best, ShogiMove& reply, int doublePass);
  int AlphaBeta(ShogiPosition& p, int side, const ShogiMove* previous, int alpha, int beta, int remaining, int ply,
                ShogiMove& best, ShogiMove& reply);
  int MateSearch(ShogiPosition& p, int side, int ply);

  void Setup(int mode, const ShogiPosition& p, int side, int level, int book, int bookToRoot, int randomise,
             const ShogiMove* repetition, int clockSeconds, int background, const ShogiMove* hint);
  void Stop();

 private:
  int Extend(ShogiPosition& p, int side, const ShogiMove* previous, int inCheck, int parentInCheck, double& budget,
             double& extensionTotal, int& childCheck);
  int MateProbes(ShogiPosition& p, int side, const ShogiMove* previous, int ply, int extended, ShogiMove& best,
                 ShogiMove& reply, int& result);
  int Leaf(ShogiPosition& p, int ply);
  int TimedAlphaBeta(ShogiPosition& p, int side, const ShogiMove* previous, int remaining, ShogiMove& best,
                     ShogiMove& reply);
  bool TimeUp(bool withExtra);
  void ClearForThink();
  ShogiMove Resignation() const;
  int WinScore() const { return engineSide == 0 ? 30000 : -30000; }
  int LossScore() const { return -WinScore(); }
};

namespace LevelLimits {
void Normal(ShogiSearch& s);
void Mate(ShogiSearch& s);
}  // namespace LevelLimits

namespace ThinkThread {
// The think thread's body: runs one think and hands its result over.
void Run(ShogiSearch& s);
}  // namespace ThinkThread

}  // namespace shogi
