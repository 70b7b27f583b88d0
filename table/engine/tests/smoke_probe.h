// Screen probes of the table engine's test modules: what the display shows now, counts of pixels
// near a colour, the loading letters, and one log line per check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace smoke {

using Image = std::vector<uint8_t>;  // 480 x 272 RGBA

// The frame the display shows now.
Image Shown();
// Pixels in the rectangle within 40 (sum of channel differences) of the ABGR colour.
int Count(const Image& shot, int x, int y, int w, int h, uint32_t abgr);
// Loading letters whose middle (the half that every phase covers) shows mostly its glyph colour.
int LettersSeen(const Image& shot);
// Logs "<module>: <what> ok" or "... FAILED"; returns 1 on failure.
int Check(const char* module, bool ok, const std::string& what);
// Writes the image as a PNG in the host folder.
void Save(const Image& shot, const std::string& name);

}  // namespace smoke
