// The challenge's item select and result run headless (krakel_menu_view): a row taken into the
// challenge battle with its record in the log and the highlight following the cursor on screen;
// the result over a new game's empty record and over a saved record past six digits, its digits
// compared on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>

#include "cmake/test_run.h"
#include "games/krakel/tests/krakel_save_fixture.h"
#include "games/krakel/tests/menu_states.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr char kNoSave[] = "answer savedata ok frames=1\nanswer message ok frames=1\n";
constexpr char kSave[] = "answer savedata ok frames=1\n";

std::string Script(const char* answers, std::initializer_list<std::pair<int, const char*>> keys) {
  std::string script = answers;
  for (const auto& [frame, button] : keys)
    script += std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
  return script;
}

std::string View(ModuleRun& run, const std::string& script, int first, int stop, const std::vector<int>& shots) {
  const fs::path input = run.dir() / "view_input.txt";
  std::ofstream(input) << script;
  const fs::path dir = run.dir();
  std::string command = std::string(KRAKEL_MENU_VIEW) + " --headless --disc " + (dir / "disc").string() + " --ms " +
                        (dir / "ms").string() + " --host " + (dir / "host").string() + " --frames 500 --input " +
                        input.string();
  for (int f : shots) command += " --screenshot " + std::to_string(f) + ":" + run.Shot(f);
  command += " --argument " + std::to_string(first) + " --argument " + std::to_string(stop);
  return collection_test::RunCommand("cd " + dir.string() + " && " + command).output;
}

// The pixels of a w x h block at (ax, ay) of `a` alike to those of the block at (bx, by) of `b`.
bool SameBlocks(const Image& a, int ax, int ay, const Image& b, int bx, int by, int w, int h) {
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx)
      for (int k = 0; k < 3; ++k)
        if (a.At(ax + dx, ay + dy)[k] != b.At(bx + dx, by + dy)[k]) return false;
  return true;
}
bool SameBlock(const Image& image, int x, int y, int x2, int y2, int w, int h) {
  return SameBlocks(image, x, y, image, x2, y2, w, h);
}
// The same block of two pictures.
bool SameBlockOf(const Image& a, const Image& b, int x, int y, int w, int h) { return SameBlocks(a, x, y, b, x, y, w, h); }

// The highlight bar over the cursor's row (its top at 67, 58 pixels lower a row), gold.
constexpr int kBarX = 240, kBarY[3] = {69, 127, 185};
constexpr int kGold[3] = {255, 204, 51};

}  // namespace

// Down once and circle: row 1's record for the challenge battle; the highlight bar moves with the
// cursor and the boxes stand in their frames.
TEST(Headless, ItemSelectRowIntoChallenge) {
  ModuleRun run(kModule, "item_select_row");
  const std::string log = View(run, Script(kNoSave, {{300, "down"}, {340, "circle"}}), 25, 19, {284, 290, 324, 330});
  EXPECT_NE(log.find("krakel: item set row 1 record 1 3 4 3 1 0 0 0 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel_menu_view: state 25 -> 19\n"), std::string::npos) << log;
  EXPECT_NE(krakel_log::MenuSounds(log).find("3 1 "), std::string::npos) << "cursor, then decide:\n" << log;
  for (int f : {284, 290, 324, 330}) ASSERT_TRUE(fs::exists(run.Shot(f))) << f << "\n" << log;
  const Image before = ReadPng(run.Shot(290)), after = ReadPng(run.Shot(330));
  EXPECT_TRUE(Is(before, kBarX, kBarY[0], kGold[0], kGold[1], kGold[2])) << Colour(before, kBarX, kBarY[0]);
  EXPECT_FALSE(Is(before, kBarX, kBarY[1], kGold[0], kGold[1], kGold[2])) << Colour(before, kBarX, kBarY[1]);
  EXPECT_TRUE(Is(after, kBarX, kBarY[1], kGold[0], kGold[1], kGold[2])) << Colour(after, kBarX, kBarY[1]);
  EXPECT_FALSE(Is(after, kBarX, kBarY[0], kGold[0], kGold[1], kGold[2])) << Colour(after, kBarX, kBarY[0]);
  // A box of each row in the middle column, not the backdrop's wall.
  for (int y : {98, 153, 211}) EXPECT_FALSE(Is(before, 217, y, 64, 13, 89)) << y << ": " << Colour(before, 217, y);
  // Only the cursor's row turns: the middle box of a row, six vertical blanks apart.
  const Image before0 = ReadPng(run.Shot(284)), after0 = ReadPng(run.Shot(324));
  EXPECT_FALSE(SameBlockOf(before0, before, 212, 93, 10, 10)) << "row 0 plays first";
  EXPECT_TRUE(SameBlockOf(before0, before, 212, 148, 10, 10)) << "row 1 stands first";
  EXPECT_FALSE(SameBlockOf(after0, after, 212, 148, 10, 10)) << "row 1 plays after the step down";
  EXPECT_TRUE(SameBlockOf(after0, after, 212, 93, 10, 10)) << "row 0 stands after it";
}

// A new game's record of the first challenge is empty (-1): its row shows zeros like the score's.
// The first circle comes while the panels slide in (from about vertical blank 70) and is ignored.
TEST(Headless, ChallengeResultEmptyRecord) {
  ModuleRun run(kModule, "challenge_result_empty");
  const std::string log = View(run, Script(kNoSave, {{80, "circle"}, {200, "circle"}}), 22, 20, {150});
  EXPECT_NE(log.find("krakel: challenge result score 0 bonus 0 total 0 record -1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel_menu_view: state 22 -> 20\n"), std::string::npos) << log;
  EXPECT_EQ(krakel_log::MenuSounds(log), "1 ") << "one decide, after the slide-in:\n" << log;
  ASSERT_TRUE(fs::exists(run.Shot(150))) << log;
  const Image shot = ReadPng(run.Shot(150));
  EXPECT_TRUE(SameBlock(shot, 318, 182, 318, 62, 96, 20)) << "the record's digits as the score's zeros";
  EXPECT_TRUE(Is(shot, 60, 235, 255, 255, 255)) << "the red character's white body: " << Colour(shot, 60, 235);
  EXPECT_TRUE(Is(shot, 50, 140, 230, 38, 38)) << "its red helmet: " << Colour(shot, 50, 140);
  EXPECT_TRUE(Is(shot, 40, 165, 255, 255, 255)) << "an eye on the helmet: " << Colour(shot, 40, 165);
}

// A saved record of 1,234,567 shows six nines: every digit cell of its row alike, unlike the zeros.
TEST(Headless, ChallengeResultRecordPastSixDigits) {
  ModuleRun run(kModule, "challenge_result_capped");
  std::vector<std::uint8_t> record = krakel_save::DefaultRecord();
  ASSERT_TRUE(krakel_save::SetField(record, "0x344:4=1234567"));  // the first challenge's best score
  ASSERT_TRUE(krakel_save::Write(run.dir() / "ms", record));
  const std::string log = View(run, Script(kSave, {{300, "circle"}}), 22, 20, {280});
  EXPECT_NE(log.find("krakel: challenge result score 0 bonus 0 total 0 record 1234567\n"), std::string::npos) << log;
  ASSERT_TRUE(fs::exists(run.Shot(280))) << log;
  const Image shot = ReadPng(run.Shot(280));
  for (int i = 1; i < 6; ++i) EXPECT_TRUE(SameBlock(shot, 318, 182, 318 + 16 * i, 182, 16, 20)) << "digit " << i;
  EXPECT_FALSE(SameBlock(shot, 318, 182, 318, 62, 16, 20)) << "a nine, not the score's zero";
}
