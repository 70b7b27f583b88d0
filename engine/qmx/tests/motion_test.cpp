/*
 * Checks the relocation of a motion file held in a console buffer, and the accessors that read it
 * afterwards. Relocating rewrites the file's offsets in place as 32-bit pointers and unrelocating
 * turns them back, so a test builds bytes with the writer, copies them into a buffer, calls one or
 * both and compares the buffer with a saved copy. The accessors run only on a relocated file. The
 * other tests damage the bytes in either form and expect a nonzero result with the buffer
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console_buffer.h"
#include "engine/qmx/qmxmotion.h"
#include "tools/qmx/qmxwriter.h"

namespace {

// The tests lean on this exact content: four tracks with 2, 3, 1 and 0 keys, two of them sharing a
// name so that a search has a duplicate to choose from. The first track must keep at least one
// key, because several damage cases overwrite its first key row.
std::vector<uint8_t> sampleMotion(uint16_t flags = 0x04) {
  qmxtool::Motion m(30.0f, flags);
  m.AddTrack("null1").Key(0, {0, 0, 0}, qmxtool::QuatY(0)).Key(30, {0, 0, 0}, qmxtool::QuatY(1));
  m.AddTrack("R_Head")
      .Key(0, {0, 2, 0}, qmxtool::QuatX(0))
      .Key(10, {0, 3, 0}, qmxtool::QuatX(0.5f))
      .Key(30, {0, 2, 0}, qmxtool::QuatX(0));
  m.AddTrack("R_Head").Key(5, {1, 1, 1}, qmxtool::QuatZ(0));
  m.AddTrack("empty");
  return m.Write();
}

// Relocates in place and returns a view into b, so the result is valid only while b lives. A
// failure is recorded but does not stop the calling test.
const qmxMotionFile* relocated(ConsoleBuffer& b) {
  EXPECT_EQ(qmxMotionRelocate(b.data(), b.size()), 0);
  return reinterpret_cast<const qmxMotionFile*>(b.data());
}

TEST(QmxMotion, RelocatingTwiceChangesNothingAndUnrelocatingRestores) {
  for (uint16_t flags : {0x04, 0x00, 0x1F, 0x02}) {
    const std::vector<uint8_t> file = sampleMotion(flags);
    ConsoleBuffer b(file);
    relocated(b);
    const std::vector<uint8_t> once = b.bytes();
    // Without this, a relocation that did nothing would pass all the comparisons below.
    EXPECT_NE(once, file);
    EXPECT_EQ(qmxMotionRelocate(b.data(), b.size()), 0);
    EXPECT_EQ(b.bytes(), once);
    EXPECT_EQ(qmxMotionUnrelocate(b.data(), b.size()), 0);
    EXPECT_EQ(b.bytes(), file);
    EXPECT_EQ(qmxMotionUnrelocate(b.data(), b.size()), 0);
    EXPECT_EQ(b.bytes(), file);
  }
}

TEST(QmxMotion, Accessors) {
  ConsoleBuffer b(sampleMotion());
  const qmxMotionFile* f = relocated(b);
  EXPECT_EQ(qmxMotionTrackCount(f), 4);
  EXPECT_STREQ(qmxMotionTrackName(f, 1), "R_Head");
  EXPECT_EQ(qmxMotionTrackName(f, 4), nullptr);
  EXPECT_EQ(qmxMotionTrackName(f, 0x10001), qmxMotionTrackName(f, 1));  // index taken as u16
  EXPECT_EQ(qmxMotionFindTrack(f, "R_Head"), 1);  // the first of two
  EXPECT_EQ(qmxMotionFindTrack(f, "missing"), -1);
  EXPECT_EQ(qmxMotionKeyCount(f, 1), 3);
  EXPECT_EQ(qmxMotionKeyCount(f, 4), 0xFFFF);
  EXPECT_EQ(qmxMotionKeyTime(f, 1, 1), 10.0f);
  EXPECT_EQ(qmxMotionKeyTime(f, 1, 3), 0.0f);  // key = key count
  // Room for the three keys of track 1, the only track whose times are copied here.
  float times[3];
  EXPECT_EQ(qmxMotionCopyKeyTimes(f, times, 1), 1);
  EXPECT_EQ(times[2], 30.0f);
  EXPECT_EQ(qmxMotionCopyKeyTimes(f, times, 9), 0xFFFF);
  EXPECT_EQ(qmxMotion::GetLength(f), 30.0f);
  EXPECT_TRUE(qmxMotionSameTracks(f, f));
}

TEST(QmxMotion, DamagedFilesAreRefusedUnchanged) {
  struct Case {
    const char* what;
    // An unsupported version gives 4; the other kinds of damage below share 3.
    int result;
    void (*damage)(std::vector<uint8_t>&);
  };
  auto set16 = [](std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  (void)set16;
  const Case cases[] = {
      {"magic", 3, [](std::vector<uint8_t>& b) { b[7] = '!'; }},
      {"version", 4, [](std::vector<uint8_t>& b) { b[8] = 2; }},
      {"track table past the end",
       3,
       [](std::vector<uint8_t>& b) {
         // 65535 rows of 12 bytes would need 786420 bytes, far more than the sample holds.
         const uint16_t n = 0xFFFF;
         std::memcpy(b.data() + 20, &n, 2);
       }},
      {"track row stride not the file's", 3, [](std::vector<uint8_t>& b) { b[112 + 12 + 4] = 9; }},
      {"key count past the rows",
       3,
       [](std::vector<uint8_t>& b) {
         const uint16_t n = 0x7FFF;
         std::memcpy(b.data() + 112 + 12 + 6, &n, 2);
       }},
      {"rotation index past its pool",
       3,
       [](std::vector<uint8_t>& b) {
         // The file is not yet relocated, so the row field is still an offset from the start of
         // the file and can index the vector directly.
         uint32_t rows;
         std::memcpy(&rows, b.data() + 112 + 8, 4);
         const uint16_t index = 0xFFFF;
         std::memcpy(b.data() + rows + 6, &index, 2);
       }},
      {"time index past the float pool",
       3,
       [](std::vector<uint8_t>& b) {
         uint32_t rows;
         std::memcpy(&rows, b.data() + 112 + 8, 4);
         const uint16_t index = 0xFFFF;
         std::memcpy(b.data() + rows, &index, 2);
       }},
      {"key rows over the track table",
       3,
       [](std::vector<uint8_t>& b) {
         // 112 is where the track table itself starts, so these rows lie inside the buffer and a
         // bounds check alone would accept them.
         const uint32_t rows = 112;
         std::memcpy(b.data() + 112 + 8, &rows, 4);
       }},
      {"name without its end",
       3,
       [](std::vector<uint8_t>& b) {
         // The name starts at the last byte, which is made nonzero, so no terminator comes before
         // the end of the buffer.
         const uint32_t name = uint32_t(b.size() - 1);
         b.back() = 'x';
         std::memcpy(b.data() + 112, &name, 4);
       }},
      {"row stride too short for the tangents the flags promise", 3, [](std::vector<uint8_t>& b) { b[16] = 0; }},
      {"offset flag neither 0 nor 1", 3, [](std::vector<uint8_t>& b) { b[22] = 7; }},
      {"offsets claiming to be pointers already", 3, [](std::vector<uint8_t>& b) { b[22] = 0; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = sampleMotion();
    // Damage comes before the copy into the buffer, so file stays the reference for the unchanged
    // check.
    c.damage(file);
    ConsoleBuffer b(file);
    EXPECT_EQ(qmxMotionRelocate(b.data(), b.size()), c.result) << c.what;
    EXPECT_EQ(b.bytes(), file) << c.what;
  }
}

// A key's time index may name the last float before the buffer's end, and not one past it.
TEST(QmxMotion, PoolIndexMayReachTheLastValueOnly) {
  for (const uint32_t past : {0u, 1u}) {
    std::vector<uint8_t> file = sampleMotion();
    uint32_t floats, rows;
    std::memcpy(&floats, file.data() + 36, 4);
    std::memcpy(&rows, file.data() + 112 + 8, 4);
    // With a pool starting 40 bytes before the end, 40 / 4 - 1 = 9 is the last index accepted, and
    // past = 1 makes it 10, which is refused.
    const uint16_t index = uint16_t((file.size() - floats) / 4 - 1 + past);
    std::memcpy(file.data() + rows, &index, 2);
    ConsoleBuffer b(file);
    EXPECT_EQ(qmxMotionRelocate(b.data(), b.size()), past ? 3 : 0) << past;
  }
}

// Only a zero field means "none". A field aimed below the buffer (as a fuzzed file's track name
// at 0x00003F80 was) or past its end is refused in both forms, even where no key uses it, and the
// buffer is left as it was.
TEST(QmxMotion, FieldsOutsideTheBufferAreRefusedUnchangedInBothForms) {
  const struct {
    const char* what;
    size_t at;  // file position of the field
  } fields[] = {{"track table", 28}, {"vector pool", 32}, {"float pool", 36}, {"packed pool (unused)", 40},
                {"track name", 112}, {"key rows", 120}};
  auto set32 = [](uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); };
  for (const auto& field : fields) {
    for (const bool below : {true, false}) {
      const std::string what = std::string(field.what) + (below ? " below" : " past the end");
      const std::vector<uint8_t> file = sampleMotion();
      ConsoleBuffer b(file);
      relocated(b);
      const uint32_t base = uint32_t(uintptr_t(b.data()));
      // The file is already in pointer form here, so the bad value is an absolute address: one far
      // below the buffer, or one 16 bytes beyond its end.
      set32(b.data() + field.at, below ? 0x00003F80u : base + b.size() + 16);
      const std::vector<uint8_t> pointers = b.bytes();
      EXPECT_EQ(qmxMotionRelocate(b.data(), b.size()), 3) << what;
      EXPECT_EQ(qmxMotionUnrelocate(b.data(), b.size()), 3) << what;
      EXPECT_EQ(b.bytes(), pointers) << what;

      std::vector<uint8_t> offsets = file;
      // In offset form the low case relies on 32-bit wraparound: 0 - 0x3F80 is 0xFFFFC080, which
      // added to the base address lands 0x3F80 bytes below the buffer.
      set32(offsets.data() + field.at, below ? 0u - 0x3F80u : uint32_t(offsets.size() + 16));
      ConsoleBuffer o(offsets);
      EXPECT_EQ(qmxMotionRelocate(o.data(), o.size()), 3) << what;
      EXPECT_EQ(o.bytes(), offsets) << what;
    }
  }
}

TEST(QmxMotion, NoTracksRelocatesOnlyThePools) {
  qmxtool::Motion m(1.0f);
  const std::vector<uint8_t> file = m.Write();
  ConsoleBuffer b(file);
  const qmxMotionFile* f = relocated(b);
  EXPECT_EQ(qmxMotionTrackCount(f), 0);
  EXPECT_EQ(qmxMotionUnrelocate(b.data(), b.size()), 0);
  EXPECT_EQ(b.bytes(), file);
}

TEST(QmxMotion, TruncatedFilesNeverReadPastTheBuffer) {
  const std::vector<uint8_t> file = sampleMotion();
  // Starts with an empty buffer and steps by 3 to reach unaligned sizes too. The loop stops while
  // at least 17 bytes are missing, so shorter cuts are not covered.
  for (size_t size = 0; size + 16 < file.size(); size += 3) {
    std::vector<uint8_t> part(file.begin(), file.begin() + size);
    ConsoleBuffer b(part);
    // Any nonzero code will do, since the check that fails first may depend on where the cut
    // falls.
    EXPECT_NE(qmxMotionRelocate(b.data(), b.size()), 0) << size;
    EXPECT_EQ(b.bytes(), part) << size;
  }
}

}  // namespace
