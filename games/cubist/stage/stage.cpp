// The game and its stages: set-up, the task lists, the question flow and the step machine that
// chooses and prepares a question, and the move to the next stage kind.
#include <cstring>

#include "engine/system/vlibdebug.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_display.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"

namespace {

// The placeholder section a stage starts on: its next entry ends the list.
Section gPlaceholder[2] = {{-2, 0, 0, 0, 0, 0, -1, 0}, {-1, 0, 0, 0, 0, 0, -1, 0}};

// Five groups lie one after another within a class. A weight of -1 keeps its group from being
// picked, but the group's size still shifts the numbers of the groups after it.
struct GroupRow {
  std::int32_t weight[5];
  std::int32_t size[5];
};

// Weights and group sizes of the question choice by class 0..15.
constexpr GroupRow kGroups[16] = {
    {{50, 50, -1, -1, -1}, {200, 200, 0, 0, 0}},  {{50, 50, -1, -1, -1}, {200, 200, 0, 0, 0}},
    {{50, 50, -1, -1, -1}, {200, 200, 0, 0, 0}},  {{50, 50, -1, -1, -1}, {200, 200, 200, 0, 0}},
    {{50, 50, -1, -1, -1}, {200, 200, 200, 0, 0}}, {{45, 45, -1, 10, -1}, {200, 200, 200, 10, 0}},
    {{45, 45, -1, 10, -1}, {200, 200, 200, 10, 0}}, {{45, 45, -1, 5, 5}, {200, 200, 200, 5, 3}},
    {{45, 45, -1, 5, 5}, {100, 200, 200, 22, 3}},  {{38, 58, -1, 2, 2}, {200, 200, 200, 12, 4}},
    {{38, 58, -1, 2, 2}, {200, 200, 200, 8, 5}},   {{38, 58, -1, 2, 2}, {200, 200, 200, 6, 5}},
    {{38, 58, -1, 2, 2}, {100, 200, 200, 9, 4}},   {{38, 58, -1, 2, 2}, {200, 200, 200, 7, 4}},
    {{38, 58, -1, 2, 2}, {200, 200, 200, 4, 4}},   {{38, 58, -1, 2, 2}, {200, 200, 200, 3, 4}}};

std::uint32_t Draw20() { return vlibRand(0x100000); }

void QuestionFlow(Stage* s);
// These wrappers give each step the plain Stage* signature that the callback tables in Init need.
void WaveFinishedTask(Stage* s) { StageWaveFinishedCheck(s); }
void RowLossTask(Stage* s) { s->falldown->Step(); }
void WaveStepTask(Stage* s) { CubeWaveStep(s->wave); }
void PlayerStepTask(Stage* s) { PlayerStep(s->player); }
void WaveDrawTask(Stage* s) { CubeWaveDraw(s->wave); }
void PlayerDrawTask(Stage* s) { Draw(s->player); }
void RowLossDrawTask(Stage*) {}

// The question flow (update task 1).
void QuestionFlow(Stage* s) {
  // While a question is being prepared, each call runs one sub-step and skips the checks below.
  if (s->nextBlockStep > 0) {
    s->NextBlock();
    return;
  }
  CubeWave* w = s->wave;
  if (w->liveCount > 0) {
    // 100ATTACK is lost once the wave is no longer clean (a cube fell off the front or a
    // forbidden cube was captured); the rest of the wave rolls on to the end of the game.
    if (gApp->playMode == 1 && !pauseActive && w->cleanWave == 0 && attackGiveUp == 0) {
      // Set once, because the test above needs it to be 0. The timer then runs while the wave
      // keeps rolling.
      attackGiveUp = 2;
      attackGiveUpTimer = 60;
      stageInPlay = 0;
    }
    return;
  }
  if (s->waitFrames > 0) {
    --s->waitFrames;
    return;
  }
  // A row still being added changes the front edge, so the next question waits for it.
  if (s->updateTasks[kTaskRowAdvance].enable) return;
  if (!StageReadyForQuestion(s)) return;
  // Wants five ready calls before going on. The count is cleared only when a question comes into
  // play.
  if (++s->settleFrames < 5) return;
  if (gApp->playMode == 0) {
    Stage* s0 = gApp->stages[0];
    if (s0 && s0->risenRows == 0 && StageAtListEnd() && s0->updateTasks[kTaskRowAdvance].enable) return;
  }
  s->questionDone = 1;
  if (gApp->playMode == 2 && playerCount > 1) {
    // With several players in mode 2, a stage reports itself done and then waits here for the
    // shared flag.
    if (gApp->commonQuestionDone != 1) return;
  }
  // An attack game has a single question, so an empty wave after it was started means success, and
  // the turns used become the result.
  if (gApp->playMode == 1 && s->questionsStarted > 0) {
    s->updateTasks[kTaskQuestionFlow].enable = 0;
    gameResult = 1;
    attackResult = w->turns;
    return;
  }
  if (demoMode == 1) cubist_v3d_frame();
  s->nextBlockStep = 1;
  s->NextBlock();
}

// Sub-steps 2, 4, 6, 8 and 10 of the question choice.
void TakeNext(Stage* s) {
  // Moves on within the rise only when the current section is used up and a real one follows. The
  // section pointer and index advance together, because TakeSection later continues from the
  // index.
  if (s->sectionLeft == 0 && s->section && s->section[1].classIndex != -1) {
    ++s->section;
    ++s->sectionsAdvanced;
    ++s->sectionIndex;
    s->sectionLeft = std::uint8_t(s->section->count);
  }
  if (s->sectionLeft > 0) --s->sectionLeft;
  int depth = s->section ? s->section->depth : 0;
  // Reverses part of the rise, returning the question's rows to the platform. With 9 risen rows,
  // width 4 and depth 3, 6 stay risen, rows grows by 3, zBack by 300, and firstCell becomes 24.
  int risen = int(s->risenRows) - depth;
  if (risen < 0) {
    // With fewer rows left than the question is deep, only those are taken: 2 risen rows and depth
    // 3 give depth 2 and none left.
    depth += risen;
    risen = 0;
  }
  s->risenRows = std::uint8_t(risen);
  s->rows = std::int16_t(s->rows + depth);
  s->zBack += float(depth * 100);
  s->firstCell = std::int16_t(s->risenRows * s->width);
  // Three of the ten remainders ask for a mirrored question. QuestionTake decides whether the flag
  // is used.
  s->reversed = (Draw20() % 10) < 3;
}

void ChooseQuestion(Stage* s, bool seed) {
  if (gApp->playMode == 1) {
    attackResult = 0;
    s->reversed = 0;
    // The question was fixed in Start, so nothing is drawn and no history is kept.
    s->questionNumber = s->attackQuestion;
    QuestionReadAttack(&s->attackReader, s->attackQuestion);
    return;
  }
  ++s->questionsTaken;
  // Seeds once, at the first question that finds the word still -1, and not in net play. The demo
  // path passes false and leaves the generator as it is.
  if (seed && netPlay == 0 && randomSeedWord == -1) {
    randomSeedWord = int(frameCounter % 999);
    vlibRandSeed(std::uint32_t(randomSeedWord));
  }
  // One stage draws for all. Stages with a higher index copy its question and flag below, so the
  // chooser has to have chosen first.
  if (s->playerIndex == finalChooser) {
    int n = 0;
    bool repeated = false;
    int tries = 0;
    do {
      n = s->GetFinalQNumber();
      repeated = false;
      // The history holds the last ten numbers within a class, without the class, so the same
      // number in another class counts as a repeat. It starts as zeros, which makes 0 a repeat at
      // first.
      for (int h : finalHistory) repeated |= h == n;
    } while (repeated && ++tries < 10000);
    std::memmove(finalHistory, finalHistory + 1, sizeof finalHistory - sizeof finalHistory[0]);
    finalHistory[9] = n;
    // Turns the number within the class into a number in the whole file.
    s->questionNumber = std::int16_t((s->section ? s->section->firstQuestion : 0) + n);
  } else if (gApp->stages[finalChooser] && s->playerIndex > finalChooser) {
    s->questionNumber = gApp->stages[finalChooser]->questionNumber;
    s->reversed = gApp->stages[finalChooser]->reversed;
  }
  lastQuestionCleared = 0;
  QuestionTake(s, s->reversed);
}

void PrepareCubes(Stage* s) {
  // A count above 0 tells QuestionFlow that the attack question has been played and
  // StageSectionStep that there is a stage to clear.
  ++s->questionsStarted;
  s->waveRows = s->section ? s->section->depth : 0;
  if (s->playerIndex == finalChooser) cubist_v3d_cube_termZZZ();
  cubist_v3d_cube_effects_release(s->playerIndex);
}

void QuestionInPlay(Stage* s) {
  s->updateTasks[kTaskWaveStep].enable = 1;
  s->drawTasks[kDrawWave].enable = 1;
  s->questionDone = 0;
  s->settleFrames = 0;
  const float z = s->zBack + 2550;
  // Holds once zBack is at 2000 or more, its value with no rows risen, so the mesh of risen rows
  // disappears with the last of them.
  if (z >= 4550) cubist_v3d_stage_mesh_hide(2, s->playerIndex);
  else cubist_v3d_stage_mesh_pos(2, s->playerIndex, 0, float(100 - s->riseProgress), z);
  stageInPlay = 1;
  // Ends the step machine. From the next call QuestionFlow watches the wave again.
  s->nextBlockStep = 0;
}

}  // namespace

Game::~Game() {
  for (int i = 0; i < playerCount && i < 4; ++i) delete stages[i];
}

void GameCreateStages(Game* game) {
  for (int i = 0; i < playerCount && i < 4; ++i) {
    Stage* s = new Stage(game, i);
    game->stages[i] = s;
    s->Init(game);
    // -5 stands for no override. It is reset after the loop so that every player's stage gets the
    // same start, and the override serves once.
    s->Start(stageOverride != -5 ? stageOverride : startStage);
  }
  stageOverride = -5;
}

Stage::Stage(Game* g, int index) : playerIndex(index), game(g) {
  if (gApp && index >= 0 && index < 4) gApp->stages[index] = this;
  endPending = 1;
  questionDone = 1;
  nextBlockStep = 0;
  settleFrames = 0;
  cubist_v3d_set_camera_mode(108);
  fadeState = 11;
  fadeLevel = 1.0f;
}

Stage::~Stage() {
  // Empties the slot only if it still holds this stage, so a newer stage in the same place is left
  // registered.
  if (gApp && playerIndex >= 0 && playerIndex < 4 && gApp->stages[playerIndex] == this) {
    gApp->stages[playerIndex] = nullptr;
  }
  delete wave;
  delete player;
  delete scoreRecord;
  delete falldown;
  delete updateHeader;
  delete drawHeader;
}

// Allocates the wave, player, score, row loss and task headers without freeing earlier ones, so it
// is to be called once per stage.
void Stage::Init(Game* g) {
  settleFrames = clearFrames = forbiddenPenalty = escapedCubes = waveRows = 0;
  attackGiveUp = 0;
  std::memset(finalHistory, 0, sizeof finalHistory);
  game = g;
  // Stands before the first section: the increment in TakeSection wraps it to 0.
  sectionIndex = 255;
  width = 9;
  depthFactor = 5;
  rows = 40;
  intelligence = score = 0;
  falling = 0;
  listEndReached = 0;
  sectionsTaken = sectionsAdvanced = 0;
  notFirstStage = 0;
  risenRows = 0;
  count2000 = count10000 = count15000 = 0;
  questionsTaken = 0;
  advanceFrames = 0;
  stageState = 0;
  wave = new CubeWave;
  CubeWaveReset(wave, this);
  player = new Player;
  player->stage = this;
  scoreRecord = new ScoreRecord;
  CubistScoreReset(scoreRecord);
  falldown = new Falldown1p;
  falldown->stage = this;
  updateHeader = new StageTaskListHeader;
  updateHeader->Attach(updateTasks, 8, sizeof(StageTaskList));
  updateHeader->ClearAll();
  drawHeader = new StageTaskListHeader;
  drawHeader->Attach(drawTasks, 4, sizeof(StageTaskList));
  drawHeader->ClearAll();
  // The order must match the kTask and kDraw indices, and it is also the order in which the tasks
  // run.
  void (*const update[8])(Stage*) = {stage_MoveStageStart, QuestionFlow,  WaveFinishedTask,
                                     StageRowAdvance,      RowLossTask,   StageGameOverMove,
                                     WaveStepTask,         PlayerStepTask};
  void (*const draw[4])(Stage*) = {StageDrawMarks, WaveDrawTask, PlayerDrawTask, RowLossDrawTask};
  for (int i = 0; i < 8; ++i) updateTasks[i].callback = update[i];
  for (int i = 0; i < 4; ++i) drawTasks[i].callback = draw[i];
  PlayerInit(player);
}

void Stage::Start(int n) {
  fadeLevel = 1.0f;
  finalChooser = 0;
  fadeState = 11;
  winBannerFrames = 0;
  StageClearCells(this);
  firstCell = 0;
  if (gApp->playMode == 1) {
    stageKinds = attackStageKinds;
    attackQuestion = std::uint8_t(chosenAttackStage % 100);
    stageKind = std::uint8_t(attackQuestion / 10);
  } else {
    stageKinds = normalStageKinds;
    attackQuestion = 0;
    // Numbers below 20 start one lower because NextStage raises such kinds by one: 0 gives -1 and
    // then 0, while 5 gives 4 and then 5. From 20 on the kind is used as it is.
    const int kind = n < 20 ? n - 1 : n;
    stageKind = std::uint8_t(kind < -1 ? -1 : kind >= kNormalKinds ? kNormalKinds - 1 : kind);
  }
  cubist_v3d_camera_stage_reset();
  // Its next entry is an end mark, so the NextBlock call below sees a finished list and moves
  // straight to the first stage kind.
  section = gPlaceholder;
  risenRows = 0;
  StageClearCells(this);
  updateHeader->ReleaseAll();
  drawHeader->ReleaseAll();
  nextBlockStep = 1;
  NextBlock();
  // After ReleaseAll, which would otherwise take this task down with the others.
  drawTasks[kDrawMarks].enable = 1;
  CubistScoreReset(scoreRecord);
}

void Stage::NextStage() {
  sectionsTaken = 0;
  sectionsAdvanced = 0;
  if (gApp->playMode != 1) {
    // Start leaves the kind one below the first stage's (stage number 0 gives -1).
    const std::int8_t kind = std::int8_t(stageKind);
    // Kinds 20 and up repeat themselves, and 19 goes back to 0.
    if (kind < 19) stageKind = std::uint8_t(kind + 1);
    else if (kind == 19) stageKind = 0;
  }
  const StageKind& kind = stageKinds[stageKind];
  rows = kind.length;
  width = kind.width;
  widthCopy = std::uint8_t(width);
  if (gApp->startFlag) cubist_v3d_stage_change(stageKind);
  cubist_v3d_stage_music(stageKind);
  StageClearCells(this);
  xMax = float(width * 50);
  xMin = -xMax;
  // The back edge is at 2000 and each row takes 100, so 19 rows put the front edge at 100.
  zFront = float(2000 - rows * 100);
  stageDepth = 5 * 100;
  zBack = 2000;
  sectionIndex = 255;
  SetStart(player);
  if (gameOverArmed == 0) firstStageMark = 1;
  stageState = 1;
  updateTasks[kTaskPlayerStep].enable = 1;
  drawTasks[kDrawPlayer].enable = 1;
  wave->turns = 0;
  wave->standard = 0;
  gameOverArmed = 0;
  if (gApp && playerIndex == gApp->localPlayer) {
    // Row losses raise this count and added rows lower it, so it follows the front edge from here
    // on.
    floorGateCount = 21 - rows;
    cubist_v3d_floor_border(width, floorGateCount);
  }
}

void Stage::NextBlock() {
  const bool demo = demoMode == 1 || demoMode == 2;
  // Demo modes prepare the whole question in one call, with frames drawn between the parts in
  // place of the spread-out steps below.
  if (demo && nextBlockStep == 1) {
    if (risenRows <= 0) {
      StageSectionStep(this);
      return;
    }
    TakeNext(this);
    cubist_v3d_frame();
    cubist_v3d_frame();
    ChooseQuestion(this, false);
    cubist_v3d_frame();
    cubist_v3d_frame();
    PrepareCubes(this);
    cubist_v3d_frame();
    CubeWaveStart(wave);
    cubist_v3d_frame();
    QuestionInPlay(this);
    return;
  }
  switch (nextBlockStep) {
    case 1:
      // The step stays 1 while sections change, so repeated calls advance the stage clear and,
      // once rows have risen, carry on to step 2.
      if (risenRows <= 0) {
        StageSectionStep(this);
        return;
      }
      nextBlockStep = 2;
      [[fallthrough]];
    // Work is done on even steps and odd ones pass idle, so preparing a question takes nine calls
    // from step 1. Step 10 returns early, as the increment would undo the 0 set by QuestionInPlay.
    case 2: TakeNext(this); break;
    case 4: ChooseQuestion(this, true); break;
    case 6: PrepareCubes(this); break;
    case 8: CubeWaveStart(wave); break;
    case 10: QuestionInPlay(this); return;
    default: break;
  }
  ++nextBlockStep;
}

int Stage::GetFinalQNumber() {
  const int c = section ? section->classIndex : -1;
  const int n = section ? section->classCount : 0;
  if (n <= 0) {
    vlibLog(4, "stage", __LINE__, "GetFinalQNumber", "class %d has no questions\n", c);
    return 0;
  }
  // Drawn for every class, though only classes without a group row and group 2 use it. Skipping it
  // would shift the later random numbers.
  const std::uint32_t r0 = Draw20() % std::uint32_t(n);
  if (c >= 16 || c < 0) return int(r0);
  const GroupRow& g = kGroups[c];
  int sum = 0;
  // Weights of -1 are added too: 45, 45, -1, 10, -1 sum to 98, so d runs from 0 to 97.
  for (int j = 0; j < 5; ++j)
    if (g.weight[0] + g.weight[j] > 0) sum += g.weight[j];
  if (sum <= 0) return 0;
  const int d = int(Draw20() % std::uint32_t(sum));
  int limit = 0, base = 0;
  for (int j = 0; j < 5; ++j) {
    limit += g.weight[j];
    // With those weights the limits are 45, 90, 89, 99 and 98. A d of 50 falls in group 1, and 92
    // passes group 2 and falls in group 3, which starts at 600 after three groups of 200.
    if (d < limit || j == 4) {
      const std::uint32_t size = std::uint32_t(g.size[j] > 0 ? g.size[j] : 1);
      const std::uint32_t pick = j == 2 ? r0 % size : Draw20() % size;
      return int(pick) + base;
    }
    base += g.size[j];
  }
  return 0;
}

void Stage::RunUpdateTasks() {
  // A task switched on by an earlier one still runs in the same pass, as when
  // StageWaveFinishedCheck starts the row loss; one switched off is skipped at once.
  for (StageTaskList& t : updateTasks)
    if (t.enable) t.Run(this);
}

void Stage::RunDrawTasks() {
  for (StageTaskList& t : drawTasks)
    if (t.enable) t.Run(this);
}
