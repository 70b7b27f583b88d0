// Fixed-depth searches of middle-game positions, shared by the search test that pins their
// results and node counts and by the benchmark that times them and prints the same summary.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_search.h"

namespace shogi::test {

// Time stands still, so a think ends by its depth limit alone.
class FrozenClock : public ClockSource {
 public:
  int64_t NowMicros() override { return 0; }
};

// A middle-game position: random legal moves from the start with a fixed seed.
inline std::unique_ptr<ShogiPosition> MiddleGame(uint32_t seed, int plies) {
  auto p = std::make_unique<ShogiPosition>();
  SetupStandard(*p);
  std::mt19937 rng(seed);
  MoveList list;
  for (int i = 0; i < plies; ++i) {
    MoveGen::LegalMoves(list, *p);
    if (list.count == 0) break;
    MakeMove(*p, list[static_cast<int>(rng() % static_cast<unsigned>(list.count))], 1);
    p->journalTop = 0;
  }
  return p;
}

// One think at a level, without book or randomness; the search keeps its result and stats.
inline void ThinkFixed(ShogiSearch& search, FrozenClock& clock, const ShogiPosition& position, int level) {
  search.Setup(9, position, position.sideToMove, level, 0, 0, 0, nullptr, 0, 0, nullptr);
  search.thinkStart.Stamp(clock);
  search.Think();
  search.thinking = 0;
  search.runState = 0;
}

// What a think with time standing still (so to its deepest iteration) found and what it cost: the chosen move, its score,
// the line and the node, leaf and table counts. A change that only makes the search cheaper keeps all of it.
inline std::string ThinkSummary(const ShogiSearch& s) {
  const ShogiMove& m = s.resultMove;
  std::string out = std::to_string(m.from) + "-" + std::to_string(m.to) + (m.promote ? "+" : "") + " " +
                    std::to_string(m.score) + " line";
  for (int i = 0; i < s.resultLine.count; ++i)
    out += " " + std::to_string(s.resultLine[i].from) + "-" + std::to_string(s.resultLine[i].to);
  out += " nodes " + std::to_string(s.stats.nodes) + " leaves " + std::to_string(s.stats.leaves) + " hits " +
         std::to_string(s.stats.tableHits) + " deepest " + std::to_string(s.stats.deepest);
  return out;
}

}  // namespace shogi::test
