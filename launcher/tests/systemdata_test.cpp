// The launcher's system-data requests through the platform's save and message dialogs, answered by
// an input script, on a Memory Stick folder with saves planted by the save writer; the questions
// are read from the host's view of the visible dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibsavedata.h"
#include "launcher/launcher.h"
#include "platform/system/tests/fixture.h"
#include "tools/mssave/mssave.h"

namespace {

std::vector<std::string> gShown;  // each message dialog's text as it became visible
std::string gLast;

}  // namespace

// The frame wait of a dialog without a world: note what the dialog shows and drive the dialogs as
// the frame end would.
extern "C" void __wrap__Z13vlibWaitFramev() {
  const platform::system::DialogView view = platform::system::visibleDialog();
  std::string text;
  for (const std::string& line : view.lines) text += (text.empty() ? "" : "\n") + line;
  if (sceUtilityMsgDialogGetStatus() != SCE_UTILITY_STATUS_RUNNING) text.clear();
  if (!text.empty() && text != gLast) gShown.push_back(text);
  gLast = text;
  vlibSaveDataFrameCallback();
  vlibMessageBoxFrameCallback();
}

namespace {

const char kNoData[] = "ＥＸＴＲＡ\nのシステムデータがありません。\nこのままロードをしないで続けますか？";

class SystemData : public systemtest::SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    gShown.clear();
    gLast.clear();
  }
  void Plant(std::vector<std::uint8_t> data, bool wrongDigest = false) {
    tools::mssave::Save save;
    save.folder = "QRTZ40029-00";
    save.data = std::move(data);
    save.title = "EXTRA";
    save.savedataTitle = "EXTRAシステムデータ";
    save.key = tools::mssave::kEngineSaveKey;
    save.wrongDigest = wrongDigest;
    ASSERT_TRUE(tools::mssave::write(ms, save));
  }
  static std::vector<std::uint8_t> Record(std::int32_t position) {
    std::vector<std::uint8_t> data(kSystemDataBytes);
    launcherEncodeSystemData(position, data.data());
    return data;
  }
  // Starts a request and runs it to its end; the status and the step it gives.
  int Run(int mode, int questions, int* status) {
    std::memset(buffer, 0, sizeof buffer);  // as the launcher clears its buffer before a load
    if (mode == kModeSave) launcherEncodeSystemData(7, buffer);
    launcherBuildRequest(&request, mode, buffer);
    EXPECT_EQ(vlibSaveDataStart(&request), 0);
    return launcherRunSaveData(nullptr, questions, mode == kModeLoad, status);
  }
  vlibSaveRequest request;
  std::uint8_t buffer[kSystemDataBytes];
};

TEST_F(SystemData, RequestFields) {
  launcherBuildRequest(&request, kModeSave, buffer);
  EXPECT_STREQ(request.gameName, "QRTZ40029");
  EXPECT_STREQ(request.saveName, "-00");
  EXPECT_STREQ(request.title, "EXTRA");
  EXPECT_STREQ(request.saveDataTitle, "EXTRAシステムデータ");
  EXPECT_EQ(request.dataSize, kSystemDataBytes);
  EXPECT_NE(request.icon0Data, nullptr);
  EXPECT_NE(request.pic1Data, nullptr);
  launcherBuildRequest(&request, kModeLoad, buffer);
  EXPECT_EQ(request.icon0Data, nullptr);
}

TEST_F(SystemData, FirstStartAsksAndTheAnswerDecides) {
  const struct {
    const char* answer;
    int step;
  } cases[] = {{"yes", kStepGoOn}, {"no", kStepRetry}, {"back", kStepRetry}};
  for (const auto& c : cases) {
    gShown.clear();
    script(std::string("answer message ") + c.answer + " frames=1\n");
    int status = 0;
    EXPECT_EQ(Run(kModeLoad, 1, &status), c.step) << c.answer;
    EXPECT_EQ(status, -7);
    EXPECT_EQ(gShown, (std::vector<std::string>{kNoData})) << c.answer;
  }
}

TEST_F(SystemData, PlantedSavesLoadOrAsk) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> data;
    bool wrongDigest;
    int status;
    std::int32_t position;  // read when the load succeeds
  } cases[] = {
      {"position 20", Record(20), false, 1, 20},
      {"position -1", Record(-1), false, 1, -1},
      {"wrong digest", Record(5), true, -6, 0},
      {"two bytes, the rest left zero", {3, 0}, false, 1, 3},
  };
  for (const auto& c : cases) {
    Plant(c.data, c.wrongDigest);
    gShown.clear();
    script("answer message yes frames=1\n");
    int status = 0;
    const int step = Run(kModeLoad, 1, &status);
    EXPECT_EQ(status, c.status) << c.what;
    if (c.status == 1) {
      EXPECT_EQ(step, kStepNone) << c.what;
      EXPECT_EQ(launcherDecodePosition(buffer), c.position) << c.what;
      EXPECT_TRUE(gShown.empty()) << c.what;
    } else {
      EXPECT_EQ(step, kStepGoOn) << c.what;
      ASSERT_EQ(gShown.size(), 1u) << c.what;
      EXPECT_NE(gShown[0].find("システムデータが破損しています。"), std::string::npos) << c.what;
    }
  }
}

TEST_F(SystemData, SaveWritesTheRecordWithItsPictures) {
  int status = 0;
  EXPECT_EQ(Run(kModeSave, 1, &status), kStepNone);
  EXPECT_EQ(status, 1);
  const std::string data = read(ms / "PSP/SAVEDATA/QRTZ40029-00/DATA.BIN");
  ASSERT_EQ(data.size(), kSystemDataBytes);
  EXPECT_EQ(data[0], 7);
  EXPECT_EQ(data.find_first_not_of('\0', 1), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(ms / "PSP/SAVEDATA/QRTZ40029-00/ICON0.PNG"));
  EXPECT_TRUE(std::filesystem::exists(ms / "PSP/SAVEDATA/QRTZ40029-00/PIC1.PNG"));
  EXPECT_NE(read(ms / "PSP/SAVEDATA/QRTZ40029-00/SAVEINFO.TXT").find("savedata-title=EXTRAシステムデータ"),
            std::string::npos);
}

TEST_F(SystemData, FullStickAsksToDeleteThenWhetherToGoOn) {
  const struct {
    const char* answers;
    int step;
    std::size_t questions;
  } cases[] = {
      {"answer message yes frames=1\n", kStepDelete, 1},
      {"answer message no frames=1\nanswer message yes frames=1\n", kStepGoOn, 2},
      {"answer message no frames=1\nanswer message no frames=1\n", kStepRetry, 2},
  };
  for (const auto& c : cases) {
    gShown.clear();
    script(std::string("answer savedata-auto full frames=1\n") + c.answers);
    int status = 0;
    EXPECT_EQ(Run(kModeSave, 1, &status), c.step) << c.answers;
    EXPECT_EQ(status, -3);
    ASSERT_EQ(gShown.size(), c.questions) << c.answers;
    EXPECT_NE(gShown[0].find("データを削除しますか？"), std::string::npos);
    if (c.questions == 2) EXPECT_EQ(gShown[1], "このままセーブをしないで続けますか？");
  }
}

TEST_F(SystemData, CancelledSaveIsStartedAgain) {
  script("answer savedata-auto cancel frames=1\n");
  int status = 0;
  EXPECT_EQ(Run(kModeSave, 1, &status), kStepRetry);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(gShown.empty());
}

TEST_F(SystemData, WithoutQuestionsOnlyAMessage) {
  script("answer message ok frames=1\n");
  int status = 0;
  EXPECT_EQ(Run(kModeLoad, 0, &status), kStepNone);
  EXPECT_EQ(gShown, (std::vector<std::string>{"ＥＸＴＲＡ\nのシステムデータがありません。"}));
}

}  // namespace
