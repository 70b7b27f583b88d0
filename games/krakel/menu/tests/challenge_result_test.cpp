// The challenge result without a world: the six digits of any number (an empty record's -1 and
// scores past six digits among them), the pose of each rank, the numbers read at Init, the decide
// taken only once the panels are in, the slides by elapsed time, and the state's loads around the
// screen.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <map>
#include <string>

#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuchallengeres.h"
#include "games/krakel/menu/menu_title.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

using menu_steps::kFrame;
constexpr std::uint32_t kCircle = kMenuPadCircle;

std::array<int, kResultDigits> Digits(std::int32_t value) {
  std::array<int, kResultDigits> d{};
  ChallengeResDigits(value, d.data());
  return d;
}

TEST(ChallengeResult, DigitsAreClampedBeforeTheyAreCut) {
  struct Case {
    std::int32_t value;
    std::array<int, kResultDigits> digits;
  };
  // The highest digit comes first and short numbers are padded with zeros, so 4096 gives 0 0 4 0 9
  // 6. Values out of range go to the nearer end. Cutting 1234567 without the clamp would leave
  // 234567, a believable but wrong score.
  const Case cases[] = {{-1, {0, 0, 0, 0, 0, 0}},        {INT32_MIN, {0, 0, 0, 0, 0, 0}},
                        {0, {0, 0, 0, 0, 0, 0}},         {4096, {0, 0, 4, 0, 9, 6}},
                        {999999, {9, 9, 9, 9, 9, 9}},    {1000000, {9, 9, 9, 9, 9, 9}},
                        {1234567, {9, 9, 9, 9, 9, 9}},   {INT32_MAX, {9, 9, 9, 9, 9, 9}}};
  for (const Case& c : cases) EXPECT_EQ(Digits(c.value), c.digits) << c.value;
}

TEST(ChallengeResult, PoseByRankAndCharacter) {
  struct Case {
    int character, rank;
    const char* pose;
    bool looped;
  };
  // Characters 0 to 4 share the man_white files, while 5 to 9 each have files of their own colour.
  // The looped poses here belong to ranks 3 to 5. Rank 9 must give the same m10 pose as rank 6
  // instead of reading beyond the table.
  const Case cases[] = {
      {0, 0, "man_white_pause.qms.qmm", false}, {3, 2, "man_white_pause.qms.qmm", false},
      {4, 3, "man_white_wait.qms.qmm", true},   {7, 4, "men_yel_m01.qms.qmm", true},
      {9, 5, "men_pin_m09.qms.qmm", true},      {1, 5, "man_white_damage.qms.qmm", true},
      {6, 6, "men_blu_m10.qms.qmm", false},     {2, 6, "man_white_miss.qms.qmm", false},
      {5, 1, "men_red_m11.qms.qmm", false},     {8, 9, "men_gre_m10.qms.qmm", false},  // past 6: the last row
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so a ChallengeResPose that left the flag
    // unwritten would fail the check below.
    bool looped = !c.looped;
    EXPECT_STREQ(ChallengeResPose(c.character, c.rank, looped), c.pose) << c.character << " rank " << c.rank;
    EXPECT_EQ(looped, c.looped) << c.character << " rank " << c.rank;
  }
  EXPECT_STREQ(ChallengeResModel(0), "man_rd_m.qms.psp.qmr");
  EXPECT_STREQ(ChallengeResModel(8), "men_gre.qms.psp.qmr");
}

class ChallengeResultScreen : public menu_steps::NewGameTest {
 protected:
  void SetUp() override {
    NewGameTest::SetUp();
    BtlSetupAlloc();
  }
  void TearDown() override { BtlSetupFree(); }
  // The mode goes in before Init, because Init picks the record to compare with by mode.
  static void Start(kra_menuChallengeRes& s, int mode, int character = 7) {
    s.SetMode(mode);
    s.Init(nullptr, character);
  }
};

TEST_F(ChallengeResultScreen, ReadsTheRunAndTheModesRecord) {
  BtlSetupSetScore(12000);
  BtlSetupSetTimeBonus(3400);
  // A reference, so the writes land in the global game data. Mode 1 gets a record; mode 0 keeps
  // the state of a new game, and its empty record must come through as score -1 and face 0xff.
  GameDataEntry& best = gGameData.challengeRecords[1].entry[0];
  best.score = 50000, best.scoreCharacter = 6, best.rank = 4;
  struct Case {
    int mode;
    std::int32_t record;
    int face, rank;
  };
  for (const Case& c : {Case{1, 50000, 6, 4}, Case{0, -1, 0xff, gGameData.challengeRecords[0].entry[0].rank}}) {
    kra_menuChallengeRes s;
    Start(s, c.mode);
    EXPECT_EQ(s.m_Score, 12000);
    EXPECT_EQ(s.m_TimeBonus, 3400);
    EXPECT_EQ(s.m_Total, 15400);
    EXPECT_EQ(s.m_Record, c.record) << "mode " << c.mode;
    EXPECT_EQ(s.m_Face[0], 7);
    EXPECT_EQ(s.m_Face[1], c.face);
    EXPECT_EQ(s.m_Rank[1], c.rank);
    EXPECT_EQ(s.m_Rank[0], BtlSetupGetRank());
  }
}

// Circle while the panels slide in is neither taken nor kept for later; once in, it slides them
// out and the screen ends.
TEST_F(ChallengeResultScreen, DecideOnlyOnceThePanelsAreIn) {
  kra_menuChallengeRes s;
  Start(s, 0);
  int frames = 0;
  // Circle is passed both as held and as newly pressed in each frame of the slide-in. The limit of
  // 100 frames turns a slide that does not end into a failed ASSERT instead of a hang.
  for (; s.m_Phase == 0 && frames < 100; ++frames) s.Update(kCircle, kCircle, kFrame);
  ASSERT_EQ(s.m_Phase, 1);
  EXPECT_EQ(s.m_Sound, 0);
  EXPECT_EQ(s.m_SlideX, 0.0f);
  for (int i = 0; i < 10; ++i) s.Update(0, 0, kFrame);
  EXPECT_EQ(s.m_Phase, 1) << "the press during the slide-in is not remembered";
  s.Update(kCircle, kCircle, kFrame);
  EXPECT_EQ(s.m_Sound, 1);
  EXPECT_EQ(s.m_Phase, 2);
  s.Update(0, 0, kFrame);
  EXPECT_EQ(s.m_SlideX, 0.0f) << "the first frame of the slide-out only marks it";
  for (frames = 0; !s.m_Done && frames < 100; ++frames) s.Update(0, 0, kFrame);
  EXPECT_EQ(s.m_Done, 1);
  EXPECT_EQ(s.m_SlideX, kMenuGuideOut);
}

TEST_F(ChallengeResultScreen, SlidesByTheElapsedVerticalBlanks) {
  for (int elapsed : {2, 4}) {
    kra_menuChallengeRes s;
    Start(s, 0);
    s.Update(0, 0, elapsed);
    // One update from the start position kMenuGuideOut towards 0: 4 elapsed blanks must cover
    // twice the way of 2, so the speed does not depend on how often Update runs.
    EXPECT_EQ(s.m_SlideX, kMenuGuideOut - kMenuSlideSpeed * float(elapsed)) << elapsed;
  }
}

// State 22 loads the result's archive with the archive of the run's character, and the challenge
// menu follows.
class ChallengeResultState : public ChallengeResultScreen {
 protected:
  // Loads minus unloads for each archive name. It is static, as are names_ and seenDuringRun_,
  // because the service lambdas capture nothing and so cannot reach the fixture object.
  static std::map<std::string, int>& Live() {
    static std::map<std::string, int> live;
    return live;
  }
  void SetUp() override {
    ChallengeResultScreen::SetUp();
    saved_ = gMenuServices;
    Live().clear();
    names_.clear();
    // The handle is the count of names after the push, so the first load returns 1 for the name at
    // index 0, and dataUnload looks up h - 1. Names stay listed after an unload, which keeps later
    // handles valid.
    gMenuServices.dataLoad = [](const char* name) {
      ++Live()[name];
      names_.push_back(name);
      return std::uint32_t(names_.size());
    };
    gMenuServices.dataUnload = [](std::uint32_t h) { --Live()[names_[h - 1]]; };
    gMenuServices.dataStatus = [](std::uint32_t) { return 0; };
    gMenuServices.textureLoad = [](const char*, const char*, const char*) { return -1; };
    gMenuServices.textureRelease = [](std::int32_t) {};
    gMenuServices.frame = [](kra_menu&) {};
    gMenuServices.loopExit = [] { return 0; };
    gMenuServices.soundLoadBank = [](const char*) { return -1; };
    gMenuServices.soundReleaseBank = [](std::int32_t) {};
    gMenuServices.soundPlay = [](std::int32_t, int) { return 0; };
    gMenuServices.soundStopEffects = [] {};
    gMenuServices.soundStopMusic = [] {};
    saved_loop_ = gMenuRunLoops[kMenuChallengeRes];
    // Replaces the screen's own loop: it copies the live counts at the moment the archives should
    // be loaded, then sets the state that follows.
    gMenuRunLoops[kMenuChallengeRes] = [](kra_menu& m) {
      seenDuringRun_ = Live();
      m.m_State = kMenuChallenge;
    };
  }
  void TearDown() override {
    gMenuServices = saved_;
    gMenuRunLoops[kMenuChallengeRes] = saved_loop_;
    ChallengeResultScreen::TearDown();
  }
  MenuServices saved_;
  MenuRunLoop saved_loop_ = nullptr;
  static inline std::vector<std::string> names_;
  static inline std::map<std::string, int> seenDuringRun_;
};

TEST_F(ChallengeResultState, LoadsTheRunsCharacterArchive) {
  const struct {
    int character;
    const char* archive;
  } cases[] = {{0, "charManpsp.arc"}, {4, "charManpsp.arc"}, {5, "charMenRpsp.arc"}, {6, "charMenBpsp.arc"},
               {7, "charMenYpsp.arc"}, {8, "charMenGpsp.arc"}, {9, "charMenPpsp.arc"}};
  for (const auto& c : cases) {
    BtlSetupSetChara(0, c.character);
    kra_menu menu;
    menu.m_State = kMenuChallengeRes;
    kra_menuMain(menu);
    EXPECT_EQ(menu.m_State, kMenuChallenge);
    EXPECT_EQ(menu.m_CharaNum, c.character);
    // The count during the run matters as much as the one after it: Live()[name] creates a missing
    // entry as 0, so the later checks alone would pass for an archive that was not loaded at all.
    EXPECT_EQ(seenDuringRun_[c.archive], 1) << c.character;
    EXPECT_EQ(seenDuringRun_["menuChallengeRespsp.arc"], 1);
    EXPECT_EQ(Live()[c.archive], 0) << "released after the screen: " << c.archive;
    EXPECT_EQ(Live()["menuChallengeRespsp.arc"], 0);
    KraMenuDataAllUnLoad(menu);
  }
}

}  // namespace
