// The setup screens of the shooting game and table tennis: their settings pages and start
// confirmation, the two-console lobby's pages run through the page mechanism, the help lines in
// the ticker variant, and the scene's enter and leave. Every page is drawn by netlobbydraw.cpp.
#include "games/framework/menu/padrepeat.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netlobby.h"
#include "games/framework/net/netplay.h"
#include "games/framework/scene/game.h"
#include "games/framework/setup/setup.h"
#include "games/framework/setup/setupdraw.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/telop.h"

namespace {

constexpr int kMain = 0, kSettings = 1, kValue = 2;
constexpr int kMainEntries = 4;
constexpr int kHelpMax = 36;

SetupState& S() { return setupState; }
bool Tablespin() { return &fwSetupGame() == &fwSetupTablespin; }
ShootingSettings& Stg() { return gameSettings.shooting; }
TablespinSettings& Pp() { return gameSettings.tablespin; }
// The start confirmation: page 4 in shooting, 5 in table tennis; the lobby follows it.
int ConfirmPage() { return fwSetupGame().confirmPage; }
int InitialPageNumber() { return ConfirmPage() - 1; }
void Cue(int index) { setupCue(index); }
void Confirm() { Cue(fwSetupGame().confirmSe); }
void Cancel() { Cue(fwSetupGame().cancelSe); }

// ---- Help tables ---------------------------------------------------------------------------------

struct HelpTable {
  const char* text[kHelpMax];
};
// The game's own texts, then the lobby's (shooting's indices 11 to 32) from `lobbyFirst` on.
HelpTable MakeHelp(const char* const* own, int ownCount, int lobbyFirst) {
  HelpTable t{};
  for (int i = 0; i < ownCount; ++i) t.text[i] = own[i];
  for (int i = 11; i <= 32; ++i) t.text[lobbyFirst + i - 11] = netLobbyHelpText(i);
  return t;
}
const char* const kShootingOwn[11] = {
    "", "シングルモードでゲームを開始します。", "マルチモードで選択します。", "ゲームの設定を変更します。",
    "タイトルへ戻ります。", "はいを選択するとゲームを開始します。", "１プレイの制限時間を変更します。",
    "全ての設定を初期設定に戻します。",
    "セーブデータを削除します。データをセーブするには192KB以上の空き容量が必要です。",
    "１分間の得点を競います。", "３分間の得点を競います。"};
const char* const kTablespinOwn[14] = {
    "", "シングルモードでゲームを開始します。", "マルチモードで選択します。", "ゲームの設定を変更します。",
    "タイトルへ戻ります。", "はいを選択するとゲームを開始します。", "１ゲームのマッチ数を変更します。",
    "ゲームの難易度を変更します。", "全ての設定を初期設定に戻します。",
    "セーブデータを削除します。データをセーブするには１９２ＫＢ以上の空き容量が必要です。",
    "２ゲームを先に取ったプレイヤーの勝ちです。", "３ゲームを先に取ったプレイヤーの勝ちです。",
    "ゲームの難易度を易しくします。ボールのスピードが遅くなります。",
    "ゲームの難易度を難しくします。ボールのスピードが速くなります。"};
const HelpTable kShootingHelp = MakeHelp(kShootingOwn, 11, 11);
const HelpTable kTablespinHelp = MakeHelp(kTablespinOwn, 14, 14);

int ShootingHelp() {
  const int page = S().page;
  switch (page) {
    case 0: return S().pageCursor[kMain] + 1;
    case 1: return S().pageCursor[kSettings] + 6;
    case 2: return S().pageCursor[kValue] + 9;
    case 3: return S().pageCursor[3] + 7;
    case 4: return 5;
    default: return netLobbyHelpIndex(page);
  }
}

int TablespinHelp() {
  const int page = S().page;
  switch (page) {
    case 0: return S().pageCursor[kMain] + 1;
    case 1: return S().pageCursor[kSettings] + 6;
    case 2: return S().pageCursor[kValue] + 10;
    case 3: return S().pageCursor[kValue] + 12;
    case 4: return S().pageCursor[4] + 8;
    case 5: return 5;
    default: return netLobbyHelpIndex(page);
  }
}

// ---- Pages ---------------------------------------------------------------------------------------

// A list page: circle runs `confirm` with the cursor, up and down move it, cross runs `cancel`
// (null: cross does nothing).
template <typename OnConfirm>
void ListPage(std::int32_t* cursor, int count, OnConfirm confirm, void (*cancel)()) {
  const SetupKey key = setupReadKey();
  if (key == kKeyConfirm) {
    Confirm();
    confirm(*cursor);
    setupAfterAction();
  } else if (key == kKeyUp || key == kKeyDown) {
    setupMoveCursor(key, cursor, count);
  } else if (key == kKeyCancel && cancel != nullptr) {
    Cancel();
    cancel();
    setupAfterAction();
  }
}

void OpenValue(int page, int value) {
  S().pageCursor[kValue] = setupWrap(value, 0, 2);
  setupGoTo(page);
}

// Page 0: single play opens the start confirmation, multi play slides to the host-or-client page,
// settings slide to the settings menu, back leaves to the title. Cross does nothing.
void MainPage() {
  ListPage(&S().pageCursor[kMain], kMainEntries, [](int item) {
    switch (item) {
      case 0:
        mtpad.link.role = 0;
        S().startChoice = 0;
        setupGoTo(ConfirmPage());
        return;
      case 1:
        netLobby.choiceCursor = 0;
        setupSlideTo(netLobby.choicePage);
        return;
      case 2:
        S().pageCursor[kSettings] = 0;
        setupSlideTo(kSettings);
        return;
      default: setupLeaveTo(kSceneTitle); return;
    }
  }, nullptr);
}

void ShootingSettingsPage() {
  ListPage(&S().pageCursor[kSettings], 2, [](int item) {
    if (item == 0) OpenValue(2, Stg().timeLimit);
    else S().pageCursor[3] = 0, setupGoTo(3);
  }, [] { setupSlideTo(kMain); });
}
// Changing the time limit slides back to the main page.
void TimeLimitPage() {
  ListPage(&S().pageCursor[kValue], 2, [](int value) {
    Stg().timeLimit = value;
    setupSlideTo(kMain);
  }, [] { setupGoTo(kSettings); });
}

void DeleteSaveData() {
  if (fwSetupLinks.deleteSaveData != nullptr) fwSetupLinks.deleteSaveData();
}

// The initial-settings page: reset the settings or delete the save data, then the settings menu.
void InitialSettingsPage() {
  ListPage(&S().pageCursor[InitialPageNumber()], 2, [](int item) {
    if (item == 1) DeleteSaveData();
    else if (Tablespin()) Pp() = {};
    else Stg() = {};
    setupGoTo(kSettings);
  }, [] { setupGoTo(kSettings); });
}

void TablespinSettingsPage() {
  ListPage(&S().pageCursor[kSettings], 3, [](int item) {
    if (item == 0) OpenValue(2, Pp().matchLength);
    else if (item == 1) OpenValue(3, Pp().difficulty);
    else S().pageCursor[4] = 0, setupGoTo(4);
  }, [] { setupSlideTo(kMain); });
}
// Match length and difficulty store and return to the settings menu.
void BackToSettings() { setupGoTo(kSettings); }
void TablespinValuePage(std::int32_t* setting) {
  ListPage(&S().pageCursor[kValue], 2, [setting](int value) {
    *setting = value;
    BackToSettings();
  }, BackToSettings);
}
void MatchLengthPage() { TablespinValuePage(&Pp().matchLength); }
void DifficultyPage() { TablespinValuePage(&Pp().difficulty); }

// ---- The lobby's hooks -----------------------------------------------------------------------

void LobbyCue(int kind) {
  const FwSetupGame& g = fwSetupGame();
  Cue(kind == kCueConfirm ? g.confirmSe : kind == kCueCancel ? g.cancelSe : g.cursorSe);
}
// START on the host, hostStart on the client: straight into the scene machine's exit mode.
void LeaveToPlay() {
  gameLoop.nextScene = kScenePlay;
  enterExitMode();
}
void LobbyHelp(int) { setteiHelpIndex(); }

std::uint32_t MemberPadPressed() { return mtpad.padRecords[0].pressed; }
void TelopText(const char* sjis) { telopSetText(sjis); }

// Scene set-up: the value cursor on the current setting, the lobby on this game's numbering, the
// ticker emptied.
void SceneSetup() {
  NetLobbyHooks hooks;
  hooks.repeat = padRepeatUpDown;
  hooks.cue = LobbyCue;
  hooks.goToPage = setupGoTo;
  hooks.slideToPage = setupSlideTo;
  hooks.leaveToPlay = LeaveToPlay;
  hooks.help = LobbyHelp;
  netLobbySelect(ConfirmPage() + 1, hooks);
  S().pageCursor[kValue] = Tablespin() ? Pp().matchLength : Stg().timeLimit;
  telopReset("");
}
// Enter: any old link ended, no role.
void Enter() {
  netPlayTerminate();
  mtpad.link.role = 0;
}
// Leave: towards play the link stays up; table tennis saves changed records before the title.
void Leave() {
  if (gameLoop.nextScene == kScenePlay) {
    if (!Tablespin()) unloadBgm();
    return;
  }
  if (Tablespin() && gameLoop.nextScene == kSceneTitle && fwSetupLinks.recordsChanged != nullptr &&
      fwSetupLinks.recordsChanged() && fwSetupLinks.saveRecords != nullptr)
    fwSetupLinks.saveRecords();
  netPlayTerminate();
}

void ShootingInit() { Stg() = {}; }
void TablespinInit() { Pp() = {}; }
void Background() { setupDrawStripBackground(16, 17); }

}  // namespace

const FwSetupGame fwSetupShooting{
    "shooting", 0, 4, 12, 13, 14, playSeOnce, padRepeatUpDown,
    {MainPage, ShootingSettingsPage, TimeLimitPage, InitialSettingsPage, setupConfirmPage, netLobbyChoiceStep,
     netLobbyHostStep, netLobbyClientStep},
    ShootingHelp, kShootingHelp.text, 33, ShootingInit, netSetupDraw, Background, Leave,
    SceneSetup, Enter, MemberPadPressed, TelopText};

const FwSetupGame fwSetupTablespin{
    "tablespin", 0, 5, 9, 10, 11, onSound, padRepeatUpDown,
    {MainPage, TablespinSettingsPage, MatchLengthPage, DifficultyPage, InitialSettingsPage, setupConfirmPage,
     netLobbyChoiceStep, netLobbyHostStep, netLobbyClientStep},
    TablespinHelp, kTablespinHelp.text, 36, TablespinInit, netSetupDraw, Background, Leave,
    SceneSetup, Enter, MemberPadPressed, TelopText};
