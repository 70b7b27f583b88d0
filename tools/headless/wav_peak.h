// Reading a headless run's --audio-out recording, for the checkers that hear a module's sounds.
#pragma once

#include <string>

namespace headless {

// The loudest sample in the tenth of a second after a vertical blank count (59.94 a second) of a
// 16-bit WAV file with a 44-byte header; -1 when the file cannot be read.
int PeakAfter(const std::string& wavPath, int vcount);

}  // namespace headless
