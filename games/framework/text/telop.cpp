// The small net games' ticker.
#include "games/framework/text/telop.h"

#include <cstring>
#include <initializer_list>

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibtext.h"
#include "games/framework/menu/variants.h"

FwTelop telopState = {480.0f, 480.0f, 250.0f, -2, "", 0.0f, 0};

namespace {
constexpr float kScreenWidth = 480.0f;
constexpr float kByteWidth = 9.0f;     // pixels of a one-byte character; two-byte ones are 18
constexpr float kSlowLimit = 240.0f;   // texts narrower than this speed up by their width
constexpr float kFastFactor = 7.5f;
constexpr float kWidthFactor = 0.03125f;
constexpr float kLeftMargin = -18.0f;  // characters further left are skipped
constexpr int kExtraColumns = 6;
constexpr int kVisibleBytes = 64;  // (480 + 18) x 2 / 18 + 6 columns at most
const float kHelpColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

// The stored text is emptied first, so that telopSetText sees a change and restarts even the text
// already running. For null or "" it returns early and the old x1 and width stay, unseen because
// telopDrawCopies skips an empty text.
void telopReset(const char* text) {
  telopState.x0 = 0.0f;
  telopState.y = 250.0f;
  telopState.dir = -2;
  telopState.text = "";
  telopSetText(text);
}

void telopSetText(const char* text) {
  FwTelop& t = telopState;
  if (text == nullptr) text = "";
  // Contents are compared, not pointers: an equal text returns before its pointer is stored, so
  // the earlier pointer must stay valid.
  if (std::strcmp(text, t.text) == 0) return;
  t.text = text;
  t.width = float(std::strlen(text)) * kByteWidth;
  if (t.dir < 0) {
    t.x0 = kScreenWidth;
    // The left edges stand width + gap apart, which the wrap in telopUpdate relies on: 20 bytes
    // are 180 wide, so x0 = 480 and x1 = 996.
    t.x1 = kScreenWidth + t.width + kTelopGap;
  } else if (t.dir > 0) {
    t.x0 = -t.width;
    t.x1 = -t.width - t.width - kTelopGap;
  }
  t.fastFrames = kTelopFastFrames;
}

void telopUpdate() {
  FwTelop& t = telopState;
  if (t.fastFrames > 0) --t.fastFrames;
  float step = float(t.dir);
  // The count drops before this test, so 16 gives 15 fast steps. At dir -2 a width of 180 steps by
  // -11.25, and widths from 240 up by -15.
  if (t.fastFrames > 0) step = t.width < kSlowLimit ? float(t.dir) * t.width * kWidthFactor : float(t.dir) * kFastFactor;
  // Twice the copies' spacing, so a wrapped copy lands behind the other: at width 180, one leaving
  // at -182 returns at 850, 516 after the other at 334.
  const float period = 2.0f * (t.width + kTelopGap);
  for (float* x : {&t.x0, &t.x1}) {
    *x += step;
    if (t.dir < 0 && *x + t.width < 0.0f) *x += period;
    if (t.dir > 0 && *x > kScreenWidth) *x -= period;
  }
}

void telopDrawCopies() {
  if (telopState.text == nullptr || telopState.text[0] == '\0') return;
  telopShow(telopState.text, telopState.x0, telopState.y);
  telopShow(telopState.text, telopState.x1, telopState.y);
}

bool telopVisibleSpan(const char* text, float x, FwTelopSpan* span) {
  int at = 0;
  while (x < kLeftMargin) {
    if (text[at] == '\0') return false;
    bool single = static_cast<unsigned char>(text[at]) < 0x80;
    x += single ? kByteWidth : 2.0f * kByteWidth;
    // A lead byte just before the terminator advances by one, so the index never passes the end.
    at += single || text[at + 1] == '\0' ? 1 : 2;
  }
  // At x = -18 this gives 55 + 6 = 61 bytes; from x = 534 on it is below 1 and nothing is drawn.
  int count = int((kScreenWidth - x) * 2.0f / 18.0f) + kExtraColumns;
  if (count < 1) return false;
  const int rest = int(std::strlen(text + at));
  if (rest < count) count = rest;
  if (count < 1) return false;
  *span = {at, x, count};
  return true;
}

void telopShow(const char* text, float x, float y) {
  FwTelopSpan span{};
  if (!telopVisibleSpan(text, x, &span)) return;
  if (kitTextArea + 1 >= kKitTextAreaLimit) return;
  float colour[4] = {kHelpColour[0], kHelpColour[1], kHelpColour[2], kHelpColour[3] * kitFadeAlpha};
  // Only the visible bytes go into the area, however long the text.
  // The byte after the cut is copied too, so that the cut does not split a character.
  char visible[kVisibleBytes + 2] = {};
  const int count = span.count < kVisibleBytes ? span.count : kVisibleBytes;
  // At most 65 bytes go into 66 zeroed ones, so the text stays terminated.
  std::strncpy(visible, text + span.skip, static_cast<std::size_t>(count + 1));
  SjisTruncate(visible, count);
  v3dTextAreaInc(int(span.x), int(y), 16, 16, 2, count);
  fwUnfaded([&] { WriteKanjiString(0, colour, visible); });
}
