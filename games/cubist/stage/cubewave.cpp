// The cube wave: the question's cubes rolling a row at a time towards the player, the captures
// during the pauses, the cubes falling off the front; the stage's mark operations and task lists.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Pause frames between rolls, then the roll's angle per frame. A quarter turn at the first speed
// takes about (pi / 2) / (2 * pi / 100) = 25 frames, at the last about 3.
constexpr CubeSpeedEntry kSpeeds[4] = {
    {25, 2 * kPi / 100}, {15, kPi / 30}, {10, kPi / 10}, {7, kPi / 6}};
constexpr CubeSpeedEntry kReplaySpeeds[4] = {
    {15, 2 * kPi / 100}, {10, kPi / 30}, {7, kPi / 10}, {7, kPi / 6}};

// The cells of the question area: firstCell onward, width x rows.
template <typename F>
void ForMarks(Stage* s, F f) {
  // Held to the 1000 cells of the stage: a first cell of 900 with 5 by 30 cells would end at 1050
  // and stops at 1000.
  const int end = std::min(1000, s->firstCell + s->width * s->rows);
  for (int i = std::max<int>(0, s->firstCell); i < end; ++i) f(s->cells[i]);
}

// c[1] keeps its value; CaptureCheck reads it only while c[0] is 2.
void ClearCell(std::uint8_t* c) {
  c[0] = 0;
  c[2] = 0;
  c[3] = 0;
}

// A cell at 2 captures the cube on it; at 5 it has been used and captures nothing more.
bool DetonatedOrSpent(const std::uint8_t* c) { return c[0] == 2 || c[0] == 5; }

// The capture check of a pause; true when a cube was captured.
bool CaptureCheck(CubeWave* w) {
  Stage* s = w->stage;
  // In this mode, once every cube left is a forbidden one, they are all taken without marks. That
  // branch gives no points and no penalty and leaves cleanWave as it is. The flag stays set until
  // the next wave starts.
  if (gApp && gApp->playMode == 2 && w->liveCount == w->forbiddenRemaining && w->liveCount != 0) {
    w->onlyForbidden = 1;
  }
  int points = 0, forbidden = 0;
  bool captured = false;
  for (int i = 0; i < w->cubeCount; ++i) {
    Cube& cube = w->cubes[i];
    const int row = i / w->width, column = i % w->width;
    // Slots never move in the array; firstRowCell grows by one row per roll instead. With width 4
    // and two rolls done it is 8, so slot 5 (row 1, column 1) lies over firstCell + 8 + 4 + 1.
    const int index = s->firstCell + w->firstRowCell + row * w->width + column;
    if (index < 0 || index >= 1000) continue;
    std::uint8_t* cell = s->cells[index];
    bool take = false;
    if (w->onlyForbidden == 1 && cube.present == 2 && cube.state == 1) {
      take = true;
    } else if (cell[0] == 2 && cube.present == 2 && cube.state == 1 && cube.kind != 3) {
      take = true;
      const bool blast = cell[1] == 3;
      if (cube.kind == kAdvantageCube) {
        --w->normalRemaining;
        points += blast ? 400 : 200;
        // State 3 is passed over by StageSpendMarks below and by the clearing functions, which
        // look for 2 or 5, so this cell outlives the check.
        cell[0] = 3;
        cell[2] = 16;
      } else if (cube.kind == kNormalCube) {
        --w->normalRemaining;
        points += blast ? 200 : 100;
        cell[0] = 5;
        cell[2] = 0;
        cell[3] = 0;
      } else {
        w->cleanWave = 0;
        --w->forbiddenRemaining;
        ++forbidden;
        cell[0] = 5;
      }
    }
    if (!take) continue;
    captured = true;
    // Turns count from the first capture; CubeWaveStep adds the later ones.
    if (w->turns == 0) w->turns = 1;
    ++w->captured;
    w->counter = std::int16_t(-w->pauseFrames);
    cube.state = 3;
    cube.counter = 0;
  }
  // Runs after the loop so that every cube has met the marks first. It also spends marks that
  // caught nothing: a detonated cell works for one check only.
  StageSpendMarks(s);
  s->forbiddenPenalty += forbidden;
  s->score += std::uint32_t(points);
  return captured;
}

// Slots whose cube left the wave while it was the nearest to the camera in its column. Once the
// near-row group is rebuilt, the cubes beside and behind each join it: they are the nearest now,
// and the group keeps the row in front of the player translucent.
struct NearestLeft {
  // One entry for each possible cube; a pass over the wave adds a slot at most once.
  int slots[100];
  int count = 0;
  void Add(int slot) { slots[count++] = slot; }
  void JoinNeighbours(int p) const {
    for (int i = 0; i < count; ++i) cubist_v3d_near_row_add_neighbours(slots[i], p);
  }
};

// The table covers three players and 90 slots; a slot from 90 on counts as no member.
bool NearRowMember(int p, int slot) { return p >= 0 && p < 3 && slot >= 0 && slot < 90 && nearRowMember[p][slot]; }

void RemoveCaptured(CubeWave* w) {
  int firstRow = -1, lastRow = -1;
  const int p = w->stage->playerIndex;
  NearestLeft left;
  cubist_v3d_near_row_clear(p);
  for (int i = 0; i < w->cubeCount; ++i) {
    Cube& cube = w->cubes[i];
    if (cube.present != 2) continue;
    if (cube.state == 3) {
      --w->liveCount;
      cube.counter = 0;
      cube.present = 0;
      if (!w->onlyForbidden) cubist_v3d_cube_efe_remove(p, i);
      if (NearRowMember(p, i)) left.Add(i);
      cubist_v3d_cube_remove(p, i);
      continue;
    }
    if (cube.state == 1) cube.counter = 0;
    const int row = i / w->width;
    if (firstRow < 0) firstRow = row;
    lastRow = row;
  }
  // The span from the first to the last occupied row, empty rows between included: cubes left in
  // rows 1 and 3 give 3.
  w->stage->waveRows = firstRow < 0 ? 0 : lastRow - firstRow + 1;
  cubist_v3d_near_row_rebuild(p);
  left.JoinNeighbours(p);
}

void FallOff(CubeWave* w, Cube& cube) {
  // Keeps a cube from being counted twice, as the counts below belong to the moment it starts to
  // fall.
  if (cube.state == 2) return;
  cube.state = 2;
  cube.dropFlag = 0;
  // A forbidden cube may fall without cost, except while accelerate is 2, when it counts as
  // escaped and spoils the clean wave. Its own remaining count drops later, when it is out of
  // sight.
  if (cube.kind == kForbiddenCube && w->accelerate != 2) return;
  if (cube.kind != kForbiddenCube) --w->normalRemaining;
  w->cleanWave = 0;
  ++w->stage->escapedCubes;
}

void CubeStates(CubeWave* w) {
  Stage* s = w->stage;
  bool groupCleared = false;
  NearestLeft left;  // a cube falls off the front, where it was the nearest of its column
  for (int i = 0; i < w->cubeCount; ++i) {
    Cube& cube = w->cubes[i];
    if (cube.present != 2) continue;
    switch (cube.state) {
      case 0:
        cube.roll[0] = w->angle;
        if (cube.z < s->zFront) {
          FallOff(w, cube);
        } else if (w->angle == 0) {
          cube.counter = 0;
          cube.z -= 100;
          cube.phase = (cube.phase + 1) % 4;
          cube.state = 1;
        }
        break;
      case 1:
        cube.roll[0] = w->angle;
        if (cube.z < s->zFront) FallOff(w, cube);
        else if (w->phase == 0) cube.state = 0;
        break;
      case 2:
        // y is 0 only in the first falling frame, so the cue is asked for once.
        if (cube.y == 0) title_se_play(cube.kind == kForbiddenCube ? 11 : 10, s->playerIndex);
        // The fall gets faster: from a counter of 0 the steps are 48, 56, 64, and y passes 5000 in
        // the 31st frame.
        cube.y += float(cube.counter * 8 + 48);
        // Once the game has a result, falling cubes go at once.
        if (gameResult != 0) cube.y += 100000;
        ++cube.counter;
        if (cube.y > 5000) {
          cube.present = 0;
          // The first cube to leave in a frame empties the near-row group; it is rebuilt after.
          if (!groupCleared) cubist_v3d_near_row_clear(s->playerIndex);
          groupCleared = true;
          cubist_v3d_cube_remove(s->playerIndex, i);
          left.Add(i);
          // liveCount includes cubes still falling, while normalRemaining already dropped in
          // FallOff.
          --w->liveCount;
          if (cube.kind == kForbiddenCube) --w->forbiddenRemaining;
        }
        break;
      case 3:
        ++cube.counter;
        cube.scale[1] -= 1.0f / 90;
        break;
      default: break;
    }
  }
  if (groupCleared) cubist_v3d_near_row_rebuild(s->playerIndex);
  left.JoinNeighbours(s->playerIndex);
}

}  // namespace

// ---- Task lists -----------------------------------------------------------------------------------

void CArray::Attach(void* buffer, int count, int stride) {
  // Only points at the caller's buffer: it must outlive the list, and its contents are not cleared
  // here.
  begin_ = static_cast<std::uint8_t*>(buffer);
  stride_ = stride;
  end_ = begin_ + count * stride;
}

void CListHeader::ClearAll() {
  // A task is in use while its first four bytes are not zero; the rest of a freed task keeps its
  // old data.
  for (std::uint8_t* p = begin_; p < end_; p += stride_) std::memset(p, 0, 4);
}

void* CListHeader::NextUsed(void* after) {
  // Null starts at the first task, anything else continues behind it. The search goes by address,
  // so ReleaseAll may free a task and still step on from it.
  std::uint8_t* p = after ? static_cast<std::uint8_t*>(after) + stride_ : begin_;
  for (; p < end_; p += stride_) {
    std::int32_t word;
    std::memcpy(&word, p, 4);
    if (word != 0) return p;
  }
  return nullptr;
}

void CListHeader::ReleaseAll() {
  for (void* p = NextUsed(nullptr); p; p = NextUsed(p)) std::memset(p, 0, 4);
}

// ---- Marks ----------------------------------------------------------------------------------------

void StageClearOldMarks(Stage* s) {
  ForMarks(s, [](std::uint8_t* c) {
    if (DetonatedOrSpent(c) && c[2] > 15) ClearCell(c);
  });
}

void StageClearFlaggedMarks(Stage* s, int flags) {
  ForMarks(s, [flags](std::uint8_t* c) {
    // One shared bit is enough for a match.
    if (DetonatedOrSpent(c) && (c[3] & flags)) ClearCell(c);
  });
}

void StageClearSpentMarks(Stage* s) {
  ForMarks(s, [](std::uint8_t* c) {
    if (c[0] == 5) ClearCell(c);
  });
}

void StageSpendMarks(Stage* s) {
  ForMarks(s, [](std::uint8_t* c) {
    if (c[0] == 2) c[0] = 5;
  });
}

// ---- Wave -----------------------------------------------------------------------------------------

void CubeWaveReset(CubeWave* wave, Stage* stage) {
  std::memset(wave, 0, sizeof *wave);
  // Must follow the memset, which wipes the pointer as well.
  wave->stage = stage;
  for (int i = 0; i < 100; ++i) wave->cubes[i].index = i;
}

void CubeWaveSetSpeed(CubeWave* wave, int speed) {
  // Only noted here; the running wave keeps its pace until CubeWaveApplySpeed, which CubeWaveStart
  // also calls.
  if (wave) wave->speed = speed;
}

const CubeSpeedEntry& CubeWaveSpeedEntry(const CubeWave* wave) {
  // The mask keeps the index within the four entries: a speed of 5 uses entry 1.
  return (demoMode == 1 ? kReplaySpeeds : kSpeeds)[wave->speed & 3];
}

void CubeWaveApplySpeed(CubeWave* wave) {
  const CubeSpeedEntry& e = CubeWaveSpeedEntry(wave);
  wave->pauseFrames = e.pauseFrames;
  wave->rollSpeed = e.rollSpeed;
}

// Needs the stage pointer from CubeWaveReset and a speed already chosen. The wave begins in the
// pause phase, so marks can capture before the first roll.
void CubeWaveStart(CubeWave* w) {
  Stage* s = w->stage;
  const Question& q = gApp && gApp->playMode == 1 ? static_cast<const Question&>(s->attackReader) : s->question;
  w->turns = 0;
  w->standard = q.standard;
  w->rowsRolled = 0;
  w->firstRowCell = 0;
  w->width = q.width;
  w->depth = q.depth;
  w->normalRemaining = w->forbiddenRemaining = 0;
  w->angle = 0;
  w->cubeCount = std::int16_t(std::min(100, q.width * q.depth));
  w->liveCount = std::uint8_t(w->cubeCount);
  w->rollY = w->rollZ = 0;
  CubeWaveApplySpeed(w);
  w->cleanWave = 1;
  w->phase = 1;
  w->capturing = 0;
  w->counter = 0;
  w->accelerate = 0;
  w->captured = 0;
  w->onlyForbidden = 0;
  int i = 0;
  // Row 0 is the farthest back and each further row lies 100 nearer the front, the same order in
  // which the cells are numbered.
  float z = s->zBack - 100;
  for (int row = 0; row < w->depth; ++row, z -= 100) {
    int column = 0;
    for (float x = s->xMin; x < s->xMax && column < w->width; x += 100, ++column, ++i) {
      Cube& c = w->cubes[i];
      c = Cube{};
      c.index = i;
      c.kind = q.grid[i];
      c.x = x;
      c.z = z;
      c.present = 2;
      c.state = 1;
      c.scale[0] = c.scale[1] = c.scale[2] = 1.0f;
      // Picks one of 16 patterns in a 4 by 4 repeat, shifted by the risen rows. Column 5, row 2
      // with 3 risen rows gives 6 % 4 + (5 % 4) * 4 = 6.
      c.pattern = ((column + 1) % 4 + ((row + s->risenRows) % 4) * 4) % 16;
      if (c.kind == kForbiddenCube) ++w->forbiddenRemaining;
      else ++w->normalRemaining;
    }
  }
}

void CubeWaveStep(CubeWave* w) {
  Stage* s = w->stage;
  if (w->phase == 0) {
    float step = w->rollSpeed;
    if (w->accelerate) {
      // The frame's count comes first: a roll's first frame counts 1.
      ++w->counter;
      // An accelerated roll from angle 0 jumps to pi / 4 in its first frame, holds there for
      // counts 2 and 3, and finishes at count 4. A roll already past pi / 4 when acceleration
      // starts goes on in steps of pi / 6.
      if (w->angle > kPi / 4) step = kPi / 6;
      else step = (kPi / 4 - w->angle) + (w->counter < 4 ? 0 : kPi / 4);
    }
    w->angle += step;
    const float root2 = std::sqrt(2.0f);
    // The offset of a cube of side 100 turning about its edge: both parts are 0 at angle 0, and at
    // pi / 2 rollY is 100 and rollZ 0 again.
    w->rollY = 50 - std::cos(w->angle + kPi / 4) * 50 * root2;
    w->rollZ = std::sin(w->angle + kPi / 4) * 50 * root2 - 50;
    if (w->angle >= kPi / 2) {
      bool onPlatform = false;
      for (int i = 0; i < w->cubeCount; ++i) {
        const Cube& c = w->cubes[i];
        // z still holds the place before this roll, because CubeStates moves the cubes below;
        // hence the 100 taken off. The landing cue stays silent when no cube would remain on the
        // platform.
        if (c.present == 2 && c.state != 2 && c.z - 100 >= s->zFront) onPlatform = true;
      }
      if (onPlatform) title_se_play(6, s->playerIndex);
      w->turnAngle += kPi / 2;
      if (w->turnAngle >= 270.7854f) w->turnAngle = 0;
      w->angle = 0;
      ++w->rowsRolled;
      // Keeps CaptureCheck's slots over the right cells after the move.
      w->firstRowCell = std::int16_t(w->firstRowCell + w->width);
      w->phase = 1;
      w->rollY = w->rollZ = 0;
      w->counter = 0;
      if (w->turns > 0 && w->normalRemaining > 0) ++w->turns;
    }
  } else {
    // Checked in every pause frame, also while a capture runs; another capture then sets the
    // counter back and prolongs the wait.
    if (CaptureCheck(w)) {
      w->capturing = 1;
      w->counter = std::int16_t(w->pauseFrames);
    }
    if (w->capturing) {
      // The count starts at pauseFrames, so with 25 and a limit of 100 the cubes are removed in
      // the 77th frame, the capture's own included. The pause then starts over from 0.
      if (w->counter > (demoMode == 1 ? 70 : 100)) {
        w->capturing = 0;
        RemoveCaptured(w);
        w->counter = 0;
      } else {
        ++w->counter;
      }
    } else if (w->counter >= w->pauseFrames) {
      w->phase = 0;
      StageClearOldMarks(s);
      w->counter = 0;
    } else {
      ++w->counter;
      // Cuts an accelerated pause short: the third count jumps to the full length and the next
      // frame starts the roll.
      if (w->accelerate && w->counter >= 3) w->counter = std::int16_t(w->pauseFrames);
    }
  }
  // Last, so that the cubes act on this frame's angle and phase.
  CubeStates(w);
}

void CubeWaveDraw(CubeWave* w) {
  for (int i = 0; i < w->cubeCount; ++i) {
    Cube& c = w->cubes[i];
    if (c.present != 2 || c.state != 3) continue;
    // Cubes captured together reach this count together. As one cue starts per frame, the lowest
    // slot among them decides which of the two sounds.
    if (c.counter == captureFinishFrame) {
      StageClearSpentMarks(w->stage);
      title_se_play(c.kind == kForbiddenCube || w->onlyForbidden ? 8 : 7, w->stage->playerIndex);
    }
  }
  cubist_v3d_wave_draw(w);
}
