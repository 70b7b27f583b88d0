// The game kit's text areas, labels and ticker.
#include "engine/kit/kittext.h"

#include <cstring>
#include <initializer_list>

#include "engine/graphics/v3dtext.h"
#include "engine/kit/kitsheet.h"
#include "platform/kernel/log.h"

// Turns strings into lines of one shared text object. A string passed to the drawing helpers
// advances the area counter, sets up that line's place and cell size, and then colours and prints
// into it; a single character goes into the area opened last. The counter climbs until
// v3dTextAreaReset clears the text and sets it back to 0, so the reset must come round before the
// areas run out. The ticker keeps its own scroll state, moved by its step and read by its draw.
vlib::graphics::v3dText* kitText = nullptr;
std::int32_t kitTextArea = 0;
// The text starts as an empty string, not null, because kitTickerSetText passes it to strcmp.
kitTicker kitTickerState = {0.0f, 0.0f, 250.0f, -2, "", 480.0f, 0};
#if KIT_BUILD_DICER
float kitTextFade = 1.0f;
float kitTextDefaultColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
#endif

namespace {

constexpr float kTickerRow = 250.0f;     // pixels
// Twice the 9 pixels a byte takes at width 16 and gap 2, so the text fills half its period.
constexpr float kTickerByte = 18.0f;     // pixels of scroll period per text byte
constexpr int kTickerFastSteps = 16;
constexpr float kTickerFastFactor = 7.5f;

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }
int Length(const char* text) { return int(std::strlen(text)); }

// The colour of a string: the default build replaces its alpha by the fade alpha while a fade
// runs, the dice puzzle's multiplies it by its fade factor.
void TextColour(const float* colour, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = colour[i];
#if KIT_BUILD_DICER
  out[3] *= kitTextFade;
#else
  // Replaced, not multiplied: alpha 0.8 during a fade at 0.5 is drawn at 0.5, not 0.4.
  if (kitFadeAlpha != 1.0f) out[3] = kitFadeAlpha;
#endif
}

// The current area is usable; else the refusal is logged with the writer's name.
bool AreaUsable(const char* writer) {
  if (kitTextArea >= kKitTextAreaLimit) {
    platform::logf("%s area out of range %d\n", writer, kitTextArea);
    return false;
  }
  return kitText != nullptr;
}

void Write(const float* colour, const char* text, int x, int y, int cellWidth, int cellHeight, int gap) {
  if (Empty(text)) return;
  v3dTextAreaInc(x, y, cellWidth, cellHeight, gap, Length(text));
  WriteKanjiString(0, colour, text);
}

}  // namespace

// The default text ends with the run, while the kit lives on in the process.
void attachDefaultText() {
  kitText = vlibTextGetDefault();
  // Registers the pointer's address, so kitText becomes null when the text ends and the null
  // checks below stop later writes.
  vlibTextHold(&kitText);
}

void v3dTextAreaReset() {
  if (kitText != nullptr) kitText->ClearAll();
  kitTextArea = 0;
}

void v3dTextAreaInc(int x, int y, int cellWidth, int cellHeight, int gap, int columns) {
  // Counted before the checks, so the number stays past the limit and the write that follows is
  // refused too.
  ++kitTextArea;
  if (kitTextArea >= kKitTextAreaLimit) {
    platform::logf("v3dTextAreaInc area out of range %d\n", kitTextArea);
    return;
  }
  if (kitText == nullptr) return;
  kitText->SetLine(kitTextArea, x, y, columns, 1);
  // Sizes are given for a full-width character but a column holds one byte, hence the halves; gap
  // 5 becomes 2.
  kitText->SetCellSize(kitTextArea, cellWidth / 2, cellHeight, gap / 2, 0);
}

void WriteKanjiString(int column, const float* colour, const char* text) {
  if (!AreaUsable("WriteKanjiString") || text == nullptr) return;
  float tint[4];
  TextColour(colour, tint);
  kitText->SetColor(kitTextArea, tint);
  kitText->SetCursor(kitTextArea, column, 0);
  kitText->Print(kitTextArea, text);
}

void WriteKanjiChar(int column, const float* colour, std::uint16_t code) {
  if (!AreaUsable("WriteKanjiChar")) return;
  float tint[4];
  TextColour(colour, tint);
  kitText->SetColor(kitTextArea, tint);
  kitText->SetCursor(kitTextArea, column, 0);
  kitText->PutChar(kitTextArea, code);
}

#if KIT_BUILD_DICER
void WriteKanjiStringDefault(int column, const char* text) { WriteKanjiString(column, kitTextDefaultColour, text); }
#endif

void kitColorSet(kitColor* colour, float red, float green, float blue, float alpha) {
  *colour = {red, green, blue, alpha};
}

void kitDrawLabel(const kitLabel* label, const float* colour, const char* text, float gap) {
  if (Empty(text)) return;
  kitLabel moved = *label;
  // Half the drawn width, at (cellWidth + gap) / 2 per byte: ten bytes at 16 + 2 move x 240 to
  // 195.
  moved.x -= (label->cellWidth + gap) * float(Length(text)) * 0.25f;
  kitDrawLabel2(&moved, colour, text, gap);
}

void kitDrawLabel2(const kitLabel* label, const float* colour, const char* text, float gap) {
  Write(colour, text, int(label->x), int(label->y), int(label->cellWidth), label->cellHeight, int(gap));
}

void kitWriteText(const char* text, float x, float y, float cellWidth, float cellHeight, float gap) {
  Write(kitWhite, text, int(x), int(y), int(cellWidth), int(cellHeight), int(gap));
}

void kitWriteTextColored(const float* colour, const char* text, float x, float y, float cellWidth,
                         float cellHeight, float gap) {
  Write(colour, text, int(x), int(y), int(cellWidth), int(cellHeight), int(gap));
}

void kitWriteText16(const char* text, float x, float y) { Write(kitWhite, text, int(x), int(y), 16, 16, 2); }

void kitTickerReset(const char* text) {
  kitTickerState.firstX = 0.0f;
  kitTickerState.y = kTickerRow;
  kitTickerState.speed = -2;
  // Emptied so that the text already showing counts as new and enters again.
  kitTickerState.text = "";
  kitTickerSetText(text);
}

int kitTickerSetText(const char* text) {
  kitTicker& t = kitTickerState;
  if (text == nullptr) text = "";
  if (std::strcmp(text, t.text) == 0) return 0;
  // Only the pointer is kept, so the string must stay alive while the ticker shows it.
  t.text = text;
  t.width = float(Length(text)) * kTickerByte;
  // A wrapped copy lands about one width from the left edge; below 480 it would pop up in view.
  if (t.width < kKitScreenWidth) t.width = kKitScreenWidth;
  if (t.speed < 0) {
    t.firstX = kKitScreenWidth;
    t.secondX = kKitScreenWidth + t.width;
  } else if (t.speed > 0) {
    t.firstX = -t.width;
    t.secondX = -2.0f * t.width;
  }
  t.fast = kTickerFastSteps;
  return t.speed;
}

void kitTickerStep(float positions[2]) {
  kitTicker& t = kitTickerState;
  // Counted down before use, so 16 gives 15 fast steps.
  if (t.fast > 0) --t.fast;
  for (float* x : {&t.firstX, &t.secondX}) {
    *x += t.fast > 0 ? float(t.speed) * kTickerFastFactor : float(t.speed);
    // Two widths, because the other copy is one width ahead; the spacing between them survives the
    // jump.
    if (t.speed < 0 && *x + t.width < 0.0f) *x += 2.0f * t.width;
    if (t.speed > 0 && *x > kKitScreenWidth) *x -= 2.0f * t.width;
  }
  if (positions != nullptr) positions[0] = t.firstX, positions[1] = t.secondX;
}

void kitTickerDraw() {
  const kitTicker& t = kitTickerState;
  if (Empty(t.text)) return;
  kitWriteText16(t.text, t.firstX, t.y);
  kitWriteText16(t.text, t.secondX, t.y);
}
