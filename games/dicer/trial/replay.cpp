// TRIAL's replays apart from the screen.
#include "games/dicer/trial/replay.h"

#include <cstring>

namespace {

// Pad bits of the player pad records, in the input byte's bit order.
constexpr std::uint32_t kPadBits[8] = {0x10, 0x20, 0x40, 0x80, 0x2000, 0x4000, 0x8, 0x1};
constexpr int kCircleBit = 4;
// Header offsets: seed at 0, speeds at 4 and 5, rule at 6, settings from 8, result at 96. The
// settings' bytes must end before 96, because the result is written after them.
constexpr int kSettingsAt = 8, kResultAt = 96, kTrackAt = kReplayHeaderBytes;
constexpr int kSpeedValueMin = 1;

// memcpy lets the value sit at any alignment; the bytes are in the machine's own order.
void PutI32(std::uint8_t* at, std::int32_t v) { std::memcpy(at, &v, 4); }
std::int32_t GetI32(const std::uint8_t* at) {
  std::int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

}  // namespace

// CIRCLE is taken from the newly pressed word and the other bits from the held one. Held 0x2010
// with nothing pressed gives 0x01; pressing 0x2000 as well gives 0x11.
std::uint8_t ReplayInputByte(std::uint32_t held, std::uint32_t pressed) {
  std::uint8_t byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const std::uint32_t word = bit == kCircleBit ? pressed : held;
    if (word & kPadBits[bit]) byte |= std::uint8_t(1u << bit);
  }
  return byte;
}

// 0x11 gives back 0x2010, with CIRCLE set only on the frame it was pressed.
std::uint32_t ReplayHeldWord(std::uint8_t byte) {
  std::uint32_t held = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (byte & (1u << bit)) held |= kPadBits[bit];
  return held;
}

// A frame or player out of range is dropped, and ReplayInput answers 0, no input, for the same.
void ReplayRecord(ReplayRecording& r, int frame, int player, std::uint8_t byte) {
  if (frame >= 0 && frame < kRecordFrames && player >= 0 && player < 2) r.tracks[player][frame] = byte;
}

std::uint8_t ReplayInput(const ReplayRecording& r, int frame, int player) {
  return frame >= 0 && frame < kRecordFrames && player >= 0 && player < 2 ? r.tracks[player][frame] : 0;
}

namespace {

void HeaderWrite(std::uint8_t* at, const ReplayHeader& h) {
  PutI32(at, h.seed);
  at[4] = h.speedValue[0];
  at[5] = h.speedValue[1];
  at[6] = h.rule;
  TrialSettingsToBytes(h.settings, at + kSettingsAt);
  PutI32(at + kResultAt, h.resultValue);
}

ReplayHeader HeaderRead(const std::uint8_t* at) {
  ReplayHeader read;
  read.seed = GetI32(at);
  read.speedValue[0] = at[4];
  read.speedValue[1] = at[5];
  read.rule = at[6];
  TrialSettingsFromBytes(at + kSettingsAt, read.settings);
  read.resultValue = GetI32(at + kResultAt);
  return read;
}

}  // namespace

// The image needs room for the header and both full tracks. Clearing the header first leaves zeros
// in the bytes no field fills.
void DemoImageWrite(std::uint8_t* image, const ReplayHeader& h, const std::uint8_t* date, const ReplayRecording& r) {
  std::memset(image, 0, kDemoHeaderBytes);
  HeaderWrite(image, h);
  std::memcpy(image + kDemoDateAt, date, kDemoDateBytes);
  for (int p = 0; p < 2; ++p) std::memcpy(image + kDemoHeaderBytes + p * kRecordFrames, r.tracks[p], kRecordFrames);
}

bool DemoImageRead(const std::uint8_t* image, ReplayHeader& h, ReplayRecording& r) {
  const ReplayHeader read = HeaderRead(image);
  // Nothing is assigned before this check, so a refused image leaves h and r as they were.
  if (!ReplayHeaderPlausible(read)) return false;
  h = read;
  r.seed = read.seed;
  for (int p = 0; p < 2; ++p) std::memcpy(r.tracks[p], image + kDemoHeaderBytes + p * kRecordFrames, kRecordFrames);
  return true;
}

// Only the first kSavedFrames of each track are kept, unlike the demo image.
void ReplayBlockWrite(std::uint8_t* block, const ReplayHeader& h, const ReplayRecording& r) {
  HeaderWrite(block, h);
  for (int p = 0; p < 2; ++p) std::memcpy(block + kTrackAt + p * kSavedFrames, r.tracks[p], kSavedFrames);
}

bool ReplayBlockRead(const std::uint8_t* block, ReplayHeader& h, ReplayRecording& r) {
  const ReplayHeader read = HeaderRead(block);
  if (!ReplayHeaderPlausible(read)) return false;
  h = read;
  r.seed = read.seed;
  for (int p = 0; p < 2; ++p) {
    std::memcpy(r.tracks[p], block + kTrackAt + p * kSavedFrames, kSavedFrames);
    // Clears the frames the block does not hold, or input from an earlier recording would play on
    // after the saved part.
    std::memset(r.tracks[p] + kSavedFrames, 0, kRecordFrames - kSavedFrames);
  }
  return true;
}

// The rule is stored twice, by itself and in the settings, and the two must agree. A speed of 0 is
// refused.
bool ReplayHeaderPlausible(const ReplayHeader& h) {
  return h.rule <= 1 && h.rule == h.settings.limited && h.speedValue[0] >= kSpeedValueMin &&
         h.speedValue[1] >= kSpeedValueMin && TrialSettingsPlausible(h.settings);
}

// The entries form two columns, with even cursors on the left. Up from 0 or 1 wraps to the exit
// and down from the exit to 0; down takes 7 to 9, and 9 to the exit. Sideways swaps the pair, such
// as 4 and 5, and does nothing on the exit.
int ReplayCursorMove(int cursor, int direction) {
  switch (direction) {
    case 1: return cursor - 2 < 0 ? kReplayExit : cursor - 2;
    case 3: return cursor == kReplayExit ? 0 : cursor < 9 ? cursor + 2 : kReplayExit;
    case 2:
    case 4: return cursor == kReplayExit ? cursor : cursor % 2 == 1 ? cursor - 1 : cursor + 1;
    default: return cursor;
  }
}
