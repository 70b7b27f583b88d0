// The movie header and pack readers: every field of a header from the writer, damaged one at a
// time, is refused; packs split into their payloads with stamps.
#include "platform/movie/psmf.h"

#include <gtest/gtest.h>

#include <functional>

#include "tools/movie/movie_writer.h"

namespace {

using platform::movie::MovieHeader;
using platform::movie::Pack;

// Builds one four-frame movie with sound through the writer and holds the header and pack readers
// to it. The movie is made on first use and shared by the tests, so a test copies the part it
// damages and leaves the original alone. Intact bytes must read back with the writer's values, and
// a changed copy must be refused.
const std::vector<uint8_t>& soundMovie() {
  static const std::vector<uint8_t> file = tools::movie::writeTestMovie({.frames = 4, .sound = true});
  return file;
}

TEST(Psmf, HeaderFromTheWriterReadsBack) {
  const std::vector<uint8_t>& file = soundMovie();
  MovieHeader h;
  // The header fills exactly one block of 2048 bytes: the same bytes with a length of 2047 are
  // refused at the end of this test.
  ASSERT_TRUE(platform::movie::parseHeader(file.data(), 2048, &h));
  EXPECT_EQ(h.streamOffset, 2048u);
  EXPECT_EQ(h.streamSize, file.size() - 2048);
  EXPECT_EQ(h.duration, 4u * 3003);
  ASSERT_EQ(h.streams.size(), 2u);
  EXPECT_TRUE(h.streams[0].video());
  EXPECT_EQ(h.streams[0].width, 480);
  EXPECT_EQ(h.streams[0].height, 272);
  EXPECT_TRUE(h.streams[1].pcm());
  EXPECT_EQ(h.streams[1].frameBytes, 8192);
  EXPECT_FALSE(platform::movie::parseHeader(file.data(), 2047, &h));
}

TEST(Psmf, EveryDamagedHeaderFieldIsRefused) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Numbers in the header are big-endian, and the stream entries lie 16 bytes apart, the first at
  // 0x82 and the second at 0x92. The offset 2048 is 0x0800, so 0x04 in byte 10 makes it 1024;
  // width bytes 0x01 0xF0 give 496, just past 480.
  const Case cases[] = {
      {"magic", [](auto& h) { h[1] = 'X'; }},
      {"version", [](auto& h) { h[6] = 'a'; }},
      {"offset below the header", [](auto& h) { h[10] = 0x04; }},
      {"offset not a pack", [](auto& h) { h[11] = 0x01; }},
      {"size not whole packs", [](auto& h) { h[15] = 0x10; }},
      {"size zero", [](auto& h) { h[12] = h[13] = h[14] = h[15] = 0; }},
      {"size beyond 2 GB", [](auto& h) { h[12] = 0x80; }},
      {"table size", [](auto& h) { h[0x53] += 16; }},
      {"tick rate", [](auto& h) { h[0x59] ^= 1; }},
      {"reserved word", [](auto& h) { h[0x55] = 1; }},
      {"no streams", [](auto& h) { h[0x81] = 0; }},
      {"too many streams", [](auto& h) { h[0x80] = 0x7F; }},
      {"unknown stream id", [](auto& h) { h[0x82] = 0xC0; }},
      {"video sub-stream", [](auto& h) { h[0x83] = 1; }},
      {"width zero", [](auto& h) { h[0x84] = h[0x85] = 0; }},
      {"width beyond 480", [](auto& h) { h[0x84] = 0x01, h[0x85] = 0xF0; }},
      {"height beyond 272", [](auto& h) { h[0x86] = 0x01, h[0x87] = 0x20; }},
      {"odd height", [](auto& h) { h[0x87] = 0x11; }},
      {"audio sub-stream", [](auto& h) { h[0x93] = 0x20; }},
      {"channels", [](auto& h) { h[0x95] = 3; }},
      {"sample rate", [](auto& h) { h[0x99] ^= 1; }},
      {"PCM frame bytes", [](auto& h) { h[0x9B] = 1; }},
      {"ATRAC frame bytes", [](auto& h) { h[0x93] = 0, h[0x9A] = 0x40; }},
      {"twice the same stream", [](auto& h) { h[0x92] = 0xE0, h[0x93] = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy per case, so that one damage cannot hide behind another.
    std::vector<uint8_t> h(soundMovie().begin(), soundMovie().begin() + 2048);
    c.damage(h);
    MovieHeader out;
    EXPECT_FALSE(platform::movie::parseHeader(h.data(), h.size(), &out));
  }
}

TEST(Psmf, PacksSplitIntoPayloadsWithStamps) {
  const std::vector<uint8_t>& file = soundMovie();
  Pack pack;
  ASSERT_TRUE(platform::movie::parsePack(file.data() + 2048, &pack));
  ASSERT_EQ(pack.payloads.size(), 1u);
  EXPECT_EQ(pack.payloads[0].id, 0xE0);
  EXPECT_EQ(pack.payloads[0].pts, 90000);
  EXPECT_EQ(pack.payloads[0].dts, 90000);
  EXPECT_FALSE(pack.programEnd);
  ASSERT_TRUE(platform::movie::parsePack(file.data() + file.size() - 2048, &pack));
  EXPECT_TRUE(pack.programEnd);
  // The same Pack held a payload after the first call, so this also shows that parsing clears old
  // results.
  EXPECT_TRUE(pack.payloads.empty());
  // Damaged marker bits, stamp flags, lengths and start codes of the pack header and its PES.
  struct Damage {
    size_t at;
    uint8_t flip;
  };
  // The flips are XORed into an intact pack. Flipping 0x08 in byte 18, the high byte of the PES
  // length, adds 2048 and so runs the payload past the pack's end.
  for (Damage d : {Damage{4, 0x40}, Damage{4, 0x04}, Damage{6, 0x04}, Damage{8, 0x04}, Damage{9, 0x01},
                   Damage{12, 0x01}, Damage{14, 0x01}, Damage{18, 0x08}, Damage{20, 0x40}, Damage{21, 0x80},
                   Damage{23, 0x01}, Damage{23, 0x10}, Damage{30, 0x01}}) {
    SCOPED_TRACE(d.at);
    std::vector<uint8_t> p(file.begin() + 2048, file.begin() + 4096);
    p[d.at] ^= d.flip;
    EXPECT_FALSE(platform::movie::parsePack(p.data(), &pack));
  }
}

}  // namespace
