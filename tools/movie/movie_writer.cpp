/*
 * Builds a whole movie file in memory and returns it, or an empty vector when a step fails.
 * Pictures go through FFmpeg's H.264 encoder and sound is cut into raw PCM blocks; both become
 * stamped units in one list. The list is sorted by stamp, and each unit is then split into
 * 2048-byte packs with its stamp in the first one. The file header is made last because it records
 * the size of the finished stream.
 */
#include "tools/movie/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <string>

namespace tools::movie {
namespace {

constexpr size_t kPack = 2048;
constexpr size_t kPackHeader = 14;
constexpr int kSampleRate = 44100;
constexpr int kBlockSamples = 2048;
// 25200 x 50 is 1,260,000 bytes a second; the same figure goes into each pack header and the file
// header.
constexpr uint32_t kMuxRate = 25200;  // in units of 50 bytes a second

// Big-endian, written in place: the vector must already reach past at + 1.
void put16(std::vector<uint8_t>& o, size_t at, uint32_t v) {
  o[at] = uint8_t(v >> 8);
  o[at + 1] = uint8_t(v);
}
void put32(std::vector<uint8_t>& o, size_t at, uint32_t v) {
  put16(o, at, v >> 16);
  put16(o, at + 2, v);
}

// ---- Pictures ---------------------------------------------------------------------------------

constexpr int kBitSize = 24, kBitStep = 28, kBitLeft = 8, kBitTop = 8;

// One encoder packet or one sound block. The stamp counts 90000 ticks a second, and the video flag
// picks the stream id and the stamp layout in packUnit.
struct Encoded {
  std::vector<uint8_t> bytes;
  int64_t stamp;
  bool video;
};

// Limited-range BT.601, the matrix the decoder side assumes.
void toYuv(const std::vector<uint8_t>& rgba, int w, int h, AVFrame* f) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      // 4096 is the black level 16 times 256, and 128 rounds. Black gives 4224 >> 8 = 16, white
      // 60324 >> 8 = 235.
      f->data[0][y * f->linesize[0] + x] = uint8_t((66 * p[0] + 129 * p[1] + 25 * p[2] + 128 + 4096) >> 8);
    }
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      // Each chroma sample averages a 2 x 2 block, k / 2 being its row and k % 2 its column. Odd
      // sizes would lose their last row or column, so writeMovie refuses them.
      int r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const uint8_t* p = &rgba[(size_t(y * 2 + k / 2) * w + x * 2 + k % 2) * 4];
        r += p[0], g += p[1], b += p[2];
      }
      r /= 4, g /= 4, b /= 4;
      // 32768 is the neutral level 128 times 256 and keeps the sum positive before the shift. The
      // three weights add up to zero, so any grey gives 128.
      f->data[1][y * f->linesize[1] + x] = uint8_t((-38 * r - 74 * g + 112 * b + 128 + 32768) >> 8);
      f->data[2][y * f->linesize[2] + x] = uint8_t((112 * r - 94 * g - 18 * b + 128 + 32768) >> 8);
    }
}

// Owns the three FFmpeg objects. The free calls accept null pointers, so an encoder whose open()
// stopped halfway is released in the same way.
struct Encoder {
  AVCodecContext* c = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  ~Encoder() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
  }
  bool open(int w, int h) {
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec || !(c = avcodec_alloc_context3(codec))) return false;
    c->width = w;
    c->height = h;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One unit of the time base is one picture, so a frame's pts is simply its number; 1001 /
    // 30000 of a second is the 3003 ticks of kPictureTicks.
    c->time_base = AVRational{1001, 30000};
    c->framerate = AVRational{30000, 1001};
    c->gop_size = 30;
    // Without B pictures the decoding order is the display order, which lets packUnit write one
    // stamp for both times.
    c->max_b_frames = 0;
    c->thread_count = 1;
    // The encoder's private options have to be set before avcodec_open2 reads them.
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "crf", "16", 0);
    av_opt_set(c->priv_data, "x264-params", "aud=1:bframes=0:threads=1:sync-lookahead=0:rc-lookahead=0", 0);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!frame || !packet || avcodec_open2(c, codec, nullptr) < 0) return false;
    // av_frame_get_buffer works out the plane sizes from the format, width and height, so they
    // come first.
    frame->format = c->pix_fmt;
    frame->width = w;
    frame->height = h;
    return av_frame_get_buffer(frame, 0) == 0;
  }
  // Sends a picture (null: the end) and collects the units that come out.
  bool send(AVFrame* f, std::vector<Encoded>& out, const MovieOptions& o) {
    if (avcodec_send_frame(c, f) < 0) return false;
    while (true) {
      const int r = avcodec_receive_packet(c, packet);
      // Both are normal ends: EAGAIN means the encoder wants another picture, EOF that it has been
      // drained after the null frame.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // The bytes are copied because the unref below gives up the packet's buffer. With firstStamp
      // 90000, picture 2 gets 90000 + 2 x 3003 = 96006.
      out.push_back({std::vector<uint8_t>(packet->data, packet->data + packet->size),
                     o.firstStamp + packet->pts * kPictureTicks, true});
      av_packet_unref(packet);
    }
  }
};

bool encodeVideo(const MovieOptions& o, const PictureSource& picture, std::vector<Encoded>& out) {
  Encoder e;
  if (!e.open(o.width, o.height)) return false;
  for (int n = 0; n < o.frames; ++n) {
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame
    // its own copy in that case, before toYuv overwrites it.
    if (av_frame_make_writable(e.frame) < 0) return false;
    const std::vector<uint8_t> rgba = picture(n);
    // toYuv indexes by width and height alone, so a buffer of another size must be turned away
    // here.
    if (rgba.size() != size_t(o.width) * o.height * 4) return false;
    toYuv(rgba, o.width, o.height, e.frame);
    e.frame->pts = n;
    if (!e.send(e.frame, out, o)) return false;
  }
  // Pictures the encoder still holds come out only when it is told that the input has ended.
  return e.send(nullptr, out, o);
}

bool encodeSound(const MovieOptions& o, const SoundSource& sound, std::vector<Encoded>& out) {
  const int64_t duration = int64_t(o.frames) * kPictureTicks;
  // Rounded up to whole blocks so that the sound covers the last picture. 90 pictures last 270270
  // ticks or 132432 samples, which takes 65 blocks.
  const int blocks = int((duration * kSampleRate / 90000 + kBlockSamples - 1) / kBlockSamples);
  const std::vector<int16_t> pcm = sound ? sound(blocks * kBlockSamples) : testSound(blocks * kBlockSamples);
  if (pcm.size() != size_t(blocks) * kBlockSamples * 2) return false;
  for (int b = 0; b < blocks; ++b) {
    Encoded e{std::vector<uint8_t>(kBlockSamples * 4), soundBlockStamp(o, b), false};
    for (int i = 0; i < kBlockSamples * 2; ++i) {
      // Samples are stored low byte first, whatever the host's byte order.
      const uint16_t v = uint16_t(pcm[size_t(b) * kBlockSamples * 2 + i]);
      e.bytes[size_t(i) * 2] = uint8_t(v);
      e.bytes[size_t(i) * 2 + 1] = uint8_t(v >> 8);
    }
    out.push_back(std::move(e));
  }
  return true;
}

// ---- Program stream ----------------------------------------------------------------------------

void packHeader(std::vector<uint8_t>& o) {
  // The clock reference is zero in every pack, its set bits being markers. The rate's 22 bits are
  // spread over three bytes with two marker bits at the end: 25200 becomes 01 89 C3.
  const uint8_t h[kPackHeader] = {0, 0, 1, 0xBA, 0x44, 0, 0x04, 0, 0x04, 0x01,
                                  uint8_t(kMuxRate >> 14), uint8_t(kMuxRate >> 6), uint8_t(kMuxRate << 2 | 3), 0xF8};
  o.insert(o.end(), h, h + kPackHeader);
}

// A 33-bit stamp goes into five bytes as 3, 15 and 15 bits, each group closed by a marker bit.
// Prefix 2 with 90000 gives 21 00 05 BF 21.
void stampBytes(std::vector<uint8_t>& o, uint8_t prefix, int64_t t) {
  o.push_back(uint8_t(prefix << 4 | (t >> 29 & 0x0E) | 1));
  o.push_back(uint8_t(t >> 22));
  o.push_back(uint8_t((t >> 14 & 0xFE) | 1));
  o.push_back(uint8_t(t >> 7));
  o.push_back(uint8_t((t << 1 & 0xFE) | 1));
}

// The total includes the six bytes of start code and length, so it must be at least 6 or the
// subtraction wraps.
void padding(std::vector<uint8_t>& o, size_t total) {
  o.insert(o.end(), {0, 0, 1, 0xBE, uint8_t((total - 6) >> 8), uint8_t(total - 6)});
  o.insert(o.end(), total - 6, 0xFF);
}

// One unit as packs: the first PES carries the stamps, each pack is filled up with padding.
void packUnit(std::vector<uint8_t>& o, const Encoded& u) {
  size_t done = 0;
  bool first = true;
  while (done < u.bytes.size()) {
    const size_t stamps = first ? (u.video ? 10 : 5) : 0;
    const size_t prefix = u.video ? 0 : 4;
    const size_t overhead = 9 + stamps + prefix;
    // A video unit's first pack has room for 2015 bytes and its later ones for 2025; for sound it
    // is 2016 and 2021.
    const size_t room = kPack - kPackHeader - overhead;
    const size_t chunk = std::min(room, u.bytes.size() - done);
    size_t left = room - chunk;
    // A padding packet needs six bytes for its own head. A smaller gap is filled inside the PES
    // header instead: 3 bytes left become 3 stuffing bytes, while 40 become a padding packet of
    // 40.
    const size_t stuffing = left < 6 ? left : 0;
    left -= stuffing;
    packHeader(o);
    // Counts what follows the length field, beginning with the two flag bytes and the
    // header-length byte.
    const size_t length = 3 + stamps + stuffing + prefix + chunk;
    o.insert(o.end(), {0, 0, 1, uint8_t(u.video ? 0xE0 : 0xBD), uint8_t(length >> 8), uint8_t(length), 0x80,
                       uint8_t(!first ? 0 : u.video ? 0xC0 : 0x80), uint8_t(stamps + stuffing)});
    // Prefix 3 announces a presentation stamp with a decoding stamp behind it, prefix 2 a
    // presentation stamp alone. They must agree with the flags 0xC0 and 0x80 above.
    if (first) stampBytes(o, u.video ? 3 : 2, u.stamp);
    if (first && u.video) stampBytes(o, 1, u.stamp);
    o.insert(o.end(), stuffing, 0xFF);
    // The 0x40 is the same sub-stream number that header() records at 0x93; these four bytes are
    // the prefix counted above.
    if (!u.video) o.insert(o.end(), {0x40, 0, 0, 0});
    o.insert(o.end(), u.bytes.begin() + long(done), u.bytes.begin() + long(done + chunk));
    if (left) padding(o, left);
    done += chunk;
    first = false;
  }
}

std::vector<uint8_t> header(const MovieOptions& o, size_t streamSize) {
  std::vector<uint8_t> h(kPack, 0);
  std::memcpy(h.data(), "PSMF0015", 8);
  const int streams = o.sound ? 2 : 1;
  put32(h, 8, kPack);
  put32(h, 12, uint32_t(streamSize));
  // The length from 0x54 to the end of the stream entries, which take 16 bytes each from 0x82: 62
  // with one stream, 78 with two.
  put32(h, 0x50, uint32_t(0x82 + 16 * streams - 0x54));
  put32(h, 0x56, 90000);
  put32(h, 0x5C, uint32_t(o.frames * kPictureTicks));
  put32(h, 0x60, kMuxRate);
  put16(h, 0x80, uint32_t(streams));
  h[0x82] = 0xE0;
  put16(h, 0x84, uint32_t(o.width));
  put16(h, 0x86, uint32_t(o.height));
  if (o.sound) {
    h[0x92] = 0xBD;
    h[0x93] = 0x40;
    put16(h, 0x94, 2);
    put32(h, 0x96, kSampleRate);
    put16(h, 0x9A, kBlockSamples * 4);
  }
  return h;
}

}  // namespace

int64_t soundBlockStamp(const MovieOptions& o, int block) {
  // Worked out from the block number rather than by adding a rounded step, so the error does not
  // grow: block 1 is at 4179 ticks and block 2 at 8359, not 8358.
  return o.firstStamp + int64_t(block) * kBlockSamples * 90000 / kSampleRate;
}

std::vector<uint8_t> testPicture(int n, int width, int height) {
  std::vector<uint8_t> p(size_t(width) * height * 4);
  // The square moves 5 pixels a picture and wraps before the right edge; the max keeps the divisor
  // positive for pictures of 48 pixels or narrower.
  const int sx = (n * 5) % std::max(1, width - 48), sy = height / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* q = &p[(size_t(y) * width + x) * 4];
      const bool square = x >= sx && x < sx + 48 && y >= sy && y < sy + 48;
      q[0] = square ? 240 : uint8_t(x * 255 / width);
      q[1] = square ? 220 : uint8_t(y * 255 / height);
      q[2] = square ? 40 : 128;
      q[3] = 255;
      // Drawn over the gradient and the square, highest bit at the left: 5 whitens the sixth and
      // eighth blocks. Only the low eight bits show, so 256 looks like 0.
      for (int bit = 0; bit < 8; ++bit) {
        const int bx = kBitLeft + bit * kBitStep;
        if (x >= bx && x < bx + kBitSize && y >= kBitTop && y < kBitTop + kBitSize)
          q[0] = q[1] = q[2] = (n >> (7 - bit) & 1) ? 255 : 0;
      }
    }
  return p;
}

int readFrameNumber(const uint8_t* rgba, int strideBytes) {
  int n = 0;
  for (int bit = 0; bit < 8; ++bit) {
    // Samples the middle of each block, at row 20 and columns 20, 48, 76 and so on, away from
    // edges that lossy encoding blurs.
    const uint8_t* q = rgba + size_t(kBitTop + kBitSize / 2) * strideBytes + (kBitLeft + bit * kBitStep + kBitSize / 2) * 4;
    n = n << 1 | (q[1] > 128 ? 1 : 0);
  }
  return n;
}

std::vector<int16_t> testSound(int samples) {
  std::vector<int16_t> s(size_t(samples) * 2);
  // The fixed seed makes each run give the same samples.
  uint32_t x = 2024;
  for (size_t i = 0; i < s.size(); ++i) {
    x = x * 1103515245u + 12345u;
    // A sawtooth of 100 samples from -30000 to 29400, equal in both channels, plus noise of 0 to
    // 255 that is drawn for each value; the highest sum, 29655, still fits 16 bits.
    s[i] = int16_t((i / 2 % 100) * 600 - 30000 + int(x >> 24));
  }
  return s;
}

std::vector<uint8_t> writeTestMovie(const MovieOptions& o) {
  return writeMovie(o, [&o](int n) { return testPicture(n, o.width, o.height); });
}

std::vector<uint8_t> writeMovie(const MovieOptions& o, const PictureSource& picture, const SoundSource& sound) {
  std::vector<Encoded> units;
  // The console's movie size limits; even sizes for the 4:2:0 pictures.
  if (o.width < 2 || o.width > 480 || o.height < 2 || o.height > 272 || o.width % 2 || o.height % 2 ||
      o.frames <= 0 || o.frames > 100000 || !encodeVideo(o, picture, units))
    return {};
  if (o.sound && !encodeSound(o, sound, units)) return {};
  // Stability matters where stamps are equal: the first picture and the first sound block share
  // firstStamp, and the picture stays ahead because video was appended first.
  std::stable_sort(units.begin(), units.end(), [](const Encoded& a, const Encoded& b) { return a.stamp < b.stamp; });
  std::vector<uint8_t> stream;
  for (const Encoded& u : units) packUnit(stream, u);
  packHeader(stream);
  // The closing pack is full too: 14 bytes of header, 2030 of padding and the 4-byte end code make
  // 2048.
  padding(stream, kPack - kPackHeader - 4);
  stream.insert(stream.end(), {0, 0, 1, 0xB9});
  std::vector<uint8_t> file = header(o, stream.size());
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

}  // namespace tools::movie
