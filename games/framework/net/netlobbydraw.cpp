// The screens of the shooting game's and table tennis's setup scene: the settings menus, the
// records panel and start confirmation, the host-or-client buttons, the host's room with its
// buttons and questions, the client's room list, and the help line last.
#include <cstring>
#include <string>

#include "engine/kit/kitsheet.h"
#include "games/framework/menu/menusheet.h"
#include "games/framework/net/mgmenuguty.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netlobby.h"
#include "games/framework/setup/setup.h"
#include "games/framework/setup/setupdraw.h"
#include "games/framework/text/numtext.h"
#include "games/framework/text/telop.h"

// Draws the whole setup scene for both games from the setup state, the lobby state and the game
// settings. netSetupDraw is the entry: it picks the panels by page number, and the helpers place
// sheet cells and text on the setup layer. Tablespin() decides which cells, labels and record
// sources are used. The lobby pages show what the lobby's step functions left in netLobby and
// mtpad, so a new lobby state needs a look here too.
const float netLobbyDarkGrey[4] = {0.4f, 0.4f, 0.4f, 1.0f};

namespace {

constexpr int kDialogCell = 35;
constexpr float kText = 14.0f, kSmallText = 12.0f;  // pixels: character cells
constexpr float kDigit = 16.0f;                      // pixels: a digit cell's side

// The active game is recognised by the address of its setup object, so the choice follows the
// registered setup game.
bool Tablespin() { return &fwSetupGame() == &fwSetupTablespin; }
const FwMenuCells& Cells() { return Tablespin() ? fwMenuCellsTablespin : fwMenuCellsKit; }
const SetupState& S() { return setupState; }
int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

void Sized(int cell, const float* colour, float x, float y, float width, float height) {
  vlibPictureSheet::DrawCellSized(kitSheet, cell, colour, kSetupLayer, x, y, width, height);
}
void Digit(int value, const float* colour, float x, float y) {
  // Clamping keeps a count above 9 on the digit 9; a value of 10 would otherwise reach cell 126,
  // the slash.
  Sized(kNetCellDigits + Clamp(value, 0, 9), colour, x, y, kDigit, kDigit);
}

// ---- Labels ------------------------------------------------------------------------------------

const char* const kMainLabels[4] = {"シングル", "マルチ", "設定", "戻る"};
const char* const kShootingItems[2] = {"制限時間", "初期設定"};
const char* const kTablespinItems[3] = {"ゲームマッチ", "難易度", "初期設定"};
const char* const kTimeLimits[2] = {"１分", "３分"};
// Indexed by match length: first to two games is at most three games, first to three at most five.
const char* const kLengths[2] = {"３ゲーム", "５ゲーム"};
const char* const kDifficulties[2] = {"易しい", "難しい"};
const char* const kInitial[2] = {"初期設定に戻す", "データ削除"};
// Ordered by length + 2 x difficulty, so index 2 is hard with three games. kModes has the same
// order in longer words.
const char* const kRoomSettings[4] = {"易３ゲーム", "易５ゲーム", "難３ゲーム", "難５ゲーム"};
const char* const kModes[4] = {"易しい３ゲーム", "易しい５ゲーム", "難しい３ゲーム", "難しい５ゲーム"};

// The text of a room's setting word: shooting's time limit, table tennis length + 2 x difficulty.
const char* SettingText(int word) {
  // The word can come from another console's room record, so it is clamped to the table: 3 or more
  // shows the last table tennis text, 1 or more the second time limit.
  return Tablespin() ? kRoomSettings[Clamp(word, 0, 3)] : kTimeLimits[Clamp(word, 0, 1)];
}

// ---- Settings menus and records panel ----------------------------------------------------------

void SettingsMenus() {
  const int page = S().page;
  const char* const* items = Tablespin() ? kTablespinItems : kShootingItems;
  const int itemCount = Tablespin() ? 3 : 2;
  setupDrawList(Cells(), kSetupItemList, items, itemCount, Clamp(S().pageCursor[1], 0, itemCount - 1));
  // The reset page sits just before the confirmation page, and its number differs where
  // confirmPage does.
  const int initial = fwSetupGame().confirmPage - 1;
  const char* const* values = nullptr;
  int cursor = S().pageCursor[2];
  // This test comes first because the reset page may also be page 3: with confirmPage at 4, the
  // difficulty list would otherwise be drawn in its place.
  if (page == initial) values = kInitial, cursor = S().pageCursor[initial];
  else if (page == 2) values = Tablespin() ? kLengths : kTimeLimits;
  else if (page == 3) values = kDifficulties;
  // On a page with no value list, such as the item page itself, only the left list is drawn.
  if (values != nullptr) setupDrawList(Cells(), kSetupValueList, values, 2, setupWrap(cursor, 0, 2));
}

constexpr FwPanelBar kRecordBar{104, 224, 440};
constexpr float kRecordFirstY = 91, kRecordPitch = 22;

// "yyyy／mm／dd" in full-width digits from a packed date.
std::string DateText(std::uint32_t date) {
  char year[kNumberTextBytes], month[kNumberTextBytes], day[kNumberTextBytes];
  // The year is in the upper 16 bits, the month in bits 8 to 15 and the day in the low byte:
  // 0x07D90C1F gives 2009, 12 and 31.
  formatNumberMin(int(date >> 16), year, sizeof year, 4);
  formatNumberMin(int(date >> 8 & 0xFF), month, sizeof month, 2);
  formatNumberMin(int(date & 0xFF), day, sizeof day, 2);
  const std::string slash = fwSjis("／");
  return std::string(year) + slash + month + slash + day;
}

std::string ShootingRecordText(int mode) {
  std::int32_t score = 0;
  std::uint32_t date = 0;
  // A missing link and a link that reports no record give the same text, so the score and date are
  // used only after a success.
  if (fwSetupLinks.shootingRecord == nullptr || !fwSetupLinks.shootingRecord(mode, &score, &date))
    return fwSjis("　　記録無し　　");
  char digits[kNumberTextBytes];
  formatNumberPadded(score, digits, sizeof digits, 8);
  return std::string(digits) + fwSjis("　") + DateText(date);
}

std::string StreakText(int mode) {
  // With no streak function the count is 0, which reads as no record.
  const int wins = fwSetupLinks.tablespinStreak != nullptr ? fwSetupLinks.tablespinStreak(mode) : 0;
  if (wins <= 0) return fwSjis("記録無し");
  // One win has its own wording, since the text for consecutive wins starts at two.
  if (wins == 1) return fwSjis("　　１勝");
  char digits[kNumberTextBytes];
  formatNumber(wins, digits, sizeof digits);
  return std::string(digits) + fwSjis("連勝");
}

// One record row: the mode on a bar, its record right of the joint in small characters.
void RecordRow(int row, const char* mode, const std::string& record, float offset) {
  // Row 0 is at 91 and row 3 at 91 + 66 = 157.
  const float y = kRecordFirstY + kRecordPitch * float(row);
  setupDrawPanelRow(Cells(), kRecordBar, y, mode, "", offset);
  // The bar row takes the offset as an argument, but the record text must add it itself, or it
  // would stay behind while the panel slides.
  setupText(record.c_str(), fwMenuNormal, kRecordBar.x2 + 12 + offset, y + 6, kSmallText, false);
}

void RecordsPanel(float offset) {
  if (Tablespin()) {
    // Each part is clamped before they are combined, so the index stays within 0 to 3: the longer
    // match on hard is 1 + 2 = 3.
    const int mode = Clamp(gameSettings.tablespin.matchLength, 0, 1) + 2 * Clamp(gameSettings.tablespin.difficulty, 0, 1);
    // The label is passed as written, while the value must already have gone through fwSjis.
    setupDrawPanelRow(Cells(), kRecordBar, 47, "ゲームマッチ", fwSjis(kModes[mode]), offset);
  } else {
    setupDrawPanelRow(Cells(), kRecordBar, 47, "制限時間", fwSjis(kTimeLimits[Clamp(gameSettings.shooting.timeLimit, 0, 1)]),
                      offset);
  }
  setupDrawPanelRow(Cells(), kRecordBar, 71, "シングルモード記録", nullptr, offset);
  if (Tablespin()) {
    const char* const names[4] = {"易しい３ゲームモード", "易しい５ゲームモード", "難しい３ゲームモード", "難しい５ゲームモード"};
    // The row number is also the mode passed to the streak function, so these names must keep the
    // length + 2 x difficulty order.
    for (int k = 0; k < 4; ++k) RecordRow(k, names[k], StreakText(k), offset);
  } else {
    RecordRow(0, "１分モード", ShootingRecordText(0), offset);
    RecordRow(1, "３分モード", ShootingRecordText(1), offset);
  }
}

// ---- Lobby ---------------------------------------------------------------------------------------

// The host-or-client buttons: the current one lit.
void ChoiceButtons(int page) {
  int current = netLobby.choiceCursor;
  // Inside a room the page decides which button is lit; the cursor counts only on the choice page.
  if (page == netLobbyHostPage()) current = 1;
  if (page == netLobbyClientPage()) current = 0;
  for (int i = 0; i < 2; ++i)
    Sized(kNetCellChoice + i, i == current ? fwMenuNormal : fwMenuGrey, kNetChoiceX[i], kNetChoiceY, 128, 32);
}

// A room line: an optional two-digit row number, players / maximum in digit cells, the name
// (Shift-JIS, at most the bytes given) and the setting's text.
void RoomLine(float y, int number, int players, int maximum, const char* name, int nameBytes, int setting,
              const float* colour) {
  fwDrawBarCells(Cells().bar, colour, kSetupLayer, kNetRoomBar.x1, kNetRoomBar.x2, kNetRoomBar.x3, y);
  const float dy = y + 4;
  // A negative number leaves the row number out, as the host's own room does. Row 2 is drawn as
  // 02.
  if (number >= 0) {
    Digit(number / 10 % 10, colour, kNetRoomNumberX, dy);
    Digit(number % 10, colour, kNetRoomNumberX + kDigit, dy);
  }
  Digit(players, colour, kNetRoomCountX, dy);
  Sized(kNetCellSlash, colour, kNetRoomCountX + kDigit, dy, kDigit, kDigit);
  Digit(maximum, colour, kNetRoomCountX + 2 * kDigit, dy);
  // The length is bounded by the buffer size, so a name that fills its buffer without a terminator
  // is not read past the end.
  const std::string bounded(name, strnlen(name, std::size_t(nameBytes)));
  setupText(bounded.c_str(), colour, kNetRoomBar.x2 + 16, y + 5, kText, false);
  setupText(fwSjis(SettingText(setting)), colour, kNetRoomSettingX, y + 5, kText, true);
}

// The name framed by the lobby's name box.
void NameBox(const char* name, int nameBytes) {
  const kitRect box{kNetNameBox.x, kNetNameBox.y, kNetNameBox.width, 0};
  fwDrawTablespinPlainBox(&box, kSetupLayer);
  const std::string bounded(name, strnlen(name, std::size_t(nameBytes)));
  // The text is centred on the box: 216 + 176 / 2 = 304 across, 5 pixels below its top.
  setupText(bounded.c_str(), fwMenuNormal, kNetNameBox.x + kNetNameBox.width * 0.5f, kNetNameBox.y + 5, kText, true);
}

void HostRoom() {
  const NetLobby& l = netLobby;
  // Nothing of the room is drawn while the host is still connecting or in the one-frame state
  // after it.
  if (l.hostState <= 1) return;
  const bool client = mtpad.present[1] == 1;
  // Built in the same form as the room record's setting word, so SettingText serves the host's own
  // line and the client's list alike.
  const int own = Tablespin() ? gameSettings.tablespin.matchLength + 2 * gameSettings.tablespin.difficulty
                              : gameSettings.shooting.timeLimit;
  RoomLine(kNetRoomY[0], -1, client ? 2 : 1, kMtpadPlayers, fwNickname, sizeof fwNickname, own, fwMenuNormal);
  // The box stays on screen when no client is present, with an empty name.
  NameBox(client ? mtpad.clientName : "", sizeof mtpad.clientName);
  for (int i = 0; i < 3; ++i) {
    const float* colour = i == l.hostCursor ? fwMenuNormal : fwMenuGrey;
    // This overrides the cursor colours: without a client START and KICK cannot be chosen, and
    // only BREAK stays lit.
    if (i < 2 && !client) colour = netLobbyDarkGrey;
    Sized(kNetCellButtons + i, colour, kNetButtonX[i], kNetButtonY, 64, 24);
  }
  // The questions are drawn after the room and its buttons, so the dialog lies over them.
  if (l.hostState == 5) {
    const std::string name(mtpad.clientName, strnlen(mtpad.clientName, sizeof mtpad.clientName));
    // The client's name is joined as stored and only the fixed text is converted, so the name must
    // already be in Shift-JIS.
    setupDrawQuestion(Cells(), kDialogCell, (name + fwSjis("をキックしますか？")).c_str(), l.kickAnswer);
  } else if (l.hostState == 7) {
    setupDrawQuestion(Cells(), kDialogCell, fwSjis("ルームを解散しますか？"), l.breakAnswer);
  }
}

void RoomList() {
  const NetLobby& l = netLobby;
  // Rows past roomCount may still hold rooms from an earlier refresh, so they are not drawn.
  for (int i = 0; i < l.roomCount && i < kLobbyRooms; ++i) {
    const MtpadRoom& r = l.rooms[i].room;
    RoomLine(kNetRoomY[i], i + 1, r.players, r.maximum, r.name, sizeof r.name, r.setting,
             i == l.roomCursor ? fwMenuNormal : netLobbyDarkGrey);
  }
  // Multiplying before dividing spreads four cells over 30 frames: count 17 gives 17 x 4 / 30 = 2.
  // The cells last 8, 7, 8 and 7 frames. The count advances only while searching, so the marker
  // stands still during messages.
  const int frame = l.listFrames % kNetMarkerPeriod * kNetMarkerFrames / kNetMarkerPeriod;
  Sized(kNetCellMarker + frame, fwMenuNormal, kNetMarkerX, kNetMarkerY, kDigit, kDigit);
}

void ClientRoom() {
  const NetLobby& l = netLobby;
  if (l.clientState < 2) return;
  // Waiting and the kick message show the joined room alone, moved up to the first row but keeping
  // its list number.
  if (l.clientState == 3 || l.clientState == 4) {
    // The cursor can be -1 when no room is selected, so it is clamped before it is used as an
    // index.
    const int at = Clamp(l.roomCursor, 0, kLobbyRooms - 1);
    const MtpadRoom& r = l.rooms[at].room;
    RoomLine(kNetRoomY[0], at + 1, r.players, r.maximum, r.name, sizeof r.name, r.setting, fwMenuNormal);
    // On the client this name is its own, copied from the nickname when the player chose to enter
    // a room.
    if (l.clientState == 3) NameBox(mtpad.clientName, sizeof mtpad.clientName);
    return;
  }
  // The search and the other messages keep the list on screen; during a message its rows are those
  // of the last refresh.
  RoomList();
}

}  // namespace

void netSetupDraw() {
  const SetupState& s = S();
  const int page = s.page, confirm = fwSetupGame().confirmPage;
  setupDrawFrame({34, 32, 6});
  // Page 0 and the confirmation page share the records panel, which slides by the offset given
  // here.
  if (page == 0 || page == confirm) RecordsPanel(setupPanelOffset());
  // Drawn after the records, so that the dialog covers the panel.
  if (page == confirm) setupDrawStartConfirm(Cells(), kDialogCell);
  if (page >= 1 && page < confirm) SettingsMenus();
  // The choice page number comes from netLobbySelect; while it is still 0, the lobby's buttons
  // would appear on every page from 0 up.
  if (page >= netLobby.choicePage) {
    ChoiceButtons(page);
    if (page == netLobbyHostPage()) HostRoom();
    if (page == netLobbyClientPage()) ClientRoom();
  }
  // The top list is drawn on every page, with the cursor of page 0, so the chosen main entry stays
  // visible.
  setupDrawList(Cells(), kSetupTopList4, kMainLabels, 4, s.pageCursor[0]);
  // The help line moves on one step with each draw, so netSetupDraw should run once a frame.
  telopUpdate();
  telopDrawCopies();
}
