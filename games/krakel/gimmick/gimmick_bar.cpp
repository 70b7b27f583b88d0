// Turning bars: a bar on a pivot reaches into one neighbour and turns a quarter turn every 301
// frames through the diagonal cell, trying the other sense when its cells are taken.
#include <utility>

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/gimmick_unit.h"

namespace gimmick {
namespace {

enum { kFromTable = 1, kStanding = 2, kTurning = 3 };
// Parameter bytes: 2 (attr) the arm's direction, 4 turning sense, 6..7 counter (frames), 8 the
// direction a turn under way ends in, 10 column, 11 row.
constexpr int kSense = 4, kCounter = 6, kTarget = 8, kCol = 10, kRow = 11;
constexpr int kWaitFrames = 299;  // counter limit before a turn is tried
constexpr int kTurnFrames = 30;
constexpr std::uint32_t kBar = 0x708000;
// Characters, bomb, soft block, item, hard and pressure blocks keep a bar from sweeping a cell.
constexpr std::uint32_t kBlocksTurn = 0x35fff;
constexpr int kTurnPopUp = 27, kTurnSe = 20;

constexpr int kStep[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};

struct Sweep {
  int diagCol, diagRow, targetCol, targetRow;
};

int Col(GimmickObj* o) { return Byte(o, kCol); }
int Row(GimmickObj* o) { return Byte(o, kRow); }
int Turned(int dir, int sense) { return sense == 0 ? (dir + 3) % 4 : (dir + 1) % 4; }

Sweep SweepOf(GimmickObj* obj, int from, int to) {
  const int c = Col(obj) + kStep[to][0], r = Row(obj) + kStep[to][1];
  return {c + kStep[from][0], r + kStep[from][1], c, r};
}

void Mark(const Sweep& s, void (*mark)(unsigned, unsigned, std::uint32_t)) {
  mark(unsigned(s.diagCol), unsigned(s.diagRow), kBar);
  mark(unsigned(s.targetCol), unsigned(s.targetRow), kBar);
}

// The pivot and the arm's cell.
void MarkBar(GimmickObj* obj, void (*mark)(unsigned, unsigned, std::uint32_t)) {
  const int dir = obj->attr & 3;
  mark(unsigned(Col(obj)), unsigned(Row(obj)), kBar);
  mark(unsigned(Col(obj) + kStep[dir][0]), unsigned(Row(obj) + kStep[dir][1]), kBar);
}

bool Free(const Sweep& s) {
  return !(FieldMapGetAttr(unsigned(s.diagCol), unsigned(s.diagRow)) & kBlocksTurn) &&
         !(FieldMapGetAttr(unsigned(s.targetCol), unsigned(s.targetRow)) & kBlocksTurn);
}

// The motion's pose of a direction (seconds): 1 at 0.0, 2 at 1.0, 3 at 2.0, 0 at 3.0; a turn
// between 0 and 1 takes direction 1 at 4.0, the end of the full turn.
float PoseOf(int dir) { return float((dir + 3) % 4); }

void PlayTurn(GimmickObj* obj, int from, int to) {
  float start = PoseOf(from), end = PoseOf(to);
  if (from == 1 && to == 0) start = 4.0f;
  if (from == 0 && to == 1) end = 4.0f;
  PlayModel(obj->poolIndex, false, start, end);
}

void Setup(const StageDef*) { LoadBase(0, kGimmickBar); }

void Create(GimmickObj* obj, const StageDef*) {
  if (State(obj) != kFromTable) return;
  SetState(obj, kStanding);
  MarkBar(obj, FieldMapSetAttr);
  Set16(obj, kCounter, 0);
  MakeModel(obj->poolIndex, 0);
  BtlStageSetGimmickModelPos(obj->poolIndex, Col(obj), Row(obj), 0);
  HoldModel(obj->poolIndex, PoseOf(obj->attr & 3));
}

void Release(GimmickObj* obj) {
  if (State(obj) == kTurning) Mark(SweepOf(obj, obj->attr & 3, Byte(obj, kTarget) & 3), FieldMapClearAttr);
  if (State(obj) != 0) MarkBar(obj, FieldMapClearAttr);
  SetState(obj, 0);
}

// Tries the remembered sense, then the other; a blocked bar waits for its next try.
void TryTurn(GimmickObj* obj) {
  const int dir = obj->attr & 3;
  for (int sense : {Byte(obj, kSense) & 1, (Byte(obj, kSense) & 1) ^ 1}) {
    const int to = Turned(dir, sense);
    const Sweep s = SweepOf(obj, dir, to);
    if (!Free(s)) continue;
    Byte(obj, kSense) = std::uint8_t(sense);
    Byte(obj, kTarget) = std::uint8_t(to);
    Mark(s, FieldMapSetAttr);
    PlayTurn(obj, dir, to);
    SetState(obj, kTurning);
    if (auto message = BtlCtrlGetHooks().message) message(kTurnPopUp, Col(obj), Row(obj));
    BtlPlaySe(kTurnSe);
    return;
  }
}

void Frame(GimmickObj* obj) {
  const int counter = Get16(obj, kCounter);
  if (State(obj) == kStanding) {
    if (counter <= kWaitFrames) {
      Set16(obj, kCounter, counter + 1);
      return;
    }
    TryTurn(obj);
    Set16(obj, kCounter, 0);
  } else if (State(obj) == kTurning) {
    Set16(obj, kCounter, counter + 1);
    if (counter + 1 != kTurnFrames) return;
    // The old arm and the diagonal free up; the target is the new arm.
    const int dir = obj->attr & 3, to = Byte(obj, kTarget) & 3;
    const Sweep s = SweepOf(obj, dir, to);
    FieldMapClearAttr(unsigned(Col(obj) + kStep[dir][0]), unsigned(Row(obj) + kStep[dir][1]), kBar);
    FieldMapClearAttr(unsigned(s.diagCol), unsigned(s.diagRow), kBar);
    obj->attr = std::uint8_t(to);
    SetState(obj, kStanding);
  }
}

struct Placed {
  int col, row, dir, sense;
};

Table Layout(std::initializer_list<Placed> bars) {
  Table t;
  for (const Placed& b : bars)
    t.Add(0, {0, kFromTable, std::uint8_t(b.dir), 0, std::uint8_t(b.sense), 0, 0, 0, 0, 0, std::uint8_t(b.col),
              std::uint8_t(b.row)});
  return t;
}

}  // namespace

const StageGimmickUnits kBarUnits = {Setup, Create, Release, Frame, nullptr, nullptr, nullptr, nullptr};

const GimmickEntry* BarTable(int record) {
  static Table big = Layout({{4, 4, 3, 0}, {4, 10, 1, 1}, {10, 4, 2, 0}, {10, 10, 0, 1}, {16, 4, 0, 0}, {16, 10, 3, 1}});
  static Table small = Layout({{4, 6, 3, 0}, {6, 2, 2, 1}, {8, 8, 3, 0}, {10, 4, 2, 1}});
  return (record == 27 ? small : big).Entries();
}

}  // namespace gimmick
