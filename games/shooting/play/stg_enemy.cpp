// The enemy manager: the week's fifteen waves of twelve enemies on their formation paths, their
// fire at the nearest ship, the kills and the pause between waves.
#include <cmath>

#include "games/framework/app/fwlog.h"
#include "games/shooting/play/stg_game.h"

namespace {
// The square of 1.4, compared with a squared distance to spare the root.
constexpr float kTouchDistanceSq = 1.96f;
constexpr int kDyingFrames = 5;
}  // namespace

void SetTableKey(StgEnemyManager* manager) {
  // key1 selects the formations, key2 the strengths, and a key3 of 1 mirrors the paths.
  manager->tableKeys = weekKeys;
  fwLog("key1 = %d, key2 = %d, key3 = %d\n", weekKeys.key1, weekKeys.key2, weekKeys.key3);
}

// ---- Enemies ------------------------------------------------------------------------------------
void StgEnemy::Spawn(StgWorld* world, int newKind, int newHp, int newGroup, int newNode) {
  // Hidden enemies keep their model, so one of the same kind only needs its alpha restored.
  if (newKind != kind) {
    ReleaseModel(world);
    model = world->addModel(StgTemplate::Enemy, newKind);
    kind = newKind;
  }
  world->setAlpha(model, 1);
  // hp counts down with the hits, while strength keeps the starting value for the choice of sound
  // when the enemy falls.
  hp = strength = newHp;
  group = newGroup;
  node = newNode;
  // States: 0 hidden, 1 spawned, 2 seen away from the origin, 3 dying.
  state = 1;
  age = 0;
}

void StgEnemy::Hide(StgWorld* world) {
  state = 0;
  world->setAlpha(model, 0);
}

void StgEnemy::ReleaseModel(StgWorld* world) {
  world->releaseModel(model);
  model = -1;
  // No kind matches -1, so the next Spawn attaches a model again.
  kind = -1;
}

// ---- The manager --------------------------------------------------------------------------------
StgEnemyManager::StgEnemyManager(StgWorld* world) : world_(world) {
  SetTableKey(this);
  for (int g = 0; g < kEnemies; ++g) {
    groupFormation[g] = -1;
    groupLife[g] = 0;
    groupModels[g] = -1;
  }
  for (StgShot*& shell : shells) shell = new StgShot(world_, 2);
  world_->setEnemyStrength(1);
  // Holds the strength last given to the world, less one; NextWave compares with it to skip a
  // repeated call.
  lightIndex = 0;
}

StgEnemyManager::~StgEnemyManager() {
  for (int g = 0; g < kEnemies; ++g) world_->releaseModel(groupModels[g]);
  for (StgEnemy& e : enemy) e.ReleaseModel(world_);
  for (StgShot* shell : shells) delete shell;
  lightIndex = -1;
}

void StgEnemyManager::StopGroupMotions() {
  for (int g = 0; g < kEnemies; ++g) {
    if (groupModels[g] >= 0) world_->playMotion(groupModels[g], 0, 0, 1, false);
  }
}

void StgEnemyManager::Reset() {
  // One before the first wave, so that NextWave starts at 0. Until it is called, state 0 keeps
  // Update from starting any group.
  wave = -1;
  state = timer = remaining = perGroup = groups = launched = level = 0;
  paused = 0;
  StopGroupMotions();
  for (StgEnemy& e : enemy) e.Hide(world_);
  for (StgShot* shell : shells) shell->Clear();
}

void StgEnemyManager::NextWave() {
  state = 1;
  // After the last wave the table starts over.
  wave = wave + 1 > kWaves - 1 ? 0 : wave + 1;
  const int f = stgFormation(tableKeys.key1, wave), s = stgStrength(tableKeys.key2, wave);
  if (s - 1 != lightIndex) {
    world_->setEnemyStrength(s);
    lightIndex = s - 1;
  }
  groups = stgFormationGroups(f);
  remaining = kEnemies;
  timer = 0;
  launched = 0;
  // Four groups give 12 / 4 = 3 enemies each, and group 2 then owns enemies 6 to 8.
  perGroup = kEnemies / groups;
  // Level and speed are fixed here for the whole wave, however long it lasts.
  level = stgLevel(stgGame ? stgGame->ElapsedFrames() : 0);
  speed = stgLevelRule(level).speed;
}

void StgEnemyManager::StartGroup() {
  const int g = launched;
  const int f = stgFormation(tableKeys.key1, wave), s = stgStrength(tableKeys.key2, wave);
  // Formations count from 1 and their models from 0. The attached model is kept if the slot
  // already has the right one.
  if (groupFormation[g] != f - 1) {
    world_->releaseModel(groupModels[g]);
    groupModels[g] = world_->addModel(StgTemplate::Formation, f - 1);
    groupFormation[g] = f - 1;
  }
  // Set at every start, so that keys taken after the model was attached still mirror it.
  const float origin[3] = {0, 0, 0};
  const float turn[3] = {0, 0, tableKeys.key3 == 1 ? static_cast<float>(M_PI) : 0.0f};
  world_->setPose(groupModels[g], origin, turn);
  world_->playMotion(groupModels[g], 0, world_->motionLength(groupModels[g]), speed, false);
  // The group's life in frames: a path of 120 at speed 1.5 lasts 80. It must match the motion's
  // speed, or enemies would vanish early or linger.
  groupLife[g] = static_cast<int>(stgPathLength(f) / speed);
  // Node 0 is the formation's root, so the enemies ride nodes 1 and up.
  for (int i = 0; i < perGroup; ++i) enemy[g * perGroup + i].Spawn(world_, f - 1, s, g, i + 1);
  // Counted as groups start, so the hit ratio leaves out enemies that never came.
  if (stgGame) stgGame->enemiesAppeared += perGroup;
  ++launched;
  timer = stgGroupInterval(speed);
}

int StgEnemyManager::Update() {
  if (paused) return 1;
  if (state == 1) {
    if (timer > 0) {
      --timer;
    } else if (launched < groups) {
      StartGroup();
    }
    // A life of 0 hides the group once and becomes -1, which marks it as finished.
    for (int g = 0; g < launched; ++g) {
      if (groupLife[g] > 0) {
        --groupLife[g];
      } else if (groupLife[g] == 0) {
        groupLife[g] = -1;
        for (int i = 0; i < perGroup; ++i) enemy[g * perGroup + i].Hide(world_);
      }
    }
    // The groups share one length and start in turn, so the last one to start also ends last. The
    // wave is then over even if enemies escaped.
    if (launched == groups && groups > 0 && groupLife[groups - 1] == -1) {
      state = 2;
      timer = kWavePauseFrames;
    }
  } else if (state == 2) {
    if (--timer < 0) NextWave();
  }
  // Runs in the pause between waves too, so dying enemies fade and shells fly on.
  for (StgEnemy& e : enemy) UpdateEnemy(e);
  for (StgShot* shell : shells) shell->Update();
  return 1;
}

void StgEnemyManager::UpdateEnemy(StgEnemy& e) {
  // For a dying enemy age counts down from 5: alpha 0.8, 0.6 and so on to 0, then the sixth call
  // hides it.
  if (e.state == 3) {
    if (--e.age < 0) {
      e.Hide(world_);
      e.age = 0;
    } else {
      world_->setAlpha(e.model, static_cast<float>(e.age) / kDyingFrames);
    }
    return;
  }
  if (e.state != 1 && e.state != 2) return;
  float at[3];
  // If the node gives no place, the enemy keeps its last position.
  if (world_->placeOnNode(e.model, groupModels[e.group], e.node, tableKeys.key3 == 1, at)) {
    for (int i = 0; i < 3; ++i) e.position[i] = at[i];
  }
  if (e.state == 1 && (e.position[0] != 0 || e.position[2] != 0)) e.state = 2;
  // A chance of 30 fires on draws 0 to 29. Age is compared before it advances, so a fresh enemy is
  // tested at 0.
  const StgLevelRule& rule = stgLevelRule(level);
  // The draw happens only at the two firing ages, so both consoles draw the same numbers.
  if ((e.age == rule.firstShot || e.age == rule.secondShot) &&
      static_cast<int>(world_->random(100)) < rule.chance) {
    FireAtNearest(e);
  }
  ++e.age;
  for (int p = 0; stgGame && p < 2; ++p) {
    StgPlayer* ship = stgGame->players[p];
    if (!ship || !ship->IsTargetable(true)) continue;
    const float dx = e.position[0] - ship->position[0], dz = e.position[2] - ship->position[2];
    if (dx * dx + dz * dz < kTouchDistanceSq) ship->Hit();
  }
}

void StgEnemyManager::FireAtNearest(const StgEnemy& e) {
  // With no ship to aim at, the shell is still fired, at angle 0. At equal distance the first ship
  // is kept.
  int angle = 0;
  float best = INFINITY;
  for (int p = 0; stgGame && p < 2; ++p) {
    const StgPlayer* ship = stgGame->players[p];
    if (!ship || !ship->IsTargetable(false)) continue;
    const float dx = e.position[0] - ship->position[0], dz = e.position[2] - ship->position[2];
    if (dx * dx + dz * dz < best) {
      best = dx * dx + dz * dz;
      angle = stgAimAngle(dx, dz);
    }
  }
  Shoot(e.position, angle);
}

void StgEnemyManager::Shoot(const float position[3], int angle) {
  for (StgShot* shell : shells) {
    // The first shell that accepts the launch is used; if none does, the shot is dropped.
    if (shell->Launch(position, angle)) return;
  }
  fwLog("enemy have no shell.\n");
}

void StgEnemyManager::HitEnemy(int index, int ship) {
  StgEnemy& e = enemy[index];
  // Pass only an enemy that is still flying: its state is not checked here, and a second kill
  // would lower `remaining` again.
  if (--e.hp > 0) {
    world_->playSe(kSeEnemyHurt);
    return;
  }
  // Strengths 1, 2 and 3 have a sound each; values outside that range use the nearest.
  world_->playSe(kSeEnemyDown1 + (e.strength < 1 ? 0 : e.strength > 3 ? 2 : e.strength - 1));
  e.age = kDyingFrames;
  e.state = 3;
  // Only kills lower `remaining`, so one escaped enemy is enough to miss the clear and its bonus.
  const bool cleared = --remaining <= 0;
  if (stgGame) stgGame->AddHit(e.position, ship, cleared);
  if (!cleared) return;
  world_->playSe(kSeWaveClear);
  for (int g = 0; g < kEnemies; ++g) groupLife[g] = 0;
  StopGroupMotions();
  // A clear starts the pause at once instead of waiting for the paths to end.
  timer = kWavePauseFrames;
  state = 2;
}

void StgEnemyManager::SetPaused(bool pause) {
  paused = pause ? 1 : 0;
  // Update stands still by itself when paused; the formation motions are stopped as well, so that
  // they stay in step with groupLife.
  for (int g = 0; g < kEnemies; ++g) world_->pauseMotion(groupModels[g], pause);
}
