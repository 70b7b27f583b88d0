// The card battle's overlay, drawn after every Update.
#include "games/card/hud/card_hud.h"

#include "games/card/play/card_battle.h"

namespace {

constexpr float kWhite[4] = {1, 1, 1, 1}, kDim[4] = {0.4f, 0.4f, 0.4f, 1};

// Both arrays follow CardCanvas::Picture: the destination is x, y, width, height, but the source
// is left, top, right, bottom, so a 40 by 40 icon reads {337, 81, 377, 121}.
struct Piece {
  float destination[4];
  float source[4];
};

constexpr Piece kP1Icons[3] = {{{162, 136, 40, 40}, {337, 81, 377, 121}},
                               {{220, 136, 40, 40}, {377, 81, 417, 121}},
                               {{278, 136, 40, 40}, {417, 81, 457, 121}}};
// Indexed by hand slot, so the order must agree with the square, cross, circle mapping in
// ReadChoices. The source columns therefore run 337, 417, 377.
constexpr Piece kP2Icons[3] = {{{162, 96, 40, 40}, {337, 41, 377, 81}},
                               {{220, 96, 40, 40}, {417, 41, 457, 81}},
                               {{278, 96, 40, 40}, {377, 41, 417, 81}}};
// The last piece reuses the left cap's texels with a width of -8, which mirrors it over x 320 to
// 328.
constexpr Piece kGaugeFrame[3] = {{{152, 132, 8, 8}, {464, 72, 472, 80}},
                                  {{160, 132, 160, 8}, {467, 72, 471, 80}},
                                  {{328, 132, -8, 8}, {464, 72, 472, 80}}};
constexpr Piece kPlates[2] = {{{96, 192, 48, 24}, {459, 42, 507, 66}}, {{336, 56, 48, 24}, {459, 42, 507, 66}}};
constexpr float kMarkSource[4] = {289, 142, 337, 190};
constexpr Piece kPrompt = {{72, 107, 336, 48}, {0, 42, 336, 90}};
constexpr Piece kPauseTitle = {{200, 96, 80, 24}, {162, 227, 242, 251}};
constexpr Piece kPauseItems[2] = {{{200, 128, 80, 24}, {424, 160, 504, 184}}, {{200, 160, 80, 24}, {244, 227, 324, 251}}};
constexpr float kEntrySource[4] = {0, 92, 336, 140};
constexpr Piece kDrawPicture = {{148, 107, 184, 48}, {0, 142, 184, 190}};
constexpr Piece kP1Plate = {{136, 120, 80, 32}, {337, 122, 417, 154}};
constexpr Piece kWin = {{224, 120, 136, 32}, {326, 189, 462, 221}};
constexpr Piece kLose = {{224, 120, 136, 32}, {326, 223, 462, 255}};
// The turned pieces are player 1's rotated about the screen centre (240, 136): the corner (136,
// 120) becomes (480 - 136, 272 - 120) = (344, 152), and both sizes turn negative.
constexpr Piece kP2Plate = {{344, 152, -80, -32}, {418, 122, 498, 154}};
constexpr Piece kWinTurned = {{256, 152, -136, -32}, {326, 189, 462, 221}};

void Draw(CardCanvas* canvas, const Piece& piece, const float* colour = kWhite) {
  canvas->Picture(piece.destination, piece.source, colour);
}

void DrawButtons(const card_btlMain& b, CardCanvas* canvas) {
  if (b.flow != kCardInput || b.NoChoiceLeft()) return;
  for (int s = 0; s < kCardHand; ++s) {
    if (b.hand[0][s] != -1) Draw(canvas, kP1Icons[s]);
    if (b.rules.mode == 1 && b.hand[1][s] != -1) Draw(canvas, kP2Icons[s]);
  }
}

// The two bars meet at x = 240 + g and together span 154 to 326. A gauge of 25.8 gives widths of
// 111.8 and 60.2. UpdateGauge limits the target to 86 either way, which keeps both widths from
// going negative.
void DrawGauge(const card_btlMain& b, CardCanvas* canvas) {
  const float g = b.gauge;
  Draw(canvas, {{154, 134, 86 + g, 4}, {466, 82, 470, 86}});
  Draw(canvas, {{240 + g, 134, 86 - g, 4}, {474, 82, 478, 86}});
  for (const Piece& piece : kGaugeFrame) Draw(canvas, piece);
}

// Player 2's pieces in two-player mode are turned by 180 degrees for the player across.
bool Turned(const card_btlMain& b, int player) { return player == 1 && b.rules.mode == 1; }

// Shows the last two digits with a leading zero: 7 points take the cells at 0 and 112 of the digit
// strip. For a turned player the tens start at 376 and the units at 360, so the number reads
// correctly from across the screen.
void DrawPoints(const card_btlMain& b, int player, CardCanvas* canvas) {
  const int shown = b.shownPoints[player] % 100, digits[2] = {shown / 10, shown % 10};
  for (int i = 0; i < 2; ++i) {
    const float left = 16.0f * float(digits[i]);
    const float source[4] = {left, 229, left + 16, 247};
    float destination[4];
    if (player == 0) destination[0] = 104 + 16.0f * i, destination[1] = 195, destination[2] = 16, destination[3] = 18;
    else if (!Turned(b, player)) destination[0] = 344 + 16.0f * i, destination[1] = 59, destination[2] = 16, destination[3] = 18;
    else destination[0] = 376 - 16.0f * i, destination[1] = 77, destination[2] = -16, destination[3] = -18;
    canvas->Picture(destination, source, kWhite);
  }
}

void DrawTimer(const card_btlMain& b, int player, CardCanvas* canvas) {
  const float left = 48.0f * float(b.TimerDigit());
  const float source[4] = {left, 0, left + 48, 40};
  // The turned rectangle starts at the opposite corner with negative sizes and covers the same
  // area as p2.
  const float p1[4] = {96, 149, 48, 40}, p2[4] = {336, 83, 48, 40}, p2Turned[4] = {384, 123, -48, -40};
  canvas->Picture(player == 0 ? p1 : Turned(b, player) ? p2Turned : p2, source, kWhite);
}

// Shows that a player has chosen without telling which slot. A forced last card gets no mark.
void DrawChosenMark(const card_btlMain& b, int player, CardCanvas* canvas) {
  if (b.chosen[player] == -1 || b.NoChoiceLeft()) return;
  const float p1[4] = {96, 149, 48, 48}, p2[4] = {336, 83, 48, 48}, p2Turned[4] = {384, 131, -48, -48};
  canvas->Picture(player == 0 ? p1 : Turned(b, player) ? p2Turned : p2, kMarkSource, kWhite);
}

void DrawPlay(const card_btlMain& b, CardCanvas* canvas) {
  DrawButtons(b, canvas);
  DrawGauge(b, canvas);
  for (const Piece& plate : kPlates) Draw(canvas, plate);
  for (int p = 0; p < kCardPlayers; ++p) DrawPoints(b, p, canvas);
  for (int p = 0; p < kCardPlayers; ++p) {
    // The timer and the mark share one screen position, so the time limit decides which of them is
    // drawn.
    if (b.rules.timeLimit != kCardNoLimit) DrawTimer(b, p, canvas);
    else DrawChosenMark(b, p, canvas);
  }
  if (b.prompt.visible != 0) Draw(canvas, kPrompt);
}

// Follows the steps of BannerStep: step 1 draws the moving entry picture, step 3 the outcome, and
// the pause between them draws nothing.
void DrawResult(const card_btlMain& b, CardCanvas* canvas) {
  const card_Direct& r = b.result;
  if (r.step == 1) {
    const float destination[4] = {r.x, r.y + r.shakeSign * r.shake, r.width, r.height};
    canvas->Picture(destination, kEntrySource, kWhite);
    return;
  }
  if (r.step != 3) return;
  if (b.winner == 0) {
    Draw(canvas, kDrawPicture);
  } else if (b.rules.mode == 0 || b.winner == 1) {
    // In mode 0 the outcome is told from player 1's side, so a win by player 2 shows kLose. In
    // other modes this branch is reached with winner 1 alone.
    Draw(canvas, kP1Plate);
    Draw(canvas, b.winner == 1 ? kWin : kLose);
  } else {
    Draw(canvas, kP2Plate);
    Draw(canvas, kWinTurned);
  }
}

}  // namespace

// Rebuilds the whole canvas from the battle's current state and changes nothing in the battle. The
// opening, exit and pause transition states queue no play or menu pieces.
void cardDrawHud(const card_btlMain& b, CardCanvas* canvas) {
  canvas->Clear();
  if (b.state == kCardPlay) DrawPlay(b, canvas);
  if (b.state == kCardPauseMenu) {
    Draw(canvas, kPauseTitle);
    for (int i = 0; i < 2; ++i) Draw(canvas, kPauseItems[i], i == b.cursor ? kWhite : kDim);
  }
  if (b.result.visible != 0) DrawResult(b, canvas);
  // A fade of 1 leaves the picture clear and 0 covers it in black; 0.25 gives an alpha of 0.75.
  // The fill is queued last, over the full 480 by 272 screen.
  const float screen[4] = {0, 0, 480, 272}, black[4] = {0, 0, 0, 1.0f - b.fade};
  canvas->Fill(screen, black);
}
