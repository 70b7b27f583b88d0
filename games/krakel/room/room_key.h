// The pad step of the room screens (rule, search, lobby): one direction a frame with key repeat,
// and circle or cross newly pressed.
#pragma once

#include <cstdint>

// Directions the pad step fires (m_KeyDir, m_KeyHeld).
constexpr int kRoomKeyUp = 1, kRoomKeyDown = 2, kRoomKeyLeft = 4, kRoomKeyRight = 8;

// The pad step's fields, which each room screen holds as its own.
struct RoomKey {
  // The held direction (the first of up, down, left, right that is held) fires at once, again 16
  // frames later, then every 4 frames; another direction starts over. `held` and `pressed` are
  // the pad's buttons this frame and those newly pressed.
  void UpdateKey(std::uint32_t held, std::uint32_t pressed);
  // -1, +1 or 0 along up/down and left/right for the direction fired this frame.
  int Vertical() const { return m_KeyDir == kRoomKeyUp ? -1 : m_KeyDir == kRoomKeyDown ? 1 : 0; }
  int Horizontal() const { return m_KeyDir == kRoomKeyLeft ? -1 : m_KeyDir == kRoomKeyRight ? 1 : 0; }

  int m_KeyDir = 0;   // fired this frame: 0 none, or one of kRoomKey*
  int m_KeyHeld = 0;  // held in the last step
  int m_RepeatCount = 0;  // frames
  int m_RepeatStage = 0;  // 0..2
  int m_KeyDecide = 0, m_KeyCancel = 0;  // circle, else cross, newly pressed
};
