// The movie file layout: a 2048-byte header (big-endian fields) followed by an MPEG program stream
// of 2048-byte packs. Header: "PSMF", four version digits, the stream offset and stream size, then
// at 0x50 the table size (bytes from 0x54), 16 bits 0, the tick rate (90000), 16 bits 0, the duration
// and the mux rate; at 0x80 the number of streams and from 0x82 one 16-byte entry each:
//   video: id 0xE0+n, 0, width (16 bits), height (16 bits)
//   audio: 0xBD, sub-stream id (0x00+n ATRAC3plus, 0x40+n 16-bit PCM), channels (16 bits),
//          sample rate (32 bits), frame bytes (16 bits)
// Audio data in private stream 1 begins each payload with the sub-stream id and three reserved bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::movie {

constexpr size_t kPackSize = 2048;
constexpr size_t kHeaderSize = 2048;
constexpr uint32_t kTickRate = 90000;
constexpr int kMaxWidth = 480;
constexpr int kMaxHeight = 272;
constexpr uint8_t kPcmSubstream = 0x40;
constexpr size_t kStreamTable = 0x82;
constexpr size_t kStreamEntry = 16;

struct StreamInfo {
  uint8_t id = 0;         // 0xE0.. video, 0xBD audio
  uint8_t substream = 0;  // audio: 0x00.. ATRAC3plus, 0x40.. PCM
  int width = 0, height = 0;
  int channels = 0, sampleRate = 0, frameBytes = 0;
  bool video() const { return id >= 0xE0 && id <= 0xEF; }
  bool pcm() const { return substream >= kPcmSubstream; }
};

struct MovieHeader {
  uint32_t streamOffset = 0;
  uint32_t streamSize = 0;
  uint32_t duration = 0;
  std::vector<StreamInfo> streams;
};

// Checks every field; false for anything out of range or inconsistent.
bool parseHeader(const uint8_t* data, size_t size, MovieHeader* out);

// One PES payload of a pack; stamps are -1 when absent.
struct Payload {
  uint8_t id = 0;
  uint8_t substream = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
  int64_t pts = -1, dts = -1;
};

struct Pack {
  std::vector<Payload> payloads;
  bool programEnd = false;  // the pack holds the program end code
};

// Splits one 2048-byte pack; false when a start code, length or marker is wrong.
bool parsePack(const uint8_t* data, Pack* out);

}  // namespace platform::movie
