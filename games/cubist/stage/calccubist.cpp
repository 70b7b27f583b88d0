// The intelligence score: a fixed curve of the stage's score, scaled by the guide-mark and speed
// options.
#include <algorithm>

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/stage/cubist_stage.h"

namespace {
constexpr float kC0 = 0.0f, kC1 = 267.32f, kC2 = 204.575f, kC3 = 400.0f;
constexpr float kGuideFactor[2] = {1.2f, 1.0f};
constexpr float kSpeedFactor[4] = {1.0f, 1.1f, 1.15f, 1.2f};
}  // namespace

float CubistIntelligence(std::uint32_t score, int guideMark, int speed) {
  const float t = float(score) / 1000000.0f;
  float v;
  if (t < 0) {
    v = kC0;
  } else if (t > 1) {
    v = (kC3 - kC2) / 0.33f * (t - 0.66f) + kC2;
  } else {
    v = (3 * kC1 - kC0 - 3 * kC2 + kC3) * t * t * t + (3 * kC0 - 6 * kC1 + 3 * kC2) * t * t +
        (3 * kC1 - 3 * kC0) * t + kC0;
  }
  // Option words outside their tables are held to the nearest entry.
  const int guide = std::clamp(guideMark, 0, 1);
  const int s = std::clamp(speed, 0, 3);
  return v * kGuideFactor[guide] * kSpeedFactor[s];
}

void CubistScoreReset(ScoreRecord* r) { *r = ScoreRecord{}; }

void CubistScoreCounters(ScoreRecord* r, const Stage* s) {
  r->score = float(s->score);
  r->bonus2000Count = float(std::uint32_t(s->count2000));
  r->bonus10000Count = float(std::uint32_t(s->count10000));
  r->bonus15000Count = float(std::uint32_t(s->count15000));
  r->questionCount = float(std::int8_t(s->questionsTaken));
}

void CubistScoreCompute(ScoreRecord* r, const Stage* s) {
  r->intelligence = CubistIntelligence(s->score, saveRecord.guideMark, speedSetting);
}

float Get(const ScoreRecord* r) { return r->intelligence; }
