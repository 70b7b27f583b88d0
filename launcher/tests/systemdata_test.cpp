// The launcher's system-data requests through the platform's save and message dialogs, answered by
// an input script, on a Memory Stick folder with saves planted by the save writer; the questions
// are read from the host's view of the visible dialog. The load and save steps run whole on a
// world whose every step is such a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/tests/test_layers.h"
#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibsavedata.h"
#include "launcher/launcher.h"
#include "platform/kernel/scheduler.h"
#include "platform/system/tests/fixture.h"
#include "tools/mssave/mssave.h"

namespace {

std::vector<std::string> gShown;  // each message dialog's text as it became visible
// The text seen in the previous frame, empty when no message dialog was running. A dialog that
// stays up for several frames is therefore recorded once, while the same text shown again after a
// gap is recorded a second time.
std::string gLast;
// What happened, in order: "volume N" for each music volume set, "deletion" when the save
// dialog opened for deleting.
std::vector<std::string> gEvents;
std::function<void(const std::string&)> gOnShown;  // called with each text as it becomes visible

// Notes what the dialogs show and drives them as the frame end would.
void NoteFrame() {
  // The view is read before the two callbacks below run, so what is noted is the dialog as it
  // stood when the frame ended, not as this frame's update leaves it.
  const platform::system::DialogView view = platform::system::visibleDialog();
  std::string text;
  for (const std::string& line : view.lines) text += (text.empty() ? "" : "\n") + line;
  // The visible dialog may also be a save dialog, whose lines must not count as a message, so the
  // text is kept only while the message dialog itself is running.
  if (sceUtilityMsgDialogGetStatus() != SCE_UTILITY_STATUS_RUNNING) text.clear();
  if (!text.empty() && text != gLast) {
    gShown.push_back(text);
    // The hook runs before the callbacks drive the dialogs in this frame, so a test can change the
    // Memory Stick folder while the question is still open.
    if (gOnShown) gOnShown(text);
  }
  gLast = text;
  const bool deleting = sceUtilitySavedataGetStatus() == SCE_UTILITY_STATUS_RUNNING && view.title == "削除";
  // The deletion dialog stays open over several frames. Comparing with the last event notes it
  // once per opening, as long as another event, such as a volume change, lies between two
  // openings.
  if (deleting && (gEvents.empty() || gEvents.back() != "deletion")) gEvents.push_back("deletion");
  vlibSaveDataFrameCallback();
  vlibMessageBoxFrameCallback();
}

// A world whose step is one such frame.
class TestWorld : public vlib::graphics::v3dWorld {
 public:
  int IsSkipped() override { return 0; }
  int Step() override {
    NoteFrame();
    return 1;
  }
};

}  // namespace

// The frame wait of a dialog without a world.
extern "C" void __wrap__Z13vlibWaitFramev() { NoteFrame(); }
// Stands in for the real volume call and only records it, in the same list as the deletion, so
// that a test can check the order of the two.
extern "C" void __wrap__Z21vlibSoundSetBgmVolumei(int volume) { gEvents.push_back("volume " + std::to_string(volume)); }

namespace {

const char kNoData[] = "ＥＸＴＲＡ\nのシステムデータがありません。\nこのままロードをしないで続けますか？";

// Runs single requests without a world: the frame wait then goes through the wrapped
// vlibWaitFrame, whose NoteFrame records the texts and moves the dialogs on.
class SystemData : public systemtest::SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    gShown.clear();
    gLast.clear();
    gEvents.clear();
    gOnShown = nullptr;
  }
  void TearDown() override {
    gOnShown = nullptr;
    SystemFixture::TearDown();
  }
  // Writes a save into the folder that the request's game name and save name form together,
  // "QRTZ40029" and "-00". With wrongDigest the data is written under a digest that does not
  // match, which a load reports as status -6.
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
  // Uses the launcher's own encoder, so a planted save has the full size and layout of one the
  // launcher writes.
  static std::vector<std::uint8_t> Record(std::int32_t position) {
    std::vector<std::uint8_t> data(kSystemDataBytes);
    launcherEncodeSystemData(position, data.data());
    return data;
  }
  // Starts a request and runs it to its end; the status and the step it gives.
  int Run(int mode, int questions, int* status) {
    std::memset(buffer, 0, sizeof buffer);  // as the launcher clears its buffer before a load
    // A save always writes position 7 here, the value the save test looks for in the first byte of
    // the file.
    if (mode == kModeSave) launcherEncodeSystemData(7, buffer);
    launcherBuildRequest(&request, mode, buffer);
    EXPECT_EQ(vlibSaveDataStart(&request), 0);
    // The null world selects the plain frame wait. The request and its buffer are members of the
    // fixture, so they outlive the dialog that works on them.
    return launcherRunSaveData(nullptr, questions, mode == kModeLoad, status);
  }
  vlibSaveRequest request;
  std::uint8_t buffer[kSystemDataBytes];
};

// The same request is built twice on purpose: after the save request has set the icon, the load
// request must clear it again and not inherit it.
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

// Status -7 is the load that finds no save. Only "yes" goes on without data; "no" and backing out
// of the question both ask for another try.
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

// The script offers a "yes" in every case, but a good load must not ask, so gShown stays empty
// there. In the short save only the bytes 3 and 0 come from the file; the buffer cleared in Run
// supplies the other zeros, and the position decodes as 3.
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

// Position 7 is stored with its low byte first, so byte 0 is 7 and every later byte of the record
// must be zero.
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

// A full stick gives status -3 and up to two questions. "Yes" to deleting ends at once with
// kStepDelete; "no" leads to the second question, where "yes" goes on without saving and "no"
// tries the save again.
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
    // Must stop the test on a mismatch, since the checks below index gShown by the expected count.
    ASSERT_EQ(gShown.size(), c.questions) << c.answers;
    EXPECT_NE(gShown[0].find("データを削除しますか？"), std::string::npos);
    if (c.questions == 2) {
      EXPECT_EQ(gShown[1], "このままセーブをしないで続けますか？");
    }
  }
}

// A cancelled save gives status 2 and leads to a retry without showing any message.
TEST_F(SystemData, CancelledSaveIsStartedAgain) {
  script("answer savedata-auto cancel frames=1\n");
  int status = 0;
  EXPECT_EQ(Run(kModeSave, 1, &status), kStepRetry);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(gShown.empty());
}

// With questions set to 0 the text loses its last line, the question, and the step is kStepNone
// instead of a choice between going on and retrying.
TEST_F(SystemData, WithoutQuestionsOnlyAMessage) {
  script("answer message ok frames=1\n");
  int status = 0;
  EXPECT_EQ(Run(kModeLoad, 0, &status), kStepNone);
  EXPECT_EQ(gShown, (std::vector<std::string>{"ＥＸＴＲＡ\nのシステムデータがありません。"}));
}

// ---- The load and save steps whole -------------------------------------------------------------

class SystemDataSteps : public SystemData {
 protected:
  // Runs the body as the console's main thread.
  void Console(const std::function<void()>& body) {
    const int result = platform::kernel::runConsole([&] {
      body();
      return 0;
    });
    ASSERT_EQ(result, 0);
  }
  // Gives an empty string when no save was written, which the full-stick cases use to tell
  // "nothing saved" by size.
  std::string Saved() const { return read(ms / "PSP/SAVEDATA/QRTZ40029-00/DATA.BIN"); }
  TestWorld world;
  launcher l;
  static constexpr int kSounds[kLauncherSounds] = {-1, -1, -1, -1, -1};
};

TEST_F(SystemDataSteps, LoadAnsweredNoLoadsAgain) {
  // The first load finds nothing; the save appears before the answer, so the second load reads it.
  script("answer message no frames=1\n");
  // Plants the save when the question appears, after the first load has already failed. The "no"
  // then starts a second load, which finds position 9 and asks nothing, so only one text is
  // recorded.
  gOnShown = [this](const std::string&) { Plant(Record(9)); };
  gLauncherSystemData.position = 0;
  Console([&] { launcherLoadSystemData(&l, &world, kSounds); });
  EXPECT_EQ(gShown, (std::vector<std::string>{kNoData}));
  EXPECT_EQ(gLauncherSystemData.position, 9);
}

// The damaged save holds position 5, yet the position must stay at the 0 set before the load: data
// from a failed load is not taken over.
TEST_F(SystemDataSteps, PositionOnlyFromASuccessfulLoad) {
  const struct {
    const char* what;
    bool plant, wrongDigest;
    std::int32_t position;
  } cases[] = {{"no data, answered yes", false, false, 0}, {"damaged save, answered yes", true, true, 0},
               {"good save", true, false, 5}};
  for (const auto& c : cases) {
    // Removes the save of the case before, which would otherwise be found by a case that expects
    // none.
    std::filesystem::remove_all(ms / "PSP");
    if (c.plant) Plant(Record(5), c.wrongDigest);
    script("answer message yes frames=1\n");
    gLauncherSystemData.position = 0;
    Console([&] { launcherLoadSystemData(&l, &world, kSounds); });
    EXPECT_EQ(gLauncherSystemData.position, c.position) << c.what;
  }
}

// The script cancels only once, so the second try runs through and writes position 11 with no
// question in between.
TEST_F(SystemDataSteps, CancelledSaveIsStartedAgainAndWrites) {
  script("answer savedata-auto cancel frames=1\n");
  gLauncherSystemData.position = 11;
  Console([&] { launcherSaveSystemData(&l, &world, kSounds); });
  const std::string data = Saved();
  ASSERT_EQ(data.size(), kSystemDataBytes);
  EXPECT_EQ(data[0], 11);
  EXPECT_TRUE(gShown.empty());
}

// The stick is reported full only once. Answering "no" twice saves again and succeeds; "no" and
// then "yes" leaves without a file.
TEST_F(SystemDataSteps, FullStickAnswers) {
  const struct {
    const char* what;
    const char* answers;
    bool saved;
    std::size_t questions;
  } cases[] = {
      {"no, then not going on: saved again", "answer message no frames=1\nanswer message no frames=1\n", true, 2},
      {"no, then going on: nothing saved", "answer message no frames=1\nanswer message yes frames=1\n", false, 2},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(ms / "PSP");
    gShown.clear();
    script(std::string("answer savedata-auto full frames=1\n") + c.answers);
    gLauncherSystemData.position = 4;
    Console([&] { launcherSaveSystemData(&l, &world, kSounds); });
    EXPECT_EQ(gShown.size(), c.questions) << c.what;
    EXPECT_EQ(Saved().size(), c.saved ? kSystemDataBytes : 0u) << c.what;
  }
}

TEST_F(SystemDataSteps, FullStickDeletesWithTheMusicOffThenSavesAgain) {
  Plant(Record(2));
  // An extra file in the old save's folder. Saving over DATA.BIN alone would leave it there, so
  // its absence shows that the folder was really deleted.
  const std::filesystem::path stray = ms / "PSP/SAVEDATA/QRTZ40029-00/OLD.BIN";
  write(stray, "old");
  // The answers follow the path of the step: the save finds the stick full, the question is
  // answered with "yes", and the deletion dialog picks the old save.
  script("answer savedata-auto full frames=1\nanswer message yes frames=1\n"
         "answer savedata select QRTZ40029-00 frames=1\n");
  l.m_Layer = test_layers::Layer(0);
  gLauncherSystemData.position = 6;
  Console([&] { launcherSaveSystemData(&l, &world, kSounds); });
  // The music must be silent before the deletion dialog opens and come back to 127 only after it.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"volume 0", "deletion", "volume 127"}));
  EXPECT_FALSE(std::filesystem::exists(stray)) << "the old save was deleted";
  const std::string data = Saved();
  ASSERT_EQ(data.size(), kSystemDataBytes);
  // The planted record held 2, so a 6 proves that the file comes from the second save and is not
  // the old one.
  EXPECT_EQ(data[0], 6);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("データを削除しますか？"), std::string::npos);
}

}  // namespace
