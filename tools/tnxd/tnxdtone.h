// Placeholder sounds for the demo disc: tones mixed into 16-bit samples and written as one-wave TNXD
// banks of 44,100 Hz ADPCM for the SAS core, or as an ATRAC3 stream bank for music, so every
// generator's cues and tunes come out the same way.
#pragma once

#include <cstdint>
#include <vector>

namespace tnxd {

constexpr int kToneRate = 44100;  // samples a second

// Mixes into `pcm` (grown as needed) a tone from sample `at` lasting `samples` samples, with a short
// attack and a linear fall to `tail` of its level by its end.
void addTone(std::vector<std::int16_t>& pcm, int at, int samples, double hz, double amplitude, double tail);

// Four notes of a major arpeggio on `rootHz`, a quarter second each.
std::vector<std::int16_t> arpeggio(double rootHz);

// A bank of one wave holding `pcm`, padded with silence to whole ADPCM blocks so that a loop (the
// whole wave, when `loop`) closes on a block boundary.
std::vector<std::uint8_t> writeToneBank(std::vector<std::int16_t> pcm, bool loop);

// A bank of one ATRAC3 stream wave (kind 4) holding `pcm` in its body, which the ATRAC3 slots of
// the sound library decode. With no ATRAC3 encoder at hand the stream is a 16-bit PCM WAVE file,
// which the platform's decoder plays as it plays ATRAC3 data; a loop over the whole wave is kept in
// its sample chunk.
std::vector<std::uint8_t> writeStreamBank(const std::vector<std::int16_t>& pcm, bool loop);

// The 44,100 Hz mono WAVE file of `pcm` in whole ATRAC3 frames (padded with silence), with a
// sample chunk looping the samples of `pcm` when `loop`.
std::vector<std::uint8_t> waveFile(const std::vector<std::int16_t>& pcm, bool loop);

}  // namespace tnxd
