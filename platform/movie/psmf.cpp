/*
 * Turns the raw bytes of a movie file into checked records without copying stream data.
 * parseHeader reads the 2048-byte header and passes each table entry through parseStream;
 * parsePack walks the packets of one pack and hands video and private stream 1 packets to
 * parsePes, which takes the time stamps out through stamp. A Payload points into the pack it came
 * from, so it is usable only while the caller keeps those bytes. The first bad field ends the
 * parse with false, and the output may then be partly filled.
 */
#include "platform/movie/psmf.h"

#include <cstring>

namespace platform::movie {
namespace {

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }

bool digits(const uint8_t* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// Accepts even picture sizes up to 480x272. A PCM entry must state exactly one block: 2048 * 2 * 2
// = 8192 bytes in stereo, 4096 in mono.
bool parseStream(const uint8_t* e, StreamInfo* s) {
  s->id = e[0];
  s->substream = e[1];
  if (s->video()) {
    s->width = int(be16(e + 2));
    s->height = int(be16(e + 4));
    return e[1] == 0 && s->width > 0 && s->height > 0 && s->width <= kMaxWidth && s->height <= kMaxHeight &&
           s->width % 2 == 0 && s->height % 2 == 0;
  }
  if (s->id != 0xBD) return false;
  s->channels = int(be16(e + 2));
  s->sampleRate = int(be32(e + 4));
  s->frameBytes = int(be16(e + 8));
  if (s->channels < 1 || s->channels > 2 || s->sampleRate != 44100) return false;
  if (s->substream >= kPcmSubstream && s->substream < kPcmSubstream + 16)
    return s->frameBytes == 2048 * 2 * s->channels;
  // ATRAC3plus: an 8-byte frame header and at most 8192 bytes in all.
  return s->substream < 16 && s->frameBytes > 16 && s->frameBytes <= 8192 && s->frameBytes % 8 == 0;
}

// A 5-byte time stamp with its marker bits, after the 4-bit prefix.
bool stamp(const uint8_t* p, uint8_t prefix, int64_t* out) {
  // The 33 bits lie as 3 + 15 + 15, each group closed by a marker bit. With prefix 2, bytes 21 00
  // 05 BF 21 give 0, 2 and 24464: 2 * 32768 + 24464 = 90000.
  if ((p[0] >> 4) != prefix || !(p[0] & 1) || !(p[2] & 1) || !(p[4] & 1)) return false;
  *out = int64_t(p[0] >> 1 & 7) << 30 | int64_t(be16(p + 1) >> 1) << 15 | int64_t(be16(p + 3) >> 1);
  return true;
}

// The PES header of a video or audio packet at p (length bytes after the 6-byte start).
bool parsePes(const uint8_t* p, size_t length, Payload* out) {
  if (length < 3 || (p[6] & 0xC0) != 0x80) return false;
  const int flags = p[7] >> 6;
  const size_t headerBytes = p[8];
  // Flags of 1 would mean a DTS without a PTS, which MPEG forbids.
  if (flags == 1 || 3 + headerBytes > length) return false;
  if (flags >= 2 && (headerBytes < 5 || !stamp(p + 9, flags == 3 ? 3 : 2, &out->pts))) return false;
  if (flags == 3 && (headerBytes < 10 || !stamp(p + 14, 1, &out->dts))) return false;
  out->id = p[3];
  out->data = p + 9 + headerBytes;
  out->size = length - 3 - headerBytes;
  if (out->id == 0xBD) {
    // Keeps the unsigned size from wrapping in the subtraction below.
    if (out->size < 4) return false;
    out->substream = out->data[0];
    out->data += 4;
    out->size -= 4;
  }
  return true;
}

}  // namespace

bool parseHeader(const uint8_t* d, size_t size, MovieHeader* out) {
  *out = MovieHeader{};
  if (size < kHeaderSize || std::memcmp(d, "PSMF", 4) != 0 || !digits(d + 4, 4)) return false;
  out->streamOffset = be32(d + 8);
  out->streamSize = be32(d + 12);
  if (out->streamOffset < kHeaderSize || out->streamOffset % kPackSize != 0) return false;
  // The limit is the largest multiple of 2048 that fits a signed 32-bit int.
  if (out->streamSize == 0 || out->streamSize % kPackSize != 0 || out->streamSize > 0x7FFFF800u) return false;
  const uint32_t table = be32(d + 0x50);
  if (be16(d + 0x54) != 0 || be32(d + 0x56) != kTickRate || be16(d + 0x5A) != 0) return false;
  out->duration = be32(d + 0x5C);
  const size_t count = be16(d + 0x80);
  if (count == 0 || kStreamTable + count * kStreamEntry > kHeaderSize) return false;
  // For one stream the table size must be 0x82 + 16 - 0x54 = 62.
  if (table != kStreamTable + count * kStreamEntry - 0x54) return false;
  for (size_t i = 0; i < count; ++i) {
    StreamInfo s;
    if (!parseStream(d + kStreamTable + i * kStreamEntry, &s)) return false;
    for (const StreamInfo& other : out->streams)
      if (other.id == s.id && other.substream == s.substream) return false;
    out->streams.push_back(s);
  }
  return true;
}

bool parsePack(const uint8_t* d, Pack* out) {
  out->payloads.clear();
  out->programEnd = false;
  // MPEG-2 pack header: start code, '01' marker bits, stuffing length in the last byte.
  if (be32(d) != 0x000001BA || (d[4] & 0xC4) != 0x44 || !(d[6] & 4) || !(d[8] & 4) || !(d[9] & 1) ||
      (d[12] & 3) != 3)
    return false;
  size_t pos = 14 + (d[13] & 7);
  while (pos < kPackSize) {
    if (pos + 4 > kPackSize || be32(d + pos) >> 8 != 1) return false;
    const uint8_t id = d[pos + 3];
    if (id == 0xB9) {
      out->programEnd = true;
      return true;
    }
    // Ids below 0xBB have no length field to skip by, so a second pack header inside the pack is
    // refused here.
    if (id < 0xBB || pos + 6 > kPackSize) return false;
    const size_t length = be16(d + pos + 4);
    // A packet may end exactly at the pack's end: from 14, a length of 2028 gives 14 + 6 + 2028 =
    // 2048.
    if (pos + 6 + length > kPackSize) return false;
    if ((id >= 0xE0 && id <= 0xEF) || id == 0xBD) {
      Payload p;
      if (!parsePes(d + pos, length, &p)) return false;
      out->payloads.push_back(p);
    }
    pos += 6 + length;  // system header, padding, other streams: skipped
  }
  return true;
}

}  // namespace platform::movie
