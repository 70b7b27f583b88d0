// The disc writer's planning controller: plays a question through the game's rules (wave,
// player, row losses, clear bonus) on a platform of a given length and reports whether it cleared
// it without losing a row, in how many turns and with what score.
#pragma once

#include <cstdint>

#include "engine/system/vlibpad.h"
#include "games/cubist/stage/question_format.h"

class Stage;

namespace cubist::data {

struct PlanResult {
  bool cleared = false;
  int turns = 0;
  int frames = 0;  // frames (30 a second) played
  std::uint32_t score = 0;  // capture points and the clear bonus against the question's standard
};

// The controller's pad for the stage's next frame, with the buttons of player 0's key record.
vlibPadPublished PlanPad(const Stage* stage);

PlanResult PlayQuestion(const QuestionGrid& grid, int platformRows);

}  // namespace cubist::data
