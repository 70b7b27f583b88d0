// The lobby menus of a game between consoles: the HOST / SEARCH / QUIT choice, the mode menu with
// its two-console rows, the host lobby (two guest seats, removal, START) and the guest lobby
// (rooms found, the joined room, the wait for the host's start). The link work is the net
// layer's (cubist_net.cpp); these screens read its state words and react to them.
#include "games/cubist/modes/cubist_lobby.h"

#include <cstring>

#include "engine/graphics/v3dtext.h"
#include "engine/system/vlibtext.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/modes/cubist_modes.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_net.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/view/cubist_v3d.h"
#include "platform/kernel/log.h"

// Chains the link menus in title_net_menus: a role, then the mode menu, then title_menu32 for the
// host or title_menu33 for a guest. Each lobby opens the link and loops frame by frame, drawing
// from shared words such as lobbyState, memberList and roomList before it reads the pad. Neither
// lobby handles the press that starts a game or joins a room; it reacts when lobbyState or the
// member index changes. A result of 9 means the lobby was left or the link did not open, and the
// link is then closed; any other result keeps it for the game.
void CubistTruncateName(char* text, int limit);

namespace {

constexpr int kRoleMenu = 31, kHostLobby = 32, kGuestLobby = 33, kModeMenu = 3;
// Seats are rows 0 and 1 and START is row 2, so 9 lights none of them. As a lobby result the same
// 9 reads as "left" in title_net_menus.
constexpr int kNoCursor = 9, kStartRow = 2;
constexpr int kListedRooms = 5;
constexpr int kMessageFrames = 90;  // frames a lost or refused join is shown

// Kana lines in the kana font's codes (half-width katakana, JIS X 0201).
const char kWaiting1[] = "\xB1\xB2\xC3\xA6\xCF\xAF\xC3\xB2\xCF\xBD";
const char kWaiting2[] = "\xBC\xCA\xDE\xD7\xB8\xB5\xCF\xC1\xB8\xC0\xDE\xBB\xB2";
const char kStartHint1[] = "\xC3\xDE\xB9\xDE\xB0\xD1\xA6\xCA\xBC\xDE\xD2\xCF\xBD";
const char kStartHint2[] = "\xBD\xC0\xB0\xC4\xBC\xCF\xBD\xB6";
const char kCloseRoom1[] = "\xCD\xD4\xA6\xC4\xBC\xDE\xC3";
const char kCloseRoom2[] = "\xD3\xC4\xDE\xD8\xCF\xBD\xB6";
const char kYes[] = "\xCA\xB2";
const char kNo[] = "\xB2\xB2\xB4";
const char* const kJoinMessages[4] = {"", "\xCE\xBD\xC4\xB6\xD7\xCA\xBD\xDE\xBB\xDA\xCF\xBC\xC0",
                                      "\xC2\xB3\xBC\xDD\xB6\xDE\xB7\xDA\xCF\xBC\xC0",
                                      "\xBB\xDD\xB6\xC3\xDE\xB7\xCF\xBE\xDD\xC3\xDE\xBC\xC0"};
const char kChooseHint[] = "\xC3\xDE\xBB\xDD\xB6\xBC\xCF\xBD";
const char kChooseRoom[] = "\xCD\xD4\xA6\xB4\xD7\xDD\xC3\xDE\xB8\xC0\xDE\xBB\xB2";
const char kNoRoom[] = "\xCD\xD4\xB6\xDE\xD0\xC2\xB6\xD8\xCF\xBE\xDD";
const char kWaitHost[] = "\xCE\xBD\xC4\xC9\xBD\xC0\xB0\xC4\xA6\xCF\xAF\xC3\xB2\xCF\xBD";
const char* const kLevelTexts[3] = {"EASY STAGE", "NORMAL STAGE", "HARD STAGE"};
const char kNoName[] = "\x96\xbc\x96\xb3\x82\xb5";  // "名無し"

vlib::graphics::v3dText* Text() { return vlibTextGetDefault(); }

void ClearLine(int n) {
  if (Text()) Text()->ClearLine(n);
}

void PrintLine3(int column, int row, const char* sjis) {
  if (!Text()) return;
  Text()->SetCursor(3, column, row);
  Text()->Print(3, sjis);
}

void Steps(int n) {
  for (int i = 0; i < n; ++i) cubist_v3d_frame();
}

void LowerFrame() { cubist_hud_frame(8, 136, 464, 128, title_glow_step(), 0); }

void RoleLabels(int lit) {
  cubist_hud_text(12, 8, lit == 0, 0, "HOST");
  cubist_hud_text(12, 28, lit == 1, 0, "SEARCH");
  cubist_hud_frame(244, 8, 228, 120, 1, 0);
  cubist_hud_frame(8, lit == 0 ? 7 : 27, 228, 22, 1, 0);
}

// Opens the net object for a lobby between two frame steps in camera mode 108; 9 on failure.
int OpenLink(int role) {
  cubist_v3d_set_camera_mode(108);
  // Two frames run in mode 108 before the link is opened. Mode 10 follows whether or not that
  // succeeds, so a failed call needs no camera repair.
  Steps(2);
  const int r = cubist_pad_vnet_Initialize(role);
  cubist_v3d_set_camera_mode(10);
  ClearLine(1);
  return r;
}

// ---- Host lobby -----------------------------------------------------------------------------------

struct HostLobby {
  int removal = 0;     // 1 while the removal question is open
  int removalYes = 0;  // the chosen answer: 0 NO, 1 YES
  int cancel = 0;      // 1 while the cancel question is open
  int repeat = 10;     // the lobby's own repeat counter
  // Whether a guest was seated on the frame before, which lets title_menu32 act once on an
  // arrival.
  bool hadGuest = false;
  // Stays -1 while the lobby is open. Once it is 0 or more the closing fade runs and input is no
  // longer read.
  int result = -1;
};

int DrawSeats() {
  int joined = 0;
  memberPending = 0;
  for (int i = 1; i <= 2; ++i) {
    const int y = 140 + 40 * (i - 1);
    const int lit = menuRow[kHostLobby] == i - 1;
    const char number[2] = {char('0' + i), 0};
    cubist_hud_text(16, y, lit, 0, "PLAYER");
    cubist_hud_text(136, y, lit, 0, number);
    if (memberList[i - 1].used == 1) {
      ++joined;
      char name[kLobbyNameBytes];
      CubistLobbyName(memberList[i - 1], name);
      PrintLine3(3, 2 * i + 4, name);
    } else {
      // A slot that is taken while its list entry is not yet in use marks a guest still pending.
      // The flag is cleared at each call, so it describes this frame alone. memberSlots counts
      // from i, memberList from i - 1.
      if (memberSlots[i]) memberPending = 1;
      cubist_hud_text(16, y + 20, 3, 0, " NOT PLAYER");
    }
  }
  return joined;
}

void HostMessages(const HostLobby& h, int joined) {
  if (h.cancel) {
    cubist_hud_text(12, 56, 0, 4, kCloseRoom1);
    cubist_hud_text(12, 76, 0, 4, kCloseRoom2);
    cubist_hud_part(12, 97, 0, 0);
    cubist_hud_text(36, 96, 0, 4, kYes);
    cubist_hud_part(72, 97, 0, 1);
    cubist_hud_text(96, 96, 0, 4, kNo);
    return;
  }
  if (h.result >= 0) return;
  if (joined == 0) {
    cubist_hud_text(12, 56, 0, 4, kWaiting1);
    cubist_hud_text(12, 76, 0, 4, kWaiting2);
  } else if (menuRow[kHostLobby] == kStartRow && hostStartFrames == 60) {
    cubist_hud_part(12, 57, 0, 0);
    cubist_hud_text(36, 56, 0, 1000, " ");
    cubist_hud_text(48, 56, 0, 4, kStartHint1);
    cubist_hud_text(12, 76, 0, 4, kStartHint2);
    startHintShown = 1;
  }
}

void RemovalOffer(const HostLobby& h) {
  const int row = menuRow[kHostLobby];
  // Row 2 is START and 9 is no cursor. Testing the row first keeps the slot index at 1 or 2.
  if (row > 1 || !memberSlots[row + 1]) return;
  if (!h.removal) {
    cubist_hud_part(260, 140, 0, 0);
    cubist_hud_text(280, 140, 0, 0, "Kick");
    return;
  }
  cubist_hud_text(260, 140, 0, 0, "Kicked?");
  cubist_hud_text(260, 160, h.removalYes ? 1 : 2, 0, "YES");
  cubist_hud_text(308, 160, 0, 0, "/");
  cubist_hud_text(324, 160, h.removalYes ? 2 : 1, 0, "NO");
}

void HostCursor(HostLobby& h) {
  int& row = menuRow[kHostLobby];
  // title_direction works on the shared repeatCounter, so the lobby's own counter is swapped in
  // for the call and both are put back afterwards.
  std::swap(repeatCounter, h.repeat);
  const std::uint32_t direction = title_direction();
  std::swap(repeatCounter, h.repeat);
  if (h.removal && (direction == kPadRight || direction == kPadLeft)) {
    h.removalYes = direction == kPadLeft;
    title_se_play(3);
  } else if (!h.removal && (direction == kPadUp || direction == kPadDown)) {
    // Wraps over the three rows. The caller must not come here with kNoCursor: DOWN from 9 would
    // give 10 % 3 = 1 and land on the second seat.
    row = direction == kPadUp ? (row + 2) % 3 : (row + 1) % 3;
    title_se_play(3);
  }
  // Before a start, state 4 is turned back to 1 and the removal question closes. Once hostStarting
  // is set this method is not called, and title_menu32 takes the same 4 as the end of the lobby.
  if (lobbyState == 4) {
    lobbyState = 1;
    h.removal = 0;
  }
}

void HostInput(HostLobby& h) {
  int& row = menuRow[kHostLobby];
  const bool onSeat = row == 0 || row == 1;
  if (h.cancel) {
    if (title_pressed(kPadCircle)) {
      title_se_play(1);
      ClearLine(3);
      h.result = 9;
      title_fade_out();
    } else if (title_pressed(kPadCross)) {
      title_se_play(2);
      h.cancel = 0;
    }
    return;
  }
  if (title_pressed(kPadCircle) && onSeat) {
    if (h.removal) {
      title_se_play(1);
      if (h.removalYes && netObject) {
        // The address is read from the seat's entry, so the kick must come before the entry is
        // cleared, and the row may change only after both.
        netObject->Kick(memberList[row].mac);
        platform::logf("cubist: host removed guest seat %d", row + 1);
        memberList[row] = {};
        hostStartFrames = 0;
        row = kNoCursor;
      } else {
        platform::logf("cubist: host removal question closed on NO");
      }
      h.removal = 0;
    } else if (memberSlots[row + 1]) {
      title_se_play(1);
      h.removal = 1;
      // The question opens on NO, so a second press of CIRCLE by itself removes nobody.
      h.removalYes = 0;
      platform::logf("cubist: host removal question open on NO");
    }
  } else if (title_pressed(kPadCross)) {
    if (h.removal) {
      title_se_play(2);
      h.removal = 0;
    } else if (row == kNoCursor) {
      title_se_play(2);
      h.cancel = 1;
      platform::logf("cubist: host cancel question open");
    }
  }
}

// ---- Guest lobby ----------------------------------------------------------------------------------

void GuestFrame() {
  RoleLabels(1);
  LowerFrame();
  cubist_hud_text(39, 139, 0, 0, "HOST");
  cubist_hud_text(212, 139, 0, 0, "PLAY");
  cubist_hud_text(284, 139, 0, 0, "MODE");
  cubist_hud_text(401, 139, 0, 0, "ROOM");
}

// The listed rooms go to the log when their number changes, as the lobby shows them.
int loggedRooms = -1;

void LogRooms() {
  int& logged = loggedRooms;
  // Only the number of rooms is compared, so a room replaced by another is not logged. The
  // starting value of -1 differs from a first count of 0 too.
  if (roomCount == logged) return;
  logged = roomCount;
  for (int k = 0; k < roomCount; ++k) {
    const CubistRoom& room = roomList[k];
    platform::logf("cubist: room %d listed: %s %s %d%s", k, room.name, kLevelTexts[room.level],
                   room.players < 1 ? 1 : room.players, CubistRoomSizeText(room.size));
  }
}

void DrawRooms() {
  LogRooms();
  const int hintColour = roomCursor - roomTop == 3 ? 1 : 0;
  cubist_hud_text(12, 56, 0, 0, "ROOM");
  if (roomCount > 0) {
    cubist_hud_part(12, 77, hintColour, 0);
    cubist_hud_text(36, 76, hintColour, 4, kChooseHint);
    cubist_hud_text(12, 96, hintColour, 4, kChooseRoom);
  } else {
    cubist_hud_text(12, 76, hintColour, 4, kNoRoom);
  }
  for (int k = 0; k < kListedRooms && roomTop + k < roomCount; ++k) {
    const CubistRoom& room = roomList[roomTop + k];
    const int y = 164 + 20 * k;
    const int lit = roomTop + k == roomCursor;
    PrintLine3(0, k + 6, room.name);
    cubist_hud_text(180, y, lit, 0, kLevelTexts[room.level]);
    // The text has room for one digit, so the count is held to 1 to 9.
    const char players[2] = {char('0' + (room.players < 1 ? 1 : room.players > 9 ? 9 : room.players)), 0};
    cubist_hud_text(409, y, lit, 0, players);
    cubist_hud_text(425, y, lit, 0, CubistRoomSizeText(room.size));
  }
  if (roomTop > 0) cubist_hud_part(382, 164, 0, 34);
  if (roomTop + kListedRooms < roomsFound) cubist_hud_part(382, 246, 0, 35);
}

void DrawJoined() {
  cubist_hud_text(12, 56, 0, 4, kWaitHost);
  PrintLine3(0, 6, joinedRoomName);
  // joinedLevel also holds 9 for no join and 99 for a withdrawn one. Values outside 0 to 2 use the
  // last text, which keeps the index inside the table.
  cubist_hud_text(180, 164, 1, 0, kLevelTexts[joinedLevel >= 0 && joinedLevel <= 2 ? joinedLevel : 2]);
  const int n = CubistNetMemberCount();
  const char members[2] = {char('0' + (n < 1 ? 1 : n > 9 ? 9 : n)), 0};
  cubist_hud_text(409, 164, 1, 0, members);
  cubist_hud_text(425, 164, 1, 0, "/3");
}

}  // namespace

void CubistLobbyName(const vnetMemberName& member, char out[kLobbyNameBytes]) {
  char name[kVnetJoinBytes + 1];
  CubistMemberName(member, name);
  if (!name[0]) {
    std::strcpy(out, kNoName);
    return;
  }
  // Names of 21 bytes or more are cut with a limit of 18 and get the two-byte mark, 18 + 2 = 20
  // bytes in all. A name of 20 bytes stays whole.
  if (std::strlen(name) >= 21) {
    CubistTruncateName(name, 18);
    std::strcat(name, "\x81\x63");  // "…"
  }
  // Copies a fixed length, not the name's own, so the local buffer must hold at least
  // kLobbyNameBytes - 1 bytes. The final zero ends the text even when no terminator was copied.
  std::memcpy(out, name, kLobbyNameBytes - 1);
  out[kLobbyNameBytes - 1] = 0;
}

const char* CubistRoomSizeText(int size) { return size == 2 ? "/2" : "/3"; }

void title_room_list_cursor() {
  roomCount = roomsFound < kListedRooms ? roomsFound : kListedRooms;
  // The list can shrink between frames: with the cursor on room 3 and two rooms left it moves to
  // 1, and with none left to 0.
  if (roomCursor >= roomCount) roomCursor = roomCount > 0 ? roomCount - 1 : 0;
  if (roomTop > roomCursor) roomTop = roomCursor;
  const std::uint32_t direction = title_direction();
  if (direction == kPadUp && roomCursor > 0) {
    --roomCursor;
    if (roomTop > roomCursor) roomTop = roomCursor;
    title_se_play(3);
  } else if (direction == kPadDown && roomCursor < roomCount - 1) {
    ++roomCursor;
    if (roomCursor >= roomTop + kListedRooms) roomTop = roomCursor - kListedRooms + 1;
    title_se_play(3);
  }
}

int title_net_role_menu() {
  static const char* const kLabels[3] = {"HOST", "SEARCH", "QUIT"};
  static const int kY[3] = {8, 28, 108};
  title_fade_in();
  repeatCounter = 30;
  int& row = menuRow[kRoleMenu];
  // A cursor left on QUIT goes back to HOST; a launchMode of 2 then puts it on SEARCH whatever it
  // was.
  if (row == 2) row = 0;
  if (launchMode == 2) row = 1;
  int result = 2;
  for (;;) {
    title_menu_pass();
    for (int r = 0; r < 3; ++r) cubist_hud_text(12, kY[r], r == row, 0, kLabels[r]);
    cubist_hud_frame(244, 8, 228, 120, 1, 0);
    title_draw_bar(row == 2 ? 107 : row * 20 + 7);
    const int fade = title_screen_fade(1, 1, kRoleMenu);
    if (fade == 2) return result;
    if (fade == 1) continue;
    title_row_cursor(kRoleMenu, launchMode == 2 ? 1 : 0);
    if (title_pressed(kPadCircle)) {
      title_se_play(1);
      result = row;
      title_fade_out();
    } else if (title_pressed(kPadCross)) {
      title_se_play(2);
      result = 2;
      title_fade_out();
    }
  }
}

int title_menu32() {
  int& row = menuRow[kHostLobby];
  row = kNoCursor;
  hostStarting = 0;
  hostStartFrames = 0;
  if (OpenLink(1) == 9) return 9;
  title_fade_in();
  saveBusy = 0;
  lobbyError = 0;
  HostLobby h;
  for (;;) {
    title_menu_pass();
    RoleLabels(0);
    LowerFrame();
    ClearLine(3);
    const int joined = DrawSeats();
    if (lobbyError == 1) {
      // Changing 1 to 2 marks the error as handled, so the closing fade is started once and not on
      // each frame.
      lobbyError = 2;
      ClearLine(3);
      h.result = 9;
      title_fade_out();
    }
    if (joined > 0) {
      // Runs on the first frame with a guest: the cursor jumps to START and an open cancel
      // question closes, so CIRCLE can no longer close the room by that question.
      if (!h.hadGuest) {
        row = kStartRow;
        title_se_play(0);
        h.cancel = 0;
        platform::logf("cubist: host lobby cursor on START");
      }
      h.hadGuest = true;
      cubist_hud_text(16, 240, row == kStartRow, 0, "START");
    } else {
      // Repeated on each frame without a guest. It also takes the cursor off a seat whose guest
      // has gone and closes the removal question about it.
      row = kNoCursor;
      h.removal = 0;
      h.hadGuest = false;
    }
    HostMessages(h, joined);
    RemovalOffer(h);
    // The test of the result makes this run once; without it the fade would be started again on
    // each frame while lobbyState stays 2.
    if (lobbyState == 2 && h.result < 0) {
      saveBusy = 1;
      h.result = row;
      title_fade_out();
    }
    const int fade = title_screen_fade(0, 0, kHostLobby);
    if (fade == 2) {
      ClearLine(3);
      // A start without a cursor returns 9, which title_net_menus treats as a lobby left, so an
      // error is shown first unless the net object already has one.
      if (lobbyState == 2 && row == kNoCursor && netObject && netObject->Error() == 0) {
        netObject->ShowErrorCode(1);
        netObject->ShowError(1);
      }
      // lobbyState is read again after the fade. If it is 2 the current row counts, not the result
      // stored when the fade began.
      return lobbyState == 2 ? row : h.result;
    }
    if (fade == 1 || h.result >= 0) continue;
    if (hostStarting == 0) {
      if (row != kNoCursor) HostCursor(h);
      HostInput(h);
    } else if (lobbyState == 4) {
      h.result = 2;
      title_fade_out();
    }
  }
}

int title_menu33() {
  repeatCounter = 30;
  joinMessageKind = 2;
  joinMessageFrames = 0;
  if (OpenLink(0) == 9) return 9;
  title_fade_in();
  saveBusy = 0;
  joinedLevel = 9;
  roomCursor = roomTop = roomCount = 0;
  loggedRooms = -1;
  lobbyError = 0;
  joinStarting = 0;
  bool wasJoined = false;
  int result = -1;
  for (;;) {
    title_menu_pass();
    GuestFrame();
    ClearLine(3);
    const int fade = title_screen_fade(0, 0, kGuestLobby);
    if (fade == 2) {
      ClearLine(3);
      return result;
    }
    // For its 90 frames the message replaces the room list and holds back the join check, the
    // error check and the pad; the fade above still advances.
    if (joinMessageFrames > 0) {
      --joinMessageFrames;
      cubist_hud_text(12, 56, 0, 4, kJoinMessages[joinMessageKind & 3]);
      continue;
    }
    const bool joined = netObject && netObject->GetMyIndex() >= 1;
    if (!joined) {
      // A join that was there last frame and is gone now was lost. Message 1 covers a guest kicked
      // or refused, 2 the other cases, including a net object that no longer exists.
      if (wasJoined) {
        joinedLevel = 9;
        title_se_play(0);
        joinMessageFrames = kMessageFrames;
        joinMessageKind = netObject && (netObject->Kicked() || netObject->Refused()) ? 1 : 2;
        platform::logf("cubist: guest lobby join lost (message %d)", joinMessageKind);
      }
      wasJoined = false;
      if (result < 0) DrawRooms();
    } else {
      if (!wasJoined) platform::logf("cubist: guest joined as member %d", netObject->GetMyIndex());
      wasJoined = true;
      DrawJoined();
    }
    if (fade == 1 || result >= 0) continue;
    if (lobbyError == 1) {
      lobbyError = 2;
      title_se_play(2);
      result = 9;
      title_fade_out();
      continue;
    }
    // Runs after DrawRooms, so a cursor move shows on the next frame. While joined the list and
    // its cursor stand still.
    if (!joined) title_room_list_cursor();
    if (lobbyState == 2) {
      saveBusy = 1;
      result = 0;
      title_fade_out();
      title_se_play(0);
      continue;
    }
    if (title_pressed(kPadCross) && joinStarting == 0) {
      // A level other than 9 means there is a join to withdraw before leaving. CROSS is ignored
      // once joinStarting is set, so a start under way cannot be broken off here.
      if (joinedLevel != 9 && netObject) {
        netObject->CancelJoin();
        joinedLevel = 99;
        platform::logf("cubist: guest withdrew its join");
      }
      title_se_play(2);
      result = 9;
      title_fade_out();
    }
  }
}

int title_net_menus() {
  for (;;) {
    const int role = title_net_role_menu();
    if (role == 2) {
      netRole = -1;
      return 0;
    }
    netRole = role;
    menuRow[kModeMenu] = 0;
    // The mode menu comes back after a level or character choice and after a lobby left with 9;
    // only its other results lead back to the role choice.
    for (bool back = false; !back;) {
      switch (title_mode_menu()) {
        case 0: {
          Steps(2);
          saveBusy = 1;
          const int r = role == 0 ? title_menu32() : title_menu33();
          saveBusy = 0;
          // Both lobbies give 9 for a failed opening as well as for leaving, so
          // cubist_pad_vnet_Terminate runs in either case. With any other result the link stays
          // open and 1 tells the caller that a game was chosen.
          if (r != 9) {
            netGameChosen = 1;
            return 1;
          }
          cubist_pad_vnet_Terminate();
          platform::logf("cubist: lobby left; back to the mode menu");
          break;
        }
        case 1: title_versus_level_menu(); break;
        case 2: title_character_menu(); break;
        default: back = true; break;
      }
    }
  }
}
