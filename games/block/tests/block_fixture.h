// What the block tests share: a host that records what the game asks of the world (sounds,
// models, sprites, texts, saves) and answers the generator and the pad from the test, and a
// fixture that starts a game under chosen settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "games/block/block_game.h"

struct RecordedModel {
  int id;
  float x = 0, y = 0, z = 0, yaw = 0, alpha = 1;
  bool paused = false;
};
struct RecordedMotion {
  int model, motion, how;
};
struct RecordedSprite {
  int layer;
  float x, y, w, h, u, v, uw, vh, alpha;
};

class RecordingHost : public KdHost {
 public:
  std::deque<int> rand;  // answers in order; 0 once they run out
  std::uint32_t held = 0, pressed = 0;
  std::vector<int> se, bgm;
  int stopAllSe = 0;
  std::map<int, RecordedModel> models;  // live models by handle
  std::vector<RecordedMotion> motions;
  std::vector<float> paddleLight[2];
  float eye[3] = {}, rx = 0, ry = 0;
  std::vector<float> fades;
  std::vector<RecordedSprite> sprites;
  std::vector<std::string> texts, buttons;
  int saves = 0;
  std::vector<std::string> trace;
  std::vector<int> missing;  // model ids the world lacks

  int Rand(int n) override;
  std::uint32_t Held() override { return held; }
  std::uint32_t Pressed() override { return pressed; }
  void Se(int index) override { se.push_back(index); }
  void Bgm(int index) override { bgm.push_back(index); }
  void StopAllSe() override { ++stopAllSe; }
  int AddModel(int id) override;
  void RemoveModel(int model) override { models.erase(model); }
  void Place(int model, float x, float y, float z, float yaw) override;
  void Alpha(int model, float alpha) override;
  void Motion(int model, int motion, int how) override;
  void Pause(int model, bool paused) override;
  void PaddleLight(int player, float ambient) override { paddleLight[player].push_back(ambient); }
  void Camera(const float e[3], float x, float y) override;
  void WorldFrame() override {}
  void Fade(float alpha) override { fades.push_back(alpha); }
  void Sprite(int layer, float x, float y, float w, float h, float u, float v, float uw, float vh, float a) override {
    sprites.push_back({layer, x, y, w, h, u, v, uw, vh, a});
  }
  void Text(const char* utf8, float, float, float, float) override { texts.emplace_back(utf8); }
  void Button(const char* utf8, float, float, float, float, bool selected, float) override {
    buttons.push_back(std::string(selected ? "*" : "") + utf8);
  }
  int SaveRanking() override { return ++saves, 0; }
  void Trace(const char* line) override { trace.emplace_back(line); }

  int CountOf(int id) const;
  bool SeSince(std::size_t from, int index) const;

 private:
  int next_ = 1;
};

class BlockTest : public ::testing::Test {
 protected:
  void TearDown() override;
  // A new game, its first stage set up (lives given).
  TKdGame& Start(int mode, KdSettings settings = {});
  // A game at KD_PLAY with an empty field and both balls held.
  TKdGame& Playing(int mode, KdSettings settings = {});
  // Steps the game until the state is reached (at most `limit` frames); the frames stepped.
  int StepUntil(int state, int limit = 2000);
  void Frames(int n);
  void Press(std::uint32_t pressed, std::uint32_t held = 0);
  TBlock* Block(int kind, int column, int row, int level = 0);

  RecordingHost host;
  std::unique_ptr<TKdGame> game;
};
