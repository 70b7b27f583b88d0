// ADPCM decoding against FFmpeg's decoder of the same family, and the loop and end flags.
#include "platform/audio/adpcm.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/tests/audio_test_support.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

namespace pa = platform::audio::adpcm;
using audio_test::append;
using audio_test::flatBlock;

std::vector<int16_t> ffmpegDecode(const std::vector<uint8_t>& data) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_PSX);
  EXPECT_NE(codec, nullptr);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->sample_rate = 44100;
  av_channel_layout_default(&context->ch_layout, 1);
  context->block_align = 16;
  EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  av_new_packet(packet, int(data.size()));
  std::memcpy(packet->data, data.data(), data.size());
  AVFrame* frame = av_frame_alloc();
  std::vector<int16_t> out;
  if (avcodec_send_packet(context, packet) == 0) {
    while (avcodec_receive_frame(context, frame) == 0) {
      const int16_t* s = reinterpret_cast<const int16_t*>(frame->extended_data[0]);
      out.insert(out.end(), s, s + frame->nb_samples);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return out;
}

std::vector<int16_t> ourDecode(const std::vector<uint8_t>& data) {
  std::vector<int16_t> out;
  pa::History h;
  for (size_t b = 0; b + 16 <= data.size(); b += 16) {
    int16_t block[28];
    pa::decodeBlock(&data[b], h, block);
    out.insert(out.end(), block, block + 28);
  }
  return out;
}

// FFmpeg divides the prediction rounding toward zero and keeps unsaturated history, the console
// rounds down and saturates: the two agree while every prediction is non-negative and nothing
// saturates, which this checks of a fixture before comparing.
bool formatsAgree(const std::vector<uint8_t>& data) {
  static constexpr int k[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};
  int s1 = 0, s2 = 0;
  for (size_t b = 0; b + 16 <= data.size(); b += 16) {
    const int shift = data[b] & 15, filter = data[b] >> 4;
    for (int i = 0; i < 28; ++i) {
      const int byte = data[b + 2 + i / 2];
      int v = (i & 1) ? byte >> 4 : byte & 15;
      v = v >= 8 ? v - 16 : v;
      const int prediction = s1 * k[filter][0] + s2 * k[filter][1];
      const int s = ((v * 4096) >> shift) + prediction / 64;
      if (prediction < 0 || s < -32768 || s > 32767) return false;
      s2 = s1;
      s1 = s;
    }
  }
  return true;
}

// Six blocks of one filter and shift that encode a positive signal around `level`.
std::vector<uint8_t> fixture(int filter, int shift, double level, double swing) {
  int h1 = 0, h2 = 0;
  std::vector<uint8_t> data;
  for (int b = 0; b < 6; ++b) {
    int16_t pcm[28];
    for (int i = 0; i < 28; ++i) pcm[i] = int16_t(level + swing * std::sin((b * 28 + i) / 23.0));
    append(data, tools::adpcm::encodeBlock(pcm, filter, shift, 0, &h1, &h2));
  }
  return data;
}

TEST(Adpcm, EveryFilterAndShiftDecodesAsFfmpegDoes) {
  for (int filter = 0; filter < 5; ++filter) {
    for (int shift = 0; shift <= 12; ++shift) {
      // The first of a few positive signals on which the two formats agree.
      std::vector<uint8_t> data;
      for (double level : {9000.0, 16000.0, 20000.0, 24000.0}) {
        for (double swing : {6000.0, 1500.0, 0.0}) {
          if (data.empty() && formatsAgree(fixture(filter, shift, level, swing))) data = fixture(filter, shift, level, swing);
        }
      }
      ASSERT_FALSE(data.empty()) << "no agreeing fixture for filter " << filter << " shift " << shift;
      EXPECT_EQ(ourDecode(data), ffmpegDecode(data)) << "filter " << filter << " shift " << shift;
    }
  }
}

TEST(Adpcm, NegativePredictionsRoundDownAndSamplesSaturate) {
  // Filter 1 after a sample of -1000: prediction -1000 * 60 / 64 = -937.5, rounded down to -938.
  pa::History h{-1000, 0};
  EXPECT_EQ(pa::decodeSample(0, 12, 1, h), -938);
  // The largest value at shift 0 on top of a large prediction saturates, and the history keeps
  // the saturated sample.
  pa::History full{32000, 0};
  EXPECT_EQ(pa::decodeSample(7, 0, 1, full), 32767);
  EXPECT_EQ(full.s1, 32767);
  pa::History low{-32000, 0};
  EXPECT_EQ(pa::decodeSample(-8, 0, 1, low), -32768);
}

std::vector<int> play(const std::vector<uint8_t>& data, bool loop, size_t limit = 28 * 20) {
  pa::Stream stream;
  stream.start(data.data(), uint32_t(data.size()), loop);
  std::vector<int> blocks;  // the value of every 28th sample: which block played
  int16_t s;
  for (size_t i = 0; i < limit && stream.next(&s); ++i)
    if (i % 28 == 0) blocks.push_back(s);
  return blocks;
}

TEST(Adpcm, LoopFlagsAndEndOfData) {
  struct Case {
    const char* name;
    std::vector<uint8_t> flags;
    bool loop;
    std::vector<int> blocks;
  };
  const Case cases[] = {
      {"loop start and loop end with repeat", {0, 6, 0, 3}, true, {1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2}},
      {"repeat without looping allowed ends", {0, 6, 0, 3}, false, {1, 2, 3, 4}},
      {"loop end without repeat ends", {0, 4, 1, 0}, true, {1, 2, 3}},
      {"end-of-data block is not played", {0, 0, 7, 0}, true, {1, 2}},
      {"no flags: the size ends it", {0, 0, 0, 0}, true, {1, 2, 3, 4}},
      {"repeat before any loop start ends", {0, 0, 3, 0}, true, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data;
    for (size_t b = 0; b < c.flags.size(); ++b) append(data, flatBlock(int(b) + 1, c.flags[b]));
    EXPECT_EQ(play(data, c.loop), c.blocks) << c.name;
  }
}

TEST(Adpcm, SizeCutsThePartialBlockAndEmptyDataEndsAtOnce) {
  std::vector<uint8_t> data;
  for (int b = 0; b < 3; ++b) append(data, flatBlock(b + 1, 0));
  pa::Stream stream;
  stream.start(data.data(), 16 * 2 + 15, false);
  int16_t s;
  int count = 0;
  while (stream.next(&s)) ++count;
  EXPECT_EQ(count, 56);
  EXPECT_TRUE(stream.ended());
  stream.start(data.data(), 0, false);
  EXPECT_FALSE(stream.next(&s));
  stream.start(nullptr, 64, false);
  EXPECT_FALSE(stream.next(&s));
}

}  // namespace
