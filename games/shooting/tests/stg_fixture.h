// A recording world for the shooting rules: models with pose, alpha and motion, sprites, sounds,
// black fills, scripted random numbers and formation nodes at fixed places.
#pragma once

#include <cstdint>
#include <vector>

#include "games/shooting/play/stg_game.h"

struct FakeModel {
  StgTemplate kind;
  int index;
  float position[3] = {};
  float rotation[3] = {};
  float alpha = 1;
  bool released = false;
  bool looping = false, paused = false;
  float speed = 0;
};

struct FakeSprite {
  StgRect destination, source;
  float alpha;
};

class FakeWorld : public StgWorld {
 public:
  int addModel(StgTemplate kind, int index) override;
  void releaseModel(int model) override;
  void setPose(int model, const float position[3], const float rotation[3]) override;
  void setAlpha(int model, float alpha) override;
  void playMotion(int model, float from, float to, float speed, bool loop) override;
  float motionLength(int model) override;
  void pauseMotion(int model, bool paused) override;
  bool placeOnNode(int enemy, int group, int node, bool mirrored, float position[3]) override;
  void setEnemyStrength(int strength) override { this->strength = strength; }
  int addExplosion(const float position[3]) override;
  void pauseExplosion(int, bool paused) override { explosionsPaused = paused; }
  void releaseExplosion(int) override { ++explosionsReleased; }
  void project(const float position[3], float screen[2]) override;
  void sprite(const StgRect& destination, const StgRect& source, float alpha) override;
  void fillBlack(float alpha) override { blacks.push_back(alpha); }
  void playSe(int index) override { ses.push_back(index); }
  void playBgm() override { ++bgmStarts; }
  void stopBgm() override { ++bgmStops; }
  std::uint32_t random(int n) override;
  void saveRecords() override { ++saves; }

  // Sprites whose destination lies at y `top` (with height h), ordered by x.
  std::vector<FakeSprite> Row(float top, float height) const;
  int Count(int se) const;

  std::vector<FakeModel> models;
  std::vector<FakeSprite> sprites;
  std::vector<float> blacks;
  std::vector<int> ses;
  int randomCalls = 0;
  std::uint32_t randomValue = 99;  // 99: no enemy ever fires
  int strength = 0, bgmStarts = 0, bgmStops = 0, saves = 0;
  int explosions = 0, explosionsReleased = 0;
  bool explosionsPaused = false;
  bool missingTemplates = false;  // every addModel fails, as with no data on the disc
  // Nodes of every formation: node n at (nodeX0 + n, 0, nodeZ); nodes 1 .. nodeCount - 1 exist.
  float nodeX0 = -7, nodeZ = 4;
  int nodeCount = 13;
};

// A game with the world above; weekKeys are set before the run starts.
struct StgFixture {
  explicit StgFixture(int twoPlayers = 0, int timeLimit = 0, StgWeekKeys keys = {0, 6, 0});
  ~StgFixture();
  // Steps the game `frames` times with the same pads; returns the last step's result.
  int Run(int frames, std::uint32_t held0 = 0, std::uint32_t pressed0 = 0, std::uint32_t held1 = 0);
  // Runs from the reset until play starts (the fade-in and both telops).
  void RunToPlay();
  FakeWorld world;
  TStgGame* game;
};
