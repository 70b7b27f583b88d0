// Placeholder picture sheet and sound banks of a small game: ten GIM pictures whose cells are
// distinct colours labelled with their number (button cells with their button) in the font, the
// cell layout the game's cell table is built from, short synthesized tones as TNXD banks, and a
// placeholder shared archive.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "games/framework/sheet/sheetpack.h"

namespace tools::fwsheet {

constexpr int kPictures = 10;
constexpr int kCells = 232;  // cells 0..231

// The two-console lobby's cells: the host-or-client buttons (two), the host's START, KICK and
// BREAK buttons, the digits 0-9 and the slash of the player counts, and the four frames of the
// room search's turning marker.
constexpr int kLobbyChoice = 111, kLobbyButtons = 113, kLobbyDigits = 116, kLobbySlash = 126;
constexpr int kLobbyMarker = 127, kLobbyMarkerFrames = 4;

// Where a cell lies: its picture and its rectangle in texels.
using Place = FwSheetPlace;
std::vector<Place> layout();
// Texels around a cell of the small pictures, filled with the cell's own edge so that a cell the
// screens stretch (a frame, window, bar or box piece) filters only its own colours.
int gutter(int cell);
// The cell's fill colour in the test module's sheet, 0xRRGGBB: neighbours differ plainly.
std::uint32_t cellColour(int cell);
// The fill colour of a game's sheet: calm colours for the framework's frames, windows, bars,
// boxes, marks and buttons, so the words drawn on them read; cellColour for the other cells.
std::uint32_t frameworkColour(int cell);
// The cell's label in the framework's test module: its own words, or else its number.
std::string cellLabel(int cell);
// What the framework's shared screens say with a cell: the arrows (65..68, 90, 91), the button
// names (69..78), the controls and staff headings (80, 92), the lobby's words, digits and marker
// frames; "" for every shape and background, which its colour alone shows.
std::string frameworkWords(int cell);
// A sheet's square pictures (their sides in texels) and where each of its cells lies.
struct SheetLayout {
  std::vector<int> sides;
  std::vector<Place> places;
  FwCellGutter gutter = nullptr;  // none: the cells' edges are left as painted
};
// The GIM files of a sheet, each cell filled with its colour and its words rendered through
// FreeType from the font file centred on it (a cell whose words are "" is a plain colour).
using CellWords = std::function<std::string(int cell)>;
using CellColour = std::function<std::uint32_t(int cell)>;
// A picture painted over a cell: the colour (0xRRGGBB) of the texel (u, v) of a cell of the given
// size, or nothing where the cell keeps its fill and words. An empty function paints nothing.
using CellPicture = std::function<std::optional<std::uint32_t>(int cell, int u, int v, int width, int height)>;
std::vector<std::vector<std::uint8_t>> writeSheet(const char* fontPath, const SheetLayout& sheet, const CellWords& words,
                                                  const CellColour& colour, const CellPicture& picture = {});
// The framework's ten pictures: the test module's numbered cells in cellColour, or a game's own
// words in frameworkColour.
std::vector<std::vector<std::uint8_t>> writeSheet(const char* fontPath);
std::vector<std::vector<std::uint8_t>> writeSheet(const char* fontPath, const CellWords& words);
// The same with the game's own fill colours.
std::vector<std::vector<std::uint8_t>> writeSheet(const char* fontPath, const CellWords& words,
                                                  const CellColour& colour, const CellPicture& picture = {});
// The setup pages' picture of the game inside their small frame: cell 7 of the framework's
// numbering, cell 5 of the ninja and card modules'.
constexpr int kSetupPictureCell = 7, kVeilSetupPictureCell = 5;
// The ninja and card modules' ten pictures in their own numbering (games/framework/sheet/veilsheet.h):
// the game's name in two words on the title's pictures and whole on the setup pages' title, the
// marks' arrows, the controls page's heading and button names, plain calm shapes and backgrounds
// elsewhere.
std::vector<std::vector<std::uint8_t>> writeVeilSheet(const char* fontPath, const std::string& firstWord,
                                                      const std::string& secondWord, const CellPicture& picture = {});
// A TNXD bank with one short tone (a tenth of a second); its pitch follows the number.
std::vector<std::uint8_t> writeTone(int number);
// That tone's pitch (hertz), for the checkers that listen for it.
double toneHertz(int number);
// A looping TNXD bank of four notes (hertz), half a second each, each fading out: a game's tune,
// an ATRAC3 stream that the sound library's decoder slots play.
std::vector<std::uint8_t> writeTune(std::span<const double, 4> notes);
// "commonpsp.arc": an archive with one text member that names the module.
std::vector<std::uint8_t> writeCommonArchive(const std::string& module);

}  // namespace tools::fwsheet
