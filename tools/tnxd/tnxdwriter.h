// Writer of "TNXD" sound resource blocks: waves, region sets, sequence sets, per-wave markers and
// surround entries and the sorted name table, with the body in the same block or apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tnxd {

struct Marker {
  std::string name;
  uint32_t position = 0;
  uint32_t value = 0;
};

struct Surround {
  int8_t a = 0;
  int8_t b = 0;
  int16_t c = 0;
  int16_t d = 0;
  int16_t e = 0;
};

struct Wave {
  uint32_t flags = 0;  // bit 0: one voice per channel; bit 2: markers
  std::string name;
  int8_t kind = 3;     // 2 noise, 3 SAS waveform, 4 ATRAC3 stream
  int8_t channels = 1;
  uint32_t rate = 44100;
  uint32_t bitRate = 0;
  uint32_t streamSize = 0;
  int16_t leftGain = 4096;
  int16_t rightGain = 4096;
  int32_t firstSample = 0;
  int32_t endSample = 0;
  int32_t loopStart = -1;
  int32_t loopEnd = 0;
  uint32_t waveSize = 0;
  uint32_t voiceOffset[2] = {0, 0};
  std::vector<Marker> markers;
  std::vector<Surround> surround;
};

struct Region {
  uint32_t flags = 0;  // bit 0: volume and pan; bit 2: noise
  std::string name;
  uint32_t extra = 0;  // bytes appended after the 56 of the record
  int8_t priority = 0;
  int8_t group = 0;
  uint8_t stealMode = 0;
  uint8_t limit = 0;
  int8_t lowKey = 0;
  int8_t highKey = 127;
  uint8_t rootKey = 60;
  int8_t fineTune = 0;
  int16_t pitchFactor = 4096;
  int16_t volumeOrLeft = 4096;
  int16_t panOrRight = 4096;
  int16_t dry = 4096;
  int16_t wet = 0;
  uint32_t envelope1 = 0;
  uint32_t envelope2 = 0;
  uint8_t levelMode = 2;
  uint8_t passedOn = 0;
  uint8_t bendDown = 2;
  uint8_t bendUp = 2;
  uint32_t wave = 0;
};

struct Sequence {
  std::string name;
  std::vector<uint8_t> data;  // the record after its first two words
};

struct Name {
  std::string name;
  uint32_t packed;
};

uint32_t packRegion(uint32_t set, uint32_t key);
uint32_t packSequence(uint32_t set, uint32_t sequence);
uint32_t packWave(uint32_t wave);

struct Resource {
  std::vector<Wave> waves;
  std::vector<std::vector<Region>> regionSets;
  std::vector<std::vector<Sequence>> sequenceSets;
  std::vector<Name> names;  // sorted by the writer
  std::vector<uint8_t> body;
  bool inlineBody = true;   // the body follows the header in the same block
};

// The whole block; with inlineBody clear, only the header (its body size still counts the body).
std::vector<uint8_t> write(const Resource& resource);

}  // namespace tnxd
