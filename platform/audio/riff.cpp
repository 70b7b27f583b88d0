/*
 * Walks the chunks of a RIFF WAVE header in file order and collects format, sample count and loop
 * in a local record, which reaches the caller only when a data chunk turns up after a format
 * chunk. parseRiffWave does the bounds checks and the chunk helpers rely on them. A failed parse
 * leaves the caller's record untouched.
 */
#include "platform/audio/riff.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/errors.h"
#include "platform/audio/mixer.h"

namespace platform::audio {
namespace {

constexpr uint16_t kFormatPcm = 0x0001;
constexpr uint16_t kFormatAtrac3 = 0x0270;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint8_t kAtrac3PlusGuid[16] = {0xBF, 0xAA, 0x23, 0xE9, 0x58, 0xCB, 0x71, 0x44,
                                         0xA1, 0x19, 0xFF, 0xFA, 0x01, 0xE4, 0xCE, 0x62};

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

int parseFormat(const uint8_t* p, uint32_t size, RiffWave* w) {
  if (size < 16) return sce::kErrorAtracUnknownFormat;
  const uint16_t tag = le16(p);
  w->channels = le16(p + 2);
  w->sampleRate = int(le32(p + 4));
  w->blockAlign = le16(p + 12);
  const int bits = le16(p + 14);
  // The stored extension length is cut to what the chunk holds: a 40-byte chunk gives at most 22,
  // a 16-byte one gives 0.
  const uint32_t extension = size >= 18 ? std::min<uint32_t>(le16(p + 16), size - 18) : 0;
  if (tag == kFormatPcm) {
    w->codec = kCodecPcm;
    if (bits != 16 || w->blockAlign != w->channels * 2) return sce::kErrorAtracBadCodecParams;
  } else if (tag == kFormatAtrac3) {
    w->codec = kCodecAtrac3;
    w->extradata.assign(p + 18, p + 18 + extension);
  } else if (tag == kFormatExtensible && extension >= 22 && std::memcmp(p + 24, kAtrac3PlusGuid, 16) == 0) {
    // The identifier ends at byte 39, the last of the 22 extension bytes required above; the rest
    // of the extension is for the decoder.
    w->codec = kCodecAtrac3Plus;
    w->extradata.assign(p + 40, p + 18 + extension);
  } else {
    return sce::kErrorAtracUnknownFormat;
  }
  if (w->channels < 1 || w->channels > 2 || w->sampleRate != kSampleRate || w->blockAlign <= 0)
    return sce::kErrorAtracBadCodecParams;
  return 0;
}

void parseLoop(const uint8_t* p, uint32_t size, RiffWave* w) {
  if (size < 36 + 24 || le32(p + 28) == 0) return;
  const uint32_t start = le32(p + 36 + 8);
  const uint32_t end = le32(p + 36 + 12);
  // A reversed loop is dropped without an error. Equal bounds pass: the end is inclusive, so that
  // is one sample.
  if (start <= end) {
    w->loopStart = start;
    w->loopEnd = end;
  }
}

}  // namespace

int parseRiffWave(const uint8_t* data, uint32_t available, RiffWave* out) {
  RiffWave w;
  if (available < 12) return sce::kErrorAtracSizeTooSmall;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return sce::kErrorAtracUnknownFormat;
  // Added in 64 bits, since a size field of 0xFFFFFFFF plus 8 would wrap to 7 in 32.
  const uint64_t fileSize = uint64_t(le32(data + 4)) + 8;
  if (fileSize < 12 || fileSize > 0xFFFFFFFFu) return sce::kErrorAtracUnknownFormat;
  w.fileSize = uint32_t(fileSize);
  bool haveFormat = false;
  uint64_t offset = 12;
  for (;;) {
    if (offset + 8 > fileSize) return sce::kErrorAtracUnknownFormat;  // no data chunk
    // Tested after the file size, so a malformed layout is never reported as merely cut off.
    if (offset + 8 > available) return sce::kErrorAtracSizeTooSmall;
    const uint8_t* chunk = data + offset;
    const uint32_t size = le32(chunk + 4);
    const uint64_t body = offset + 8;
    if (body + size > fileSize) return sce::kErrorAtracUnknownFormat;  // the header lies
    if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return sce::kErrorAtracUnknownFormat;
      w.dataOffset = uint32_t(body);
      // Returning before the check below lets the header parse while the samples are still to
      // come.
      w.dataSize = size;
      *out = std::move(w);
      return 0;
    }
    if (body + size > available) return sce::kErrorAtracSizeTooSmall;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (int error = parseFormat(chunk + 8, size, &w)) return error;
      haveFormat = true;
    } else if (std::memcmp(chunk, "fact", 4) == 0 && size >= 4) {
      w.factSamples = le32(chunk + 8);
    } else if (std::memcmp(chunk, "smpl", 4) == 0) {
      parseLoop(chunk + 8, size, &w);
    }
    // Chunks start at even offsets, so a body of 5 bytes advances by 6.
    offset = body + size + (size & 1);
  }
}

}  // namespace platform::audio
