// The drawing every table game's lobby pages share: the page's panel with its shadow and the
// bottom bar, a button's icon from the settings scene's picture and where a button stands, and
// the framed box that messages, questions and waiting notices are written in. Positions in
// pixels, colours ABGR.
#pragma once

#include <cstdint>

#include "table/engine/draw/point_rect.h"

class RectSprite;
class TextureSprite;

namespace lobby_view {

constexpr uint32_t kPanel = 0xFFE4CB67, kShadow = 0xFFA98825, kBar = 0xFF9A4D3A, kDialog = 0xFF4A241A,
                   kWhite = 0xFFFFFFFF;
constexpr IRect kPanelRect{12, 6, 455, 235}, kBarRect{0, 248, 480, 24};
// The message and question box; a message centred at kMessageAt, its button at kButtonAt, the
// question's two answers at kYesAt and kNoAt.
constexpr IRect kMessageBox{135, 96, 210, 80};
constexpr IPoint kMessageAt{240, 116}, kButtonAt{240, 146}, kYesAt{210, 146}, kNoAt{270, 146};
// The button icons in the settings scene's picture: circle, then cross, 14 x 14, 15 apart; a
// caption starts 16 pixels right of its icon.
constexpr IPoint kIconCell{45, 213};
constexpr int kIcon = 14, kIconStep = 15, kCaptionGap = 16;
enum Icon { kCircleIcon = 0, kCrossIcon = 1 };

// The panel, its white frame of 2, the shadow along its right and bottom edges, the bottom bar.
void DrawPanel(RectSprite& boxes);
// A box in the dialog colour with a white frame of 2.
void DrawFramedBox(RectSprite& boxes, const IRect& box);
void DrawIcon(TextureSprite& sheet, int icon, int x, int y, uint32_t colour);
// Where a button's icon stands: at x, or, centred, so that icon, gap and caption stand centred on x.
int ButtonLeft(int x, int captionWidth, bool centred);

}  // namespace lobby_view
