#include "games/cubist/data/answer_recorder.h"

#include <algorithm>

#include "games/cubist/app/cubist_app.h"
#include "games/cubist/data/planner.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/modes/cubist_attack.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"

namespace cubist::data {

namespace {

constexpr int kReplayFrames = 3600;  // room of the replay buffer (frames, 30 a second)

// A 100ATTACK question file whose record `question` is the grid; the records before it are empty
// ones (a length byte of 1), the game reads only the chosen one.
std::vector<std::uint8_t> AttackFileWith(const QuestionGrid& grid, int question) {
  std::vector<std::uint8_t> file{std::uint8_t(question + 1), 0};
  file.insert(file.end(), std::size_t(question), 1);
  const std::vector<std::uint8_t> record = PackQuestion(grid);
  file.insert(file.end(), record.begin(), record.end());
  file.push_back(0);
  return file;
}

void PutWord(std::vector<std::uint8_t>* out, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) out->push_back(std::uint8_t(word >> (8 * i)));
}

// The game of a 100ATTACK question as a replay plays it: with `replay` its pads fill the replay
// buffer, without it the controller writes each frame's pad just before the game reads it.
AnswerRecording PlayAttack(const QuestionGrid& grid, int question, const std::vector<vlibPadPublished>* replay) {
  const std::vector<std::uint8_t> file = AttackFileWith(grid, question);
  QuestionOffsetsBuild(&attackQuestions, file.data(), file.size());
  StageTablesPrepare();
  DUZAZOVIZav app;
  DUZAZOVIZav* savedApp = gApp;
  gApp = &app;
  app.playMode = 1;
  playerCount = 1;
  netPlay = 0;
  pauseActive = 0;
  stageOverride = -5;
  chosenAttackStage = question;
  // The recorder plays no sound: a music bank counts as loaded, so the stage's music loads nothing.
  title_sound_reset();
  cubistSound.bgmHandle = 0;
  std::fill(std::begin(replayPads), std::end(replayPads), vlibPadPublished{});
  if (replay) std::copy_n(replay->begin(), std::min<std::size_t>(replay->size(), kReplayFrames), replayPads);
  demoFrame = 0;
  CubistAttackReplayArm();
  CubistGameBegin();
  const Stage* stage = app.stages[0];
  // The game reads replay frame demoFrame at the start of its next frame: the controller writes
  // it from the state that frame's tasks act on. Frames the game steps within a task read the
  // cleared buffer, as they will in the replay.
  // A lost wave (attackGiveUp) ends the game here: it cannot clear any more.
  for (int frame = 0; gameResult == 0 && app.running == 1 && attackGiveUp == 0 && frame < 2 * kReplayFrames;
       ++frame) {
    if (!replay && demoMode == 1 && demoFrame < kReplayFrames) replayPads[demoFrame] = PlanPad(stage);
    CubistGameFrame();
  }
  AnswerRecording result;
  const CubeWave* w = stage->wave;
  // An emptied wave that stayed clean lost no cube: every normal and advantage cube was captured.
  result.cleared = gameResult == 1 && attackGiveUp == 0 && demoFrame < kReplayFrames && w->liveCount == 0 &&
                   w->cleanWave == 1;
  result.givenUp = attackGiveUp != 0;
  result.turns = w->turns;
  result.pads.assign(replayPads, replayPads + std::min(demoFrame, kReplayFrames));
  CubistAttackReplayEnd();
  demoMode = 0;
  delete gGame;
  gGame = nullptr;
  gApp = savedApp;
  playerPad[0] = localPad = vlibPadPublished{};
  QuestionOffsetsBuild(&attackQuestions, nullptr, 0);
  return result;
}

}  // namespace

AnswerRecording RecordAnswer(const QuestionGrid& grid, int question) { return PlayAttack(grid, question, nullptr); }

AnswerRecording ReplayAnswer(const QuestionGrid& grid, int question, const std::vector<vlibPadPublished>& pads) {
  return PlayAttack(grid, question, &pads);
}

std::vector<std::uint8_t> AnswerFile(const std::vector<vlibPadPublished>& pads) {
  std::vector<std::uint8_t> out;
  out.reserve(pads.size() * 16);
  for (const vlibPadPublished& pad : pads) {
    PutWord(&out, SwapAnswerBits(pad.held));
    PutWord(&out, SwapAnswerBits(pad.pressed));
    PutWord(&out, SwapAnswerBits(pad.released));
    out.push_back(std::uint8_t(pad.analog));
    out.push_back(std::uint8_t(pad.analog >> 8));
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

}  // namespace cubist::data
