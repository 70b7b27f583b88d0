// Panels, their grids and the input rules, and the evaluation of the expression row with the zero
// check.
#include <cmath>

#include "engine/system/vlibdebug.h"
#include "games/digito/play/digito_rules.h"
#include "games/framework/app/fwlog.h"

namespace {

// Moves digits between the board and the expression row, adds operators to that row, and decides
// whether the finished row comes to zero. The grids hold indices into one panel table, with -1 for
// an empty place, so a panel and its grid entry have to change together. TryPlace claims a slot at
// once, while StepPanel completes the move some frames later. Laying the equals panel runs
// CheckAnswer, which has EvalExpression walk the row, using the panels' value fields as working
// storage.
bool IsDigit(const DigitoPanel* p) { return p != nullptr && p->kind >= 0 && p->kind <= 9; }
bool IsKind(const DigitoPanel* p, int kind) { return p != nullptr && p->kind == kind; }

}  // namespace

// ---- the stack --------------------------------------------------------------------------------

int DigitoStack::Push(DigitoPanel* panel) {
  if (count >= kDepth) {
    count = kDepth;
    fwLogAt("digito_stack", 32, "Push", "stack over\n");
    return 0;
  }
  entry[count++] = panel;
  return 1;
}

DigitoPanel* DigitoStack::Pop() {
  if (count <= 0) {
    count = 0;
    return nullptr;
  }
  DigitoPanel* top = entry[--count];
  entry[count] = nullptr;
  return top;
}

// ---- grids ------------------------------------------------------------------------------------

std::int32_t* TDigitoGame::Grid(int grid) {
  return grid == kGridBoard ? board : grid == kGridOps ? ops : expr;
}

DigitoPanel* TDigitoGame::PanelAt(int grid, int position) {
  const int size = grid == kGridBoard ? kBoardCells : grid == kGridOps ? kOpCells : kExprSlots;
  // Positions outside the grid give null, so callers can ask for slot - 1 at slot 0 or for the
  // place after the last one.
  if (position < 0 || position >= size) return nullptr;
  const int index = Grid(grid)[position];
  return index < 0 ? nullptr : &panels[index];
}

void TDigitoGame::SetGridEntry(int panel, int grid, int position) {
  Grid(grid)[position] = panel;
  if (grid != kGridBoard) return;
  // An emptied cell of an endless board refills after the level's delay.
  static const std::int32_t kRefillDelay[5] = {750, 600, 450, 300, 150};
  // At 30 frames a second the delay runs from 25 seconds at level 0 to 5 seconds at level 4.
  // Laying a panel writes -1, which also cancels a refill still waiting.
  refill[position] = (panel < 0 && mode == kEndless) ? kRefillDelay[boardLevel] : -1;
}

int TDigitoGame::AddPanel(int kind, int grid, int position, int start) {
  for (int i = 0; i < kPanelSlots; ++i) {
    if (panels[i].used) continue;
    DigitoPanel& p = panels[i];
    p = DigitoPanel{};
    p.used = 1, p.kind = kind, p.grid = grid, p.position = position, p.target = -1, p.home = -1;
    p.value = kind <= 9 ? float(kind) : 0.0f;
    p.lit = 1;
    p.anim = start == kStartShown ? kAnimIdle : start == kStartFadeIn ? kAnimFadeIn : kAnimAppear;
    SetGridEntry(i, grid, position);
    return i;
  }
  return -1;
}

// Leaves the grid entry alone, so it must be cleared first, as StepPanel does before it reports a
// panel finished. Otherwise PanelAt would still return the freed slot.
void TDigitoGame::DeletePanel(int index) {
  if (panels[index].kind == 0) zeroFlag = 0;
  panels[index].used = 0;
}

int TDigitoGame::PanelCount() const {
  int n = 0;
  for (const DigitoPanel& p : panels) n += p.used;
  return n;
}

// The grid entry only while it still names this panel: another panel may have taken the place.
static void ClearEntry(TDigitoGame& game, int index) {
  const DigitoPanel& p = game.panels[index];
  if (game.Grid(p.grid)[p.position] == index) game.SetGridEntry(-1, p.grid, p.position);
}

int TDigitoGame::StepPanel(int index) {
  DigitoPanel& p = panels[index];
  const int c = ++p.counter;
  switch (p.anim) {
    case kAnimAppear:
      if (c >= 30) p.anim = kAnimIdle, p.counter = 0;
      break;
    case kAnimFadeIn:
      if (c >= (p.grid == kGridOps ? 30 : 5)) p.anim = kAnimIdle, p.counter = 0;
      break;
    case kAnimMoving:
      if (c < kMoveFrames) break;
      // This must come before grid and position change, since ClearEntry finds the old place
      // through them. The new place was claimed when the move began.
      ClearEntry(*this, index);
      if (p.target < 0) {
        p.anim = kAnimDone;
        break;
      }
      // A digit from cell 21 laid in slot 2 ends with position 2 and home 21, which is where
      // TakeBack sends it.
      p.grid = p.grid == kGridExpr ? kGridBoard : kGridExpr;
      p.home = p.position, p.position = p.target, p.target = -1;
      p.anim = kAnimFadeIn, p.counter = 0;
      break;
    case kAnimVanish:
      if (c >= 15) ClearEntry(*this, index), p.anim = kAnimDone;
      break;
    case kAnimFlyMiss:
    case kAnimFlyEnd:
      if (c >= (p.anim == kAnimFlyMiss ? 20 : 40)) ClearEntry(*this, index), p.anim = kAnimDone;
      break;
    default:
      break;
  }
  return p.anim == kAnimDone ? 0 : 1;
}

void TDigitoGame::StartFly(DigitoPanel& p, int anim) {
  constexpr float kSpeed = 0.8f, kDegree = 3.14159265f / 180;  // world units a frame; radians
  const float tilt = float(vlibRand(70)) * kDegree;
  const float turn = float(vlibRand(360)) * kDegree;
  // (0, -speed, 0) turned about x by the tilt, then about y by the turn.
  const float side = -kSpeed * std::sin(tilt);
  // The rotations keep the length, so the speed stays 0.8: tilt 30 and turn 0 degrees give about
  // (0, -0.69, -0.4).
  p.flyVelocity[0] = side * std::sin(turn);
  p.flyVelocity[1] = -kSpeed * std::cos(tilt);
  p.flyVelocity[2] = side * std::cos(turn);
  p.flyVelocity[3] = 0;
  p.target = -1, p.anim = anim, p.counter = 0;
  view_->Sound(kSeFly);
}

void TDigitoGame::StepPanels() {
  for (int i = 0; i < kPanelSlots; ++i)
    if (panels[i].used && StepPanel(i) == 0) DeletePanel(i);
}

void TDigitoGame::EmptyGrids() {
  for (std::int32_t& e : ops) e = -1;
  for (std::int32_t& e : board) e = -1;
  for (std::int32_t& e : expr) e = -1;
  for (std::int32_t& e : refill) e = -1;
}

void TDigitoGame::MakeOperators() {
  static const bool kOffered[5][7] = {{true, true, false, false, false, false, true},
                                      {true, true, true, false, false, false, true},
                                      {true, true, true, true, false, false, true},
                                      {true, true, true, true, false, false, true},
                                      {true, true, true, true, true, true, true}};
  // Filled cells are skipped, so a repeated call adds only the missing operators.
  for (int n = 0; n < 7; ++n)
    if (kOffered[opLevel][n] && ops[n] < 0) AddPanel(kPlus + n, kGridOps, n, kStartFadeIn);
}

DigitoPanel* TDigitoGame::CursorPanel() {
  return cursorGrid == kGridBoard ? PanelAt(kGridBoard, boardRow * kBoardColumns + boardColumn)
                                  : PanelAt(kGridOps, opRow * 2 + opColumn);
}

void TDigitoGame::CursorToOps() {
  if (cursorGrid != kGridBoard) return;
  cursorGrid = kGridOps, opRow = 0, opColumn = 0;
  view_->CursorMoved();
}

void TDigitoGame::CursorToBoard() {
  if (cursorGrid != kGridOps) return;
  cursorGrid = kGridBoard;
  view_->CursorMoved();
}

// ---- input rules ------------------------------------------------------------------------------

int DigitoPanel::CanPlaceDigit(const TDigitoGame& game, int slot) const {
  if (slot == 0) return 1;
  if (slot < 1 || slot > 11) return 0;
  const int prev = game.expr[slot - 1];
  if (prev < 0) return 0;
  const int k = game.panels[prev].kind;
  return k >= kPlus && k <= kClose ? 1 : 0;
}

// An accepted parenthesis also changes the group state here, so a caller that then fails to add
// the panel has to restore opened and closed.
int DigitoPanel::CanPlaceOperator(TDigitoGame& game, int slot) const {
  DigitoPanel* prev = game.PanelAt(kGridExpr, slot - 1);
  const bool afterValue = IsDigit(prev) || IsKind(prev, kClose);
  const int paren = game.ParenState();
  switch (kind) {
    case kOpen:
      // Slot 7 is the last start with room for the shortest group: digits in 8 and 10, an operator
      // in 9, the close in 11, then equals in 12.
      if (slot < 0 || slot > 7 || paren != 0) return 0;
      game.OpenParen();
      return 1;
    case kClose:
      if (slot < 4 || slot > 11 || paren != 1 || !IsDigit(prev) || IsKind(game.PanelAt(kGridExpr, slot - 2), kOpen))
        return 0;
      game.CloseParen();
      return 1;
    case kEquals:
      return slot >= 3 && slot <= 12 && afterValue && paren != 1 ? 1 : 0;
    default:
      if (!afterValue) return 0;
      // With a group still open, slot 10 is refused: the next digit would take 11 and the close
      // would need 12, beyond its limit.
      return (slot >= 1 && slot <= 9) || (slot == 10 && paren != 1) ? 1 : 0;
  }
}

int DigitoPanel::TryPlace(TDigitoGame& game, int slot) {
  if (kind == kBlank || target >= 0 || slot < 0 || slot >= kExprSlots || game.expr[slot] >= 0) return 0;
  const int self = int(this - game.panels);
  if (grid == kGridBoard) {
    if (!CanPlaceDigit(game, slot)) return 0;
    anim = kAnimMoving, counter = 0, target = slot;
    // The slot is claimed now while the board entry stands until the move ends, so both grids name
    // this panel for a few frames.
    game.SetGridEntry(self, kGridExpr, slot);
    game.CursorToOps();
    return 1;
  }
  if (grid != kGridOps) return 0;
  // A full panel table would leave a hole in the row that the evaluation reads: refuse before
  // the parenthesis state changes.
  if (game.PanelCount() >= kPanelSlots) return 0;
  const int parenBefore = game.opened, closedBefore = game.closed;
  if (!CanPlaceOperator(game, slot)) return 0;
  if (game.AddPanel(kind, kGridExpr, slot, kStartFadeIn) < 0) {
    game.opened = parenBefore, game.closed = closedBefore;
    return 0;
  }
  game.CursorToBoard();
  // The equals panel must already be in the row, because the evaluation stops at it and gives null
  // when the row runs out.
  if (kind == kEquals) game.CheckAnswer(slot);
  return 1;
}

int DigitoPanel::TakeBack(TDigitoGame& game) {
  const int self = int(this - game.panels);
  if (kind > 9) {
    value = 0;
    if (kind == kOpen) game.ResetParen();
    // Taking back the close alone opens the group again, so ParenState goes from 2 to 1.
    if (kind == kClose) game.closed = 0;
    target = -1, anim = kAnimMoving, counter = 0;
    game.CursorToOps();
    return 1;
  }
  // The evaluation may have overwritten the value, so it is set again from the kind.
  value = float(kind);
  if (home < 0 || home >= kBoardCells || game.board[home] >= 0) return 0;
  target = home;
  game.SetGridEntry(self, kGridBoard, home);
  anim = kAnimMoving, counter = 0;
  game.CursorToBoard();
  return 1;
}

int TDigitoGame::SlotsBeforeEquals() const {
  for (int s = 0; s < kExprSlots; ++s)
    if (expr[s] >= 0 && panels[expr[s]].kind == kEquals) return s;
  return exprLength < kExprSlots ? exprLength : kExprSlots;
}

void TDigitoGame::CheckAnswer(int slot) {
  DigitoPanel* result = nullptr;
  // A group that still lacks its close is a miss without being evaluated.
  if (ParenState() != 1) {
    int position = 0;
    result = EvalExpression(*this, position);
  }
  const bool correct = result != nullptr && result->value == 0.0f;
  markFrames = kMarkFrames;
  if (result != nullptr)
    fwLog("digito eval slots=%d value=%g %s\n", slot, double(result->value), correct ? "correct" : "miss");
  else
    fwLog("digito eval slots=%d value=none miss\n", slot);
  if (correct) {
    DigitoPanel* equals = PanelAt(kGridExpr, slot);
    if (equals != nullptr) equals->turned ^= 1;
    view_->AnswerMark(0, slot);
    state = 6;
    view_->Sound(slot < 7 ? 12 : slot < 10 ? 13 : slot < 12 ? 14 : 15);
    return;
  }
  view_->AnswerMark(1, slot);
  state = 7;
  view_->Sound(kSeMiss);
}

// ---- evaluation -------------------------------------------------------------------------------

namespace {

// The operand at the position: the panel there, or the value of the group that opens there (the
// position then stands on its close parenthesis). Null when there is none.
DigitoPanel* Operand(TDigitoGame& game, int& position) {
  DigitoPanel* p = game.PanelAt(kGridExpr, position);
  if (p == nullptr || p->kind != kOpen) return p;
  ++position;
  return EvalExpression(game, position);
}

}  // namespace

// Reducing what lies below first makes the sum run from left to right. For 7 - 3 - 4 the 4 waits
// while the rest gives 4, and 4 - 4 is 0.
DigitoPanel* ReduceSum(DigitoStack& stack) {
  DigitoPanel* right = stack.Pop();
  if (right == nullptr) return nullptr;
  DigitoPanel* op = stack.Pop();
  if (op == nullptr) return right;
  DigitoPanel* rest = ReduceSum(stack);
  if (rest == nullptr) return nullptr;
  if (op->kind == kPlus) right->value = rest->value + right->value;
  else if (op->kind == kMinus) right->value = rest->value - right->value;
  else return nullptr;
  return right;
}

// Gathers the factors and divides once at the end, so 1 / 3 * 3 becomes 3 / 3 = 1 exactly, which
// matters because CheckAnswer allows no tolerance around zero. Position stands on the last slot of
// the denominator on entry and on the last slot of the quotient on success.
DigitoPanel* EvalQuotient(TDigitoGame& game, DigitoPanel* numerator, DigitoPanel* denominator, int& position) {
  for (;;) {
    DigitoPanel* next = game.PanelAt(kGridExpr, position + 1);
    if (next == nullptr) return nullptr;
    if (next->kind == kTimes || next->kind == kDivide) {
      position += 2;
      DigitoPanel* factor = Operand(game, position);
      if (factor == nullptr) return nullptr;
      (next->kind == kTimes ? numerator : denominator)->value *= factor->value;
    } else if (next->kind == kOpen) {
      position += 2;
      DigitoPanel* group = EvalExpression(game, position);
      if (group == nullptr) return nullptr;
      numerator->value *= group->value;
    } else if (IsDigit(next)) {
      return nullptr;
    } else {
      // A plus, a minus, the close or equals ends the quotient. A zero denominator gives null,
      // which CheckAnswer counts as a miss.
      if (denominator->value == 0.0f) return nullptr;
      numerator->value = numerator->value / denominator->value;
      return numerator;
    }
  }
}

// Works out products at once and leaves sums on the stack. In 6 - 2 * 3 the stack holds 6, minus
// and 2; the times pops the 2 and pushes it back as 6, and ReduceSum gets 6 - 6 = 0. A group is a
// nested call with its own stack and the shared position. Values change in the panels themselves,
// so a second run over the same row could start from altered numbers.
DigitoPanel* EvalExpression(TDigitoGame& game, int& position) {
  DigitoStack stack;
  while (position < kExprSlots) {
    DigitoPanel* p = game.PanelAt(kGridExpr, position);
    if (p == nullptr) return nullptr;
    DigitoPanel* value = nullptr;
    if (p->kind == kPlus || p->kind == kMinus) {
      if (!stack.Push(p)) return nullptr;
      ++position;
      continue;
    }
    if (p->kind == kTimes || p->kind == kDivide) {
      ++position;
      DigitoPanel* left = stack.Pop();
      DigitoPanel* right = Operand(game, position);
      if (left == nullptr || right == nullptr) return nullptr;
      if (p->kind == kTimes) {
        left->value *= right->value;
      } else {
        left = EvalQuotient(game, left, right, position);
        if (left == nullptr) return nullptr;
      }
      if (!stack.Push(left)) return nullptr;
      ++position;
      continue;
    }
    if (p->kind == kOpen) {
      ++position;
      value = EvalExpression(game, position);
      if (value == nullptr) return nullptr;
    } else if (IsDigit(p)) {
      value = p;
    } else {
      // A close or equals ends this level with position left on it, so the caller's own step moves
      // past the close.
      return ReduceSum(stack);
    }
    // A value right after a value multiplies (a group after a digit, a digit after a group).
    DigitoPanel* top = stack.Pop();
    // A plus or minus goes back under the new value. In 4 ( 1 + 2 ) the top is the 4 instead, and
    // the group's panel becomes 12.
    if (top != nullptr && (top->kind == kPlus || top->kind == kMinus)) {
      if (!stack.Push(top)) return nullptr;
    } else if (top != nullptr) {
      value->value = top->value * value->value;
    }
    if (!stack.Push(value)) return nullptr;
    ++position;
  }
  return nullptr;
}
