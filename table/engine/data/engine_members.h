// The placeholder package members that the table-game engine reads itself, for the test modules
// and each game's data generator: the loading picture with its eight glyphs, effect and music
// banks of short tones and looping tunes, the save icon and background (PNG) and, for koi-koi, the title picture
// with its menu strips, score label and digits, and five information pages. The layout constants
// are shared with the test modules that probe the screen (colours ABGR).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace table_members {

struct Box {
  int x, y, w, h;  // pixels
};

constexpr int kGlyphs = 8;
constexpr Box kGlyphRegions[kGlyphs] = {{1, 1, 26, 28},  {28, 1, 28, 28},  {57, 1, 30, 28}, {88, 1, 24, 28},
                                        {1, 30, 27, 28}, {29, 30, 25, 28}, {55, 30, 14, 28}, {70, 30, 26, 28}};
constexpr uint32_t kGlyphColours[kGlyphs] = {0xFF2020E0, 0xFF20B0E0, 0xFF20E020, 0xFFE0E020,
                                             0xFFE02020, 0xFFE020E0, 0xFF2080E0, 0xFF80E0A0};

constexpr uint32_t kTitleGround = 0xFF205020;
constexpr uint32_t kRowSelected = 0xFF40E0F0;
constexpr uint32_t kRowStrips[4] = {0xFF803030, 0xFF308030, 0xFF303080, 0xFF806000};
constexpr uint32_t kLabelColour = 0xFFC0C0C0;
constexpr uint32_t kDigitColours[10] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FFFF, 0xFFFF00FF,
                                        0xFFFFFF00, 0xFF0080FF, 0xFF80FF00, 0xFFFF0080, 0xFF808080};
constexpr uint32_t kPageColours[5] = {0xFF3030C0, 0xFF30C030, 0xFFC03030, 0xFF30C0C0, 0xFFC030C0};

using Member = std::pair<std::string, std::vector<uint8_t>>;  // package name, file bytes

// A sound bank of `count` short tones (22050 Hz, `samples` long each), a semitone apart from `base`
// Hz: request i plays tone i.
std::vector<uint8_t> ToneBank(int count, double base, int samples);

// A music bank: a looping major arpeggio on `rootHz`, four quarter-second notes, as an ATRAC3
// stream the sound library's decoder slots play (request 0).
std::vector<uint8_t> MusicBank(double rootHz);

// The members koi-koi's engine part reads, and those of daifugo and reversi. The font of the
// placeholder labels must have been opened (tools::pictures::OpenFont).
std::vector<Member> KoikoiMembers();
std::vector<Member> CardMembers();

// Writes each member as a file under `dir` by its package name (folders made): false on a failed
// write.
bool WriteMembers(const std::vector<Member>& members, const std::string& dir);

}  // namespace table_members
