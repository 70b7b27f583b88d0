// The menu picture's small digits: pale yellow figures on near black.
#include "games/block/data/block_menu.h"

#include <string>

void paintMenuDigit(tools::pictures::Canvas& canvas, int x, int y, int digit) {
  using tools::pictures::Rgba;
  canvas.Fill(x, y, kMenuDigitWidth, kMenuDigitHeight, Rgba(20, 20, 20));
  canvas.TextCentred(x, y, kMenuDigitWidth, kMenuDigitHeight, 20, Rgba(255, 255, 160), std::string(1, char('0' + digit)));
}
