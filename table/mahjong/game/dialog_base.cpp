/*
 * Fills the window's rectangle first, then draws its white border over it.
 */
#include "table/mahjong/game/dialog_base.h"

void dialog_base::DrawFrame() {
  box.SetColor(kFrameColour);
  box.FillRect(frame);
  box.SetColor(0xFFFFFFFF);
  box.DrawFrame(frame, kBorder);
}
