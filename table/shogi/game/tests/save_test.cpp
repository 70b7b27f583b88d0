/*
 * Steps ShogiSave frame by frame through its start-up load, first save and suspended-game save,
 * against a fake backend and a fake game owner. Fixture::Frame stores one outcome in the backend
 * and calls Update, which picks it up in the same call. A result that leads to a question
 * therefore takes two frames, one for the result and one for the answer. The tables give states as
 * plain numbers, so they must follow the enum in ShogiSave.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/shogi/game/shogi_save.h"

namespace shogi {
namespace {

// The utility finishes on the frame after it starts, with the result the test gives it; every
// dialog closes on its first frame with the answer the test gives.
struct FakeBackend : SaveBackend {
  std::vector<std::string> calls;
  int result = 0;
  int button = 1;
  bool stick = true;
  std::vector<uint8_t> loaded;
  ShogiRecord saved;

  void StartLoad() override { calls.push_back("load"); }
  void StartSave(const ShogiRecord& r) override {
    saved = r;
    calls.push_back("save");
  }
  void StartDeleteList() override { calls.push_back("delete"); }
  bool Busy() override { return false; }
  int Result() override { return result; }
  const uint8_t* Loaded(size_t& bytes) override {
    // With nothing loaded the count is 0 and the pointer may be null, so a reader must go by the
    // count.
    bytes = loaded.size();
    return loaded.data();
  }
  void Show(SaveMessage m) override { calls.push_back("ask" + std::to_string(static_cast<int>(m))); }
  void ShowError(int) override { calls.push_back("error"); }
  bool DialogOpen() override { return false; }
  int Button() override { return button; }
  bool StickInserted() override { return stick; }
};

struct FakeOwner : SaveOwner {
  int state = 10;
  int resumed = 0;
  int MatchState() const override { return state; }
  // Leaves the record as it came, so the tests see only what ShogiSave writes itself, such as the
  // mark in character 5.
  void WriteMatch(ShogiRecord&) const override {}
  void ResumeMatch() override { ++resumed; }
};

struct Fixture {
  FakeBackend backend;
  FakeOwner owner;
  ShogiSave save{backend, owner};
  // One frame with the utility's or the dialog's outcome.
  void Frame(int result, int button = 1) {
    backend.result = result;
    backend.button = button;
    save.Update();
  }
};

std::string Ask(SaveMessage m) { return "ask" + std::to_string(static_cast<int>(m)); }

// The start-up load: each result, then the answer to what it asked.
TEST(Save, StartUpLoadOverEveryResultAndAnswer) {
  struct Case {
    const char* name;
    int result;
    int button;
    int askedState;
    std::string asked;
    int finalState;
    std::string then;  // what the answer started ("" nothing)
    bool saveOff;
  } cases[] = {
      {"Loaded", 0, 1, 0, "", 0, "", false},
      {"CancelledLoadsAgain", 1, 1, 2, "load", 2, "", false},
      {"AbortedLoadsAgain", 2, 1, 2, "load", 2, "", false},
      {"NoStickYesPlaysWithoutSave", kLoadNoStick, 1, 10, Ask(SaveMessage::kNoStick), 0, "", true},
      {"NoStickNoLoadsAgain", kLoadNoStick, 0, 10, Ask(SaveMessage::kNoStick), 2, "load", false},
      {"BrokenYesWritesFresh", kLoadBroken, 1, 8, Ask(SaveMessage::kBrokenData), 3, "save", false},
      {"BrokenNoLoadsAgain", kLoadBroken, 0, 8, Ask(SaveMessage::kBrokenData), 2, "load", false},
      {"NoDataNoticeThenFirstSave", kLoadNoData, 1, 9, Ask(SaveMessage::kAutoSaveNotice), 3, "save", false},
      {"NoDataNoticeAnyButton", kLoadNoData, 0, 9, Ask(SaveMessage::kAutoSaveNotice), 3, "save", false},
      {"OtherErrorThenQuestion", -5, 1, 6, "error", 12, Ask(SaveMessage::kLoadFailed), false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.save.StartLoad();
    ASSERT_EQ(f.save.GetState(), ShogiSave::kLoading);
    f.Frame(c.result);
    EXPECT_EQ(f.save.GetState(), c.askedState) << c.name;
    if (!c.asked.empty()) {
      EXPECT_EQ(f.backend.calls.back(), c.asked) << c.name;
    }
    // These rows have no question to answer. Another frame would hand result 0 to the load running
    // again in state 2, so their last three columns are not compared.
    if (c.askedState == 0 || c.askedState == 2) continue;
    // Shows that the answer itself started something, since back() alone could be an older entry.
    // For NoStickNoLoadsAgain the log is load, ask before the answer and load, ask, load after it,
    // so 3 > 2.
    size_t before = f.backend.calls.size();
    f.Frame(0, c.button);
    EXPECT_EQ(f.save.GetState(), c.finalState) << c.name;
    if (!c.then.empty()) {
      ASSERT_GT(f.backend.calls.size(), before) << c.name;
      EXPECT_EQ(f.backend.calls.back(), c.then) << c.name;
    }
    EXPECT_EQ(f.save.IsSaveDisabled(), c.saveOff) << c.name;
  }
}

TEST(Save, FirstStartWritesAFreshRecord) {
  Fixture f;
  f.save.StartLoad();
  f.Frame(kLoadNoData);
  f.Frame(0);  // notice closed: the first save starts
  ASSERT_EQ(f.save.GetState(), ShogiSave::kSaving);
  EXPECT_FALSE(f.save.IsDone());
  f.Frame(0);  // saved
  EXPECT_TRUE(f.save.IsDone());
  EXPECT_EQ(f.save.GetState(), ShogiSave::kIdle);
  // The given length makes the read take six characters without needing a terminator: five digits
  // of best score and the suspended mark, all '0' here.
  EXPECT_EQ(std::string(f.backend.saved.GetText(), 6), "000000");
  EXPECT_FALSE(f.save.HasResumable());
}

TEST(Save, StartUpSaveOverEveryResultAndAnswer) {
  struct Case {
    const char* name;
    int result;
    // For the no-stick and no-space questions 1 gives up the save and ends in state 0, while 0
    // tries again or, when space is short, opens the delete list.
    int button;
    int askedState;
    int finalState;
    std::string then;
  } cases[] = {
      {"Saved", 0, 1, 0, 0, ""},
      {"CancelledSavesAgain", 1, 1, 3, 3, ""},
      {"NoStickYes", kSaveNoStick, 1, 11, 0, ""},
      {"NoStickNoSavesAgain", kSaveNoStick, 0, 11, 3, "save"},
      {"NoSpaceYes", kSaveNoSpace, 1, 14, 0, ""},
      {"NoSpaceNoDeleteList", kSaveNoSpace, 0, 14, 5, "delete"},
      {"OtherErrorThenQuestion", -9, 1, 7, 13, Ask(SaveMessage::kSaveFailed)},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.save.StartLoad();
    f.Frame(kLoadNoData);
    f.Frame(0);
    ASSERT_EQ(f.save.GetState(), ShogiSave::kSaving) << c.name;
    f.Frame(c.result);
    EXPECT_EQ(f.save.GetState(), c.askedState) << c.name;
    if (c.askedState == 0 || c.askedState == 3) continue;
    f.Frame(0, c.button);
    EXPECT_EQ(f.save.GetState(), c.finalState) << c.name;
    if (!c.then.empty()) {
      EXPECT_EQ(f.backend.calls.back(), c.then) << c.name;
    }
  }
}

TEST(Save, WithSavingOffAndNoStickARetryGivesUp) {
  Fixture f;
  f.save.StartLoad();
  f.Frame(kLoadNoStick);
  f.Frame(0, 1);  // play without saving
  ASSERT_TRUE(f.save.IsSaveDisabled());
  f.backend.stick = false;
  f.save.SaveResume();
  f.Frame(kSaveNoStick);
  ASSERT_EQ(f.save.GetState(), ShogiSave::kAskNoStickSuspended);
  // Changed only now, while the question is open, so the game goes on only if the answer looks at
  // the owner's state again. State 10, which SaveResume met, counts as a finished game in the row
  // NoStickYesGameOverEnds below.
  f.owner.state = 5;
  f.Frame(0, 1);  // give up: the game goes on
  EXPECT_EQ(f.owner.resumed, 1);
  EXPECT_EQ(f.save.GetState(), ShogiSave::kIdle);
  EXPECT_FALSE(f.save.IsSuspendSaved());
}

TEST(Save, SuspendedGameOverEveryResultAndAnswer) {
  struct Case {
    const char* name;
    int matchState;
    int result;
    int button;
    int askedState;
    int finalState;
    // Also true when a finished game gives up its save (NoStickYesGameOverEnds), so it tells that
    // the suspend step is over, not that a record was written.
    bool suspendSaved;
    int resumed;
  } cases[] = {
      {"Saved", 5, 0, 1, 0, 0, true, 0},
      {"NoStickNoTriesAgain", 5, kSaveNoStick, 0, 17, 16, false, 0},
      {"NoStickYesPlaysOn", 5, kSaveNoStick, 1, 17, 0, false, 1},
      {"NoStickYesGameOverEnds", 10, kSaveNoStick, 1, 17, 0, true, 0},
      {"NoSpaceNoDeletes", 5, kSaveNoSpace, 0, 18, 21, false, 0},
      {"NoSpaceYesPlaysOn", 5, kSaveNoSpace, 1, 18, 0, false, 1},
      {"ErrorThenQuestion", 5, -7, 1, 20, 19, false, 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Set before SaveResume, which puts the mark into the record: '1' in character 5 for state 5,
    // '0' for state 10.
    f.owner.state = c.matchState;
    f.save.SaveResume();
    ASSERT_TRUE(f.save.IsSavingSuspended());
    EXPECT_EQ(f.backend.saved.GetText()[5], c.matchState == 5 ? '1' : '0') << c.name;
    f.Frame(c.result);
    EXPECT_EQ(f.save.GetState(), c.askedState) << c.name;
    // In the error row this frame closes the error dialog, going from state 20 to the question in
    // 19, which stays unanswered; so the game is neither saved nor resumed.
    if (c.askedState != 0) f.Frame(0, c.button);
    EXPECT_EQ(f.save.GetState(), c.finalState) << c.name;
    EXPECT_EQ(f.save.IsSuspendSaved(), c.suspendSaved) << c.name;
    EXPECT_EQ(f.owner.resumed, c.resumed) << c.name;
  }
}

TEST(Save, AfterTheDeleteListTheSuspendedGameIsSavedAgain) {
  Fixture f;
  f.owner.state = 5;
  f.save.SaveResume();
  f.Frame(kSaveNoSpace);
  f.Frame(0, 0);
  ASSERT_EQ(f.save.GetState(), ShogiSave::kDeletingSuspended);
  // The list closes and the save starts again by itself: the states run 16, 18, 21, 16 and then 0.
  f.Frame(0);
  EXPECT_EQ(f.save.GetState(), ShogiSave::kSavingSuspended);
  f.Frame(0);
  EXPECT_TRUE(f.save.IsSuspendSaved());
}

TEST(Save, LoadedBestScoreAndBrokenDigits) {
  Fixture f;
  std::string text = "01234";
  f.backend.loaded.assign(text.begin(), text.end());
  f.save.StartLoad();
  f.Frame(0);
  EXPECT_EQ(f.save.BestScore(), 1234);
  Fixture g;
  // One bad digit makes the whole score 0; the 01 before it is not kept as 1.
  text = "01x34";
  g.backend.loaded.assign(text.begin(), text.end());
  g.save.StartLoad();
  g.Frame(0);
  EXPECT_EQ(g.save.BestScore(), 0);
}

}  // namespace
}  // namespace shogi
