// Writes the number puzzle's demo disc data under its module directory: the ten sheet pictures and
// "commonpsp.arc" in pspdata/, the menu picture in datasrc/menu/ (every rectangle of the play
// screen in its own colour with its word, the digits and the panel faces), and the 17 effects and
// two tunes as short tones in datasrc/sound/.
//   digito_disc FONT.ttf DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "games/digito/digito_sheet.h"
#include "tools/file_writer.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t Colour(std::uint32_t rgb) { return Rgba(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }
std::uint32_t Ink(std::uint32_t rgb) {
  const bool light = int(rgb >> 16 & 0xFF) * 3 + int(rgb >> 8 & 0xFF) * 6 + int(rgb & 0xFF) > 1280;
  return light ? Rgba(0, 0, 0) : Rgba(255, 255, 255);
}

// What a cell says to the player: the name, the arrows and the button names; "" for the
// backgrounds, frames, bars and boxes, which show as their colour.
std::string SheetWords(int cell) {
  switch (cell) {
    case digito::kSheetTitleCell: return "NUMBER PUZZLE";
    case 45: return "▲";  // the scroll marks and the start confirmation's arrows
    case 46: return "▼";
    case 47: case 90: return "◀";  // 90, 91: the controls screen's page arrows
    case 48: case 91: return "▶";
    default: break;
  }
  return cell >= 69 && cell <= 78 ? tools::fwsheet::frameworkWords(cell) : "";
}

// Calm colours for the windows, bars, boxes, marks and buttons the setup pages write on, so
// their words read; the other cells keep colours that tell neighbours apart.
std::uint32_t SheetColour(int cell) {
  if (cell >= 21 && cell <= 29) return 0x304878;  // windows
  if (cell == 84) return 0xD0D8F0;                // the bar's joint
  if (cell >= 82 && cell <= 86) return 0x406090;  // bars
  if ((cell >= 30 && cell <= 44) || (cell >= 50 && cell <= 55)) return 0x2F6FC0;  // entry boxes, the title's
  if (cell >= 45 && cell <= 48) return 0xF0D040;  // marks and arrows
  if (cell >= 69 && cell <= 78) return 0x505050;  // buttons
  return tools::fwsheet::cellColour(cell);
}

bool WriteSheet(const std::filesystem::path& dir) {
  std::vector<Canvas> pictures;
  for (int i = 0; i < digito::kSheetPictures; ++i) pictures.emplace_back(digito::kSheetSide, digito::kSheetSide);
  const std::vector<digito::SheetPlace> places = digito::sheetLayout();
  for (int cell = 0; cell < digito::kSheetCells; ++cell) {
    const digito::SheetPlace& p = places[std::size_t(cell)];
    const std::uint32_t rgb = SheetColour(cell);
    Canvas& c = pictures[std::size_t(p.picture)];
    c.Fill(p.x, p.y, p.width, p.height, Colour(rgb));
    const std::string words = SheetWords(cell);
    const int size = tools::pictures::FittingSize(words, p.width - 2, std::min(p.height * 3 / 4, 24));
    if (size >= 6 && !words.empty()) c.TextCentred(p.x, p.y, p.width, p.height, size, Ink(rgb), words);
  }
  for (int i = 0; i < digito::kSheetPictures; ++i)
    if (!tools::writeFile(dir / ("sheet" + std::to_string(i) + ".gim"), pictures[std::size_t(i)].Gim())) return false;
  return tools::writeFile(dir / "commonpsp.arc", tools::fwsheet::writeCommonArchive("digito"));
}

// Each rectangle in its own colour (the colours of the sheet's cells from 100 on) with its word.
bool WriteMenu(const std::filesystem::path& dir) {
  Canvas menu(digito::kMenuWidth, digito::kMenuHeight, Rgba(0, 0, 0, 0));
  int colour = 100;
  auto paint = [&](const digito::MenuRect& r, const std::string& label) {
    const std::uint32_t rgb = tools::fwsheet::cellColour(colour++);
    menu.Fill(r.x, r.y, r.width, r.height, Colour(rgb));
    const int size = std::min({r.height - 4, 20, std::max(6, r.width * 2 / std::max<int>(1, int(label.size())))});
    if (!label.empty() && size >= 6) menu.TextCentred(r.x, r.y, r.width, r.height, size, Ink(rgb), label);
  };
  for (const digito::MenuRect& r : digito::menuRects()) paint(r, r.label);
  // The gauge: filled green, empty dark grey.
  menu.Fill(171, 20, 10, 12, Rgba(40, 220, 60));
  menu.Fill(185, 20, 10, 12, Rgba(60, 60, 60));
  for (int d = 0; d < 10; ++d) {
    const digito::MenuRect r = digito::menuDigit(d);
    menu.Fill(r.x, r.y, r.width, r.height, Rgba(20, 20, 20));
    menu.TextCentred(r.x, r.y, r.width, r.height, 16, Rgba(255, 255, 255), std::to_string(d));
  }
  for (int k = 0; k < 18; ++k) {
    const digito::MenuRect r = digito::panelFace(k);
    menu.Fill(r.x, r.y, r.width, r.height, k <= 9 ? Rgba(230, 230, 210) : k == 17 ? Rgba(90, 90, 90) : Rgba(60, 110, 220));
    if (r.label[0] != '\0') menu.TextCentred(r.x, r.y, r.width, r.height, 18, k <= 9 ? Rgba(0, 0, 0) : Rgba(255, 255, 255), r.label);
  }
  return tools::writeFile(dir / "digito_menu01.gim", menu.Gim());
}

bool WriteSounds(const std::filesystem::path& dir) {
  const char* const names[19] = {"MGSE016", "MGSE022", "MGSE027", "MGSE038", "MGSE039", "MGSE054", "MGSE069",
                                 "MGSE070", "MGSE071", "MGSE110", "MGSE032", "MGSE042", "MGVO017", "MGVO018",
                                 "MGVO019", "MGVO020", "MGVO021", "MGBG01",  "MGBG02"};
  for (int i = 0; i < 19; ++i)
    if (!tools::writeFile(dir / (std::string(names[i]) + ".tnd"), tools::fwsheet::writeTone(i))) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: digito_disc FONT.ttf DIR\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "digito_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path dir = argv[2];
  return WriteSheet(dir / "pspdata") && WriteMenu(dir / "datasrc" / "menu") && WriteSounds(dir / "datasrc" / "sound")
             ? 0
             : 1;
}
