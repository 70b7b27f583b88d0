/*
 * Stores text as grids of character cells and draws them in two stages. The print calls end in
 * PutChar, which writes codes and colours into a line's cells. FrameUpdate then looks up a glyph
 * for each filled cell and counts them, Draw queues a callback, and DrawText later sends the
 * glyphs to the font. All text objects share one font, which vlibTextInit creates and vlibTextTerm
 * deletes. File-wide pointers track the default and the current text, and a text's destructor
 * clears those that name it.
 */
#include "engine/graphics/v3dtext.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/graphics/v3dpackage.h"
#include "engine/gu/vxfont.h"
#include "engine/system/vxheap.h"

namespace {

vx::gu::d2::PictureFont* gFont = nullptr;
vlib::graphics::v3dText* gDefaultText = nullptr;
vlib::graphics::v3dText* gCurrentText = nullptr;
bool gTextInitialised = false;
vlib::graphics::v3dText** gHolder = nullptr;

constexpr std::uint32_t kDebugColour = 0xFF80FF80u;

}  // namespace

// Calls after the first do nothing until vlibTextTerm has run.
void vlibTextInit() {
  if (gTextInitialised) return;
  gTextInitialised = true;
  gDefaultText = nullptr;
  gCurrentText = nullptr;
  // The glyph cache texture lives in main memory.
  vlibQmxEnableVram(0);
  if (gFont == nullptr) gFont = new vx::gu::d2::PictureFont(0);
  vlibQmxEnableVram(1);
}

void vlibTextHold(vlib::graphics::v3dText** holder) { gHolder = holder; }

// The pointers are cleared even if the font was never set up; the text objects themselves are not
// deleted here.
void vlibTextTerm() {
  gDefaultText = nullptr;
  gCurrentText = nullptr;
  if (gHolder) *gHolder = nullptr;
  gHolder = nullptr;
  if (!gTextInitialised) return;
  delete gFont;
  gFont = nullptr;
  gTextInitialised = false;
}

// The text object is a frame of the package's scenes: none before the package has started.
vlib::graphics::v3dText* vlibTextGetDefault() {
  if (!vlibQmxHasContext()) return nullptr;
  if (gDefaultText == nullptr) {
    gDefaultText = new vlib::graphics::v3dText();
    gDefaultText->SetName("default");
    // This reference belongs to the module, apart from those the worlds take, so a world letting
    // go of the text does not use it up.
    vlibObjectRetain(gDefaultText);
  }
  // The constructor and FrameUpdate both set gCurrentText, so the text made or updated last is
  // returned.
  return gCurrentText != nullptr ? gCurrentText : gDefaultText;
}

vlib::graphics::v3dText* vlibTextGetDefault2() { return vlibTextGetDefault(); }

namespace vlib::graphics {

v3dText::v3dText() {
  float* translation = &state_->matrix.m[12];
  if (translation[0] != 0.0f || translation[1] != 0.0f || translation[2] != 10000.0f) {
    translation[0] = translation[1] = 0.0f;
    translation[2] = 10000.0f;
    state_->dirty |= vx::gu::VisibleState::kDirtyTranslation;
  }
  lines_ = static_cast<vlibTextLine*>(vlibAlloc(sizeof(vlibTextLine) * kLines));
  // SetLine reads a line's old size and cell pointer before it writes them, so the table must be
  // zero first.
  std::memset(static_cast<void*>(lines_), 0, sizeof(vlibTextLine) * kLines);
  SetPriority(17);
  SetDrawType(2);
  state_->depthFlags |= 0x18;
  state_->renderFlags &= ~0x2u;
  SetLine(kDebugLine, 0, 16, 60, 3);
  // Must follow SetLine, which resets spacing and colour. Without gaps the 60 by 3 grid covers 480
  // by 48 units.
  SetCellSize(kDebugLine, 8, 16, 0, 0);
  lines_[kDebugLine].attributes = 1;
  lines_[kDebugLine].colour = kDebugColour;
  lines_[kDebugLine].wrap = 1;
  ClearLine(kDebugLine);
  gCurrentText = this;
  SetName("vlib_text");
}

v3dText::~v3dText() {
  delete drawer_;
  drawer_ = nullptr;
  for (int i = 0; i < kLines; ++i) vlibFree(lines_[i].cells);
  vlibFree(lines_);
  lines_ = nullptr;
  // Each pointer is cleared only if it names this text, so destroying one text leaves another's
  // registration alone.
  if (gCurrentText == this) gCurrentText = nullptr;
  if (gDefaultText == this) gDefaultText = nullptr;
  if (gHolder && *gHolder == this) *gHolder = nullptr;
}

// The drawable takes its layer when it is constructed, so a new priority needs a new one. The
// constructor relies on this call to create drawer_, which Draw uses unchecked.
void v3dText::SetPriority(std::int32_t value) {
  priority_ = value;
  delete drawer_;
  drawer_ = new vx::gu::Callbacker("text CB", GetLayer(value));
}

// Gives null for a line number out of range or a line that SetLine has not yet given a grid; the
// cell writers rely on this check.
vlibTextLine* v3dText::LineWithCells(int n) {
  if (n < 0 || n >= kLines || lines_[n].cells == nullptr) return nullptr;
  return &lines_[n];
}

void v3dText::SetLine(int n, int x, int y, int columns, int rows) {
  if (n < 0 || n >= kLines || columns <= 0 || rows <= 0) return;
  vlibTextLine& line = lines_[n];
  int oldCount = line.columns * line.rows;
  // The same position and grid size only blanks the cells; cursor, colour and cell size stay. Any
  // other call resets those to their defaults, so they must be set again after it.
  if (line.cells != nullptr && line.x == static_cast<float>(x) &&
      line.y == static_cast<float>(y) && line.columns == columns && line.rows == rows) {
    std::memset(static_cast<void*>(line.cells), 0, sizeof(vlibTextCell) * oldCount);
    return;
  }
  line.x = static_cast<float>(x);
  line.y = static_cast<float>(y);
  line.cellWidth = 8.0f;
  line.cellHeight = 16.0f;
  line.advanceX = 9.0f;
  line.advanceY = 18.0f;
  line.columns = columns;
  line.rows = rows;
  line.cursorColumn = line.cursorRow = 0;
  line.colour = 0xFFFFFFFFu;
  int count = columns * rows;
  // Memory is reused when the cell count is equal: 60 by 3 and 30 by 6 both need 180 cells.
  if (line.cells == nullptr || count != oldCount) {
    vlibFree(line.cells);
    line.cells = static_cast<vlibTextCell*>(vlibAlloc(sizeof(vlibTextCell) * count));
  }
  if (line.cells != nullptr) std::memset(static_cast<void*>(line.cells), 0, sizeof(vlibTextCell) * count);
}

void v3dText::SetPosition(int n, int x, int y) {
  if (n < 0 || n >= kLines) return;
  lines_[n].x = static_cast<float>(x);
  lines_[n].y = static_cast<float>(y);
}

void v3dText::SetCellSize(int n, int width, int height, int gapX, int gapY) {
  vlibTextLine* line = LineWithCells(n);
  if (line == nullptr) return;
  // A size of 0 selects the default of 8 or 16. The gap adds only to the step between cells, not
  // to the drawn size.
  line->cellWidth = static_cast<float>(width != 0 ? width : 8);
  line->cellHeight = static_cast<float>(height != 0 ? height : 16);
  line->advanceX = line->cellWidth + static_cast<float>(gapX);
  line->advanceY = line->cellHeight + static_cast<float>(gapY);
}

void v3dText::SetColor(int n, const float* colour) {
  if (n < 0 || n >= kLines || colour == nullptr) return;
  auto byte = [](float v) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v * 255.0f), 0, 255));
  };
  // Red lies in the lowest byte and fractions are cut off: (1, 0.5, 0, 1) becomes 0xFF007FFF.
  // Cells already written keep the colour they were put with.
  lines_[n].colour = byte(colour[0]) | byte(colour[1]) << 8 | byte(colour[2]) << 16 |
                     byte(colour[3]) << 24;
}

void v3dText::SetColorPacked(int n, std::uint32_t colour) {
  if (n < 0 || n >= kLines || colour == 0) return;
  lines_[n].colour = colour;
}

void v3dText::SetWrap(int n, std::uint8_t wrap) {
  if (n >= 0 && n < kLines) lines_[n].wrap = wrap;
}

void v3dText::ShowLine(int n, std::uint8_t show) {
  // Expects 0 or 1, since only the lowest bit is flipped.
  if (n >= 0 && n < kLines) lines_[n].hidden = show ^ 1;
}

void v3dText::SetCursor(int n, int column, int row) {
  vlibTextLine* line = LineWithCells(n);
  if (line == nullptr) return;
  // Stored unchecked: PutChar raises negative values to 0 and drops characters below the last row.
  line->cursorColumn = column;
  line->cursorRow = row;
}

void v3dText::ClearLine(int n) {
  vlibTextLine* line = LineWithCells(n);
  if (line == nullptr) return;
  std::memset(static_cast<void*>(line->cells), 0, sizeof(vlibTextCell) * line->columns * line->rows);
  line->cursorColumn = line->cursorRow = 0;
}

void v3dText::ClearAll() {
  for (int n = 0; n < kLines; ++n) ClearLine(n);
}

// Takes a whole two-byte code or one byte at a time. There is no scrolling: once the cursor is
// past the last row, characters are dropped until it is moved back.
void v3dText::PutChar(int n, std::uint16_t code) {
  vlibTextLine* line = LineWithCells(n);
  if (line == nullptr) return;
  if (code == 10) {
    line->cursorColumn = 0;
    ++line->cursorRow;
    line->leadByte = 0;
    return;
  }
  int width = 1;
  if (code >= 256) {
    width = 2;
    line->leadByte = 0;
  } else if (line->leadByte != 0) {
    // Joins the byte held from the call before: 0x82 and then 0xA0 give 0x82A0.
    code = static_cast<std::uint16_t>(line->leadByte << 8 | code);
    line->leadByte = 0;
    width = 2;
  } else if (code > 127) {
    line->leadByte = code;
    return;
  }
  // Blanks are stored as 0, which is never drawn, yet they still advance the cursor and erase what
  // the cell held.
  std::uint16_t stored = code < 33 || code == 0x8140 ? 0 : code;
  line->cursorColumn = std::max(line->cursorColumn, 0);
  line->cursorRow = std::max(line->cursorRow, 0);
  // A wide character is not split: at column 59 of 60 it needs 61 columns, so it moves to the next
  // row, or is dropped without wrap.
  if (line->cursorColumn + width > line->columns) {
    if (!line->wrap) return;
    line->cursorColumn = 0;
    ++line->cursorRow;
  }
  // A two-cell character on a one-column line fits no row; its second cell would lie in the next
  // row or past the grid.
  if (line->cursorRow >= line->rows || width > line->columns) return;
  vlibTextCell& cell = line->cells[line->cursorRow * line->columns + line->cursorColumn];
  cell.code = stored;
  cell.colour = line->colour;
  cell.cellAttributes = width == 1 ? kSingleByte : 0;
  // Empties the second cell so that an older character there is not drawn over the wide glyph.
  if (width == 2) (&cell)[1].code = 0;
  line->cursorColumn += width;
}

void v3dText::Print(int n, const char* text) {
  // Null and other very low addresses count as no text.
  if (reinterpret_cast<std::uintptr_t>(text) < 4096) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  while (*bytes != 0) {
    // A lead byte right before the terminator goes in alone, and PutChar holds it for the next
    // code.
    if (bytes[0] >= 0x81 && bytes[1] != 0) {
      PutChar(n, static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]));
      bytes += 2;
    } else {
      PutChar(n, *bytes++);
    }
  }
}

void v3dText::Printf(int n, const char* format, ...) {
  char buffer[kFormatRoom];
  va_list args;
  va_start(args, format);
  // Longer output is cut to 1007 characters plus the terminator.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Print(n, buffer);
}

void v3dText::PrintfDebug(const char* format, ...) {
  char buffer[kFormatRoom];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Print(kDebugLine, buffer);
}

vlibTextLine* v3dText::GetDebugBuffer() {
  ClearDebug();
  return &lines_[kDebugLine];
}

void v3dText::FrameUpdate() {
  gCurrentText = this;
  for (int n = 0; n < kLines; ++n) {
    vlibTextLine& line = lines_[n];
    // Reset before the skip below, so a line that is now hidden does not keep its earlier count
    // and go on being drawn.
    line.prepared = 0;
    if (line.cells == nullptr || line.hidden || (line.attributes & kNotDrawn)) continue;
    for (int i = 0; i < line.columns * line.rows; ++i) {
      vlibTextCell& cell = line.cells[i];
      if (cell.code == 0) continue;
      if (gFont != nullptr) cell.glyph = static_cast<std::uint16_t>(gFont->CacheGlyph(cell.code));
      ++line.prepared;
    }
  }
}

void v3dText::Draw() {
  // The callback gets this object as a plain pointer, so the text must still exist when the layer
  // runs it.
  drawer_->SetCallback([](void* text) { static_cast<v3dText*>(text)->DrawText(); }, this);
  vlibGuQueueVisible(drawer_);
  if (gDefaultText == nullptr) gDefaultText = this;
}

// Uses the counts and glyph numbers from the last FrameUpdate. Each line stops once its count is
// reached, which spares walking the blank cells after the last character.
void v3dText::DrawText() {
  if (gFont == nullptr) return;
  gFont->BeginDraw();
  for (int n = 0; n < kLines; ++n) {
    const vlibTextLine& line = lines_[n];
    if (line.prepared <= 0) continue;
    int drawn = 0;
    auto y = static_cast<std::int16_t>(line.y);
    for (int row = 0; row < line.rows && drawn < line.prepared; ++row) {
      for (int column = 0; column < line.columns && drawn < line.prepared; ++column) {
        const vlibTextCell& cell = line.cells[row * line.columns + column];
        if (cell.code == 0) continue;
        bool single = cell.cellAttributes & kSingleByte;
        // A two-byte character is drawn twice as wide, 16 for a cell width of 8, reaching over the
        // blank cell PutChar left beside it.
        auto width = static_cast<std::int16_t>(line.cellWidth);
        vlibGlyphDraw glyph = {cell.colour,
                               static_cast<std::int16_t>(line.x + column * line.advanceX),
                               y,
                               -1,
                               static_cast<std::int16_t>(single ? width : width * 2),
                               static_cast<std::int16_t>(line.cellHeight),
                               cell.glyph};
        gFont->DrawGlyph(glyph);
        ++drawn;
      }
      y = static_cast<std::int16_t>(y + static_cast<std::int16_t>(line.advanceY));
    }
  }
  gFont->EndDraw();
}

}  // namespace vlib::graphics
