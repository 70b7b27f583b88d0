// The player: walking with its limits and its collision with the cubes, the marks its buttons
// set, being run over, and the fall.
#include <algorithm>
#include <cmath>

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"

// World units walked per frame come from this as factor * 100 * 2, so 0.06 gives about 12.
// PlayerInit copies the result into moveSpeed, so a change here has no effect on a player until
// PlayerInit runs again.
float walkFactor = 0.06f;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kStartRow[kNormalKinds] = {10, 11, 13, 11, 14, 15, 18, 18, 20, 12, 14, 16,
                                         20, 24, 28, 10, 10, 10, 10, 10, 10, 10, 10, 10,
                                         10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr int kCameraKick[kNormalKinds] = {9, 15, 21, 18, 24, 21, 18, 18, 10, 4, 5, 6,
                                           7, 8, 9,  10, 10, 10, 10, 10, 10, 10, 10, 10,
                                           10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr int kAttackStart[kAttackKinds] = {6, 6, 7, 8, 7, 8, 9, 8, 9, 9};
// Indexed by the player state, so the order must follow the state numbers: the falling state 3
// shows pose 2, while states 4 and 7 share pose 0.
constexpr int kPoses[8] = {1, 3, 4, 2, 0, 5, 6, 0};

// Facing is built from float multiples of kPi, so it is compared with a tolerance instead of for
// equality.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }
bool FacingIs(float facing, float a, float b, float c) {
  return Near(facing, a) || Near(facing, b) || Near(facing, c);
}

// Cubes are stored row by row at the wave's width. A row or column outside the wave gives null,
// which Solid and Blocks both take as no cube, so callers need no range checks.
Cube* CubeAt(CubeWave* w, int t, int c) {
  if (t < 0 || t >= w->depth || c < 0 || c >= w->width) return nullptr;
  return &w->cubes[t * w->width + c];
}
bool Solid(const Cube* c) { return c && c->present == 2 && c->state != 3; }
// A captured cube is no longer Solid, yet it still bars the way until its counter reaches
// captureFinishFrame. In demoMode 1 it stops blocking at once.
bool Blocks(const Cube* c) {
  if (!c) return false;
  return Solid(c) || (c->present == 2 && c->state == 3 && c->counter < captureFinishFrame && demoMode != 1);
}
// The wave row of a platform row, one less while the wave rolls.
int WaveRow(const CubeWave* w, int r) { return r - w->rowsRolled - (w->phase == 0 ? 1 : 0); }

// The x stop at a cube.
void StopX(float dx, const Cube* c, int* nx) {
  // A cube's x is its left edge. For a cube at x 100, a player moving left is held at 200 and one
  // moving right at 98, just short of the edge so the column does not change.
  const int X = int(c->x);
  if (dx < 0) *nx = std::max(*nx, int(c->x + 100));
  else if (*nx >= X) *nx = X - 2;
}

// Changes nx and nz where cubes block; true when the player was run over.
bool PlayerCubeCollision(Player* p, float dx, float dz, int* nx, int* nz) {
  Stage* s = p->stage;
  CubeWave* w = s->wave;
  if (w->cubeCount == 0) return false;
  const Cube* under = CubeAt(w, WaveRow(w, p->row), p->column);
  // The player is caught only when the cube is down: the wave is pausing, or the roll has reached
  // about 85 degrees (1.4835 radians). While rolling, WaveRow picks the cube heading for the
  // player's row, not the one leaving it.
  if (Solid(under) && (w->phase == 1 || w->angle >= 1.4835298f)) {
    PlayerRunOver(p);
    return true;
  }
  // Rows count from zBack towards the front, so a negative dz leads to higher rows. Going that way
  // the next row is tested even before it is entered: from row 3, a block in row 4 holds nz at
  // zBack - 399, which still counts as row 3. Going back, the stop is the player's own row border,
  // zBack - 300.
  if (dz != 0) {
    const int r = int((s->zBack - float(*nz)) / 100);
    if (dz < 0) {
      const int m = r == p->row ? r + 1 : r;
      if (Blocks(CubeAt(w, WaveRow(w, m), p->column))) *nz = std::max(*nz, int(s->zBack - m * 100 + 1));
    } else if (r != p->row) {
      if (Blocks(CubeAt(w, r - w->rowsRolled, p->column))) *nz = int(s->zBack - p->row * 100);
    }
  }
  if (dx != 0) {
    const int c = int((float(*nx) - s->xMin) / 100);
    if (c != p->column) {
      // Uses the nz already corrected above, so a diagonal step is tested against the row the
      // player will really be in.
      const int t = int((s->zBack - float(*nz)) / 100) - w->rowsRolled;
      if (w->phase == 1 && Blocks(CubeAt(w, t, c))) StopX(dx, CubeAt(w, t, c), nx);
      // Past half of the quarter turn, the cube from one wave row behind counts as filling this
      // row; before that, the cube that started the roll here still does.
      if (w->angle >= kPi / 4 && Solid(CubeAt(w, t - 1, c))) StopX(dx, CubeAt(w, t - 1, c), nx);
      else if (w->angle >= 0 && demoMode != 1 && Solid(CubeAt(w, t, c))) StopX(dx, CubeAt(w, t, c), nx);
    }
  }
  return false;
}

// Acts only when no normal cube remains and an uncaptured forbidden cube is still present. Holding
// the button then also starts the camera pull-back during a roll, and letting go ends it. An
// accelerate value of 2, set by PlayerRunOver, is left untouched.
void PlayerAccelerateCheck(Player* p) {
  CubeWave* w = p->stage->wave;
  if (w->liveCount == 0 || w->normalRemaining != 0) return;
  bool forbidden = false;
  for (int i = 0; i < w->cubeCount; ++i) {
    const Cube& c = w->cubes[i];
    if (c.kind == kForbiddenCube && c.present == 2 && c.state != 3) forbidden = true;
  }
  if (!forbidden) return;
  const int index = p->stage->playerIndex;
  if (CubistAccelerateHeld(index) && w->accelerate != 2) {
    w->accelerate = 1;
    if (w->phase == 0) StageStartPullBack(p->stage);
  } else if (CubistAccelerateHeld(index)) {
    camera.pullActive = 0;
  } else {
    if (w->accelerate != 2) w->accelerate = 0;
    camera.pullActive = 0;
  }
}

void PlayerButtons(Player* p) {
  Stage* s = p->stage;
  if (!s->updateTasks[kTaskWaveStep].enable) return;
  const int index = s->playerIndex;
  bool marked = false;
  // One mark at a time: markedCell holds its index in the stage's cell array, or -1 when none is
  // set. That index includes firstCell, so it stays on the same cell when the player walks away.
  if (p->markedCell == -1 && CubistMarkPressed(index)) {
    title_se_play(4, index);
    const std::int16_t c = std::int16_t(s->firstCell + p->cell);
    if (c >= 0 && c < 1000 && p->row >= 0 && p->row < s->rows) {
      const int kind = s->cells[c][0];
      if (kind == 0 || ((kind == 2 || kind == 5) && demoMode != 1)) {
        p->markedCell = c;
        s->cells[c][0] = 1;
        s->cells[c][2] = 1;
        marked = true;
        if (demoMode != 1 && s->wave->angle > 0) StageClearFlaggedMarks(s, 1);
      }
    }
  }
  // The marked flag keeps a mark from being set and triggered in the same frame, even if both
  // buttons are pressed together.
  if (!marked && p->markedCell != -1 && CubistCapturePressed(index)) {
    title_se_play(5, index);
    std::uint8_t* cell = s->cells[p->markedCell];
    cell[0] = 2;
    cell[1] = 0;
    cell[2] = 1;
    cell[3] = 1;
    p->markedCell = -1;
  }
  if (!CubistBombPressed(index)) return;
  bool first = true;
  const int base = s->firstCell;
  for (int r = 0; r < s->rows; ++r)
    for (int col = 0; col < s->width; ++col) {
      const int i = base + r * s->width + col;
      if (i < 0 || i >= 1000 || s->cells[i][0] != 3) continue;
      if (first) title_se_play(9, index);
      first = false;
      // The cell is emptied before its neighbourhood is filled, so the centre turns into kind 2 as
      // well. Only empty cells are changed: a neighbouring kind 3 cell survives and takes its own
      // turn in the scan, and the player's own mark stays. In a corner the 3 by 3 block shrinks to
      // four cells.
      s->cells[i][0] = 0;
      s->cells[i][2] = 0;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int rr = r + dr, cc = col + dc;
          if (rr < 0 || rr >= s->rows || cc < 0 || cc >= s->width) continue;
          std::uint8_t* t = s->cells[base + rr * s->width + cc];
          if (t[0] != 0) continue;
          t[0] = 2;
          t[1] = 3;
          t[2] = 1;
          t[3] = 2;
        }
    }
}

void PlayerMove(Player* p) {
  Stage* s = p->stage;
  std::uint32_t direction = s->inputLocked == 1 ? 0 : CubistPlayerDirection(s->playerIndex);
  float speed = p->moveSpeed;
  if (p->state == 6) {
    direction = kPadDown;
    speed = 8.0f;
  }
  // Tested after the state 6 override, so a negative height offset holds back that forced walk
  // too.
  if (p->heightOffset < 0) direction = 0;
  float dx = 0, dz = 0;
  if (direction & kPadUp) dz = speed;
  if (direction & kPadDown) dz = -speed;
  if (direction & kPadRight) dx = speed;
  if (direction & kPadLeft) dx = -speed;
  // Diagonal steps are cut to 7/10 on each axis, so 12 becomes 8.4 and the total speed stays close
  // to that of a straight step.
  if (dx != 0 && dz != 0) {
    dx = dx * 7.0f / 10.0f;
    dz = dz * 7.0f / 10.0f;
  }
  if (dx != 0 || dz != 0) {
    // Facing from the direction table: DOWN 0, then a quarter turn per 90 degrees clockwise.
    if (dz < 0 && dx == 0) p->facing = 0;
    else if (dz < 0 && dx < 0) p->facing = kPi / 4;
    else if (dz == 0 && dx < 0) p->facing = kPi / 2;
    else if (dz > 0 && dx < 0) p->facing = 3 * kPi / 4;
    else if (dz > 0 && dx == 0) p->facing = kPi;
    else if (dz > 0 && dx > 0) p->facing = 5 * kPi / 4;
    else if (dz == 0 && dx > 0) p->facing = 3 * kPi / 2;
    else p->facing = 7 * kPi / 4;
  }
  int nx = int(p->x + dx), nz = int(p->z + dz);
  if (float(nx) <= s->xMin) nx = int(s->xMin + 1);
  const int front = std::int16_t(int(s->zFront + 1) - int(s->fallOffset));
  // The front edge stops only a player who is still behind it. If the edge has already moved past
  // the player, nz is left alone and the later test against the same edge starts the fall.
  if (nz < front && float(front) <= p->z) nz = front;
  if (float(nx) >= s->xMax) nx = int(s->xMax - 1);
  if (float(nz) >= s->zBack - 20) {
    // With back and front equal no platform is left, so the player falls. Otherwise the back edge
    // either starts state 6, while a section is rising, or stops the player at zBack - 21.
    if (s->zBack == s->zFront) {
      if (s->risenRows > 0) p->freeFall = 1;
      PlayerStartFall(p);
      return;
    }
    if (s->updateTasks[kTaskSectionRise].enable) p->state = 6;
    else nz = int(s->zBack - 20 - 1);
  }
  bool runOver = PlayerCubeCollision(p, dx, dz, &nx, &nz);
  // After being run over, the position and the state 1 set by PlayerRunOver must stay as they are,
  // so this whole block is skipped.
  if (!runOver) {
    if (float(nx) == p->x && float(nz) == p->z && p->state != 6) {
      const bool pressing =
          (float(nx) <= s->xMin + 5 && FacingIs(p->facing, kPi / 2, kPi / 4, 3 * kPi / 4)) ||
          (float(nx) >= s->xMax - 5 && FacingIs(p->facing, 3 * kPi / 2, 5 * kPi / 4, 7 * kPi / 4)) ||
          (float(nz) <= s->zFront + 5 && FacingIs(p->facing, 0, 7 * kPi / 4, kPi / 4)) ||
          (float(nz) >= s->zBack - 5 && s->risenRows == 0 && FacingIs(p->facing, kPi, 3 * kPi / 4, 5 * kPi / 4));
      p->state = pressing ? 5 : 4;
    } else if (float(nx) != p->x || float(nz) != p->z) {
      if (p->state != 0 && p->state != 6) p->state = 0;
    }
    const int frontAgain = std::int16_t(int(s->zFront + 1) - int(s->fallOffset));
    if (nz < frontAgain) {
      PlayerStartFall(p);
      return;
    }
    p->x = float(nx);
    p->z = float(nz);
  }
  CubeWave* w = s->wave;
  if (w->liveCount > 0) {
    if (CubistAccelerateHeld(s->playerIndex)) {
      if (w->accelerate == 0) w->accelerate = 1;
    } else if (w->accelerate == 1) {
      w->accelerate = 0;
    }
  }
  PlayerAccelerateCheck(p);
  if (!s->inputLocked) PlayerButtons(p);
}

void PlayerKnockStep(Player* p) {
  Stage* s = p->stage;
  ++p->stateFrames;
  PlayerButtons(p);
  if (p->state == 1) {
    // Cancels the increment above while the wave pauses, so the ten frames of state 1 count only
    // during rolls. State 2 then lasts 18 frames whatever the wave does.
    if (s->wave->phase == 1) --p->stateFrames;
    // Draw leaves exactly -0.1 when the player lands from a negative height offset. Jumping to
    // frame 10 moves on to state 2 in this same call, so this must come after the pause
    // correction.
    if (p->heightOffset == -0.1f) {
      p->stateFrames = 10;
      p->heightOffset = 0;
    }
    if (p->stateFrames >= 10) {
      p->stateFrames = 0;
      p->state = 2;
    }
  } else if (p->stateFrames >= 18) {
    p->state = 4;
  }
  if (p->z < s->zFront + 1 - s->fallOffset) PlayerStartFall(p);
}

void PlayerFallStep(Player* p) {
  Stage* s = p->stage;
  const bool timed = gApp && gApp->playMode == 2;
  if (p->y < 120000) {
    if (!timed) {
      if (p->y < 2000) {
        cubist_v3d_set_camera_mode(190);
      } else if (camera.cameraMode == 190) {
        camera.chase[0] = camera.chase[1] = camera.chase[2] = -800.0f;
        cubist_v3d_set_camera_mode(192);
      }
    }
    // y grows downwards. Free fall adds 50 a call, so from 0 it takes 40 calls to reach the camera
    // change at 2000; otherwise the height is taken from fallY.
    p->y = p->freeFall == 1 ? p->y + 50 : p->fallY;
  }
  if (p->y >= 120000) {
    if (timed) {
      if (playerCount == 1) p->y = -1.0f;
      // In playMode 2 the tasks stay enabled and state 7 makes PlayerStep do nothing more; in
      // other modes the step and draw tasks are switched off instead.
      p->state = 7;
    } else {
      s->updateTasks[kTaskPlayerStep].enable = 0;
      s->drawTasks[kDrawPlayer].enable = 0;
    }
    s->updateTasks[kTaskGameOverMove].enable = 1;
    s->gameOverPending = 1;
  }
  StageEndGame(s);
}

}  // namespace

void PlayerInit(Player* p) {
  p->markedCell = -1;
  p->heightOffset = 0;
  p->moveSpeed = walkFactor * 100 * 2;
  p->fallY = 0;
  p->freeFall = 0;
  p->state = 4;
}

void SetStart(Player* p) {
  Stage* s = p->stage;
  p->facing = kPi;
  camera.height = 250;
  camera.liftY = 0;
  camera.kickX = 0;
  camera.kickY = 0;
  p->x = 0;
  p->y = 0;
  if (gApp && gApp->playMode == 1) {
    // Every ten stage numbers share one entry: 37 picks entry 3, which is 8, and puts the player
    // at zBack - 950, the middle of row 9.
    const int t = kAttackStart[(chosenAttackStage / 10) % kAttackKinds];
    p->z = s->zBack - float(t * 100) - 150;
    camera.kickZ = float(t * 100);
    camera.panX = t * 100;
  } else {
    const int kind = std::min<int>(s->stageKind, kNormalKinds - 1);
    const int r = kStartRow[kind], k = kCameraKick[kind];
    // Here the distance is measured from the front edge: kind 0 has start row 10, giving zFront +
    // 850. Its camera value 9 gives kicks of 900 in z, 450 in x and 117 in y.
    p->z = s->zFront + float(r * 100) - 150;
    camera.kickZ = float(k * 100);
    camera.kickX = float(k * 100) * 0.5f;
    camera.kickY = float(k * 100 * 13 / 10 / 10);
    camera.panX = k * 100;
  }
  p->state = 4;
}

void PlayerStep(Player* p) {
  Stage* s = p->stage;
  // Found before the state is handled, so collisions and marks use the position at the start of
  // the frame. With width 4, column 2 of row 9 is cell 38.
  p->column = std::int16_t((p->x - s->xMin) / 100);
  p->row = std::int16_t((s->zBack - p->z) / 100);
  p->cell = std::int16_t(p->column + s->width * p->row);
  switch (p->state) {
    case 1: case 2: PlayerKnockStep(p); break;
    case 3: PlayerFallStep(p); break;
    case 7: break;
    default: PlayerMove(p); break;
  }
}

// Also advances heightOffset, so the timing depends on draw calls: state 6 sinks by 5 a call, and
// any other state climbs back by 20 until the landing hands over to PlayerRunOver.
void Draw(Player* p) {
  const int index = p->stage->playerIndex;
  cubist_v3d_player_pos(index, p->x, p->y, p->z);
  cubist_v3d_player_rot(index, p->facing);
  cubist_v3d_player_pose(index, kPoses[p->state & 7]);
  if (p->state == 6) {
    if (p->heightOffset >= -50) p->heightOffset -= 5;
    return;
  }
  if (p->heightOffset < 0) {
    if (p->heightOffset == -40.0f) title_player_se_play(1, index);
    p->heightOffset += 20;
    if (p->heightOffset >= 0) {
      p->heightOffset = -0.1f;
      PlayerRunOver(p);
    }
  }
}

void PlayerSetIdle(Player* p) { p->state = 4; }
void PlayerSetState(Player* p, int state) { p->state = std::uint8_t(state); }

void PlayerRunOver(Player* p) {
  title_player_se_play(2, p->stage->playerIndex);
  p->state = 1;
  p->stateFrames = 0;
  p->stage->wave->accelerate = 2;
}

void PlayerStartFall(Player* p) {
  Stage* s = p->stage;
  stageInPlay = 0;
  // With no rows left the player is turned to face the front and pushed one cell forward before
  // falling.
  if (s->rows == 0) {
    p->facing = 0;
    p->z -= 100;
    cubist_v3d_player_rot(s->playerIndex, p->facing);
  }
  p->state = 3;
  title_player_se_play(0, s->playerIndex);
  cubist_v3d_near_row_remove(s->playerIndex, 90);
}
