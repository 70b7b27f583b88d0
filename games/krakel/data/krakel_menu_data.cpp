// The title screen's pictures: every region the title draws, in a colour of its own and labelled
// with what it shows, at the texels the screen cuts it from.
#include "games/krakel/data/krakel_menu_data.h"

#include "tools/pictures/canvas.h"

namespace krakel::data {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

const std::uint32_t kWhite = Rgba(255, 255, 255);

// A labelled box from its corners (left, top)-(right, bottom).
void Box(Canvas& c, int left, int top, int right, int bottom, std::uint32_t colour, const char* label, int textHeight) {
  c.Fill(left, top, right - left, bottom - top, colour);
  c.Outline(left, top, right - left, bottom - top, 1, kWhite);
  c.TextCentred(left, top, right - left, bottom - top, textHeight, kWhite, label);
}

// Captions of the three lists (rows at y 0, 23, ... 184) and the cursor bar.
Bytes TitleParts() {
  Canvas c(256, 256);
  const struct {
    int top;
    const char* label;
    std::uint32_t colour;
  } captions[] = {{0, "ONE PLAYER", Rgba(200, 60, 60)},    {23, "MULTI PLAYER", Rgba(60, 90, 200)},
                  {46, "EXIT", Rgba(90, 90, 90)},          {69, "STORY", Rgba(200, 120, 40)},
                  {92, "CHALLENGE", Rgba(160, 60, 170)},   {115, "OPTIONS", Rgba(40, 140, 140)},
                  {138, "HOST A ROOM", Rgba(60, 150, 60)}, {161, "JOIN A ROOM", Rgba(150, 150, 40)},
                  {184, "OFFICIAL SITE", Rgba(180, 70, 120)}};
  // Captions stand 4 texels in from the sides so that the cursor bar under them shows.
  for (const auto& caption : captions) Box(c, 4, caption.top + 1, 174, caption.top + 21, caption.colour, caption.label, 16);
  c.Fill(0, 230, 178, 22, Rgba(250, 220, 60));
  return c.Gim();
}

// The five character pieces, the bottom strip in two halves and the press-start prompt.
Bytes TitleChar() {
  Canvas c(512, 512);
  Box(c, 0, 232, 264, 512, Rgba(210, 50, 50), "RED", 40);
  Box(c, 288, 0, 496, 200, Rgba(50, 80, 210), "BLUE", 40);
  Box(c, 272, 232, 512, 368, Rgba(210, 190, 40), "YELLOW", 36);
  Box(c, 128, 0, 280, 232, Rgba(50, 160, 70), "GREEN", 32);
  Box(c, 0, 0, 120, 232, Rgba(220, 110, 170), "PINK", 28);
  Box(c, 272, 370, 512, 386, Rgba(40, 40, 120), "STRIP LEFT", 12);
  Box(c, 272, 388, 512, 404, Rgba(40, 40, 120), "STRIP RIGHT", 12);
  c.Fill(272, 406, 232, 24, Rgba(20, 20, 20, 0));
  c.TextCentred(272, 406, 232, 24, 20, kWhite, "PRESS START");
  return c.Gim();
}

Bytes TitleLogo() {
  Canvas c(512, 128);
  Box(c, 0, 0, 280, 112, Rgba(230, 120, 20), "KRAKEL", 64);
  return c.Gim();
}

// The background tile and the texel block stretched into the top and bottom bars.
Bytes TitleBackground() {
  Canvas c(128, 128);
  c.Fill(0, 0, 108, 108, Rgba(30, 60, 110));
  c.Outline(0, 0, 108, 108, 2, Rgba(60, 100, 170));
  c.TextCentred(0, 0, 108, 108, 16, Rgba(90, 140, 210), "TILE");
  c.Fill(119, 0, 8, 8, Rgba(10, 10, 40));
  return c.Gim();
}

}  // namespace

std::vector<Member> MenuPictures() {
  return {{"menuStage/title_parts01.gim", TitleParts},
          {"menuStage/title_char.gim", TitleChar},
          {"menuStage/title_logo01.gim", TitleLogo},
          {"menuStage/title_bg.gim", TitleBackground}};
}

}  // namespace krakel::data
