// The two-console lobby of the shooting game and table tennis: the host-or-client page, the host's
// room (start, kick, dissolve) and the client's room search and wait, one step a frame, with
// their help lines. Shooting has these pages at 5, 6 and 7; table tennis, with one more settings
// page, at 6, 7 and 8 and help indices 3 higher.
#pragma once

#include <cstdint>

#include "engine/net/vnetlink.h"
#include "games/framework/net/mtpad.h"

// Where the lobby goes and what it plays: the owning setup screen's operations.
struct NetLobbyHooks {
  int (*repeat)() = nullptr;              // up/down with auto-repeat: 1 up, 3 down
  void (*cue)(int kind) = nullptr;        // 0 confirm, 1 cancel, 2 cursor
  void (*goToPage)(int page) = nullptr;   // at once
  void (*slideToPage)(int page) = nullptr;
  void (*leaveToPlay)() = nullptr;        // leave the setup scene towards play, link kept
  void (*help)(int index) = nullptr;      // the help line of this index
};

enum NetLobbyCue : int { kCueConfirm, kCueCancel, kCueCursor };

constexpr int kLobbyRooms = 2;
constexpr int kLobbyMessageFrames = 180;
constexpr int kChoiceFrames = 60, kChoiceTerminateFrame = 30;
constexpr int kClientWaitLimit = 240;

struct NetLobbyRoom {
  MtpadRoom room;
  std::uint8_t mac[6];
};

struct NetLobby {
  std::int32_t choicePage;   // the host-or-client page: 5 shooting, 6 table tennis
  std::int32_t helpOffset;   // 0 shooting, 3 table tennis
  std::int32_t choiceCursor; // 0 enter a room, 1 set up a room
  std::int32_t hostState, clientState;
  std::int32_t hostCursor;   // 0 START, 1 KICK, 2 BREAK
  std::int32_t kickAnswer, breakAnswer;  // 0 yes, 1 no
  std::int32_t roomCursor;   // -1 none
  std::int32_t roomCount;
  NetLobbyRoom rooms[kLobbyRooms];
  std::int32_t messageTimer;
  std::int32_t clientWaitFrames;
  std::int32_t choiceFrames;
  std::int32_t listFrames;
};
extern NetLobby netLobby;

// The lobby's screen. Sheet cells: the host-or-client buttons (2), START, KICK and BREAK, the
// digits 0-9, the slash, and the four frames of the room search's turning marker.
constexpr int kNetCellChoice = 111, kNetCellButtons = 113, kNetCellDigits = 116, kNetCellSlash = 126;
constexpr int kNetCellMarker = 127, kNetMarkerFrames = 4;
constexpr int kNetMarkerPeriod = 30;  // frames of listFrames per turn of the marker
// Positions in pixels: the host-or-client buttons (128 x 32), the room rows (a bar from x1 with
// its joint at x2 to the right cap at x3; row number, then players / maximum in 16-pixel digit
// cells, the name after the joint, the setting's text centred), the name box (10/24 box), the
// host's buttons (64 x 24) and the marker.
constexpr float kNetChoiceX[2] = {112, 288}, kNetChoiceY = 40;
constexpr float kNetRoomY[2] = {84, 124};
struct NetRoomBar {
  float x1, x2, x3;
};
constexpr NetRoomBar kNetRoomBar{104, 200, 440};
constexpr float kNetRoomNumberX = 112, kNetRoomCountX = 152, kNetRoomSettingX = 404;
struct NetNameBox {
  float x, y, width;
};
constexpr NetNameBox kNetNameBox{216, 124, 176};
constexpr float kNetButtonX[3] = {136, 232, 328}, kNetButtonY = 156;
constexpr float kNetMarkerX = 448, kNetMarkerY = 60;
extern const float netLobbyDarkGrey[4];  // the unlit START and KICK, the unselected rooms

// Chooses the numbering (choice page 5 or 6) and the hooks, and clears the lobby.
void netLobbySelect(int choicePage, const NetLobbyHooks& hooks);
int netLobbyHostPage();
int netLobbyClientPage();

void netLobbyChoiceStep();
void netLobbyHostStep();
void netLobbyClientStep();
// The help index of a lobby page (the owning screen's indices for its other pages).
int netLobbyHelpIndex(int page);
// The lobby's help texts (UTF-8) for shooting's indices 11 to 32.
const char* netLobbyHelpText(int shootingIndex);
// The client's room list from the layer's table of found rooms (the first two).
void netLobbyRefreshRooms();
// The whole setup screen of the shooting game and table tennis (their setup game's draw).
void netSetupDraw();
