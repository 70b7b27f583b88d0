// The block game's 2D layer: score and lives boards, the sliding message panels and the menu
// windows with the quit confirmation. Every picture is a part of the menu picture.
#include <cstdlib>

#include "games/block/block_game.h"

namespace {

// A panel starts 480 pixels off and needs 12 frames of 40 to reach 0. The state changes on the
// 13th, when the offset passes the end and is clamped.
constexpr int kSlideStep = 40;    // pixels per frame
// Tied to kAlphaStep: 5 frames times 0.2 gives an alpha of exactly 1, so changing one means
// changing the other.
constexpr int kMenuFade = 5;      // frames of a menu's opening and closing
// Twice kMenuFade, because one window fades out during the first five frames and the other fades
// in during the last five.
constexpr int kConfirmFade = 10;  // frames of the confirmation's opening and closing
constexpr float kAlphaStep = 0.2f;

// Reads `kdGame` at each call, so panels and menus can draw only while that pointer is set. The
// two boards take their host as a parameter instead.
KdHost& Host() { return kdGame->host; }

struct Rect {
  float x, y, w, h;
};
// Only the screen position moves with dx; the picture rectangle stays put, so a sliding panel
// keeps its image.
void Piece(int layer, Rect screen, Rect picture, float alpha, float dx = 0) {
  Host().Sprite(layer, screen.x + dx, screen.y, screen.w, screen.h, picture.x, picture.y, picture.w, picture.h, alpha);
}
// Digits lie side by side, 16 pixels apart: digit 3 starts at u = 88 + 48 = 136. The argument must
// be 0..9 to stay on the strip.
Rect DigitPicture(int digit) { return {88.0f + 16.0f * digit, 160, 16, 24}; }

}  // namespace

void drawScoreBoard(KdHost& host, int score) {
  host.Sprite(kLayerBoards, 16, 4, 54, 24, 32, 160, 54, 24, 1);
  // Keeps the low eight digits, one for each place on the board; the largest score, 99999999,
  // passes unchanged.
  int value = score % 100000000;
  // Fills from the right, since value % 10 gives the lowest digit first: k = 7 lands at x = 208
  // and k = 0 at x = 96. Leading zeros are drawn, so 250 shows as 00000250.
  for (int k = 7; k >= 0; --k, value /= 10) {
    const Rect p = DigitPicture(value % 10);
    host.Sprite(kLayerBoards, 96.0f + 16.0f * k, 4, 16, 24, p.x, p.y, p.w, p.h, 1);
  }
}

void drawLifeBoard(KdHost& host, int player, int mode, int lives) {
  // The full-width strip goes with player 0 alone, so a second call for player 1 does not paint it
  // again.
  if (player == 0) host.Sprite(kLayerBoards, 0, 10, 480, 20, 0, 218, 480, 20, 1);
  // Player 0 moves to the left side in versus only; in the stage modes the same counter sits at x
  // = 360, where player 1's stands in versus.
  const bool left = player == 0 && mode == 2;
  const float x = left ? 16 : 360;
  host.Sprite(kLayerBoards, x, 4, 70, 24, 250, 160, 70, 24, 1);
  // There is room for one digit: the sign is dropped and 12 would show as 2.
  const Rect p = DigitPicture(std::abs(lives) % 10);
  host.Sprite(kLayerBoards, x + 70, 4, 16, 24, p.x, p.y, p.w, p.h, 1);
}

// ---- Message panels ------------------------------------------------------------------------------

void TMessage::Update() {
  // Close() may come during the slide in; the offset then grows again from where it stands, so the
  // panel turns back without a jump.
  if (state == 0 && (offset -= kSlideStep) < 0) offset = 0, state = 1;
  if (state == 2 && (offset += kSlideStep) > 480) offset = 480, state = 3;
  Draw();
}

// All pieces share dx, so they slide as one. At 480 even the band that starts at x = 0 is past the
// right edge of the 480-pixel screen.
void TMessage::Draw() const {
  const float dx = float(offset);
  const int L = kLayerPanels;
  Piece(L, {0, 120, 480, 34}, {0, 184, 480, 34}, 1, dx);
  switch (kind) {
    case 0: {
      // Stages count from 0 but show from 1, in two digits: stage 11 gives 12, with pictures at u
      // = 32 and u = 64.
      const int shown = kdGame->stage + 1;
      Piece(L, {112, 112, 128, 40}, {208, 40, 128, 40}, 1, dx);
      Piece(L, {272, 112, 32, 40}, {32.0f * (shown / 10 % 10), 120, 32, 40}, 1, dx);
      Piece(L, {305, 112, 32, 40}, {32.0f * (shown % 10), 120, 32, 40}, 1, dx);
      break;
    }
    case 1:
      Piece(L, {108, 112, 128, 40}, {336, 40, 128, 40}, 1, dx);
      Piece(L, {244, 112, 128, 40}, {0, 80, 128, 40}, 1, dx);
      break;
    case 2:
      Piece(L, {112, 112, 128, 40}, {208, 40, 128, 40}, 1, dx);
      Piece(L, {248, 112, 128, 40}, {256, 80, 128, 40}, 1, dx);
      break;
    case 3: Piece(L, {64, 112, 352, 40}, {0, 0, 352, 40}, 1, dx); break;
    case 4: Piece(L, {136, 112, 208, 40}, {0, 40, 208, 40}, 1, dx); break;
    case 5:
    case 6:
      // Uses the same strip of large digits as the stage number: u = 32 is the 1 and u = 64 the 2.
      Piece(L, {160, 112, 32, 40}, {kind == 5 ? 32.0f : 64.0f, 120, 32, 40}, 1, dx);
      Piece(L, {192, 112, 32, 40}, {352, 0, 32, 40}, 1, dx);
      Piece(L, {248, 112, 80, 40}, {384, 0, 80, 40}, 1, dx);
      Piece(L, {336, 112, 24, 40}, {328, 0, 24, 40}, 1, dx);
      break;
    case 7: Piece(L, {176, 112, 128, 40}, {128, 80, 128, 40}, 1, dx); break;
    default: break;
  }
}

// ---- Menu windows --------------------------------------------------------------------------------

TMenuWindow::TMenuWindow(int k) : kind(k), lastItem(k == 0 ? 2 : 1) {}

// Returns 1 while the window lives and 0 once the closing fade has run out. The result is set when
// closing begins, so it is ready by the time 0 comes back. The last frame returns before Draw.
int TMenuWindow::Update() {
  switch (state) {
    case 0:
      if (++counter >= kMenuFade) state = 1;
      break;
    case 1:
      if (result == -1) Choose();
      break;
    case 2:
      if (++counter >= kMenuFade) return 0;
      break;
    case 3:
      if (++counter >= kConfirmFade) state = 4;
      break;
    case 4:
      if (result == -1) Confirm();
      break;
    case 5:
      if (++counter >= kConfirmFade) state = 1;
      break;
    default:
      break;
  }
  Draw();
  return 1;
}

// The counter must restart here, because the closing fade counts from 0 and the value left by an
// earlier fade would cut it short.
void TMenuWindow::Decide(int r) {
  result = r;
  state = 2;
  counter = 0;
}

void TMenuWindow::Choose() {
  KdHost& h = Host();
  const std::uint32_t pressed = h.Pressed();
  if (pressed & kKdUp) {
    h.Se(7);
    if (--cursor < 0) cursor = lastItem;
  } else if (pressed & kKdDown) {
    h.Se(7);
    if (++cursor > lastItem) cursor = 0;
  } else if (pressed & kKdCircle) {
    h.Se(8);
    // Rows are window kinds, columns are cursor places. The -1 entries are out of reach, as
    // lastItem is 1 for kinds 1 and 2.
    static const int kResults[3][3] = {{0, 1, 4}, {2, 4, -1}, {3, 4, -1}};
    // Quitting from the pause window in stage mode asks first; other modes go straight to result
    // 4. The cursor is put back on "no" each time, so pressing circle twice does not quit.
    if (kind == 0 && cursor == 2 && kdGame->mode == 0) {
      confirmCursor = 1, state = 3, counter = 0;
      return;
    }
    Decide(kResults[kind][cursor]);
  } else if ((pressed & kKdCross) && kind == 0) {
    h.Se(9);
    Decide(0);
  }
}

// With two choices, left and right both simply toggle. Refusing goes to state 5, which fades back
// to the menu with its cursor unmoved and the result still -1.
void TMenuWindow::Confirm() {
  KdHost& h = Host();
  const std::uint32_t pressed = h.Pressed();
  if (pressed & kKdLeft) {
    h.Se(7);
    confirmCursor = confirmCursor == 0 ? 1 : 0;
  } else if (pressed & kKdRight) {
    h.Se(7);
    confirmCursor = confirmCursor == 1 ? 0 : 1;
  } else if (pressed & kKdCircle) {
    h.Se(8);
    if (confirmCursor == 0) Decide(4);
    else state = 5, counter = 0;
  } else if (pressed & kKdCross) {
    h.Se(9);
    state = 5, counter = 0;
  }
}

// The windows swap at counter 5, where alpha is 0, so the change is not seen. Closing with result
// 4 keeps the confirmation up; otherwise the menu would reappear during the final fade.
bool TMenuWindow::ShowsConfirmation() const {
  if (kind != 0 || kdGame->mode != 0) return false;
  return (state == 3 && counter >= kMenuFade) || state == 4 || (state == 5 && counter < kMenuFade) ||
         (state == 2 && result == 4);
}

namespace {

// A nine-part window with 8-pixel corners.
void Frame(Rect r, float alpha) {
  // One corner picture serves all four corners: a width of -8 from u = 424 reads back to 416,
  // mirrored. Edges and centre are stretched from small pieces to fill iw by ih.
  const int L = kLayerPanels;
  const float c = 8, iw = r.w - 2 * c, ih = r.h - 2 * c;
  Piece(L, {r.x, r.y, c, c}, {416, 88, 8, 8}, alpha);
  Piece(L, {r.x + r.w - c, r.y, c, c}, {424, 88, -8, 8}, alpha);
  Piece(L, {r.x, r.y + r.h - c, c, c}, {416, 96, 8, -8}, alpha);
  Piece(L, {r.x + r.w - c, r.y + r.h - c, c, c}, {424, 96, -8, -8}, alpha);
  Piece(L, {r.x + c, r.y, iw, c}, {424, 88, 7, 8}, alpha);
  Piece(L, {r.x + c, r.y + r.h - c, iw, c}, {424, 96, 7, -8}, alpha);
  Piece(L, {r.x, r.y + c, c, ih}, {416, 96, 8, 7}, alpha);
  Piece(L, {r.x + r.w - c, r.y + c, c, ih}, {424, 96, -8, 7}, alpha);
  Piece(L, {r.x + c, r.y + c, iw, ih}, {424, 96, 7, 7}, alpha);
}

struct Item {
  float w, u, v;  // pixels: width on screen and in the picture, picture place
};
// Rows follow kResults in Choose(), so an entry moved here must move there too. The zero entries
// fill the unused third place.
constexpr Item kItems[3][3] = {{{66, 424, 144}, {80, 320, 120}, {48, 320, 144}},
                               {{56, 368, 144}, {48, 320, 144}, {0, 0, 0}},
                               {{48, 400, 120}, {48, 320, 144}, {0, 0, 0}}};

}  // namespace

void TMenuWindow::Draw() const {
  float alpha = 1;
  // For the confirmation, |5 - counter| * 0.2 runs from 1 down to 0 at frame 5 and back to 1 at
  // frame 10.
  if (state == 0) alpha = float(counter) * kAlphaStep;
  else if (state == 2) alpha = float(kMenuFade - counter) * kAlphaStep;
  else if (state == 3 || state == 5) alpha = float(std::abs(kMenuFade - counter)) * kAlphaStep;
  if (ShowsConfirmation()) {
    Frame({132, 160, 216, 92}, alpha);
    static const char* const kLines[2] = {"スコアは保存されません。", "終了してよろしいですか？"};
    for (int line = 0; line < 2; ++line) {
      // The dark copy one pixel right and down goes first, so that the light text lies over its
      // shadow.
      Host().Text(kLines[line], 145, 173.0f + 24 * line, 0, alpha);
      Host().Text(kLines[line], 144, 172.0f + 24 * line, 1, alpha);
    }
    Host().Button("はい", 172, 222, 64, 32, confirmCursor == 0, alpha);
    Host().Button("いいえ", 244, 222, 64, 32, confirmCursor == 1, alpha);
    return;
  }
  // Rows are 32 pixels apart, so the third item adds 32 to the height: 74 becomes 106.
  Frame({184, 160, 112, kind == 0 ? 106.0f : 74.0f}, alpha);
  Piece(kLayerPanels, {192, 168.0f + 32 * cursor, 24, 24}, {448, 120, 24, 24}, alpha);
  for (int k = 0; k <= lastItem; ++k) {
    const Item& it = kItems[kind][k];
    Piece(kLayerPanels, {216, 168.0f + 32 * k, it.w, 24}, {it.u, it.v, it.w, 24}, k == cursor ? alpha : alpha * 0.6f);
  }
}
