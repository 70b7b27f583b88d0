// The save data around play: the block loaded at start, and on leaving play a save only when the
// settings or a best streak changed, over the replaced save call and scripted dialog answers of
// fw_save_script.h. A scripted answer stands for a dialog that failed (poll -1) and was answered so.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/kit/kitsaveloop.h"
#include "engine/system/vlibtext.h"
#include "games/framework/menu/cells.h"
#include "games/framework/setup/settings.h"
#include "games/framework/tests/fw_save_script.h"
#include "games/tablespin/play/tablespin_match.h"
#include "games/tablespin/save/tablespin_save.h"
#include "games/tablespin/scene/tablespin_play.h"

namespace {

using namespace fwsavetest;

std::vector<std::string> gNotices;  // the notice's caption and fixed line, each time it was drawn

std::vector<std::uint8_t> Block(std::initializer_list<std::int32_t> values) {
  TsSaveBlock b{};
  int i = 0;
  for (std::int32_t v : values) b.v[i++] = v;
  std::vector<std::uint8_t> out(kTsSaveBytes);
  tsEncodeSave(b, out.data());
  return out;
}

}  // namespace

extern "C" void __wrap__Z24kitDrawMemoryStickNoticeRK20kitMemoryStickNoticei(const kitMemoryStickNotice& notice,
                                                                             int kind) {
  char caption[64];
  vlibSjisToUtf8(notice.captions[kind], caption, sizeof caption);
  gNotices.push_back(caption);
}

namespace {

class TsSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSaveScript();
    gNotices.clear();
    saveNoticeShown = 0;
    gameSettings.tablespin.matchLength = 0;
    gameSettings.tablespin.difficulty = 0;
    std::memset(tableMatch.bestStreak, 0, sizeof tableMatch.bestStreak);
  }
  // Loads the stick's block and forgets the load's call.
  void Load(std::vector<std::uint8_t> stick) {
    gStick = std::move(stick);
    TsStartLoad();
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].mode, 0);
    gCalls.clear();
  }
};

TEST_F(TsSaveTest, UnchangedValuesDoNotSaveOnLeavingPlay) {
  Load(Block({1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(gameSettings.tablespin.matchLength, 1);
  EXPECT_EQ(gameSettings.tablespin.difficulty, 1);
  tableMatch.streak = 0;  // a lost match: no best raised
  TsSaveOnLeave();
  EXPECT_TRUE(gCalls.empty());
}

// A refused block keeps the defaults, which then equal the kept copy: nothing to save either.
TEST_F(TsSaveTest, ARefusedBlockKeepsTheDefaultsAndSavesNothing) {
  Load(Block({2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(gameSettings.tablespin.matchLength, 0);
  TsSaveOnLeave();
  EXPECT_TRUE(gCalls.empty());
}

// What changed in play, and the block the leave then saves (once: the next leave has nothing new).
TEST_F(TsSaveTest, ANewBestOrNewSettingsSaveOnceOnLeavingPlay) {
  const struct {
    const char* what;
    void (*change)();
    std::vector<std::uint8_t> saved;
  } cases[] = {
      {"a new best on hard, five games", [] { tableMatch.bestStreak[1][1] = 1; }, Block({1, 1, 0, 0, 0, 1})},
      {"a new best on easy, three games", [] { tableMatch.bestStreak[0][0] = 4; }, Block({1, 1, 4, 0, 0, 0})},
      {"the difficulty set to easy", [] { gameSettings.tablespin.difficulty = 0; }, Block({1, 0, 0, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Load(Block({1, 1, 0, 0, 0, 0}));
    c.change();
    TsSaveOnLeave();
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].mode, 1);
    EXPECT_EQ(gCalls[0].bytes, c.saved);
    TsSaveOnLeave();
    EXPECT_EQ(gCalls.size(), 1u) << "saved again without a change";
  }
}

// The dialog's answers after a failed save: retry repeats the save, "delete data" (3) runs the
// delete request and saves again, going on ends it. Every save writes the same new block.
TEST_F(TsSaveTest, AFailedSaveRetriesOrMakesRoomAndSavesAgain) {
  const struct {
    const char* what;
    std::deque<int> answers;
    std::vector<int> modes;
  } cases[] = {
      {"retry, then saved", {kSaveAnswerRetry}, {1, 1}},
      {"delete to make room, then saved", {kSaveAnswerDelete}, {1, 7, 1}},
      {"delete, retry, then saved", {kSaveAnswerDelete, kSaveAnswerRetry}, {1, 7, 1, 1}},
      {"go on without saving", {kSaveAnswerGoOn}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Load(Block({1, 1, 0, 0, 0, 0}));
    tableMatch.bestStreak[1][1] = 2;
    gAnswers = c.answers;
    TsSaveOnLeave();
    EXPECT_TRUE(gAnswers.empty()) << "every scripted answer asked for";
    std::vector<int> modes;
    for (const Call& call : gCalls) {
      modes.push_back(call.mode);
      if (call.mode == 1) {
        EXPECT_EQ(call.bytes, Block({1, 1, 0, 0, 0, 2}));
      }
    }
    EXPECT_EQ(modes, c.modes);
  }
}

// A load answered "retry" starts the load again and takes the block the second one reads.
TEST_F(TsSaveTest, ALoadAnsweredRetryLoadsAgain) {
  gStick = Block({1, 0, 5, 0, 0, 0});
  gAnswers = {kSaveAnswerRetry};
  TsStartLoad();
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[1].mode, 0);
  EXPECT_EQ(tableMatch.bestStreak[0][0], 5);
}

// With a Memory Stick in, the load and the save each put up the kit's notice with their caption
// once, however often the request is started again, and flag it so that the loop holds it; without
// a stick there is none.
TEST_F(TsSaveTest, TheNoticeShowsOncePerLoadOrSaveWithAStickIn) {
  gStickIn = 1;
  gStick = Block({1, 1, 0, 0, 0, 0});
  gAnswers = {kSaveAnswerRetry};
  TsStartLoad();
  EXPECT_EQ(gNotices, std::vector<std::string>{"データをロード中です。"});
  EXPECT_EQ(saveNoticeShown, 1);
  gNotices.clear();
  tableMatch.bestStreak[0][1] = 3;
  gAnswers = {kSaveAnswerDelete};
  TsSaveOnLeave();
  EXPECT_EQ(gNotices, std::vector<std::string>{"データをセーブ中です。"}) << "once, though saved twice";
  gNotices.clear();
  gStickIn = 0;
  tableMatch.bestStreak[0][1] = 4;
  TsSaveOnLeave();
  EXPECT_TRUE(gNotices.empty());
}

}  // namespace
