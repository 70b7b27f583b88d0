// The ATRAC decoder interface driven by PCM RIFF fixtures (sample-exact playback, streaming through
// a ring, loops, id limits) and by broken data.
#include "platform/audio/atrac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio/errors.h"
#include "platform/audio/tests/audio_test_support.h"

namespace {

using audio_test::pcmWave;

// A fixed-seed generator gives noise that is the same on every run, so a dropped, repeated or
// shifted sample shows up as a mismatch. The result interleaves the channels and holds frames *
// channels values.
std::vector<int16_t> source(int frames, int channels) {
  std::vector<int16_t> s(size_t(frames) * channels);
  uint32_t x = 12345;
  for (int16_t& v : s) {
    x = x * 1103515245u + 12345u;
    v = int16_t(x >> 16);
  }
  return s;
}

// Stereo frames of `from`, indices [begin, end).
void appendFrames(std::vector<int16_t>& out, const std::vector<int16_t>& from, int begin, int end) {
  // Indices count stereo frames and each frame is two values: [1000, 3000) copies values 2000 to
  // 5999.
  out.insert(out.end(), from.begin() + begin * 2, from.begin() + end * 2);
}

// Shared fixture: play() drives the decoder to its end and, when streaming, calls feed() before
// each decode to top up the ring. Ids are held in state that outlives a test, so they are given
// back after each one.
class Atrac : public ::testing::Test {
 protected:
  void TearDown() override {
    // Some tests leave ids held, and a codec has only two, so a leftover would make a later test
    // fail. Errors from ids not in use are ignored here.
    for (int id = 0; id < 8; ++id) sceAtracReleaseAtracID(id);
  }
  // Decodes to the end; with a file, feeds the ring from it whenever the decoder has room.
  std::vector<int16_t> play(int id, const std::vector<uint8_t>* file = nullptr, size_t limit = 1 << 20) {
    std::vector<int16_t> out;
    std::vector<int16_t> frame(2048 * 2);
    // The guard ends the loop if the decoder keeps reporting an empty buffer. The limit counts
    // int16 values, not frames, and is checked before a decode, so the result can run past it by
    // part of a frame.
    for (int guard = 0; guard < 10000 && out.size() < limit; ++guard) {
      if (file) feed(id, *file);
      int samples = -1, end = -1, remain = 0;
      const int result = sceAtracDecodeData(id, frame.data(), &samples, &end, &remain);
      // An empty buffer is no failure when streaming: the next pass feeds the ring and tries
      // again.
      if (result == sce::kErrorAtracBufferIsEmpty) continue;
      EXPECT_EQ(result, 0);
      if (result < 0) break;
      // The sample count is per channel, and output is stereo even for a mono file, hence the
      // factor of two.
      out.insert(out.end(), frame.begin(), frame.begin() + samples * 2);
      // Checked after the append, because the call that sets the end flag also delivers the last
      // samples.
      if (end) break;
    }
    return out;
  }
  void feed(int id, const std::vector<uint8_t>& file) {
    uint8_t* write = nullptr;
    int writable = 0, offset = 0;
    // The decoder names the place to write, the room there and the file offset it wants next. That
    // offset can jump backwards when a loop repeats, so it must be asked for each time and not
    // counted here.
    ASSERT_EQ(sceAtracGetStreamDataInfo(id, &write, &writable, &offset), 0);
    if (writable <= 0) return;
    // Near the end of the file the room can exceed what is left. Once the offset reaches the file
    // size this gives 0, and adding 0 bytes must succeed.
    const int bytes = std::min(writable, int(file.size()) - offset);
    std::copy_n(file.begin() + offset, bytes, write);
    // The copy has to come first: this call tells the decoder that the bytes are in place.
    ASSERT_EQ(sceAtracAddStreamData(id, bytes), 0);
  }
};

TEST_F(Atrac, PcmFilePlaysBackSampleExact) {
  for (int channels : {2, 1}) {
    const std::vector<int16_t> pcm = source(5000, channels);
    std::vector<uint8_t> file = pcmWave(pcm, channels);
    const int id = sceAtracSetDataAndGetID(file.data(), SceSize(file.size()));
    ASSERT_GE(id, 0);
    int endSample, loopStart, loopEnd, remain, next;
    ASSERT_EQ(sceAtracGetSoundSample(id, &endSample, &loopStart, &loopEnd), 0);
    EXPECT_EQ(endSample, 4999);
    EXPECT_EQ(loopStart, -1);
    EXPECT_EQ(sceAtracGetRemainFrame(id, &remain), 0);
    EXPECT_EQ(remain, sce::kAtracAllDataOnMemory);
    EXPECT_EQ(sceAtracGetNextSample(id, &next), 0);
    // The next decode will give a full frame of 2048 samples; 5000 samples play as 2048, 2048 and
    // 904.
    EXPECT_EQ(next, 2048);
    std::vector<int16_t> expected;
    for (int i = 0; i < 5000; ++i) {
      expected.push_back(pcm[size_t(i) * channels]);
      // For stereo this is the right sample, index 2i + 1. For mono it is index i again, so both
      // output channels carry the same value.
      expected.push_back(pcm[size_t(i) * channels + channels - 1]);
    }
    EXPECT_EQ(play(id), expected) << channels << " channels";
    // Filled with 7 so that the zeros checked below prove the call past the end wrote silence.
    std::vector<int16_t> frame(4096, 7);
    int samples, end;
    EXPECT_EQ(sceAtracDecodeData(id, frame.data(), &samples, &end, &remain), sce::kErrorAtracAllDataDecoded);
    EXPECT_EQ(samples, 0);
    EXPECT_EQ(end, 1);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(sceAtracReleaseAtracID(id), 0);
  }
}

TEST_F(Atrac, StreamedThroughARingPlaysTheSame) {
  const std::vector<int16_t> pcm = source(9000, 2);
  const std::vector<uint8_t> file = pcmWave(pcm, 2);
  struct Case {
    int codec;
    uint32_t ring;
  };
  // Each ring is smaller than the file of 36,044 bytes (44 of header, 9000 * 4 of samples), so it
  // must be refilled to play to the end. 5000 is not a power of two, which catches ring positions
  // that are masked instead of wrapped.
  for (const Case& c : {Case{sce::kAtracCodecAtrac3, 8192}, Case{sce::kAtracCodecAtrac3Plus, 16384},
                        Case{sce::kAtracCodecAtrac3, 5000}}) {
    std::vector<uint8_t> ring(c.ring);
    // The first fill starts at the file's header, which sceAtracSetData needs to find the format
    // and the data.
    std::copy_n(file.begin(), c.ring, ring.begin());
    const int id = sceAtracGetAtracID(c.codec);
    ASSERT_GE(id, 0);
    ASSERT_EQ(sceAtracSetData(id, ring.data(), c.ring), 0);
    int remain;
    ASSERT_EQ(sceAtracGetRemainFrame(id, &remain), 0);
    EXPECT_GE(remain, 0) << "more data is needed";
    EXPECT_EQ(play(id, &file), pcm) << "ring " << c.ring;
    ASSERT_EQ(sceAtracGetRemainFrame(id, &remain), 0);
    // With the last bytes of a file without a loop added, the frame count gives way to this
    // special value.
    EXPECT_EQ(remain, sce::kAtracNonLoopStreamDataOnMemory);
    sceAtracReleaseAtracID(id);
  }
}

// Data of 5000 stereo samples is two whole frames of 2048 samples and a last one of 904; a chunk
// behind the data keeps the file from being whole in memory when the data is. The short last
// frame counts as a frame the decoder holds.
TEST_F(Atrac, AShortLastFrameCountsAsRemaining) {
  std::vector<uint8_t> file = pcmWave(source(5000, 2), 2);
  const uint32_t dataEnd = uint32_t(file.size());
  file.insert(file.end(), {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'});
  // The RIFF size leaves out its own 8-byte header. It is rewritten after the append so that the
  // new chunk lies inside the RIFF.
  const uint32_t riffSize = uint32_t(file.size() - 8);
  std::memcpy(&file[4], &riffSize, 4);
  // The buffer has room for all 20,056 bytes but only the first 20,044, up to the end of the data,
  // are declared as loaded.
  const int id = sceAtracSetHalfwayBufferAndGetID(file.data(), dataEnd, SceSize(file.size()));
  ASSERT_GE(id, 0);
  int remain = -1;
  ASSERT_EQ(sceAtracGetRemainFrame(id, &remain), 0);
  EXPECT_EQ(remain, 3) << "two whole frames and the short one";
  std::vector<int16_t> frame(2048 * 2);
  int samples, end;
  // Each decode uses up one frame, so the count of 3 falls to 2, then 1, and to 0 with the short
  // frame below.
  for (int expected : {2, 1}) {
    ASSERT_EQ(sceAtracDecodeData(id, frame.data(), &samples, &end, &remain), 0);
    EXPECT_EQ(remain, expected);
  }
  ASSERT_EQ(sceAtracDecodeData(id, frame.data(), &samples, &end, &remain), 0);
  EXPECT_EQ(samples, 904);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(remain, 0);
  // One byte short of the data's end: the last frame is not in yet.
  sceAtracReleaseAtracID(id);
  const int shortId = sceAtracSetHalfwayBufferAndGetID(file.data(), dataEnd - 1, SceSize(file.size()));
  ASSERT_GE(shortId, 0);
  ASSERT_EQ(sceAtracGetRemainFrame(shortId, &remain), 0);
  EXPECT_EQ(remain, 2);
}

TEST_F(Atrac, LoopsPlayTheLoopAsOftenAsAsked) {
  const std::vector<int16_t> pcm = source(6000, 2);
  // The loop end in the file is inclusive: 1000 to 2999 is 2000 frames, written as [1000, 3000)
  // for appendFrames.
  const std::vector<uint8_t> file = pcmWave(pcm, 2, 1000, 2999);
  std::vector<int16_t> twice;
  appendFrames(twice, pcm, 0, 3000);
  appendFrames(twice, pcm, 1000, 3000);
  appendFrames(twice, pcm, 1000, 3000);
  appendFrames(twice, pcm, 3000, 6000);
  // From memory.
  std::vector<uint8_t> whole = file;
  int id = sceAtracSetDataAndGetID(whole.data(), SceSize(whole.size()));
  ASSERT_GE(id, 0);
  int endSample, loopStart, loopEnd;
  ASSERT_EQ(sceAtracGetSoundSample(id, &endSample, &loopStart, &loopEnd), 0);
  EXPECT_EQ(loopStart, 1000);
  EXPECT_EQ(loopEnd, 2999);
  // The number counts repeats after the first pass, so 2 plays the loop three times: 3000 + 2000 +
  // 2000 + 3000 = 10,000 frames.
  ASSERT_EQ(sceAtracSetLoopNum(id, 2), 0);
  EXPECT_EQ(play(id), twice);
  sceAtracReleaseAtracID(id);
  // Streamed: after the loop end the reader is sent back to the loop start's data.
  std::vector<uint8_t> ring(8192);
  std::copy_n(file.begin(), ring.size(), ring.begin());
  id = sceAtracSetHalfwayBufferAndGetID(ring.data(), 8192, 8192);
  ASSERT_GE(id, 0);
  ASSERT_EQ(sceAtracSetLoopNum(id, 2), 0);
  EXPECT_EQ(play(id, &file), twice);
  sceAtracReleaseAtracID(id);
  // Endless.
  whole = file;
  id = sceAtracSetDataAndGetID(whole.data(), SceSize(whole.size()));
  ASSERT_EQ(sceAtracSetLoopNum(id, -1), 0);
  // An endless loop never sets the end flag, so the limit of 20,000 stereo frames is what stops
  // play().
  const std::vector<int16_t> endless = play(id, nullptr, 2 * 20000);
  ASSERT_GE(endless.size(), 2u * 20000);
  // From frame 3000 on, playback stays in the 2000-frame loop: 4999 maps to 2999 and 5000 to 1000
  // again. Only the left channel is compared.
  for (size_t i = 3000; i < 20000; ++i) ASSERT_EQ(endless[i * 2], pcm[(1000 + (i - 3000) % 2000) * 2]) << i;
}

TEST_F(Atrac, LoopNeedsLoopInformation) {
  const std::vector<int16_t> pcm = source(3000, 2);
  std::vector<uint8_t> file = pcmWave(pcm, 2);
  const int id = sceAtracSetDataAndGetID(file.data(), SceSize(file.size()));
  EXPECT_EQ(sceAtracSetLoopNum(id, 1), sce::kErrorAtracNoLoopInformation);
}

TEST_F(Atrac, TwoIdsPerCodec) {
  EXPECT_EQ(sceAtracGetAtracID(0x1002), sce::kErrorAtracBadCodecType);
  const int a = sceAtracGetAtracID(sce::kAtracCodecAtrac3Plus);
  const int b = sceAtracGetAtracID(sce::kAtracCodecAtrac3Plus);
  EXPECT_GE(a, 0);
  EXPECT_GE(b, 0);
  EXPECT_EQ(sceAtracGetAtracID(sce::kAtracCodecAtrac3Plus), sce::kErrorAtracNoAtracId);
  std::vector<uint8_t> file = pcmWave(source(100, 2), 2);
  // A PCM file takes its id from the ATRAC3plus pair, so this fails although both ATRAC3 ids are
  // still free, as the next calls show.
  EXPECT_EQ(sceAtracSetDataAndGetID(file.data(), SceSize(file.size())), sce::kErrorAtracNoAtracId);
  EXPECT_GE(sceAtracGetAtracID(sce::kAtracCodecAtrac3), 0);
  EXPECT_GE(sceAtracGetAtracID(sce::kAtracCodecAtrac3), 0);
  EXPECT_EQ(sceAtracGetAtracID(sce::kAtracCodecAtrac3), sce::kErrorAtracNoAtracId);
  EXPECT_EQ(sceAtracReleaseAtracID(a), 0);
  EXPECT_EQ(sceAtracReleaseAtracID(a), sce::kErrorAtracBadAtracId);
  EXPECT_GE(sceAtracGetAtracID(sce::kAtracCodecAtrac3Plus), 0);
}

// The little-endian word at `offset` of a file, rewritten.
void patch32(std::vector<uint8_t>& file, size_t offset, uint32_t value) {
  // Low byte first: 48000, which is 0xBB80, becomes 80 BB 00 00.
  for (int i = 0; i < 4; ++i) file[offset + i] = uint8_t(value >> (8 * i));
}

TEST_F(Atrac, BrokenFilesAreRefused) {
  const std::vector<uint8_t> good = pcmWave(source(3000, 2), 2);
  // Chunks: RIFF header 12, "fmt " at 12 (16 bytes), "data" at 36.
  struct Case {
    const char* name;
    size_t offset;
    uint32_t value;
    int error;
  };
  // Each case rewrites one 32-bit word, which may span two fields: offset 32 holds the block size
  // and the bits per sample, so 0x00080002 sets 2 and 8. Adding 1 to a chunk name changes its
  // first letter, as in "SIFF". A RIFF size of 40 ends at byte 48, inside the data chunk.
  const Case cases[] = {
      {"not RIFF", 0, 0x46464952 + 1, sce::kErrorAtracUnknownFormat},
      {"not WAVE", 8, 0x45564157 + 1, sce::kErrorAtracUnknownFormat},
      {"format chunk beyond the RIFF size", 16, 0x7FFFFFF0, sce::kErrorAtracUnknownFormat},
      {"data chunk beyond the RIFF size", 40, 3000 * 4 + 1, sce::kErrorAtracUnknownFormat},
      {"RIFF size shorter than its chunks", 4, 40, sce::kErrorAtracUnknownFormat},
      {"eight-bit samples", 32, 0x00080002, sce::kErrorAtracBadCodecParams},
      {"48 kHz", 24, 48000, sce::kErrorAtracBadCodecParams},
      {"unknown format tag", 20, 0x00020055, sce::kErrorAtracUnknownFormat},
      {"no data chunk", 36, 0x61746164 + 1, sce::kErrorAtracUnknownFormat},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    patch32(file, c.offset, c.value);
    // A refused file must not keep the id it was given, or the later cases would run out of ids.
    EXPECT_EQ(sceAtracSetDataAndGetID(file.data(), SceSize(file.size())), c.error) << c.name;
    const int id = sceAtracGetAtracID(sce::kAtracCodecAtrac3Plus);
    EXPECT_EQ(sceAtracSetData(id, file.data(), SceSize(file.size())), c.error) << c.name;
    std::vector<int16_t> out(4096, 5);
    int samples = 0, end = 0, remain = 0;
    // The id survives the refused file but holds no data.
    EXPECT_EQ(sceAtracDecodeData(id, out.data(), &samples, &end, &remain), sce::kErrorAtracNoData) << c.name;
    sceAtracReleaseAtracID(id);
  }
  std::vector<uint8_t> file = good;
  // 30 bytes end inside the format chunk, which runs to byte 36.
  EXPECT_EQ(sceAtracSetDataAndGetID(file.data(), 30), sce::kErrorAtracSizeTooSmall);
  EXPECT_EQ(sceAtracSetDataAndGetID(reinterpret_cast<void*>(0x05000000), 4096), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceAtracSetDataAndGetID(nullptr, 4096), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceAtracDecodeData(7, nullptr, nullptr, nullptr, nullptr), sce::kErrorAtracBadAtracId);
}

TEST_F(Atrac, HeaderClaimingMoreThanTheBufferWaitsForData) {
  // A file whose header promises far more than the buffer holds plays what is there, then reports
  // an empty buffer (silence) instead of reading past it.
  const std::vector<int16_t> pcm = source(3000, 2);
  std::vector<uint8_t> file = pcmWave(pcm, 2);
  patch32(file, 4, 1 << 20);
  // The two sizes agree with each other, as the RIFF size is the data size plus 36, so the header
  // itself is accepted.
  patch32(file, 40, (1 << 20) - 36);
  const int id = sceAtracSetDataAndGetID(file.data(), SceSize(file.size()));
  ASSERT_GE(id, 0);
  std::vector<int16_t> out(4096);
  int samples, end, remain, decoded = 0;
  while (sceAtracDecodeData(id, out.data(), &samples, &end, &remain) == 0) decoded += samples;
  // 3000 samples hold one frame of 2048. The other 952 are not played as a short last frame,
  // because the header says that more data follows.
  EXPECT_EQ(decoded, 2048) << "only whole frames in the buffer";
  EXPECT_EQ(sceAtracDecodeData(id, out.data(), &samples, &end, &remain), sce::kErrorAtracBufferIsEmpty);
  EXPECT_EQ(samples, 0);
  uint8_t* write;
  int writable, offset;
  ASSERT_EQ(sceAtracGetStreamDataInfo(id, &write, &writable, &offset), 0);
  // One byte more than the room just reported is refused, and a negative size gets the same error.
  EXPECT_EQ(sceAtracAddStreamData(id, writable + 1), sce::kErrorAtracAddDataTooBig);
  EXPECT_EQ(sceAtracAddStreamData(id, -1), sce::kErrorAtracAddDataTooBig);
}

// An ATRAC3 file: joint stereo, 384-byte frames of zeros, which the decoder cannot decode.
std::vector<uint8_t> atrac3File(int frames) {
  using audio_test::put16;
  using audio_test::put32;
  std::vector<uint8_t> fmt;
  put16(fmt, 0x0270);
  put16(fmt, 2);
  put32(fmt, 44100);
  // Bytes per second: 44100 * 384 / 1024 = 16537.5, cut to a whole number.
  put32(fmt, 16537);
  put16(fmt, 384);
  put16(fmt, 0);
  // Size of the extra format data: the seven 16-bit words that follow take 14 bytes.
  put16(fmt, 14);
  for (uint16_t v : {1, 0x1000, 0, 1, 1, 1, 0}) put16(fmt, v);
  std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
  audio_test::chunk(body, "fmt ", fmt);
  audio_test::chunk(body, "data", std::vector<uint8_t>(size_t(frames) * 384, 0));
  std::vector<uint8_t> file{'R', 'I', 'F', 'F'};
  put32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TEST_F(Atrac, UndecodableFramesGiveAnErrorAndSilence) {
  std::vector<uint8_t> file = atrac3File(4);
  const int plus = sceAtracGetAtracID(sce::kAtracCodecAtrac3Plus);
  EXPECT_EQ(sceAtracSetData(plus, file.data(), SceSize(file.size())), sce::kErrorAtracWrongCodecType);
  const int id = sceAtracSetDataAndGetID(file.data(), SceSize(file.size()));
  ASSERT_GE(id, 0);
  int endSample, loopStart, loopEnd;
  ASSERT_EQ(sceAtracGetSoundSample(id, &endSample, &loopStart, &loopEnd), 0);
  // Each ATRAC3 frame gives 1024 samples, so four end at index 4095.
  EXPECT_EQ(endSample, 4 * 1024 - 1);
  // Room for one frame of 1024 stereo samples, filled with 9 so that the zeros below show the
  // failed decode cleared it.
  std::vector<int16_t> out(2048, 9);
  int samples = -1, end = -1, remain = 0;
  EXPECT_EQ(sceAtracDecodeData(id, out.data(), &samples, &end, &remain), sce::kErrorAtracApiFail);
  EXPECT_EQ(samples, 0);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
  int error = 0;
  // The failed decode also leaves a nonzero internal error code that can be read from the id
  // afterwards.
  ASSERT_EQ(sceAtracGetInternalErrorInfo(id, &error), 0);
  EXPECT_NE(error, 0);
}

}  // namespace
