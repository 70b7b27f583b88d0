// The setup pages of darts, dice gambling, ninja, card and bowling: per-game label and help
// tables, page handlers over the page mechanism, and summary panels.
#include "games/framework/setup/setuppages.h"

#include "engine/kit/kitpad.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/app/shell.h"
#include "games/framework/menu/padrepeat.h"
#include "games/framework/menu/variants.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/numtext.h"
#include "sound/kit/kitsound.h"

namespace {

// Runs the setup screens of five games over one shared SetupState. A page handler reads a key,
// then moves its page's cursor, stores the chosen entry in gameSettings or asks for another page.
// Each game's FwSetupGame table joins its handlers, help texts, defaults and drawing, and a
// handler's position there is its page number. Drawing reads the same cursors through
// setupDrawTemplate and an FwTemplateLook, so the item labels, the look's itemPage and the pages
// opened by the item handler must agree.
constexpr int kTop = 0, kItems = 1;
constexpr int kTopEntries = 3;
// Dice gambling alone fills this slot: a third column, holding the values of a rule or payout
// picked on page 3 or 4.
constexpr int kSubValuePage = 6;
// Bowling has fewer pages and uses its own number, kBowlingConfirm, so shared code takes the
// confirmation page as a parameter or from the look.
constexpr int kTemplateConfirm = 7;

// Returns a reference, so writes through it change the state shared by handlers, help and drawing.
SetupState& S() { return setupState; }
const FwSetupGame& G() { return fwSetupGame(); }
// Both bounds are inclusive. It guards the label tables against stored settings outside their
// range: with players 9, Clamp(9 - 2, 0, 2) still picks entry 2.
int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }
void Confirm() { setupCue(G().confirmSe); }
void Cancel() { setupCue(G().cancelSe); }

// The order is tied to the cases in TopConfirm: 0 settings, 1 start, anything else leaves.
const char* const kTopLabels[kTopEntries] = {"設定", "開始", "戻る"};

// ---- Pages shared by the template ---------------------------------------------------------------

// The top page: settings slide to the items, start opens the confirmation, back leaves.
void TopConfirm(int confirmPage) {
  switch (S().pageCursor[kTop]) {
    case 0:
      // The item list starts at its first entry each time it is entered from here.
      S().pageCursor[kItems] = 0;
      setupSlideTo(kItems);
      return;
    case 1:
      // Set before the page changes, so the dialog opens with \"はい\" chosen whatever was picked
      // last time.
      S().startChoice = 0;
      setupGoTo(confirmPage);
      return;
    default: setupLeaveTo(kSceneTitle); return;
  }
}

void TopPage(int confirmPage, bool crossLeaves) {
  const SetupKey key = setupReadKey();
  if (key == kKeyConfirm) {
    Confirm();
    TopConfirm(confirmPage);
    // Follows the confirm branch only, after TopConfirm has asked for its page change or exit.
    setupAfterAction();
  } else if (key == kKeyUp || key == kKeyDown) {
    setupMoveCursor(key, &S().pageCursor[kTop], kTopEntries);
  } else if (key == kKeyCancel && crossLeaves) {
    // Only bowling passes crossLeaves; in the other games cancel does nothing on the top page.
    Cancel();
    setupLeaveTo(kSceneTitle);
  }
}


// Page 2's highlight row beside its cursor.
void MoveListRow(SetupKey key, int limit) {
  // The row stops at 0 and at `limit`, after which the entries move under it. With eight entries,
  // cursor 4 on row 4 and Down pressed, the cursor becomes 5, the row stays 4 and the list shows
  // entries 1 to 5.
  std::int32_t& row = S().listRow;
  if (key == kKeyUp && row > 0) --row;
  if (key == kKeyDown && row < limit) ++row;
}

// A value page: cursor moves, confirm stores and goes back, cancel goes back unchanged. Ninja and
// card sound the confirm cue after the page change.
template <typename Store>
void ValuePageKey(SetupKey key, int page, int count, int back, Store store, bool cueAfter = false) {
  if (key == kKeyConfirm) {
    if (!cueAfter) Confirm();
    // The store gets the entry's index, not its label, and runs before the page change. Cancel
    // never calls it, which is what leaves the setting unchanged.
    store(S().pageCursor[page]);
    setupGoTo(back);
    if (cueAfter) Confirm();
  } else if (key == kKeyUp || key == kKeyDown) {
    setupMoveCursor(key, &S().pageCursor[page], count);
  } else if (key == kKeyCancel) {
    Cancel();
    setupGoTo(back);
  }
}
template <typename Store>
void ValuePage(int page, int count, int back, Store store) {
  // For pages that need the key nowhere else. Pages that also move the list row read it themselves
  // and call ValuePageKey.
  ValuePageKey(setupReadKey(), page, count, back, store);
}

// The item page: confirm opens an item's page (opening sets its cursor), cancel slides home.
template <typename Open>
void ItemPage(int count, Open open) {
  const SetupKey key = setupReadKey();
  if (key == kKeyConfirm) {
    Confirm();
    // The callback must choose the target page itself, since the order of the items needn't be the
    // order of the pages.
    open(S().pageCursor[kItems]);
  } else if (key == kKeyUp || key == kKeyDown) {
    setupMoveCursor(key, &S().pageCursor[kItems], count);
  } else if (key == kKeyCancel) {
    Cancel();
    setupSlideTo(kTop);
  }
}

// Overwrites the cursor left from an earlier visit, so the page opens on the entry the caller
// gives, usually the stored setting.
void Open(int page, int cursor) {
  S().pageCursor[page] = cursor;
  setupGoTo(page);
}

// Help texts 1 to 3 belong to the three top entries in every game's table here.
int HelpTop() { return S().pageCursor[kTop] + 1; }

// ---- Darts --------------------------------------------------------------------------------------

DartsSettings& D() { return gameSettings.darts; }
const char* const kDartsItems[4] = {"対戦人数", "ルール", "COM設定", "設定初期化"};
const char* const kDartsPlayers[4] = {"２人対戦", "３人対戦", "４人対戦", "CPU対戦"};
const char* const kDartsRules[3] = {"カウントアップ", "ゼロワン", "クリケット"};
const char* const kDartsLevels[3] = {"レベル１", "レベル２", "レベル３"};
const char* const kResetLabel[1] = {"初期設定に戻す"};
// DartsHelp picks by index: 1 to 3 top page, 4 confirmation, 5 to 8 items, 9 computer match, 10 to
// 12 rules, 15 to 17 levels. Adding a text in the middle shifts all the offsets used there.
const char* const kDartsHelp[18] = {
    " ", "ゲームの設定を変更します。", "ゲームを開始します。", "タイトルへ戻ります。",
    "はいを選択するとゲームを開始します。", "対戦人数を選んで下さい。", "ルールの変更ができます。",
    "コンピューターのレベルを設定できます。", "全ての設定を初期設定に戻します。", "コンピュータと対戦します。",
    "カウントアップのルールに設定します。", "ゼロワンのルールに設定します。", "クリケットのルールに設定します。", " ",
    " ", "コンピューターをレベル１に設定します。", "コンピューターをレベル２に設定します。",
    "コンピューターをレベル３に設定します。"};
constexpr int kDartsCpuEntry = 3;

// Doesn't name rule or comLevel; DartsPage5 sets those to 0 itself.
void DartsDefaults() {
  D().players = 2, D().cpuMatch = 0;
  for (std::int32_t& v : D().optionValues) v = 0;
}
void DartsInit() { DartsDefaults(); }

// cpuMatch is tested first because a computer match stores players as 1, which would otherwise
// clamp to the two-player entry. Three players open on entry 1.
void DartsPlayersOpen() { Open(2, D().cpuMatch == 1 ? kDartsCpuEntry : Clamp(D().players - 2, 0, 2)); }
void DartsPage0() { TopPage(kTemplateConfirm, false); }
void DartsPage1() {
  ItemPage(4, [](int item) {
    // Items 1 to 3 open pages 3 to 5 on their first entry; only the player page opens on the
    // stored value.
    if (item == 0) DartsPlayersOpen();
    else Open(item + 2, 0);
  });
}
void DartsPage2() {
  // The key is read once and handed to both the row and the cursor, so the two react to the same
  // press.
  const SetupKey key = setupReadKey();
  if (key == kKeyUp || key == kKeyDown) MoveListRow(key, 3);
  // Entries 0 to 2 store 2 to 4 players; the computer entry stores one player and sets cpuMatch.
  // DartsPlayersOpen and DartsPlayersLabel undo this mapping and must change with it.
  ValuePageKey(key, 2, 4, kItems, [](int c) {
    D().cpuMatch = c == kDartsCpuEntry ? 1 : 0;
    D().players = c == kDartsCpuEntry ? 1 : c + 2;
  });
}
void DartsPage3() { ValuePage(3, 3, kItems, [](int c) { D().rule = c; }); }
void DartsPage4() { ValuePage(4, 3, kItems, [](int c) { D().comLevel = c; }); }
void DartsPage5() {
  ValuePage(5, 1, kItems, [](int) {
    DartsDefaults();
    D().rule = D().comLevel = 0;
    // The rows go back to 0 with the settings, so the next list doesn't keep its highlight on a
    // lower row.
    S().listRow = S().valueRow = 0;
  });
}

int DartsHelp() {
  // Pages from 7 up read slot 0 instead, which keeps the index within 0 to 6. The confirmation's
  // text doesn't depend on the cursor.
  const int c = S().pageCursor[S().page < 7 ? S().page : 0];
  switch (S().page) {
    case 0: return HelpTop();
    case 1: return c + 5;
    case 2: return c == kDartsCpuEntry ? 9 : 5;
    case 3: return c + 10;
    case 4: return c + 15;
    case 5: return 8;
    case 7: return 4;
    default: return 0;
  }
}

const char* DartsPlayersLabel(int cpuMatch, int players) {
  return cpuMatch == 1 ? kDartsPlayers[kDartsCpuEntry] : kDartsPlayers[Clamp(players - 2, 0, 2)];
}

void DartsSummary(float offset) {
  const FwMenuCells& cells = fwMenuCellsKit;
  setupDrawPanelRow(cells, kSetupPanelBar, 47, "対戦人数", fwSjis(DartsPlayersLabel(D().cpuMatch, D().players)), offset);
  setupDrawPanelRow(cells, kSetupPanelBar, 67, "ルール", fwSjis(kDartsRules[Clamp(D().rule, 0, 2)]), offset);
  setupDrawPanelRow(cells, kSetupPanelBar, 87, "COM設定", fwSjis(kDartsLevels[Clamp(D().comLevel, 0, 2)]), offset);
}

// Gives the value column its labels as UTF-8, since Entry converts them. Page 5, the reset page,
// falls to the default.
void DartsValues(int page, const char* const** labels, int* count) {
  switch (page) {
    case 2: *labels = kDartsPlayers, *count = 4; return;
    case 3: *labels = kDartsRules, *count = 3; return;
    case 4: *labels = kDartsLevels, *count = 3; return;
    default: *labels = kResetLabel, *count = 1; return;
  }
}

// itemPage {2, 3, 4, 5} repeats the mapping in DartsPage1, item + 2. With title cell 6, the frame
// takes cells 6 to 15.
const FwTemplateLook kDartsLook{&fwMenuCellsKit, {34, 32, 6}, 35, kTopLabels, kDartsItems, 4, {2, 3, 4, 5},
                                kTemplateConfirm, DartsValues, nullptr, DartsSummary};
void DartsDraw() { setupDrawTemplate(kDartsLook); }
// Shared by darts and dice gambling: cell 16 with strip cells 17 to 31 below it.
void KitBackground() { setupDrawStripBackground(16, 17); }

}  // namespace

// ---- The template's drawing ---------------------------------------------------------------------

void setupDrawTemplate(const FwTemplateLook& look) {
  const FwMenuCells& cells = *look.cells;
  const SetupState& s = setupState;
  setupDrawFrame(look.frame);
  const bool confirm = s.page == look.confirmPage;
  if (confirm) setupDrawStartConfirm(cells, look.dialogCell);
  setupDrawList(cells, kSetupTopList, look.topLabels, kTopEntries, s.pageCursor[kTop]);
  // The top page and the confirmation leave the columns free for the summary panel; other pages
  // show the item list there.
  if (s.page == kTop || confirm) {
    look.summary(setupPanelOffset());
  } else {
    // Clamped because the item also indexes itemPage, which must not be read past itemCount.
    const int item = Clamp(s.pageCursor[kItems], 0, look.itemCount - 1);
    setupDrawList(cells, kSetupItemList, look.itemLabels, look.itemCount, item);
    if (s.page >= 2) {
      // The value page comes from the chosen item, not from s.page. On the sub-value page 6 the
      // middle column therefore still shows the list of page 3 or 4 that led there.
      const int page = look.itemPage[item];
      const char* const* labels = nullptr;
      int count = 0;
      look.values(page, &labels, &count);
      // Brings the cursor into a list that may be shorter than before, such as bowling's single
      // entry in challenge mode.
      const int cursor = setupWrap(s.pageCursor[page], 0, count);
      // listRow belongs to page 2 alone. The clamp keeps it on one of the five visible rows, as a
      // row outside them would leave the ring without a highlight.
      if (page == 2) setupDrawScrollList(cells, kSetupValueList, cursor, Clamp(s.listRow, 0, kSetupRingRows - 1), count, labels);
      else setupDrawList(cells, kSetupValueList, labels, count, cursor);
    }
    if (s.page == kSubValuePage && look.subValues != nullptr) look.subValues();
  }
  // This also advances the help text by a step, so calling the template twice in a frame would
  // make it run twice as fast.
  setupDrawHelpLine();
}

// Slot 6 is null because no darts page opens it, and slot 7 must hold setupConfirmPage to match
// kTemplateConfirm. The 18 is the number of texts in kDartsHelp.
const FwSetupGame fwSetupDarts{
    "darts", 1, kTemplateConfirm, 15, 16, 17, onSound, kitPadRepeatUpDown,
    {DartsPage0, DartsPage1, DartsPage2, DartsPage3, DartsPage4, DartsPage5, nullptr, setupConfirmPage},
    DartsHelp, kDartsHelp, 18, DartsInit, DartsDraw, KitBackground, nullptr};

// ---- Dice gambling ------------------------------------------------------------------------------

namespace {

PebbloSettings& P() { return gameSettings.pebblo; }
// Counts on the option fields following startPoints as adjacent 32-bit integers, the five rules
// before the three payouts. Reordering them in the settings would make a sub-item edit another
// option.
std::int32_t* PebbloOption(int k) { return &P().startPoints + k; }  // k 0..7 in field order
constexpr int kPebbloCpuEntry = 7;
constexpr int kPebbloRuleItems = 5, kPebbloPayItems = 3;
// Five payout schemes, each first for the banker only and then for everyone: values 0 to 4 and 5
// to 9.
constexpr int kArashiValues = 10;
const char* const kPebbloItems[4] = {"対戦人数", "ルール", "配当", "初期設定"};
const char* const kPebbloPlayers[8] = {"２人対戦", "３人対戦", "４人対戦", "５人対戦", "６人対戦", "７人対戦", "８人対戦",
                                       "CPU対戦"};
const char* const kPebbloRules[kPebbloRuleItems] = {"持ち点", "親の交代", "振り直し", "ションベン", "引き分け"};
const char* const kPebbloPays[kPebbloPayItems] = {"ヒフミ", "シゴロ", "アラシ"};
const char* const kStartPoints[3] = {"１００", "３００", "５００"};
const char* const kBankerChange[2] = {"負けるまで", "毎回"};
const char* const kRerolls[3] = {"３回まで", "２回まで", "なし"};
const char* const kOutOfBowl[3] = {"０％", "５％", "１０％"};
const char* const kDrawRule[3] = {"引き分け", "振り直し", "親の勝ち"};
const char* const kHifumi[2] = {"親のみ２倍負け", "２倍負け"};
const char* const kShigoro[2] = {"親のみ２倍勝ち", "２倍勝ち"};
// By sub-item k (rule sub-items 0..4, payout sub-items 5..7): its value labels and count.
const char* const* const kPebbloValueLabels[8] = {kStartPoints, kBankerChange, kRerolls, kOutOfBowl, kDrawRule,
                                                  kHifumi, kShigoro, nullptr};
// Must match the label arrays above entry by entry, as the count limits the cursor and the wrapped
// index. The last entry has no label array and is drawn by PebbloArashiList.
constexpr int kPebbloValueCount[8] = {3, 2, 3, 3, 3, 2, 2, kArashiValues};
// First help text of each rule's values, a running sum of the counts: 18 + 3 = 21, 21 + 2 = 23, 23
// + 3 = 26, 26 + 3 = 29.
constexpr int kPebbloRuleHelp[kPebbloRuleItems] = {18, 21, 23, 26, 29};
const char* const kPebbloHelp[35] = {
    "", "ゲームの設定を変更します。", "ゲームを開始します。", "タイトルへ戻ります。",
    "はいを選択するとゲームを開始します。", "対戦人数を選んで下さい。", "ルールの変更ができます。",
    "配当の変更ができます。", "全ての設定を初期設定に戻します。", "コンピュータと対戦します。",
    "初期の持ち点を決めます。", "親の交代のルールを決めます。", "目が出なかった場合に振り直せる回数を決めます。",
    "「ションベン」が発生する確率を決めます。", "親と子の勝負が引き分けだった場合のルールを決めます。",
    "『１・２・３』（ヒフミ）の配当を決めます。", "『４・５・６』（シゴロ）の配当を決めます。",
    "『１・１・１～６・６・６』（アラシ）の配当を決めます。", "初期の持ち点を１００点で開始します。",
    "初期の持ち点を３００点で開始します。", "初期の持ち点を５００点で開始します。", "親が負けると交代します。",
    "毎回、親を交代します。", "３回まで振り直しができます。", "２回まで振り直しができます。", "なし",
    "発生しません。", "５％の確率で発生します。", "１０％の確率で発生します。", "引き分けです。親は交代です。",
    "もう１度振り直します。", "親の勝ちです。", "『１・２・３』（ヒフミ）の配当です。",
    "『４・５・６』（シゴロ）の配当です。", "『１・１・１～６・６・６』（アラシ）の配当です。"};

// The sub-item page 6 works on: the page it came from (3 rules, 4 payouts) and its sub-item.
int gPebbloSubPage = 3;
// Yields the index k used by PebbloOption and the value tables. From page 4 with the cursor on 1
// it is 5 + 1 = 6.
int PebbloSubItem() {
  return gPebbloSubPage == 3 ? Clamp(S().pageCursor[3], 0, kPebbloRuleItems - 1)
                             : kPebbloRuleItems + Clamp(S().pageCursor[4], 0, kPebbloPayItems - 1);
}

void PebbloDefaults() {
  P().players = 2, P().cpuMatch = 0;
  // The options hold indices into the value labels, so 0 means the first label: start points 0 is
  // \"１００\", not zero points.
  for (int k = 0; k < kPebbloOptionFields; ++k) *PebbloOption(k) = 0;
}

void PebbloPage0() { TopPage(kTemplateConfirm, false); }
void PebbloPage1() {
  ItemPage(4, [](int item) {
    // Two to eight players open on entries 0 to 6, and a computer match on entry 7.
    if (item == 0) Open(2, P().cpuMatch == 1 ? kPebbloCpuEntry : Clamp(P().players - 2, 0, 6));
    else Open(item + 2, 0);
  });
}
void PebbloPage2() {
  const SetupKey key = setupReadKey();
  // Eight entries don't fit, so the highlight moves over rows 0 to 4 of the ring.
  if (key == kKeyUp || key == kKeyDown) MoveListRow(key, 4);
  ValuePageKey(key, 2, 8, kItems, [](int c) {
    P().cpuMatch = c == kPebbloCpuEntry ? 1 : 0;
    // The computer match stores two players here, where darts stores one.
    P().players = c == kPebbloCpuEntry ? 2 : c + 2;
  });
}
// Pages 3 and 4: a sub-item opens page 6 on its current value.
void PebbloSubItems(int page, int count, int first) {
  const SetupKey key = setupReadKey();
  if (key == kKeyConfirm) {
    Confirm();
    // Must be set before page 6 works, because PebbloSubItem and the way back both depend on it.
    gPebbloSubPage = page;
    // On page 4 with the cursor on 2, k is 5 + 2 = 7, the triples payout with its ten values.
    const int k = first + S().pageCursor[page];
    // Page 6 has no list length of its own and takes its cursor range from here.
    S().valueCount = kPebbloValueCount[k];
    Open(kSubValuePage, setupWrap(*PebbloOption(k), 0, kPebbloValueCount[k]));
  } else if (key == kKeyUp || key == kKeyDown) {
    setupMoveCursor(key, &S().pageCursor[page], count);
  } else if (key == kKeyCancel) {
    Cancel();
    setupGoTo(kItems);
  }
}
void PebbloPage3() { PebbloSubItems(3, kPebbloRuleItems, 0); }
void PebbloPage4() { PebbloSubItems(4, kPebbloPayItems, kPebbloRuleItems); }
void PebbloPage5() {
  ValuePage(5, 1, kItems, [](int) {
    PebbloDefaults();
    S().listRow = S().valueRow = 0;
  });
}
void PebbloPage6() {
  const SetupKey key = setupReadKey();
  std::int32_t& row = S().valueRow;
  if (key == kKeyUp || key == kKeyDown) {
    // Only the triples payout has more than five values. Its boxes are tall, so two are visible
    // and the row is 0 or 1 while the cursor runs through all ten.
    if (S().valueCount > 5 && key == kKeyUp && row > 0) --row;
    if (S().valueCount > 5 && key == kKeyDown && row <= 0) ++row;
    setupMoveCursor(key, &S().pageCursor[kSubValuePage], S().valueCount);
  } else if (key == kKeyConfirm) {
    Confirm();
    *PebbloOption(PebbloSubItem()) = S().pageCursor[kSubValuePage];
    // Goes back to whichever of pages 3 and 4 opened this one, not to the item list.
    setupGoTo(gPebbloSubPage);
  } else if (key == kKeyCancel) {
    Cancel();
    setupGoTo(gPebbloSubPage);
  }
}

int PebbloHelp() {
  const int c = S().pageCursor[S().page < 7 ? S().page : 0];
  switch (S().page) {
    case 0: return HelpTop();
    case 1: return c + 5;
    case 2: return c == kPebbloCpuEntry ? 9 : 5;
    case 3: return c + 10;
    case 4: return c + 15;
    case 5: return 8;
    case 6: {
      const int k = PebbloSubItem();
      // Rule values have a text each: k 2 with cursor 1 gives 23 + 1 = 24. A payout has one text
      // for all its values, so k 6 gives 33.
      return k < kPebbloRuleItems ? kPebbloRuleHelp[k] + c : 32 + k - kPebbloRuleItems;
    }
    case 7: return 4;
    default: return 0;
  }
}

// The triples payout: a heading and three lines per value.
const char* const kArashiLines[5][3] = {{"ピンゾロ５倍", "その他は３倍", ""},
                                        {"ピンゾロ１０倍", "５ゾロは５倍", "その他は３倍"},
                                        {"ピンゾロ１０倍", "その他は目の", "数と同数倍"},
                                        {"全てのアラシは", "３倍", ""},
                                        {"全てのアラシは", "６の目と同じ", ""}};
constexpr float kArashiBoxHeight = 72.0f;

void PebbloArashiList() {
  const FwMenuCells& cells = fwMenuCellsKit;
  const FwListPlace& place = kSetupSubValueList;
  fwDrawWindow(cells, &place.window, kSetupLayer);
  const int row = Clamp(S().valueRow, 0, 1), cursor = S().pageCursor[kSubValuePage];
  for (int i = 0; i < 2; ++i) {
    // The entry on `row` is the cursor's and the other is its neighbour: cursor 3 on row 1 shows
    // values 2 and 3, cursor 9 on row 0 shows 9 and then 0.
    const int v = setupWrap(cursor - row + i, 0, kArashiValues);
    // The boxes stand 80 pixels apart, at y 48 and 128, instead of using the place's pitch of 37.
    const float y = place.firstY + (kArashiBoxHeight + 8) * float(i);
    const bool highlighted = i == row;
    const kitRect box{place.boxX, y, place.boxWidth, 0};
    fwDrawBox(93, 8, kArashiBoxHeight, &box, highlighted ? fwMenuNormal : fwMenuGrey, kSetupLayer);
    const float* colour = highlighted ? fwMenuNormal : fwMenuGrey;
    // Values 0 to 4 get the banker-only heading. Values 5 to 9 repeat the same five line sets
    // without it, hence v % 5 below.
    if (v < 5) setupText(fwSjis("親のみ"), colour, place.labelX, y + 2, 12, true);
    for (int l = 0; l < 3; ++l) setupText(fwSjis(kArashiLines[v % 5][l]), colour, place.labelX, y + 16 + 17 * l, 12, true);
  }
  // 128 is the distance from the value column to the sub-value column, 372 - 244.
  fwDrawMarkTop(cells, kSetupLayer, kSetupScrollMarkX + 128);
  fwDrawMarkBottom(cells, kSetupLayer, kSetupScrollMarkX + 128);
}

void PebbloSubValues() {
  const int k = PebbloSubItem();
  // The null entry marks the triples payout, whose values take several lines and can't go through
  // setupDrawList.
  if (kPebbloValueLabels[k] == nullptr) {
    PebbloArashiList();
    return;
  }
  setupDrawList(fwMenuCellsKit, kSetupSubValueList, kPebbloValueLabels[k], kPebbloValueCount[k],
                S().pageCursor[kSubValuePage]);
}

void PebbloValues(int page, const char* const** labels, int* count) {
  switch (page) {
    case 2: *labels = kPebbloPlayers, *count = 8; return;
    case 3: *labels = kPebbloRules, *count = kPebbloRuleItems; return;
    case 4: *labels = kPebbloPays, *count = kPebbloPayItems; return;
    default: *labels = kResetLabel, *count = 1; return;
  }
}

// k must be 0 to 6, since entry 7 has no label array. The summary words the triples payout through
// Pinzoro, Arashi and Gozoro instead.
const char* PebbloLabel(int k) { return kPebbloValueLabels[k][setupWrap(*PebbloOption(k), 0, kPebbloValueCount[k])]; }

// Splits the single triples value into the part for three ones; Arashi and Gozoro give the other
// parts. Value 6 reads \"１０倍\", \"３倍\" and \"５倍\", as its lines in kArashiLines do. A change to
// those lines must be made in all three.
const char* Pinzoro(int a) {
  switch (a) {
    case 0: return "親のみ５倍";
    case 1: case 2: return "親のみ１０倍";
    case 5: return "５倍";
    case 6: case 7: return "１０倍";
    default: return "なし";
  }
}
// The default covers values 0, 1 and 3, which pay triple for the banker only.
const char* Arashi(int a) {
  switch (a) {
    case 2: return "親のみ目の倍";
    case 4: return "親のみロッポウ";
    case 5: case 6: case 8: return "３倍";
    case 7: return "目の倍";
    case 9: return "ロッポウ";
    default: return "親のみ３倍";
  }
}
const char* Gozoro(int a) { return a == 1 ? "親のみ５倍" : a == 6 ? "５倍" : "なし"; }

// Two columns of rows 20 pixels apart, the panel's pitch, both ending above the start
// confirmation's dialog: the players and the payouts on the left, below the name plate; the rules
// and the special payout on the right, which has the room beside the plate for a row more.
constexpr FwPanelBar kPebbloLeft{96, 176, 282}, kPebbloRight{290, 386, 470};
// Seven rows from 36 and eight from 16 both end with a row at y 156, above the dialog's top at
// 184.
constexpr float kPebbloLeftY = 36.0f, kPebbloRightY = 16.0f;

void PebbloSummary(float offset) {
  const FwMenuCells& cells = fwMenuCellsKit;
  const auto row = [&](const FwPanelBar& bar, int i, const char* label, const char* value) {
    // The column is recognised by the bar's address, so callers must pass kPebbloLeft itself; a
    // copy would be placed at the right column's height.
    const float top = &bar == &kPebbloLeft ? kPebbloLeftY : kPebbloRightY;
    // A null value is passed on unconverted, because setupDrawPanelRow takes it as the sign of a
    // heading.
    setupDrawPanelRow(cells, bar, top + kSetupPanelPitch * float(i), label, value != nullptr ? fwSjis(value) : nullptr,
                      offset);
  };
  const int a = P().payArashi;
  row(kPebbloLeft, 0, "対戦人数", nullptr);
  row(kPebbloLeft, 1, "人数", P().cpuMatch == 1 ? kPebbloPlayers[kPebbloCpuEntry] : kPebbloPlayers[Clamp(P().players - 2, 0, 6)]);
  row(kPebbloLeft, 2, "配当", nullptr);
  row(kPebbloLeft, 3, "ヒフミ", PebbloLabel(5));
  row(kPebbloLeft, 4, "シゴロ", PebbloLabel(6));
  row(kPebbloLeft, 5, "ピンゾロ", Pinzoro(a));
  row(kPebbloLeft, 6, "アラシ", Arashi(a));
  row(kPebbloRight, 0, "ルール", nullptr);
  // Rule k goes to row 1 + k, below the heading, which fills rows 1 to 5 and leaves row 6 for the
  // next heading.
  for (int k = 0; k < kPebbloRuleItems; ++k) row(kPebbloRight, 1 + k, kPebbloRules[k], PebbloLabel(k));
  row(kPebbloRight, 6, "特殊配当", nullptr);
  row(kPebbloRight, 7, "５ゾロ", Gozoro(a));
}

// The one look here with a sub-value drawer, which the template calls on page 6.
const FwTemplateLook kPebbloLook{&fwMenuCellsKit, {34, 32, 6}, 35, kTopLabels, kPebbloItems, 4, {2, 3, 4, 5},
                                 kTemplateConfirm, PebbloValues, PebbloSubValues, PebbloSummary};
void PebbloDraw() { setupDrawTemplate(kPebbloLook); }

}  // namespace

// The table is filled in all eight slots, page 6 included. PebbloDefaults serves both as the
// start-up routine and as the reset on page 5.
const FwSetupGame fwSetupPebblo{
    "pebblo", 1, kTemplateConfirm, 0, 1, 2, playSeCue, padRepeatUpDown,
    {PebbloPage0, PebbloPage1, PebbloPage2, PebbloPage3, PebbloPage4, PebbloPage5, PebbloPage6, setupConfirmPage},
    PebbloHelp, kPebbloHelp, 35, PebbloDefaults, PebbloDraw, KitBackground, nullptr, nullptr, nullptr, nullptr, nullptr,
    true};

// ---- Ninja and card -----------------------------------------------------------------------------

namespace {

// Wraps playSe in a function that returns a number, for the tables' cue slot.
int KitSe(int index) {
  playSe(index);
  return 0;
}

// Cell 14 at the origin and cell 16 in four bands of 96 pixels moving up one pixel a frame.
void VeilBackground() {
  vlibPictureSheet::DrawCell(kitSheet, 14, kSetupLayer, 0, 0);
  // The unsigned cast keeps the remainder within 0 to 95 even for a negative counter. At 95 the
  // fourth band ends at 384 - 95 = 289, below the help band's end at 272; three bands would end at
  // 193 and leave a gap.
  const int f = int(unsigned(fwFrameCounter) % 96u);
  for (int i = 0; i < 4; ++i)
    vlibPictureSheet::DrawCellSized(kitSheet, 16, kitWhite, kSetupLayer, 0, float(96 * i - f), 480, 96);
}

VeilSettings& V() { return gameSettings.veil; }
const char* const kVeilItems[1] = {"難易度"};
const char* const kVeilLevels[3] = {"やさしい", "ふつう", "むずかしい"};
const char* const kVeilHelp[6] = {"", "ゲームの設定を変更します。", "ゲームを開始します。", "タイトルへ戻ります。",
                                  "はいを選択するとゲームを開始します。", "難易度を選んで下さい。"};

void VeilInit() {
  V().hardMode = V().difficulty = 0;
  for (std::int32_t& v : V().optionValues) v = 0;
}
void VeilPage0() { TopPage(kTemplateConfirm, false); }
// One item: the cursor cannot move and plays no cue.
void VeilPage1() {
  const SetupKey key = setupReadKey();
  if (key == kKeyConfirm) {
    Confirm();
    // Opens on the stored difficulty, clamped to the three labels.
    Open(2, Clamp(V().difficulty, 0, 2));
  } else if (key == kKeyCancel) {
    Cancel();
    setupSlideTo(kTop);
  }
}
void VeilPage2() {
  const SetupKey key = setupReadKey();
  // The limit exceeds this list's three entries, but lists of up to five are drawn without
  // listRow.
  if (key == kKeyUp || key == kKeyDown) MoveListRow(key, 4);
  ValuePageKey(key, 2, 3, kItems, [](int c) {
    V().difficulty = c;
    // hardMode repeats the choice of the third level, so the two fields must be written together.
    V().hardMode = c == 2 ? 1 : 0;
  }, true);
}
int VeilHelp() {
  switch (S().page) {
    case 0: return HelpTop();
    case 1: case 2: return 5;
    case 7: return 4;
    default: return 0;
  }
}
// Ignores the page, because difficulty is the only value list.
void VeilValues(int, const char* const** labels, int* count) { *labels = kVeilLevels, *count = 3; }
void VeilSummary(float offset) {
  setupDrawPanelRow(fwMenuCellsVeil, kSetupPanelBar, 47, "難易度", fwSjis(kVeilLevels[Clamp(V().difficulty, 0, 2)]),
                    offset);
}
// The help line: the kit's ticker, each copy clipped to the screen a character at a time.
void VeilHelpLine() {
  constexpr float kSize = 16, kSpacing = 2;  // pixels
  // The ticker moves before its state is read, so both copies are drawn at this frame's positions.
  kitTickerStep(nullptr);
  const kitTicker& t = kitTickerState;
  if (t.text == nullptr || t.text[0] == '\0') return;
  // The alpha follows kitFadeAlpha, so the text fades with it.
  const float ink[4] = {1, 1, 1, kitFadeAlpha};
  veilWriteClipped(t.firstX, t.y, kSize, kSpacing, ink, t.text);
  veilWriteClipped(t.secondX, t.y, kSize, kSpacing, ink, t.text);
}
// With one item the clamped index is 0, so only the first itemPage entry is read.
const FwTemplateLook kVeilLook{&fwMenuCellsVeil, {17, 15, 4}, 18, kTopLabels, kVeilItems, 1, {2, 2, 2, 2},
                               kTemplateConfirm, VeilValues, nullptr, VeilSummary};
void VeilDraw() { setupDrawTemplate(kVeilLook); }

CardSettings& C() { return gameSettings.card; }
constexpr int kCardCountCap = 999;
const char* const kCardItems[4] = {"モード", "タイムカウント", "カード枚数", "初期設定"};
const char* const kCardModes[2] = {"シングル", "マルチ"};
const char* const kCardTimes[3] = {"５秒", "３秒", "制限なし"};
const char* const kCardSets[2] = {"１２", "９"};
// The reset page also deletes the save data, whose zeros then become the panel's counts.
const char* const kCardReset[2] = {"初期設定に戻す", "データ削除"};
constexpr int kCardDeleteEntry = 1;
// Offsets in CardHelp: 5 to 8 items, 8 and 9 the two reset entries, 10 and 11 modes, 12 to 14 time
// limits, 17 and 18 card sets. The blanks at 15 and 16 keep the last two in place.
const char* const kCardHelp[19] = {
    "", "ゲームの設定を変更します。", "ゲームを開始します。", "タイトルへ戻ります。",
    "はいを選択するとゲームを開始します。", "モードの設定です。", "タイムカウントの設定です。",
    "カード枚数の設定です。", "全ての設定を初期設定に戻します。", "セーブデータを消去します。",
    "１人用のモードです。ＣＯＭと対戦します。",
    "２人用のモードです。プレイヤー同士で対戦します。", "カードを出すまでの制限時間は５秒です。",
    "カードを出すまでの制限時間は３秒です。", "カードを出すまでの制限時間はありません。", "", "",
    "０～３個の星のグー・チョキ・パー、計１２枚を使用します。", "０～２個の星のグー・チョキ・パー、計９枚を使用します。"};

void CardDefaults() {
  C().mode = C().twoPlayers = C().timeLimit = C().cardSet = 0;
  for (std::int32_t& v : C().optionValues) v = 0;
}
void CardPage0() { TopPage(kTemplateConfirm, false); }
// Up and down refresh the help line before the cursor cue.
void CardPage1() {
  const SetupKey key = setupReadKey();
  if (key == kKeyConfirm) {
    Confirm();
    switch (S().pageCursor[kItems]) {
      // Unlike darts, each setting's page opens on its stored value.
      case 0: Open(2, Clamp(C().mode, 0, 1)); return;
      case 1: Open(3, Clamp(C().timeLimit, 0, 2)); return;
      case 2: Open(4, Clamp(C().cardSet, 0, 1)); return;
      default: Open(5, 0); return;
    }
  } else if (key == kKeyUp || key == kKeyDown) {
    // Done by hand instead of through setupMoveCursor, so the help index can be refreshed between
    // the move and the cue. Up from entry 0 goes to entry 3.
    S().pageCursor[kItems] = setupWrap(S().pageCursor[kItems], key == kKeyUp ? -1 : 1, 4);
    setteiHelpIndex();
    setupCue(G().cursorSe);
  } else if (key == kKeyCancel) {
    Cancel();
    setupSlideTo(kTop);
  }
}
void CardPage2() {
  const SetupKey key = setupReadKey();
  if (key == kKeyUp || key == kKeyDown) MoveListRow(key, 4);
  ValuePageKey(key, 2, 2, kItems, [](int c) {
    C().mode = c;
    // twoPlayers mirrors the mode, so code that sets one must set the other.
    C().twoPlayers = c == 1 ? 1 : 0;
  }, true);
}
void CardPage3() { ValuePageKey(setupReadKey(), 3, 3, kItems, [](int c) { C().timeLimit = c; }, true); }
void CardPage4() { ValuePageKey(setupReadKey(), 4, 2, kItems, [](int c) { C().cardSet = c; }, true); }
void CardPage5() {
  ValuePage(5, 2, kItems, [](int entry) {
    if (entry == kCardDeleteEntry) {
      // Without a linked delete function the entry does nothing. Either way the settings stay as
      // they are, and ValuePageKey still returns to the items.
      if (fwSetupLinks.deleteSaveData != nullptr) fwSetupLinks.deleteSaveData();
      return;
    }
    CardDefaults();
    S().listRow = S().valueRow = 0;
    // Clears the value pages' cursors too, so they match the settings that were just reset.
    S().pageCursor[2] = S().pageCursor[3] = S().pageCursor[4] = 0;
  });
}
int CardHelp() {
  const int c = S().pageCursor[S().page < 7 ? S().page : 0];
  switch (S().page) {
    case 0: return HelpTop();
    case 1: return c + 5;
    case 2: return c + 10;
    case 3: return c + 12;
    case 4: return c + 17;
    case 5: return c + 8;
    case 7: return 4;
    default: return 0;
  }
}
void CardValues(int page, const char* const** labels, int* count) {
  switch (page) {
    case 2: *labels = kCardModes, *count = 2; return;
    case 3: *labels = kCardTimes, *count = 3; return;
    case 4: *labels = kCardSets, *count = 2; return;
    default: *labels = kCardReset, *count = 2; return;
  }
}
// The settings on the left, the records on the right: one column of eight rows would run into the
// start confirmation's dialog.
constexpr FwPanelBar kCardSettingsBar{96, 206, 282}, kCardDataBar{290, 380, 470};
// Four rows in each column lie at y 40, 60, 80 and 100.
constexpr float kCardPanelY = 40.0f;
void CardSummary(float offset) {
  const FwMenuCells& cells = fwMenuCellsVeil;
  const auto row = [&](const FwPanelBar& bar, int i, const char* label, const char* value) {
    // Values must come in as Shift-JIS, since the row converts only its label.
    setupDrawPanelRow(cells, bar, kCardPanelY + kSetupPanelPitch * float(i), label, value, offset);
  };
  row(kCardSettingsBar, 0, "設定", nullptr);
  row(kCardSettingsBar, 1, "モード", fwSjis(kCardModes[Clamp(C().mode, 0, 1)]));
  row(kCardSettingsBar, 2, "タイムカウント", fwSjis(kCardTimes[Clamp(C().timeLimit, 0, 2)]));
  row(kCardSettingsBar, 3, "カード枚数", fwSjis(kCardSets[Clamp(C().cardSet, 0, 1)]));
  row(kCardDataBar, 0, "データ", nullptr);
  const char* const names[3] = {"勝利数", "敗北数", "引き分け"};
  for (int i = 0; i < 3; ++i) {
    char digits[kNumberTextBytes];
    // i is both the record asked for and the row below the heading: 0 wins, 1 losses, 2 draws.
    row(kCardDataBar, 1 + i, names[i], cardCountText(i, digits, sizeof digits));
  }
}
const FwTemplateLook kCardLook{&fwMenuCellsVeil, {17, 15, 4}, 18, kTopLabels, kCardItems, 4, {2, 3, 4, 5},
                               kTemplateConfirm, CardValues, nullptr, CardSummary};
void CardDraw() { setupDrawTemplate(kCardLook); }

}  // namespace

char* cardCountText(int which, char* out, int size) {
  // With no count function linked, the records show as 0.
  const int count = fwSetupLinks.cardCount != nullptr ? fwSetupLinks.cardCount(which) : 0;
  // Negative counts become 0 and 1200 shows as 999, so the text has at most three digits.
  return formatNumber(Clamp(count, 0, kCardCountCap), out, size);
}

// Slots 3 to 6 are null, as this game has only the top, item and difficulty pages besides the
// confirmation. Its last entry supplies VeilHelpLine for the help line.
const FwSetupGame fwSetupVeil{"veilrunner", 1, kTemplateConfirm, 2, 3, 1, KitSe, padRepeatUpDown,
                              {VeilPage0, VeilPage1, VeilPage2, nullptr, nullptr, nullptr, nullptr, setupConfirmPage},
                              VeilHelp, kVeilHelp, 6, VeilInit, VeilDraw, VeilBackground, nullptr,
                              nullptr, nullptr, nullptr, nullptr, false, VeilHelpLine};
const FwSetupGame fwSetupCard{"card", 1, kTemplateConfirm, 0, 1, 2, KitSe, padRepeatUpDown,
                              {CardPage0, CardPage1, CardPage2, CardPage3, CardPage4, CardPage5, nullptr, setupConfirmPage},
                              CardHelp, kCardHelp, 19, CardDefaults, CardDraw, VeilBackground, nullptr};

// ---- Bowling ------------------------------------------------------------------------------------

namespace {

BowlingSettings& B() { return gameSettings.bowling; }
// Follows reset page 4 directly and must match the place of setupConfirmPage in fwSetupBowling.
constexpr int kBowlingConfirm = 5;
const char* const kBowlingItems[3] = {"モード", "対戦人数", "初期設定"};
const char* const kBowlingPlayers[5] = {"１人用", "２人対戦", "３人対戦", "４人対戦", "５人対戦"};
const char* const kBowlingModes[2] = {"ノーマル", "チャレンジ"};
const char* const kBowlingHelp[11] = {
    "", "ゲームの設定を変更します。", "ゲームを開始します。", "タイトルへ戻ります。",
    "はいを選択するとゲームを開始します。", "モードの変更ができます。", "対戦人数を選んで下さい。",
    "全ての設定を初期設定に戻します。", "コンピュータと対戦します。", "１人～５人で遊べるモードです。",
    "課題をクリアしていく１人専用モードです。"};

bool Challenge() { return B().mode == 1; }
// Limits both the cursor on the player page and the number of labels drawn, so the two agree.
int BowlingPlayerCount() { return Challenge() ? 1 : 5; }

void BowlingDefaults() {
  B().players = 2, B().mode = 0, B().cpuMatch = 0;
  for (std::int32_t& v : B().optionValues) v = 0;
}
void BowlingPage0() { TopPage(kBowlingConfirm, true); }
void BowlingPage1() {
  ItemPage(3, [](int item) {
    // Items and pages are crossed here: mode, the first item, is page 3, and players, the second,
    // is page 2. kBowlingLook's itemPage {3, 2, 4, 4} repeats this.
    if (item == 0) Open(3, Clamp(B().mode, 0, 1));
    else if (item == 1) Open(2, Clamp(B().players - 1, 0, 4));
    else Open(4, 0);
  });
}
// In challenge mode the list holds "１人用" only and stores nothing.
void BowlingPage2() {
  const SetupKey key = setupReadKey();
  // Limit 0 keeps Down from moving the row when challenge mode shows a single entry.
  if (key == kKeyUp || key == kKeyDown) MoveListRow(key, Challenge() ? 0 : 4);
  ValuePageKey(key, 2, BowlingPlayerCount(), kItems, [](int c) {
    // Keeps the stored player count for a later return to normal mode; the page still closes as
    // after any confirm.
    if (Challenge()) return;
    B().players = c + 1;
    B().cpuMatch = 0;
  });
}
void BowlingPage3() { ValuePage(3, 2, kItems, [](int c) { B().mode = c; }); }
void BowlingPage4() {
  ValuePage(4, 1, kItems, [](int) {
    BowlingDefaults();
    S().listRow = S().valueRow = 0;
  });
}
int BowlingHelp() {
  const int c = S().pageCursor[S().page < 7 ? S().page : 0];
  switch (S().page) {
    case 0: return HelpTop();
    case 1: return c + 5;
    case 2: return 6;
    // Texts 9 and 10 describe the two modes, in the order of kBowlingModes.
    case 3: return c + 9;
    case 4: return 7;
    case 5: return 4;
    default: return 0;
  }
}
void BowlingValues(int page, const char* const** labels, int* count) {
  switch (page) {
    case 2: *labels = kBowlingPlayers, *count = BowlingPlayerCount(); return;
    case 3: *labels = kBowlingModes, *count = 2; return;
    default: *labels = kResetLabel, *count = 1; return;
  }
}
void BowlingSummary(float offset) {
  setupDrawPanelRow(fwMenuCellsKit, kSetupPanelBar, 47, "モード", fwSjis(kBowlingModes[Clamp(B().mode, 0, 1)]), offset);
  // The player row is left out in challenge mode, because the stored count isn't in use there.
  if (!Challenge())
    setupDrawPanelRow(fwMenuCellsKit, kSetupPanelBar, 67, "対戦人数",
                      fwSjis(kBowlingPlayers[Clamp(B().players - 1, 0, 4)]), offset);
}
// Three items use the first three itemPage entries, so the fourth is never read.
const FwTemplateLook kBowlingLook{&fwMenuCellsKit, {33, 31, 5}, 34, kTopLabels, kBowlingItems, 3, {3, 2, 4, 4},
                                  kBowlingConfirm, BowlingValues, nullptr, BowlingSummary};
void BowlingDraw() { setupDrawTemplate(kBowlingLook); }
void BowlingBackground() { setupDrawStripBackground(15, 16); }

}  // namespace

// The confirmation sits in slot 5, and slots 6 and 7 stay null. BowlingDefaults is the start-up
// routine here and also the reset on page 4.
const FwSetupGame fwSetupBowling{
    "bowling", 1, kBowlingConfirm, 5, 12, 4, playSeCue, kitPadRepeatUpDown,
    {BowlingPage0, BowlingPage1, BowlingPage2, BowlingPage3, BowlingPage4, setupConfirmPage, nullptr, nullptr},
    BowlingHelp, kBowlingHelp, 11, BowlingDefaults, BowlingDraw, BowlingBackground, nullptr};
