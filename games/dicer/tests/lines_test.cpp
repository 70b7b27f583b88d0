// The message lines: scroll-in, steady scroll, wrap-around and the equal-text rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "games/dicer/app/game.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::R;

// Both lines live in globals that outlast a test, so the fixture empties them before each one and
// sets the play state, without which MessageDraw draws no text areas.
class Lines : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    MessageInit("", "");
    gameState = kStatePlay;
  }
};

TEST_F(Lines, ScrollInSpeedFollowsTheTextLength) {
  struct Case {
    int bytes;
    float fast;  // pixels a frame for the first 15 frames
  };
  // The fast speed is a sixteenth of the width at 9 pixels a byte, capped at 15: 20 bytes give 180
  // / 16 = 11.25, while 27 give 243 / 16 = 15.19 and so 15.
  for (const Case& c : {Case{20, 11.25f}, Case{27, 15.0f}, Case{60, 15.0f}, Case{8, 4.5f}}) {
    SCOPED_TRACE(c.bytes);
    MessageInit("", std::string(std::size_t(c.bytes), 'x').c_str());
    EXPECT_EQ(messageLower.x0, 480.0f);
    // The second copy trails the first by the text's width plus a gap of 352.
    EXPECT_EQ(messageLower.x1, 480.0f + c.bytes * 9.0f + 352.0f);
    for (int f = 0; f < 15; ++f) MessageUpdate();
    EXPECT_FLOAT_EQ(messageLower.x0, 480.0f - 15 * c.fast);
    MessageUpdate();
    EXPECT_FLOAT_EQ(messageLower.x0, 480.0f - 15 * c.fast - 2.0f);
  }
}

TEST_F(Lines, UpperLineEntersFromTheLeftAndBothWrap) {
  MessageInit("TRIAL  TRIAL", "");  // 12 bytes: 108 wide
  EXPECT_EQ(messageUpper.x0, -108.0f);
  EXPECT_EQ(messageUpper.x1, -2 * 108.0f - 352.0f);
  const float period = 2 * (108.0f + 352.0f);
  float expect0 = -108.0f;
  for (int f = 1; f <= 400; ++f) {
    MessageUpdate();
    expect0 += f <= 15 ? 108.0f / 16 : 2.0f;
    // Frame 259 brings x0 to 481.25, so it drops by 920 to -438.75; 400 frames thus cover one
    // wrap.
    if (expect0 > 480.0f) expect0 -= period;
    ASSERT_NEAR(messageUpper.x0, expect0, 1e-3) << "frame " << f;
  }
  MessageInit("", "0123456789");  // 90 wide, moving left
  for (int f = 0; f < 400; ++f) {
    const float before = messageLower.x0;
    MessageUpdate();
    // This line only moves left, so a larger x0 can only mean a wrap.
    if (messageLower.x0 > before) {
      // The wrapping frame also takes its 2-pixel step, so the net jump is 884 - 2 = 882.
      EXPECT_NEAR(messageLower.x0 - before, 2 * (90.0f + 352.0f) - 2.0f, 1e-3);
      EXPECT_GE(before - 2.0f + 90.0f, -2.0f);
      return;
    }
  }
  FAIL() << "the lower line never wrapped";
}

TEST_F(Lines, EqualTextKeepsItsPlaceAndTheLineKeepsItsOwnCopy) {
  char first[32] = "HELP TEXT";
  MessageSet("", first);
  // Moves the line well off 480, so that a restart by the equal text would show.
  for (int f = 0; f < 20; ++f) MessageUpdate();
  const float at = messageLower.x0;
  const char second[32] = "HELP TEXT";
  MessageSet("", second);
  EXPECT_EQ(messageLower.x0, at) << "an equal text from another buffer";
  std::strcpy(first, "CHANGED");
  EXPECT_STREQ(messageLower.text, "HELP TEXT") << "the caller's buffer may change";
  MessageSet("", "OTHER");
  EXPECT_EQ(messageLower.x0, 480.0f);
  MessageSet("", "");
  EXPECT_EQ(messageLower.width, 0.0f);
  EXPECT_EQ(messageLower.x0, 480.0f);
  EXPECT_EQ(messageLower.hold, 16);
  R() = {};
  MessageDraw();
  EXPECT_TRUE(R().areas.empty());
  EXPECT_TRUE(R().sprites.empty());
}

TEST_F(Lines, LongTextsAreCutWholeCharacters) {
  std::string text(300, 'a');
  text[254] = '\x83';  // a lead byte whose character would end past the copy
  text[255] = '\x4c';
  MessageSet("", text.c_str());
  // The two-byte character at 254 does not fit whole, so its lead byte goes too and 254 bytes
  // stay.
  EXPECT_EQ(std::strlen(messageLower.text), 254u);
  EXPECT_EQ(messageLower.width, 254 * 9.0f);
}

TEST_F(Lines, DrawUsesTheFontAboveAndKanjiBelow) {
  MessageInit("AB", "CD");
  messageUpper.x0 = 100.0f, messageUpper.x1 = 300.0f;
  messageLower.x0 = 50.0f;
  MessageDraw();
  // The upper line: two copies of two outlined glyphs; the lower: two text areas.
  EXPECT_EQ(R().sprites.size(), 12u);
  EXPECT_EQ(R().sprites[0].y, 2.0f);
  // The second copy still starts at 480 + 18 + 352 = 850, yet it gets its area too.
  ASSERT_EQ(R().areas.size(), 2u);
  EXPECT_EQ((std::vector<int>{R().areas[0].x, R().areas[0].y, R().areas[0].gap}), (std::vector<int>{50, 250, 2}));
  R() = {};
  gameState = kStateIdle;  // no in-game drawing
  MessageDraw();
  EXPECT_TRUE(R().areas.empty());
}

}  // namespace
