// The name entry's logic without a world: the name loaded from the game data, the cursor's moves
// over the grid, the page buttons and END, characters entered and voiced, deletes, and the name
// and cells stored; and the glyph table the screen and the picture's writer share.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "games/krakel/menu/kra_menuname.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

// Drives the name entry screen with pad presses and checks its zone, cursor, name cells and text,
// then what reaches the game data. A name has two forms: cells of three bytes per slot (column,
// row, page) and Shift-JIS text of two bytes per character. Tests that need their own stored name
// write it before the screen is initialised; presses then move between zone 0, the grid, zone 1,
// the page buttons, and zone 2, END. The tests without the fixture check the voicing rule and the
// glyph table directly.
constexpr std::uint32_t kUp = kMenuPadUp, kDown = kMenuPadDown, kLeft = kMenuPadLeft, kRight = kMenuPadRight,
                        kCircle = kMenuPadCircle, kCross = kMenuPadCross, kStart = kMenuPadStart;
using menu_steps::Tap;

// The order is column, row, page, as in the stored cells; NameCellCode and NameGlyphCell take
// page, row, column instead.
bool Is(NameChar c, int col, int row, int page) { return c.col == col && c.row == row && c.page == page; }

class NameEntry : public menu_steps::NewGameTest {
 protected:
  // The stored name must be in place before this call. A test that needs a press during the
  // slide-in calls Init itself and sends the press before menu_steps::Enter.
  void Enter() {
    s.Init(nullptr);
    menu_steps::Enter(s, s.m_Phase);
  }
  void Taps(std::uint32_t button, int n) {
    for (int i = 0; i < n; ++i) Tap(s, button);
  }
  // The grid cursor to (col, row) of the current page from (0, 0).
  void To(int col, int row) {
    // The empty column 5 counts as a step, so column 6 takes six presses. Keep col at 10 or less
    // and row at 6 or less: an eleventh press right leaves the grid and a seventh down wraps to
    // row 0.
    Taps(kRight, col);
    Taps(kDown, row);
  }
  // Runs until the screen is done.
  void Finish() {
    // The limit of 100 frames turns a screen that never ends into a failure instead of a hang. The
    // assertion returns from this helper only, so the calling test still runs its remaining
    // checks.
    for (int i = 0; i < 100 && !s.m_Done; ++i) s.Update(0, 0, menu_steps::kFrame);
    ASSERT_EQ(s.m_Done, 1);
  }
  kra_menuNameEntry s;
};

TEST_F(NameEntry, DefaultNameLoadsWithTheCursorAfterIt) {
  Enter();
  EXPECT_EQ(s.m_NamePos, 5);
  // Slot 0 is プ at column 2, row 9 of page 1, slot 4 is ー, and slot 5 is the first blank, whose
  // cell is (5, 5, 0).
  EXPECT_TRUE(Is(s.m_NameChars[0], 2, 9, 1) && Is(s.m_NameChars[4], 4, 6, 1) && Is(s.m_NameChars[5], 5, 5, 0));
  EXPECT_STREQ(s.m_NameCode, "\x83\x76\x83\x8C\x83\x43\x83\x84\x81\x5B");
}

TEST_F(NameEntry, VoicedMarkTurnsTheCharacterBeforeTheCursorAndTheNameIsStored) {
  Enter();
  To(6, 0);  // か
  Tap(s, kCircle);
  EXPECT_EQ(s.m_NamePos, 6);
  Taps(kDown, 5);  // ゛ under か's column
  Tap(s, kCircle);
  EXPECT_TRUE(Is(s.m_NameChars[5], 0, 7, 0)) << "が";
  EXPECT_EQ(s.m_NamePos, 6) << "the mark is no character";
  Tap(s, kStart);
  EXPECT_EQ(s.m_Zone, 2);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_ConfirmOpen, 1);
  Tap(s, kCircle);
  Finish();
  EXPECT_EQ(s.IsDecide(), 1);
  // Six characters take 12 bytes and the rest of the array is zero. The comparison covers the
  // whole record, so stale bytes after が would fail it too.
  const char name[kGameDataNameBytes] = "\x83\x76\x83\x8C\x83\x43\x83\x84\x81\x5B\x82\xAA";
  EXPECT_EQ(std::memcmp(GameDataGetPlayerName(), name, kGameDataNameBytes), 0);
  std::uint8_t cells[kGameDataNameCodeBytes];
  GameDataLoadName(cells);
  // Eight slots of three bytes: the five default characters, が as 0, 7, 0, then two blanks as 5,
  // 5, 0.
  const std::uint8_t expected[kGameDataNameCodeBytes] = {2, 9, 1, 3, 4, 1, 1, 0, 1, 6, 3, 1,
                                                         4, 6, 1, 0, 7, 0, 5, 5, 0, 5, 5, 0};
  EXPECT_EQ(std::memcmp(cells, expected, sizeof cells), 0);
}

TEST(NameCharVoiced, Marks) {
  // The marks also convert between ば and ぱ forms, so a character voiced one way can be changed to
  // the other. う shows that the ヴ rule belongs to katakana alone, and the page 2 case uses か's
  // column and row to show that the page matters.
  struct Case {
    const char* what;
    NameChar from;
    bool semi;
    NameChar to;
  } const cases[] = {{"か゛ が", {6, 0, 0}, false, {0, 7, 0}},  {"そ゛ ぞ", {4, 1, 0}, false, {9, 7, 0}},
                     {"と゛ ど", {10, 1, 0}, false, {4, 8, 0}}, {"は゜ ぱ", {6, 2, 0}, true, {0, 9, 0}},
                     {"ぱ゛ ば", {0, 9, 0}, false, {5, 8, 0}},  {"ぼ゜ ぽ", {9, 8, 0}, true, {4, 9, 0}},
                     {"ウ゛ ヴ", {2, 0, 1}, false, {5, 9, 1}},  {"う゛ う", {2, 0, 0}, false, {2, 0, 0}},
                     {"あ゛ あ", {0, 0, 0}, false, {0, 0, 0}},  {"か゜ か", {6, 0, 0}, true, {6, 0, 0}},
                     {"page 2 unchanged", {6, 0, 2}, false, {6, 0, 2}}, {"blank", {5, 5, 0}, false, {5, 5, 0}}};
  for (const Case& c : cases) {
    const NameChar to = NameCharVoiced(c.from, c.semi);
    EXPECT_TRUE(Is(to, c.to.col, c.to.row, c.to.page)) << c.what;
  }
}

TEST_F(NameEntry, MarkOnAnUnvoicedKanaOnlySounds) {
  Enter();
  To(0, 0);
  Tap(s, kCircle);  // あ in slot 5
  Taps(kDown, 5);
  Taps(kRight, 6);
  // Cleared so that the 1 read below can only come from the mark's press, not from entering あ.
  s.m_Sound = 0;
  Tap(s, kCircle);
  EXPECT_TRUE(Is(s.m_NameChars[5], 0, 0, 0));
  EXPECT_EQ(s.m_Sound, 1);
}

TEST_F(NameEntry, EighthCharacterJumpsToEndAndAnotherReplacesIt) {
  Enter();
  Taps(kCircle, 3);  // あ into slots 5, 6 and 7
  EXPECT_EQ(s.m_Zone, 2);
  // There is no slot 8, so the cursor stays on slot 7 and the next character overwrites it.
  EXPECT_EQ(s.m_NamePos, 7);
  Tap(s, kRight);  // back into the grid at column 0
  Tap(s, kRight);
  Tap(s, kCircle);  // い
  EXPECT_TRUE(Is(s.m_NameChars[7], 1, 0, 0));
  EXPECT_EQ(s.m_Zone, 2);
}

// Cross on the confirm box returns to editing; the decision and the cells written when the box
// opened stay.
TEST_F(NameEntry, CrossOnTheBoxReturnsToEditing) {
  Enter();
  Tap(s, kCircle);  // あ in slot 5
  Tap(s, kStart);
  Tap(s, kCircle);
  ASSERT_EQ(s.m_ConfirmOpen, 1);
  Tap(s, kCross);
  EXPECT_EQ(s.m_ConfirmOpen, 0);
  EXPECT_EQ(s.m_Phase, 1);
  EXPECT_EQ(s.m_NamePos, 6) << "the cross closed the box and deleted nothing";
  // The decision reads 1 although the screen is back in editing, so it does not by itself mean
  // that the screen has ended.
  EXPECT_EQ(s.IsDecide(), 1);
  std::uint8_t cells[kGameDataNameCodeBytes];
  GameDataLoadName(cells);
  EXPECT_TRUE(cells[15] == 0 && cells[16] == 0 && cells[17] == 0) << "slot 5's あ stored";
}

TEST_F(NameEntry, AllBlankNameRefused) {
  Enter();
  // Five presses delete slots 4 down to 0 and leave the cursor at slot 0. A sixth would leave the
  // screen, as the next test shows.
  Taps(kCross, 5);
  for (const NameChar& c : s.m_NameChars) EXPECT_TRUE(NameCharIsBlank(c));
  EXPECT_EQ(s.m_Phase, 1);
  Tap(s, kStart);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_Sound, 2);
  EXPECT_EQ(s.m_ConfirmOpen, 0);
  EXPECT_STREQ(s.m_NameCode, "\x81\x40") << "one full-width space";
}

TEST_F(NameEntry, CrossAtTheFirstSlotLeavesUndecided) {
  GameDataSetPlayerName("\x82\xA0");  // one character: the cursor on it
  // The cells are stored to match the text: あ in slot 0 and seven blanks.
  std::uint8_t cells[kGameDataNameCodeBytes] = {0, 0, 0, 5, 5, 0, 5, 5, 0, 5, 5, 0, 5, 5, 0, 5, 5, 0, 5, 5, 0, 5, 5, 0};
  GameDataStoreName(cells);
  Enter();
  EXPECT_EQ(s.m_NamePos, 0);
  Tap(s, kCross);
  Finish();
  EXPECT_EQ(s.IsDecide(), 0);
}

TEST_F(NameEntry, KatakanaSoStoredIntact) {
  Enter();
  Tap(s, kLeft);  // the page buttons
  Tap(s, kDown);  // katakana
  EXPECT_EQ(s.m_Page, 1);
  Tap(s, kRight);
  To(4, 1);
  Tap(s, kCircle);
  // The five default characters fill bytes 0 to 9, so the new one starts at 10. Its second byte,
  // 5C, is also the ASCII backslash, which code working byte by byte could take for an escape.
  EXPECT_EQ(std::string(s.m_NameCode).substr(10), "\x83\x5C");
}

TEST_F(NameEntry, CursorWrapsAndLeavesTheGridForThePageButtons) {
  Enter();
  Tap(s, kUp);
  // The cursor wraps within rows 0 to 6; the voiced forms in rows 7 to 9 are reached through the
  // marks.
  EXPECT_EQ(s.m_GridRow, 6);
  Tap(s, kDown);
  EXPECT_EQ(s.m_GridRow, 0);
  Taps(kRight, 11);
  EXPECT_EQ(s.m_Zone, 1);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_NamePos, 5) << "circle does nothing on the page buttons";
  Tap(s, kRight);
  EXPECT_EQ(s.m_Zone, 0);
  EXPECT_EQ(s.m_GridCol, 0);
  Tap(s, kLeft);
  Tap(s, kUp);  // above page 0 lies END
  EXPECT_EQ(s.m_Zone, 2);
  // Moving to END keeps the page at 0. One more press up enters the buttons from the bottom, at
  // page 2.
  EXPECT_EQ(s.m_Page, 0);
  Tap(s, kUp);
  EXPECT_EQ(s.m_Zone, 1);
  EXPECT_EQ(s.m_Page, 2);
}

// A save whose name record has no terminator: eight characters fill the 16 bytes, the 17th is
// zero again when the name is stored; START pressed during the slide-in takes the cursor to END.
TEST_F(NameEntry, FullNameKeepsItsSeventeenthByteZero) {
  // Fills the 17th byte with a nonzero value as well, so the zero checked at the end must come
  // from storing the name.
  std::memset(gGameData.name, 0x41, sizeof gGameData.name);
  for (int slot = 0; slot < kNameSlots; ++slot) gGameData.name[2 * slot] = '\x82', gGameData.name[2 * slot + 1] = '\xA0';
  std::uint8_t cells[kGameDataNameCodeBytes];
  for (int slot = 0; slot < kNameSlots; ++slot) cells[3 * slot] = 0, cells[3 * slot + 1] = 0, cells[3 * slot + 2] = 0;
  GameDataStoreName(cells);
  s.Init(nullptr);
  s.Update(kStart, kStart, menu_steps::kFrame);
  menu_steps::Enter(s, s.m_Phase);
  EXPECT_EQ(s.m_NamePos, 7) << "a full name: the cursor on its last character";
  s.Update(0, 0, menu_steps::kFrame);
  EXPECT_EQ(s.m_Zone, 2) << "START from the slide-in";
  Tap(s, kCircle);
  Tap(s, kCircle);
  Finish();
  const char* name = GameDataGetPlayerName();
  for (int slot = 0; slot < kNameSlots; ++slot) EXPECT_EQ(std::string(name + 2 * slot, 2), "\x82\xA0") << slot;
  EXPECT_EQ(name[16], 0);
}

// Blank slots before the last character are stored as full-width spaces.
TEST_F(NameEntry, BlankSlotsBeforeTheLastBecomeSpaces) {
  std::uint8_t cells[kGameDataNameCodeBytes];
  const std::uint8_t chosen[kNameSlots][3] = {{0, 0, 0}, {5, 5, 0}, {5, 0, 0}, {1, 0, 0}, {5, 5, 0}, {5, 5, 0}, {5, 5, 0}, {5, 5, 0}};
  std::memcpy(cells, chosen, sizeof cells);  // あ, blank, the gap of row 0, い
  GameDataStoreName(cells);
  Enter();
  s.Update(0, 0, menu_steps::kFrame);
  // The test sets only the cells, so the text must be built from them. Slots 1 and 2 are different
  // cells but both give 81 40, while the blanks after い add nothing, which leaves four characters
  // in 8 bytes.
  EXPECT_EQ(std::string(s.m_NameCode), "\x82\xA0\x81\x40\x81\x40\x82\xA2");
}

TEST_F(NameEntry, SaveCellOutsideTheTableReadsBlank) {
  std::uint8_t cells[kGameDataNameCodeBytes];
  GameDataLoadName(cells);
  // Each value is one past its limit (columns 0 to 10, rows 0 to 9, pages 0 to 2), and one bad
  // byte is enough to blank its slot.
  cells[0] = 11, cells[4] = 10, cells[8] = 3;  // slots 0, 1, 2: column, row, page outside
  GameDataStoreName(cells);
  Enter();
  for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(Is(s.m_NameChars[slot], 5, 5, 0)) << slot;
  EXPECT_TRUE(Is(s.m_NameChars[3], 6, 3, 1));
}

TEST(NameGlyphs, PictureOrder) {
  // A value is the glyph column times 256 plus the glyph row. か at column 6 gives 1280, or 5 *
  // 256, because the gap before it takes no glyph; gaps give 7431.
  const int row0[kNameCols] = {0, 256, 512, 768, 1024, 7431, 1280, 1536, 1792, 2048, 2304};
  const int row3[kNameCols] = {1, 257, 513, 769, 1025, 7431, 1281, 7431, 1537, 7431, 1793};
  for (int col = 0; col < kNameCols; ++col) {
    EXPECT_EQ(NameGlyphCell(0, 0, col), row0[col]) << col;
    EXPECT_EQ(NameGlyphCell(0, 3, col), row3[col]) << col;
  }
  EXPECT_EQ(NameGlyphCell(1, 0, 0), 2) << "katakana from glyph row 2";
  EXPECT_EQ(NameGlyphCell(2, 0, 0), 4) << "letters from glyph row 4";
  EXPECT_EQ(NameGlyphCell(2, 5, 0) & 0xff, 6) << "digits in glyph row 6";
  EXPECT_EQ(NameGlyphCell(0, 5, 7) & 0xff, 6) << "signs in glyph row 6";
  EXPECT_EQ(NameGlyphCell(0, 7, 0), 7) << "voiced forms from glyph row 7";
  EXPECT_EQ(NameGlyphCell(2, 4, 10), 7431);
  EXPECT_EQ(NameGlyphCell(3, 0, 0), 7431) << "outside the table";
  EXPECT_EQ(NameGlyphCell(0, 6, 4), NameGlyphCell(1, 6, 4)) << "ー once";
}

TEST(NameGlyphs, EveryCharacterHasAGlyphOfItsOwn) {
  std::set<int> glyphs;
  std::set<std::string> characters;
  for (int page = 0; page < kNamePages; ++page)
    for (int row = 0; row < kNameRows; ++row)
      for (int col = 0; col < kNameCols; ++col) {
        const std::string code(NameCellCode(page, row, col), 2);
        const int index = NameGlyphTable().index[page][row][col];
        // Several cells can hold the full-width space, and they share the blank index, so they
        // stay out of both sets.
        if (code == "\x81\x40") {
          EXPECT_EQ(index, kNameGlyphBlank);
          continue;
        }
        ASSERT_NE(index, kNameGlyphBlank) << page << " " << row << " " << col;
        ASSERT_LT(index, kNameGlyphCount);
        // The index leads back to a cell with the same code, so two different characters cannot
        // share a glyph. A character repeated on another page passes because only the code is
        // compared.
        const NameCell first = NameGlyphTable().cell[index];
        EXPECT_EQ(std::string(NameCellCode(first.page, first.row, first.col), 2), code);
        glyphs.insert(index), characters.insert(code);
      }
  // A character given two different glyphs would make the glyph set larger than the character set.
  EXPECT_EQ(glyphs.size(), characters.size());
}

}  // namespace
