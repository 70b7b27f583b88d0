// The best scores through the save dialog: the load at start-up and the save after a record. The
// engine's save call and the dialog's answers are replaced: a load hands back the block the test put
// on the stick, a save is recorded with its bytes, and the answers (retry, delete to make room) are
// scripted; unscripted ones come from the real loop, whose poll reports a finished request.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "engine/kit/kitsaveloop.h"
#include "engine/system/vlibsavedata.h"
#include "games/shooting/stg_game.h"
#include "games/shooting/stg_scene.h"

namespace {

struct Call {
  int mode;
  std::vector<std::uint8_t> bytes;  // what a save wrote
};
std::vector<Call> gCalls;
std::vector<std::uint8_t> gStick;  // the block a load reads
std::deque<int> gAnswers;          // the dialog's next answers (kSaveAnswer*), before the real loop's
std::deque<int> gResults;          // the polls behind the scripted answers

std::vector<std::uint8_t> Block(StgBestRecords records) {
  std::vector<std::uint8_t> out(kStgRecordBytes);
  stgPackRecords(records, out.data());
  return out;
}

}  // namespace

extern "C" int __wrap__Z17vlibSaveDataStartP15vlibSaveRequest(vlibSaveRequest* request) {
  auto* data = static_cast<std::uint8_t*>(request->data);
  Call call{request->mode, {}};
  if (request->mode == 0 && gStick.size() == request->dataSize) std::memcpy(data, gStick.data(), gStick.size());
  if (request->mode == 1) call.bytes.assign(data, data + request->dataSize);
  gCalls.push_back(call);
  return 0;
}
extern "C" int __wrap__Z16vlibSaveDataWaitv() { return 1; }
extern "C" int __wrap__Z23vlibMemoryStickInsertedv() { return 0; }
extern "C" void __wrap__Z14kitDialogFramev() {}
extern "C" int __real__Z16saveResultDialogPN4vlib8graphics8v3dWorldEiiPi(vlib::graphics::v3dWorld*, int, int, int*);
extern "C" int __wrap__Z16saveResultDialogPN4vlib8graphics8v3dWorldEiiPi(vlib::graphics::v3dWorld* world, int ask,
                                                                         int isLoad, int* outResult) {
  if (gAnswers.empty()) return __real__Z16saveResultDialogPN4vlib8graphics8v3dWorldEiiPi(world, ask, isLoad, outResult);
  const int answer = gAnswers.front(), poll = gResults.empty() ? -1 : gResults.front();
  gAnswers.pop_front();
  if (!gResults.empty()) gResults.pop_front();
  if (outResult != nullptr) *outResult = poll;
  return answer;
}

namespace {

constexpr StgBestRecords kSaved{{6300, 0}, {131531780u, 0}};

class StgSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    gStick.clear();
    gAnswers.clear();
    gResults.clear();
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
