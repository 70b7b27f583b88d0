// The PUZZLE solver: a search by steps over settled fields, each move played frame by frame
// through the field rules. A move ends only once the field has settled (dice standing or gone,
// no die sinking), so the fields it reaches never depend on the vanish delays' random draws and
// the game, whose random stream is elsewhere, meets the same fields.
#include "games/dicer/puzzle/solver.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>

#include "games/dicer/field/field.h"

namespace {

constexpr std::uint32_t kPadBits[5] = {0, 0x10, 0x20, 0x40, 0x80};
constexpr int kMaxHold = 30;     // frames a walk or a push may take to start
constexpr int kMaxSettle = 600;  // frames a move, its links and their sinking may take

bool AnyMoving() { return DiceCountState(kMaskMoving) != 0; }
bool AnySinking() { return DiceCountState(kMaskVanishing) != 0; }

// The settled field as a key: the walker's cell and level, each record's cell and code.
std::string Key() {
  std::string k;
  const WalkerRecord& w = walkers[0];
  k += char(w.cellX), k += char(w.cellY), k += char(w.level);
  for (int n = 0; n < fieldContext.diceRecords; ++n) {
    const DiceRecord& d = diceRecords[n];
    if (d.state == kDieEmpty) {
      k += '\0';
      continue;
    }
    k += char(d.cellX * 16 + d.cellY);
    k += char(d.code >> 8), k += char(d.code & 0xFF);
  }
  return k;
}

// The biggest link of the frame just played, for the stage's hint.
void NoteLinks(const int (&sinkingBefore)[kDiceRecords], int& face, int& count) {
  int faces[7] = {};
  for (int n = 0; n < fieldContext.diceRecords; ++n)
    if (!sinkingBefore[n] && (diceRecords[n].state & kMaskVanishing) != 0) ++faces[kDieTop(diceRecords[n].code) % 7];
  for (int f = 1; f <= 6; ++f)
    if (faces[f] > 0) face = f, count = faces[f];
}

struct Node {
  PuzzleFieldCopy field;
  int steps;
  int parent;
  PuzzleMove move;
};

// A generous step count for the search, so that no move is refused for want of steps.
constexpr int kSearchSteps = 99;

}  // namespace

void PuzzleFieldCopy::Save() {
  std::memcpy(dice, diceRecords, sizeof dice);
  sentinel = diceRecords[kNoDie];
  std::memcpy(cells, fieldCells, sizeof cells);
  walker = walkers[0];
  context = fieldContext;
}

void PuzzleFieldCopy::Restore() const {
  std::memcpy(diceRecords, dice, sizeof dice);
  diceRecords[kNoDie] = sentinel;
  std::memcpy(fieldCells, cells, sizeof cells);
  walkers[0] = walker;
  fieldContext = context;
}

PuzzleWalked PuzzleWalk(int direction) {
  const WalkerRecord& w = walkers[0];
  const int before = w.stepsLeft;
  const float target = ((direction == 2 || direction == 4 ? w.cellX : w.cellY) + kStepX[direction] + kStepY[direction]) *
                           kCellUnits + kCellUnits / 2;
  PuzzleWalked p{{std::int8_t(direction), 0, 0}, 0, false, 0, 0};
  while (p.move.hold < kMaxHold && !AnyMoving()) {
    const float at = direction == 2 || direction == 4 ? w.position[0] : w.position[2];
    if (std::fabs(at - target) < float(w.speed) / 2) break;
    PuzzleFrame(kPadBits[direction]);
    ++p.move.hold;
  }
  int sinking[kDiceRecords] = {};
  while (p.move.wait < kMaxSettle && (AnyMoving() || AnySinking())) {
    for (int n = 0; n < fieldContext.diceRecords; ++n) sinking[n] = (diceRecords[n].state & kMaskVanishing) != 0;
    PuzzleFrame(0);
    ++p.move.wait;
    NoteLinks(sinking, p.face, p.count);
    if (PuzzleEndKind() == 16) {
      p.cleared = true;
      break;
    }
  }
  p.cost = before - w.stepsLeft;
  return p;
}

int PuzzleFrame(std::uint32_t padHeld) {
  const int end = PuzzleEndKind();
  fieldContext.padHeld[0] = padHeld;
  WalkerUpdateAll();
  DiceUpdateAll();
  ++fieldContext.frame;
  return end;
}

int PuzzlePlay(const PuzzleStage& stage, const PuzzleMove* moves, int count) {
  PuzzleBuild(stage);
  PuzzleRoundStart();
  for (int i = 0; i < count; ++i) {
    const PuzzleMove& m = moves[i];
    for (int f = 0; f < m.hold + m.wait; ++f)
      if (const int end = PuzzleFrame(f < m.hold ? kPadBits[m.direction] : 0)) return end;
  }
  return PuzzleEndKind();
}

bool PuzzleSolve(const PuzzleStage& stage, const PuzzleSearchLimits& limits, PuzzleSolution& out) {
  PuzzleBuild(stage);
  PuzzleRoundStart();
  walkers[0].stepsLeft = kSearchSteps;
  std::vector<Node> nodes;
  nodes.reserve(1024);
  nodes.push_back(Node{});
  nodes[0].field.Save();
  nodes[0].steps = 0;
  nodes[0].parent = -1;
  std::unordered_map<std::string, int> seen{{Key(), 0}};
  // Fields by the steps they cost: a walk costs none, a roll or a push one.
  std::deque<int> queue{0};
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop_front();
    if (nodes[at].steps >= limits.maxSteps) continue;
    for (int direction = 1; direction <= 4; ++direction) {
      nodes[at].field.Restore();
      const PuzzleWalked p = PuzzleWalk(direction);
      const int steps = nodes[at].steps + p.cost;
      if (p.cleared) {
        if (steps > limits.maxSteps) continue;
        out = PuzzleSolution{};
        out.steps = steps;
        out.lastFace = p.face;
        out.lastCount = p.count;
        out.moves.push_back(p.move);
        for (int n = at; nodes[n].parent >= 0; n = nodes[n].parent) out.moves.insert(out.moves.begin(), nodes[n].move);
        return true;
      }
      if (AnyMoving() || AnySinking() || walkers[0].life <= 0) continue;
      auto [it, fresh] = seen.emplace(Key(), int(nodes.size()));
      if (fresh) {
        if (int(nodes.size()) >= limits.maxFields) return false;
        nodes.emplace_back();
      } else if (nodes[it->second].steps <= steps) {
        continue;
      }
      Node& n = nodes[it->second];
      n.field.Save();
      n.steps = steps;
      n.parent = at;
      n.move = p.move;
      if (p.cost == 0) queue.push_front(it->second);
      else queue.push_back(it->second);
    }
  }
  return false;
}
