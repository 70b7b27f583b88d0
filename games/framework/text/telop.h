// The ticker variant of the small net games (and block, the number puzzle, dice gambling): two
// copies of the text a fixed gap apart, a fast start after every new text, and only the visible
// part of each copy drawn. The record keeps the caller's pointer: pass texts that outlive it.
#pragma once

#include <cstdint>

struct FwTelop {
  float x0, x1;       // pixels: left edges of the two copies
  float y;            // pixels: the baseline row
  std::int32_t dir;   // pixels per frame; negative moves left
  const char* text;   // Shift-JIS, zero-terminated; not a copy
  float width;        // pixels: byte length x 9
  std::int32_t fastFrames;
};
extern FwTelop telopState;

constexpr float kTelopGap = 336.0f;    // pixels between the copies
constexpr int kTelopFastFrames = 16;

void telopReset(const char* text);
// A text equal to the current one changes nothing.
void telopSetText(const char* text);
void telopUpdate();
void telopDrawCopies();
void telopShow(const char* text, float x, float y);

// The part of a copy at x that telopShow draws: the bytes skipped left of the screen, the left
// edge of the first drawn character and the number of bytes. False when nothing is drawn.
struct FwTelopSpan {
  int skip;
  float x;
  int count;
};
bool telopVisibleSpan(const char* text, float x, FwTelopSpan* span);
