#include "games/cubist/data/planner.h"

#include <algorithm>
#include <cstring>

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/stage/cubist_stage.h"

namespace cubist::data {

namespace {

constexpr int kFrameLimit = 6000;  // frames (30 a second)

struct Target {
  int column;
  int row;  // platform row of the landing cell
  bool advantage;
};

// The frontmost live cube of each column and the row it lands on after the next roll.
int Targets(const Stage* s, Target* out, int* frontmost) {
  const CubeWave* w = s->wave;
  int n = 0;
  *frontmost = -1;
  for (int c = 0; c < w->width; ++c) {
    for (int t = w->depth - 1; t >= 0; --t) {
      const Cube& cube = w->cubes[t * w->width + c];
      if (cube.present != 2 || cube.state > 1) continue;
      const int row = t + w->rowsRolled + 1;
      *frontmost = std::max(*frontmost, row);
      if (cube.kind != kForbiddenCube) out[n++] = Target{c, row, cube.kind == kAdvantageCube};
      break;
    }
  }
  return n;
}

// Held direction bits that walk the player toward the centre of a cell.
std::uint32_t Toward(const Stage* s, const Player* p, int column, int row) {
  const float x = s->xMin + float(column) * 100 + 50, z = s->zBack - float(row) * 100 - 50;
  std::uint32_t held = 0;
  if (p->x < x - 30) held |= kPadRight;
  else if (p->x > x + 30) held |= kPadLeft;
  if (p->z < z - 30) held |= kPadUp;
  else if (p->z > z + 30) held |= kPadDown;
  return held;
}

// True when setting off the advantage marks now captures a forbidden cube: one rests on a cell of
// the 3 x 3 around a mark.
bool BlastHitsForbidden(const Stage* s) {
  const CubeWave* w = s->wave;
  for (int t = 0; t < w->depth; ++t)
    for (int c = 0; c < w->width; ++c) {
      const Cube& cube = w->cubes[t * w->width + c];
      if (cube.present != 2 || cube.state > 1 || cube.kind != kForbiddenCube) continue;
      const int row = t + w->rowsRolled;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int r = row + dr, col = c + dc;
          if (r < 0 || r >= s->rows || col < 0 || col >= s->width) continue;
          const int i = s->firstCell + r * s->width + col;
          if (i >= 0 && i < 1000 && s->cells[i][0] == 3) return true;
        }
    }
  return false;
}

std::uint32_t Button(int action) { return CubistButtonOf(keyRecord[0][action]); }

}  // namespace

// One frame of the controller: while the wave pauses, mark the cell a cube lands on after the
// next roll (an advantage cube first) and step in front of every landing cell; detonate the mark
// late in the roll, so the landing cube is captured at the next pause; set off advantage marks
// while cubes rest, unless the blast would take a forbidden cube.
vlibPadPublished PlanPad(const Stage* s) {
  const CubeWave* w = s->wave;
  const Player* p = s->player;
  vlibPadPublished pad{};
  // While rows rise or no wave stands, the player waits where it was placed.
  if (w->liveCount == 0 || s->updateTasks[kTaskSectionRise].enable) return pad;
  Target targets[10];
  int front;
  const int n = Targets(s, targets, &front);
  bool advantage = false;
  for (int i = std::max<int>(0, s->firstCell); i < s->firstCell + s->width * s->rows && i < 1000; ++i)
    advantage |= s->cells[i][0] == 3;
  if (w->phase == 1 && advantage && !BlastHitsForbidden(s)) {
    pad.pressed = Button(2);
    return pad;
  }
  const int safe = std::min<int>(front + 1, s->rows - 1);
  if (w->phase == 0) {
    if (p->markedCell != -1 && w->angle > 1.0f) pad.pressed = Button(1);
    pad.held = Toward(s, p, std::max<int>(0, p->column), safe);
    return pad;
  }
  if (p->markedCell == -1 && n > 0) {
    int best = -1, bestDistance = 1 << 30;
    for (int i = 0; i < n; ++i) {
      if (targets[i].row >= s->rows) continue;
      const int d = std::abs(targets[i].column - p->column) + std::abs(targets[i].row - p->row) +
                    (targets[i].advantage ? 0 : 100);
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    if (best >= 0) {
      const Target& t = targets[best];
      if (p->column == t.column && p->row == t.row) pad.pressed = Button(0);
      else pad.held = Toward(s, p, t.column, t.row);
      return pad;
    }
  }
  pad.held = Toward(s, p, std::max<int>(0, p->column), safe);
  return pad;
}

PlanResult PlayQuestion(const QuestionGrid& grid, int platformRows) {
  DUZAZOVIZav app;
  DUZAZOVIZav* savedApp = gApp;
  gApp = &app;
  app.playMode = 0;
  playerCount = 1;
  demoMode = 0;
  CubistSetKeyType(0, 1);
  Stage stage(nullptr, 0);
  stage.Init(nullptr);
  stage.stageKinds = normalStageKinds;
  stage.width = std::int16_t(grid.width);
  stage.widthCopy = std::uint8_t(grid.width);
  stage.rows = std::int16_t(platformRows);
  stage.xMax = float(grid.width * 50);
  stage.xMin = -stage.xMax;
  stage.zBack = 2000;
  stage.zFront = float(2000 - platformRows * 100);
  stage.question.width = std::int8_t(grid.width);
  stage.question.depth = std::int8_t(grid.depth);
  stage.question.standard = std::uint8_t(grid.standard);
  std::memcpy(stage.question.grid, grid.kinds, sizeof stage.question.grid);
  CubeWaveStart(stage.wave);
  stage.player->x = 0;
  stage.player->z = stage.zBack - float(grid.depth + 1) * 100 - 50;
  stage.updateTasks[kTaskWaveStep].enable = 1;
  stage.updateTasks[kTaskPlayerStep].enable = 1;
  stage.updateTasks[kTaskWaveFinished].enable = 1;
  stage.drawTasks[kDrawMarks].enable = 1;
  stage.drawTasks[kDrawWave].enable = 1;
  PlanResult result;
  int frame = 0;
  for (; frame < kFrameLimit && stage.wave->liveCount > 0; ++frame) {
    playerPad[0] = PlanPad(&stage);
    stage.RunUpdateTasks();
    stage.RunDrawTasks();
    if (stage.player->state == 3) break;
  }
  // The wave-finished check runs before the wave step in a frame: one more frame pays the bonus.
  if (stage.wave->liveCount == 0) stage.RunUpdateTasks();
  result.frames = frame;
  result.turns = stage.wave->turns;
  result.score = stage.score;
  result.cleared = stage.wave->liveCount == 0 && stage.escapedCubes == 0 && stage.rows == platformRows &&
                   stage.forbiddenPenalty == 0 && stage.player->state != 3;
  playerPad[0] = vlibPadPublished{};
  gApp = savedApp;
  return result;
}

}  // namespace cubist::data
