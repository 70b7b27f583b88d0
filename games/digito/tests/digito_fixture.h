// What the number puzzle's rule tests share: a view that records sounds and marks, scripted draws
// of the engine generator, and games with chosen expressions or boards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "games/digito/play/digito_rules.h"
#include "tools/headless/scripted_rand.h"

struct RecordingView : DigitoView {
  std::vector<int> sounds;
  std::vector<std::pair<int, int>> marks;  // type, slot
  void Sound(int se) override { sounds.push_back(se); }
  void AnswerMark(int type, int slot) override { marks.emplace_back(type, slot); }
};

// A game of the mode at level 0 with empty grids and the level's operators shown.
struct Game {
  RecordingView view;
  DigitoSettings settings{};
  TDigitoGame game{&view, &settings};
  explicit Game(int mode = kEndless, int level = 4);
  // Writes the expression "3+4-7=" straight into the row (x times, / divide, ( ) groups),
  // bypassing the input rules.
  void Write(const std::string& text);
  // Evaluates the row from slot 0: null, or the result.
  const DigitoPanel* Eval();
  // The digit kind on a board cell through the input rules (circle on the cell).
  int PlaceCell(int cell);
  // The operator of kind k through the input rules (circle on the operator column).
  int PlaceOp(int kind);
  int TakeBackLast();
  // Steps every panel n frames.
  void Frames(int n);
};
