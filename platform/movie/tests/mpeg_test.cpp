// The MPEG library driven as a movie player drives it: packs put through the callback, access units
// taken from the registered streams, pictures decoded into a frame buffer with a stride, sound
// blocks decoded; whole, truncated, looped and damaged movies from the test-movie writer.
#include "platform/movie/mpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "tools/movie/movie_writer.h"

namespace {

using tools::movie::MovieOptions;

// Both movies are written once, on the first call, and live until the process ends, so sources may
// keep references to them. Tests that damage a movie work on a copy.
const std::vector<uint8_t>& movie(bool sound) {
  static const std::vector<uint8_t> plain = tools::movie::writeTestMovie(MovieOptions{});
  static const std::vector<uint8_t> withSound = tools::movie::writeTestMovie(MovieOptions{.sound = true});
  return sound ? withSound : plain;
}

// The number is read out of the decoded pixels, not counted, so a lost or repeated picture shows
// up as a wrong number.
struct Picture {
  int number;
  uint32_t pts;
  double error;  // mean difference per channel from the source picture
};

// A movie's data as the player's reader delivers it: whole packs, -1 for a read that is not.
struct Source {
  // Takes a destination and a byte count; answers the bytes written, 0 at the end, or a negative
  // value.
  std::function<int(uint8_t*, int)> read;
  int calls = 0;
};

// The ring's callback: turns packs into bytes for the source and back. A read of 3 * 2048 + 100
// bytes answers -1 for the whole call, so the three whole packs in it are given up too. `param`
// must point to a live Source.
int feed(void* data, int packets, void* param) {
  Source* s = static_cast<Source*>(param);
  ++s->calls;
  const int bytes = s->read(static_cast<uint8_t*>(data), packets * sce::kMpegPacketSize);
  if (bytes < 0 || bytes % sce::kMpegPacketSize) return -1;
  return bytes / sce::kMpegPacketSize;
}

// Reads the stream of a movie file from memory; `passes` times over for a looping movie.
Source memorySource(const std::vector<uint8_t>& file, size_t end, int passes = 1) {
  // The position and pass count are shared because std::function copies its lambda: every copy of
  // this source goes on from the same place. The file itself is held by reference and must outlive
  // the source.
  auto pos = std::make_shared<size_t>(2048);
  auto left = std::make_shared<int>(passes);
  return Source{[&file, end, pos, left](uint8_t* out, int bytes) {
    // Rewinds only on a read that begins at the end. With two passes the first such read takes the
    // count to 1 and starts over; the next takes it to 0 and answers 0 bytes. A read that crosses
    // the end is cut short, so one read never mixes two passes.
    if (*pos >= end && --*left > 0) *pos = 2048;
    // The inner min keeps the unsigned subtraction from wrapping if `end` lies before the
    // position.
    const size_t n = std::min(size_t(bytes), end - std::min(end, *pos));
    std::memcpy(out, file.data() + *pos, n);
    *pos += n;
    return int(n);
  }};
}

// The stride here is in bytes, while widen takes its stride in pixels. Alpha is left out of the
// sum, hence the division by three channels.
double compare(const uint8_t* rgba, int stride, int n, int width, int height) {
  const std::vector<uint8_t> want = tools::movie::testPicture(n, width, height);
  double sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 4; ++x)
      if (x % 4 != 3) sum += std::abs(int(rgba[size_t(y) * stride + x]) - int(want[size_t(y) * width * 4 + x]));
  return sum / (double(width) * height * 3);
}

// Widens a picture in any of the four pixel formats to RGBA bytes.
std::vector<uint8_t> widen(const uint8_t* p, int format, int stride, int width, int height) {
  // Narrow channels are shifted up with zeros below, so full white in 5650 becomes 248, 252, 248.
  // That loss is part of the error compare reports, and tests on 16-bit formats need a wider
  // tolerance.
  std::vector<uint8_t> out(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* o = &out[(size_t(y) * width + x) * 4];
      if (format == sce::kMpegPixel8888) {
        std::memcpy(o, p + (size_t(y) * stride + x) * 4, 4);
        continue;
      }
      // Put together from two bytes, low byte first, so the source needs no alignment.
      const uint16_t v = uint16_t(p[(size_t(y) * stride + x) * 2] | p[(size_t(y) * stride + x) * 2 + 1] << 8);
      if (format == sce::kMpegPixel5650) {
        o[0] = uint8_t((v & 31) << 3), o[1] = uint8_t((v >> 5 & 63) << 2), o[2] = uint8_t((v >> 11) << 3), o[3] = 255;
      } else if (format == sce::kMpegPixel5551) {
        o[0] = uint8_t((v & 31) << 3), o[1] = uint8_t((v >> 5 & 31) << 3), o[2] = uint8_t((v >> 10 & 31) << 3);
        o[3] = v >> 15 ? 255 : 0;
      } else {
        o[0] = uint8_t((v & 15) << 4), o[1] = uint8_t((v >> 4 & 15) << 4), o[2] = uint8_t((v >> 8 & 15) << 4);
        o[3] = uint8_t((v >> 12) << 4);
      }
    }
  return out;
}

// One movie through the library: set-up as the player does it, then pictures and sound blocks
// until the data ends or a call fails.
class Player {
 public:
  static constexpr int kRingPackets = 320;
  // In pixels: 32 more than the 480 of a picture line, so code that ignores the stride shears the
  // picture.
  static constexpr int kStride = 512;

  // With `memory` the caller supplies one block for the ring, the decoder, the frame buffer and
  // the audio buffer, in that order, and must size it for all four; without it the player uses its
  // own vector. The ring must be built before the decoder that takes it, and the header read
  // before streams are registered. The checks are EXPECT because gtest's ASSERT cannot be used in
  // a constructor.
  Player(const std::vector<uint8_t>& header, Source source, bool sound, int format = sce::kMpegPixel8888,
         uint8_t* memory = nullptr)
      : source_(std::move(source)), format_(format), sound_(sound) {
    const int ringBytes = sceMpegRingbufferQueryMemSize(kRingPackets);
    const int mpegBytes = sceMpegQueryMemSize(0);
    if (memory) {
      ring_ = memory, mpegMemory_ = memory + ringBytes, frame_ = mpegMemory_ + mpegBytes;
    } else {
      // Sized once, before pointers into it are taken, since a later resize could move the block.
      // The new bytes are zero, which the check beside the picture in the first test relies on.
      hostMemory_.resize(size_t(ringBytes) + mpegBytes + kStride * 272 * 4 + 8192 * 2);
      ring_ = hostMemory_.data(), mpegMemory_ = ring_ + ringBytes, frame_ = mpegMemory_ + mpegBytes;
    }
    audioEs_ = frame_ + kStride * 272 * 4;
    EXPECT_EQ(sceMpegInit(), 0);
    // The library is given the addresses of record_ and source_, so a Player must stay where it
    // was built.
    EXPECT_EQ(sceMpegRingbufferConstruct(&record_, kRingPackets, ring_, ringBytes, feed, &source_), 0);
    EXPECT_EQ(sceMpegCreate(&mpeg_, mpegMemory_, mpegBytes, &record_, kStride, 0, 0), 0);
    SceMpegAvcMode mode{-1, format};
    EXPECT_EQ(sceMpegAvcDecodeMode(&mpeg_, &mode), 0);
    int offset = 0, size = 0;
    EXPECT_EQ(sceMpegQueryStreamOffset(&mpeg_, const_cast<uint8_t*>(header.data()), &offset), 0);
    EXPECT_EQ(sceMpegQueryStreamSize(const_cast<uint8_t*>(header.data()), &size), 0);
    // memorySource starts at byte 2048 without looking at the header, so the two must agree.
    EXPECT_EQ(offset, 2048);
    video_ = sceMpegRegistStream(&mpeg_, sce::kMpegStreamAvc, 0);
    EXPECT_NE(video_, nullptr);
    es_ = sceMpegMallocAvcEsBuf(&mpeg_);
    EXPECT_NE(es_, nullptr);
    EXPECT_EQ(sceMpegInitAu(&mpeg_, es_, &videoAu_), 0);
    if (sound) {
      audio_ = sceMpegRegistStream(&mpeg_, sce::kMpegStreamAudio, 0);
      EXPECT_NE(audio_, nullptr);
      int esSize = 0, outSize = 0;
      EXPECT_EQ(sceMpegQueryAtracEsSize(&mpeg_, &esSize, &outSize), 0);
      EXPECT_EQ(esSize, 8192);
      EXPECT_EQ(outSize, 8192);
      EXPECT_EQ(sceMpegInitAu(&mpeg_, audioEs_, &audioAu_), 0);
    }
  }
  // Takes things down in reverse: buffer and streams while the decoder exists, the decoder before
  // its ring, the library last. Each Player thus leaves the library uninitialised for the next
  // test.
  ~Player() {
    sceMpegFreeAvcEsBuf(&mpeg_, es_);
    sceMpegUnRegistStream(&mpeg_, video_);
    if (audio_) sceMpegUnRegistStream(&mpeg_, audio_);
    EXPECT_EQ(sceMpegDelete(&mpeg_), 0);
    EXPECT_EQ(sceMpegRingbufferDestruct(&record_), 0);
    EXPECT_EQ(sceMpegFinish(), 0);
  }

  // Puts packs while there is room; a negative put ends the data with that result.
  void put() {
    // Once the data has ended the callback is not asked again, so a failed read is not retried.
    if (ended_) return;
    const int free = sceMpegRingbufferAvailableSize(&record_);
    // A put into a full ring answers 0, which would be mistaken for the end of the data below.
    if (free <= 0) return;
    // At most 8 packs a turn, so filling the ring alternates with decoding; with 5 free it asks
    // for 5.
    const int got = sceMpegRingbufferPut(&record_, std::min(free, 8), free);
    if (got < 0) putError = got;
    if (got <= 0) ended_ = true;
  }

  // Plays to the end: the result is the first failing call's code, or the no-data code at the end.
  int play(int maxPictures = 1000) {
    int result = 0;
    // Counts pictures that came out, not units put in. Reaching the limit answers 0, so 0 never
    // means that the data ran out.
    while (int(pictures.size()) < maxPictures) {
      put();
      // One sound block at most is taken per turn. Lack of sound data is no failure, as the video
      // may still have units; the result is overwritten by the video call.
      if (sound_ && (result = takeSound()) != 0 && result != sce::kErrorMpegNoData) return result;
      result = sceMpegGetAvcAu(&mpeg_, video_, &videoAu_, nullptr);
      if (result == sce::kErrorMpegNoData) {
        // With sound, the loop goes on after the video runs dry until the ring is empty, because
        // packs stay in it until the sound stream has split them too. Without sound there is
        // nobody left to wait for.
        if (ended_ && sceMpegRingbufferAvailableSize(&record_) == kRingPackets) return result;
        if (ended_ && !sound_) return result;
        continue;
      }
      if (result != 0) return result;
      // Every picture is decoded into the same memory, so record has to read it before the next
      // decode.
      void* buffer = frame_;
      int out = 0;
      if ((result = sceMpegAvcDecode(&mpeg_, &videoAu_, kStride, &buffer, &out)) != 0) return result;
      // Pushed before record runs, because record looks up the stamp of the picture it adds in
      // this list.
      stamps.push_back(videoAu_.pts);
      if (out) record();
    }
    return 0;
  }
  // Takes one block: 0 when one was added, otherwise the library's code, with both lists
  // unchanged.
  int takeSound() {
    int r = sceMpegGetAtracAu(&mpeg_, audio_, &audioAu_, nullptr);
    if (r != 0) return r;
    std::vector<int16_t> block(4096);
    // `init` is set until a first block has been decoded; later blocks go on from the decoder's
    // state.
    if ((r = sceMpegAtracDecode(&mpeg_, &audioAu_, block.data(), blocks.empty())) != 0) return r;
    blockStamps.push_back(audioAu_.pts);
    blocks.push_back(block);
    return 0;
  }
  // To be called after play: fetches a picture the decoder may still hold. Answering 0 without a
  // picture is fine.
  int flush() {
    void* buffer = frame_;
    int out = 0;
    const int r = sceMpegAvcDecodeStop(&mpeg_, kStride, &buffer, &out);
    if (r == 0 && out) record();
    return r;
  }

  // From here to frame_ the members are public so that tests can check results and call the
  // library directly on this player's handle, streams and buffers.
  std::vector<Picture> pictures;
  std::vector<uint32_t> stamps;  // of the video units decoded
  std::vector<uint32_t> blockStamps;
  std::vector<std::vector<int16_t>> blocks;
  // The negative result that ended the data, or 0 when it ended normally.
  int putError = 0;
  SceMpeg mpeg_ = nullptr;
  SceMpegRingbuffer record_{};
  SceMpegStream* video_ = nullptr;
  SceMpegStream* audio_ = nullptr;
  SceMpegAu videoAu_{};
  uint8_t* frame_ = nullptr;

 private:
  // Identifies the picture by the number drawn in it and compares it with the source picture of
  // that number, so a damaged picture gives a large error even if its number survives.
  void record() {
    const std::vector<uint8_t> rgba = widen(frame_, format_, kStride, 480, 272);
    const int n = tools::movie::readFrameNumber(rgba.data(), 480 * 4);
    // Picture i gets the stamp of unit i: while the third is added, size() is 2 and stamps[2] is
    // used. This holds as long as pictures come out in the order their units went in.
    pictures.push_back({n, stamps.empty() ? 0 : stamps[pictures.size()], compare(rgba.data(), 480 * 4, n, 480, 272)});
  }

  Source source_;
  int format_;
  bool sound_;
  // Set by put on an answer of 0 or below, and never cleared.
  bool ended_ = false;
  // Stays empty when the caller supplied the memory.
  std::vector<uint8_t> hostMemory_;
  uint8_t* ring_ = nullptr;
  uint8_t* mpegMemory_ = nullptr;
  uint8_t* audioEs_ = nullptr;
  void* es_ = nullptr;
  SceMpegAu audioAu_{};
};

// The file must hold at least 2048 bytes; tests check for an empty movie first where the writer
// might have failed.
std::vector<uint8_t> headerOf(const std::vector<uint8_t>& file) { return {file.begin(), file.begin() + 2048}; }

// Numbers and stamps repeat after 90 pictures: picture 1 is due at 90000 + 3003 = 93003, picture
// 89 at 357267, and picture 90 is number 0 at 90000 again. The ASSERT leaves only this helper, so
// the calling test goes on after it.
void expectPictures(const Player& p, int count, int firstNumber = 0, double tolerance = 4.0) {
  ASSERT_EQ(int(p.pictures.size()), count);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.pictures[i].number, (firstNumber + i) % 90);
    EXPECT_EQ(p.pictures[i].pts, uint32_t(90000 + ((firstNumber + i) % 90) * 3003));
    EXPECT_LT(p.pictures[i].error, tolerance);
  }
}

TEST(Mpeg, NinetyPictureMovieDecodesToItsPicturesAtTheirStamps) {
  const std::vector<uint8_t>& file = movie(false);
  ASSERT_FALSE(file.empty());
  Player p(headerOf(file), memorySource(file, file.size()), false);
  // Running out of data is the normal end of a whole movie; play answers any other failure with
  // its own code.
  EXPECT_EQ(p.play(), sce::kErrorMpegNoData);
  EXPECT_EQ(p.flush(), 0);
  expectPictures(p, 90);
  EXPECT_EQ(p.putError, 0);
  // The stride leaves the pixels right of the picture alone.
  for (int x = 480 * 4; x < 512 * 4; ++x) ASSERT_EQ(p.frame_[x], 0);
}

TEST(Mpeg, EveryPixelFormatHoldsThePicture) {
  const std::vector<uint8_t>& file = movie(false);
  for (int format : {sce::kMpegPixel5650, sce::kMpegPixel5551, sce::kMpegPixel4444}) {
    SCOPED_TRACE(format);
    Player p(headerOf(file), memorySource(file, file.size()), false, format);
    p.play(12);
    // Dropping the low four bits of a channel loses up to 15, dropping three up to 7, so 4444 gets
    // the wider limit.
    expectPictures(p, 12, 0, format == sce::kMpegPixel4444 ? 12.0 : 7.0);
    const std::vector<uint8_t> rgba = widen(p.frame_, format, Player::kStride, 480, 272);
    if (format != sce::kMpegPixel5650) {
      // An opaque pixel has its single alpha bit set in 5551, widened to 255, and alpha 15 in
      // 4444, widened to 15 << 4 = 240.
      EXPECT_EQ(rgba[3], format == sce::kMpegPixel5551 ? 255 : 240);
    }
  }
}

TEST(Mpeg, SoundBlocksComeWithTheirStampsBesideThePictures) {
  const std::vector<uint8_t>& file = movie(true);
  ASSERT_FALSE(file.empty());
  Player p(headerOf(file), memorySource(file, file.size()), true);
  EXPECT_EQ(p.play(), sce::kErrorMpegNoData);
  EXPECT_EQ(p.flush(), 0);
  expectPictures(p, 90);
  const MovieOptions o{.sound = true};
  const int blocks = int(p.blocks.size());
  // The pictures last 270270 ticks, or 132432 samples, which rounds up to 65 blocks. The product
  // passes 32 bits, hence the LL.
  ASSERT_EQ(blocks, int((90LL * 3003 * 44100 / 90000 + 2047) / 2048));
  const std::vector<int16_t> pcm = tools::movie::testSound(blocks * 2048);
  for (int b = 0; b < blocks; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(p.blockStamps[b], uint32_t(tools::movie::soundBlockStamp(o, b)));
    // PCM must come back sample for sample, with no tolerance. A block holds 4096 values, left and
    // right interleaved.
    ASSERT_TRUE(std::equal(p.blocks[b].begin(), p.blocks[b].end(), pcm.begin() + b * 4096));
  }
}

TEST(Mpeg, TruncatedMovieEndsWithAnErrorAfterItsWholePictures) {
  const std::vector<uint8_t>& file = movie(false);
  // Cut inside a pack: the reader's partial pack fails the put; pictures up to there are right.
  {
    // The cut falls 100 bytes beyond three fifths of the file. The read that meets it fails as a
    // whole, and play still decodes what earlier puts delivered.
    Player p(headerOf(file), memorySource(file, file.size() * 3 / 5 + 100), false);
    EXPECT_EQ(p.play(), sce::kErrorMpegNoData);
    EXPECT_EQ(p.putError, -1);
    ASSERT_GT(p.pictures.size(), 20u);
    expectPictures(p, int(p.pictures.size()));
  }
  // Cut at a pack: the unit cut short never reaches the decoder, the ring drains.
  {
    // Half of the stream, rounded down to a whole pack: for 101 packs, 206848 / 2 = 103424 becomes
    // 50 packs, 102400 bytes.
    const size_t cut = 2048 + (file.size() - 2048) / 2 / 2048 * 2048;
    Player p(headerOf(file), memorySource(file, cut), false);
    EXPECT_EQ(p.play(), sce::kErrorMpegNoData);
    EXPECT_EQ(p.putError, 0);
    // The pack holding the start of the unfinished unit must be released too, or a player waiting
    // for an empty ring would never stop.
    EXPECT_EQ(sceMpegRingbufferAvailableSize(&p.record_), Player::kRingPackets);
    ASSERT_GT(p.pictures.size(), 20u);
    ASSERT_LT(p.pictures.size(), 80u);
    expectPictures(p, int(p.pictures.size()));
  }
}

TEST(Mpeg, LoopedStreamStartsAgainWithItsStampsFallingBack) {
  const std::vector<uint8_t>& file = movie(false);
  Player p(headerOf(file), memorySource(file, file.size(), 2), false);
  // The first stamp of the second pass is 90000 after 357267; a stamp that goes back must not be
  // taken for damage.
  EXPECT_EQ(p.play(), sce::kErrorMpegNoData);
  expectPictures(p, 180);
}

// ---- The ring buffer ----------------------------------------------------------------------------

TEST(Mpeg, PutWrapsAroundTheRingAndCountsWhatTheSlowestStreamHolds) {
  const std::vector<uint8_t>& file = movie(true);
  std::vector<int> asked;
  Source source = memorySource(file, file.size());
  // The copy shares its position with the original, so wrapping it to log the requests does not
  // disturb the reading.
  auto inner = source.read;
  source.read = [&asked, inner](uint8_t* out, int bytes) {
    asked.push_back(bytes / 2048);
    return inner(out, bytes);
  };
  Player p(headerOf(file), source, true);
  EXPECT_EQ(sceMpegRingbufferPut(&p.record_, 300, 300), 300);
  EXPECT_EQ(sceMpegRingbufferAvailableSize(&p.record_), 20);
  // Video alone moves on: the packs stay until the sound stream has split them too.
  int out = 0;
  void* buffer = p.frame_;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(sceMpegGetAvcAu(&p.mpeg_, p.video_, &p.videoAu_, nullptr), 0);
    ASSERT_EQ(sceMpegAvcDecode(&p.mpeg_, &p.videoAu_, 512, &buffer, &out), 0);
  }
  EXPECT_EQ(sceMpegRingbufferAvailableSize(&p.record_), 20);
  ASSERT_EQ(p.takeSound(), 0);
  // Counts the 20 packs never filled plus those that both streams have now passed.
  const int free = sceMpegRingbufferAvailableSize(&p.record_);
  EXPECT_GT(free, 20);
  // The next put wraps: the callback is asked for the ring's tail, then its head.
  asked.clear();
  // Writing stands at pack 300 of 320, so 20 packs fit before the end and the other free - 20 go
  // to the start. The callback needs contiguous memory, hence two requests.
  EXPECT_EQ(sceMpegRingbufferPut(&p.record_, free, free), free);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], 20);
  EXPECT_EQ(asked[1], free - 20);
  EXPECT_EQ(sceMpegRingbufferAvailableSize(&p.record_), 0);
  // A full ring is no error: the put answers 0.
  EXPECT_EQ(sceMpegRingbufferPut(&p.record_, 8, 8), 0);
  // A running total, not a position: it passes the capacity of 320 instead of wrapping.
  EXPECT_EQ(p.record_.packetsWritten, uint32_t(300 + free));
}

TEST(Mpeg, CallbackErrorsAndOverlongAnswersFailThePut) {
  const std::vector<uint8_t>& file = movie(false);
  Player p(headerOf(file), Source{[](uint8_t*, int) { return -1; }}, false);
  // The callback's own negative answer comes back unchanged.
  EXPECT_EQ(sceMpegRingbufferPut(&p.record_, 8, 8), -1);
  SceMpegRingbuffer other{};
  std::vector<uint8_t> memory(4 * 2048);
  ASSERT_EQ(sceMpegRingbufferConstruct(&other, 4, memory.data(), int(memory.size()),
                                       [](void*, int packets, void*) { return packets + 1; }, nullptr),
            0);
  // The callback claims 3 packs for a request of 2. The put is refused and nothing is counted, so
  // all 4 packs are still free.
  EXPECT_EQ(sceMpegRingbufferPut(&other, 2, 2), sce::kErrorMpegInvalidValue);
  EXPECT_EQ(sceMpegRingbufferAvailableSize(&other), 4);
  EXPECT_EQ(sceMpegRingbufferDestruct(&other), 0);
  // One byte less than four packs need.
  EXPECT_EQ(sceMpegRingbufferConstruct(&other, 4, memory.data(), 4 * 2048 - 1, feed, nullptr), sce::kErrorMpegNoMemory);
}

// ---- Failures and damage --------------------------------------------------------------------------

TEST(Mpeg, TeardownAfterAFailedCreateIsHarmless) {
  // Expects the library to be uninitialised, so earlier tests must have balanced their sceMpegInit
  // calls.
  EXPECT_EQ(sceMpegFinish(), sce::kErrorMpegNotInitialised);
  SceMpeg mpeg = nullptr;
  SceMpegRingbuffer ring{};
  std::vector<uint8_t> memory(1 << 16);
  EXPECT_EQ(sceMpegCreate(&mpeg, memory.data(), 1024, &ring, 512, 0, 0), sce::kErrorMpegNotInitialised);
  ASSERT_EQ(sceMpegInit(), 0);
  // The same arguments as before sceMpegInit, now refused because the zeroed ring was never
  // constructed.
  EXPECT_EQ(sceMpegCreate(&mpeg, memory.data(), 1024, &ring, 512, 0, 0), sce::kErrorMpegInvalidValue);
  ASSERT_EQ(sceMpegRingbufferConstruct(&ring, 8, memory.data(), 8 * 2048, feed, nullptr), 0);
  // With a valid ring, only the size is wrong, by one byte.
  EXPECT_EQ(sceMpegCreate(&mpeg, memory.data() + 8 * 2048, sceMpegQueryMemSize(0) - 1, &ring, 512, 0, 0),
            sce::kErrorMpegNoMemory);
  EXPECT_EQ(mpeg, nullptr);
  // The player's teardown of the zeroed handle.
  EXPECT_EQ(sceMpegRegistStream(&mpeg, 0, 0), nullptr);
  EXPECT_EQ(sceMpegFreeAvcEsBuf(&mpeg, nullptr), sce::kErrorMpegUnknownHandle);
  EXPECT_EQ(sceMpegUnRegistStream(&mpeg, nullptr), sce::kErrorMpegUnknownHandle);
  EXPECT_EQ(sceMpegDelete(&mpeg), sce::kErrorMpegUnknownHandle);
  EXPECT_EQ(sceMpegDelete(nullptr), sce::kErrorMpegUnknownHandle);
  EXPECT_EQ(sceMpegRingbufferDestruct(&ring), 0);
  // The first destruct makes the record unknown, so a second gets the same answer as one that was
  // never constructed.
  EXPECT_EQ(sceMpegRingbufferDestruct(&ring), sce::kErrorMpegInvalidValue);
  SceMpegRingbuffer never{};
  EXPECT_EQ(sceMpegRingbufferDestruct(&never), sce::kErrorMpegInvalidValue);
  EXPECT_EQ(sceMpegFinish(), 0);
}

TEST(Mpeg, CallsCheckTheirHandlesBuffersAndSizes) {
  const std::vector<uint8_t>& file = movie(false);
  Player p(headerOf(file), memorySource(file, file.size()), false);
  SceMpegAu au{};
  ASSERT_EQ(sceMpegInitAu(&p.mpeg_, nullptr, &au), 0);
  EXPECT_EQ(sceMpegGetAvcAu(&p.mpeg_, p.video_, &au, nullptr), sce::kErrorMpegInvalidValue);  // not an ES buffer
  EXPECT_EQ(sceMpegGetAvcAu(&p.mpeg_, p.video_, nullptr, nullptr), sce::kErrorIllegalAddress);
  // Nothing has been put yet, so proper arguments give the no-data code; the two errors above come
  // from the arguments and not from the empty ring.
  EXPECT_EQ(sceMpegGetAvcAu(&p.mpeg_, p.video_, &p.videoAu_, nullptr), sce::kErrorMpegNoData);
  // A video stream is not accepted where an audio stream is expected.
  EXPECT_EQ(sceMpegGetAtracAu(&p.mpeg_, p.video_, &au, nullptr), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceMpegRegistStream(&p.mpeg_, sce::kMpegStreamAvc, 0), nullptr);    // registered already
  EXPECT_EQ(sceMpegRegistStream(&p.mpeg_, sce::kMpegStreamAudio, 0), nullptr);  // the movie has none
  EXPECT_EQ(sceMpegRegistStream(&p.mpeg_, 7, 0), nullptr);
  SceMpegAvcMode bad{-1, 4};
  EXPECT_EQ(sceMpegAvcDecodeMode(&p.mpeg_, &bad), sce::kErrorMpegInvalidValue);
  p.put();
  ASSERT_EQ(sceMpegGetAvcAu(&p.mpeg_, p.video_, &p.videoAu_, nullptr), 0);
  int out = 0;
  void* buffer = p.frame_;
  void* nowhere = reinterpret_cast<void*>(uintptr_t(0x1000));
  // One pixel narrower than the 480-pixel picture.
  EXPECT_EQ(sceMpegAvcDecode(&p.mpeg_, &p.videoAu_, 479, &buffer, &out), sce::kErrorMpegInvalidValue);
  EXPECT_EQ(sceMpegAvcDecode(&p.mpeg_, &p.videoAu_, 512, &nowhere, &out), sce::kErrorIllegalAddress);
  SceMpegAu changed = p.videoAu_;
  // The size must be that of the unit just taken; one byte more is refused.
  changed.auSize += 1;
  EXPECT_EQ(sceMpegAvcDecode(&p.mpeg_, &changed, 512, &buffer, &out), sce::kErrorMpegInvalidValue);
  // The refused calls have not used up the unit: the same one still decodes and gives a picture at
  // once.
  EXPECT_EQ(sceMpegAvcDecode(&p.mpeg_, &p.videoAu_, 512, &buffer, &out), 0);
  EXPECT_EQ(out, 1);
  // The handle is the address given to sceMpegCreate, and the frame buffer was never that.
  SceMpeg gone = reinterpret_cast<SceMpeg>(p.frame_);
  EXPECT_EQ(sceMpegAvcDecode(&gone, &p.videoAu_, 512, &buffer, &out), sce::kErrorMpegUnknownHandle);
}

TEST(Mpeg, DamagedPackGivesTheStreamError) {
  std::vector<uint8_t> file = movie(false);
  // Offset 12289 is the second byte of 00 00 01 BA, which parsePack compares in full. The five
  // packs before it stay intact.
  file[2048 + 5 * 2048 + 1] = 7;  // the sixth pack's start code
  Player p(headerOf(file), memorySource(file, file.size()), false);
  EXPECT_EQ(p.play(), sce::kErrorMpegDamagedStream);
  EXPECT_LE(p.pictures.size(), 5u);
}

// Random damage anywhere in the stream: every call answers, none crashes, no picture comes out of
// data it was not given.
TEST(Mpeg, RandomlyDamagedMoviesEndWithACodeNotACrash) {
  // A fixed seed gives the same damage on every run; x carries on between rounds, so each round is
  // damaged differently.
  uint32_t x = 99;
  const std::vector<uint8_t>& whole = movie(true);
  int errors = 0;
  for (int round = 0; round < 12; ++round) {
    std::vector<uint8_t> file = whole;
    for (int i = 0; i < 40; ++i) {
      x = x * 1103515245u + 12345u;
      // The offset starts past the header, so the Player's set-up checks still hold. The shift
      // drops the low bits, which are the least random in this kind of generator.
      const size_t at = 2048 + (x >> 8) % (file.size() - 2048);
      file[at] = uint8_t(x >> 3);
    }
    Player p(headerOf(file), memorySource(file, file.size()), true);
    const int result = p.play();
    EXPECT_LT(result, 0);
    // Some damage only hits picture or sound data and lets the movie run to its end, so a single
    // round need not fail; at least one of the twelve must.
    errors += result != sce::kErrorMpegNoData;
    EXPECT_LE(p.pictures.size(), 90u);
  }
  EXPECT_GT(errors, 0);
}

// An ATRAC3plus stream: frames are checked for their header and size before the decoder sees them;
// a frame it cannot decode answers the decode error with a silent block.
TEST(Mpeg, AtracFramesAreCheckedBeforeDecoding) {
  std::vector<uint8_t> header = headerOf(movie(true));
  // Edits the second table entry, which begins at 0x92: its second byte is the sub-stream id, and
  // 0x9A holds the frame bytes, 0x02F0 = 752. That is a multiple of 8 and within 8192, so
  // parseStream accepts it.
  header[0x93] = 0x00;                   // ATRAC3plus sub-stream
  header[0x9A] = 0x02, header[0x9B] = 0xF0;  // 752-byte frames: 8-byte header and 744 bytes
  Player p(header, memorySource(movie(true), movie(true).size()), true);
  std::vector<uint8_t> es(8192, 0);
  SceMpegAu au{};
  ASSERT_EQ(sceMpegInitAu(&p.mpeg_, es.data(), &au), 0);
  au.auSize = 752;
  // Filled with 7 so that silence afterwards proves the failed decode wrote zeros.
  std::vector<int16_t> out(4096, 7);
  const auto silent = [&out] { return std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }); };
  EXPECT_EQ(sceMpegAtracDecode(&p.mpeg_, &au, out.data(), 1), sce::kErrorMpegAudioDecodeFailed);  // no sync
  EXPECT_TRUE(silent());
  es[0] = 0x0F, es[1] = 0xD0, es[2] = 0x28, es[3] = 0x5D;  // a size one unit too big
  EXPECT_EQ(sceMpegAtracDecode(&p.mpeg_, &au, out.data(), 1), sce::kErrorMpegAudioDecodeFailed);
  es[3] = 0x5C;
  uint32_t x = 5;
  // The header is now right and the 744 bytes behind it are noise. The decoder may accept or
  // reject them, so both answers pass, but a rejection must leave silence.
  for (size_t i = 8; i < 752; ++i) es[i] = uint8_t((x = x * 1103515245u + 12345u) >> 24);
  std::fill(out.begin(), out.end(), int16_t(7));
  const int result = sceMpegAtracDecode(&p.mpeg_, &au, out.data(), 1);
  EXPECT_TRUE(result == 0 || result == sce::kErrorMpegAudioDecodeFailed) << std::hex << result;
  if (result != 0) {
    EXPECT_TRUE(silent());
  }
  // A size other than the header's 752 is an invalid argument, not a failed decode.
  au.auSize = 751;
  EXPECT_EQ(sceMpegAtracDecode(&p.mpeg_, &au, out.data(), 0), sce::kErrorMpegInvalidValue);
  // The PCM units of the movie are not this stream's: none is found.
  SceMpegAu unit{};
  ASSERT_EQ(sceMpegInitAu(&p.mpeg_, es.data(), &unit), 0);
  p.put();
  EXPECT_EQ(sceMpegGetAtracAu(&p.mpeg_, p.audio_, &unit, nullptr), sce::kErrorMpegNoData);
}

// ---- On the console: the file through the file services, memory from the console's map -------------

class MpegConsole : public iotest::DeviceFixture {};

TEST_F(MpegConsole, MovieFileReadThroughFileServicesPlays) {
  const std::vector<uint8_t>& file = movie(true);
  write(disc / "movie.pmf", std::string(file.begin(), file.end()));
  int pictures = 0;
  // The run answers 7 rather than 0, so the check below shows that the function reached its own
  // return.
  int result = platform::kernel::runConsole([&] {
    const SceUID fd = sceIoOpen("disc0:/movie.pmf", SCE_O_RDONLY, 0);
    // EXPECT because ASSERT returns without a value, which a function that returns int cannot do.
    EXPECT_GE(fd, 0);
    auto* header = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, 2048, 64, false));
    // Also leaves the file position at the start of the stream, where the player's source goes on
    // reading.
    EXPECT_EQ(sceIoRead(fd, header, 2048), 2048);
    // Must match the layout in Player's constructor: ring, decoder, frame buffer, then two audio
    // units of 8192 bytes.
    const size_t bytes = size_t(sceMpegRingbufferQueryMemSize(Player::kRingPackets)) + sceMpegQueryMemSize(0) +
                         Player::kStride * 272 * 4 + 8192 * 2;
    auto* memory = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, bytes, 64, false));
    EXPECT_TRUE(platform::memory::inMap(memory, bytes));
    {
      // The inner scope destroys the player before the file is closed and the memory released,
      // since its destructor still makes library calls on them.
      std::vector<uint8_t> headerCopy(header, header + 2048);
      Player p(headerCopy, Source{[fd](uint8_t* out, int n) { return sceIoRead(fd, out, SceSize(n)); }}, true,
               sce::kMpegPixel8888, memory);
      EXPECT_EQ(p.play(), sce::kErrorMpegNoData);
      EXPECT_EQ(p.flush(), 0);
      expectPictures(p, 90);
      pictures = int(p.pictures.size());
    }
    sceIoClose(fd);
    platform::memory::release(memory);
    platform::memory::release(header);
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(pictures, 90);
}

// A run that ends with a movie still set up (its thread terminated) leaves nothing behind: the next
// run gets the same console memory and builds its movie there.
TEST(MpegRun, NextRunStartsWithoutTheLastRunsMovie) {
  std::vector<void*> places;
  for (int run = 0; run < 2; ++run) {
    const int result = platform::kernel::runConsole([&places] {
      // Leaves 1024 bytes behind the 16 packs for the decoder, so sceMpegQueryMemSize(0) must not
      // exceed that.
      auto* memory = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, 16 * 2048 + 1024, 64, false));
      places.push_back(memory);
      // Being static, the record still holds the first run's values when the second run constructs
      // it again.
      static SceMpegRingbuffer ring;
      SceMpeg mpeg = nullptr;
      EXPECT_EQ(sceMpegInit(), 0);
      // feed gets a null parameter here and would dereference it, so this ring must not be put to.
      EXPECT_EQ(sceMpegRingbufferConstruct(&ring, 16, memory, 16 * 2048, feed, nullptr), 0);
      return sceMpegCreate(&mpeg, memory + 16 * 2048, sceMpegQueryMemSize(0), &ring, 512, 0, 0);
    });
    EXPECT_EQ(result, 0);
  }
  ASSERT_EQ(places.size(), 2u);
  // Equal addresses show that the second run met the case that matters: an entry left over from
  // the first would name this very memory.
  EXPECT_EQ(places[0], places[1]);
}

}  // namespace
