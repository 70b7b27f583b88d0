// The end-of-round effects over a recording output and a scripted generator: the launch rhythm
// with busy shells, silence in TRIAL, the hue wrap of a burst, the star trails' restart rules and
// the kinds that draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "games/dicer/app/services.h"
#include "games/dicer/play/end_effects.h"

namespace {

struct Sprite {
  int cell;
  float colour[4];
  float x, y;
};
std::vector<Sprite> sprites;
std::vector<int> cues;
int randomAnswer = 0;  // -1: the highest value of each draw

class EndEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    sprites.clear();
    cues.clear();
    randomAnswer = -1;
    // The leading :: is needed because inside the fixture the plain name means the fixture class
    // itself.
    endEffects = ::EndEffects{};
    endEffectOutput.draw = [](int cell, const float c[4], float x, float y, float, float, float, float) {
      sprites.push_back({cell, {c[0], c[1], c[2], c[3]}, x, y});
    };
    // The modulo keeps a scripted answer inside 0 to n - 1, as a real draw would be.
    endEffectOutput.random = [](int n) { return randomAnswer < 0 ? n - 1 : randomAnswer % n; };
    endEffectOutput.cue = [](int cue) { cues.push_back(cue); };
  }
  static int ActiveShells() {
    int n = 0;
    for (const FireworkShell& s : endEffects.shells) n += s.active;
    return n;
  }
};

TEST_F(EndEffects, ALaunchTryComesBy31FramesAndABusyShellOnlyRestartsTheCount) {
  struct Case {
    int mode, frames;
  };
  for (const Case& c : {Case{1, 31}, Case{2, 31}, Case{3, 61}}) {
    // The framework runs SetUp once per test, so each case calls it again to start from a clear
    // state.
    SetUp();
    EndEffectStart(1);
    int frame = 0;
    while (ActiveShells() == 0 && frame < 100) EndEffectUpdate(c.mode), ++frame;
    EXPECT_EQ(frame, c.frames) << "mode " << c.mode;
    // With time and speed at 0 the shells stay busy for the whole wait, so the next try finds no
    // free one.
    for (FireworkShell& s : endEffects.shells) s.active = 1, s.time = 0.0f, s.speed = 0.0f;
    for (int i = 0; i < c.frames; ++i) EndEffectUpdate(c.mode);
    EXPECT_EQ(endEffects.launchTimer, 0) << "the try on a busy shell restarts the count";
    EndEffectUpdate(c.mode);
    EXPECT_EQ(endEffects.launchTimer, 1);
  }
}

TEST_F(EndEffects, BurstsAreSilentInTrialOnly) {
  for (int mode : {1, 2}) {
    SetUp();
    // Must follow SetUp, which puts the answer back to -1.
    randomAnswer = 0;  // a launch at every chance
    EndEffectStart(1);
    for (int i = 0; i < 400; ++i) EndEffectUpdate(mode);
    EXPECT_FALSE(sprites.empty());
    if (mode == 1) EXPECT_TRUE(cues.empty());
    else EXPECT_FALSE(cues.empty());
    for (int cue : cues) EXPECT_TRUE(cue >= 71 && cue <= 73) << cue;
  }
}

TEST_F(EndEffects, ColourFiveWrapsItsHuePastSix) {
  EndEffectStart(1);
  FireworkShell& s = endEffects.shells[0];
  // Time 0.4 + 0.8 * 0.75 = 1.0 with speed 0, so the update draws the burst at exactly this point;
  // hue 6.5 less a full circle of 6 is 0.5.
  s = FireworkShell{1, 0, 5, 0.4f + 0.8f * 0.75f, 0.0f, 2, 1};  // ring 0 at o = 0.75: hue 6.5
  EndEffectUpdate(1);
  ASSERT_FALSE(sprites.empty());
  float r, g, b;
  HueColor(&r, &g, &b, 0.5f, 96.0f, 96.0f);
  // The burst draws other sprites as well, so one match within the tolerance is enough.
  bool found = false;
  for (const Sprite& sp : sprites)
    if (std::fabs(sp.colour[0] - r) < 1e-4f && std::fabs(sp.colour[1] - g) < 1e-4f && std::fabs(sp.colour[2] - b) < 1e-4f)
      found = true;
  EXPECT_TRUE(found) << "hue 6.5 is drawn as 0.5";
}

TEST_F(EndEffects, StarTrailsRestartBeyond410UntilEnteredThenOnLeavingTheBox) {
  struct Case {
    const char* what;
    // Until a trail has entered, only the 410 limit restarts it; otherwise one still on its way in
    // would be sent back at once.
    int entered;
    float headY;
    bool restarts;
  };
  const Case cases[] = {{"never entered, outside the box", 0, 300, false},
                        {"never entered, beyond 410", 0, 415, true},
                        {"entered, outside the box", 1, 300, true},
                        {"entered, inside the box", 1, 200, false}};
  for (const Case& c : cases) {
    SetUp();
    EndEffectStart(4);
    endEffects.starAngle = endEffects.starAngleStep = 0.0f;
    StarTrail& t = endEffects.trails[0];
    // Each point starts one fall step short, so the single update carries the head to headY: 297 +
    // 3 = 300. The zero angles above keep rotation out of the result.
    for (int k = 0; k < kTrailPoints; ++k) t.x[k] = 0.0f, t.y[k] = c.headY - 3.0f;
    t.fallSpeed = 3.0f;
    t.entered = c.entered;
    EndEffectUpdate(4);
    // -290 is the height a restarted head gets; none of the cases can reach it by falling.
    EXPECT_EQ(t.y[0] == -290.0f, c.restarts) << c.what;
  }
}

TEST_F(EndEffects, KindsZeroAndFivePlusDrawNothing) {
  for (int kind : {0, 5, 9, -1}) {
    SetUp();
    EndEffectStart(kind);
    // Mode 2 is used because mode 1 is silent anyway, and 100 frames outlast the 31-frame wait for
    // a launch.
    for (int i = 0; i < 100; ++i) EndEffectUpdate(2);
    EXPECT_TRUE(sprites.empty()) << kind;
    EXPECT_TRUE(cues.empty()) << kind;
  }
}

}  // namespace
