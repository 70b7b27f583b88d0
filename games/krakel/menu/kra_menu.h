// The action game's menu context and its state machine: one context carries what the screens hand
// to each other, and each call of kra_menuMain runs one menu state (its loads, one screen through
// its run loop, its releases). The loads go through MenuServices so that tests can count them.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}

constexpr int kMenuTextures = 63;     // menu textures 1..63
constexpr int kMenuArchives = 35;     // archive ids 0..34; 33 the shared back-model archive
constexpr int kMenuBgmArchives = 14;  // music archives 0..13
constexpr int kMenuStates = 33;       // states 0..32
constexpr int kMenuBackModel = 33;

// Menu states that the state machine and the run loops name.
enum MenuState : std::int32_t {
  kMenuTitle = 0,
  kMenuStage = 2,
  kMenuNameEntry = 3,
  kMenuStory = 4,
  kMenuVsItem = 5,
  kMenuOption = 8,
  kMenuChara1 = 9,
  kMenuChara2 = 10,
  kMenuCharaVs = 12,
  kMenuCustom = 13,
  kMenuVsRule = 14,
  kMenuSetAnte = 15,
  kMenuData = 16,
  kMenuStoryBattle = 17,
  kMenuVsBattle = 18,
  kMenuChallengeBattle = 19,
  kMenuChallenge = 20,
  kMenuChallengeRes = 22,
  kMenuItemSelect = 25,
  kMenuEntryRule = 26,
  kMenuEntry = 27,
  kMenuBootLoad = 28,
  kMenuSearch = 30,
  kMenuCredit = 31,
  kMenuEnding = 32,
};

class kra_menu {
 public:
  kra_menu();
  virtual ~kra_menu();
  void Reset();
  // One member each, read and set as the screens hand their choices on.
  void SetState(std::int32_t value) { m_State = value; }
  std::int32_t GetState() const { return m_State; }
  void SetStage(std::int32_t value) { m_StageNum = value; }
  std::int32_t GetStage() const { return m_StageNum; }
  void SetChara(std::int32_t value) { m_CharaNum = value; }
  std::int32_t GetChara() const { return m_CharaNum; }
  void SetNetRole(std::int32_t value) { m_NetRole = value; }
  std::int32_t GetNetRole() const { return m_NetRole; }
  void SetAnte(std::int32_t value) { m_Ante = value; }
  std::int32_t GetAnte() const { return m_Ante; }
  void SetVsWinRule(std::int32_t value) { m_VsWinRule = value; }
  std::int32_t GetVsWinRule() const { return m_VsWinRule; }
  void SetRuleTime(std::int32_t value) { m_RuleTime = value; }
  std::int32_t GetRuleTime() const { return m_RuleTime; }
  void SetRuleShuffle(std::int32_t value) { m_RuleShuffle = value; }
  std::int32_t GetRuleShuffle() const { return m_RuleShuffle; }
  void SetRulePressure(std::int32_t value) { m_RulePressure = value; }
  std::int32_t GetRulePressure() const { return m_RulePressure; }
  void SetRuleRevenant(std::int32_t value) { m_RuleRevenant = value; }
  std::int32_t GetRuleRevenant() const { return m_RuleRevenant; }
  void SetRuleValue(std::int32_t value) { m_RuleValue = value; }
  std::int32_t GetRuleValue() const { return m_RuleValue; }
  void SetReturnState(std::int32_t value) { m_ReturnState = value; }
  std::int32_t GetReturnState() const { return m_ReturnState; }
  void SetMemberNum(std::int32_t value) { m_MemberNum = value; }
  std::int32_t GetMemberNum() const { return m_MemberNum; }
  void SetNetActive(std::int32_t value) { m_NetActive = value; }
  std::int32_t GetNetActive() const { return m_NetActive; }
  void SetTitleSelect(std::int32_t value) { m_TitleSelect = value; }
  std::int32_t GetTitleSelect() const { return m_TitleSelect; }

  std::int32_t m_TextureId[kMenuTextures];  // registry index of texture k at k-1; -1 not created
  std::int32_t m_State = 0;
  std::int32_t m_StageNum = 0;
  std::int32_t m_CharaNum = 0;
  std::int32_t m_NetRole = -1;  // -1 offline, 1 host, 0 client
  std::int32_t m_Ante = 0;
  // Copied into every network versus battle's series byte; 2 wins, the rule screen's default, so
  // that a series never starts with a win limit of 0.
  std::int32_t m_VsWinRule = 2;
  std::int32_t m_RuleTime = 0;
  std::int32_t m_RuleShuffle = 0;
  std::int32_t m_RulePressure = 0;
  std::int32_t m_RuleRevenant = 0;
  std::int32_t m_OldBtlFlag = 0;
  std::int32_t m_OldBtlFlagClear = 0;
  std::int32_t m_ChallengeMode = 4;  // 4: not in challenge mode
  std::int32_t m_ChallengeType = 0;
  std::int32_t m_ChallengeCount = 0;
  std::int32_t m_BattleNum = 0;
  std::int32_t m_RuleValue = 0;
  std::uint32_t m_DataHandle[kMenuArchives] = {};   // engine data handles, 0 not loaded
  std::uint32_t m_BgmHandle[kMenuBgmArchives] = {};
  std::uint32_t m_SeHandle = 0;
  std::int32_t m_Exit = 0;
  std::int32_t m_ReturnState = 0;
  std::int32_t m_MemberNum = 0;
  std::int32_t m_NetActive = 0;
  std::int32_t m_TitleSelect = 1;
  std::int32_t m_Result = 0;  // 0 back to the caller, 1 the online site

  vlib::graphics::v3dWorld* world = nullptr;
  std::int32_t launchMode = 0;  // the launch mode the menus were started with
};

// What the state machine asks of the engine; the engine's own by default.
struct MenuServices {
  std::uint32_t (*dataLoad)(const char* name);  // started, not awaited; 0 when refused
  void (*dataUnload)(std::uint32_t handle);
  std::int32_t (*dataStatus)(std::uint32_t handle);  // 0 ready, 1 failed, else loading
  std::int32_t (*textureLoad)(const char* name, const char* dir, const char* file);  // -1 on failure
  void (*textureRelease)(std::int32_t index);
  void (*frame)(kra_menu& menu);  // one world frame
  int (*loopExit)();
  std::int32_t (*soundLoadBank)(const char* name);  // bank index, -1 on failure
  void (*soundReleaseBank)(std::int32_t bank);
  std::int32_t (*soundPlay)(std::int32_t bank, int music);  // on any free slot; the play handle
  void (*soundStopEffects)();
  void (*soundStopMusic)();
};
extern MenuServices gMenuServices;
// The engine's services (what gMenuServices starts as).
MenuServices MenuEngineServices();

// The run loop of a menu state: runs its screen and sets the next state in the context.
using MenuRunLoop = void (*)(kra_menu& menu);
// The run loop per state; screens not built yet have stand-ins (menu_standin.h).
extern MenuRunLoop gMenuRunLoops[kMenuStates];
// A standard state's sequence around `loop`: data archive `archive` (with its texture set), music
// archive `music` and the sound effects loaded and awaited, the screen's sounds, and all of it
// released after.
void KraMenuRunStandard(kra_menu& menu, int archive, int music, MenuRunLoop loop);

// Resources (archive ids, music archive numbers, texture set ids).
void KraMenuDataLoad(kra_menu& menu, int id);
void KraMenuDataUnLoad(kra_menu& menu, int id);
void KraMenuDataAllUnLoad(kra_menu& menu);
void KraMenuBgmArcLoad(kra_menu& menu, int n);
void KraMenuBgmArcUnLoad(kra_menu& menu, int n);
void KraMenuSeArcLoad(kra_menu& menu);
void KraMenuSeArcUnLoad(kra_menu& menu);
// Renders world frames until every requested archive has loaded, failed (logged) or the engine's
// loop-exit flag is raised.
void MenuLoadAllWait(kra_menu& menu);
void CreateTexture(kra_menu& menu, int set);
void RemoveTexture(kra_menu& menu, int set);
void MenuLoadCharaData(kra_menu& menu);
void MenuUnloadCharaData(kra_menu& menu);

// The menus' engine objects: the 23 effect banks of MenuSeLoadAll by effect number and the running
// screen's music bank (-1 where none is loaded); the current screen's 2D layer (SetMenu2DLayer), on
// which the net layer draws its messages, and the global 2D layer that every screen shares (null
// while there is none). The menu world is the context's own.
constexpr int kMenuSeBanks = 23;
struct MenuObjects {
  std::int32_t se[kMenuSeBanks];
  std::int32_t bgm;
  vlib::graphics::v2dBase* layer;
  vlib::graphics::v2dBase* globalLayer;
};
extern MenuObjects MenuObjectTable;

// Loads the 23 effect banks / stops every effect and releases them.
void MenuSeLoadAll(kra_menu& menu);
void MenuSeReleaseAll(kra_menu& menu);
// Menu sound effect `slot`: 1 decide, 2 cancel or refused change, 3 cursor or value, 5 refused
// choice. Returns the play handle, -1 when the bank is not loaded.
std::int32_t MenuSePlay(int slot);
// Music bank `id` (0..13: "krbg01".."krbg08", "krbg14".."krbg18", "ending") into the music slot,
// played as music; the release stops it, releases the bank and renders 60 world frames.
void kra_menuBgmLoad(int id);
void MenuBgmPlay();
void MenuBgmStop();
void MenuBgmRelease(kra_menu& menu);
// Stops the music and releases its bank without the release's frames.
void MenuBgmDrop();
// Around a screen that plays sounds: the effect banks loaded and music `id` (a music archive the
// caller loaded; kMenuNoMusic for none) played; the end stops and releases both, without frames.
constexpr int kMenuNoMusic = -1;
void MenuSoundStart(kra_menu& menu, int id);
void MenuSoundEnd(kra_menu& menu);

// The menus' global 2D layer (draw priority 16), shared by every screen: made once by the menus'
// start, put into each menu world and taken out before a world goes, released at the menus' end.
// The network's end empties it. Without the layer the calls do nothing.
void CreateGlobalV2D();
void TerminateGlobalV2D();
void AddToWorldGlobalV2D(vlib::graphics::v3dWorld* world);
void RemoveToWorldGlobalV2D(vlib::graphics::v3dWorld* world);
vlib::graphics::v2dBase* GetGlobalV2D();

// Runs the state in m_State once.
void kra_menuMain(kra_menu& menu);
// Builds the context for the launch mode and runs states until m_Exit; returns m_Result.
int KraMenuRun(int launchMode);
// The two ends of KraMenuRun: the context with the game data set up for the launch mode, and its
// release with every archive it still holds; KraMenuEnd returns m_Result.
kra_menu* KraMenuBegin(int launchMode);
int KraMenuEnd(kra_menu* menu);
