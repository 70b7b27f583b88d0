// Camera presets, swing motions, idle stance, the ball's shadow and the save block.
#include <gtest/gtest.h>

#include <cstring>

#include "games/tablespin/play/tablespin_match.h"
#include "games/tablespin/play/tablespin_view.h"
#include "games/tablespin/save/tablespin_save.h"

namespace {

// Pins the view helpers and the save codec to literal values, without creating a world or a model.
// Most view tests hold rows of arguments with the expected result last, and one loop prints the
// arguments of a failing row. The save tests go through a byte buffer, encoding a block and
// decoding it again. PLplaceObjects and setPlayerMotion use several of these helpers, so a changed
// row here means a changed scene there.
TEST(TsView, CameraPresetByIdAndMode) {
  struct Case {
    int id, mode, preset;
  } cases[] = {{0, 0, 0}, {0, 1, 2}, {1, 0, 1}, {1, 1, 3}, {2, 0, 5},
               {3, 1, 6}, {4, 0, 7}, {0, 9, 4}, {1, 9, 4}, {3, 9, 4}};
  for (const Case& c : cases) EXPECT_EQ(tsCameraPreset(c.id, c.mode), c.preset) << c.id << "/" << c.mode;
  EXPECT_FLOAT_EQ(kTsCameraPresetTable[1].direction[2], -390.0f);
  EXPECT_FLOAT_EQ(kTsCameraPresetTable[7].eye[0], -410.0f);
}

// The current motion decides how a request is read: from 3 or 5 a request for 1 gives 4, while
// from 0 or 2 it gives 1. Requests 2 and 5 come out as they are, and 6 or 9, past the last motion,
// give 0.
TEST(TsView, SwingMotionTurnsBackhandFromTheBackhandStance) {
  struct Case {
    int current, m, result;
  } cases[] = {{0, 0, 0}, {0, 1, 1}, {2, 1, 1}, {3, 0, 3}, {3, 1, 4}, {5, 1, 4},
               {4, 2, 2}, {0, 6, 0}, {3, 9, 0}, {1, 5, 5}};
  for (const Case& c : cases) EXPECT_EQ(tsSwingMotion(c.current, c.m), c.result) << c.current << "/" << c.m;
}

// A result of -1 means keep the present motion. The sides mirror each other: a negative x turns
// side 0 to motion 5, a positive x does so for side 1.
TEST(TsView, IdleStanceFollowsTheSideOfTheTable) {
  struct Case {
    int side;
    float x;
    int current, result;
  } cases[] = {{0, 0, 4, 2}, {0, 10, 1, -1}, {0, -1, 1, 5}, {0, -1, 3, -1},
               {1, 0, 3, 2}, {1, 10, 0, 5},  {1, -10, 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(tsIdleMotion(c.side, c.x, c.current), c.result) << c.side << " x " << c.x << " m " << c.current;
}

TEST(TsView, ShadowOnlyOverTheTable) {
  struct Case {
    float x, z;
    bool shown;
  } cases[] = {{0, 0, true}, {74.9f, 149.9f, true}, {75, 0, false}, {-75, 0, false},
               {0, 150, false}, {0, -150, false}, {0, -170, false}};
  for (const Case& c : cases) {
    const float ball[3] = {c.x, 130, c.z};
    float shadow[3];
    tsShadowPosition(ball, shadow);
    if (c.shown) {
      EXPECT_FLOAT_EQ(shadow[0], c.x);
      EXPECT_FLOAT_EQ(shadow[1], 0.0f);
      EXPECT_FLOAT_EQ(shadow[2], c.z);
    } else {
      // Only x is checked because PLplaceObjects looks at x alone to see that the shadow is away.
      EXPECT_FLOAT_EQ(shadow[0], kTsShadowAway) << c.x << "," << c.z;
    }
  }
}

// The roulette slows 3, 2, 1 a frame and stops on the drawn server before its state ends; the
// panel shows 1P and the opponent in turn while it runs.
TEST(TsView, ServeRouletteStopsOnTheDrawnServer) {
  // Frames 2 to 21 add 3 each and reach 60, 22 to 51 add 2 and reach 120, 52 to 96 add 1 and reach
  // 165. Server 1 stops there; server 0 runs on to 195 at frame 126.
  struct Case {
    int frame, server, count;
  } cases[] = {{1, 0, 0}, {2, 0, 3}, {21, 1, 60}, {22, 1, 62}, {51, 0, 120},
               {96, 0, 165}, {96, 1, 165}, {126, 0, 195}, {136, 0, 195}, {136, 1, 165}};
  for (const Case& c : cases) EXPECT_EQ(tsRouletteCount(c.frame, c.server), c.count) << c.frame;
  for (int server : {0, 1}) EXPECT_EQ(tsRouletteSide(tsRouletteCount(kTsRouletteFrames, server)), server);
  int changes = 0;
  for (int f = 2; f <= kTsRouletteFrames; ++f)
    changes += tsRouletteSide(tsRouletteCount(f, 0)) != tsRouletteSide(tsRouletteCount(f - 1, 0));
  EXPECT_GE(changes, 6);
}

// The name panels slide in over their frames; a point pulses only the digits it changes; the new
// game marker blinks.
TEST(TsView, OverlayMotions) {
  EXPECT_EQ(tsPanelSlide(0), kTsPanelSlideFrom);
  EXPECT_GT(tsPanelSlide(7), 0.0f);
  EXPECT_LT(tsPanelSlide(7), kTsPanelSlideFrom);
  EXPECT_EQ(tsPanelSlide(kTsPanelSlideFrames), 0.0f);
  EXPECT_EQ(tsPanelSlide(500), 0.0f);
  EXPECT_EQ(tsChangedDigits(3), 1);
  // The argument is the score before the point and the result a bit mask: 9 becomes 10, both
  // digits change, and 1 + 2 gives 3.
  EXPECT_EQ(tsChangedDigits(9), 3);
  EXPECT_EQ(tsChangedDigits(12), 1);
  EXPECT_EQ(tsPulseScale(0), 1.0f);
  EXPECT_GT(tsPulseScale(kTsPulseFrames / 2), 1.4f);
  EXPECT_EQ(tsPulseScale(kTsPulseFrames + 1), 1.0f);
  EXPECT_NE(tsMarkerBlinkOn(5), tsMarkerBlinkOn(15));
}

TEST(TsSave, BlockIsSixLittleEndianWords) {
  const TsSaveBlock block{{1, 0, 3, 999, 0, 256}};
  std::uint8_t bytes[kTsSaveBytes];
  tsEncodeSave(block, bytes);
  // 999 is 0x3e7 and 256 is 0x100, so these two words show that the low byte comes first.
  const std::uint8_t expect[kTsSaveBytes] = {1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xe7, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  EXPECT_EQ(0, std::memcmp(bytes, expect, kTsSaveBytes));
  TsSaveBlock read{};
  ASSERT_TRUE(tsDecodeSave(bytes, kTsSaveBytes, &read));
  EXPECT_TRUE(tsSameBlock(read, block));
}

TEST(TsSave, OutOfRangeBlocksAreRefused) {
  const TsSaveBlock bad[] = {{{2, 0, 0, 0, 0, 0}}, {{0, -1, 0, 0, 0, 0}}, {{0, 0, 1000, 0, 0, 0}},
                             {{0, 0, 0, 0, 0, -5}}};
  const TsSaveBlock kept{{1, 1, 4, 5, 6, 7}};
  for (const TsSaveBlock& b : bad) {
    std::uint8_t bytes[kTsSaveBytes];
    tsEncodeSave(b, bytes);
    // The nonzero start values reveal a decoder that writes some words before it refuses the
    // block.
    TsSaveBlock out = kept;
    EXPECT_FALSE(tsDecodeSave(bytes, kTsSaveBytes, &out));
    EXPECT_TRUE(tsSameBlock(out, kept));
  }
  std::uint8_t bytes[kTsSaveBytes] = {};
  TsSaveBlock out = kept;
  EXPECT_FALSE(tsDecodeSave(bytes, kTsSaveBytes - 1, &out));
  EXPECT_FALSE(tsDecodeSave(nullptr, kTsSaveBytes, &out));
  // The same zero bytes pass at full length, so the refusals above come from the length and the
  // null pointer.
  EXPECT_TRUE(tsDecodeSave(bytes, kTsSaveBytes, &out));
}

}  // namespace
