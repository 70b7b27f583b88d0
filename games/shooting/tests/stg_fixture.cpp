/*
 * Stands in for the drawing and sound side of the shooting game, recording the game's requests so
 * that a test can read them back. A model handle is an index into `models`; nothing here removes
 * an entry, so a released model keeps its last pose. A negative handle means the model could not
 * be made, and calls given one do nothing or answer 0. The fixture lends its world to the game by
 * pointer and deletes the game in the destructor's body, while that world still exists.
 */
#include "games/shooting/tests/stg_fixture.h"

#include <algorithm>

int FakeWorld::addModel(StgTemplate kind, int index) {
  if (missingTemplates) return -1;
  models.push_back({kind, index});
  return static_cast<int>(models.size()) - 1;
}

void FakeWorld::releaseModel(int model) {
  if (model >= 0) models[model].released = true;
}

void FakeWorld::setPose(int model, const float position[3], const float rotation[3]) {
  if (model < 0) return;
  std::copy(position, position + 3, models[model].position);
  std::copy(rotation, rotation + 3, models[model].rotation);
}

void FakeWorld::setAlpha(int model, float alpha) {
  if (model >= 0) models[model].alpha = alpha;
}

void FakeWorld::playMotion(int model, float, float, float speed, bool loop) {
  if (model < 0) return;
  models[model].speed = speed;
  models[model].looping = loop;
}

float FakeWorld::motionLength(int model) { return model < 0 ? 0 : 100; }

void FakeWorld::pauseMotion(int model, bool paused) {
  if (model >= 0) models[model].paused = paused;
}

// One row of nodes serves every formation. Mirroring negates x: node 1 lies at -7 + 1 = -6,
// mirrored at 6. The position is written even for a negative `enemy`, so an enemy without a model
// still moves; a false return leaves it untouched.
bool FakeWorld::placeOnNode(int enemy, int group, int node, bool mirrored, float position[3]) {
  if (group < 0 || node >= nodeCount) return false;
  position[0] = (nodeX0 + node) * (mirrored ? -1 : 1);
  position[1] = 0;
  position[2] = nodeZ;
  const float none[3] = {0, 0, 0};
  setPose(enemy, position, none);
  return true;
}

int FakeWorld::addExplosion(const float*) { return explosions++; }

// Ten pixels a unit around (240, 136), with z running up the screen and y ignored: x 2, z 4 gives
// (260, 96).
void FakeWorld::project(const float position[3], float screen[2]) {
  screen[0] = 240 + 10 * position[0];
  screen[1] = 136 - 10 * position[2];
}

void FakeWorld::sprite(const StgRect& destination, const StgRect& source, float alpha) {
  sprites.push_back({destination, source, alpha});
}

// The requested range is ignored; counting the calls lets a test see when a draw was made.
std::uint32_t FakeWorld::random(int) {
  ++randomCalls;
  return randomValue;
}

std::vector<FakeSprite> FakeWorld::Row(float top, float height) const {
  std::vector<FakeSprite> row;
  for (const FakeSprite& s : sprites) {
    if (s.destination.y == top && s.destination.h == height) row.push_back(s);
  }
  std::sort(row.begin(), row.end(),
            [](const FakeSprite& a, const FakeSprite& b) { return a.destination.x < b.destination.x; });
  return row;
}

int FakeWorld::Count(int se) const { return static_cast<int>(std::count(ses.begin(), ses.end(), se)); }

StgFixture::StgFixture(int twoPlayers, int timeLimit, StgWeekKeys keys) {
  weekKeys = keys;
  stgBestRecords = {};
  game = new TStgGame(&world, twoPlayers, timeLimit, 2007u * 65536 + 4 * 256 + 4);
  game->Step((const StgPad[2]){{0, 0}, {0, 0}});  // the reset
}

StgFixture::~StgFixture() { delete game; }

// `pressed0` is repeated on every frame, so a single tap needs a call with `frames` 1.
int StgFixture::Run(int frames, std::uint32_t held0, std::uint32_t pressed0, std::uint32_t held1) {
  const StgPad pads[2] = {{held0, pressed0}, {held1, 0}};
  int result = 1;
  for (int i = 0; i < frames; ++i) result = game->Step(pads);
  return result;
}

void StgFixture::RunToPlay() {
  while (game->state != STG_PLAY) Run(1);
}
