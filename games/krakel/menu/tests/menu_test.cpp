// The menu state machine with recording engine services and stand-in run loops, the run loops'
// decisions and the title's intro, menu logic and leaving.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_run.h"

namespace {

// Archives loaded by name (how often), the live handles, textures made and released.
struct Recorder {
  std::map<std::string, int> loads;
  std::map<std::uint32_t, std::string> live;
  // Handles start at 1, because a menu's handle of 0 means not loaded.
  std::uint32_t next = 1;
  int texturesLive = 0;
  int banksLive = 0;
  // Taken by ChooseNext; -1 shows that no run-loop double has run.
  int banksDuringRun = -1;  // banks loaded while the screen ran
  std::map<std::string, int> bankLoads;
  std::vector<std::string> played;
  // 0 is loaded, 1 failed and 2 still loading.
  std::int32_t status = 0;  // what every archive reports
  int frames = 0;
} rec;

// Far above what a working wait needs, so reaching it means that the wait hangs.
constexpr int kFrameLimit = 100000;  // world frames

// Replaces the services with doubles that record into rec, and saves the run-loop table so that a
// test can swap single states for its own. Both are global and are put back in TearDown.
class MenuMachine : public testing::Test {
 protected:
  void SetUp() override {
    rec = Recorder{};
    saved_ = gMenuServices;
    std::memcpy(savedLoops_, gMenuRunLoops, sizeof savedLoops_);
    gMenuServices.dataLoad = [](const char* name) {
      ++rec.loads[name];
      rec.live[rec.next] = name;
      return rec.next++;
    };
    // erase returns how many entries it removed, so a handle that is unknown or already unloaded
    // gives 0 and fails.
    gMenuServices.dataUnload = [](std::uint32_t h) { EXPECT_EQ(rec.live.erase(h), 1u) << "unloaded twice"; };
    gMenuServices.dataStatus = [](std::uint32_t) { return rec.status; };
    gMenuServices.textureLoad = [](const char*, const char*, const char*) { return 100 + rec.texturesLive++; };
    gMenuServices.textureRelease = [](std::int32_t) { --rec.texturesLive; };
    // A wait that never ends is cut by the loop-exit flag after many frames, and fails.
    gMenuServices.frame = [](kra_menu&) {
      // Compared with == so the failure is reported once, while loopExit uses >= and stays set
      // until the wait has ended.
      if (++rec.frames == kFrameLimit) ADD_FAILURE() << "a wait that does not end";
    };
    gMenuServices.loopExit = [] { return rec.frames >= kFrameLimit ? 1 : 0; };
    gMenuServices.soundLoadBank = [](const char* name) {
      ++rec.bankLoads[name];
      // A bank's number is the count of banks loaded before it. With 23 effect banks as 0 to 22,
      // the music loaded next gets 23.
      return std::int32_t(rec.banksLive++);
    };
    gMenuServices.soundReleaseBank = [](std::int32_t) { --rec.banksLive; };
    gMenuServices.soundPlay = [](std::int32_t bank, int music) {
      rec.played.push_back((music ? "music " : "effect ") + std::to_string(bank));
      return 0;
    };
    gMenuServices.soundStopEffects = [] {};
    gMenuServices.soundStopMusic = [] {};
  }
  void TearDown() override {
    gMenuServices = saved_;
    std::memcpy(gMenuRunLoops, savedLoops_, sizeof savedLoops_);
  }
  bool Loaded(const kra_menu& m, int id) { return m.m_DataHandle[id] != 0; }

  MenuServices saved_;
  MenuRunLoop savedLoops_[kMenuStates];
};

int gNext = 0;  // the state the run-loop double chooses
// Stands in for a screen: it notes how many banks are loaded while the screen would run, then
// names the next state and returns at once.
void ChooseNext(kra_menu& m) {
  m.m_State = gNext;
  rec.banksDuringRun = rec.banksLive;
}

TEST_F(MenuMachine, StandardStateReleasesWhatItLoaded) {
  kra_menu m;
  gMenuRunLoops[kMenuOption] = ChooseNext;
  gNext = kMenuTitle;
  m.m_State = kMenuOption;
  // One call runs one state: it loads what the state needs, calls the run loop and releases what
  // the next state does not keep.
  kra_menuMain(m);
  EXPECT_EQ(m.m_State, kMenuTitle);
  EXPECT_EQ(rec.loads["menuOptionpsp.arc"], 1);
  EXPECT_EQ(rec.loads["menuSound02.arc"], 1);
  EXPECT_EQ(rec.loads["menuSe.arc"], 1);
  EXPECT_EQ(rec.texturesLive, 0);
  EXPECT_EQ(rec.banksDuringRun, kMenuSeBanks + 1) << "the screen runs with the 23 effect banks and its music";
  EXPECT_EQ(rec.bankLoads["krse01"], 1);
  EXPECT_EQ(rec.bankLoads["13"], 1);
  EXPECT_EQ(rec.bankLoads["krbg02"], 1) << "the bank of the options' music archive";
  // Number 23 is the bank loaded after the effects, so this also shows that the music was started
  // from the right bank.
  EXPECT_EQ(rec.played, std::vector<std::string>{"music 23"}) << "its music played once";
  EXPECT_EQ(rec.banksLive, 0);
  for (std::int32_t bank : MenuObjectTable.se) EXPECT_EQ(bank, -1);
  for (int k = 0; k < kMenuTextures; ++k) EXPECT_EQ(m.m_TextureId[k], -1) << k + 1;
  for (int id = 0; id < kMenuArchives; ++id)
    EXPECT_EQ(Loaded(m, id), id == kMenuBackModel) << "only the shared back model stays, id " << id;
  for (int n = 0; n < kMenuBgmArchives; ++n) EXPECT_EQ(m.m_BgmHandle[n], 0u) << n;
}

TEST_F(MenuMachine, CharacterPathKeepsItsArchivesUntilItLeaves) {
  kra_menu m;
  for (int s : {kMenuChara1, kMenuStage}) gMenuRunLoops[s] = ChooseNext;
  const int path[] = {1, 2, 3, 4, 5, 6, 10, 22};
  const char* const files[] = {"charManpsp.arc",  "charMenYpsp.arc", "charMenRpsp.arc", "charMenPpsp.arc",
                               "charMenGpsp.arc", "charMenBpsp.arc", "menuChapsp.arc",  "menuStagepsp.arc"};
  // Three runs in a row on the same menu, 9 to 2, 2 to 9 and 9 to 4. Each starts in the state that
  // the one before chose, and the load counts prove that the archives stayed and were not loaded
  // again.
  m.m_State = kMenuChara1;
  gNext = kMenuStage;
  kra_menuMain(m);
  gNext = kMenuChara1;
  kra_menuMain(m);
  for (int id : path) EXPECT_TRUE(Loaded(m, id)) << "9 -> 2 -> 9 keeps archive " << id;
  for (const char* file : files) EXPECT_EQ(rec.loads[file], 1) << "loaded once: " << file;
  gNext = kMenuStory;
  kra_menuMain(m);
  for (int id : path) EXPECT_FALSE(Loaded(m, id)) << "9 -> 4 unloads archive " << id;
}

TEST_F(MenuMachine, TheVersusRuleArchiveStaysAfterTheLineupAndGoesAfterTheRules) {
  constexpr int kVsRuleArchive = 25;
  kra_menu m;
  for (int s : {kMenuCharaVs, kMenuVsRule}) gMenuRunLoops[s] = ChooseNext;
  m.m_State = kMenuCharaVs;
  gNext = kMenuVsBattle;
  kra_menuMain(m);
  EXPECT_TRUE(Loaded(m, kVsRuleArchive)) << "12 keeps the rule archive";
  EXPECT_EQ(rec.loads["menuVsRulepsp.arc"], 1);
  // Set by hand, since the first run left the menu in the versus battle, a state without a double
  // here.
  m.m_State = kMenuVsRule;
  gNext = kMenuVsItem;
  kra_menuMain(m);
  EXPECT_EQ(rec.loads["menuVsRulepsp.arc"], 1) << "14 after 12 loads nothing again";
  EXPECT_FALSE(Loaded(m, kVsRuleArchive)) << "14 unloads it";
}

TEST_F(MenuMachine, ArchiveRequestedTwiceLoadsOnce) {
  kra_menu m;
  KraMenuDataLoad(m, 9);
  KraMenuDataLoad(m, 9);
  // The shared back model is requested along the way too, and it must not be loaded twice either.
  EXPECT_EQ(rec.loads["menuAreapsp.arc"], 1);
  EXPECT_EQ(rec.loads["menuBackModelpsp.arc"], 1);
}

TEST_F(MenuMachine, FailedLoadEndsTheWait) {
  kra_menu m;
  // A failed archive counts as finished for the wait, so the menus go on without it.
  rec.status = 1;  // failed
  KraMenuDataLoad(m, 23);
  MenuLoadAllWait(m);
  EXPECT_LT(rec.frames, 10);
  rec.status = 2;  // loading for ever: the loop-exit flag ends the wait
  // A lower limit than the fixture's. The frame count carries on from the first wait, so both
  // waits together stay under 30.
  gMenuServices.loopExit = [] { return rec.frames > 20 ? 1 : 0; };
  MenuLoadAllWait(m);
  EXPECT_LT(rec.frames, 30);
}

TEST_F(MenuMachine, LaunchModesAndExitResult) {
  struct Case {
    int launch;
    int firstState;
  } cases[] = {{kLaunchMultiPlay, kMenuSearch}, {kLaunchReturn, kMenuBootLoad}, {kLaunchNormal, kMenuCredit}};
  // Static, so that the lambda below can use it without a capture and still convert to a run-loop
  // pointer.
  static int seen;
  for (const Case& c : cases) {
    seen = -1;
    // Every state gets the same double, so whichever state the launch mode picks first is noted
    // and the menus end there.
    for (int s = 0; s < kMenuStates; ++s)
      gMenuRunLoops[s] = [](kra_menu& m) {
        if (seen < 0) seen = m.m_State;
        if (m.m_State == kMenuSearch) {
          EXPECT_EQ(m.m_NetRole, 0);
        }
        if (seen == kMenuBootLoad) {
          EXPECT_EQ(m.m_TitleSelect, 0);
        }
        m.m_Result = 1;
        m.m_Exit = 1;
      };
    EXPECT_EQ(KraMenuRun(c.launch), 1) << "the result of m_Exit's state";
    EXPECT_EQ(seen, c.firstState) << c.launch;
    EXPECT_TRUE(rec.live.empty()) << "archives left loaded after the menus ended, launch " << c.launch;
    if (c.launch == kLaunchMultiPlay) {
      EXPECT_EQ(std::string(GameDataGetPlayerName()), "\x83\x76\x83\x8C\x83\x43\x83\x84\x81\x5B");
      std::uint8_t cells[kGameDataNameCodeBytes];
      GameDataLoadName(cells);
      const std::uint8_t kDefaultCells[kGameDataNameCodeBytes] = {2, 9, 1, 3, 4, 1, 1, 0, 1, 6, 3, 1,
                                                                  4, 6, 1, 5, 5, 0, 5, 5, 0, 5, 5, 0};
      // Compared byte by byte, after GameDataLoadName has filled the whole buffer.
      EXPECT_EQ(std::memcmp(cells, kDefaultCells, sizeof cells), 0) << "the default name-entry cells";
    }
    EXPECT_EQ(IsFirstDirectDone(), c.launch == kLaunchReturn ? 1 : 0) << c.launch;
  }
}

TEST(MenuRunLoops, TitleDecisions) {
  struct Case {
    bool decided;
    int code;
    bool nameDone;
    int state, exit, result, netRole;
  } cases[] = {
      {false, 0, false, -1, 1, 0, -1}, {true, 3, false, -1, 1, 0, -1},  {true, 4, true, 4, 0, 0, -1},
      {true, 4, false, 3, 0, 0, -1},   {true, 5, false, 20, 0, 0, -1},  {true, 6, false, 8, 0, 0, -1},
      {true, 7, false, 26, 0, 0, 1},   {true, 8, false, 30, 0, 0, 0},   {true, 11, false, -1, 1, 1, -1},
      {true, 9, false, -1, 0, 0, 5},
  };
  for (const auto& c : cases) {
    kra_menu m;
    // Start values that no expected change produces: a state still at -1 was not touched by
    // TitleDecide.
    m.m_State = -1;
    m.m_NetRole = 5;
    // The role starts different from what the code should set: 1 for codes 4 to 6, which must give
    // -1, and -1 for 7 and 8, which must give 1 and 0. Code 9 keeps the 5 and so shows that an
    // unknown code leaves it alone.
    if (c.code != 9) m.m_NetRole = c.code >= 4 && c.code <= 6 ? 1 : -1;
    // A non-zero start makes the reset to 0 visible when code 4 goes to the name entry first.
    m.m_ReturnState = 8;
    SetNameEntryDone(c.nameDone ? 1 : 0);
    TitleDecide(m, c.decided, c.code);
    EXPECT_EQ(m.m_State, c.state) << c.code;
    EXPECT_EQ(m.m_Exit, c.exit) << c.code;
    EXPECT_EQ(m.m_Result, c.result) << c.code;
    if (c.code >= 4 && c.code <= 9) {
      EXPECT_EQ(m.m_NetRole, c.netRole) << c.code;
    }
    if (c.decided && c.code == 4 && !c.nameDone) {
      EXPECT_EQ(m.m_ReturnState, 0);
    }
  }
}

TEST(MenuRunLoops, CancelsReturnWhereTheyCameFrom) {
  kra_menu m;
  // The number of characters decides which character select a cancelled stage select returns to; 7
  // leads to the second.
  m.m_CharaNum = 7;
  StageDecide(m, false, 3);
  EXPECT_EQ(m.m_State, kMenuChara2) << "the second set's character select";
  m.m_ReturnState = kMenuOption;
  NameEntryDecide(m, false);
  EXPECT_EQ(m.m_State, kMenuOption);
  // A return state of 0 stands for none recorded, and the name entry then falls back to the title.
  m.m_ReturnState = 0;
  NameEntryDecide(m, false);
  EXPECT_EQ(m.m_State, kMenuTitle);
  // Choosing the name entry in the options also records the options as the place to return to.
  OptionDecide(m, true, 1);
  EXPECT_EQ(m.m_State, kMenuNameEntry);
  EXPECT_EQ(m.m_ReturnState, kMenuOption);
  m.m_NetActive = 1;
  MenuLostRoom(m, kLaunchMultiPlay);
  EXPECT_EQ(m.m_State, kMenuTitle);
  EXPECT_EQ(m.m_NetActive, 0);
  EXPECT_EQ(m.m_Exit, 1);
}

// A title whose intro has settled (36 updates of two vertical blanks).
void Settle(kra_menuTitle& t) {
  // An assertion in a helper leaves only the helper, not the test that called it.
  for (int u = 0; u < 36; ++u) t.Update(0, 0, 2);
  ASSERT_EQ(t.m_Phase, 1);
}

TEST(MenuTitle, IntroLandsThePiecesInTurnThenTakesInput) {
  kra_menuTitle t;
  t.Reset(0, true);
  std::string landed;
  for (int u = 1; u <= 36; ++u) {
    float before[5];
    std::memcpy(before, t.m_CharDrop, sizeof before);
    t.Update(kMenuPadDown, kMenuPadCircle, 2);  // ignored during the intro
    for (int p = 0; p < 5; ++p)
      if (before[p] != 0 && t.m_CharDrop[p] == 0) landed += std::to_string(u) + " ";
    EXPECT_EQ(t.m_Phase, u == 36 ? 1 : 0) << u;
  }
  // The pieces land seven updates apart, and the fifth landing is also what ends the intro.
  EXPECT_EQ(landed, "8 15 22 29 36 ");
  EXPECT_EQ(t.m_ChoiceNum, 0);
  EXPECT_EQ(t.m_Decided, 0);
  for (float slide : t.m_ItemSlide) EXPECT_EQ(slide, 0.0f);
  t.Update(kMenuPadDown, kMenuPadDown, 2);
  EXPECT_EQ(t.m_ChoiceNum, 1) << "input from the 37th update";
}

TEST(MenuTitle, StallMovesThePiecesOneVblanksWorth) {
  kra_menuTitle t;
  t.Reset(0, true);
  // The next update shows the speed: 40 for two blanks, so 20 for one. Twenty blanks would be
  // worth 400, but the update moves the piece by only one blank's 20, so that a long stall does
  // not make it jump.
  t.Update(0, 0, 20);
  EXPECT_FLOAT_EQ(t.m_CharDrop[0], 268.0f);
  t.Update(0, 0, 2);
  EXPECT_FLOAT_EQ(t.m_CharDrop[0], 228.0f);
}

TEST(MenuTitle, LeavingTakes66Frames) {
  kra_menuTitle t;
  t.Reset(0, true);
  Settle(t);
  t.Update(kMenuPadDown, kMenuPadDown, 2);
  // An update without buttons, so that the two presses of down are separate and the cursor reaches
  // 2.
  t.Update(0, 0, 2);
  t.Update(kMenuPadDown, kMenuPadDown, 2);
  t.Update(0, kMenuPadCircle, 2);
  ASSERT_EQ(t.m_Decided, 1);
  EXPECT_EQ(t.m_Select, 3);
  int frames = 0;
  while (!t.m_Done && frames < 1000) t.Update(kMenuPadUp, kMenuPadUp, 2), ++frames;
  EXPECT_EQ(frames, 66);
  EXPECT_EQ(t.m_ChoiceNum, 2) << "no input while leaving";
}

TEST(MenuTitle, SeedIsTheUpdateCountModulo1001) {
  kra_menuTitle t;
  t.Reset(0, true);
  // The counter is read and not assumed to be 0, since it is not part of this title object and may
  // have been advanced by others.
  const int first = TitleSeedCounter();
  for (int u = 0; u < 1001; ++u) t.Update(0, 0, 2);
  EXPECT_EQ(TitleSeedCounter(), first);
  t.Update(0, 0, 2);
  // The modulo covers a first value of 1000, whose successor is 0.
  EXPECT_EQ(TitleSeedCounter(), (first + 1) % 1001);
}

TEST(MenuTitle, HeldDownRepeatsAndWraps) {
  kra_menuTitle t;
  t.Reset(0, true);
  Settle(t);
  std::string steps;
  for (int f = 1; f <= 30; ++f) {
    const int before = t.m_ChoiceNum;
    // Down is held in each update but newly pressed only in the first, so the later steps come
    // from the key repeat.
    t.Update(kMenuPadDown, f == 1 ? kMenuPadDown : 0, 2);
    if (t.m_ChoiceNum != before) steps += std::to_string(f) + ":" + std::to_string(t.m_ChoiceNum) + " ";
  }
  EXPECT_EQ(steps, "1:1 17:2 21:3 25:0 29:1 ") << "at once, 16 frames later, then every 4; 3 wraps to 0";
  EXPECT_EQ(t.m_SoundCount, 5);
}

TEST(MenuTitle, ChoicesGiveTheirCodes) {
  struct Case {
    int returnCode;
    bool skipPrompt;
    const char* keys;  // per frame: d down, u up, o circle, x cross, s start, b start with circle, . nothing
    int decided, select, startFlag;
  } cases[] = {
      {0, true, "d.d.o", 1, 3, 1},   {0, true, "u.o", 1, 11, 1},   {0, true, "o.d.o", 1, 5, 1},
      {0, true, "d.o.d.o", 1, 8, 1}, {0, false, "o.x.o", 0, 0, 0}, {0, false, "s.o.o", 1, 4, 1},
      {7, false, "d.o", 1, 8, 1},    {0, true, "o.x.d.o", 0, 2, 1}, {0, true, "s.s", 0, 0, 1},
      {9, false, "", 0, 0, 0},       {0, false, "b", 0, 0, 0},
      {0, false, "s.b", 0, 1, 1},
  };
  for (const auto& c : cases) {
    kra_menuTitle t;
    t.Reset(c.returnCode, c.skipPrompt);
    Settle(t);
    // Each key lasts one update, and a dot is an update with nothing held. "d.o.d.o" with the
    // prompt skipped moves to choice 1, opens its list, moves to the second entry and decides code
    // 8. Without the skip, circle alone does nothing before start: "o.x.o" leaves the flag at 0.
    for (const char* k = c.keys; *k; ++k) {
      const std::uint32_t b = *k == 'd' ? kMenuPadDown : *k == 'u' ? kMenuPadUp : *k == 'o' ? kMenuPadCircle
                              : *k == 'x' ? kMenuPadCross : *k == 's' ? kMenuPadStart
                              : *k == 'b' ? kMenuPadStart | kMenuPadCircle : 0;
      t.Update(b, b, 2);
    }
    EXPECT_EQ(t.m_Decided, c.decided) << c.keys;
    EXPECT_EQ(t.m_Select, c.select) << c.keys;
    EXPECT_EQ(t.m_StartFlag, c.startFlag) << c.keys;
  }
}

}  // namespace

namespace {

TEST(MenuTitle, ResetClearsTheVersusItemsButKindEleven) {
  BtlSetupAlloc();
  BtlSetupSetItemSelect(1);
  // Each count is non-zero, kind 0 gets 1 and kind 11 gets 12, so a 0 afterwards can only come
  // from Reset.
  for (int kind = 0; kind <= 11; ++kind) BtlSetupSetItemCount(kind, kind + 1);
  kra_menuTitle title;
  title.Reset(0, false);
  EXPECT_EQ(BtlSetupGetItemSelect(), 0);
  for (int kind = 0; kind <= 10; ++kind) EXPECT_EQ(BtlSetupGetItemCount(kind), 0) << "kind " << kind;
  EXPECT_EQ(BtlSetupGetItemCount(11), 12) << "kind 11 keeps its count";
  // The battle set-up is shared storage allocated by this test, so it is freed here.
  BtlSetupFree();
}

}  // namespace

namespace {

// A return from a list's choice opens the menu on it; other codes open nothing, and a "RETURN"
// start skips the prompt whatever the code.
TEST(MenuTitle, ReturnCodesOpenTheirListOnTheirChoice) {
  // Codes 4 to 6 open list 1 on choice code - 4, and codes 7 and 8 open list 2 on choice code - 7;
  // code 6 gives choice 2, for example. Both count as started, so the prompt is passed.
  const struct {
    int code;
    bool skip;
    int start, level, mode, choice;
  } cases[] = {
      {4, false, 1, 1, 1, 0}, {5, false, 1, 1, 1, 1}, {6, false, 1, 1, 1, 2}, {7, false, 1, 1, 2, 0},
      {8, false, 1, 1, 2, 1}, {0, false, 0, 0, 0, 0}, {3, false, 0, 0, 0, 0}, {9, false, 0, 0, 0, 0},
      {10, false, 0, 0, 0, 0}, {11, true, 1, 0, 0, 0}, {0, true, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    kra_menuTitle title;
    title.Reset(c.code, c.skip);
    EXPECT_EQ(title.m_StartFlag, c.start) << "code " << c.code;
    EXPECT_EQ(title.m_MenuLevel, c.level) << "code " << c.code;
    EXPECT_EQ(title.m_MenuMode, c.mode) << "code " << c.code;
    EXPECT_EQ(title.m_ChoiceNum, c.choice) << "code " << c.code;
  }
}

}  // namespace
