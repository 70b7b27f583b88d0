// The transformation sequence stepped without a world, with 2 vertical blanks a frame and with a
// long frame of 8: its states and steps, their lengths, alphas and timers, and its story lines.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/system/vlibtext.h"
#include "games/krakel/cutscene/transform_direction.h"

namespace {

using Transform = kra_transformDirection;

// The frames the sequence spent in each state (prologue) or step (return, phase 1), stepped with
// `ticks` vertical blanks a frame until done.
std::map<int, int> FramesBy(Transform& t, int kind, int ticks) {
  t.Init(nullptr, 2, kind, nullptr, nullptr);
  std::map<int, int> frames;
  for (int f = 0; !t.m_Done && f < 5000; ++f) {
    ++frames[kind == Transform::kPrologue ? t.m_State : t.m_Phase == 1 ? t.m_Step : -1 - t.m_Phase];
    t.Update(0, 0, ticks);
  }
  return frames;
}

std::string Sjis(const char* utf8) {
  char text[64] = {};
  vlibUtf8ToSjis(utf8, text, sizeof text);
  return text;
}

}  // namespace

// The waits in vertical blanks (180, 30, 60 and 120) take fewer frames after long frames; the
// hero's and the shapes' fades (20 frames) and the story (240 frames) take as many.
TEST(TransformDirection, PrologueStatesByTicksAndFrames) {
  const struct {
    int ticks, waitFrames;
  } cases[] = {{2, 90 + 15 + 30 + 60}, {8, 23 + 4 + 8 + 15}};
  for (const auto& c : cases) {
    Transform t;
    const std::map<int, int> frames = FramesBy(t, Transform::kPrologue, c.ticks);
    const std::map<int, int> expected = {{Transform::kBegin, 1},  {Transform::kFadeIn, 21}, {Transform::kWait, c.waitFrames},
                                         {Transform::kHold, 1},   {Transform::kFlash, 20},  {Transform::kShapes, 20},
                                         {Transform::kStory, 240}, {Transform::kFinish, 1}};
    EXPECT_EQ(frames, expected) << "ticks " << c.ticks;
    EXPECT_FLOAT_EQ(t.m_ModelAlpha, 1.0f) << "the changed shapes stand at full alpha";
    EXPECT_FLOAT_EQ(t.m_FlashAlpha, 1.0f);
    EXPECT_TRUE(t.m_TextBehind) << "the white plate went behind the scene";
    EXPECT_FLOAT_EQ(t.m_TextAlpha, 1.0f);
    EXPECT_FLOAT_EQ(t.m_ViewAngle, 360.0f);
  }
}

// The hero fades in over 20 frames; the white flash covers it over 20 more, in front of the scene,
// and takes the hero away; the view widens by 5 degrees a frame only while the story shows.
TEST(TransformDirection, PrologueFadesFlashAndWidening) {
  Transform t;
  t.Init(nullptr, 0, Transform::kPrologue, nullptr, nullptr);
  EXPECT_FLOAT_EQ(t.m_ModelAlpha, 0.0f);
  EXPECT_FLOAT_EQ(t.m_ViewAngle, 54.43f);
  for (int f = 0; f < 11; ++f) t.Update(0, 0, 2);
  EXPECT_NEAR(t.m_ModelAlpha, 0.5f, 1e-5f) << "10 fading frames after the first";
  while (t.m_State != Transform::kFlash) t.Update(0, 0, 2);
  for (int f = 0; f < 10; ++f) t.Update(0, 0, 2);
  EXPECT_NEAR(t.m_FlashAlpha, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(t.m_ModelAlpha, 1.0f) << "the hero stays until the flash is full";
  EXPECT_FALSE(t.m_TextBehind);
  while (t.m_State == Transform::kFlash) t.Update(0, 0, 2);
  EXPECT_FLOAT_EQ(t.m_ModelAlpha, 0.0f);
  EXPECT_FLOAT_EQ(t.m_ViewAngle, 54.43f) << "not widened before the story";
  while (t.m_State != Transform::kStory) t.Update(0, 0, 2);
  for (int f = 0; f < 3; ++f) t.Update(0, 0, 2);
  EXPECT_NEAR(t.m_ViewAngle, 69.43f, 1e-4f);
  EXPECT_NEAR(t.m_TextAlpha, 0.06f, 1e-5f) << "0.01 a vertical blank";
}

// Return to form: the tick total runs on across steps 0, 2, 3 and 4 (120, 220, 350, 520), the
// white flash (120 frames) and the story (360 frames) are counted in frames; all five gather
// after step 4 and count 70, 140 and 200 from a new total.
TEST(TransformDirection, ReturnStepsByTicksAndFrames) {
  const struct {
    int kind, ticks;
    std::map<int, int> steps;  // phase 0 is -1, phase 2 is -3
  } cases[] = {
      {Transform::kReturn, 2, {{-1, 1}, {0, 60}, {1, 121}, {2, 50}, {3, 65}, {4, 85}, {5, 361}, {-3, 1}}},
      {Transform::kReturn, 8, {{-1, 1}, {0, 15}, {1, 121}, {2, 13}, {3, 16}, {4, 21}, {5, 361}, {-3, 1}}},
      {Transform::kReturnAll, 2, {{-1, 1}, {0, 60}, {1, 121}, {2, 50}, {3, 65}, {4, 85}, {6, 35}, {7, 35}, {8, 30}, {-3, 1}}},
      {Transform::kReturnAll, 8, {{-1, 1}, {0, 15}, {1, 121}, {2, 13}, {3, 16}, {4, 21}, {6, 9}, {7, 9}, {8, 7}, {-3, 1}}},
  };
  for (const auto& c : cases) {
    Transform t;
    EXPECT_EQ(FramesBy(t, c.kind, c.ticks), c.steps) << "kind " << c.kind << " ticks " << c.ticks;
    EXPECT_FLOAT_EQ(t.m_TextAlpha, c.kind == Transform::kReturn ? 1.0f : 0.0f) << "only kind 0 tells its story";
  }
}

// The white flash of step 1 falls by 0.01 a vertical blank and ends white; step 3 puts the shade
// back, and kind 0's story brings it down again as its text comes in.
TEST(TransformDirection, ReturnShadeAndText) {
  Transform t;
  t.Init(nullptr, 0, Transform::kReturn, nullptr, nullptr);
  EXPECT_FLOAT_EQ(t.m_ModelAlpha, 1.0f);
  while (t.m_Step != 1) t.Update(0, 0, 2);
  for (int f = 0; f < 25; ++f) t.Update(0, 0, 2);
  EXPECT_NEAR(t.m_Shade, 0.5f, 1e-4f);
  while (t.m_Step != 3) t.Update(0, 0, 2);
  EXPECT_FLOAT_EQ(t.m_Shade, 1.0f);
  while (t.m_Step != 5) t.Update(0, 0, 2);
  for (int f = 0; f < 10; ++f) t.Update(0, 0, 2);
  EXPECT_NEAR(t.m_Shade, 0.8f, 1e-4f);
  EXPECT_NEAR(t.m_TextAlpha, 0.2f, 1e-4f);
}

// The return's second line shows its missing character, written into the sequence's own copy:
// a second sequence reads the same line, so the stored text was not changed.
TEST(TransformDirection, StoryLines) {
  for (int pass = 0; pass < 2; ++pass) {
    Transform t;
    t.Init(nullptr, 1, Transform::kReturn, nullptr, nullptr);
    EXPECT_EQ(t.Line(0), Sjis("ついに元の姿に戻れたぞ。"));
    EXPECT_EQ(t.Line(1), Sjis("特殊能力とスーパーボムを駆使して")) << "pass " << pass;
    EXPECT_EQ(t.Line(2), Sjis("悪に立ち向かえ　クラケル"));
  }
  Transform prologue;
  prologue.Init(nullptr, 0, Transform::kPrologue, nullptr, nullptr);
  EXPECT_EQ(prologue.Line(0), Sjis("大変だ。姿を変えられて、"));
  EXPECT_EQ(prologue.Line(3), Sjis("行け　クラケル"));
}

// The menu effects each variant asks for and the state or step it moved to as it did: the
// prologue's flash and its changed shapes; the return's flash, the hero's own effect and the story
// (kind 0) or the five gathering and their pose (kind 1).
TEST(TransformDirection, EffectsByVariantAndHero) {
  using Cue = std::pair<int, int>;  // effect, state (prologue) or step (return) after it
  const struct {
    int kind, hero;
    std::vector<Cue> cues;
  } cases[] = {
      {Transform::kPrologue, 3, {{12, Transform::kWait}, {13, Transform::kWait}}},
      {Transform::kReturn, 0, {{12, 2}, {18, 4}, {14, 5}}},
      {Transform::kReturn, 1, {{12, 2}, {21, 4}, {14, 5}}},
      {Transform::kReturn, 2, {{12, 2}, {22, 4}, {14, 5}}},
      {Transform::kReturn, 3, {{12, 2}, {20, 4}, {14, 5}}},
      {Transform::kReturn, 4, {{12, 2}, {19, 4}, {14, 5}}},
      {Transform::kReturnAll, 2, {{12, 2}, {16, 6}, {17, 8}, {11, 8}}},
  };
  for (const auto& c : cases) {
    Transform t;
    t.Init(nullptr, c.hero, c.kind, nullptr, nullptr);
    std::vector<Cue> cues;
    for (int f = 0; !t.m_Done && f < 5000; ++f) {
      const int before = t.m_EffectCount;
      t.Update(0, 0, 2);
      for (int i = before; i < t.m_EffectCount; ++i)
        cues.push_back({t.m_Effects[i], c.kind == Transform::kPrologue ? t.m_State : t.m_Step});
    }
    EXPECT_EQ(cues, c.cues) << "kind " << c.kind << " hero " << c.hero;
  }
}
