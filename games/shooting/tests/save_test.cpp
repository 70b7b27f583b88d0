// The best scores through the save dialog: the load at start-up and the save after a record, over
// the replaced save call and scripted dialog answers of fw_save_script.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "games/framework/tests/fw_save_script.h"
#include "games/shooting/play/stg_game.h"
#include "games/shooting/scene/stg_scene.h"

namespace {

using namespace fwsavetest;

std::vector<std::uint8_t> Block(StgBestRecords records) {
  std::vector<std::uint8_t> out(kStgRecordBytes);
  stgPackRecords(records, out.data());
  return out;
}

constexpr StgBestRecords kSaved{{6300, 0}, {131531780u, 0}};

class StgSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSaveScript();
    stgBestRecords = StgBestRecords{};
  }
  static std::vector<int> Modes() {
    std::vector<int> modes;
    for (const Call& c : gCalls) modes.push_back(c.mode);
    return modes;
  }
};

// A failed read answered "retry" reads again; what counts is the last read's result: a read
// answered "go on" keeps the empty records even though the stick's block was copied in.
TEST_F(StgSaveTest, ALoadRetriesUntilAnsweredAndTakesOnlyAFinishedRead) {
  const struct {
    const char* what;
    std::deque<int> answers, results;
    std::vector<int> modes;
    std::int32_t score;
  } cases[] = {
      {"read at once", {}, {}, {0}, 6300},
      {"retry, then read", {kSaveAnswerRetry}, {-5}, {0, 0}, 6300},
      {"retry twice, then read", {kSaveAnswerRetry, kSaveAnswerRetry}, {-2, -5}, {0, 0, 0}, 6300},
      {"retry, then go on without the data", {kSaveAnswerRetry, kSaveAnswerGoOn}, {-5, -5}, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    gStick = Block(kSaved);
    gAnswers = c.answers, gResults = c.results;
    StgStartLoad();
    EXPECT_TRUE(gAnswers.empty()) << "every scripted answer asked for";
    EXPECT_EQ(Modes(), c.modes);
    EXPECT_EQ(stgBestRecords.score[0], c.score);
  }
}

// After a failed save: retry saves again; "delete data" (full stick) runs the delete request and
// saves again; going on ends it. Every save writes the records as they are.
TEST_F(StgSaveTest, AFailedSaveRetriesOrMakesRoomAndSavesAgain) {
  const struct {
    const char* what;
    std::deque<int> answers;
    std::vector<int> modes;
  } cases[] = {
      {"saved at once", {}, {1}},
      {"retry, then saved", {kSaveAnswerRetry}, {1, 1}},
      {"delete to make room, then saved", {kSaveAnswerDelete}, {1, 7, 1}},
      {"delete, retry, then saved", {kSaveAnswerDelete, kSaveAnswerNone, kSaveAnswerRetry}, {1, 7, 1, 1}},
      {"keep the data, go on without saving", {kSaveAnswerGoOn}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    stgBestRecords = kSaved;
    gAnswers = c.answers;
    StgStartAutoSave();
    EXPECT_TRUE(gAnswers.empty()) << "every scripted answer asked for";
    EXPECT_EQ(Modes(), c.modes);
    for (const Call& call : gCalls) {
      if (call.mode == 1) {
        EXPECT_EQ(call.bytes, Block(kSaved));
      }
    }
  }
}

}  // namespace
