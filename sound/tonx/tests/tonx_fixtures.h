// Resource blocks for the tests, written with the TNXD writer.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tools/tnxd/tnxdwriter.h"

// Two waves (a looping SAS waveform with markers and surround entries, an ATRAC3 stream), one
// region set split at key 60, one sequence set and a name table; the body is 4096 bytes.
inline tnxd::Resource sampleResource() {
  tnxd::Resource r;
  tnxd::Wave sas;
  sas.name = "se_jump";
  sas.flags = 4;
  sas.kind = 3;
  sas.rate = 22050;
  sas.leftGain = 4096;
  sas.rightGain = 2048;
  sas.firstSample = 0;
  sas.endSample = 1000;
  sas.loopStart = 200;
  sas.loopEnd = 800;
  sas.waveSize = 1024;
  sas.voiceOffset[0] = 0;
  sas.markers = {{"m0", 100, 7}, {"m1", 500, 8}};
  sas.surround = {{1, -2, 3, -4, 5}};
  tnxd::Wave at3;
  at3.name = "bgm";
  at3.kind = 4;
  at3.channels = 2;
  at3.rate = 44100;
  at3.bitRate = 132;
  at3.streamSize = 2048;
  at3.endSample = 50000;
  at3.voiceOffset[0] = 1024;
  r.waves = {sas, at3};
  tnxd::Region lo;
  lo.name = "lo";
  lo.lowKey = 0;
  lo.highKey = 59;
  lo.wave = 0;
  lo.priority = 10;
  tnxd::Region hi = lo;
  hi.name = "hi";
  hi.lowKey = 60;
  hi.highKey = 127;
  hi.extra = 8;
  r.regionSets = {{lo, hi}};
  r.sequenceSets = {{{"seq_a", {1, 2, 3, 4}}, {"seq_b", {}}}};
  r.names = {{"c", tnxd::packWave(1)},
             {"a", tnxd::packWave(0)},
             {"b", tnxd::packRegion(0, 64)},
             {"s", tnxd::packSequence(0, 1)},
             {"x", 5u << 28}};
  r.body.assign(4096, 0x5a);
  return r;
}

// Offset of the payload of the chunk `id` in a written block, or 0.
inline size_t chunkPayload(const std::vector<uint8_t>& block, const char* id) {
  const uint32_t headerSize = block[8] | block[9] << 8 | block[10] << 16 | static_cast<uint32_t>(block[11]) << 24;
  for (size_t at = 16; at + 8 <= headerSize;) {
    const uint32_t size = block[at + 4] | block[at + 5] << 8 | block[at + 6] << 16 | static_cast<uint32_t>(block[at + 7]) << 24;
    if (std::memcmp(block.data() + at, id, 4) == 0) return at + 8;
    at += 8 + size;
  }
  return 0;
}

inline void poke32(std::vector<uint8_t>& block, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t peek32(const std::vector<uint8_t>& block, size_t at) {
  return block[at] | block[at + 1] << 8 | block[at + 2] << 16 | static_cast<uint32_t>(block[at + 3]) << 24;
}
