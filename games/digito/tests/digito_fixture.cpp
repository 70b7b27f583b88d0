// The rule tests' module record and game helpers.
#include "games/digito/tests/digito_fixture.h"

#include "games/framework/app/fwmodule.h"

// Gives tests a game whose row they can write directly or play through TryPlace and TakeBack. The
// helpers keep exprLength in step themselves: it moves by one after an accepted move and stays put
// after a refused one, since the next move is aimed at that slot.
const FwModule fwModuleRecord{};

Game::Game(int mode, int level) {
  scriptedRand.clear();
  settings.mode = mode;
  settings.challengeStart = 1;
  game.Reset(1);
  game.SetLevels(level);
  game.MakeOperators();
}

void Game::Write(const std::string& text) {
  int slot = 0;
  for (char c : text) {
    const std::string ops = "+-x/()=";
    // The order of ops must match the kinds from kPlus on: x is at 2 and becomes kPlus + 2, = is
    // at 6 and becomes kPlus + 6.
    const int kind = c >= '0' && c <= '9' ? c - '0' : kPlus + int(ops.find(c));
    game.AddPanel(kind, kGridExpr, slot++, kStartShown);
  }
  game.exprLength = slot;
}

const DigitoPanel* Game::Eval() {
  int position = 0;
  return EvalExpression(game, position);
}

int Game::PlaceCell(int cell) {
  DigitoPanel* p = game.PanelAt(kGridBoard, cell);
  if (p == nullptr || !p->TryPlace(game, game.exprLength)) return 0;
  ++game.exprLength;
  return 1;
}

int Game::PlaceOp(int kind) {
  DigitoPanel* p = game.PanelAt(kGridOps, kind - kPlus);
  if (p == nullptr || !p->TryPlace(game, game.exprLength)) return 0;
  ++game.exprLength;
  return 1;
}

int Game::TakeBackLast() {
  DigitoPanel* p = game.PanelAt(kGridExpr, game.exprLength - 1);
  if (p == nullptr || !p->TakeBack(game)) return 0;
  --game.exprLength;
  return 1;
}

void Game::Frames(int n) {
  for (int i = 0; i < n; ++i) game.StepPanels();
}
