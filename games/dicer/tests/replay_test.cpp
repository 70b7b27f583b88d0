// TRIAL's replay formats: the input byte both ways, the recording tracks' end, the block's
// layout and what a block read refuses, and the replay list's cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "games/dicer/trial/replay.h"

namespace {

// Checks the replay code from single frames up to whole blocks: buttons to a byte and back, bytes
// into the recording tracks, and tracks with their header into a saved block. One valid header
// serves both block tests, so the refusal test can spoil a single byte and know what caused the
// refusal. The list cursor is checked on its own from a table of moves.
constexpr std::uint32_t kUp = 0x10, kRight = 0x20, kDown = 0x40, kLeft = 0x80, kCircle = 0x2000, kCross = 0x4000,
                        kStart = 0x8, kSelect = 0x1;

TEST(Replay, InputByteBothWays) {
  struct Case {
    std::uint32_t held, pressed;
    std::uint8_t byte;
    std::uint32_t back;
  };
  const Case cases[] = {
      {kUp, 0, 0x01, kUp},
      {kRight | kDown, 0, 0x06, kRight | kDown},
      {kLeft, kLeft, 0x08, kLeft},
      {kCircle, 0, 0x00, 0},            // circle only counts when pressed this frame
      {kCircle, kCircle, 0x10, kCircle},  // and plays back held for that frame
      {kCross, 0, 0x20, kCross},
      {kStart, 0, 0x40, kStart},
      {kSelect, 0, 0x80, kSelect},
      {0xFFFFFFFF, 0, 0xEF, kUp | kRight | kDown | kLeft | kCross | kStart | kSelect},
  };
  // The two directions are not exact inverses. The last row holds every button with none newly
  // pressed and gives 0xEF, which lacks only circle's bit 0x10; the other bits of the word are
  // lost on the way back.
  for (const Case& c : cases) {
    EXPECT_EQ(ReplayInputByte(c.held, c.pressed), c.byte) << std::hex << c.held;
    EXPECT_EQ(ReplayHeldWord(c.byte), c.back) << std::hex << int(c.byte);
  }
}

TEST(Replay, RecordingStopsAtFrame18000) {
  static ReplayRecording r;
  // 17999 is the last frame a track holds. Writes at 18000 and -1 must be ignored, and reads there
  // give 0.
  ReplayRecord(r, 17999, 0, 0x11);
  ReplayRecord(r, 18000, 0, 0x22);
  ReplayRecord(r, -1, 1, 0x33);
  EXPECT_EQ(ReplayInput(r, 17999, 0), 0x11);
  EXPECT_EQ(ReplayInput(r, 18000, 0), 0);
  EXPECT_EQ(ReplayInput(r, -1, 1), 0);
}

// These values pass the checks of ReplayBlockRead. The rule must agree with the one inside the
// settings, and the seed is stored in both places.
ReplayHeader Header() {
  ReplayHeader h;
  h.seed = 4321;
  h.speedValue[0] = 124, h.speedValue[1] = 124;
  h.rule = 1;
  TrialSettingsPreset(h.settings, kRuleLimited, 1, 2);
  h.settings.seed = 4321;
  h.settings.resultKind = 3;
  h.resultValue = 765;
  return h;
}

TEST(Replay, BlockLayoutKeepsTheFirst5400Frames) {
  static ReplayRecording r;
  for (int f = 0; f < kRecordFrames; ++f) r.tracks[0][f] = std::uint8_t(f), r.tracks[1][f] = std::uint8_t(f * 3);
  // The filler shows which bytes the write leaves alone: the two tracks of 5,400 bytes start at
  // 128 and 5528 and end at 10928, and the bytes after that stay 0xEE.
  std::vector<std::uint8_t> block(kReplayBlockBytes, 0xEE);
  ReplayBlockWrite(block.data(), Header(), r);
  EXPECT_EQ(std::vector<int>(block.begin(), block.begin() + 4), (std::vector<int>{0xE1, 0x10, 0, 0})) << "seed 4321";
  EXPECT_EQ(block[4], 124);
  EXPECT_EQ(block[6], 1);
  EXPECT_EQ(block[8], 1) << "the settings at 8: player count";
  EXPECT_EQ(block[8 + 53], 3) << "resultKind";
  // Low byte first: 765 is 2 * 256 + 253, so byte 96 is 253 and byte 97 is 2.
  EXPECT_EQ(block[96] | block[97] << 8, 765);
  EXPECT_EQ(block[128 + 5399], std::uint8_t(5399));
  EXPECT_EQ(block[5528], 0) << "player 2's track";
  EXPECT_EQ(block[5528 + 1], 3);
  EXPECT_EQ(block[kReplayBlockBytes - 1], 0xEE) << "the last 16 bytes are not written";
  static ReplayRecording back;
  // Old contents that the read has to replace; without them a 0 at frame 5400 would not show that
  // the rest of the track is cleared.
  std::memset(back.tracks, 0x77, sizeof back.tracks);
  ReplayHeader h;
  ASSERT_TRUE(ReplayBlockRead(block.data(), h, back));
  EXPECT_EQ(h.seed, 4321);
  EXPECT_EQ(back.seed, 4321);
  EXPECT_EQ(h.resultValue, 765);
  EXPECT_EQ(back.tracks[0][5399], std::uint8_t(5399));
  EXPECT_EQ(back.tracks[0][5400], 0) << "a saved replay keeps 5,400 frames";
}

TEST(Replay, BlocksOutsideWhatTheGameWritesAreRefused) {
  struct Bad {
    const char* what;
    int offset;
    std::uint8_t value;
  };
  // Offsets from 8 on lie in the settings, so 61 is their byte 53, the result kind. The last row
  // leaves the header's rule at 1 and changes only the settings' copy, so the two disagree.
  const Bad bad[] = {{"rule 2", 6, 2},          {"speed value 0", 4, 0},      {"player count 0", 8, 0},
                     {"player count 3", 8, 3},  {"limited 2", 16, 2},         {"last level 101", 20, 101},
                     {"start dice 50", 34, 50}, {"speed level 6", 10, 6},     {"result kind 5", 61, 5},
                     {"rule not the settings'", 16, 0}};
  static ReplayRecording r;
  for (const Bad& b : bad) {
    std::vector<std::uint8_t> block(kReplayBlockBytes, 0);
    ReplayBlockWrite(block.data(), Header(), r);
    block[std::size_t(b.offset)] = b.value;
    ReplayHeader h;
    // A value the block does not hold, so a header filled in before the refusal would be noticed.
    h.seed = -5;
    EXPECT_FALSE(ReplayBlockRead(block.data(), h, r)) << b.what;
    EXPECT_EQ(h.seed, -5) << "a refused block leaves the header alone";
  }
}

TEST(Replay, ListCursorMoves) {
  const int up = 1, right = 2, down = 3, left = 4;
  // Each row is cursor, direction, result. Entries 0 to 9 form five rows of two, so up and down
  // move by 2: 5 goes up to 3. Entry 10 lies below both columns: 8 and 9 lead down to it, it leads
  // up to 8 and wraps down to 0, and sideways moves leave it in place.
  const int cases[][3] = {{0, up, 10}, {1, up, 10}, {10, up, 8}, {5, up, 3},     {10, down, 0}, {7, down, 9},
                          {8, down, 10}, {9, down, 10}, {4, right, 5}, {5, left, 4}, {10, left, 10}, {10, right, 10}};
  for (const auto& c : cases) EXPECT_EQ(ReplayCursorMove(c[0], c[1]), c[2]) << c[0] << " dir " << c[1];
}

}  // namespace
