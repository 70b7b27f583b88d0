// The 100ATTACK answers: the recorder plays a question through the game as a replay would and the
// pads it keeps, written to an answer file and read back by the game, clear the question again in
// the same turns; an idle replay loses the wave; every answer file on the built disc clears its
// question in the turns the question file gives as its standard.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "games/cubist/data/answer_recorder.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/modes/cubist_options.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/stage/cubist_stage.h"

namespace {

using cubist::data::AnswerRecording;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The pads as the game reads them from an answer file.
std::vector<vlibPadPublished> ThroughFile(const std::vector<vlibPadPublished>& pads) {
  const std::vector<std::uint8_t> file = cubist::data::AnswerFile(pads);
  std::vector<vlibPadPublished> read(3600);
  read.resize(std::size_t(CubistAnswerRecords(file.data(), file.size(), read.data(), 3600)));
  return read;
}

// A 4 x 6 question of the first block: advantage cubes with a column of normal ones.
cubist::QuestionGrid Question() {
  cubist::QuestionGrid grid;
  grid.width = 4;
  grid.depth = 6;
  grid.standard = 1;
  for (int i = 0; i < 24; ++i) grid.kinds[i] = i % 4 == 1 ? cubist::kNormalCube : cubist::kAdvantageCube;
  return grid;
}

class AnswerRecorder : public ::testing::Test {
 protected:
  void SetUp() override { CubistResetOptions(); }
};

TEST_F(AnswerRecorder, AnswerFileTradesTheTriggerBits) {
  const std::vector<vlibPadPublished> pads = {{kPadL | kPadCircle, kPadR, 0x400, 0, 0x4080},
                                              {0x800 | kPadUp, 0, kPadL | kPadR, 0, 0}};
  const std::vector<std::uint8_t> file = cubist::data::AnswerFile(pads);
  ASSERT_EQ(file.size(), 32u);
  const auto word = [&](int at) {
    return std::uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
  };
  EXPECT_EQ(word(0), 0x200u | kPadCircle);
  EXPECT_EQ(word(4), 0x100u);
  EXPECT_EQ(word(8), 0x800u);
  EXPECT_EQ(file[12], 0x80);
  EXPECT_EQ(file[13], 0x40);
  EXPECT_EQ(word(16), 0x400u | kPadUp);
  EXPECT_EQ(word(24), 0x300u);
  const std::vector<vlibPadPublished> read = ThroughFile(pads);
  ASSERT_EQ(read.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(read[i].held, pads[i].held);
    EXPECT_EQ(read[i].pressed, pads[i].pressed);
    EXPECT_EQ(read[i].released, pads[i].released);
    EXPECT_EQ(read[i].repeat, pads[i].pressed) << "the repeat word is the pressed one";
    EXPECT_EQ(read[i].analog, pads[i].analog);
  }
}

// Questions 0 (the replay reads from frame 40) and 1 (from frame 0).
TEST_F(AnswerRecorder, RecordedAnswerClearsAgainThroughItsFile) {
  for (const int question : {0, 1}) {
    const AnswerRecording recorded = cubist::data::RecordAnswer(Question(), question);
    ASSERT_TRUE(recorded.cleared) << question;
    EXPECT_GE(recorded.turns, 1);
    const AnswerRecording replayed = cubist::data::ReplayAnswer(Question(), question, ThroughFile(recorded.pads));
    EXPECT_TRUE(replayed.cleared) << question;
    EXPECT_FALSE(replayed.givenUp);
    EXPECT_EQ(replayed.turns, recorded.turns) << question;
    EXPECT_EQ(replayed.pads.size(), recorded.pads.size()) << "the game read as many frames";
  }
  EXPECT_EQ(demoMode, 0);
  EXPECT_FLOAT_EQ(walkFactor, 0.06f) << "the replay's walking factor is put back";
}

TEST_F(AnswerRecorder, IdleReplayLosesTheWave) {
  const AnswerRecording idle = cubist::data::ReplayAnswer(Question(), 0, {});
  EXPECT_FALSE(idle.cleared);
  EXPECT_TRUE(idle.givenUp) << "a cube fell off the front";
}

// Every answer on the disc, read as the game reads it, clears its question in its standard turns.
TEST_F(AnswerRecorder, DiscAnswersClearTheirQuestions) {
  const std::vector<std::uint8_t> attack = ReadFile(std::string(CUBIST_DATA) + "/attack.cmp");
  std::vector<std::uint32_t> offsets;
  ASSERT_EQ(cubist::QuestionOffsets(attack.data(), attack.size(), &offsets), 100);
  for (int q = 0; q < 100; ++q) {
    const cubist::QuestionClass& c = cubist::kAttackClassTable[q / 10];
    cubist::QuestionGrid grid;
    const std::size_t at = 2 + offsets[std::size_t(q)];
    cubist::DecodeQuestion(attack.data() + at, attack.size() - at, c.width, c.depth, &grid);
    char name[32];
    std::snprintf(name, sizeof name, "/cubist_ans/ANS%03d.DAT", q + 1);
    const std::vector<std::uint8_t> file = ReadFile(std::string(CUBIST_DATA) + name);
    ASSERT_FALSE(file.empty()) << name;
    ASSERT_LE(file.size(), 3600u * 16) << name;
    std::vector<vlibPadPublished> pads(3600);
    pads.resize(std::size_t(CubistAnswerRecords(file.data(), file.size(), pads.data(), 3600)));
    const AnswerRecording replayed = cubist::data::ReplayAnswer(grid, q, pads);
    EXPECT_TRUE(replayed.cleared) << name;
    EXPECT_EQ(replayed.turns, grid.standard) << name;
  }
}

}  // namespace
