// The pad: buttons and the analog stick read once per frame into held, pressed, released and
// repeat words, with the stick folded into four debounced direction bits (24 up, 25 right,
// 26 down, 27 left).
#pragma once

#include <cstdint>

struct vlibPadStateRecord {
  std::uint32_t held;
  std::uint32_t pressed;
  std::uint32_t released;
  std::uint32_t repeat;
  std::uint8_t analogX;
  std::uint8_t analogY;
  std::uint8_t spare[2];
  std::uint8_t repeatDelay[32];
  std::uint8_t repeatInterval[32];
  std::uint8_t repeatCounter[32];
};

// The live pad state (one static record).
extern vlibPadStateRecord vlibPadState;

// The first five words of the pad state, as games read them.
struct vlibPadPublished {
  std::uint32_t held;
  std::uint32_t pressed;
  std::uint32_t released;
  std::uint32_t repeat;
  std::uint32_t analog;  // analog X in the low byte, Y in the next
};

constexpr std::uint32_t kPadDirUp = 1u << 24;
constexpr std::uint32_t kPadDirRight = 1u << 25;
constexpr std::uint32_t kPadDirDown = 1u << 26;
constexpr std::uint32_t kPadDirLeft = 1u << 27;
constexpr std::uint32_t kPadLoopExit = 1u << 30;

// One buffered sample of the platform's pad.
struct vlibPadSample {
  std::uint32_t buttons;
  std::uint8_t analogX;
  std::uint8_t analogY;
};
// Where the pad's samples come from: fills up to `max` samples, returns how many (0 for none).
// By default the platform's controller answers it; tests set their own (null restores the default).
using vlibPadSource = int (*)(vlibPadSample* samples, int max);
void vlibPadSetSource(vlibPadSource source);

void vlibPadInit();
void vlibPadSetRepeat(int delay, int interval, std::uint32_t exclusionMask);
void vlibPadUpdate();
vlibPadStateRecord* vlibPadGet();
void vlibPadFrameUpdate();
const vlibPadPublished* vlibPadGetState();
int vlibPadRead(vlibPadPublished* record);
