// The manual's page reader over the pages the disc carries and over broken texts, and the script
// interpreter's frames around an end code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/dicer/app/game.h"
#include "games/dicer/manual/page_script.h"
#include "games/dicer/manual/page_texts.h"

namespace {

ManualPageData Parsed(const char* text) {
  ManualPageData page;
  std::string error;
  EXPECT_TRUE(ManualPageParse(text, &page, &error)) << error << "\n" << text;
  return page;
}

}  // namespace

// Each page's script expands to its stated number of codes before the end code, and its dice
// list to its stated number of dice, every one inside its page's field (8 x 8 for BATTLE, 7 x 7
// for the others); the other players' scripts (BATTLE's second, WARS's four) have their own
// lengths.
TEST(ManualScript, PagesExpandToTheirLengths) {
  struct Case {
    const char* file;
    std::size_t codes, dice;
    std::vector<std::size_t> others = {};
  } const cases[] = {{"operation.txt", 100, 6}, {"score.txt", 150, 18}, {"ground.txt", 225, 17}, {"chain.txt", 175, 13},
                     {"happyone.txt", 100, 12}, {"trial.txt", 575, 83}, {"battle.txt", 375, 10, {375}},
                     {"wars.txt", 575, 0, {575, 275, 275, 275}}, {"puzzle_a.txt", 100, 0},
                     {"puzzle_b.txt", 150, 0}, {"seven.txt", 250, 19}, {"slide.txt", 350, 24}};
  ASSERT_EQ(std::size(kManualPageTexts), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].file);
    ASSERT_STREQ(kManualPageTexts[i].file, cases[i].file);
    const ManualPageData page = Parsed(kManualPageTexts[i].text);
    ASSERT_EQ(page.script.size(), cases[i].codes + 1);
    EXPECT_EQ(page.script.back(), kScriptEnd);
    EXPECT_EQ(page.dice.size(), cases[i].dice);
    const int side = std::string(cases[i].file) == "battle.txt" ? 8 : 7;
    for (const ManualDie& d : page.dice) EXPECT_TRUE(d.x < side && d.y < side) << d.x << "," << d.y;
    ASSERT_EQ(page.others.size(), cases[i].others.size());
    for (std::size_t n = 0; n < page.others.size(); ++n) {
      EXPECT_EQ(page.others[n].size(), cases[i].others[n] + 1) << "player " << n + 1;
      EXPECT_EQ(page.others[n].back(), kScriptEnd);
    }
  }
}

TEST(ManualScript, RunLengthsAndSymbols) {
  std::vector<std::int16_t> codes;
  std::string error;
  ASSERT_TRUE(ManualScriptParse("2×– U 3×R D L 999×U |", &codes, &error)) << error;
  ASSERT_EQ(codes.size(), 2u + 1 + 3 + 1 + 1 + 999 + 1);
  EXPECT_EQ((std::vector<std::int16_t>(codes.begin(), codes.begin() + 8)),
            (std::vector<std::int16_t>{0, 0, 1, 2, 2, 2, 3, 4}));
  EXPECT_EQ(codes[8], 1);
  EXPECT_EQ(codes[codes.size() - 2], 1);
  EXPECT_EQ(codes.back(), kScriptEnd);

  std::vector<ManualDie> dice;
  ASSERT_TRUE(ManualDiceParse("(3,3,142) (0,6,653)", &dice, &error)) << error;
  ASSERT_EQ(dice.size(), 2u);
  EXPECT_EQ(dice[0].code, 0x142);
  EXPECT_EQ(dice[1].x, 0);
  EXPECT_EQ(dice[1].y, 6);
}

TEST(ManualScript, BrokenTextsAreRefused) {
  const char* const scripts[] = {
      "",             // no end code
      "U R",          // no end code
      "| U |",        // the end code not only last
      "U | R",        // the end code not last
      "2×|",          // a counted end code
      "0×U |",        // a count below 1
      "1000×U |",     // a count above 999
      "12 U |",       // a count without its sign
      "3xU |",        // a letter for the sign
      "- |",          // a hyphen for the dash
      "u |",          // a small letter
      "UR |",         // two symbols in one word
  };
  for (const char* text : scripts) {
    std::vector<std::int16_t> codes;
    std::string error;
    EXPECT_FALSE(ManualScriptParse(text, &codes, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  const char* const dice[] = {"(3,3,143)", "(10,0,123)", "(0,-1,123)", "(3,3)", "(3,3,10123)", "3,3,123", "(3,3,123)x"};
  for (const char* text : dice) {
    std::vector<ManualDie> list;
    std::string error;
    EXPECT_FALSE(ManualDiceParse(text, &list, &error)) << text;
  }
  const char* const pages[] = {"dice (3,3,123)\n", "script U |\nwhat\n", "script U\n", "script U |\nscript U\n"};
  for (const char* text : pages) {
    ManualPageData page;
    std::string error;
    EXPECT_FALSE(ManualPageParse(text, &page, &error)) << text;
  }
  // A further script line is the next player's.
  ManualPageData page;
  std::string error;
  ASSERT_TRUE(ManualPageParse("script U |\nscript 2×L |\n", &page, &error)) << error;
  EXPECT_EQ(page.script, (std::vector<std::int16_t>{1, kScriptEnd}));
  ASSERT_EQ(page.others.size(), 1u);
  EXPECT_EQ(page.others[0], (std::vector<std::int16_t>{4, 4, kScriptEnd}));
}

// Over the script (2, 4, end): RIGHT for frames 0-23, LEFT 24-47, an empty pad at 48 where the end
// code is read (and logged), LEFT again 49-71 (the command stays), RIGHT from 72 as it starts over.
TEST(ManualScript, InterpreterHoldsEachCodeAndStartsOver) {
  const std::vector<std::int16_t> script = {2, 4, kScriptEnd};
  PlayerPad pad{};
  int command = 0, index = 0;
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 100; ++frame) {
    pad.pressed = kPadCross;  // every word is cleared, not only the held one
    index = calcSCRIPT(pad, command, script, index, frame);
    SCOPED_TRACE(frame);
    std::uint32_t want = frame < 24 ? kPadRight : frame < 48 ? kPadLeft : frame == 48 ? 0u : frame < 72 ? kPadLeft : kPadRight;
    if (frame >= 96) want = kPadLeft;
    EXPECT_EQ(pad.held, want);
    EXPECT_EQ(pad.pressed, 0u);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("calcSCRIPT end!!"), std::string::npos) << log;
}

// An index at or past the script's end reads as the end code instead of reading beyond it.
TEST(ManualScript, IndexPastTheEndReadsAsTheEndCode) {
  const std::vector<std::int16_t> script = {3, 3};  // no end code of its own
  for (int index : {2, 5, -1}) {
    PlayerPad pad{};
    int command = 1;
    EXPECT_EQ(calcSCRIPT(pad, command, script, index, 0), 0) << index;
    EXPECT_EQ(command, 1) << "the command stays";
    EXPECT_EQ(pad.held, 0u);
  }
}
