// The intro's tables and rules: the flight and its length by game type, when the flight's loop
// ends, the title voices, and the title plates' growth.
#include <gtest/gtest.h>

#include <string>

#include "games/krakel/battle/btl_intro.h"
#include "games/krakel/battle/btl_setup.h"

namespace {

// The ten rows hold 2 + 3 + 3 + 3 + 2 + 7 + 7 + 7 + 1 + 4 = 39 types. No two rows share a file, so
// a type entered in a second row fails the file check there, and the count at the end shows when a
// row has lost one.
TEST(IntroTables, EachGameTypesFlightAndLength) {
  struct Row {
    const char* file;
    int frames;
    std::initializer_list<int> types;
  };
  const Row rows[] = {{"man1_cam.qms.qmm", 530, {0, 21}},
                      {"man2_cam.qms.qmm", 530, {1, 17, 22}},
                      {"man3_cam.qms.qmm", 530, {2, 15, 23}},
                      {"man4_cam.qms.qmm", 1130, {3, 16, 24}},
                      {"man5_cam.qms.qmm", 530, {4, 25}},
                      {"men1_cam.qms.qmm", 470, {5, 6, 7, 18, 26, 27, 28}},
                      {"men2_cam.qms.qmm", 530, {8, 9, 10, 19, 29, 30, 31}},
                      {"men3_cam.qms.qmm", 530, {11, 12, 13, 20, 32, 33, 34}},
                      {"men4_cam.qms.qmm", 530, {14}},
                      {"ca_kr.qms.qmm", 300, {35, 36, 37, 38}}};
  int seen = 0;
  for (const Row& r : rows)
    for (int t : r.types) {
      EXPECT_EQ(std::string(BtlIntroMotionOf(t).file), r.file) << t;
      EXPECT_EQ(BtlIntroMotionOf(t).frames, r.frames) << t;
      ++seen;
    }
  EXPECT_EQ(seen, 39) << "every game type in one row";
}

TEST(IntroTables, TheLoopEndsByLengthOrCircle) {
  struct Case {
    int frame, type, mode;
    bool circle, ends;
  };
  // Each limit is the flight's length plus a tail: 1130 + 90 = 1220 still runs and 1221 ends, 470
  // + 90 = 560 likewise, 530 + 60 = 590 in versus, and 300 + 90 = 390 puts type 37's end at 391.
  // Rows that must end by length pass no circle; rows that must not be skipped pass it.
  const Case cases[] = {
      // Type 3's long flight: no skip before frame 91, then the circle; else to frame 1220.
      {90, 3, kBtlModeStory, true, false},   {91, 3, kBtlModeStory, true, true},
      {1220, 3, kBtlModeStory, false, false}, {1221, 3, kBtlModeStory, false, true},
      // Story stage 5: 470 frames and 90 more.
      {560, 5, kBtlModeStory, false, false}, {561, 5, kBtlModeStory, false, true},
      {200, 15, kBtlModeChallenge, true, true},
      // Network versus: 60 frames after the flight, never skipped.
      {590, 21, kBtlModeVersus, true, false}, {591, 21, kBtlModeVersus, false, true},
      // The opening battles cannot be skipped either.
      {200, 37, kBtlModeStory, true, false},  {391, 37, kBtlModeStory, false, true},
      {200, 38, kBtlModeStory, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BtlIntroEnds(c.frame, c.type, c.mode, c.circle), c.ends)
        << "frame " << c.frame << " type " << c.type << " mode " << c.mode << " circle " << c.circle;
}

TEST(IntroTables, TitleVoicesOfTheStoryStagesAndTheOpening) {
  // The voice's number is 190 plus the type, from bmse195 for type 5 to bmse204 for type 14. Type
  // 37 below breaks the rule: it has bmse206, not 227.
  for (int t = 5; t <= 14; ++t) {
    ASSERT_NE(BtlTitleVoiceOf(kBtlModeStory, t), nullptr) << t;
    EXPECT_EQ(std::string(BtlTitleVoiceOf(kBtlModeStory, t)), "bmse" + std::to_string(190 + t));
    EXPECT_EQ(BtlTitleVoiceOf(kBtlModeChallenge, t), nullptr) << "only in story play";
  }
  // 4 and 15 border the range 5 to 14, and 36 and 38 border the opening's 37.
  for (int t : {0, 4, 15, 21, 36, 38}) EXPECT_EQ(BtlTitleVoiceOf(kBtlModeStory, t), nullptr) << t;
  EXPECT_EQ(std::string(BtlTitleVoiceOf(kBtlModeStory, 37)), "bmse206");
  EXPECT_EQ(BtlTitleVoiceFrame(37), 20);
  EXPECT_EQ(BtlTitleVoiceFrame(5), 44);
}

TEST(IntroTables, TitlePlatesGrowCentredToTheirFullSize) {
  BtlTitlePlate p[kBtlTitlePlates];
  EXPECT_EQ(BtlTitlePlatesAt(0, kBtlModeStory, 60, p), 0) << "nothing before frame 61";
  // Type 3's single plate: 1 pixel high and 7 wide at frame 61, centred on (124, 116, 232, 40).
  ASSERT_EQ(BtlTitlePlatesAt(3, kBtlModeStory, 61, p), 1);
  EXPECT_EQ(p[0].banner, 0);
  EXPECT_FLOAT_EQ(p[0].w, 7);
  EXPECT_FLOAT_EQ(p[0].h, 1);
  // The operands are ints, so the halves are cut to whole pixels: 225 / 2 is 112 and x is 236, 39
  // / 2 is 19 and y is 135.
  EXPECT_FLOAT_EQ(p[0].x, 124 + (232 - 7) / 2);
  EXPECT_FLOAT_EQ(p[0].y, 116 + (40 - 1) / 2);
  // The source is already whole at the first step, 124 to 164 for the 40 rows and 232 across,
  // while only 7 by 1 is drawn: the picture is scaled up, not uncovered.
  EXPECT_FLOAT_EQ(p[0].source[1], 41 * 3 + 1);
  EXPECT_FLOAT_EQ(p[0].source[3], 41 * 3 + 41);
  EXPECT_FLOAT_EQ(p[0].source[2], 232);
  // 29 steps are still short of full size; from 30 on the plates stay at it.
  struct Full {
    // k is the width gained per step; the height gains one pixel per step.
    int banner, x, y, w, h, k, layer;
  };
  const Full three[3] = {{0, 100, 88, 264, 40, 8, 2}, {2, 16, 136, 448, 40, 14, 1}, {1, 56, 140, 368, 36, 12, 2}};
  ASSERT_EQ(BtlTitlePlatesAt(9, kBtlModeStory, 89, p), 3);
  for (int i = 0; i < 3; ++i) {
    const Full& f = three[i];
    EXPECT_EQ(p[i].banner, f.banner);
    EXPECT_EQ(p[i].layer, f.layer);
    // Frame 89 is step 29: the first plate is 29 * 8 = 232 of 264 wide, so its x is 100 + 32 / 2 =
    // 116.
    EXPECT_FLOAT_EQ(p[i].w, float(std::min(29 * f.k, f.w))) << i;
    EXPECT_FLOAT_EQ(p[i].h, 29) << i;
    EXPECT_FLOAT_EQ(p[i].x, float(f.x + (f.w - std::min(29 * f.k, f.w)) / 2)) << i;
  }
  // Step 30 jumps to the full size instead of growing into it: 30 * 8 = 240 would still be short
  // of 264, and 30 rows short of 40.
  for (int frame : {90, 500}) {
    ASSERT_EQ(BtlTitlePlatesAt(9, kBtlModeStory, frame, p), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(p[i].x, float(three[i].x)) << frame;
      EXPECT_FLOAT_EQ(p[i].y, float(three[i].y));
      EXPECT_FLOAT_EQ(p[i].w, float(three[i].w));
      EXPECT_FLOAT_EQ(p[i].h, float(three[i].h));
      EXPECT_FLOAT_EQ(p[i].source[3], 1.0f + float(three[i].h));
    }
  }
  EXPECT_EQ(BtlTitlePlatesAt(14, kBtlModeStory, 100, p), 3);
  EXPECT_EQ(BtlTitlePlatesAt(14, kBtlModeVersus, 100, p), 0) << "the boss stage in versus";
  for (int t : {15, 21, 37, 38}) EXPECT_EQ(BtlTitlePlatesAt(t, kBtlModeStory, 100, p), 0) << t;
}

}  // namespace
