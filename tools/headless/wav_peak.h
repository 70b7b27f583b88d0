// Reading a headless run's --audio-out recording, for the checkers that hear a module's sounds.
#pragma once

#include <string>
#include <vector>

namespace headless {

// The loudest sample in the tenth of a second after a vertical blank count (59.94 a second) of a
// 16-bit WAV file with a 44-byte header; -1 when the file cannot be read.
int PeakAfter(const std::string& wavPath, int vcount);
// The amplitude of a sine of the given frequency in the same tenth of a second (first channel),
// so that a tone can be told apart from music playing under it; -1 when the file cannot be read.
int ToneAfter(const std::string& wavPath, int vcount, double hertz);
// The notes heard from vertical blank `from` to `to`: in each tenth of a second the loudest of the
// candidate pitches (none when all stay below `floor`), repeats merged into one; so a tune comes
// out as its notes in order.
std::vector<int> NotesHeard(const std::string& wavPath, int from, int to, const std::vector<int>& hertz, int floor);
// Samples of the whole recording (every channel) louder than `level`; 0 when it cannot be read.
int LoudSamples(const std::string& wavPath, int level);

}  // namespace headless
