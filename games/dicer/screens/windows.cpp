// Windows, the menu panel, the Memory Stick notice and the versus lobby's dialogs.
#include "games/dicer/screens/windows.h"

#include <cstdio>
#include <cstring>

#include "engine/kit/kitsaveloop.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/sheets.h"

// Draws the lobby's boxes by cutting each rectangle into corner, edge and filler pieces that all
// go through `Piece`. Dialogs work in two steps: a Show function stores selection, slide and a
// show flag in `dialogState`, and `DialogsUpdate` later draws each flagged dialog and clears its
// flag, so a dialog not armed again vanishes on the next update. Names, presence and the kick
// choice are read from `versusRoom` at draw time, except for the kicked player's name, which is
// copied when the index is set. `commonSheets[0]` has to be loaded before anything here draws.
VersusRoom versusRoom;
DialogState dialogState;

namespace {

enum : int { kCornerTopLeft = 0, kCornerTopRight = 1, kCornerBottomLeft = 2, kCornerBottomRight = 3, kEdge = 4 };
ColorF kGrey(float v) { return ColorF{v, v, v, 1.0f}; }
constexpr ColorF kDialogBlue{0.1f, 0.1f, 0.9f, 0.9f};

// The colour goes to the sheet as a pointer to its first component. The edge cell is stretched to
// w by h, so it serves as the filler for whole window bodies too.
void Piece(int cell, const ColorF& c, float x, float y, float w, float h) {
  vlibPictureSheet::DrawCellSized(commonSheets[0], cell, &c.r, 0, x, y, w, h);
}

// The bottom corners and edge shared by the plain and tabbed windows.
void Bottom(const RectF& r, const ColorF& c, float s) {
  const float y = r.y + r.height - s;
  Piece(kCornerBottomLeft, c, r.x, y, s, s);
  Piece(kCornerBottomRight, c, r.x + r.width - s, y, s, s);
  Piece(kEdge, c, r.x + s, y, r.width - 2 * s, s);
}

// Keeps a count from the versus modes inside 1 to 5, so loops over the result never index past the
// room's arrays and the height formulas never shrink below the one-player layout.
int RoomCount() {
  const int n = versusRoom.count;
  return n < 1 ? 1 : n > kRoomPlayers ? kRoomPlayers : n;
}

// A chosen item takes preset 0 at full brightness; `other` and `brightness` matter only when it is
// not chosen.
ColorF Choice(bool chosen, int other, float brightness) {
  ColorF c;
  ColorSetPreset(c, chosen ? 0 : other, chosen, chosen ? 1.0f : brightness, 1.0f);
  return c;
}

ColorF Preset(int preset, float brightness = 1.0f) {
  ColorF c;
  ColorSetPreset(c, preset, false, brightness, 1.0f);
  return c;
}

// `player` is not checked here: callers pass 1 or an index below `RoomCount()`.
void Name(int player, float x, float y, const ColorF& c, bool outline) {
  char name[kRoomNameBytes];
  SjisCopy(name, kRoomNameBytes, versusRoom.names[player]);
  DrawKanjiStringOutlined(RectF{x, y, 16.0f, 16.0f}, c, name, outline, 1.0f);
}

void DrawMemberBox() {
  const DialogState& d = dialogState;
  const float dx = d.memberBoxSlide;
  DrawWindowFrame(RectF{216 + dx, 44, 256, 104}, kGrey(0.8125f), 8.0f);
  DrawWindowFrame(RectF{224 + dx, 76, 240, 40}, kGrey(0.625f), 8.0f);
  // The name sits at a fixed x and does not follow the slide, so it appears only once the box has
  // come to rest at exactly 0.
  if (dx == 0.0f && versusRoom.present[1] != 0) Name(1, 232, 88, Choice(d.memberBoxSel == 0, 7, 1.0f), true);
  DrawOutlinedText("NAME", 304 + dx, 54, 21, 13, Preset(5));
  DrawOutlinedText("NEXT", 316 + dx, 127, 16, 10, Choice(d.memberBoxSel == 1, 7, 1.0f));
}

void DrawMemberList() {
  const DialogState& d = dialogState;
  const float dx = d.memberListSlide;
  // k is the number of missing players, and each takes 26 pixels off the box. With 3 players k is
  // 2: the height is 178 - 52 = 126, rows stand at y 76 and 102, and NEXT moves from 193 up to
  // 141.
  const int n = RoomCount(), k = kRoomPlayers - n;
  DrawWindowFrame(RectF{216 + dx, 36, 256, 178.0f - 26.0f * float(k)}, kGrey(0.8125f), 8.0f);
  // Player 0, this console, has no row: row j belongs to player j + 1, and selection n - 1, one
  // past the last row, is NEXT. A room of one shows no rows, and selection 0 is then NEXT.
  for (int j = 0; j <= n - 2; ++j) DrawWindowFrame(RectF{224 + dx, 76 + 26.0f * float(j), 240, 24}, kGrey(0.625f), 8.0f);
  if (dx == 0.0f)
    for (int j = 0; j <= n - 2; ++j)
      if (versusRoom.present[j + 1] != 0) Name(j + 1, 232, 80 + 26.0f * float(j), Choice(d.memberListSel == j, 7, 1.0f), true);
  DrawOutlinedText("NAME", 305 + dx, 47, 21, 13, Preset(5));
  DrawOutlinedText("NEXT", 316 + dx, 193.0f - 26.0f * float(k), 16, 10, Choice(d.memberListSel == n - 1, 7, 1.0f));
}

// A Kanji text centred on x at 16 x 16, spacing 1.
void Centred(const char* text, float x, float y, const ColorF& c) {
  const RectF size{0, 0, 16, 16};
  DrawKanjiString(RectF{x - KanjiStringWidth(text, size, 1.0f) / 2, y, 16, 16}, c, text, 1.0f);
}

void DrawKickConfirm() {
  const DialogState& d = dialogState;
  const float dx = d.kickSlide, top = d.kickY;
  DrawWindowFrame(RectF{216 + dx, top, 256, 56}, kDialogBlue, 8.0f);
  const ColorF text = Preset(5, 0.875f);
  char line[kRoomNameBytes];
  // "%sを": the name is cut so that the particle always fits.
  SjisCopy(line, kRoomNameBytes - 2, d.kickName);
  // Size 3 is the two bytes of the particle plus the terminator, matching the two bytes held back
  // from the name above.
  std::snprintf(line + std::strlen(line), 3, "%s", "\x82\xf0");
  Centred(line, 344 + dx, top + 4, text);
  Centred("\x83\x4c\x83\x62\x83\x4e\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48", 344 + dx, top + 20, text);  // キックしますか？
  // The choice is looked up live, so it can change while the dialog stays armed. An index outside
  // the room counts as "no" and lights the second answer.
  const bool yes = d.kickIndex >= 0 && d.kickIndex < kRoomPlayers && versusRoom.kickChoice[d.kickIndex] == 1;
  const ColorF chosen = Choice(true, 5, 0.875f), other = text;
  DrawKanjiString(RectF{320 + dx, top + 36, 16, 16}, yes ? chosen : other, "\x82\xcd\x82\xa2", 1.0f);  // はい
  DrawKanjiString(RectF{352 + dx, top + 36, 16, 16}, text, "\x81\x5e", 1.0f);                          // ／
  DrawKanjiString(RectF{368 + dx, top + 36, 16, 16}, yes ? other : chosen, "\x82\xa2\x82\xa2\x82\xa6", 1.0f);  // いいえ
}

void DrawMemberNames() {
  const float dx = dialogState.memberNamesSlide;
  const int n = RoomCount();
  // Unlike the member list this one includes player 0, and an absent player leaves a gap instead
  // of moving the others up. Two players give a height of 152 - 78 = 74.
  DrawWindowFrame(RectF{216 + dx, 88, 256, 152.0f - 26.0f * float(kRoomPlayers - n)}, kDialogBlue, 8.0f);
  for (int j = 0; j < n; ++j)
    if (versusRoom.present[j] != 0) Name(j, 231 + dx, 104 + 26.0f * float(j), Preset(5), false);
}

}  // namespace

// The pieces meet without overlapping, so a translucent colour is not blended twice. For 256 x 104
// with s = 8 the top strip is 240 wide between its corners, the body is 256 x 88 and the bottom
// row starts 96 down. Width and height need at least 2 * s, or a piece gets a negative size.
void DrawWindowFrame(const RectF& r, const ColorF& c, float s) {
  Piece(kCornerTopLeft, c, r.x, r.y, s, s);
  Piece(kCornerTopRight, c, r.x + r.width - s, r.y, s, s);
  Piece(kEdge, c, r.x + s, r.y, r.width - 2 * s, s);
  Piece(kEdge, c, r.x, r.y + s, r.width, r.height - 2 * s);
  Bottom(r, c, s);
}

void DrawBlueWindow(const RectF& r, float s) { DrawWindowFrame(r, ColorF{0.2f, 0.2f, 1.0f, 0.65f}, s); }

// `r` covers tab and body together. The body's top strip gets a rounded corner only on the side
// away from the tab; on the tab's side it runs square to the border so the two join. The height
// must be at least tabHeight + 2 * s for the filler below the strip.
void DrawTabWindow(const RectF& r, bool tabRight, const ColorF& c, float tabWidth, float tabHeight, float s) {
  const float tabX = tabRight ? r.x + r.width - tabWidth : r.x;
  Piece(kCornerTopLeft, c, tabX, r.y, s, s);
  Piece(kCornerTopRight, c, tabX + tabWidth - s, r.y, s, s);
  Piece(kEdge, c, tabX + s, r.y, tabWidth - 2 * s, s);
  Piece(kEdge, c, tabX, r.y + s, tabWidth, tabHeight - s);
  const float top = r.y + tabHeight;
  if (tabRight) Piece(kCornerTopLeft, c, r.x, top, s, s);
  else Piece(kCornerTopRight, c, r.x + r.width - s, top, s, s);
  Piece(kEdge, c, tabRight ? r.x + s : r.x, top, r.width - s, s);
  Piece(kEdge, c, r.x, top + s, r.width, r.y + r.height - s - (top + s));
  Bottom(r, c, s);
}

void DrawMenuPanel(const MenuPanel& p) {
  DrawWindowFrame(RectF{p.x, p.y, p.width, p.height}, kGrey(0.75f), 3.0f);
  // Items start 4 pixels down, or 28 with a title, and follow every 24 pixels: with a title, item
  // 2 has its frame at p.y + 76.
  float top = p.y + 4;
  if (p.hasTitle != 0) {
    const bool ascii = IsAsciiString(p.title);
    const ColorF c = ascii ? ColorF{1, 1, 1, 1} : ColorF{0, 0, 0, 1};
    DrawFontStringCentered(RectF{p.x, p.y + 8, p.charWidth, p.charHeight}, c, p.title, ascii, 1.0f);
    top = p.y + 28;
  }
  // Clamped to the size of `items`. A cursor outside the drawn items simply highlights none.
  const int count = p.count < 0 ? 0 : p.count > kMenuPanelItems ? kMenuPanelItems : p.count;
  for (int i = 0; i < count; ++i, top += 24) {
    const bool current = i == p.cursor;
    DrawWindowFrame(RectF{p.x + 4, top, p.width - 8, 20}, kGrey(current ? 0.9375f : 0.625f), 8.0f);
    ColorF label{0, 0, 0, 1};
    if (current) {
      label = ColorF{1.0f, 0.0390625f, 0.234375f, 1.0f};
      ColorPulseSwing(label);
    }
    DrawFontStringCentered(RectF{p.x, top + 4, p.charWidth, p.charHeight}, label, p.items[i], current, 1.0f);
  }
}

void DrawMemoryStickNotice(int kind) {
  // "データをロード中です。" / "データをセーブ中です。"
  static const kitMemoryStickNotice kNotice{
      {"\x83\x66\x81\x5b\x83\x5e\x82\xf0\x83\x8d\x81\x5b\x83\x68\x92\x86\x82\xc5\x82\xb7\x81\x42",
       "\x83\x66\x81\x5b\x83\x5e\x82\xf0\x83\x5a\x81\x5b\x83\x75\x92\x86\x82\xc5\x82\xb7\x81\x42"},
      [](const char* text, float x, float y) { DrawKanjiStringAt(text, x, y, 16.0f, 16.0f, 0.0f); }};
  // The text fade is shared by the kit's text, so it is forced to full for the notice and put back
  // afterwards; otherwise a screen in mid-fade would lose its own value.
  const float keep = kitTextFade;
  kitTextFade = 1.0f;
  kitDrawMemoryStickNotice(kNotice, kind);
  kitTextFade = keep;
}

void MemberBoxShow(int sel, float slide) {
  dialogState.memberBoxSel = sel;
  dialogState.memberBoxSlide = slide;
  dialogState.memberBoxShow = 1;
}

// A player outside 0 to 4 leaves the earlier index and name in place. The name is a copy, so a
// later change in the room does not reach an open dialog until the index is set again.
void KickDialogSetIndex(int player) {
  if (player < 0 || player >= kRoomPlayers) return;
  dialogState.kickIndex = player;
  SjisCopy(dialogState.kickName, kRoomNameBytes, versusRoom.names[player]);
}

void KickDialogSetName(int player, float y, float slide) {
  KickDialogSetIndex(player);
  KickDialogShow(y, slide);
}

// Leaves index and name alone, so they must have been set before; the owner can then call this
// each frame just to move the dialog.
void KickDialogShow(float y, float slide) {
  dialogState.kickY = y;
  dialogState.kickSlide = slide;
  dialogState.kickShow = 1;
}

void MemberListShow(int sel, float slide) {
  dialogState.memberListSel = sel;
  dialogState.memberListSlide = slide;
  dialogState.memberListShow = 1;
}

void MemberNamesShow(float slide) {
  dialogState.memberNamesSlide = slide;
  dialogState.memberNamesShow = 1;
}

// The order is the stacking order: the kick question covers the member box and list, and the name
// list covers all three.
void DialogsUpdate() {
  DialogState& d = dialogState;
  if (d.memberBoxShow != 0) DrawMemberBox(), d.memberBoxShow = 0;
  if (d.memberListShow != 0) DrawMemberList(), d.memberListShow = 0;
  if (d.kickShow != 0) DrawKickConfirm(), d.kickShow = 0;
  if (d.memberNamesShow != 0) DrawMemberNames(), d.memberNamesShow = 0;
}
