// The name entry's editing and drawing; see kra_menuname.h.
#include "games/krakel/menu/kra_menuname.h"

#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitsheet.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"

namespace {

// Menu textures: "menu_bg01", "menu_p01", "menu_p02", "kra_font", "menu_p03".
constexpr int kSheetBack = 1, kSheetParts = 2, kSheetButtons = 3, kNameFontTexture = 6, kSheetPages = 7;
constexpr int kGuideKind = 2;  // the title header's screen kind
constexpr int kDirUp = 1, kDirDown = 2, kDirLeft = 4, kDirRight = 8;
constexpr int kRepeatDelay[3] = {0, 15, 3};  // frames
constexpr int kLastRow = kNameGridRows - 1, kLastCol = kNameCols - 1, kLastSlot = kNameSlots - 1;
constexpr int kMarkRow = 5, kVoicedCol = 6, kSemiVoicedCol = 7;
constexpr float kWhite[4] = {1, 1, 1, 1}, kBackground[4] = {0.2f, 0.0f, 0.3f, 1.0f};

// A run of five kana from (row, first) that a mark moves to another run.
bool InRun(NameChar c, int row, int first) { return c.row == row && c.col >= first && c.col < first + 5; }
NameChar Moved(NameChar c, int firstCol, int toRow, int toCol) {
  return {std::uint8_t(toCol + c.col - firstCol), std::uint8_t(toRow), c.page};
}

float GridX(int col) { return 36.0f + 20.0f * float(col); }
float GridY(int row) { return 72.0f + 20.0f * float(row) + (row >= 5 ? 8.0f : 0.0f); }

}  // namespace

bool NameCharIsBlank(NameChar c) {
  return !NameCellCode(c.page, c.row, c.col) || NameGlyphTable().index[c.page][c.row][c.col] == kNameGlyphBlank;
}

NameChar NameCharVoiced(NameChar c, bool semi) {
  if (c.page > 1) return c;
  if (semi) {
    if (InRun(c, 2, 6)) return Moved(c, 6, 9, 0);
    if (InRun(c, 8, 5)) return Moved(c, 5, 9, 0);
    return c;
  }
  if (InRun(c, 0, 6)) return Moved(c, 6, 7, 0);
  if (InRun(c, 1, 0)) return Moved(c, 0, 7, 5);
  if (InRun(c, 1, 6)) return Moved(c, 6, 8, 0);
  if (InRun(c, 2, 6)) return Moved(c, 6, 8, 5);
  if (InRun(c, 9, 0)) return Moved(c, 0, 8, 5);
  if (c.page == 1 && c.row == 0 && c.col == 2) return {5, 9, 1};
  return c;
}

void kra_menuNameEntry::Init(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext) {
  world_ = world;
  layer_ = MenuScreenLayer(world);
  backdrop_ = MenuBackdropCreate(world, frame, frameContext);
  MenuCaptionStart("名前を入力してください。");
  std::memset(m_SavedName, 0, sizeof m_SavedName);
  std::memcpy(m_SavedName, GameDataGetPlayerName(), kGameDataNameBytes - 1);
  std::uint8_t cells[kGameDataNameCodeBytes];
  GameDataLoadName(cells);
  for (int slot = 0; slot < kNameSlots; ++slot) {
    const NameChar c = {cells[3 * slot], cells[3 * slot + 1], cells[3 * slot + 2]};
    m_NameChars[slot] = NameCellCode(c.page, c.row, c.col) ? c : kNameBlank;
  }
  std::memcpy(m_NameCode, m_SavedName, sizeof m_NameCode);
  InitNamePos();
}

void kra_menuNameEntry::Term() {
  MenuBackdropRelease(world_, backdrop_);
  MenuScreenLayerRelease(world_, layer_);
}

// The slot after the stored name's last character; on the character itself for a name of one
// character or eight.
void kra_menuNameEntry::InitNamePos() {
  int last = 0;
  for (int unit = 0; unit < kNameSlots; ++unit) {
    const auto lead = std::uint8_t(m_SavedName[2 * unit]), trail = std::uint8_t(m_SavedName[2 * unit + 1]);
    if (lead != 0 || (trail != 0 && trail != 0xA0)) last = unit;
  }
  m_NamePos = last >= 1 && last <= 6 ? last + 1 : last;
}

// The Shift-JIS name of slots 0 to the last character (blank slots before it are spaces).
void kra_menuNameEntry::BuildNameCode() {
  int last = 0;
  for (int slot = 0; slot < kNameSlots; ++slot)
    if (!NameCharIsBlank(m_NameChars[slot])) last = slot;
  std::memset(m_NameCode, 0, sizeof m_NameCode);
  for (int slot = 0; slot <= last; ++slot) {
    const NameChar c = NameCharIsBlank(m_NameChars[slot]) ? kNameBlank : m_NameChars[slot];
    std::memcpy(m_NameCode + 2 * slot, NameCellCode(c.page, c.row, c.col), 2);
  }
}

// The direction that fires this frame (at once, 16 frames later, then every 4) and the pushes.
int kra_menuNameEntry::PadStep(std::uint32_t held, std::uint32_t pressed) {
  const int dir = held & kMenuPadUp ? kDirUp : held & kMenuPadDown ? kDirDown : held & kMenuPadLeft ? kDirLeft
                  : held & kMenuPadRight ? kDirRight : 0;
  if (dir != heldDir_) repeatCount_ = repeatStage_ = 0;
  heldDir_ = dir;
  int fired = 0;
  if (dir != 0 && repeatCount_ >= kRepeatDelay[repeatStage_]) {
    fired = dir, repeatCount_ = 0;
    if (repeatStage_ < 2) ++repeatStage_;
  } else {
    ++repeatCount_;
  }
  circle_ = (pressed & kMenuPadCircle) != 0;
  cross_ = !circle_ && (pressed & kMenuPadCross) != 0;
  if (!circle_ && !cross_ && (pressed & kMenuPadStart)) start_ = true;
  return fired;
}

void kra_menuNameEntry::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  MenuAnimStep(m_GuideAcc, m_GuideFrame, elapsed);
  BuildNameCode();
  const int dir = PadStep(held, pressed);
  if (m_Phase == 0) {
    if (MenuSlide(m_SlidePos, m_SlideSpeed, 0.0f, elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    if (!m_ConfirmOpen) {
      EditStep(dir);
    } else if (circle_) {
      m_Sound = 1, m_ConfirmOpen = 0, m_Phase = 2;
    } else if (cross_) {
      m_Sound = 2, m_ConfirmOpen = 0;
      circle_ = cross_ = false;
    }
  } else if (m_SlideOutDone) {
    m_Done = 1;
  } else if (MenuSlide(m_SlidePos, m_SlideSpeed, kMenuGuideOut, elapsed)) {
    GameDataSetPlayerName(m_SavedName);
    m_SlideOutDone = 1;
  }
}

void kra_menuNameEntry::EditStep(int dir) {
  if (m_Zone == 0) GridStep(dir);
  else if (m_Zone == 1) PageStep(dir);
  else EndStep(dir);
  if (cross_) {
    m_Sound = 2;
    Delete();
  }
  if (start_) {
    m_Sound = 1, m_Zone = 2;
    start_ = false;
  }
  if (m_Zone == 2) {
    m_EndPulse += 0.05f;
    if (m_EndPulse >= 1.0f) m_EndPulse = 0.0f;
  } else {
    m_EndPulse = 1.0f;
  }
}

void kra_menuNameEntry::GridStep(int dir) {
  if (dir != 0) m_Sound = 3;
  if (dir == kDirUp) m_GridRow = m_GridRow == 0 ? kLastRow : m_GridRow - 1;
  if (dir == kDirDown) m_GridRow = m_GridRow == kLastRow ? 0 : m_GridRow + 1;
  if (dir == kDirLeft && --m_GridCol < 0) m_Zone = 1;
  if (dir == kDirRight && ++m_GridCol > kLastCol) m_Zone = 1;
  if (!circle_ || m_Zone != 0) return;
  m_Sound = 1;
  if (EnterChar() && ++m_NamePos > kLastSlot) m_NamePos = kLastSlot, m_Zone = 2;
}

// Up and down switch the page at once; past the first or last page lies END.
void kra_menuNameEntry::PageStep(int dir) {
  if (dir != 0) m_Sound = 3;
  if (dir == kDirUp || dir == kDirDown) {
    const int page = m_Page + (dir == kDirUp ? -1 : 1);
    if (page < 0 || page >= kNamePages) m_Zone = 2;
    else m_Page = page;
    m_GridRow = 0;
  }
  if (dir == kDirLeft) m_Zone = 0, m_GridCol = kLastCol;
  if (dir == kDirRight) m_Zone = 0, m_GridCol = 0;
}

void kra_menuNameEntry::EndStep(int dir) {
  if (dir != 0) m_Sound = 3;
  if (dir == kDirUp || dir == kDirDown) m_Zone = 1, m_Page = dir == kDirUp ? kNamePages - 1 : 0, m_GridRow = 0;
  if (dir == kDirLeft) m_Zone = 0, m_GridCol = kLastCol;
  if (dir == kDirRight) m_Zone = 0, m_GridCol = 0;
  if (!circle_ || m_Zone != 2) return;
  bool any = false;
  for (const NameChar& c : m_NameChars) any = any || !NameCharIsBlank(c);
  if (!any) {
    m_Sound = 2;
    return;
  }
  m_Sound = 1, m_Decided = 1, m_ConfirmOpen = 1;
  std::uint8_t cells[kGameDataNameCodeBytes];
  for (int slot = 0; slot < kNameSlots; ++slot) {
    cells[3 * slot] = m_NameChars[slot].col, cells[3 * slot + 1] = m_NameChars[slot].row;
    cells[3 * slot + 2] = m_NameChars[slot].page;
  }
  GameDataStoreName(cells);
  std::memcpy(m_SavedName, m_NameCode, kGameDataNameBytes - 1);
  m_SavedName[kGameDataNameBytes - 1] = 0;
}

// The cell under the cursor into the name; a voiced-sound mark converts the character under the
// name cursor, or the one before it, in place. False when the name cursor is to stay.
bool kra_menuNameEntry::EnterChar() {
  const NameChar cell = {std::uint8_t(m_GridCol), std::uint8_t(m_GridRow), std::uint8_t(m_Page)};
  if (m_Page < 2 && m_GridRow == kMarkRow && (m_GridCol == kVoicedCol || m_GridCol == kSemiVoicedCol)) {
    const int target = !NameCharIsBlank(m_NameChars[m_NamePos]) ? m_NamePos : m_NamePos - 1;
    if (target >= 0) m_NameChars[target] = NameCharVoiced(m_NameChars[target], m_GridCol == kSemiVoicedCol);
    return false;
  }
  m_NameChars[m_NamePos] = NameCharIsBlank(cell) ? kNameBlank : cell;
  return true;
}

// Cross deletes backwards; at the first slot it leaves the screen undecided.
void kra_menuNameEntry::Delete() {
  if (m_NamePos == 0) {
    RemoveSlot(0);
    m_Phase = 2, m_Decided = 0;
  } else if (m_NamePos < kLastSlot) {
    RemoveSlot(--m_NamePos);
  } else if (!NameCharIsBlank(m_NameChars[kLastSlot])) {
    RemoveSlot(kLastSlot);
  } else {
    RemoveSlot(m_NamePos = kLastSlot - 1);
  }
}

void kra_menuNameEntry::RemoveSlot(int slot) {
  for (int s = slot; s < kLastSlot; ++s) m_NameChars[s] = m_NameChars[s + 1];
  m_NameChars[kLastSlot] = kNameBlank;
}

void kra_menuNameEntry::DrawGlyph(NameChar c, float x, float y) const {
  const int glyph = NameGlyphCell(c.page, c.row, c.col);
  const SheetPiece from = {1 + kNameGlyphPitch * (glyph >> 8), 1 + kNameGlyphPitch * (glyph & 0xff), kNameGlyphSize,
                           kNameGlyphSize};
  MenuPicture(layer_, owner_, kNameFontTexture, from, x, y, kNameGlyphSize, kNameGlyphSize, kWhite);
}

// A piece of menu texture `texture` cut at the corners (l, t)-(r, b) into (x, y, w, h); a negative
// size mirrors it.
void kra_menuNameEntry::Cut(int texture, float x, float y, float w, float h, float l, float t, float r, float b,
                            const float colour[4], int priority) const {
  const std::int32_t id = owner_ != nullptr ? owner_[texture - 1] : -1;
  if (id < 0) return;
  const float destination[4] = {x, y, w, h}, source[4] = {l, t, r, b};
  drawPictureRect(layer_, destination, source, id, colour, priority);
}

// A window of nine pieces from (left, top) to (right, bottom): 32-pixel corners mirrored into
// place, the edges and sides stretched between them, the centre filling the inside.
void kra_menuNameEntry::DrawWindow(float left, float top, float right, float bottom) const {
  const float inW = right - left - 64.0f, inH = bottom - top - 64.0f;
  Cut(kSheetButtons, left + 32.0f, top + 32.0f, inW, inH, 105, 53, 129, 77, kWhite, 0);
  for (int corner = 0; corner < 4; ++corner) {
    const bool r = corner & 1, b = corner & 2;
    Cut(kSheetButtons, r ? right : left, b ? bottom : top, r ? -32.0f : 32.0f, b ? -32.0f : 32.0f, 103, 51, 135, 83, kWhite,
        0);
  }
  Cut(kSheetButtons, left + 32.0f, top, inW, 32.0f, 138, 51, 166, 83, kWhite, 0);
  Cut(kSheetButtons, left + 32.0f, bottom, inW, -32.0f, 138, 51, 166, 83, kWhite, 0);
  Cut(kSheetButtons, left, top + 32.0f, 32.0f, inH, 171, 52, 203, 80, kWhite, 0);
  Cut(kSheetButtons, right, top + 32.0f, -32.0f, inH, 171, 52, 203, 80, kWhite, 0);
}

// The page window: its header, the three page buttons (the current one lit) and their labels.
void kra_menuNameEntry::DrawPages() const {
  Cut(kSheetPages, 311.0f + m_SlidePos, 55.0f, 130.0f, 18.0f, 1, 140, 131, 158, kWhite, 1);
  const float labelLeft[4] = {130, 168, 206, 250};
  for (int k = 0; k < kNamePages; ++k) {
    const float top = 80.0f + 32.0f * float(k);
    const bool lit = k == m_Page;
    const float pieceX[3] = {313, 345, 407}, pieceW[3] = {32, 62, 32};
    for (int i = 0; i < 3; ++i) {
      // Lit: pieces 0..2 of row 51 upside down; plain: row 85's pieces in reverse, mirrored.
      const float l = lit ? 1.0f + 34.0f * float(i) : 69.0f - 34.0f * float(i), t = lit ? 51.0f : 85.0f;
      if (lit) Cut(kSheetButtons, pieceX[i], top + 26.0f, pieceW[i], -26.0f, l, t, l + 32.0f, t + 32.0f, kWhite, 1);
      else Cut(kSheetButtons, pieceX[i] + pieceW[i], top, -pieceW[i], 26.0f, l, t, l + 32.0f, t + 32.0f, kWhite, 1);
    }
    const float labelTop = lit ? 140.0f : 162.0f;
    const float x = k == 2 ? 354.0f : 357.0f, w = k == 2 ? 44.0f : 38.0f;
    Cut(kSheetPages, x, 82.0f + 32.0f * float(k), w, 22.0f, labelLeft[k], labelTop, labelLeft[k + 1], labelTop + 22.0f,
        kWhite, 1);
  }
}

// END: three plain pieces, or the lit ones mirrored and pulsing while it has the cursor.
void kra_menuNameEntry::DrawEnd() const {
  const bool lit = m_Zone == 2;
  const float tint[4] = {m_EndPulse, m_EndPulse, m_EndPulse, 1.0f};
  const float* colour = lit ? tint : kWhite;
  const float x[3] = {320, 352, 408}, w[3] = {32, 56, 32};
  for (int i = 0; i < 3; ++i) {
    const float l = lit ? 69.0f - 34.0f * float(i) : 103.0f + 34.0f * float(i);
    const bool mirrored = lit && i != 1;
    Cut(kSheetButtons, mirrored ? x[i] + w[i] : x[i], 184.0f, mirrored ? -w[i] : w[i], 48.0f, l, 1, l + 32.0f, 49, colour, 1);
  }
  Cut(kSheetParts, 353.0f, 198.0f, 61.0f, 20.0f, 91, 143, 152, 163, colour, 1);
}

// The grid cursor, or the 8-pixel frame round the current page button.
void kra_menuNameEntry::DrawCursor() const {
  if (m_Zone == 0) {
    const float x = 34.0f + 20.0f * float(m_GridCol), y = 70.0f + 20.0f * float(m_GridRow) + (m_GridRow >= 5 ? 8.0f : 0.0f);
    Cut(kSheetButtons, x - 1.0f, y - 1.0f, 22.0f, 22.0f, 204, 0, 226, 22, kWhite, 1);
  }
  if (m_Zone != 1) return;
  const float left = 312.0f, right = 440.0f, top = 79.0f + 32.0f * float(m_Page), bottom = top + 28.0f;
  for (int corner = 0; corner < 4; ++corner) {
    const bool r = corner & 1, b = corner & 2;
    Cut(kSheetButtons, r ? right : left, b ? bottom : top, r ? -8.0f : 8.0f, b ? -8.0f : 8.0f, 227, 1, 235, 9, kWhite, 7);
  }
  Cut(kSheetButtons, left + 8.0f, top, right - left - 16.0f, 8.0f, 238, 1, 244, 9, kWhite, 7);
  Cut(kSheetButtons, left + 8.0f, bottom, right - left - 16.0f, -8.0f, 238, 1, 244, 9, kWhite, 7);
  Cut(kSheetButtons, left, top + 8.0f, 8.0f, bottom - top - 16.0f, 227, 12, 235, 18, kWhite, 7);
  Cut(kSheetButtons, right, top + 8.0f, -8.0f, bottom - top - 16.0f, 227, 12, 235, 18, kWhite, 7);
}

void kra_menuNameEntry::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  // The layer lies over the world: with the backdrop it draws no plate of its own.
  if (backdrop_.model == nullptr) layer_->FillRect(kBackground, -8, 0.0f, 0.0f, 480.0f, 272.0f);
  DrawWindow(16.0f, 56.0f, 276.0f, 232.0f);
  DrawWindow(304.0f, 64.0f, 448.0f, 184.0f);
  Cut(kSheetBack, 0.0f, 12.0f, 220.0f, 36.0f, 221, 359, 441, 395, kWhite, 1);
  for (int slot = 0; slot < kNameSlots; ++slot) DrawGlyph(m_NameChars[slot], 36.0f + 20.0f * float(slot), 26.0f);
  DrawPages();
  for (int row = 0; row < kNameGridRows; ++row)
    for (int col = 0; col < kNameCols; ++col) {
      const NameChar c = {std::uint8_t(col), std::uint8_t(row), std::uint8_t(m_Page)};
      if (!NameCharIsBlank(c)) DrawGlyph(c, GridX(col), GridY(row));
    }
  Cut(kSheetBack, 36.0f + 20.0f * float(m_NamePos), 41.0f, 16.0f, 3.0f, 444, 359, 460, 362, kWhite, 1);
  MenuDrawGuideItems(layer_, owner_, kGuideKind, m_GuideFrame, m_SlidePos);
  DrawEnd();
  MenuDrawGuideBar(layer_, owner_);
  DrawCursor();
  if (m_ConfirmOpen) MenuDrawChoiceBox(layer_, "この名前でいいですか？");
  if (!m_Done) MenuCaptionDraw(1.0f);
}
