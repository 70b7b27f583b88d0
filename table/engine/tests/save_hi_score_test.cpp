// The boot save scene's state table, driven through the platform's save and message dialogs with
// scripted answers: every row of the table, with the states it passes through, the record it
// leaves in the application and what ends up on the Memory Stick.
#include "table/engine/save/save_hi_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/display.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/draw/frame.h"
#include "table/engine/save/save_identity.h"
#include "tools/mssave/mssave.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

// What the scene asked of the platform: the save-data modes started and the messages shown.
std::vector<int> gStarts;
// Both lists are filled by the wrappers below. They only grow, so a test that compares them has to
// clear them first.
std::vector<std::string> gMessages;

}  // namespace

extern "C" {
// With the linker's wrap option, calls to a symbol go to its __wrap_ version, and __real_ reaches
// the platform's own function. The names contain the mangled C++ names, parameter type included,
// so a changed signature needs new names here; extern "C" keeps them from being mangled again.
int __real__Z27sceUtilitySavedataInitStartP23SceUtilitySavedataParam(SceUtilitySavedataParam*);
// Only notes the mode and passes the call on, so the real dialog still runs and takes its scripted
// answer.
int __wrap__Z27sceUtilitySavedataInitStartP23SceUtilitySavedataParam(SceUtilitySavedataParam* p) {
  gStarts.push_back(p->mode);
  return __real__Z27sceUtilitySavedataInitStartP23SceUtilitySavedataParam(p);
}
int __real__Z28sceUtilityMsgDialogInitStartP24SceUtilityMsgDialogParam(SceUtilityMsgDialogParam*);
int __wrap__Z28sceUtilityMsgDialogInitStartP24SceUtilityMsgDialogParam(SceUtilityMsgDialogParam* p) {
  // "0x" with eight digits and the terminator takes 11 characters.
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", p->errorValue);
  // In mode 0 the dialog shows an error code, so the code is recorded, as in "0x80110305"; in
  // other modes it is the message text.
  gMessages.push_back(p->mode == 0 ? std::string(code) : std::string(p->message));
  return __real__Z28sceUtilityMsgDialogInitStartP24SceUtilityMsgDialogParam(p);
}
}

namespace {

using platform::kernel::runConsole;

// Two of these put a save folder on the stick: one good, one with a wrong digest. An empty stick
// is inserted but holds no save.
enum class Stick { kEmpty, kHolds123, kBroken, kRemoved };
enum class Request { kLoad, kSave42, kSaveWide };
constexpr int32_t kWideScore = 0x12345678;  // every byte of the record differs

// The stick, the request and the script set a row up; the other fields are compared with what came
// of it. A request that is started again within the same state adds an entry to starts but none to
// states.
struct Case {
  const char* name;
  Stick stick;
  Request request;
  const char* script;               // dialog answers
  std::vector<int> states;          // the states the scene passes through, from the start
  std::vector<int> starts;          // the save-data modes started
  std::vector<std::string> asked;   // the messages shown
  int score;                        // the record afterwards
  const char* data;                 // DATA.BIN afterwards as hex; null: no save folder
};

// Going through unsigned char matters: a byte such as 0xff taken as a negative char would print as
// more than two digits and be cut by the three-character buffer.
std::string Hex(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    hex += digits;
  }
  return hex;
}

// Holds just the two members that the save identity names. Three bytes each are enough, as these
// tests do not look at the pictures.
std::vector<uint8_t> IconPackage() {
  return ppk::WritePackage({{kKoikoiSave.iconMember, {1, 2, 3}}, {kKoikoiSave.backgroundMember, {4, 5, 6}}});
}

class SaveHiScoreTest : public iotest::DeviceFixture {
 protected:
  void TearDown() override {
    std::string error;
    platform::input::script().parse("", &error);
    DeviceFixture::TearDown();
  }

  // An empty and a removed stick get no save folder. An ASSERT in here only leaves this function;
  // the test itself goes on.
  void Prepare(Stick stick) {
    if (stick == Stick::kRemoved) platform::io::setMemoryStickInserted(false);
    if (stick != Stick::kHolds123 && stick != Stick::kBroken) return;
    tools::mssave::Save save;
    save.folder = folder();
    // The broken save holds 77, a value no row expects, so a load that took its data in spite of
    // the digest would show in the score.
    save.data = stick == Stick::kBroken ? std::vector<uint8_t>{77, 0, 0, 0} : std::vector<uint8_t>{123, 0, 0, 0};
    save.title = save.savedataTitle = save.detail = "fixture";
    // The same key reaches the scene through the save identity, so the good save can be read back
    // and only the digest sets the broken one apart.
    std::memcpy(save.key.data(), kKoikoiSave.key, 16);
    save.wrongDigest = stick == Stick::kBroken;
    ASSERT_TRUE(tools::mssave::write(ms, save));
  }

  // The folder name is built in one place, so the prepared save and the check afterwards look at
  // the same folder.
  static std::string folder() { return std::string(kProductCode) + kKoikoiSave.saveName; }

  // Runs the request until the scene reports it done (at most 3000 frames): the states seen. With
  // `screens`, the draw buffer after the first frame of each state is kept there by state.
  std::vector<int> Run(Request request, int32_t* score, std::map<int, std::vector<uint32_t>>* screens = nullptr) {
    std::vector<int> states;
    // Made outside the lambda, so the bytes the package is opened on last for the whole console
    // run.
    const std::vector<uint8_t> image = IconPackage();
    runConsole([&] {
      table_frame::SetupDisplay(false);
      FontLib fonts;
      SaveData saveData;
      Package package;
      package.Open(image.data(), image.data() + image.size());
      ApplySaveIdentity(&saveData, kKoikoiSave, package);
      // The scene is given pointers to the save data and the score. Being declared last, it is
      // destroyed before the objects above it.
      SaveHiScore scene(&saveData, score);
      if (request == Request::kLoad) {
        scene.StartLoad();
      } else {
        *score = request == Request::kSaveWide ? kWideScore : 42;
        // The score is written first, so the record already holds the new value when the save
        // begins.
        scene.StartSave();
      }
      // The state right after the start is recorded before any update, so a request that finishes
      // without changing state still leaves one entry.
      states.push_back(scene.GetState());
      for (int frame = 0; frame < 3000 && !scene.IsDone(); ++frame) {
        // The state is read before the update, so the picture is filed under the state that the
        // frame began in, even if the update moves on to another.
        const int before = scene.GetState();
        scene.Update();
        if (screens && !screens->count(before)) {
          const auto* buffer = static_cast<const uint32_t*>(sceGeEdramGetAddr());  // the draw buffer
          auto& screen = (*screens)[before];
          // Lines in the buffer are 512 pixels apart but only 480 are shown, so each row is copied
          // on its own: row 2 starts at pixel 1024. A screen comes to 480 * 272 = 130560 pixels.
          for (int y = 0; y < 272; ++y) screen.insert(screen.end(), buffer + y * 512, buffer + y * 512 + 480);
        }
        if (scene.GetState() != states.back()) states.push_back(scene.GetState());
        sceDisplayWaitVblankStart();
      }
      // A scene that never finishes gets a final -1, which no row contains, so it fails the
      // comparison and does not hang the test.
      if (!scene.IsDone()) states.push_back(-1);
      return 0;
    });
    return states;
  }
};

using S = SaveHiScore;

// The row for a full stick answered with no reads like this: state 2 starts a save (mode 1), the
// question is state 13, state 4 runs the delete dialog (mode 7), and state 2 comes back with a
// second save. That gives states 2, 13, 4, 2 and starts 1, 7, 1.
TEST_F(SaveHiScoreTest, StateTable) {
  // Written exactly as the message wrapper formats the codes.
  const std::string code305 = "0x80110305", code384 = "0x80110384";
  const Case cases[] = {
      {"first run: the notice, then a save of 0", Stick::kEmpty, Request::kLoad, "answer message ok",
       {1, 8, 2}, {0, 1}, {S::kFirstRunNotice}, 0, "00000000"},
      {"a save holding 123 is loaded", Stick::kHolds123, Request::kLoad, "", {1}, {0}, {}, 123, "7b000000"},
      {"broken, yes: overwritten with 0", Stick::kBroken, Request::kLoad, "answer message yes",
       {1, 7, 2}, {0, 1}, {S::kBroken}, 0, "00000000"},
      {"broken, no: loaded again", Stick::kBroken, Request::kLoad, "answer message no\nanswer message yes",
       {1, 7, 1, 7, 2}, {0, 0, 1}, {S::kBroken, S::kBroken}, 0, "00000000"},
      {"no card, yes: play without the data", Stick::kRemoved, Request::kLoad, "answer message yes",
       {1, 9}, {0}, {S::kNoCard}, 0, nullptr},
      {"no card, no: loaded again", Stick::kRemoved, Request::kLoad, "answer message no\nanswer message yes",
       {1, 9, 1, 9}, {0, 0}, {S::kNoCard, S::kNoCard}, 0, nullptr},
      {"a cancelled load is started again at once", Stick::kHolds123, Request::kLoad, "answer savedata-auto cancel",
       {1}, {0, 0}, {}, 123, "7b000000"},
      {"another load error: its code, then the question; yes", Stick::kEmpty, Request::kLoad,
       "answer savedata-auto 0x80110305\nanswer message ok\nanswer message yes",
       {1, 5, 11}, {0}, {code305, S::kLoadFailed}, 0, nullptr},
      {"another load error; no: loaded again", Stick::kEmpty, Request::kLoad,
       "answer savedata-auto 0x80110305\nanswer message ok\nanswer message no\nanswer message ok",
       {1, 5, 11, 1, 8, 2}, {0, 0, 1}, {code305, S::kLoadFailed, S::kFirstRunNotice}, 0, "00000000"},
      {"a save", Stick::kEmpty, Request::kSave42, "", {2}, {1}, {}, 42, "2a000000"},
      {"a save of four bytes, low byte first", Stick::kEmpty, Request::kSaveWide, "", {2}, {1}, {}, kWideScore,
       "78563412"},
      {"a cancelled save is started again at once", Stick::kEmpty, Request::kSave42, "answer savedata-auto cancel",
       {2}, {1, 1}, {}, 42, "2a000000"},
      {"no space, no: the delete dialog, then the same save", Stick::kEmpty, Request::kSave42,
       "answer savedata-auto full\nanswer message no\nanswer savedata ok",
       {2, 13, 4, 2}, {1, 7, 1}, {S::kNoSpace}, 42, "2a000000"},
      {"no space, yes: play on without saving", Stick::kEmpty, Request::kSave42,
       "answer savedata-auto full\nanswer message yes", {2, 13}, {1}, {S::kNoSpace}, 42, nullptr},
      {"no card on save, no then yes", Stick::kRemoved, Request::kSave42, "answer message no\nanswer message yes",
       {2, 10, 2, 10}, {1, 1}, {S::kNoCard, S::kNoCard}, 42, nullptr},
      {"another save error: its code, then the question; yes", Stick::kEmpty, Request::kSave42,
       "answer savedata-auto protected\nanswer message ok\nanswer message yes",
       {2, 6, 12}, {1}, {code384, S::kSaveFailed}, 42, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework sets the fixture up once per test, not per row, so each row takes the current
    // one down and sets it up again, so that no row meets the stick or the save of the row before.
    TearDown();
    SetUp();
    gStarts.clear();
    gMessages.clear();
    Prepare(c.stick);
    std::string error;
    ASSERT_TRUE(platform::input::script().parse(c.script, &error)) << error;
    // No row expects -5, so a score the scene never wrote is told apart from a real 0.
    int32_t score = -5;
    EXPECT_EQ(Run(c.request, &score), c.states);
    EXPECT_EQ(gStarts, c.starts);
    EXPECT_EQ(gMessages, c.asked);
    EXPECT_EQ(score, c.score);
    const std::filesystem::path data = ms / "PSP" / "SAVEDATA" / folder() / "DATA.BIN";
    // A null expectation is stricter than a missing DATA.BIN: not even the save folder may have
    // been made.
    if (c.data) EXPECT_EQ(Hex(read(data)), c.data);
    else EXPECT_FALSE(std::filesystem::exists(data.parent_path()));
  }
}

// The busy screen: the load message while loading, the save message while saving, and no message
// (nor frame) while the delete dialog runs; the dialog states draw nothing of their own.
TEST_F(SaveHiScoreTest, BusyScreenShowsTheRequestsMessage) {
  std::string error;
  ASSERT_TRUE(platform::input::script().parse("answer savedata-auto full\nanswer message no\nanswer savedata ok",
                                              &error))
      << error;
  std::map<int, std::vector<uint32_t>> screens;
  int32_t score = 0;
  // State 2 occurs twice in this run, but only the first frame of its first visit is kept.
  EXPECT_EQ(Run(Request::kSave42, &score, &screens), (std::vector<int>{2, 13, 4, 2}));
  std::map<int, std::vector<uint32_t>> loads;
  ASSERT_TRUE(platform::input::script().parse("answer savedata-auto cancel", &error)) << error;
  // Only the picture of state 1 is wanted from this run, so its states are not compared.
  Run(Request::kLoad, &score, &loads);
  // The mask drops the alpha byte, so white counts whatever its alpha is.
  const auto white = [](const std::vector<uint32_t>& screen) {
    return std::count_if(screen.begin(), screen.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; });
  };
  // Looking up a missing state would quietly add an empty screen, whose white count of 0 would
  // satisfy the check on state 4; so the states must be known to be there first.
  ASSERT_TRUE(loads.count(1) && screens.count(2) && screens.count(4));
  EXPECT_GT(white(loads[1]), 500);    // the message and its frame
  EXPECT_GT(white(screens[2]), 500);
  EXPECT_NE(loads[1], screens[2]);    // another message
  EXPECT_EQ(white(screens[4]), 0);    // darkened only
}

}  // namespace
