// The battle's display, queued every frame after the rules.
#include "games/veilrunner/hud/veil_hud.h"

namespace {

// Queues one frame of the battle's 2D picture from a veil_btlMain that it only reads. veilDrawHud
// clears the canvas, lays the road strip and both runner icons whatever the state, then adds what
// the current state calls for: the count-down, the dim, the pause window or a banner. The helpers
// turn a few values into source and destination rectangles on a sheet. Nothing is kept between
// frames.
constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr int kRoadTiles = 52;
constexpr int kRoadLeft = 21;         // pixels
constexpr int kRoadUnitsPerPixel = 3600;
constexpr float kIconSourceX[4] = {3, 47, 91, 135};
constexpr float kBanner[4] = {107, 57, 270, 52};
constexpr float kCountdownSourceX[3] = {292, 292, 219}, kCountdownSourceY[3] = {0, 52, 0};
constexpr float kStartSourceY = 197, kFinishSourceY = 250, kWonSourceY = 303, kLostSourceY = 356;

void Icon(VeilCanvas* canvas, int position, int frame, float sourceY, int layer) {
  const float destination[4] = {float(veilIconX(position)), 228, 41, 32};
  // The mask keeps the index inside the four icon cells whatever the frame counter holds.
  const float source[4] = {kIconSourceX[frame & 3], sourceY, 41, 32};
  canvas->Sprite(VeilSheet::Display, destination, source, kWhite, layer);
}

void Banner(VeilCanvas* canvas, float sourceY) {
  const float source[4] = {0, sourceY, 270, 52};
  canvas->Sprite(VeilSheet::Display, kBanner, source, kWhite, 7);
}

// Indices 0 to 2 pick a 72 by 52 cell; from 3 on the wide start banner replaces it, which also
// keeps the cell tables in range.
void Countdown(VeilCanvas* canvas, int index) {
  if (index >= 3) {
    Banner(canvas, kStartSourceY);
    return;
  }
  const float destination[4] = {206, 57, 72, 52};
  const float source[4] = {kCountdownSourceX[index], kCountdownSourceY[index], 72, 52};
  canvas->Sprite(VeilSheet::Display, destination, source, kWhite, 7);
}

void Dim(VeilCanvas* canvas, float alpha) {
  const float screen[4] = {0, 0, 480, 272};
  const float colour[4] = {0, 0, 0, alpha};
  canvas->Fill(screen, colour, 7);
}

void PauseWindow(VeilCanvas* canvas, int cursor) {
  const float window[4] = {152, 72, 176, 94}, windowSource[4] = {1, 1, 176, 94};
  canvas->Sprite(VeilSheet::Pause, window, windowSource, kWhite, 8);
  const float entry[4] = {180, cursor == 0 ? 87.0f : 121.0f, 120, 32};
  const float entrySource[4] = {cursor == 0 ? 1.0f : 126.0f, 96, 120, 32};
  canvas->Sprite(VeilSheet::Pause, entry, entrySource, kWhite, 8);
}

}  // namespace

// Integer division drops the part of a pixel: the lord's start gives 504000 / 3600 + 21 = 161, the
// goal 1468799 gives 428.
int veilIconX(int position) { return position / kRoadUnitsPerPixel + kRoadLeft; }

void veilDrawHud(const veil_btlMain& b, VeilCanvas* canvas) {
  canvas->Clear();
  for (int i = 0; i < kRoadTiles; ++i) {
    const float destination[4] = {float(kRoadLeft + 8 * i), 260, 8, 6}, source[4] = {1, 1, 8, 6};
    canvas->Sprite(VeilSheet::Display, destination, source, kWhite, 1);
  }
  Icon(canvas, b.lordPos, b.lordIconFrame, 11, 2);
  Icon(canvas, b.pursuerPos, b.pursuerIconFrame, 46, 3);
  switch (b.state) {
    case kVeilEntrance:
      if (b.countdownShown) Countdown(canvas, b.countdownIndex);
      break;
    case kVeilPauseMenu:
      PauseWindow(canvas, b.pauseCursor);
      // The window goes to layer 8 and the dim to layer 7, although the window is queued first.
      Dim(canvas, b.fadeAlpha);
      break;
    case kVeilPauseClosing:
    case kVeilPauseOpening: Dim(canvas, b.fadeAlpha); break;
    case kVeilFinish: Banner(canvas, kFinishSourceY); break;
    case kVeilResult: Banner(canvas, b.outcome == kVeilWon ? kWonSourceY : kLostSourceY); break;
    default: break;
  }
}
