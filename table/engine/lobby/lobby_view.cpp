/*
 * Paints the lobby pages' common pieces from fixed layout constants, keeping no state of its own;
 * the sprite passed in is left with the last colour set.
 */
#include "table/engine/lobby/lobby_view.h"

#include "table/engine/draw/drawable.h"
#include "table/engine/draw/rect_sprite.h"

namespace lobby_view {

void DrawPanel(RectSprite& boxes) {
  const IRect& p = kPanelRect;
  boxes.SetColor(kPanel);
  boxes.FillRect(p.x, p.y, p.width, p.height);
  boxes.SetColor(kWhite);
  boxes.DrawFrame(p.x, p.y, p.width, p.height, 2);
  boxes.SetColor(kShadow);
  // The strips lie just outside the panel, offset by one pixel: column x 467 from y 7, row y 241
  // from x 13.
  boxes.FillRect(p.x + p.width, p.y + 1, 1, p.height);
  boxes.FillRect(p.x + 1, p.y + p.height, p.width, 1);
  boxes.SetColor(kBar);
  boxes.FillRect(kBarRect.x, kBarRect.y, kBarRect.width, kBarRect.height);
}

void DrawFramedBox(RectSprite& boxes, const IRect& box) {
  boxes.SetColor(kDialog);
  boxes.FillRect(box.x, box.y, box.width, box.height);
  boxes.SetColor(kWhite);
  boxes.DrawFrame(box.x, box.y, box.width, box.height, 2);
}

void DrawIcon(TextureSprite& sheet, int icon, int x, int y, uint32_t colour) {
  sheet.SetColor(colour);
  // Icon 1 is read from x 45 + 15 = 60; icon is not range-checked.
  sheet.DrawSprite(x, y, kIcon, kIcon, kIconCell.x + kIconStep * icon, kIconCell.y);
}

// Centred on 240, a caption 44 wide gives 240 - (44 + 16) / 2 = 210.
int ButtonLeft(int x, int captionWidth, bool centred) { return centred ? x - (captionWidth + kCaptionGap) / 2 : x; }

}  // namespace lobby_view
