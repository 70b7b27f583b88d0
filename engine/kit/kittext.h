// The game kit's text side: every frame a game writes its 2D strings into numbered areas (lines 1
// to 39 of the engine's default text object), a fresh area per string; labels centre a string and
// a ticker scrolls one line across the bottom of the screen. Texts are Shift-JIS; their length is
// in bytes. The dice puzzle's build (KIT_BUILD_DICER) has areas 1 to 29 and multiplies the colour's
// alpha by its fade factor.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v3dText;
}

#if KIT_BUILD_DICER
constexpr int kKitTextAreaLimit = 30;
// The dice puzzle's fade factor (0 to 1), multiplied into every string's alpha.
extern float kitTextFade;
// The colour of WriteKanjiStringDefault.
extern float kitTextDefaultColour[4];
#else
constexpr int kKitTextAreaLimit = 40;  // the first area number that is refused
#endif

struct kitLabel {
  float x, y;              // pixels
  float cellWidth;         // pixels of a full-width character
  std::int32_t cellHeight; // pixels
};

struct kitColor {
  float red, green, blue, alpha;  // 0 to 1
};

struct kitTicker {
  float firstX;      // pixels, the first copy of the text
  float secondX;     // pixels, the second copy
  float y;           // pixels (250)
  std::int32_t speed;  // pixels per frame; negative moves left
  const char* text;
  float width;       // pixels: the scroll period, max(length x 18, 480)
  std::int32_t fast; // steps of the fast entry left (16 after a text change)
};

extern vlib::graphics::v3dText* kitText;
extern std::int32_t kitTextArea;
extern kitTicker kitTickerState;

void attachDefaultText();
void v3dTextAreaReset();
void v3dTextAreaInc(int x, int y, int cellWidth, int cellHeight, int gap, int columns);
void WriteKanjiString(int column, const float* colour, const char* text);
void WriteKanjiChar(int column, const float* colour, std::uint16_t code);
#if KIT_BUILD_DICER
void WriteKanjiStringDefault(int column, const char* text);
#endif
void kitColorSet(kitColor* colour, float red, float green, float blue, float alpha);
void kitDrawLabel(const kitLabel* label, const float* colour, const char* text, float gap);
void kitDrawLabel2(const kitLabel* label, const float* colour, const char* text, float gap);
void kitWriteText(const char* text, float x, float y, float cellWidth, float cellHeight, float gap);
void kitWriteTextColored(const float* colour, const char* text, float x, float y, float cellWidth,
                         float cellHeight, float gap);
void kitWriteText16(const char* text, float x, float y);

void kitTickerReset(const char* text);
int kitTickerSetText(const char* text);
void kitTickerStep(float positions[2]);
void kitTickerDraw();
