// The setup pages of block and the number puzzle: four-entry top pages with the rankings, mode
// pages, reset pages that can delete the save data, and the ranking tables read from the games'
// records.
#include "games/framework/setup/setuprank.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "engine/kit/kittext.h"
#include "games/framework/menu/cells.h"
#include "games/framework/menu/menusheet.h"
#include "games/framework/menu/padrepeat.h"
#include "games/framework/scene/game.h"
#include "games/framework/setup/setup.h"
#include "games/framework/setup/setupdraw.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/numtext.h"

// Supplies the page handlers, help choices and drawing for two games' setup screens, and hands
// them over as the two FwSetupGame tables at the end. A page number selects a handler, which reads
// a key, updates the game's settings and moves to another page. Cursors, scroll rows and the
// current page live in the shared setupState, so a later page can read what an earlier one
// selected. The draw functions rebuild the screen from that same state, adding deeper lists as the
// page goes deeper. Ranking tables come from the games' records, where a negative second value
// marks an empty row.
const float kRankYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const float kRankCyan[4] = {0.0f, 1.0f, 1.0f, 1.0f};

namespace {

constexpr std::uint32_t kPadL = 0x100, kPadR = 0x200;
constexpr int kTop = 0, kItems = 1;
// Both games open with the same four labels in kBlockTop, and entry 2 is START there, so
// reordering the labels means changing this index and the top pages' switches.
constexpr int kTopEntries = 4, kStartEntry = 2;
constexpr int kJump = 5;          // entries an L or R press moves
constexpr int kRingFrom = 6;      // value lists of this many entries scroll and take L and R
constexpr float kRankCell = 12.0f;

SetupState& S() { return setupState; }
const FwSetupGame& G() { return fwSetupGame(); }
// Taking long long lets callers add 1 to a stored 32-bit value before clamping without overflow.
int Clamp(long long v, int low, int high) { return v < low ? low : v > high ? high : int(v); }
void Confirm() { setupCue(G().confirmSe); }
void Cancel() { setupCue(G().cancelSe); }
// The cursor is stored before the page change, so the new page opens on that entry. Callers pass
// an index already within that page's list.
void Open(int page, int cursor) {
  S().pageCursor[page] = cursor;
  setupGoTo(page);
}
// With no delete function linked in, this does nothing and returns 0.
int DeleteSaveData() { return fwSetupLinks.deleteSaveData != nullptr ? fwSetupLinks.deleteSaveData() : 0; }



// A page whose confirm is one action and whose cancel is another (either may be null).
void Page(int page, int count, void (*confirm)(int cursor), void (*cancel)()) {
  // One key is handled per call. Only cancel is tested for null, so confirm has to be a real
  // function; the top pages pass a null cancel and ignore that key.
  const SetupKey key = setupReadKey();
  if (key == kKeyConfirm) {
    Confirm();
    // The action receives the cursor as it stood at the press. setupAfterAction follows it and so
    // runs on the page and settings the action left behind.
    confirm(S().pageCursor[page]);
    setupAfterAction();
  } else if (key == kKeyUp || key == kKeyDown) {
    setupMoveCursor(key, &S().pageCursor[page], count);
  } else if (key == kKeyCancel && cancel != nullptr) {
    Cancel();
    cancel();
    setupAfterAction();
  }
}

void SlideHome() { setupSlideTo(kTop); }
void ToItems() { setupGoTo(kItems); }

// One ranking row: rank number (or the newest mark), then the entry's text.
void RankRow(const char* entry, int rank, bool newest, int mark, const float* newestColour, float x, float y, float offset) {
  // The newest entry differs twice from the others: its whole text takes the highlight colour, and
  // the mark cell replaces its rank number.
  const float* colour = newest ? newestColour : fwMenuNormal;
  if (newest) {
    vlibPictureSheet::DrawCell(kitSheet, mark, kSetupLayer, x + offset, y - 2);
  } else {
    char number[kNumberTextBytes];
    setupText(formatNumber(rank, number, sizeof number), colour, x + offset, y, kRankCell, false);
  }
  setupText(entry, colour, x + 28 + offset, y, kRankCell, false);
}

// A ranking table: title, column headings and its rows; `format` writes an entry's text.
using EntryText = void (*)(const FwRankEntry& entry, char* out, int size);
// Rows start 34 below the title and are 16 apart, so with y = 36 the first three stand at 70, 86
// and 102. The headings start at x = 128, the same column as the entry text, which RankRow puts 28
// right of the table's edge at 100.
void RankTable(const char* title, const char* headings, const FwRankEntry* entries, int count, int newest,
               EntryText format, const char* empty, int mark, const float* newestColour, float y, float offset) {
  setupText(fwSjis(title), fwMenuNormal, 100 + offset, y, kRankCell, false);
  setupText(fwSjis(headings), fwMenuNormal, 128 + offset, y + 16, kRankCell, false);
  for (int i = 0; i < count; ++i) {
    char text[128];
    // The second value decides whether a row is filled, because clearRanking writes -1 there. Zero
    // is a real entry, so the test must stay below zero and a score of 0 doesn't hide a row.
    if (entries[i].value[1] < 0) {
      std::snprintf(text, sizeof text, "%s", fwSjis(empty));
    } else {
      format(entries[i], text, sizeof text);
    }
    // An index outside the table (from damaged save data) marks nothing.
    RankRow(text, i + 1, i == newest, mark, newestColour, 100, y + 34 + 16 * float(i), offset);
  }
}

// Appends the Shift-JIS text of `utf8` to a buffer of `size` bytes.
void Append(char* out, int size, const char* sjis) {
  // The buffer must already hold a terminated string, as the new text goes after its current end.
  // The text must already be Shift-JIS, because nothing is converted here.
  const std::size_t used = std::strlen(out);
  // With room left only for the terminator there is nothing to add; otherwise snprintf cuts the
  // text to fit and keeps the buffer terminated.
  if (int(used) + 1 >= size) return;
  std::snprintf(out + used, std::size_t(size) - used, "%s", sjis);
}

// ---- Block --------------------------------------------------------------------------------------

BlockSettings& K() { return gameSettings.block; }
constexpr int kBlockConfirm = 6, kBlockRanking = 7;
// The versus list is RANDOM followed by ten stages, hence 11 entries against the 30 of free mode.
constexpr int kStages = 30, kVsValues = 11;
constexpr int kBlockSubItems = 5;
const char* const kBlockTop[kTopEntries] = {"ＲＡＮＫＩＮＧ", "ＳＥＴＴＩＮＧ", "ＳＴＡＲＴ", "ＢＡＣＫ"};
const char* const kBlockItems[4] = {"ＴＲＩＡＬ", "ＦＲＥＥ", "ＶＳ ＭＡＮ", "ＤＥＦＡＵＬＴ"};
const char* const kBlockStages[kStages] = {
    "ＳＴＡＧＥ １", "ＳＴＡＧＥ ２", "ＳＴＡＧＥ ３", "ＳＴＡＧＥ ４", "ＳＴＡＧＥ ５", "ＳＴＡＧＥ ６",
    "ＳＴＡＧＥ ７", "ＳＴＡＧＥ ８", "ＳＴＡＧＥ ９", "ＳＴＡＧＥ １０", "ＳＴＡＧＥ １１", "ＳＴＡＧＥ １２",
    "ＳＴＡＧＥ １３", "ＳＴＡＧＥ １４", "ＳＴＡＧＥ １５", "ＳＴＡＧＥ １６", "ＳＴＡＧＥ １７", "ＳＴＡＧＥ １８",
    "ＳＴＡＧＥ １９", "ＳＴＡＧＥ ２０", "ＳＴＡＧＥ ２１", "ＳＴＡＧＥ ２２", "ＳＴＡＧＥ ２３", "ＳＴＡＧＥ ２４",
    "ＳＴＡＧＥ ２５", "ＳＴＡＧＥ ２６", "ＳＴＡＧＥ ２７", "ＳＴＡＧＥ ２８", "ＳＴＡＧＥ ２９", "ＳＴＡＧＥ ３０"};
const char* const kBlockSub[kBlockSubItems] = {"ＳＴＡＧＥ", "ＬＩＦＥ", "ＩＴＥＭ", "ＳＰＥＥＤ", "ＳＭＡＳＨ"};
const char* const kBlockReset[2] = {"ＳＥＴＴＩＮＧ", "ＳＡＶＥ ＤＡＴＡ"};
const char* const kVsStages[kVsValues] = {"ＲＡＮＤＯＭ", "ＳＴＡＧＥ １", "ＳＴＡＧＥ ２", "ＳＴＡＧＥ ３",
                                          "ＳＴＡＧＥ ４", "ＳＴＡＧＥ ５", "ＳＴＡＧＥ ６", "ＳＴＡＧＥ ７",
                                          "ＳＴＡＧＥ ８", "ＳＴＡＧＥ ９", "ＳＴＡＧＥ １０"};
const char* const kLives[3] = {"３", "５", "７"};
// The stored setting is an index into these labels, so 0 means on, 1 off and 2 double. Items and
// smash share the list.
const char* const kOnOff[3] = {"ＯＮ", "ＯＦＦ", "×２"};
const char* const kSpeeds[4] = {"ＬＯＷ", "ＭＩＤ", "ＨＩＧＨ", "ＭＡＸ"};
// One sub-item index k runs through kBlockSub, this table, the counts, the help bases and
// BlockField, so a new or moved sub-item has to change in all five together.
const char* const* const kBlockValueLabels[kBlockSubItems] = {kVsStages, kLives, kOnOff, kSpeeds, kOnOff};
constexpr int kBlockValueCount[kBlockSubItems] = {kVsValues, 3, 3, 4, 3};
// Index into kBlockHelp of each sub-item's first value text. The 0 for the stage is not used,
// since BlockHelp picks that text itself.
constexpr int kBlockValueHelp[kBlockSubItems] = {0, 19, 22, 25, 29};
// The order is fixed by the arithmetic in BlockHelp, which adds a cursor to a base index;
// inserting a text in the middle shifts the ones after it.
const char* const kBlockHelp[33] = {
    "", "ランキングを表示します。", "ゲームの設定を変更します。", "ゲームを開始します。", "タイトルへ戻ります。",
    "はいを選択するとゲームを開始します。", "１人で順番にステージをクリアするモードです。",
    "ステージを自由に選んで遊ぶモードです。", "対戦を行います。", "全ての設定を初期設定に戻します。",
    "セーブデータを削除します。データをセーブするには192KB以上の空き容量が必要です。",
    "ステージを選択して下さい。", "対戦ステージを設定します。", "ライフの初期設定です。",
    "アイテムのＯＮ／ＯＦＦ設定です。", "ボールの初期スピード設定です。", "スマッシュのＯＮ／ＯＦＦ設定です。",
    "対戦ステージをランダムに設定します。", "対戦ステージを選択して下さい。", "ライフ３の初期設定で開始します。",
    "ライフ５の初期設定で開始します。", "ライフ７の初期設定で開始します。", "アイテム出現ＯＮ。", "アイテム出現ＯＦＦ。",
    "アイテム出現量２倍。", "ボールの初期速度遅い。", "ボールの初期速度普通。", "ボールの初期速度速い。",
    "ボールの初期速度最速。", "スマッシュをＯＮ。", "スマッシュをＯＦＦ。", "スマッシュ速度２倍。",
    "スコアランキングです。"};

// Sub-item k's field: vsStage, lives, items, ballSpeed, smash in record order.
std::int32_t* BlockField(int k) { return &K().vsStage + k; }
// The versus page's cursor is also the record of which sub-item the value page is editing, so page
// 3's cursor must keep its value while page 5 is open.
int BlockSubItem() { return Clamp(S().pageCursor[3], 0, kBlockSubItems - 1); }

void BlockDefaults() {
  // These are list indices: TRIAL, stage 1, RANDOM (-1), five lives, items on, MID speed and smash
  // on. The ranking is left alone, so the settings reset keeps it; BlockInit clears it separately.
  K().mode = 0, K().freeStage = 0, K().vsStage = -1, K().lives = 1, K().items = 0, K().ballSpeed = 1, K().smash = 0;
}

void BlockPage0() {
  Page(kTop, kTopEntries, [](int c) {
    switch (c) {
      case 0: setupSlideTo(kBlockRanking); return;
      // The item list opens on the mode in use, since modes 0 to 2 have the same order as the
      // first three items.
      case 1: S().pageCursor[kItems] = Clamp(K().mode, 0, 3), setupSlideTo(kItems); return;
      case 2: S().startChoice = 0, setupGoTo(kBlockConfirm); return;
      default: setupLeaveTo(0); return;
    }
  }, nullptr);
}
void BlockPage1() {
  Page(kItems, 4, [](int c) {
    switch (c) {
      case 0: K().mode = 0, setupSlideTo(kTop); return;
      // The mode is stored as soon as the item is confirmed, so cancelling on the stage list still
      // leaves free mode selected. The list opens with the saved stage in its top row.
      case 1: K().mode = 1, S().listRow = 0, Open(2, setupWrap(K().freeStage, 0, kStages)); return;
      case 2: K().mode = 2, Open(3, 0); return;
      default: Open(4, 0); return;
    }
  }, SlideHome);
}
// L and R jump five entries (wrapping) on the lists that scroll.
bool Jump(std::int32_t* cursor, int count) {
  // Uses the raw press bits, and L wins if both are down. In the 30-stage list, R on index 28
  // gives 33, which wraps to 3. Returning true tells the caller the press has been used.
  const std::uint32_t p = setupPressed();
  if (!(p & (kPadL | kPadR))) return false;
  setupCue(G().cursorSe);
  *cursor = setupWrap(*cursor, (p & kPadL) ? -kJump : kJump, count);
  return true;
}
void BlockPage2() {
  const std::uint32_t circle = setupPressed() & 0x2000;
  // Circle takes priority over L and R in the same press. A jump returns before setupReadKey, so
  // the cursor can't also step in that call, and listRow keeps its place.
  if (!circle && Jump(&S().pageCursor[2], kStages)) return;
  const SetupKey key = setupReadKey();
  // listRow is the cursor's row among the five visible ones. It moves with the cursor until it
  // reaches row 0 or 4; after that the row stays and the list scrolls under it.
  if (key == kKeyUp && S().listRow > 0) --S().listRow;
  if (key == kKeyDown && S().listRow < 4) ++S().listRow;
  if (key == kKeyUp || key == kKeyDown) {
    setupMoveCursor(key, &S().pageCursor[2], kStages);
  } else if (key == kKeyConfirm) {
    Confirm();
    K().freeStage = S().pageCursor[2];
    setupSlideTo(kTop);
  } else if (key == kKeyCancel) {
    Cancel();
    ToItems();
  }
}
void BlockPage3() {
  Page(3, kBlockSubItems, [](int k) {
    const int count = kBlockValueCount[k];
    // The value page takes its length from here, so this has to be set before page 5 opens.
    S().valueCount = count;
    if (k == 0) S().valueRow = 0;
    // The stage is stored from -1 for RANDOM, while list entries count from 0, so it is shifted by
    // one: -1 opens entry 0, and a stored 3 opens entry 4, STAGE 4. The other sub-items are stored
    // as plain list indices.
    Open(5, setupWrap(*BlockField(k) + (k == 0 ? 1 : 0), 0, count));
  }, ToItems);
}
void BlockPage4() {
  Page(4, 2, [](int c) {
    if (c == 0) {
      BlockDefaults();
      S().listRow = S().valueRow = 0;
    } else {
      // The result is not looked at; the page returns to the items whatever it was.
      DeleteSaveData();
    }
    ToItems();
  }, ToItems);
}
void BlockPage5() {
  const int count = S().valueCount;
  std::int32_t* cursor = &S().pageCursor[5];
  // Of the five value lists only the 11-entry stage list reaches this length, so the lists of
  // three and four entries ignore L and R and leave valueRow untouched.
  const bool ring = count >= kRingFrom;
  if (ring && !(setupPressed() & 0x2000) && Jump(cursor, count)) return;
  const SetupKey key = setupReadKey();
  if (key == kKeyUp || key == kKeyDown) {
    if (ring && key == kKeyUp && S().valueRow > 0) --S().valueRow;
    if (ring && key == kKeyDown && S().valueRow < 4) ++S().valueRow;
    setupMoveCursor(key, cursor, count);
  } else if (key == kKeyConfirm) {
    Confirm();
    // Undoes the shift made when the page was opened: entry 0 is stored as -1 for the stage, while
    // other sub-items store the entry itself. Cancelling writes nothing, so the old value stands.
    const int k = BlockSubItem();
    *BlockField(k) = *cursor - (k == 0 ? 1 : 0);
    setupGoTo(3);
  } else if (key == kKeyCancel) {
    Cancel();
    setupGoTo(3);
  }
}
// The ranking reads only cross.
void BlockPage7() {
  if (!(setupPressed() & 0x4000)) return;
  Cancel();
  setupSlideTo(kTop);
}

int BlockHelp() {
  const int page = S().page;
  // The ranking is page 7 and has no cursor of its own, so it borrows entry 0 to keep the index
  // within 0 to 6; its text doesn't depend on c.
  const int c = S().pageCursor[page < 7 ? page : 0];
  switch (page) {
    case 0: return c + 1;
    case 1: return c + 6;
    case 2: return 11;
    case 3: return c + 12;
    case 4: return c + 9;
    case 5: {
      const int k = BlockSubItem();
      // Each stage shares one text, with another for RANDOM. Elsewhere the cursor is added to the
      // base: lives is k = 1 with base 19, so entry 2 gives 21, the text for seven lives.
      return k == 0 ? (c == 0 ? 17 : 18) : kBlockValueHelp[k] + c;
    }
    case 6: return 5;
    case 7: return 32;
    default: return 0;
  }
}

// Both games' tables use this on leaving, so a change here affects the number puzzle as well.
void BlockLeave() {
  if (gameLoop.nextScene == 2) unloadBgm();
}

void BlockEntry(const FwRankEntry& e, char* out, int size) {
  char score[kNumberTextBytes], stage[kNumberTextBytes], time[kNumberTextBytes];
  formatNumberPadded(Clamp(e.value[0], 0, 99999999), score, sizeof score, 8);
  // Stages are recorded from 0 and shown from 1. The sum is widened first so that a damaged record
  // holding the largest 32-bit value can't overflow before the clamp.
  formatNumberPadded(Clamp(static_cast<long long>(e.value[1]) + 1, 0, 99), stage, sizeof stage, 2);
  // 5999 seconds is 99 minutes 59 seconds, the most that fits two digits of minutes; 95 seconds is
  // 1 minute 35.
  formatMinSec(Clamp(e.value[2], 0, 5999), time, sizeof time);
  // Append looks for the end of the string, so the buffer has to start empty.
  out[0] = '\0';
  // The list holds two fwSjis results at once, so both must remain valid until the loop has copied
  // them. The spacing lines the columns up with the headings and depends on the fixed digit widths
  // above.
  for (const char* part : std::initializer_list<const char*>{score, fwSjis("　　　　"), stage, fwSjis("　　　　　"), time}) Append(out, size, part);
}

void BlockRanking(float offset) {
  const FwRankTable& r = K().ranking;
  const char* headings = "ＳＣＯＲＥ　　　　　　ＳＴＡＧＥ　　　ＴＩＭＥ";
  const char* empty = "　　　 －　　　　　　　　－ 　　　　　　　－";
  // The second table's title is at y = 150, exactly where a sixth best row would fall (36 + 34 + 5
  // * 16), so at most five best rows fit above it.
  RankTable("ＢＥＳＴ　ＳＣＯＲＥ　ＲＡＮＫＩＮＧ", headings, r.best, kRankBest, r.newestBest, BlockEntry, empty, 98,
            kRankYellow, 36, offset);
  RankTable("ＴＯＤＡＹ’Ｓ　ＳＣＯＲＥ　ＲＡＮＫＩＮＧ", headings, r.today, kRankToday, r.newestToday, BlockEntry, empty,
            98, kRankYellow, 150, offset);
}

void BlockPanel(float offset) {
  const char* const titles[3] = {"ＴＲＩＡＬ ＭＯＤＥ", "ＦＲＥＥ ＭＯＤＥ", "ＶＳ ＭＡＮ ＭＯＤＥ"};
  // The versus window's five values stand in two columns, so the panel ends above the start
  // confirmation's dialog.
  const float tops[3] = {40, 76, 112}, heights[3] = {32, 32, 70};
  const float labelX[2] = {160, 324}, valueX[2] = {240, 400};
  for (int p = 0; p < 3; ++p) {
    const bool current = p == K().mode;
    const float* colour = current ? fwMenuNormal : fwMenuGrey;
    const kitRect window{150 + offset, tops[p], 310, heights[p]};
    drawWindowSel(current, kSetupLayer, &window);
    setupText(fwSjis(titles[p]), colour, 160 + offset, tops[p] + 6, 12, false);
    char number[kNumberTextBytes];
    if (p == 0) setupText(fwSjis("－"), colour, 380 + offset, tops[p] + 6, 12, false);
    if (p == 1) setupText(formatNumber(Clamp(K().freeStage + 1LL, 1, 99), number, sizeof number), colour, 380 + offset,
                          tops[p] + 6, 12, false);
    if (p != 2) continue;
    for (int k = 0; k < kBlockSubItems; ++k) {
      // The first three sub-items fill the left column and the last two the right. SMASH, k = 4,
      // lands in column 1, row 1, at y = 112 + 22 + 15 = 149.
      const int column = k / 3;
      const float y = tops[p] + 22 + 15 * float(k % 3);
      const char* value;
      // RANDOM is tested before the number is formatted, because adding 1 to -1 and clamping would
      // show it as stage 1.
      if (k == 0 && K().vsStage == -1) value = fwSjis("ＲＡＮＤＯＭ");
      else if (k == 0) value = formatNumber(Clamp(K().vsStage + 1LL, 1, 99), number, sizeof number);
      else value = fwSjis(kBlockValueLabels[k][setupWrap(*BlockField(k), 0, kBlockValueCount[k])]);
      setupText(fwSjis(kBlockSub[k]), colour, labelX[column] + offset, y, 12, false);
      setupText(value, colour, valueX[column] + offset, y, 12, false);
    }
  }
}

void BlockDraw() {
  const FwMenuCells& cells = fwMenuCellsKit;
  const int page = S().page;
  setupDrawFrame({34, 32, 6});
  // The start confirmation keeps the top page's list and panel on screen, so this page also takes
  // the kTop branch below.
  if (page == kBlockConfirm) setupDrawStartConfirm(cells, 35);
  setupDrawList(cells, kSetupTopList4, kBlockTop, kTopEntries, S().pageCursor[kTop]);
  if (page == kTop || page == kBlockConfirm) {
    BlockPanel(setupPanelOffset());
  } else if (page == kBlockRanking) {
    BlockRanking(setupPanelOffset());
  } else {
    // Pages 1 to 5 keep the item list visible and add their own list beside it. The value page
    // shows three levels: items, sub-items and values.
    setupDrawList(cells, kSetupItemList, kBlockItems, 4, Clamp(S().pageCursor[kItems], 0, 3));
    if (page == 2) setupDrawScrollList(cells, kSetupValueList, setupWrap(S().pageCursor[2], 0, kStages),
                                       Clamp(S().listRow, 0, 4), kStages, kBlockStages);
    if (page == 3 || page == 5) setupDrawList(cells, kSetupValueList, kBlockSub, kBlockSubItems, BlockSubItem());
    if (page == 4) setupDrawList(cells, kSetupValueList, kBlockReset, 2, setupWrap(S().pageCursor[4], 0, 2));
    if (page == 5) {
      // The length comes from the same k as the labels, not from valueCount, so the drawn list
      // can't run past its label array.
      const int k = BlockSubItem(), count = kBlockValueCount[k];
      setupDrawScrollList(cells, kSetupSubValueList, setupWrap(S().pageCursor[5], 0, count), Clamp(S().valueRow, 0, 4),
                          count, kBlockValueLabels[k]);
    }
  }
  setupDrawHelpLine();
}

void BlockInit() {
  BlockDefaults();
  clearRanking(&K().ranking);
}

// ---- Number puzzle ------------------------------------------------------------------------------

DigitoSettings& N() { return gameSettings.digito; }
constexpr int kDigitoConfirm = 4, kDigitoChoice = 5, kDigitoRanking = 6;
const FwFrameCells kDigitoFrame{19, 17, 5};
const char* const kDigitoItems[3] = {"ＥＮＤＬＥＳＳ", "ＣＨＡＬＬＥＮＧＥ", "ＤＥＦＡＵＬＴ"};
const char* const kDigitoStarts[2] = {"ＣＯＮＴＩＮＵＥ", "ＳＴＡＲＴ"};
const char* const kDigitoReset[2] = {"ＳＥＴＴＩＮＧ", "ＳＡＶＥ ＤＡＴＡ"};
const char* const kDigitoModes[2] = {"ＥＮＤＬＥＳＳ", "ＣＨＡＬＬＥＮＧＥ"};
const char* const kDigitoHelp[16] = {
    "", "ランキングを表示します。", "ゲームの設定を変更します。", "ゲームを開始します。", "タイトルへ戻ります。",
    "はいを選択するとゲームを開始します。", "１人でトコトン計算を解くモードです。", "１００個の詰め問題を解くモードです。",
    "全ての設定を初期設定に戻します。",
    "セーブデータを削除します。データをセーブするには192KB以上の空き容量が必要です。",
    "前回の続きからプレイします。", "第１問目から開始します。", "ＥＮＤＬＥＳＳのランキングを表示します。",
    "ＣＨＡＬＬＥＮＧＥのランキングを表示します。", "ＥＮＤＬＥＳＳのランキングです。", "ＣＨＡＬＬＥＮＧＥのランキングです。"};

// Pages 5 and 6 share this cursor. Masking to one bit keeps it at 0 or 1, so it can index the two
// rankings and their help texts directly.
int RankingChoice() { return S().pageCursor[kDigitoChoice] & 1; }

void DigitoPage0() {
  Page(kTop, kTopEntries, [](int c) {
    switch (c) {
      // The choice page comes before the ranking here and opens on ENDLESS each time.
      case 0: S().pageCursor[kDigitoChoice] = 0, setupSlideTo(kDigitoChoice); return;
      case 1: S().pageCursor[kItems] = Clamp(N().mode, 0, 2), setupSlideTo(kItems); return;
      case 2: S().startChoice = 0, setupGoTo(kDigitoConfirm); return;
      default: setupLeaveTo(0); return;
    }
  }, nullptr);
}
void DigitoPage1() {
  Page(kItems, 3, [](int c) {
    if (c == 0) N().mode = 0, setupSlideTo(kTop);
    else if (c == 1) Open(2, setupWrap(N().challengeStart, 0, 2));
    else Open(3, 0);
  }, SlideHome);
}
void DigitoPage2() {
  Page(2, 2, [](int c) {
    N().challengeStart = c;
    N().mode = 1;
    setupSlideTo(kTop);
  }, ToItems);
}
void DigitoPage3() {
  Page(3, 2, [](int c) {
    // The comma keeps both assignments under the if. The reset selects ENDLESS and CONTINUE, and
    // leaves the rankings and storedProblem as they are.
    if (c == 0) N().mode = 0, N().challengeStart = 0;
    else DeleteSaveData();
    ToItems();
  }, ToItems);
}
// The cursor argument can be ignored because the ranking page reads the same choice through
// RankingChoice.
void DigitoPage5() { Page(kDigitoChoice, 2, [](int) { setupGoTo(kDigitoRanking); }, SlideHome); }
// Circle switches to the other mode's ranking; cross goes back to the choice.
void DigitoPage6() {
  const SetupKey key = setupReadKey();
  if (key == kKeyConfirm) {
    Confirm();
    // Flipping the low bit swaps ENDLESS and CHALLENGE. The page number stays the same while
    // DigitoHelp's answer moves between 14 and 15, so the help index has to be renewed here.
    S().pageCursor[kDigitoChoice] = RankingChoice() ^ 1;
    setteiHelpIndex();
  } else if (key == kKeyCancel) {
    Cancel();
    setupGoTo(kDigitoChoice);
  }
}

int DigitoHelp() {
  const int page = S().page;
  const int c = S().pageCursor[page < 7 ? page : 0];
  switch (page) {
    case 0: return c + 1;
    case 1: return c + 6;
    case 2: return c + 10;
    case 3: return c + 8;
    case 4: return 5;
    case 5: return RankingChoice() + 12;
    case 6: return RankingChoice() + 14;
    default: return 0;
  }
}

void EndlessEntry(const FwRankEntry& e, char* out, int size) {
  char score[kNumberTextBytes], level[kNumberTextBytes], time[kNumberTextBytes];
  formatNumberPadded(Clamp(e.value[0], 0, 9999999), score, sizeof score, 7);
  // Levels are recorded from 0, like block's stages, so a stored 11 shows as 012.
  formatNumberPadded(Clamp(static_cast<long long>(e.value[1]) + 1, 0, 999), level, sizeof level, 3);
  formatMinSec(Clamp(e.value[2], 0, 5999), time, sizeof time);
  out[0] = '\0';
  for (const char* part : std::initializer_list<const char*>{score, fwSjis("　　　　 "), level, fwSjis("　　　　 "), time}) Append(out, size, part);
}
void ChallengeEntry(const FwRankEntry& e, char* out, int size) {
  char problem[kNumberTextBytes], time[kNumberTextBytes];
  // The problem number is shown as stored, with no 1 added, unlike the level in EndlessEntry. The
  // score in value[0] has no column in this mode.
  formatNumberPadded(Clamp(e.value[1], 0, 999), problem, sizeof problem, 3);
  formatMinSec(Clamp(e.value[2], 0, 5999), time, sizeof time);
  out[0] = '\0';
  for (const char* part : std::initializer_list<const char*>{problem, fwSjis("　　　　　　　　　　　　　 "), time}) Append(out, size, part);
}

void DigitoRanking(float offset) {
  // This one choice picks the records, headings, empty row and formatter, which have to agree or
  // the columns won't line up.
  const int mode = RankingChoice();
  const FwRankTable& r = N().ranking[mode];
  const char* headings = mode == 0 ? "ＳＣＯＲＥ　　　　ＬＥＶＥＬ　　ＴＩＭＥ" : "ＱＵＥＳＴＩＯＮ　　　　　　　ＴＩＭＥ";
  const char* empty = mode == 0 ? "　　　－　　　　　　　 　－　　　　　 　　－" : "　－　　　　　　　　　　　　　　 　　－";
  const EntryText format = mode == 0 ? EndlessEntry : ChallengeEntry;
  RankTable("ＢＥＳＴ　ＳＣＯＲＥ　ＲＡＮＫＩＮＧ", headings, r.best, kRankBest, r.newestBest, format, empty, 87,
            kRankCyan, 36, offset);
  RankTable("ＴＯＤＡＹ’Ｓ　ＳＣＯＲＥ　ＲＡＮＫＩＮＧ", headings, r.today, kRankToday, r.newestToday, format, empty, 87,
            kRankCyan, 150, offset);
}

void DigitoPanel(float offset) {
  // The height is worked out so that the window's bottom edge is 4 above the start confirmation's
  // dialog: 40 plus the height gives kSetupDialogTop - 4.
  const kitRect window{140 + offset, 40, 330, kSetupDialogTop - 4 - 40};
  fwDrawTitledWindowNormal(&window, kSetupLayer);
  const bool challenge = N().mode == 1;
  const int start = setupWrap(N().challengeStart, 0, 2);
  char title[96] = "";
  Append(title, sizeof title, fwSjis(challenge ? "ＣＨＡＬＬＥＮＧＥ ＭＯＤＥ" : "ＥＮＤＬＥＳＳ ＭＯＤＥ"));
  if (challenge) {
    Append(title, sizeof title, " ");
    Append(title, sizeof title, fwSjis(kDigitoStarts[start]));
  }
  setupText(title, fwMenuNormal, 160 + offset, 52, 14, false);
  // The last two strings are one sentence broken across lines, which gives both modes exactly the
  // three lines the loop draws.
  const char* const endless[3] = {"※特殊ルール", "（ ） の演算パネルの使用は、１つの数式に１回まで使用可能で", "す。"};
  // Indexed by challengeStart, in the order of kDigitoStarts: continue first, then start.
  const char* const notes[2] = {"・前回の続きからプレイします。　　　＊ランキング対象外",
                                "・第１問目から開始します。　　　　　＊ランキング対象"};
  const char* const challengeLines[3] = {notes[start], "※特殊ルール", "（ ） の演算パネルの使用は、１問に１回まで使用可能です。"};
  const char* const* lines = challenge ? challengeLines : endless;
  for (int l = 0; l < 3; ++l) setupText(fwSjis(lines[l]), fwMenuNormal, 156 + offset, 96 + 20 * float(l), 10, false);
}

void DigitoDraw() {
  const FwMenuCells& cells = fwMenuCellsDigito;
  const int page = S().page;
  setupDrawFrame(kDigitoFrame);
  if (page == kDigitoConfirm) setupDrawStartConfirm(cells, 20);
  setupDrawList(cells, kSetupTopList4, kBlockTop, kTopEntries, S().pageCursor[kTop]);
  if (page == kTop || page == kDigitoConfirm) {
    DigitoPanel(setupPanelOffset());
  } else if (page == kDigitoChoice) {
    setupDrawList(cells, kSetupItemList, kDigitoModes, 2, RankingChoice());
  } else if (page == kDigitoRanking) {
    // The ranking is entered with setupGoTo instead of a slide, so it is drawn at a fixed offset
    // of 0.
    DigitoRanking(0);
  } else {
    setupDrawList(cells, kSetupItemList, kDigitoItems, 3, Clamp(S().pageCursor[kItems], 0, 2));
    if (page == 2) setupDrawList(cells, kSetupValueList, kDigitoStarts, 2, setupWrap(S().pageCursor[2], 0, 2));
    if (page == 3) setupDrawList(cells, kSetupValueList, kDigitoReset, 2, setupWrap(S().pageCursor[3], 0, 2));
  }
  setupDrawHelpLine();
}

void DigitoInit() {
  N().mode = 0, N().digitoSettingsWord = 0, N().challengeStart = 0;
  // Both modes' tables must be cleared this way and not zeroed, because a zero second value would
  // count as a filled row.
  for (FwRankTable& r : N().ranking) clearRanking(&r);
  N().storedProblem = 0;
}
void DigitoBackground() { setupDrawStripBackground(15, -1); }
void BlockBackground() { setupDrawStripBackground(16, 17); }

}  // namespace

void clearRanking(FwRankTable* table) {
  for (FwRankEntry& e : table->best) e = {{0, -1, 0}};
  for (FwRankEntry& e : table->today) e = {{0, -1, 0}};
  // -1 matches no row index, so RankTable marks nothing until a new entry is recorded.
  table->newestBest = table->newestToday = -1;
}

// A handler's place in the page array is its page number, so setupConfirmPage must sit at
// kBlockConfirm and BlockPage7 at kBlockRanking. The 33 is the length of kBlockHelp and has to
// change with it.
const FwSetupGame fwSetupBlock{
    "block", kStartEntry, kBlockConfirm, 8, 9, 7, playSeOnce, padRepeatUpDown,
    {BlockPage0, BlockPage1, BlockPage2, BlockPage3, BlockPage4, BlockPage5, setupConfirmPage, BlockPage7},
    BlockHelp, kBlockHelp, 33, BlockInit, BlockDraw, BlockBackground, BlockLeave, nullptr, nullptr, nullptr, nullptr, true};
// The confirmation is page 4 here, so the handlers after it are DigitoPage5 and DigitoPage6, and
// the eighth place is null because no page 7 is opened. The 16 must match kDigitoHelp.
const FwSetupGame fwSetupDigito{
    "digito", kStartEntry, kDigitoConfirm, 1, 2, 0, playSeOnce, padRepeatUpDown,
    {DigitoPage0, DigitoPage1, DigitoPage2, DigitoPage3, setupConfirmPage, DigitoPage5, DigitoPage6, nullptr},
    DigitoHelp, kDigitoHelp, 16, DigitoInit, DigitoDraw, DigitoBackground, BlockLeave, nullptr, nullptr, nullptr, nullptr,
    true};
