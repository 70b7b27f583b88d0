// The recorder of the 100ATTACK answers: plays a question through the game itself as a replay
// would (replay timings, key type A, speed 0), the planning controller filling the replay buffer
// one frame ahead of the game, and keeps the pads the game read.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/system/vlibpad.h"
#include "games/cubist/stage/question_format.h"

namespace cubist::data {

struct AnswerRecording {
  bool cleared = false;  // every normal and advantage cube captured, none lost, within the buffer
  bool givenUp = false;  // the wave was lost (a cube fell off or a forbidden cube was captured)
  int turns = 0;
  std::vector<vlibPadPublished> pads;  // from replay frame 0 to the last frame the game read
};

// Plays 100ATTACK question `question` (0..99) with the grid in its place of the question file.
AnswerRecording RecordAnswer(const QuestionGrid& grid, int question);

// Plays the question again with recorded pads in the replay buffer (the controller off).
AnswerRecording ReplayAnswer(const QuestionGrid& grid, int question, const std::vector<vlibPadPublished>& pads);

// An answer file: 16 bytes a frame (held, pressed, released as little-endian words with the bits
// 0x100 / 0x200 and 0x400 / 0x800 traded, analog x and y, two spare bytes).
std::vector<std::uint8_t> AnswerFile(const std::vector<vlibPadPublished>& pads);

}  // namespace cubist::data
