// The mahjong application over the module's package: its frame table with scenes of the test's
// own, the scenes' fades, the title's menu and best score, the rule settings' wizard and the packed
// rule bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/data/engine_members.h"
#include "table/engine/draw/frame.h"
#include "table/engine/tests/held_pad.h"
#include "table/engine/tests/smoke_probe.h"
#include "table/mahjong/app/mahjong_app.h"
#include "table/mahjong/app/mahjong_config.h"
#include "table/mahjong/app/mahjong_help.h"
#include "table/mahjong/app/mahjong_room.h"
#include "table/mahjong/app/mahjong_rules.h"
#include "table/mahjong/app/mahjong_scenes.h"
#include "table/mahjong/app/mahjong_single.h"
#include "table/mahjong/app/mahjong_title.h"
#include "table/mahjong/game/player.h"
#include "table/mahjong/game/round_flow.h"
#include "table/mahjong/game/seats.h"
#include "table/mahjong/game/table.h"
#include "table/mahjong/game/tests/fake_round_link.h"

extern "C" const unsigned char kMahjongPackage[];
extern "C" const unsigned int kMahjongPackage_size;

namespace {

using platform::kernel::runConsole;
namespace in = platform::input;

// ---- Packed rule bytes --------------------------------------------------------------------------

uint32_t Word(const uint8_t r[4]) { return r[0] | r[1] << 8 | r[2] << 16 | uint32_t(r[3]) << 24; }

TEST(MahjongRules, DefaultsPackIntoTheQuickCoursesWord) {
  int option[kRuleCount];
  DefaultRuleOptions(option);
  uint8_t rules[4] = {};
  EXPECT_EQ(PackRuleOptions(option, rules), 0x386062ABu);
  EXPECT_EQ(Word(rules), 0x386062ABu);
}

// Every value of every option, the others at their defaults, comes back unchanged, and changes
// no other option's bits.
TEST(MahjongRules, EveryOptionValueRoundTripsInItsOwnBits) {
  int defaults[kRuleCount];
  DefaultRuleOptions(defaults);
  uint8_t base[4] = {};
  const uint32_t baseWord = PackRuleOptions(defaults, base);
  uint32_t seenBits = 0;
  for (int i = 0; i < kRuleCount; ++i) {
    for (int v = 0; v < kRuleOptions[i].values; ++v) {
      int option[kRuleCount];
      DefaultRuleOptions(option);
      option[i] = v;
      uint8_t rules[4] = {};
      const uint32_t word = PackRuleOptions(option, rules);
      seenBits |= word ^ baseWord;
      int back[kRuleCount] = {};
      ASSERT_TRUE(UnpackRuleOptions(rules, back)) << "option " << i << " value " << v;
      for (int j = 0; j < kRuleCount; ++j) EXPECT_EQ(back[j], option[j]) << "option " << i << " value " << v;
    }
  }
  EXPECT_EQ(seenBits & 0xC0000000u, 0u) << "an option reached bits 6-7 of byte 3";
}

TEST(MahjongRules, TwoHanMinimumSpansTwoBytesAndTheTopBitsAreKept) {
  int option[kRuleCount];
  DefaultRuleOptions(option);
  option[17] = 4;
  uint8_t rules[4] = {0, 0, 0, 0xC0};
  PackRuleOptions(option, rules);
  EXPECT_EQ(rules[2] & 0x80, 0);
  EXPECT_EQ(rules[3] & 0x03, 0x02);
  EXPECT_EQ(rules[3] & 0xC0, 0xC0);
  option[17] = 1;
  PackRuleOptions(option, rules);
  EXPECT_EQ(rules[2] & 0x80, 0x80);
  EXPECT_EQ(rules[3] & 0x03, 0);
}

// A peer's bytes whose field holds a value beyond its option's count are refused whole.
TEST(MahjongRules, ValuesBeyondAnOptionsCountAreRefused) {
  const struct {
    const char* what;
    uint32_t word;
  } cases[] = {{"three red character fives", 0x386062AB | 3u << 1},
               {"kan dora 3", (0x386062AB & ~0x300u) | 0x300u},
               {"two-han minimum 5", 0x386062AB | 1u << 23 | 2u << 24},
               {"two-han minimum 7", 0x386062AB | 1u << 23 | 3u << 24}};
  for (const auto& c : cases) {
    const uint8_t rules[4] = {uint8_t(c.word), uint8_t(c.word >> 8), uint8_t(c.word >> 16), uint8_t(c.word >> 24)};
    int option[kRuleCount];
    DefaultRuleOptions(option);
    option[0] = 0;  // not the default: a refused unpack leaves it
    EXPECT_FALSE(UnpackRuleOptions(rules, option)) << c.what;
    EXPECT_EQ(option[0], 0) << c.what;
  }
}

// ---- The application ---------------------------------------------------------------------------

// A scene that counts the driver's calls and can ask for a quit while it loads.
struct ProbeScene : scene_base {
  explicit ProbeScene(tg_App* app) : app(app) {}
  void Load() override {
    ++loads;
    if (quitWhileLoading) app->RequestQuit();
  }
  void Draw() override { ++draws; }
  void Update() override { ++updates; }
  void FadeInDone() override { fadeInDoneAt = draws; }
  void SetNextState() override { app->state = next; }
  tg_App* app;
  int loads = 0, draws = 0, updates = 0, fadeInDoneAt = -1, next = tg_App::kGameEnded;
  static inline bool quitWhileLoading = false;
};

scene_base* NewProbe(tg_App* app) { return new ProbeScene(app); }

MahjongScenes ProbeScenes() {
  return {kMahjongPackage, kMahjongPackage + kMahjongPackage_size, NewProbe, NewProbe,
          [](tg_App* app, int) -> scene_base* { return new ProbeScene(app); }, NewProbe, nullptr};
}

class MahjongApp : public iotest::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    held_pad::Hold(0);
    ProbeScene::quitWhileLoading = false;
  }
  static void WithApp(const MahjongScenes& scenes, const std::function<void(tg_App&)>& body) {
    runConsole([&] {
      tg_App app(scenes);
      app.Init();
      body(app);
      return 0;
    });
  }
  // Frames with the buttons held, until `done` or the limit: the frames run.
  static int RunUntil(tg_App& app, uint32_t buttons, const std::function<bool()>& done, int limit = 400) {
    int n = 0;
    for (; n < limit && !done(); ++n) {
      held_pad::Hold(buttons);
      app.Frame();
    }
    return n;
  }
};

TEST_F(MahjongApp, UnusedStatesRunEmptyFrames) {
  WithApp(ProbeScenes(), [](tg_App& app) {
    for (int state : {2, 3, 19, 40}) {
      app.state = state;
      EXPECT_TRUE(app.Frame()) << state;
      EXPECT_EQ(app.state, state);
      EXPECT_EQ(app.GetScene(tg_App::kTitle), nullptr) << state;
    }
  });
}

TEST_F(MahjongApp, AQuitDuringALoadLetsItFinish) {
  WithApp(ProbeScenes(), [](tg_App& app) {
    ProbeScene::quitWhileLoading = true;
    app.state = tg_App::kGoHelp;
    EXPECT_FALSE(app.Frame());
    auto* help = static_cast<ProbeScene*>(app.GetScene(tg_App::kHelp));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->loads, 1);
    EXPECT_EQ(app.state, tg_App::kHelp);
    EXPECT_FALSE(app.Frame());
    EXPECT_EQ(help->draws + help->updates, 0) << "a frame ran after the quit";
  });
}

TEST_F(MahjongApp, TheAdhocManagerLivesFromTheChoiceToTheTitle) {
  WithApp(ProbeScenes(), [](tg_App& app) {
    app.state = tg_App::kGoAdhoc;
    app.Frame();
    EXPECT_EQ(app.state, tg_App::kConfigAdhoc);
    ASSERT_NE(app.GetAdhocManager(), nullptr);
    app.state = tg_App::kConfigCancelled;
    app.Frame();
    EXPECT_EQ(app.state, tg_App::kTitle);
    EXPECT_EQ(app.GetAdhocManager(), nullptr);
    // Chosen twice without leaving: the settings scene starts with a manager of its own.
    app.state = tg_App::kGoAdhoc;
    app.Frame();
    app.state = tg_App::kGoAdhoc;
    app.Frame();
    EXPECT_NE(app.GetAdhocManager(), nullptr);
    EXPECT_NE(app.GetScene(tg_App::kConfigAdhoc), nullptr);
    app.state = tg_App::kGameEnded;
    app.Frame();
    EXPECT_EQ(app.GetAdhocManager(), nullptr);
  });
}

// Begin, 61 frames of fade-in, the active phase; Leave, 61 frames of fade-out, then the next state
// once.
TEST_F(MahjongApp, ScenesFadeIn61FramesAndReadInputOnlyWhenActive) {
  WithApp(ProbeScenes(), [](tg_App& app) {
    app.state = tg_App::kGoHelp;
    app.Frame();
    auto* scene = static_cast<ProbeScene*>(app.GetScene(tg_App::kHelp));
    ASSERT_NE(scene, nullptr);
    scene->next = tg_App::kHelpEnded;
    app.Frame();  // Begin
    EXPECT_EQ(scene->draws, 0);
    for (int f = 0; f < 61; ++f) app.Frame();
    EXPECT_EQ(scene->draws, 61);
    EXPECT_EQ(scene->fadeInDoneAt, 61);
    EXPECT_EQ(scene->updates, 0);
    app.Frame();
    EXPECT_EQ(scene->updates, 1);
    scene->Leave();
    for (int f = 0; f < 61; ++f) app.Frame();
    EXPECT_EQ(scene->draws, 122);
    EXPECT_EQ(scene->updates, 1);
    EXPECT_EQ(app.state, tg_App::kHelp);
    app.Frame();
    EXPECT_EQ(app.state, tg_App::kHelpEnded);
  });
}

// ---- The module's scenes -----------------------------------------------------------------------

class MahjongScenesTest : public MahjongApp {
 protected:
  static MahjongScenes Module() { return MahjongModuleScenes(kMahjongPackage, kMahjongPackage + kMahjongPackage_size); }
  template <typename Scene>
  static Scene* Open(tg_App& app, int go, int running) {
    app.state = go;
    app.Frame();
    auto* scene = dynamic_cast<Scene*>(app.GetScene(running));
    EXPECT_NE(scene, nullptr);
    RunUntil(app, 0, [&] { return scene->GetPhase() == scene_base::kActive; });
    return scene;
  }
  // One frame with the buttons, then one without (so the next press is a new one).
  static void Press(tg_App& app, uint32_t buttons) {
    held_pad::Hold(buttons);
    app.Frame();
    held_pad::Hold(0);
    app.Frame();
  }
};

TEST_F(MahjongScenesTest, TitleWrapsAndRepeatsAfter15FramesThenEvery3) {
  WithApp(Module(), [](tg_App& app) {
    auto* title = Open<tg_Title>(app, tg_App::kHelpEnded, tg_App::kTitle);
    Press(app, in::kUp);
    EXPECT_EQ(title->GetCursor(), 3);
    Press(app, in::kDown);
    EXPECT_EQ(title->GetCursor(), 0);
    std::vector<int> moves;
    int last = title->GetCursor();
    for (int f = 0; f < 25; ++f) {
      held_pad::Hold(in::kDown);
      app.Frame();
      if (title->GetCursor() != last) moves.push_back(f);
      last = title->GetCursor();
    }
    // The press's own read is the first of the 15 held frames.
    EXPECT_EQ(moves, (std::vector<int>{0, 14, 17, 20, 23}));
  });
}

TEST_F(MahjongScenesTest, TitleShowsTheBestInSevenDigitCells) {
  const struct {
    int32_t best;
    const char* shown;
  } cases[] = {{0, "0000000"}, {4711, "0004711"}, {9999999, "9999999"}, {123456789, "9999999"}, {-5, "0000000"}};
  std::vector<std::string> shown;
  WithApp(Module(), [&](tg_App& app) {
    for (const auto& c : cases) {
      app.highScore = c.best;
      Open<tg_Title>(app, tg_App::kHelpEnded, tg_App::kTitle);
      const smoke::Image shot = smoke::Shown();
      std::string digits;
      for (int k = 0; k < 7; ++k) {
        char seen = '?';
        for (int d = 0; d < 10; ++d)
          if (smoke::Count(shot, 232 + 8 * k, 5, 8, 9, table_members::kDigitColours[d]) >= 20) seen = char('0' + d);
        digits += seen;
      }
      shown.push_back(digits);
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(shown[i], cases[i].shown) << cases[i].best;
}

TEST_F(MahjongScenesTest, TitleEntriesLeadToTheirStates) {
  const int expected[4] = {tg_App::kGoSingle, tg_App::kGoAdhoc, tg_App::kGoHelp, tg_App::kToLauncher};
  WithApp(Module(), [&](tg_App& app) {
    for (int entry = 0; entry < 4; ++entry) {
      auto* title = Open<tg_Title>(app, tg_App::kHelpEnded, tg_App::kTitle);
      for (int i = 0; i < entry; ++i) Press(app, in::kDown);
      Press(app, in::kCircle);
      RunUntil(app, 0, [&] { return app.state != tg_App::kTitle; });
      EXPECT_EQ(app.state, expected[entry]) << entry;
      EXPECT_EQ(title->GetPhase(), scene_base::kDone);
    }
  });
}

TEST_F(MahjongScenesTest, HelpPagesStopAtBothEndsAndCrossLeaves) {
  WithApp(Module(), [](tg_App& app) {
    auto* help = Open<tg_Help>(app, tg_App::kGoHelp, tg_App::kHelp);
    Press(app, in::kUp);
    EXPECT_EQ(help->GetPage(), 0);
    for (int i = 0; i < 6; ++i) Press(app, in::kDown);
    EXPECT_EQ(help->GetPage(), 4);
    Press(app, in::kCross);
    RunUntil(app, 0, [&] { return app.state != tg_App::kHelp; });
    EXPECT_EQ(app.state, tg_App::kHelpEnded);
  });
}

TEST_F(MahjongScenesTest, QuickCourseSetsTheDefaultsAndTheFixedOpponents) {
  WithApp(Module(), [](tg_App& app) {
    auto* config = Open<tg_Config>(app, tg_App::kGoSingle, tg_App::kConfigSingle);
    Press(app, in::kCircle);  // quick course
    EXPECT_EQ(config->GetPage(), 1);
    Press(app, in::kRight);
    Press(app, in::kCircle);  // character 1
    EXPECT_EQ(config->GetPage(), 4);
    Press(app, in::kCircle);
    RunUntil(app, 0, [&] { return app.state != tg_App::kConfigSingle; });
    EXPECT_EQ(app.state, tg_App::kStartSingle);
    EXPECT_EQ(app.highScoreOn, 1);
    EXPECT_EQ(std::vector<int>(app.seatCharacter, app.seatCharacter + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Word(app.rules), 0x386062ABu);
  });
}

TEST_F(MahjongScenesTest, CustomCourseOpponentsRulesAndBackSteps) {
  WithApp(Module(), [](tg_App& app) {
    app.rules[3] = 0xC0;  // bits no option owns
    auto* config = Open<tg_Config>(app, tg_App::kGoSingle, tg_App::kConfigSingle);
    Press(app, in::kDown);
    Press(app, in::kCircle);  // free course
    Press(app, in::kCross);   // back to the course menu
    EXPECT_EQ(config->GetPage(), 0);
    Press(app, in::kCircle);
    Press(app, in::kCircle);  // own character 0
    EXPECT_EQ(config->GetPage(), 2);
    Press(app, in::kCross);  // none chosen: back to the character, which is cleared
    EXPECT_EQ(config->GetPage(), 1);
    EXPECT_EQ(config->GetPlayerCharacter(), -1);
    Press(app, in::kCircle);
    for (int i = 0; i < 3; ++i) Press(app, in::kRight);
    Press(app, in::kCircle);
    Press(app, in::kCircle);  // character 3 twice
    Press(app, in::kRight);
    Press(app, in::kCircle);  // and 4
    Press(app, in::kCross);   // clears the last
    EXPECT_EQ(config->GetOpponentCount(), 2);
    EXPECT_EQ(config->GetOpponent(2), -1);
    Press(app, in::kCircle);  // 4 again (the cursor stayed)
    Press(app, in::kCircle);  // all chosen: the rules
    EXPECT_EQ(config->GetPage(), 3);
    Press(app, in::kUp);
    Press(app, in::kLeft);
    Press(app, in::kLeft);
    EXPECT_EQ(config->GetOptionRow(), 0);
    EXPECT_EQ(config->GetOption(0), 0);  // Left on 1 took it to 0, the second did nothing
    for (int i = 0; i < 17; ++i) Press(app, in::kDown);
    EXPECT_EQ(config->GetOptionRow(), 17);
    EXPECT_EQ(config->GetOptionTop(), 13);
    for (int i = 0; i < 6; ++i) Press(app, in::kRight);
    EXPECT_EQ(config->GetOption(17), 4);
    Press(app, in::kCircle);
    EXPECT_EQ(config->GetPage(), 4);
    for (int i = 0; i < 20; ++i) Press(app, in::kDown);
    EXPECT_EQ(config->GetSummaryTop(), tg_Config::kLastSummaryTop);
    Press(app, in::kCircle);
    RunUntil(app, 0, [&] { return app.state != tg_App::kConfigSingle; });
    EXPECT_EQ(app.state, tg_App::kStartSingle);
    EXPECT_EQ(app.highScoreOn, 0);
    EXPECT_EQ(std::vector<int>(app.seatCharacter, app.seatCharacter + 4), (std::vector<int>{0, 3, 3, 4}));
    EXPECT_EQ(app.rules[0] & 1, 0);
    EXPECT_EQ(app.rules[3], 0xC0 | 0x02 | 0x38);
  });
}

TEST_F(MahjongScenesTest, CourseMenuBackLeavesToTheTitle) {
  WithApp(Module(), [](tg_App& app) {
    Open<tg_Config>(app, tg_App::kGoSingle, tg_App::kConfigSingle);
    Press(app, in::kUp);  // wraps to the last entry
    Press(app, in::kCircle);
    RunUntil(app, 0, [&] { return app.state != tg_App::kConfigSingle; });
    EXPECT_EQ(app.state, tg_App::kConfigCancelled);
  });
}

// What a step of the round flow moves: none of it may change while a window is open.
struct RoundMarks {
  int32_t state, subStep, subCount, subCountdown, countdown, turnSeat;
  bool operator==(const RoundMarks&) const = default;
};
RoundMarks Marks(const tg_jyantaku& t) {
  return {t.roundState, t.subStep, t.haiKubari.steps, t.haiKubari.countdown, t.countdown, t.turnSeat};
}

class MahjongSingle : public MahjongScenesTest {
 protected:
  static tg_Single* Start(tg_App& app) {
    const int32_t seats[4] = {0, 2, 3, 4};
    std::copy(seats, seats + 4, app.seatCharacter);
    int option[kRuleCount];
    DefaultRuleOptions(option);
    PackRuleOptions(option, app.rules);
    auto* single = Open<tg_Single>(app, tg_App::kStartSingle, tg_App::kSingle);
    EXPECT_NE(single->GetTable(), nullptr);
    return single;
  }
};

// Each window opens on its key, holds the round while open and closes on the same key.
TEST_F(MahjongSingle, WindowsHoldTheRound) {
  const struct {
    uint32_t key;
    int mode;
  } windows[] = {{in::kStart, tg_Single::kPauseOpen}, {in::kSelect, tg_Single::kHelpOpen},
                 {in::kSquare, tg_Single::kRulesOpen}};
  WithApp(Module(), [&](tg_App& app) {
    tg_Single* single = Start(app);
    tg_jyantaku& t = *single->GetTable();
    // Circle through the seat draw into the hand, where the flow keeps moving on its own.
    for (int i = 0; i < 500 && t.roundState < RoundFlow::kDeal; ++i) Press(app, in::kCircle);
    ASSERT_GE(t.roundState, RoundFlow::kDeal);
    for (const auto& w : windows) {
      Press(app, w.key);
      EXPECT_EQ(single->GetMode(), w.mode) << w.key;
      const RoundMarks before = Marks(t);
      for (int f = 0; f < 40; ++f) app.Frame();
      EXPECT_TRUE(Marks(t) == before) << "the round stepped under window " << w.key;
      Press(app, w.key);
      EXPECT_EQ(single->GetMode(), tg_Single::kPlaying) << w.key;
    }
  });
}

// From the result on, Start, Select and Square are the table's: no window opens.
TEST_F(MahjongSingle, NoWindowsFromTheResultOn) {
  WithApp(Module(), [&](tg_App& app) {
    tg_Single* single = Start(app);
    tg_jyantaku& t = *single->GetTable();
    for (int32_t state : {RoundFlow::kResult, RoundFlow::kContinueMenu}) {
      for (uint32_t key : {in::kStart, in::kSelect, in::kSquare}) {
        t.roundState = state;
        Press(app, key);
        EXPECT_EQ(single->GetMode(), tg_Single::kPlaying) << state << " " << key;
      }
    }
  });
}

// Circle on the result takes the human's finals: a record is kept and saved, an equal one is not.
TEST_F(MahjongSingle, OnlyABetterFinalIsSaved) {
  const struct {
    int32_t best, finals;
    bool record;
  } cases[] = {{0, 12300, true}, {12300, 12300, false}, {12300, -4000, false}, {12300, 12400, true}};
  const std::filesystem::path save = ms / "PSP/SAVEDATA/QRTZ40029-13/DATA.BIN";
  WithApp(Module(), [&](tg_App& app) {
    for (const auto& c : cases) {
      std::filesystem::remove(save);  // whatever is written now is this case's
      app.highScore = c.best;
      app.highScoreOn = 1;
      tg_Single* single = Start(app);
      tg_jyantaku& t = *single->GetTable();
      t.human->score = c.finals;
      t.roundState = RoundFlow::kResult;
      // No scene read the pad since the last case's circle: a read without it first.
      held_pad::Hold(0);
      app.Frame();
      Press(app, in::kCircle);
      EXPECT_EQ(t.roundState, c.record ? RoundFlow::kSavingBest : RoundFlow::kContinueMenu) << c.best << " " << c.finals;
      // The ranking stays up under the save until it has written; then the question.
      RunUntil(app, 0, [&] { return t.roundState != RoundFlow::kSavingBest; });
      EXPECT_EQ(t.roundState, RoundFlow::kContinueMenu) << c.best << " " << c.finals;
      EXPECT_TRUE(!c.record || app.GetSaveHiScore()->IsDone()) << c.finals;
      EXPECT_EQ(app.highScore, c.record ? c.finals : c.best) << c.finals;
      ASSERT_EQ(std::filesystem::exists(save), c.record) << c.best << " " << c.finals;
      if (c.record) {
        const std::string bytes = read(save);
        ASSERT_EQ(bytes.size(), 4u);
        int32_t saved;
        std::memcpy(&saved, bytes.data(), 4);
        EXPECT_EQ(saved, c.finals);
      }
      app.state = tg_App::kGameEnded;
      app.Frame();
    }
  });
}

// The pause dialog's leave entry, confirmed, fades the game out to the title.
TEST_F(MahjongSingle, PauseLeaveGoesBackToTheTitle) {
  WithApp(Module(), [&](tg_App& app) {
    tg_Single* single = Start(app);
    Press(app, in::kStart);
    Press(app, in::kCircle);  // leave: the question opens on "no"
    EXPECT_EQ(single->GetPause()->page, dlgPause::kConfirm);
    Press(app, in::kUp);
    Press(app, in::kCircle);
    RunUntil(app, 0, [&] { return app.state != tg_App::kSingle; });
    EXPECT_EQ(app.state, tg_App::kGameEnded);
  });
}

// ---- Ad-hoc play -------------------------------------------------------------------------------

// Two consoles' table scenes in one process, their links joined by a board; both read the one pad.
class MahjongAdhoc : public MahjongScenesTest {
 protected:
  struct Console {
    std::unique_ptr<tg_Single> scene;
    FakeRoundLink* link;
    tg_App* app;
    Pad pad;  // each console reads its own pad, swapped into the application for its frame
    tg_jyantaku& Table() { return *scene->GetTable(); }
  };
  static int DrawSix() { return 6; }
  static std::vector<Console> Seat(tg_App& app, LinkBoard& board, int consoles) {
    board.members = consoles;
    int option[kRuleCount];
    DefaultRuleOptions(option);
    PackRuleOptions(option, app.rules);
    mahjong_room::OwnRecord members[4];
    for (int m = 0; m < consoles; ++m) members[m].character = m + 1;
    const mahjong_room::StartRecord record = mahjong_room::SeatMembers(members, consoles, DrawSix);
    std::vector<Console> seated;
    for (int m = 0; m < consoles; ++m) {
      mahjong_room::TakeSeating(record, m, app);
      auto link = std::make_unique<FakeRoundLink>(board, m);
      FakeRoundLink* raw = link.get();
      seated.push_back({std::make_unique<tg_Single>(&app, std::move(link)), raw, &app, app.pad});
      seated.back().scene->Load();
      EXPECT_NE(seated.back().scene->GetTable(), nullptr);
    }
    return seated;
  }
  // One frame of every console with the buttons held.
  static void Frame(std::vector<Console>& consoles, uint32_t buttons) {
    held_pad::Hold(buttons);
    for (Console& c : consoles) {
      table_frame::BeginFrame(true);
      std::swap(c.app->pad, c.pad);
      c.scene->Frame();
      std::swap(c.app->pad, c.pad);
      table_frame::EndFrame();
      table_frame::WaitVblankAndSwap();
    }
  }
  // Circle every 8 frames and Cross four after, until `done` or the limit; false at the limit.
  static bool PlayUntil(std::vector<Console>& consoles, const std::function<bool()>& done, int limit) {
    for (int f = 0; f < limit; ++f) {
      if (done()) return true;
      Frame(consoles, f % 8 == 0 ? in::kCircle : f % 8 == 4 ? in::kCross : 0);
    }
    return done();
  }
};

// Both consoles seat the same players the same way and end the first hand with the same points,
// honba and dealer; each plays its own seat.
TEST_F(MahjongAdhoc, TwoConsolesEndTheFirstHandAlike) {
  WithApp(Module(), [&](tg_App& app) {
    LinkBoard board;
    std::vector<Console> consoles = Seat(app, board, 2);
    for (int m = 0; m < 2; ++m) {
      EXPECT_EQ(consoles[m].Table().localMember, m);
      EXPECT_EQ(consoles[m].Table().human, consoles[m].Table().seat[m]);
      EXPECT_EQ(consoles[m].Table().seat[1 - m]->adhocNumber, 1 - m);
      EXPECT_EQ(consoles[m].Table().seat[3]->GetCharacter(), 6);
    }
    ASSERT_TRUE(PlayUntil(consoles, [&] {
      return consoles[0].Table().handsPlayed >= 2 && consoles[1].Table().handsPlayed >= 2;
    }, 20000));
    tg_jyantaku& host = consoles[0].Table();
    tg_jyantaku& guest = consoles[1].Table();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(host.seat[s]->score, guest.seat[s]->score) << s;
    EXPECT_EQ(host.honba, guest.honba);
    EXPECT_EQ(host.dealer, guest.dealer);
    EXPECT_EQ(host.deposit, guest.deposit);
  });
}

// Over a link the pause dialog does not hold the round: the other console keeps playing.
TEST_F(MahjongAdhoc, ThePauseDialogLetsTheRoundGoOn) {
  WithApp(Module(), [&](tg_App& app) {
    LinkBoard board;
    std::vector<Console> consoles = Seat(app, board, 2);
    ASSERT_TRUE(PlayUntil(consoles, [&] { return consoles[0].Table().roundState >= RoundFlow::kDeal; }, 3000));
    Frame(consoles, in::kStart);
    Frame(consoles, 0);
    ASSERT_EQ(consoles[0].scene->GetMode(), tg_Single::kPauseOpen);
    const int hands = consoles[0].Table().handsPlayed;
    const RoundMarks before = Marks(consoles[0].Table());
    for (int f = 0; f < 40; ++f) Frame(consoles, 0);
    EXPECT_FALSE(Marks(consoles[0].Table()) == before);
    EXPECT_EQ(consoles[0].scene->GetMode(), tg_Single::kPauseOpen);
    EXPECT_EQ(consoles[0].Table().handsPlayed, hands);
  });
}

// A network error shown by the system holds the keys and the round until it is gone.
TEST_F(MahjongAdhoc, ANetworkErrorHoldsKeysAndRound) {
  WithApp(Module(), [&](tg_App& app) {
    LinkBoard board;
    std::vector<Console> consoles = Seat(app, board, 2);
    ASSERT_TRUE(PlayUntil(consoles, [&] { return consoles[0].Table().roundState >= RoundFlow::kDeal; }, 3000));
    consoles[0].link->state = RoundLink::kErrorDialog;
    const RoundMarks before = Marks(consoles[0].Table());
    Frame(consoles, in::kStart);
    for (int f = 0; f < 20; ++f) Frame(consoles, 0);
    EXPECT_EQ(consoles[0].scene->GetMode(), tg_Single::kPlaying);
    EXPECT_TRUE(Marks(consoles[0].Table()) == before);
    consoles[0].link->state = FakeRoundLink::kInGame;
    for (int f = 0; f < 20; ++f) Frame(consoles, 0);
    EXPECT_FALSE(Marks(consoles[0].Table()) == before);
  });
}

// The pause dialog's leave disconnects first; the scene fades out once the link has left and the
// round has finished, and the other console takes the seat over.
TEST_F(MahjongAdhoc, LeavingByThePauseDialogDisconnectsThenFadesOut) {
  WithApp(Module(), [&](tg_App& app) {
    LinkBoard board;
    std::vector<Console> consoles = Seat(app, board, 2);
    ASSERT_TRUE(PlayUntil(consoles, [&] { return consoles[1].Table().roundState >= RoundFlow::kDeal; }, 3000));
    tg_Single& guest = *consoles[1].scene;
    guest.Leave();
    EXPECT_EQ(consoles[1].link->leaves, 1);
    EXPECT_EQ(consoles[1].link->controlFlag, 0);
    EXPECT_EQ(guest.GetPhase(), scene_base::kActive);
    board.lost[1] = true;
    for (int f = 0; f < 5 && guest.GetPhase() == scene_base::kActive; ++f) Frame(consoles, 0);
    EXPECT_EQ(consoles[1].Table().roundState, RoundFlow::kFinished);
    EXPECT_EQ(guest.GetPhase(), scene_base::kFadeOut);
    EXPECT_EQ(consoles[1].link->leaves, 1);
    auto* remote = dynamic_cast<AdhocHumanPlayer*>(consoles[0].Table().players.FindById(1));
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(remote->IsTakenOver());
  });
}

}  // namespace
