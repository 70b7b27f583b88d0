// The host search screen. A host's announcement is foreign data: its play mode picks the next mode
// kind, so only the four modes a host can run are joined, and its name and counts are bounded
// before they are drawn.
#include "games/dicer/net/search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/kit/kitsheet.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibtext.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/menu_keys.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/net/link.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/screens/font.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/screens/windows.h"
#include "platform/kernel/log.h"

// Lists the hosts the network port has found and lets the player join one. HSinitMode registers
// the callbacks, HSinitSubMenu starts the link as a client, and HSrunSubMenu then refreshes the
// rows, moves the cursor and joins or leaves, while HSaddPrintMenu draws from the same
// searchState. The frame counter in that state times both the slide-in and the moment input is
// accepted. A successful join leaves the link up and changes to the host's mode.
SearchState searchState;

namespace {

const char kMsgSearching[] = "\x82\x67\x82\x6e\x82\x72\x82\x73\x82\xf0\x92\x54\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";  // ＨＯＳＴを探しています。
const char* const kModeNames[] = {"ERROR0", "TRIAL", "BATTLE", "WARS", "TRIAL"};
// The LIMITED rule of TRIAL travels as a play mode of its own; Join splits it into kModeTrial and
// netRule 1.
constexpr int kLimitedPlayMode = 4;
constexpr int kShownCount = 99;  // players and maximum are drawn within two digits
constexpr int kSlideCues[] = {10, 15};  // frames of the slide-in's cue
constexpr float kRowStep = 28;  // pixels

SearchState& S() { return searchState; }

void ChangeTo(int kind) {
  nextModeKind = kind;
  MODEchange();
}

// Every way back leads to the title select, or out of the game when the launcher started it for
// multi play.
void LeaveSearch() {
  titleStepWord = 0;
  S().listShown = 0;
  ChangeTo(launchMode == 2 ? kModeExit : kModeTitle);
}

// Without a link or a port the count is 0 and the pointer null, so a caller has to go by the count
// or test the pointer before it reads an entry.
const vnetHostEntry* Rooms(int* count) {
  *count = 0;
  vnetPort* port = dicerNet.link.port;
  return linkActive && port != nullptr ? port->Rooms(count) : nullptr;
}

// The rows as the screen lists them, each time their number changes.
void LogList() {
  platform::logf("dicer: search lists %d (frame %d)", S().count, frameCounter);
  for (int i = 0; i < S().count; ++i) {
    const SearchRow& row = S().rows[i];
    char utf8[sizeof row.name * 2];
    vlibSjisToUtf8(row.name, utf8, sizeof utf8);
    platform::logf("dicer: search row %s %s %d/%d", utf8, SearchModeName(row.playMode), row.players, row.maximum);
  }
}

bool Joinable(int playMode) { return playMode >= kModeTrial && playMode <= kLimitedPlayMode; }

void Join() {
  int count = 0;
  const vnetHostEntry* rooms = Rooms(&count);
  // The cursor indexes both the bounded rows and the port's own list. HSrunSubMenu refreshes the
  // rows earlier in the same frame, which keeps the two in step.
  const SearchRow& row = S().rows[S().cursor];
  if (rooms == nullptr || !Joinable(row.playMode)) return;
  sePlay(0);
  S().listShown = 0;
  // The host is addressed by its MAC from the port's list, as the rows keep only what is drawn. A
  // failed selection shows its message, ends the link and leaves the search.
  if (dicerNet.link.port->SelectHost(rooms[S().cursor].mac) != 0) {
    NetErrorMessage(kMsgJoinFailed);
    endTuusin();
    LeaveSearch();
    return;
  }
  vnet_SetMyName();
  if (row.playMode == kLimitedPlayMode) dicerNet.netRule = 1;
  ChangeTo(row.playMode == kLimitedPlayMode ? kModeTrial : row.playMode);
  vlibLog(1, __FILE__, __LINE__, __func__, "ConnectToHost game.nextmode=%d\n", nextModeKind);
}

void MoveCursor() {
  const int key = MenuKeyRepeatV();
  // An empty list has the cursor at -1, and neither key moves it from there: up gives max(-2, -1)
  // and down gives min(0, -1). With rows it stops at both ends, without wrapping.
  if (key == kMenuKeyUp) S().cursor = std::max(S().cursor - 1, std::min(S().cursor, 0));
  if (key == kMenuKeyDown) S().cursor = std::min(S().cursor + 1, S().count - 1);
}

}  // namespace

// A play mode outside 1 to 4 is shown as entry 0, so a foreign number never indexes past the
// table.
const char* SearchModeName(int playMode) { return kModeNames[Joinable(playMode) ? playMode : 0]; }

void HSinitMode() {
  ModeRecord& r = modeRecords[kModeSearch];
  ModeRecordFill(&r, 7, 7, 1, 1, 0);
  r.cameraPreset = 0;
  r.subMenuInit = HSinitSubMenu;
  r.subMenu = HSrunSubMenu;
  r.overlay = [](vlib::graphics::v2dBase*) { HSaddPrintMenu(); };
  r.exit = HSexitMode;
  gameState = kStatePlay;
  sceneMask = 0;
  S() = SearchState{};
  MessageInit("", kMsgSearching);
}

void HSinitSubMenu() {
  bgmStop();
  if (initTuusin(0) == 0) {
    LeaveSearch();
  } else if (netRole == kNetAlone) {
    // When the role is back to playing alone after the start, the way leads to the title whatever
    // launchMode says, unlike in LeaveSearch.
    titleStepWord = 0;
    ChangeTo(kModeTitle);
  } else {
    MessageSet("", kMsgSearching);
  }
}

// Rebuilds the rows from the announcements each frame. The count is held to kSearchRows and the
// drawn numbers to 0 to 99, while the play mode is kept as received and judged by Joinable where
// it is used.
void HSlistRefresh() {
  const int listed = S().count;
  int count = 0;
  const vnetHostEntry* rooms = Rooms(&count);
  S().count = std::clamp(count, 0, kSearchRows);
  for (int i = 0; i < S().count; ++i) {
    const std::uint8_t* info = rooms[i].room.bytes;
    SearchRow& row = S().rows[i];
    SjisCopy(row.name, kInfoNameBytes, reinterpret_cast<const char*>(info));
    NicknameFix(row.name);
    row.playMode = vnetLe32(info + kInfoModeAt);
    row.players = std::clamp(vnetLe32(info + kInfoPlayersAt), 0, kShownCount);
    row.maximum = std::clamp(vnetLe32(info + kInfoMaximumAt), 0, kShownCount);
  }
  if (S().count != listed) LogList();
  // With no rows the cursor becomes -1, which HSrunSubMenu takes as nothing to join. If the list
  // shrinks from four rows to two, a cursor at 3 moves to 1; when rows return, the next line lifts
  // -1 to 0.
  if (S().cursor >= S().count) S().cursor = S().count - 1;
  if (S().count > 0 && S().cursor < 0) S().cursor = 0;
}

void HSrunSubMenu() {
  HSlistRefresh();
  if (linkFailed) {
    NetErrorMessage(kMsgLinkError);
    endTuusin();
    LeaveSearch();
    return;
  }
  // The list already fills during the slide-in, but keys are ignored until kSearchInputFrame, the
  // same frame from which the message is drawn.
  if (++S().frames < kSearchInputFrame) return;
  MoveCursor();
  const std::uint32_t pressed = playerPads[0].pressed;
  // With no row under the cursor, CIRCLE and START do nothing, and CROSS is still looked at.
  if ((pressed & (kPadCircle | kPadStart)) && S().cursor >= 0) {
    Join();
  } else if (pressed & kPadCross) {
    LeaveSearch();
  }
}

void HSexitMode() {
  // The link is ended only on the way to the title. A join changes to a play mode and needs the
  // link to stay up.
  if (nextModeKind == kModeTitle && netRole != kNetAlone) endTuusin();
  bgmStop();
}

void HSaddPrintMenu() {
  float o[3];
  // Each part of the screen slides by its own offset: o[0] moves the header, o[1] the list and
  // o[2] the foot, with the caption moving the opposite way.
  MenuSlideOffsets(3, S().frames, o);
  if (launchMode == 0 && modeRecord != nullptr && modeRecord->sheetA != nullptr)
    vlibPictureSheet::DrawCell(modeRecord->sheetA, 0, 0, 144, 16);
  // The counter goes up by one a frame, so the equality picks out frames 10 and 15 for the cue.
  for (const int frame : kSlideCues)
    if (S().frames == frame) sePlay(70);
  DrawCaption("SEARCH", 303, -o[2]);
  DrawWindowFrame(RectF{15, 29 + o[0], 450, 216}, ColorF{0.8125f, 0.8125f, 0.8125f, 1}, 8);
  const ColorF white{1, 1, 1, 1};
  DrawFontString(RectF{32, 36 + o[0], 16, 11}, white, "HOST", false, 0);
  DrawFontString(RectF{210, 36 + o[0], 16, 11}, white, "PLAY MODE", false, 0);
  DrawFontString(RectF{384, 36 + o[0], 16, 11}, white, "ROOM", false, 0);
  DrawWindowFrame(RectF{15, 53 + o[1], 450, 146}, ColorF{0.625f, 0.625f, 0.625f, 1}, 8);
  for (int i = 0; S().listShown && i < S().count; ++i) {
    const SearchRow& row = S().rows[i];
    ColorF c{1, 1, 1, 1};
    if (i == S().cursor) ColorSetPreset(c, 0, false, 1, 1);
    char room[16];
    std::snprintf(room, sizeof room, "%d/%d", row.players, row.maximum);
    // Rows hang on the list window's offset and slide in with it; at rest the third row (i = 2) is
    // at 62 + 56 = 118.
    const float y = 62 + kRowStep * i + o[1];
    DrawKanjiString(RectF{32, y, 16, 16}, c, row.name, 1.0f);
    DrawKanjiString(RectF{310, y, 16, 16}, c, SearchModeName(row.playMode), 1.0f);
    DrawKanjiString(RectF{400, y, 16, 16}, c, room, 1.0f);
  }
  static const float kWhite[4] = {1, 1, 1, 1};
  vlibPictureSheet::DrawCellScaled(commonSheets[1], 42, kWhite, 60, 230 + o[2], 17, 17, 1, 0);
  DrawFontString(RectF{75, 224 + o[2], 17, 12}, ColorF{0, 0, 0, 1}, "EXIT", false, 0);
  if (S().frames >= kSearchInputFrame) {
    MessageUpdate();
    MessageDraw();
  }
}
