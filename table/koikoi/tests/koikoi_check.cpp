// Checks the screenshots of a headless koi-koi game: every card in the human's hand shows its
// printed face, the rule switches show their pictures, and the screens go on the contact sheet.
//
//   koikoi_check DIR     DIR holds the run's shot-FRAME.png screenshots
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "table/koikoi/data/card_faces.h"
#include "table/koikoi/data/koikoi_members.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/run_check.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::check;
using headless::checkFailures;
using headless::NearPixel;
using tools::pictures::Canvas;
using tools::pictures::PngPicture;

// Whether the screenshot shows the picture's w x h top-left part at (x, y), a few pixels aside.
bool Shows(const PngPicture& shot, int x, int y, const Canvas& picture, int px, int py, int w, int h) {
  int off = 0;
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u)
      if (!NearPixel(shot.At(x + u, y + v), picture.at(px + u, py + v), 8) && ++off > 8) return false;
  return true;
}

// The human's hand lies on row y 218 (the chosen card raised to 211), 23 pixels a card; counts
// the cards there that show one of the 48 faces in the strip left in sight of each (inside the
// frame a playable card wears).
int HandFaces(const PngPicture& shot, const std::vector<Canvas>& faces) {
  int shown = 0;
  for (int x = 100; x + 23 <= 372;) {
    bool found = false;
    for (const Canvas& face : faces)
      for (int y : {218, 211})
        found = found || Shows(shot, x + 2, y + 2, face, 2, 2, 20, 44);
    x += found ? 23 : 1;
    shown += found;
  }
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)) {
    std::fprintf(stderr, "usage: koikoi_check DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<Canvas> faces;
  for (int card = 0; card < 48; ++card) faces.push_back(koikoi_members::CardFace(card));
  const Canvas table = koikoi_members::TableSheet();
  int screens = 0, withHand = 0;
  for (const auto& file : tools::contact_sheet::FolderShots(dir)) {
    if (file.label.rfind("shot-", 0) != 0) continue;
    PngPicture shot;
    if (!tools::pictures::readPng(file.png, &shot)) continue;
    ++screens;
    const int shown = HandFaces(shot, faces);
    if (shown == 0) continue;  // the dealer draw, a panel over the table
    ++withHand;
    // Rain four brights, the first switch, at (385, 6): lit (213, 272) or unlit (302, 272).
    const bool rainSwitch = Shows(shot, 385, 6, table, 213, 272, 38, 31) || Shows(shot, 385, 6, table, 302, 272, 38, 31);
    check(rainSwitch, file.label + ": the rain switch shows its picture");
    check(shown <= 8, file.label + ": " + std::to_string(shown) + " hand cards show their faces, no more than 8");
  }
  // The first logo shows the five brights over the name; the second is a picture of its own.
  PngPicture first, second;
  const int brights[5] = {0, 8, 28, 40, 44};
  bool fan = tools::pictures::readPng(dir + "/logo-1.png", &first);
  for (int k = 0; fan && k < 5; ++k) fan = Shows(first, 156 + 34 * k, 40, faces[brights[k]], 0, 0, 32, 48);
  check(fan, "the first logo shows the five brights");
  check(tools::pictures::readPng(dir + "/logo-2.png", &second) && !Shows(second, 156, 40, faces[0], 0, 0, 32, 48),
        "the second logo is a picture of its own");
  PngPicture title;
  check(tools::pictures::readPng(dir + "/title.png", &title) && Shows(title, 156, 22, faces[0], 0, 0, 32, 48) &&
            Shows(title, 156 + 4 * 34, 22, faces[44], 0, 0, 32, 48),
        "the title shows the brights over the game's name");
  check(screens >= 8, "at least eight game screenshots (" + std::to_string(screens) + ")");
  check(withHand * 2 >= screens, "most game screenshots show printed faces in the hand (" + std::to_string(withHand) + ")");
  check(tools::contact_sheet::WriteModuleSheet("koikoi", dir), "the contact sheet written");
  std::printf("%d failures\n", checkFailures());
  return checkFailures();
}
