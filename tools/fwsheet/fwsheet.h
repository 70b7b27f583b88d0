// Placeholder picture sheet and sound banks of a small game: ten GIM pictures whose cells are
// distinct colours labelled with their number (button cells with their button) in the font, the
// cell layout the game's cell table is built from, short synthesized tones as TNXD banks, and a
// placeholder shared archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::fwsheet {

constexpr int kPictures = 10;
constexpr int kCells = 232;  // cells 0..231

// The two-console lobby's cells: the host-or-client buttons (two), the host's START, KICK and
// BREAK buttons, the digits 0-9 and the slash of the player counts, and the four frames of the
// room search's turning marker.
constexpr int kLobbyChoice = 111, kLobbyButtons = 113, kLobbyDigits = 116, kLobbySlash = 126;
constexpr int kLobbyMarker = 127, kLobbyMarkerFrames = 4;

// Where a cell lies: its picture and its rectangle in texels.
struct Place {
  int picture;
  int x, y, width, height;
};
std::vector<Place> layout();
// The cell's fill colour, 0xRRGGBB.
std::uint32_t cellColour(int cell);
// The cell's label ("16", button names for 69..78, the lobby's words, digits and marker frames).
std::string cellLabel(int cell);
// The ten GIM files of the sheet, labels rendered through FreeType from the font file.
std::vector<std::vector<std::uint8_t>> writeSheet(const char* fontPath);
// A TNXD bank with one short tone; its pitch follows the number.
std::vector<std::uint8_t> writeTone(int number);
// "commonpsp.arc": an archive with one text member that names the module.
std::vector<std::uint8_t> writeCommonArchive(const std::string& module);

}  // namespace tools::fwsheet
