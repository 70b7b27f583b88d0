/*
 * Draws text as sprites from a 4-bit glyph texture that works as a cache of equal cells. GetGlyph
 * turns a character code into a cell: Lookup finds it or picks one to reuse, and the font fills
 * it, either from the built-in bitmaps or through the system font library. BeginDraw must come
 * first to bind the texture and its colour table; DrawGlyph then takes a cell number and DrawCode
 * a character code. Cells not filled yet are skipped. System fonts share one library handle,
 * counted by open fonts, and a limit of one rendered glyph per vertical blank.
 */
#include "engine/gu/vxfont.h"

#include <cstring>

#include "engine/gu/vlibgu.h"
#include "engine/system/vlibtext.h"
#include "engine/system/vxheap.h"
#include "platform/graphics/gu.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"

namespace {

// Colour table of the glyph texture: white with alpha 0..15 (4444 entries).
const std::uint16_t kAlphaRamp[16] = {0x0FFF, 0x1FFF, 0x2FFF, 0x3FFF, 0x4FFF, 0x5FFF, 0x6FFF, 0x7FFF,
                                                  0x8FFF, 0x9FFF, 0xAFFF, 0xBFFF, 0xCFFF, 0xDFFF, 0xEFFF, 0xFFFF};

// Shift-JIS full-width forms of ASCII 32 to 126, indexed by code - 32: 'A' (65) is entry 33,
// 0x8260.
const std::uint16_t kFullWidth[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x815F, 0x816E, 0x814F, 0x8151, 0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160};

// The GE reads the colour table from console memory: a heap copy made once.
const std::uint16_t* AlphaRamp() {
  static std::uint16_t* ramp = nullptr;
  if (!ramp) {
    // A failed allocation leaves ramp null, so the next call tries again and BeginDraw skips the
    // load meanwhile.
    ramp = static_cast<std::uint16_t*>(vlibAlloc(sizeof kAlphaRamp));
    if (ramp) std::memcpy(ramp, kAlphaRamp, sizeof kAlphaRamp);
  }
  return ramp;
}

std::uint32_t Read32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

constexpr int kPicturePromotion = -1;  // 3/4 of the cells
constexpr int kSystemPromotion = 32;

SceFontLibHandle gFontLib = nullptr;
int gOpenSystemFonts = 0;
int gLastRenderVcount = -1;

}  // namespace

// Weak default: a program that defines its own version replaces it at link time.
__attribute__((weak)) bool vlibTextLenientCodes() { return false; }

std::uint16_t vlibAsciiToSjis(std::uint32_t code) {
  const bool lenient = vlibTextLenientCodes();
  if ((!lenient && (code == 0 || code == 0xFFFF)) || code > 254) return static_cast<std::uint16_t>(code);
  if (code >= 32 && code <= 126) return kFullWidth[code - 32];
  // Unprintable single bytes become a full-width space in lenient mode, otherwise 0xFFFF, which
  // vlibSjisGlyphIndex maps to glyph 0.
  return lenient ? kFullWidth[0] : 0xFFFF;
}

std::uint16_t vlibSjisGlyphIndex(std::uint32_t code) {
  if (vlibTextLenientCodes()) {
    if (code < 255) code = vlibAsciiToSjis(code);
  } else {
    if (code == 0 || code == 0xFFFF) return 0;
    if (code > 254) {
      std::uint32_t lead = code >> 8, trail = code & 0xFF;
      if (code < 0x8140 || lead < 0x81 || (lead >= 0xA0 && lead <= 0xDF) || trail < 0x40 || trail > 0xFC) return 0;
    }
  }
  // The offsets bring lead byte 0x81 to row 0 and close the gap between 0x9F and 0xE0: 0x8140
  // becomes 0 and 0xE040 becomes 0x1F00, row 31.
  std::uint32_t c = (code + (code < 0xE000 ? 0x7EC0u : 0x3EC0u)) & 0xFFFF;
  // A row has 188 glyphs, not 256, hence the 68; trail byte 0x7F is unused, hence one less from
  // 0x80 on. 0x8260 gives 0x120 = 288, less 68 = 220.
  return static_cast<std::uint16_t>((c - (c >> 8) * 68 - ((code >> 7) & 1)) & 0xFFFF);
}

namespace vx::gu::d2 {

Font::Font() {
  texture = static_cast<std::uint8_t*>(vlibAlloc(kTextureBytes));
  if (texture) std::memset(texture, 0, kTextureBytes);
}

Font::~Font() {
  vlibFree(order);
  vlibFree(cells);
  vlibFree(texture);
}

void Font::SetCellSize(int width, int height) {
  vlibFree(cells);
  vlibFree(order);
  cells = nullptr;
  order = nullptr;
  cellWidth = static_cast<std::uint16_t>(width > 0 ? width : 0);
  cellHeight = static_cast<std::uint16_t>(height > 0 ? height : 0);
  // A cell of no size, or larger than the texture, leaves the font without cells.
  columns = width > 0 ? kTextureSide / width : 0;
  rows = height > 0 ? kTextureSide / height : 0;
  // Without cells, Lookup returns -1 and DrawGlyph draws nothing.
  if (CellCount() == 0) {
    columns = rows = 0;
    platform::logf("vx::gu::d2::Font: cell %dx%d does not fit the glyph texture", width, height);
    return;
  }
  int n = CellCount();
  cells = static_cast<GlyphCell*>(vlibAlloc(sizeof(GlyphCell) * std::size_t(n)));
  order = static_cast<std::int32_t*>(vlibAlloc(sizeof(std::int32_t) * std::size_t(n)));
  if (!cells || !order) {
    vlibFree(cells);
    vlibFree(order);
    cells = nullptr;
    order = nullptr;
    columns = rows = 0;
    return;
  }
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      GlyphCell& cell = cells[i * columns + j];
      cell = GlyphCell{};
      cell.x = static_cast<std::int16_t>(kTextureSide - cellWidth - j * cellWidth);
      cell.y = static_cast<std::int16_t>(kTextureSide - cellHeight - i * cellHeight);
    }
  for (int i = 0; i < n; ++i) order[i] = i;
}

// order lists the cells with recently promoted ones in front, and a miss takes the last. Only
// positions beyond limit move to the front, which spares most hits near the front a memmove: with
// 100 cells and limit 75, a hit at 10 stays and one at 80 moves. The returned cell may still hold
// another code, so the caller has to compare and refill it.
int Font::Lookup(std::uint16_t code, int limit) {
  int n = CellCount();
  if (n == 0) return -1;
  if (limit < 0) limit = n * 3 / 4;
  int position = n - 1;
  for (int p = 0; p < n; ++p)
    if (cells[order[p]].code == code) {
      position = p;
      break;
    }
  if (position > limit) {
    std::int32_t moved = order[position];
    std::memmove(order + 1, order, sizeof(std::int32_t) * std::size_t(position));
    order[0] = moved;
    position = 0;
  }
  return order[position];
}

void Font::BeginDraw() {
  sceGuTexFunc(sce::kGuTfxModulate, sce::kGuTccRgba);
  sceGuTexMapMode(sce::kGuTextureCoords, 0, 0);
  sceGuTexWrap(sce::kGuClamp, sce::kGuClamp);
  sceGuTexFilter(sce::kGuLinear, sce::kGuLinear);
  sceGuTexImage(0, kTextureSide, kTextureSide, kTextureSide, texture);
  sceGuEnable(sce::kGuBlend);
  sceGuDisable(sce::kGuDepthTest);
  if (texture) sceGuEnable(sce::kGuTexture2D);
  else sceGuDisable(sce::kGuTexture2D);
  sceGuClutMode(sce::kGuPsm4444, 0, 0xFF, 0);
  if (const std::uint16_t* ramp = AlphaRamp()) sceGuClutLoad(1, ramp);
  sceGuTexMode(sce::kGuPsmT4, 0, 0, 0);
  // The texture was set past the binding cache, so the cache must not go on believing its last
  // picture is bound.
  vlibGuMarkBindingStale();
}

// Room for one sprite's commands and vertices; a full display list draws no more glyphs.
constexpr std::uint32_t kSpriteBytes = 64;

void Font::DrawGlyph(const vlibGlyphDraw& r) {
  // With no cells the first test holds for any number, so the divisions by cell size below are not
  // reached.
  if (r.cell >= CellCount() || vlibGuListRoom() < kSpriteBytes) return;
  const GlyphCell& cell = cells[r.cell];
  if (!cell.ready) return;
  sceGuSpriteMode(cellWidth, cellHeight, r.width, r.height);
  // Offsets are in cell pixels and scale with the drawn size: offset 4 in a 16-wide cell drawn 8
  // wide moves x by 2.
  int x = r.x + r.width * cell.offsetX / cellWidth;
  int y = r.y + r.height * cell.offsetY / cellHeight;
  sceGuColor(r.colour);
  if (x >= -2048 && x <= 2048 && y >= -2048 && y <= 2048) vlibGuDrawSprite(x, y, r.z, cell.x, cell.y);
}

void Font::DrawCode(const vlibGlyphDraw& r) {
  vlibGlyphDraw byCell = r;
  // Here the cell field carries a character code; the copy gets the real cell number.
  int cell = GetGlyph(r.cell);
  if (cell < 0) return;
  byCell.cell = static_cast<std::uint16_t>(cell);
  DrawGlyph(byCell);
}

void Font::DrawBox(const vlibGlyphDraw& r) {
  if (vlibGuListRoom() < kSpriteBytes) return;
  sceGuSpriteMode(cellWidth, cellHeight, r.width, r.height);
  sceGuColor(r.colour);
  sceGuDisable(sce::kGuTexture2D);
  vlibGuDrawSprite(r.x, r.y, r.z, 0, 0);
  if (texture) sceGuEnable(sce::kGuTexture2D);
}

// ---- Picture font ----------------------------------------------------------------------------------

PictureFont::PictureFont(std::uint32_t sourceWord) : source(sourceWord) { SetCellSize(16, 16); }

int PictureFont::GetGlyph(std::uint32_t code) {
  if (!texture) return 0;
  std::uint16_t sjis = vlibAsciiToSjis(code);
  int index = Lookup(sjis, kPicturePromotion);
  if (index < 0) return 0;
  GlyphCell& cell = cells[index];
  if (cell.code == sjis && cell.ready) return index;
  cell.code = sjis;
  cell.offsetX = cell.offsetY = 0;
  cell.width = cell.height = 16;
  const std::uint8_t* font = vlibBuiltinFont;
  std::uint32_t n = Read32(font + 24), first = Read32(font + 28);
  std::uint32_t glyph = vlibSjisGlyphIndex(sjis);
  if (glyph >= n) glyph = 0;
  // A little-endian table of 16-bit bitmap numbers starts at byte 32: glyph 220 reads bytes 472
  // and 473.
  std::uint32_t bitmap = glyph ? std::uint32_t(font[32 + 2 * glyph] | font[33 + 2 * glyph] << 8) : 0;
  // Keeps the 128-byte read inside the font data; a bitmap past the end falls back to number 0.
  if (first + (bitmap + 1) * 128 > vlibBuiltinFontSize) bitmap = 0;
  const std::uint8_t* rowsIn = font + first + bitmap * 128;
  std::uint8_t* out = texture + cell.y * kRowBytes + cell.x / 2;
  for (int row = 0; row < 16; ++row) std::memcpy(out + row * kRowBytes, rowsIn + row * 8, 8);
  // The GE reads memory, not the CPU cache, so the new rows have to be written back.
  sceKernelDcacheWritebackRange(out, 16 * kRowBytes);
  cell.ready = 1;
  return index;
}

// ---- System font -----------------------------------------------------------------------------------

PspSystemFont::PspSystemFont() {
  if (gOpenSystemFonts++ == 0) {
    SceFontNewLibParams params{};
    params.numFonts = 2;
    params.allocFunc = vlibFontAlloc;
    params.freeFunc = vlibFontFree;
    int error = 0;
    gFontLib = sceFontNewLib(&params, &error);
  }
  SceFontStyle style{};
  style.hSize = style.vSize = 20.0f;
  style.language = SCE_FONT_LANGUAGE_JAPANESE;
  int error = 0;
  int index = sceFontFindOptimumFont(gFontLib, &style, &error);
  if (error != 0 || index < 0) index = 0;
  handle = sceFontOpen(gFontLib, index, 1, &error);
  SceFontInfo info{};
  // A font that failed to open gets zero sizes, so SetCellSize leaves it without cells.
  if (!handle || sceFontGetFontInfo(handle, &info) != 0) info = SceFontInfo{};
  // Rounded up to even, 17 to 18, because two pixels share a byte and the clearing in GetGlyph
  // works in whole bytes.
  SetCellSize((info.maxGlyphWidth + 1) & ~1, info.maxGlyphHeight);
}

PspSystemFont::~PspSystemFont() {
  if (handle) sceFontClose(handle);
  if (--gOpenSystemFonts == 0 && gFontLib) {
    sceFontDoneLib(gFontLib);
    gFontLib = nullptr;
  }
}

int PspSystemFont::GetGlyph(std::uint32_t code) {
  char text[3] = {};
  if (code < 256) {
    text[0] = static_cast<char>(code);
  } else {
    text[0] = static_cast<char>(code >> 8);
    text[1] = static_cast<char>(code);
  }
  std::uint16_t ucs[2] = {};
  vlibSjisToUcs2(text, ucs, 1);
  std::uint16_t u = ucs[0];
  int index = Lookup(u, kSystemPromotion);
  if (index < 0) return 0;
  GlyphCell& cell = cells[index];
  if (cell.code != u) {
    cell.code = u;
    // Stops DrawGlyph from showing the old character while the new one waits its turn.
    cell.ready = 0;
  }
  int vcount = sceDisplayGetVcount();
  // The cell is returned even when not rendered; a call in a later frame fills it in.
  if (vcount == gLastRenderVcount || cell.ready || !handle) return index;
  SceFontCharInfo info{};
  sceFontGetCharInfo(handle, u, &info);
  cell.offsetX = static_cast<std::int16_t>(info.bitmapLeft);
  // bitmapTop counts up from the baseline while offsetY counts down from the cell's top: height 20
  // and top 15 give 5.
  cell.offsetY = static_cast<std::int16_t>(cellHeight - info.bitmapTop);
  cell.width = static_cast<std::int16_t>(info.bitmapWidth);
  cell.height = static_cast<std::int16_t>(info.bitmapHeight);
  std::uint8_t* out = texture + cell.y * kRowBytes + cell.x / 2;
  // The new glyph may be smaller than the old one, so leftover pixels are cleared over the whole
  // cell.
  for (int row = 0; row < cellHeight; ++row) std::memset(out + row * kRowBytes, 0, cellWidth / 2);
  SceFontGlyphImage image{};
  image.pixelFormat = SCE_FONT_PIXELFORMAT_4;
  image.bufWidth = cellWidth;
  image.bufHeight = cellHeight;
  image.bytesPerLine = kRowBytes;
  image.buffer = out;
  sceFontGetCharGlyphImage(handle, u, &image);
  sceKernelDcacheWritebackRange(texture, kTextureBytes);
  cell.ready = 1;
  gLastRenderVcount = vcount;
  return index;
}

}  // namespace vx::gu::d2

// Adapters to the font library's callback shape; the first argument, its user data, is ignored.
void* vlibFontAlloc(void*, SceUInt32 size) { return vlibAlloc(size); }
void vlibFontFree(void*, void* pointer) { vlibFree(pointer); }
