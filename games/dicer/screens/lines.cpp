// The message lines of the dice puzzle's screens.
#include "games/dicer/screens/lines.h"

#include <cstring>
#include <initializer_list>

#include "games/dicer/screens/font.h"

// Scrolls two lines of text, each held as two copies of the same text that follow one another
// across the screen. MessageInit has to run first, because the sign of a line's speed decides
// where a new text starts. After that MessageSet changes texts, MessageUpdate moves the copies one
// frame per call, and MessageDraw only reads the positions.
MessageLine messageUpper, messageLower;

namespace {

constexpr float kGap = 352.0f;         // pixels between the two copies
constexpr float kByteWidth = 9.0f;     // pixels of scroll width per byte
constexpr int kHoldFrames = 16;
constexpr float kScreenRight = 480.0f;

void LineReset(MessageLine& line, int kanji, float y, float speed) {
  line = MessageLine{};
  line.kanji = kanji;
  line.y = y;
  line.speed = speed;
}

// The copies sit width + kGap apart, so a jump of twice that puts the leading one the same
// distance behind the other.
float Period(const MessageLine& line) { return 2.0f * (line.width + kGap); }

void LineDraw(const MessageLine& line) {
  if (line.text[0] == '\0') return;
  if (line.kanji != 0) {
    DrawKanjiLine(line.text, line.x0, line.y);
    DrawKanjiLine(line.text, line.x1, line.y);
    return;
  }
  const ColorF white{1.0f, 1.0f, 1.0f, 1.0f};
  DrawFontString(RectF{line.x0, 2.0f, 16.0f, 16.0f}, white, line.text, true, 2.0f);
  DrawFontString(RectF{line.x1, 2.0f, 16.0f, 16.0f}, white, line.text, true, 2.0f);
}

}  // namespace

void SjisCopy(char* out, int size, const char* text) {
  int at = 0;
  for (const char* p = text; p != nullptr && *p != '\0';) {
    // A high-bit byte right before the terminator counts as one byte, so the loop can't step past
    // the end.
    const int width = (static_cast<unsigned char>(*p) & 0x80) && p[1] != '\0' ? 2 : 1;
    if (at + width > size - 1) break;
    std::memcpy(out + at, p, std::size_t(width));
    at += width, p += width;
  }
  out[at] = '\0';
}

void MessageLineSetText(MessageLine& line, const char* text) {
  char copy[kMessageBytes];
  SjisCopy(copy, kMessageBytes, text);
  // Compares the shortened copy, so passing the same overlong text every frame doesn't restart the
  // scroll.
  if (std::strcmp(copy, line.text) == 0) return;
  std::memcpy(line.text, copy, sizeof copy);
  line.width = float(std::strlen(copy)) * kByteWidth;
  if (line.speed < 0.0f) {
    line.x0 = kScreenRight;
    line.x1 = kScreenRight + line.width + kGap;
  } else if (line.speed > 0.0f) {
    line.x0 = -line.width;
    line.x1 = -2.0f * line.width - kGap;
  }
  line.hold = kHoldFrames;
}

void MessageLineUpdate(MessageLine& line) {
  if (line.hold > 0) --line.hold;
  // At width 90 the factor is 2.8125, or 5.625 pixels a frame at speed 2; from width 240 up it
  // stays 7.5.
  const float factor = line.hold == 0 ? 1.0f : line.width < 240.0f ? line.width / 32.0f : 7.5f;
  for (float* x : {&line.x0, &line.x1}) {
    *x += line.speed * factor;
    if (line.speed < 0.0f && *x + line.width < 0.0f) *x += Period(line);
    if (line.speed > 0.0f && *x > kScreenRight) *x -= Period(line);
  }
}

void MessageInit(const char* upper, const char* lower) {
  // The reset empties the text, so even an unchanged text scrolls in again.
  LineReset(messageUpper, 0, 2.0f, 2.0f);
  LineReset(messageLower, 1, 250.0f, -2.0f);
  MessageSet(upper, lower);
}

void MessageSet(const char* upper, const char* lower) {
  MessageLineSetText(messageUpper, upper);
  MessageLineSetText(messageLower, lower);
}

void MessageUpdate() {
  MessageLineUpdate(messageUpper);
  MessageLineUpdate(messageLower);
}

void MessageDraw() {
  LineDraw(messageUpper);
  LineDraw(messageLower);
}
