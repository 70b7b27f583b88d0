// The dice puzzle's boxes, all from the corner (cells 0 to 3) and edge (cell 4) of common sheet 0:
// plain and tabbed windows, the menu panel, the Memory Stick notice and the four one-shot dialogs
// of the versus lobby, which their owner arms every frame and `DialogsUpdate` draws once.
#pragma once

#include "games/dicer/screens/font.h"

struct MenuPanel {
  float x, y, width, height;        // pixels
  float charWidth, charHeight;      // pixels: the labels' font cell
  int cursor;
  int hasTitle;
  const char* title;
  float titleX;                     // not used for drawing
  int count;                        // up to kMenuPanelItems
  const char* items[8];
  float itemX[8];                   // not used for drawing
};
constexpr int kMenuPanelItems = 8;

constexpr int kRoomPlayers = 5;
constexpr int kRoomNameBytes = 128;
// The players of a versus room as the lobby sees them; the versus modes keep it current.
struct VersusRoom {
  int count = 1;                         // players in the room, 1 to 5
  int present[kRoomPlayers] = {1};
  char names[kRoomPlayers][kRoomNameBytes] = {};  // Shift-JIS; player 0 is this console
  int kickChoice[kRoomPlayers] = {};     // 1 when "yes" is chosen
};
extern VersusRoom versusRoom;

struct DialogState {
  int memberBoxSel;
  float memberBoxSlide;  // pixels
  int memberBoxShow;
  int kickIndex;
  float kickY;           // pixels
  float kickSlide;       // pixels
  int kickShow;
  int memberListSel;
  float memberListSlide;  // pixels
  int memberListShow;
  float memberNamesSlide;  // pixels
  int memberNamesShow;
  char kickName[kRoomNameBytes];
};
extern DialogState dialogState;

void DrawWindowFrame(const RectF& r, const ColorF& c, float s);
void DrawBlueWindow(const RectF& r, float s);
void DrawTabWindow(const RectF& r, bool tabRight, const ColorF& c, float tabWidth, float tabHeight, float s);
void DrawMenuPanel(const MenuPanel& p);
void DrawMemoryStickNotice(int kind);

void MemberBoxShow(int sel, float slide);
void KickDialogSetName(int player, float y, float slide);
void KickDialogSetIndex(int player);
void KickDialogShow(float y, float slide);
void MemberListShow(int sel, float slide);
void MemberNamesShow(float slide);
void DialogsUpdate();
