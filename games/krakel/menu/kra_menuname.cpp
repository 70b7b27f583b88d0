// The name entry's editing and drawing; see kra_menuname.h.
#include "games/krakel/menu/kra_menuname.h"

#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"

namespace {

constexpr int kNameFontTexture = 6;  // "kra_font"
constexpr int kDirUp = 1, kDirDown = 2, kDirLeft = 4, kDirRight = 8;
// A direction fires once its counter reaches the delay of the current stage. The firing frame
// resets the counter without counting itself, so delays of 15 and 3 give gaps of 16 and 4 frames.
constexpr int kRepeatDelay[3] = {0, 15, 3};  // frames
constexpr int kLastRow = kNameGridRows - 1, kLastCol = kNameCols - 1, kLastSlot = kNameSlots - 1;
// Grid cells on pages 0 and 1 that hold the two sound marks. Choosing one alters an existing
// character instead of entering a new one.
constexpr int kMarkRow = 5, kVoicedCol = 6, kSemiVoicedCol = 7;
constexpr float kWhite[4] = {1, 1, 1, 1}, kWindow[4] = {0.1f, 0.15f, 0.4f, 1}, kFrame[4] = {0.9f, 0.8f, 0.3f, 1},
                kPlain[4] = {0.2f, 0.3f, 0.65f, 1}, kLit[4] = {0.95f, 0.6f, 0.1f, 1}, kPlate[4] = {0.85f, 0.45f, 0.1f, 1};
const char* const kPageLabel[kNamePages] = {"ひらがな", "カタカナ", "英数字"};

// A run of five kana from (row, first) that a mark moves to another run.
bool InRun(NameChar c, int row, int first) { return c.row == row && c.col >= first && c.col < first + 5; }
// Keeps the place within the run and the page. Column 8, row 0 moved from first column 6 to row 7,
// column 0 becomes column 2, row 7.
NameChar Moved(NameChar c, int firstCol, int toRow, int toCol) {
  return {std::uint8_t(toCol + c.col - firstCol), std::uint8_t(toRow), c.page};
}

float GridX(int col) { return 36.0f + 20.0f * float(col); }
// Rows from 5 on sit 8 pixels lower, leaving a gap: row 4 is at y 152 and row 5 at 180.
float GridY(int row) { return 72.0f + 20.0f * float(row) + (row >= 5 ? 8.0f : 0.0f); }

void Text(const float colour[4], const char* utf8, float x, float y, float cell) {
  MenuTextPutColor(colour, MenuSjis(utf8), x, y, cell, cell, 0.0f);
}

}  // namespace

// Blank means a cell without a character code, or one whose glyph is the blank one. The code is
// tested first, so the glyph table is indexed only for cells that have a code.
bool NameCharIsBlank(NameChar c) {
  return !NameCellCode(c.page, c.row, c.col) || NameGlyphTable().index[c.page][c.row][c.col] == kNameGlyphBlank;
}

// Maps a character to its marked form by moving whole runs of five within the table, and returns
// it unchanged when no run matches. A character already in row 7, or in row 8, therefore ignores
// another voiced mark. The run at row 9, column 0 and the one at row 8, column 5 convert into each
// other, so a character there can switch between the two marks.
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
  // The one single-cell case, and it exists on page 1 only: column 2, row 0 goes to column 5, row
  // 9.
  if (c.page == 1 && c.row == 0 && c.col == 2) return {5, 9, 1};
  return c;
}

// Loads the name in two forms: the Shift-JIS bytes into m_SavedName and the table cells into
// m_NameChars. InitNamePos has to come last, because it places the cursor from m_SavedName.
void kra_menuNameEntry::Init(vlib::graphics::v3dWorld* world) {
  world_ = world;
  layer_ = MenuScreenLayer(world);
  MenuCaptionStart("名前を入力してください。");
  std::memset(m_SavedName, 0, sizeof m_SavedName);
  // One byte less than the full size is copied, so the zero from the memset still ends the string.
  std::memcpy(m_SavedName, GameDataGetPlayerName(), kGameDataNameBytes - 1);
  std::uint8_t cells[kGameDataNameCodeBytes];
  GameDataLoadName(cells);
  for (int slot = 0; slot < kNameSlots; ++slot) {
    const NameChar c = {cells[3 * slot], cells[3 * slot + 1], cells[3 * slot + 2]};
    // Cells are stored as column, row, page. One without a character code is replaced by the
    // blank, so later lookups work on known cells.
    m_NameChars[slot] = NameCellCode(c.page, c.row, c.col) ? c : kNameBlank;
  }
  std::memcpy(m_NameCode, m_SavedName, sizeof m_NameCode);
  InitNamePos();
}

void kra_menuNameEntry::Term() { MenuScreenLayerRelease(world_, layer_); }

// The slot after the stored name's last character; on the character itself for a name of one
// character or eight.
void kra_menuNameEntry::InitNamePos() {
  int last = 0;
  for (int unit = 0; unit < kNameSlots; ++unit) {
    // Each character takes two bytes. A pair counts as empty when its lead byte is 0 and its trail
    // byte is 0 or 0xA0.
    const auto lead = std::uint8_t(m_SavedName[2 * unit]), trail = std::uint8_t(m_SavedName[2 * unit + 1]);
    if (lead != 0 || (trail != 0 && trail != 0xA0)) last = unit;
  }
  // A three-character name ends at index 2 and puts the cursor on 3; a seven-character one puts it
  // on 7, the last slot.
  m_NamePos = last >= 1 && last <= 6 ? last + 1 : last;
}

// The Shift-JIS name of slots 0 to the last character (blank slots before it are spaces).
void kra_menuNameEntry::BuildNameCode() {
  // With every slot blank `last` stays 0, so the code still holds one blank character; the bytes
  // after the last character are zero.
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
  // Only one direction counts at a time, with up before down, left and right when several are
  // held.
  const int dir = held & kMenuPadUp ? kDirUp : held & kMenuPadDown ? kDirDown : held & kMenuPadLeft ? kDirLeft
                  : held & kMenuPadRight ? kDirRight : 0;
  // Any change of direction, letting go included, restarts the delays, so a new push fires in the
  // same frame.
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
  // Circle wins over cross, so a single update never both enters and deletes.
  cross_ = !circle_ && (pressed & kMenuPadCross) != 0;
  // Start is remembered until EditStep uses it, unlike circle and cross, which are worked out
  // afresh each frame. A push during the slide in thus takes effect once editing begins.
  if (!circle_ && !cross_ && (pressed & kMenuPadStart)) start_ = true;
  return fired;
}

// Runs the three phases: slide in, edit, slide out. While the confirmation box is open EditStep is
// not called and the box takes circle and cross: circle starts the slide out, cross returns to
// editing. The end of the slide out hands the name to the game data, and m_Done follows one update
// later.
void kra_menuNameEntry::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  // Built before any editing, so it holds the result of the previous update. That is current when
  // EndStep copies it, since no character changes in an update where END accepts circle.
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
    // m_SavedName is the name read in Init until END copies the edited one over it, so leaving
    // with cross before that writes the old name back.
    GameDataSetPlayerName(m_SavedName);
    m_SlideOutDone = 1;
  }
}

// Passes the direction to the handler of the zone that has the cursor: 0 grid, 1 pages, 2 END.
// Cross and start work the same from all three.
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
    // The brightness climbs by 0.05 per update and drops back to 0 on reaching 1, a cycle of about
    // 20 updates.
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
  // Stepping off either side leaves m_GridCol at -1 or kNameCols. That is harmless only while the
  // zone is not 0, so every way back into the grid has to set the column, as PageStep and EndStep
  // do.
  if (dir == kDirLeft && --m_GridCol < 0) m_Zone = 1;
  if (dir == kDirRight && ++m_GridCol > kLastCol) m_Zone = 1;
  // A circle in the same update as a move off the grid is dropped, which also keeps EnterChar from
  // seeing that column.
  if (!circle_ || m_Zone != 0) return;
  m_Sound = 1;
  // The name cursor advances only when EnterChar returns true. Filling the last slot holds it
  // there and moves the grid cursor to END.
  if (EnterChar() && ++m_NamePos > kLastSlot) m_NamePos = kLastSlot, m_Zone = 2;
}

// Up and down switch the page at once; past the first or last page lies END.
void kra_menuNameEntry::PageStep(int dir) {
  if (dir != 0) m_Sound = 3;
  if (dir == kDirUp || dir == kDirDown) {
    const int page = m_Page + (dir == kDirUp ? -1 : 1);
    // m_Page is left alone here, so the grid goes on showing the last valid page while END has the
    // cursor.
    if (page < 0 || page >= kNamePages) m_Zone = 2;
    else m_Page = page;
    m_GridRow = 0;
  }
  if (dir == kDirLeft) m_Zone = 0, m_GridCol = kLastCol;
  if (dir == kDirRight) m_Zone = 0, m_GridCol = 0;
}

void kra_menuNameEntry::EndStep(int dir) {
  if (dir != 0) m_Sound = 3;
  // Together with PageStep this closes a ring: up from END lands on the last page, down on the
  // first.
  if (dir == kDirUp || dir == kDirDown) m_Zone = 1, m_Page = dir == kDirUp ? kNamePages - 1 : 0, m_GridRow = 0;
  if (dir == kDirLeft) m_Zone = 0, m_GridCol = kLastCol;
  if (dir == kDirRight) m_Zone = 0, m_GridCol = 0;
  // A direction that has just left END cancels a circle in the same update.
  if (!circle_ || m_Zone != 2) return;
  bool any = false;
  for (const NameChar& c : m_NameChars) any = any || !NameCharIsBlank(c);
  // A name made of blanks alone is refused with the cancel sound, and the cursor stays on END.
  if (!any) {
    m_Sound = 2;
    return;
  }
  // The name is stored before the question is answered. m_Decided is set here as well, and Delete
  // clears it again if the player goes back and leaves with cross.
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
    // The slot under the cursor is normally empty after typing, so the mark goes to the one before
    // it: with three characters and the cursor on 3, slot 2 changes. In an empty name the target
    // is -1 and nothing happens.
    const int target = !NameCharIsBlank(m_NameChars[m_NamePos]) ? m_NamePos : m_NamePos - 1;
    if (target >= 0) m_NameChars[target] = NameCharVoiced(m_NameChars[target], m_GridCol == kSemiVoicedCol);
    return false;
  }
  // The character replaces what the slot held; nothing is shifted. A blank cell enters a space and
  // advances the cursor too.
  m_NameChars[m_NamePos] = NameCharIsBlank(cell) ? kNameBlank : cell;
  return true;
}

// Cross deletes backwards; at the first slot it leaves the screen undecided.
void kra_menuNameEntry::Delete() {
  if (m_NamePos == 0) {
    RemoveSlot(0);
    // Phase 2 starts the slide out in the next update.
    m_Phase = 2, m_Decided = 0;
  } else if (m_NamePos < kLastSlot) {
    RemoveSlot(--m_NamePos);
  } else if (!NameCharIsBlank(m_NameChars[kLastSlot])) {
    // On the last slot the cursor may stand on a character or just past the seventh. With eight
    // characters the first cross empties slot 7 and leaves the cursor there; the next removes slot
    // 6 and moves it to 6.
    RemoveSlot(kLastSlot);
  } else {
    RemoveSlot(m_NamePos = kLastSlot - 1);
  }
}

// Closes the gap by shifting the later slots left and blanks the last one, so characters after the
// removed one keep their order.
void kra_menuNameEntry::RemoveSlot(int slot) {
  for (int s = slot; s < kLastSlot; ++s) m_NameChars[s] = m_NameChars[s + 1];
  m_NameChars[kLastSlot] = kNameBlank;
}

void kra_menuNameEntry::DrawGlyph(NameChar c, float x, float y) const {
  // The glyph cell packs two sheet indices, one in the high byte and one in the low; each is
  // multiplied by the pitch and offset by 1.
  const int glyph = NameGlyphCell(c.page, c.row, c.col);
  const SheetPiece from = {1 + kNameGlyphPitch * (glyph >> 8), 1 + kNameGlyphPitch * (glyph & 0xff), kNameGlyphSize,
                           kNameGlyphSize};
  MenuPicture(layer_, owner_, kNameFontTexture, from, x, y, kNameGlyphSize, kNameGlyphSize, kWhite);
}

// Takes the right and bottom edges, not a width and height, and draws its 2-pixel lines inside
// them.
void kra_menuNameEntry::DrawFrame(const float colour[4], int priority, float left, float top, float right,
                                  float bottom) const {
  layer_->FillRect(colour, priority, left, top, right - left, 2.0f);
  layer_->FillRect(colour, priority, left, bottom - 2.0f, right - left, 2.0f);
  layer_->FillRect(colour, priority, left, top, 2.0f, bottom - top);
  layer_->FillRect(colour, priority, right - 2.0f, top, 2.0f, bottom - top);
}

void kra_menuNameEntry::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuScreenBack(layer_, m_SlidePos, 2);
  // The grid window, the page window and the name plate.
  layer_->FillRect(kWindow, 0, 16.0f, 56.0f, 260.0f, 176.0f);
  DrawFrame(kFrame, 0, 16.0f, 56.0f, 276.0f, 232.0f);
  layer_->FillRect(kWindow, 0, 304.0f, 64.0f, 144.0f, 120.0f);
  DrawFrame(kFrame, 0, 304.0f, 64.0f, 448.0f, 184.0f);
  layer_->FillRect(kPlate, 0, 0.0f, 12.0f, 220.0f, 36.0f);
  for (int slot = 0; slot < kNameSlots; ++slot) DrawGlyph(m_NameChars[slot], 36.0f + 20.0f * float(slot), 26.0f);
  for (int page = 0; page < kNamePages; ++page) {
    const float top = 80.0f + 32.0f * float(page);
    layer_->FillRect(page == m_Page ? kLit : kPlain, 1, 313.0f, top, 126.0f, 26.0f);
    Text(kWhite, kPageLabel[page], 340.0f, top + 7.0f, 12.0f);
  }
  for (int row = 0; row < kNameGridRows; ++row)
    for (int col = 0; col < kNameCols; ++col) {
      const NameChar c = {std::uint8_t(col), std::uint8_t(row), std::uint8_t(m_Page)};
      if (!NameCharIsBlank(c)) DrawGlyph(c, GridX(col), GridY(row));
    }
  // The bar under the name marks the slot the next character goes into.
  layer_->FillRect(kWhite, 1, 36.0f + 20.0f * float(m_NamePos), 41.0f, 16.0f, 3.0f);
  // END pulses while it has the cursor.
  const float* end = m_Zone == 2 ? kLit : kPlain;
  // The pulse scales the colour but not the alpha, so END darkens to black without turning
  // transparent.
  const float endColour[4] = {end[0] * m_EndPulse, end[1] * m_EndPulse, end[2] * m_EndPulse, 1.0f};
  layer_->FillRect(endColour, 1, 320.0f, 184.0f, 120.0f, 48.0f);
  Text(kWhite, "END", 362.0f, 200.0f, 16.0f);
  // The cursor frame reaches 3 pixels beyond a 16-pixel cell on each side. It is drawn in zone 0
  // only, where m_GridCol is within the grid.
  if (m_Zone == 0) DrawFrame(kFrame, 2, GridX(m_GridCol) - 3.0f, GridY(m_GridRow) - 3.0f, GridX(m_GridCol) + 19.0f,
                             GridY(m_GridRow) + 19.0f);
  if (m_Zone == 1) DrawFrame(kFrame, 7, 312.0f, 79.0f + 32.0f * float(m_Page), 440.0f, 107.0f + 32.0f * float(m_Page));
  if (m_ConfirmOpen) MenuDrawChoiceBox(layer_, "この名前でいいですか？");
  if (!m_Done) MenuCaptionDraw(1.0f);
}
