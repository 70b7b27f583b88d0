// TRIAL's replays apart from the screen: a round is deterministic given its seed, its settings
// and the walkers' inputs, so a replay keeps only those. The input byte of a player's frame, the
// recording tracks, the 128-byte header and the 10,944-byte block that is saved, and the cursor
// of the replay list.
#pragma once

#include <cstdint>

#include "games/dicer/trial/trial.h"

constexpr int kReplayHeaderBytes = 128;
constexpr int kReplayBlockBytes = 10944;
constexpr int kDemoBytes = 36124;
constexpr int kRecordFrames = 18000;  // frames a recording track holds
constexpr int kSavedFrames = 5400;    // frames a saved replay keeps
constexpr int kReplayEntries = 10, kReplayExit = 10;

// The byte a frame's pad words record (circle from the pressed word), and the held word a byte
// plays back (circle held for that one frame).
std::uint8_t ReplayInputByte(std::uint32_t held, std::uint32_t pressed);
std::uint32_t ReplayHeldWord(std::uint8_t byte);

struct ReplayRecording {
  std::int32_t seed = 0;
  std::uint8_t tracks[2][kRecordFrames] = {};
};
void ReplayRecord(ReplayRecording& r, int frame, int player, std::uint8_t byte);  // beyond the track: nothing
std::uint8_t ReplayInput(const ReplayRecording& r, int frame, int player);        // beyond the track: 0

struct ReplayHeader {
  std::int32_t seed = 0;
  std::uint8_t speedValue[2] = {};
  std::uint8_t rule = 0;
  TrialGameSettings settings{};
  std::int32_t resultValue = 0;
};
// The header and both tracks' first 5,400 frames into a block, and back; reading refuses (false)
// a header whose rule or settings lie outside what the game writes.
void ReplayBlockWrite(std::uint8_t* block, const ReplayHeader& h, const ReplayRecording& r);
bool ReplayBlockRead(const std::uint8_t* block, ReplayHeader& h, ReplayRecording& r);
bool ReplayHeaderPlausible(const ReplayHeader& h);

// A demonstration's image: the header's first 124 bytes (its recording date, year as u16 then
// month, day, hour, minute and second, at byte 100), then both whole tracks.
constexpr int kDemoHeaderBytes = 124;
constexpr int kDemoDateAt = 100, kDemoDateBytes = 7;
void DemoImageWrite(std::uint8_t* image, const ReplayHeader& h, const std::uint8_t* date, const ReplayRecording& r);
// Refuses (false) a header outside what the game writes, as a saved replay's.
bool DemoImageRead(const std::uint8_t* image, ReplayHeader& h, ReplayRecording& r);

// The replay list's cursor (entries 0 to 9 in rows of two, 10 EXIT) after a move: direction
// 1 up, 2 right, 3 down, 4 left.
int ReplayCursorMove(int cursor, int direction);
