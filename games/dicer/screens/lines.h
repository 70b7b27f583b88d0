// The two ticker lines of the dice puzzle's screens: the upper in the bitmap font running right,
// the lower help line in Kanji running left. Each restarts with a short fast scroll-in when its
// text really changes and otherwise keeps scrolling and wrapping on its own.
#pragma once

constexpr int kMessageBytes = 256;  // bytes a line keeps of its text, terminator included

struct MessageLine {
  float x0, x1;  // pixels: pen x of the two copies
  float y;       // pixels: top of the line in Kanji mode
  float speed;   // pixels per frame; below 0 to the left
  int kanji;     // 1 the Kanji writer, 0 the bitmap font
  char text[kMessageBytes];  // a copy, so that the caller's text need not outlive the line
  float width;   // pixels: the scroll width, 9 per byte
  int hold;      // frames of fast scroll-in left
};
extern MessageLine messageUpper, messageLower;

void MessageInit(const char* upper, const char* lower);
void MessageSet(const char* upper, const char* lower);
void MessageUpdate();
void MessageDraw();
void MessageLineSetText(MessageLine& line, const char* text);
void MessageLineUpdate(MessageLine& line);
// Copies a Shift-JIS text into `size` bytes, never splitting a two-byte character.
void SjisCopy(char* out, int size, const char* text);
