// The run's play states: fading, dealing, the camera intro, messages, play with the cursor, the
// correct-answer and miss sequences, board changes, game over and the menus; and the menu and
// message windows' own steps.
#include "games/digito/play/digito_rules.h"
#include "games/framework/app/fwlog.h"

namespace {

// Drives a run as a state machine: Step counts stateFrames up, runs the block that state selects,
// and returns 0 once state is 15. A run passes through fade-in, deal, camera intro and opening
// message into play; StepAnswer then handles a correct answer or a miss and leads back to play, on
// to another board or to game over. Blocks that need a later destination leave it in savedState,
// which the message, menu and fade-out blocks read. HandleInput turns the pad into cursor moves
// and panel placements, with exprLength as the next free expression slot. The menu and message
// windows count their own frames.
constexpr int kFadeFrames = 15, kIntroFrames = 45, kDealGap = 3, kDealTail = 30;
constexpr int kRepeatGap = 6;  // frames between repeated cursor moves

// Both tests accept joined bits and are true when at least one of them is set.
bool Pressed(const DigitoPad& pad, std::uint32_t bit) { return (pad.pressed & bit) != 0; }
bool Held(const DigitoPad& pad, std::uint32_t bit) { return (pad.held & bit) != 0; }

}  // namespace

// ---- menu and message windows -----------------------------------------------------------------

int DigitoMenuWindow::Step(const DigitoPad& pad, DigitoView* view) {
  // Phase 0 opens, 1 takes the choice, 2 closes, 3 turns to the quit question, 4 takes its answer
  // and 5 turns back. The caller reads result once Step returns 0: 0 resumes, 1 restarts, 2 quits.
  const int items = kind == 0 ? 3 : 2;
  ++counter;
  switch (phase) {
    case 0:
      if (counter >= 5) phase = 1, counter = 0;
      return 1;
    case 1:
      // Adding items - 1 steps back without going negative: from item 0 of 3, (0 + 2) % 3 gives 2.
      if (Pressed(pad, kPadUp)) item = (item + items - 1) % items, view->Sound(kSeMenuMove);
      else if (Pressed(pad, kPadDown)) item = (item + 1) % items, view->Sound(kSeMenuMove);
      if (Held(pad, kPadCircle)) {
        view->Sound(kSeMenuConfirm);
        const int chosen = kind == 0 ? item : item + 1;  // result menu: retry, quit
        if (chosen == 2 && kind == 0 && ranked) {
          // The question starts on 1, the "no" answer, so quitting a ranked run takes a deliberate
          // move to 0.
          phase = 3, counter = 0, confirm = 1;
          return 1;
        }
        result = chosen, phase = 2, counter = 0;
      } else if (Held(pad, kPadCross) && kind == 0) {
        view->Sound(kSeMenuCancel);
        result = 0, phase = 2, counter = 0;
      }
      return 1;
    case 2:
      return counter >= 5 ? 0 : 1;
    case 3:
      if (counter >= 10) phase = 4, counter = 0;
      return 1;
    case 4:
      if (Pressed(pad, kPadLeft | kPadRight)) confirm ^= 1, view->Sound(kSeMenuMove);
      if (Held(pad, kPadCircle)) {
        view->Sound(kSeMenuConfirm);
        if (confirm == 0) result = 2, phase = 2;
        else phase = 5;
        counter = 0;
      } else if (Held(pad, kPadCross)) {
        view->Sound(kSeMenuCancel);
        phase = 5, counter = 0;
      }
      return 1;
    // Phase 5, the way back from the question; item is untouched, so the menu returns with the
    // same entry chosen.
    default:
      if (counter >= 10) phase = 1, counter = 0;
      return 1;
  }
}

float DigitoMenuWindow::Alpha() const {
  switch (phase) {
    case 0: return float(counter) * 0.2f;
    case 2: return float(5 - counter) * 0.2f;
    case 3:
    case 5: {
      // Falls from 1 to 0 at counter 5 and rises to 1 again at 10; the drawing swaps menu and
      // question at that midpoint.
      const float a = float(5 - counter) * 0.2f;
      return a < 0 ? -a : a;
    }
    default: return 1.0f;
  }
}

// Untouched, a message closes on the 100th call: 5 frames opening, 90 resting, 5 closing. Circle
// or cross cuts only the resting part short.
int DigitoMessage::Step(const DigitoPad& pad) {
  ++counter;
  if (phase == 0) {
    if (counter >= 5) phase = 1, counter = 0;
  } else if (phase == 1) {
    if (Held(pad, kPadCircle | kPadCross) || counter >= 90) phase = 2, counter = 0;
  } else if (counter >= 5) {
    return 0;
  }
  return 1;
}

float DigitoMessage::Alpha() const {
  return phase == 0 ? float(counter) * 0.2f : phase == 1 ? 1.0f : float(5 - counter) * 0.2f;
}

// ---- cursor -----------------------------------------------------------------------------------

namespace {

// A panel in motion can lose its selection but not gain it, so clearing works whatever the panel
// is doing.
void Select(TDigitoGame& g, bool on) {
  DigitoPanel* p = g.CursorPanel();
  if (p != nullptr && p->kind != kBlank && (p->anim != kAnimMoving || !on)) p->selected = on ? 1 : 0;
}

// Up or down within the grid, wrapping; board cells the cursor skips are passed over.
void MoveRow(TDigitoGame& g, int step) {
  if (g.cursorGrid == kGridOps) {
    g.opRow = (g.opRow + step + 4) % 4;
    // The last operator row has one cell, so the column is forced to 0 there.
    if (g.opRow == 3) g.opColumn = 0;
    return;
  }
  // Three tries cover the other rows of this column; if all are masked out, the cursor stays where
  // it is.
  for (int tries = 0, row = g.boardRow; tries < 3; ++tries) {
    row = (row + step + 4) % 4;
    if (g.mask[row * kBoardColumns + g.boardColumn] != 0) {
      g.boardRow = row;
      return;
    }
  }
}

// Left or right through the row's line of 11 columns: operator columns 0 and 1, then the board.
void MoveColumn(TDigitoGame& g, int step) {
  // Both grids share one column number, so a sideways move can cross between them on the same row.
  const int row = g.cursorGrid == kGridOps ? g.opRow : g.boardRow;
  int column = g.cursorGrid == kGridOps ? g.opColumn : 2 + g.boardColumn;
  for (int skipped = 0; skipped < 10;) {
    column = (column + step + 11) % 11;
    // Moving left from board column 0 in row 3 starts at 2, passes over 1 and lands on 0, the
    // equals cell.
    if (column == 1 && row == 3) continue;  // equals stands alone
    if (column >= 2 && g.mask[row * kBoardColumns + column - 2] == 0) {
      ++skipped;
      continue;
    }
    if (column < 2) g.cursorGrid = kGridOps, g.opRow = row, g.opColumn = column;
    else g.cursorGrid = kGridBoard, g.boardRow = row, g.boardColumn = column - 2;
    return;
  }
}

// Returns true while a cursor key is down, even on frames without a move, so the caller ignores
// the placing buttons meanwhile. With several keys down, the first in kKeys wins.
bool CursorKey(TDigitoGame& g, const DigitoPad& pad) {
  static const std::uint32_t kKeys[6] = {kPadUp, kPadDown, kPadLeft, kPadRight, kPadL, kPadR};
  for (int k = 0; k < 6; ++k) {
    if (!Held(pad, kKeys[k])) continue;
    // A fresh press acts at once and zeroes the count; after that each sixth held frame acts.
    const bool act = Pressed(pad, kKeys[k]) || (++g.repeat % kRepeatGap) == 0;
    if (Pressed(pad, kKeys[k])) g.repeat = 0;
    if (!act) return true;
    // Deselecting must come before the move, because Select finds its panel through the cursor
    // position.
    Select(g, false);
    switch (k) {
      case 0: MoveRow(g, -1); break;
      case 1: MoveRow(g, 1); break;
      case 2: MoveColumn(g, -1); break;
      case 3: MoveColumn(g, 1); break;
      case 4: g.CursorToOps(); break;
      default: g.CursorToBoard(); break;
    }
    Select(g, true);
    g.view()->Sound(kSeCursor);
    g.view()->CursorMoved();
    return true;
  }
  return false;
}

// The panel goes to slot exprLength, which grows only when TryPlace accepts, so a refusal leaves
// the expression's length as it was.
void Place(TDigitoGame& g, DigitoPanel* p) {
  if (p == nullptr) return;
  Select(g, false);
  const int ok = p->TryPlace(g, g.exprLength);
  g.view()->Sound(ok ? kSePanel : kSeRefused);
  if (ok) ++g.exprLength;
  Select(g, true);
}

}  // namespace

// With restricted set, as during the answer sequences, only pausing and cursor moves work.
void TDigitoGame::HandleInput(const DigitoPad& pad, int restricted) {
  if (!pad.valid) return;
  if (Pressed(pad, kPadStart)) {
    // The interrupted state is kept here so that a menu result of 0 can return to it.
    savedState = state, state = 12;
    menu = DigitoMenuWindow{};
    menu.kind = 0, menu.ranked = IsRankedRun();
    menuOpen = true;
    view_->Sound(kSePause);
    return;
  }
  if (CursorKey(*this, pad) || restricted) return;
  if (Pressed(pad, kPadCircle)) {
    Place(*this, CursorPanel());
  } else if (Pressed(pad, kPadCross)) {
    // Panels come back in reverse order, from the last filled slot, so the expression never gets a
    // gap.
    DigitoPanel* last = PanelAt(kGridExpr, exprLength - 1);
    if (last == nullptr) return;
    Select(*this, false);
    const int ok = last->TakeBack(*this);
    view_->Sound(ok ? kSePanel : kSeRefused);
    if (ok) --exprLength;
    Select(*this, true);
  } else if (Pressed(pad, kPadTriangle)) {
    Select(*this, false);
    // Triangle is a shortcut: it puts the cursor on the equals cell and places that panel as
    // circle would.
    cursorGrid = kGridOps, opRow = 3, opColumn = 0;
    view_->CursorMoved();
    Place(*this, CursorPanel());
  }
}

// ---- the states -------------------------------------------------------------------------------

namespace {

// Slots hold panel indices, negative when empty. This can stay false after exprLength reaches 0,
// while panels are still leaving.
bool ExprEmpty(const TDigitoGame& g) {
  for (std::int32_t e : g.expr)
    if (e >= 0) return false;
  return true;
}

// Callers that need a destination other than play set savedState first; it is read when the
// message closes.
void OpenMessage(TDigitoGame& g, int kind) {
  fwLog("digito message %d\n", kind);
  g.message = DigitoMessage{};
  g.message.kind = kind;
  g.messageOpen = true;
  g.messageKind = kind;
  g.state = 11;
  g.view()->Sound(kSeWindow);
}

void LogBoard(const TDigitoGame& g) {
  char text[kBoardCells + 1];
  for (int c = 0; c < kBoardCells; ++c) {
    const int index = g.board[c];
    const int kind = index < 0 ? kBlank : g.panels[index].kind;
    text[c] = kind <= 9 ? char('0' + kind) : '.';
  }
  text[kBoardCells] = '\0';
  fwLog("digito board number=%d %s\n", g.number + 1, text);
}

// Lays one cell every 3 frames; true about 30 frames after the last.
bool Deal(TDigitoGame& g) {
  // Expects stateFrames and dealt to start at 0 together. Cell k is laid at frame 3 * (k + 1), and
  // the last one is followed by a 30-frame wait.
  const int f = g.stateFrames;
  if (f % kDealGap == 0 && g.dealt < kBoardCells) {
    g.LayCell(g.dealt++);
    if (g.dealt == kBoardCells) LogBoard(g);
  }
  return g.dealt >= kBoardCells && f >= kBoardCells * kDealGap + kDealTail;
}

void ShowCursor(TDigitoGame& g) {
  g.cursorShown = 1;
  Select(g, true);
  g.view()->CursorMoved();
}

// Step increments before it dispatches, so the new state's first frame sees stateFrames as 1; the
// one-time actions test for that value.
void NextState(TDigitoGame& g, int state) {
  g.state = state;
  g.stateFrames = 0;
}

}  // namespace

void TDigitoGame::FreePanels() {
  for (int i = 0; i < kPanelSlots; ++i)
    if (panels[i].used) DeletePanel(i);
  EmptyGrids();
  menuOpen = messageOpen = false;
  cursorShown = 0;
  markFrames = 0;
}

// The panels only start flying here; state 8 waits until they are gone before it ranks the run.
void TDigitoGame::RunOver() {
  for (DigitoPanel& p : panels)
    if (p.used) StartFly(p, kAnimFlyEnd);
  cursorShown = 0;
  exprLength = 0;
  fwLog("digito run over score=%d time=%d seconds=%d\n", score, timeLeft, elapsedSeconds);
  NextState(*this, 8);
}

void TDigitoGame::EndlessAfterAnswer() {
  // This message is noted first; if the level also ends below, only savedState changes and a
  // single message serves both.
  if (counterStop) counterStop = 0, state = 11, savedState = 0;
  // The twelfth correct answer ends the level.
  if (answers > 11) {
    answers = 0;
    SetLevels((boardLevel + 1) % 5);
    // Number counts from 0, so 99 is shown as 100. Reaching its end the first time brings a
    // message; once levelMax is set, boards change without one.
    if (number != 99 || levelMax) {
      if (state == 11) savedState = 9;
      else cursorShown = 0, NextState(*this, 9);
    } else {
      savedState = 9, state = 11;
    }
  } else if (state != 11) {
    state = 0;
  }
  if (state == 11) OpenMessage(*this, 2);
  if (state == 0) ResetParen();
}

void TDigitoGame::ChallengeAfterAnswer() {
  // A problem can take several answers; until it is solved, play simply goes on.
  if (!ProblemSolved()) {
    state = 0;
    return;
  }
  answers = 0;
  // After the problems shown as 5, 25, 50 and 75 the level rises and the whole board changes;
  // other problems below 100 replace only the digits.
  if (number == 4 || number == 24 || number == 49 || number == 74) {
    SetLevels(boardLevel + 1);
    savedState = 9;
  } else if (number < 99) {
    savedState = 10;
  } else {
    SetLevels(0);
    // Value 11 chains two messages: when the first closes, Step sets savedState to 9 and opens the
    // second, then the board changes.
    savedState = 11;
  }
  OpenMessage(*this, 1);
}

int TDigitoGame::Step(const DigitoPad& pad) {
  ++stateFrames;
  switch (state) {
    case 1:  // fade in
      if (stateFrames <= kFadeFrames) break;
      view_->Music(1);
      if (mode == kChallenge) SetupChallengeBoard(boardLevel);
      NextState(*this, 4);
      stateFrames = 0;
      dealt = 0;
      break;
    case 4:  // deal
      // The operators are made once, on the first frame, before the digit cells are laid.
      if (stateFrames == 1) {
        view_->Sound(kSeLaid);
        MakeOperators();
        if (mode == kChallenge) lives = 5, missMarks = 5;
      }
      StepPanels();
      if (Deal(*this)) NextState(*this, 3);
      break;
    case 3:  // camera intro
      StepPanels();
      if (stateFrames >= kIntroFrames) OpenMessage(*this, 0);
      break;
    case 11:  // message
      StepPanels();
      if (message.Step(pad)) break;
      messageOpen = false;
      if (messageKind == 0) {
        fwLog("digito play\n");
        NextState(*this, 0);
        ShowCursor(*this);
      } else if (messageKind == 1 && savedState == 10) {
        // Sends off the digits, including those in the expression, and leaves the operators; state
        // 10 waits for them to go.
        for (DigitoPanel& p : panels)
          if (p.used && p.grid != kGridOps) p.target = -1, p.anim = kAnimMoving, p.counter = 0;
        cursorShown = 0;
        NextState(*this, 10);
      } else if (messageKind == 1 && savedState == 11) {
        savedState = 9;
        OpenMessage(*this, 2);
      } else if (savedState == 9) {
        cursorShown = 0;
        NextState(*this, 9);
      } else {
        NextState(*this, 0);
        if (mode == kEndless) ResetParen();
      }
      break;
    case 0:  // play
      HandleInput(pad, 0);
      // Pausing has just changed the state, so the clock must not run on this frame.
      if (state != 0) break;
      Clock(1);
      if (timeLeft <= 0) {
        RunOver();
        break;
      }
      UpdateBoard(1);
      StepPanels();
      break;
    case 6:
    case 7:
      StepAnswer(pad);
      break;
    case 8:  // game over
      MovePendingTime();
      StepPanels();
      // Waits for the last panel and for the pending time to settle, so the ranking sees final
      // figures.
      if (PanelCount() > 0 || pendingTime != 0) break;
      // Ranking comes before the save so that the new entry is in the data written out.
      rankResult = records != nullptr ? enterRanking(records, *this) : 0;
      if (rankResult & kEnteredBest) view_->Save();
      menu = DigitoMenuWindow{};
      menu.kind = 1;
      menuOpen = true;
      view_->Sound(kSeWindow);
      NextState(*this, 13);
      break;
    case 9:
      StepBoardChange();
      break;
    case 10:  // next problem: the digits leave, then the next board
      StepPanels();
      for (const DigitoPanel& p : panels)
        if (p.used && p.grid != kGridOps) return 1;
      view_->Sound(kSeNextBoard);
      // A negative dealt makes state 5 pause for 30 frames before dealing; a board change sets 0
      // and skips that pause.
      dealt = -1;
      cursorGrid = kGridBoard;
      ResetParen();
      SetupChallengeBoard(boardLevel);
      NextState(*this, 5);
      break;
    case 5:  // re-deal
      StepPanels();
      if (dealt < 0) {
        if (stateFrames == 5) number = number < 99 ? number + 1 : 0;
        // Both are zeroed together because Deal times its cells from stateFrames.
        if (stateFrames >= 30) dealt = 0, stateFrames = 0;
        break;
      }
      if (Deal(*this)) {
        NextState(*this, 0);
        ShowCursor(*this);
      }
      break;
    case 12:
    case 13:
      if (menu.Step(pad, view_)) break;
      menuOpen = false;
      // Here savedState tells the fade-out what follows: 15 quits, 1 restarts. A resume instead
      // restores the state without resetting stateFrames.
      if (menu.result == 1) savedState = 1, NextState(*this, 2);
      else if (menu.result == 2) savedState = 15, NextState(*this, 2);
      else state = savedState;
      break;
    case 2:  // fade out
      if (stateFrames == 1) view_->StopMusic(), fwLog("digito fade out to %s\n", savedState == 15 ? "quit" : "restart");
      if (stateFrames <= kFadeFrames) break;
      if (savedState == 15) {
        // Quitting a challenge stores the current problem, and saves only if it differs from the
        // stored one.
        if (mode == kChallenge && records != nullptr && records->storedProblem != number) {
          records->storedProblem = number;
          view_->Save();
        }
        state = 15;
        break;
      }
      FreePanels();
      lives = missMarks = 0;
      Reset(0);
      break;
    default:
      break;
  }
  return state == 15 ? 0 : 1;
}

// Runs in steps: the mark shows, its result is applied once as markFrames reaches 0, the panels
// leave, then the next state is chosen.
void TDigitoGame::StepAnswer(const DigitoPad& pad) {
  HandleInput(pad, 1);
  if (state == 12) return;
  Clock(0);
  MovePendingTime();
  UpdateBoard(1);
  StepPanels();
  if (markFrames > 0) {
    if (--markFrames > 0) return;
    if (state == 6) {
      ++answers;
      if (mode == kEndless) AddScore();
      SetTimeChange(0);
      fwLog("digito correct score=%d time=%d bonus=%d\n", score, timeLeft, pendingTime);
    } else {
      SetTimeChange(1);
      if (mode == kChallenge && lives > 0) --lives, missMarks = lives;
      fwLog("digito miss lives=%d time=%d penalty=%d\n", lives, timeLeft, pendingTime);
      // The penalty is still pending, so it is counted in advance: 300 left with -300 pending
      // makes 0 and ends the run.
      if (timeLeft + pendingTime < 1 || (mode == kChallenge && lives == 0)) {
        RunOver();
        return;
      }
      for (int s = kExprSlots - 1; s >= 0; --s) {
        DigitoPanel* p = PanelAt(kGridExpr, s);
        if (p == nullptr || p->anim == kAnimMoving) continue;
        // In challenge the panels go back where they can, so the problem can be tried again; in
        // endless they fly off.
        if (mode == kChallenge && p->TakeBack(*this)) continue;
        StartFly(*p, kAnimFlyMiss);
      }
      exprLength = 0;
    }
    return;
  }
  // A correct expression vanishes from its end, one slot per frame.
  if (state == 6 && exprLength > 0) {
    DigitoPanel* p = PanelAt(kGridExpr, --exprLength);
    if (p != nullptr) p->anim = kAnimVanish, p->counter = 0;
    return;
  }
  // Play must not resume while a panel still sits in the expression or time is still being moved.
  if (!ExprEmpty(*this) || pendingTime != 0) return;
  if (state == 7) {
    state = 0;
    if (mode == kEndless) ResetParen();
  } else if (mode == kChallenge) {
    ChallengeAfterAnswer();
  } else {
    EndlessAfterAnswer();
  }
}

void TDigitoGame::StepBoardChange() {
  StepPanels();
  // The fixed frames 29, 35 and 65 order the change: clear the old board, prepare the next, then
  // deal.
  if (stateFrames == 29) {
    FreePanels();
    ResetParen();
    if (!(mode == kEndless && number == 99)) view_->Sound(kSeNextBoard);
  } else if (stateFrames == 35) {
    if (mode == kChallenge) {
      // Challenge wraps from 99 to 0, while endless stays at 99 and sets levelMax instead.
      number = number < 99 ? number + 1 : 0;
      if (number == 0 && runKind == 1) runKind = 2;
    } else if (!levelMax) {
      if (number == 99) levelMax = 1;
      else ++number;
    }
    dealt = 0;
    cursorGrid = kGridBoard;
    const int start = StartCell();
    // Splits the cell index into row and column: with 9 columns, cell 13 is row 1, column 4.
    boardRow = start / kBoardColumns, boardColumn = start % kBoardColumns;
    for (int n = 0; n < kOpCells; ++n) ops[n] = -1;
    MakeOperators();
    for (DigitoPanel& p : panels)
      if (p.used && p.grid == kGridOps) p.anim = kAnimIdle;
  } else if (stateFrames > 64) {
    if (mode == kChallenge) SetupChallengeBoard(boardLevel);
    NextState(*this, 5);
  }
}
