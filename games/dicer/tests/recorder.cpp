// The recording layer of the face tests.
#include "games/dicer/tests/recorder.h"

#include <cmath>

#include "engine/graphics/tests/test_layers.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/dicer/app/game.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/screens/sheets.h"
#include "platform/kernel/host_heap.h"

using vlib::graphics::v2dBase;

namespace face_test {

namespace {
// Stands in for the 2D drawing calls and keeps their arguments in one shared record that the tests
// read back. Reset empties it and builds the common sheets with texture numbers that encode kind
// and picture; the wrapped calls then append to it in drawing order. The lookup functions turn a
// recorded texture and source corner back into a cell, and cells back into text. Reset has to run
// before drawing, and entries pile up until they are cleared.
Record record;
std::int32_t textures[3][dicer_sheets::kMaxPictures];
vlibPictureSheet sheets[3];
// The characters of cells 38 to 98 of kind 0, in cell order: cell 38 is 0 and cell 48 is A. The
// digits 1 to 6 occur twice, so cells 39 and 79 both spell 1.
const char kGlyphChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ?@<&>123456#$%*+-/():.'!\"";

// The record belongs to the test, not to a console whose heap ends with it.
void Sprite2(const float* rect, const float* source, int texture, const float* colour) {
  const platform::HostHeapScope host;
  Sprite s{rect[0], rect[1], rect[2], rect[3], 0, texture, source[0], source[1], {}};
  // A negative size means a mirrored sprite: x 100 with width -20 is kept as x 80, width 20 and
  // flip 1. Tests can then compare rectangles without regard to mirroring.
  if (s.w < 0) s.x += s.w, s.w = -s.w, s.flip |= 1;
  if (s.h < 0) s.y += s.h, s.h = -s.h, s.flip |= 2;
  for (int i = 0; i < 4; ++i) s.colour[i] = colour[i];
  record.sprites.push_back(s);
}
}  // namespace

Record& R() { return record; }

void Reset() {
  const platform::HostHeapScope host;
  record = Record{};
  kitLayerFront = test_layers::Layer(0);
  kitLayerBack = test_layers::Layer(1);
  for (int kind = 0; kind < 3; ++kind) {
    const dicer_sheets::Kind& k = dicer_sheets::kKindTable[kind];
    // Picture 1 of kind 2 becomes texture 201. CellOf and OfKind undo this sum, which works while
    // a kind has fewer than 100 pictures.
    for (int p = 0; p < k.pictureCount; ++p) textures[kind][p] = kind * 100 + p;
    vlibPictureSheet::Init(&sheets[kind], k.pictureCount, textures[kind], k.cells.data(), k.cellCount);
    commonSheets[kind] = &sheets[kind];
  }
}

// CellOf recognises this sheet's sprites only if firstTexture is kind * 100, as in kind 4 with
// 400.
KindSheet::KindSheet(int kind, int firstTexture) {
  const dicer_sheets::Kind& k = dicer_sheets::kKindTable[kind];
  for (int p = 0; p < k.pictureCount; ++p) textures[p] = firstTexture + p;
  vlibPictureSheet::Init(&sheet, k.pictureCount, textures, k.cells.data(), k.cellCount);
}

// The parameter hides the file's own record of drawing calls. The global modeRecord keeps the
// address of the caller's object, which must therefore outlive any drawing that reads it.
void UseRecord(ModeRecord& record, int kind, int walkers, int dice, vlibPictureSheet* sheetB) {
  record = ModeRecord{};
  ModeRecordFill(&record, 7, 7, walkers, dice, 0);
  record.sheetB = sheetB;
  modeRecord = &record;
  modeKind = kind;
}

int CellOf(const Sprite& s, int kind) {
  const dicer_sheets::Kind& k = dicer_sheets::kKindTable[kind];
  for (int n = 0; n < k.cellCount; ++n) {
    const kitCell& c = k.cells[n];
    // The corners are compared exactly, and the flip must match too, so cells that share a source
    // but differ in mirroring stay distinct. The first match in table order wins.
    if (s.texture == kind * 100 + c.picture && s.u == c.left && s.v == c.top && s.flip == c.flip) return n;
  }
  return -1;
}

std::string Spelled(const std::vector<Sprite>& sprites) {
  std::string out;
  float lastX = -1e9f;
  for (const Sprite& s : sprites) {
    const int cell = CellOf(s, 0);
    // Sprites of other kinds give -1 and drop out here together with kind 0's cells that are not
    // glyphs.
    if (cell < 38 || cell > 98) continue;
    // An outline's three passes start within 2 pixels of each other.
    if (std::fabs(s.x - lastX) <= 2.0f && !out.empty() && out.back() == kGlyphChars[cell - 38]) continue;
    // Set only for a glyph that is kept, so the later passes of an outline are measured from its
    // first pass and not from each other.
    lastX = s.x;
    out += kGlyphChars[cell - 38];
  }
  return out;
}

std::vector<Sprite> OfKind(int kind) {
  std::vector<Sprite> out;
  for (const Sprite& s : record.sprites)
    if (s.texture / 100 == kind) out.push_back(s);
  return out;
}

}  // namespace face_test

using face_test::record;

extern "C" {
// The linker's wrap option sends calls of the mangled function here, so the name must spell that
// symbol exactly and the object arrives as an ordinary first argument. A changed parameter list in
// the engine changes the symbol, and this name has to follow.
void __wrap__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(v2dBase*, const float* rect, const float* source,
                                                                      int texture, const float* colour, int, float,
                                                                      float) {
  face_test::Sprite2(rect, source, texture, colour);
}
void __wrap__ZN4vlib8graphics7v2dBase10DrawSpriteEPKfS3_iS3_iff(v2dBase*, const float* rect, const float* source,
                                                                int texture, const float* colour, int, float, float) {
  face_test::Sprite2(rect, source, texture, colour);
}
void __wrap__ZN4vlib8graphics7v2dBase14DrawRectScaledEPKfiffffff(v2dBase*, const float* colour, int, float x, float y,
                                                                 float w, float h, float, float) {
  const platform::HostHeapScope host;
  record.rects.push_back({x, y, w, h, {colour[0], colour[1], colour[2], colour[3]}});
}
// Opens a new area; the text writes that follow are added to the latest one.
void __wrap__Z14v3dTextAreaInciiiiii(int x, int y, int cellWidth, int cellHeight, int gap, int columns) {
  const platform::HostHeapScope host;
  record.areas.push_back({x, y, cellWidth, cellHeight, gap, columns, {}, {}});
}
void __wrap__Z16WriteKanjiStringiPKfPKc(int column, const float* colour, const char* text) {
  const platform::HostHeapScope host;
  // Text written before any area has been opened is dropped, as back() needs a non-empty list.
  if (record.areas.empty()) return;
  record.areas.back().writes.push_back(std::to_string(column) + ":" + text);
  record.areas.back().alphas.push_back(colour[3]);
}
void __wrap__Z23WriteKanjiStringDefaultiPKc(int column, const char* text) {
  const platform::HostHeapScope host;
  // No colour is passed, so no alpha is kept; after such a write the indices of writes and alphas
  // no longer correspond.
  if (!record.areas.empty()) record.areas.back().writes.push_back(std::to_string(column) + ":" + text);
}
void __wrap__Z14WriteKanjiChariPKft(int column, const float* colour, std::uint16_t code) {
  const platform::HostHeapScope host;
  if (record.areas.empty()) return;
  record.areas.back().writes.push_back(std::to_string(column) + ":#" + std::to_string(code));
  record.areas.back().alphas.push_back(colour[3]);
}
void __real__Z14vlibSetDataDirPKc(const char* directory);
void __wrap__Z14vlibSetDataDirPKc(const char* directory) {
  {
    const platform::HostHeapScope host;
    record.dataDirs.push_back(directory);
  }
  // Called after the inner block has ended the host-heap scope, so whatever the real function
  // allocates comes from the heap that was current before.
  __real__Z14vlibSetDataDirPKc(directory);
}
// Replaces the loading frame altogether: it is counted and nothing is drawn.
void __wrap__Z12LoadingFramei(int) { ++record.loadingFrames; }
}
