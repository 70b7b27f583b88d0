// The text frame: up to 50 lines of character-cell text (single bytes or two-byte Shift-JIS
// codes) drawn with the engine's picture font; line 49 is the debug line. The engine keeps one
// default text object, which every world shows.
#pragma once

#include <cstdint>

#include "engine/graphics/v3dframe.h"
#include "engine/gu/vxvisible.h"

struct vlibTextCell {
  std::uint32_t colour;
  std::uint16_t code;
  std::uint16_t cellAttributes;
  std::uint16_t glyph;
};

struct vlibTextLine {
  float x, y;
  std::int32_t columns, rows;
  std::int32_t cursorColumn, cursorRow;
  float cellWidth, cellHeight;
  float advanceX, advanceY;
  std::uint32_t colour;
  std::uint16_t leadByte;
  std::uint16_t attributes;
  std::uint8_t wrap;
  std::uint8_t hidden;
  vlibTextCell* cells;
  std::int32_t prepared;
};

namespace vlib::graphics {

class v3dText : public v3dFrame {
 public:
  static constexpr int kLines = 50;
  static constexpr int kDebugLine = 49;
  static constexpr int kFormatRoom = 1008;
  static constexpr std::uint16_t kSingleByte = 0x1000;
  static constexpr std::uint16_t kNotDrawn = 0x8000;

  v3dText();
  ~v3dText() override;

  const char* GetClassName() const override { return "v3dText"; }
  int GetLoadStatus() override { return 0; }
  void FrameUpdate() override;
  void Draw() override;
  void SetPriority(std::int32_t value) override;

  void SetLine(int n, int x, int y, int columns, int rows);
  void SetPosition(int n, int x, int y);
  void SetCellSize(int n, int width, int height, int gapX, int gapY);
  void SetColor(int n, const float* colour);
  void SetColorPacked(int n, std::uint32_t colour);
  void SetWrap(int n, std::uint8_t wrap);
  void ShowLine(int n, std::uint8_t show);
  void SetCursor(int n, int column, int row);
  void ClearLine(int n);
  void ClearAll();
  void PutChar(int n, std::uint16_t code);
  void Print(int n, const char* text);
  void Printf(int n, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void SetDebugCursor(int column, int row) { SetCursor(kDebugLine, column, row); }
  void PutDebugChar(std::uint16_t code) { PutChar(kDebugLine, code); }
  void PrintDebug(const char* text) { Print(kDebugLine, text); }
  void PrintfDebug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void ClearDebug() { ClearLine(kDebugLine); }
  vlibTextLine* GetDebugBuffer();
  // Runs when the drawing layer reaches the text's callback drawable.
  void DrawText();

  vlibTextLine* lines_ = nullptr;
  vx::gu::Callbacker* drawer_ = nullptr;

 private:
  vlibTextLine* LineWithCells(int n);
};

}  // namespace vlib::graphics

void vlibTextInit();
// The end of the run's text: the texts lie in the run's heap, which goes with the run, so no
// pointer to one is kept past it (the held pointer included).
void vlibTextTerm();
// A pointer to a text object kept outside this module (the game kit's): cleared by vlibTextTerm,
// or when the text it points at is destroyed.
void vlibTextHold(vlib::graphics::v3dText** holder);
// The current text object, else the engine's default one "default" (made on first use); null
// before the package has started. vlibTextGetDefault2 is the same call.
vlib::graphics::v3dText* vlibTextGetDefault();
vlib::graphics::v3dText* vlibTextGetDefault2();
