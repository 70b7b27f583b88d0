// The name entry's characters and the glyph picture that shows them. Three pages of ten rows of
// eleven double-byte characters (rows 0-6 the grid the player sees, rows 7-9 the voiced forms
// reached through the voiced-sound marks; the full-width space is no character), each row in
// Shift-JIS for the game and in UTF-8 for the picture's writer. The glyph picture "kra_font" holds
// every character once, 16 x 16 on a 17-texel pitch, 30 to a row, in the order this table gives:
// the screen and the disc writer both read it from here.
#pragma once

#include <cstring>

constexpr int kNamePages = 3, kNameRows = 10, kNameCols = 11, kNameGridRows = 7;
constexpr int kNameGlyphSize = 16, kNameGlyphPitch = 17, kNameGlyphsPerRow = 30;  // texels, glyphs
constexpr int kNameGlyphRows = 9;
constexpr int kNameGlyphBlank = 29 + 7 * kNameGlyphsPerRow;  // the glyph of no character
constexpr int kNameGlyphCount = kNameGlyphRows * kNameGlyphsPerRow;

struct NameRowText {
  const char* sjis;  // 22 bytes
  const char* utf8;
};

// The voiced hiragana, rows 7 to 9 of the kana page and of the letters' page alike.
inline constexpr NameRowText kNameVoicedKana[3] = {
     {"\x82\xAA\x82\xAC\x82\xAE\x82\xB0\x82\xB2\x82\xB4\x82\xB6\x82\xB8\x82\xBA\x82\xBC\x81\x40",
      "がぎぐげござじずぜぞ　"},
     {"\x82\xBE\x82\xC0\x82\xC3\x82\xC5\x82\xC7\x82\xCE\x82\xD1\x82\xD4\x82\xD7\x82\xDA\x81\x40",
      "だぢづでどばびぶべぼ　"},
     {"\x82\xCF\x82\xD2\x82\xD5\x82\xD8\x82\xDB\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40",
      "ぱぴぷぺぽ　　　　　　"},
};

inline constexpr NameRowText kNameTable[kNamePages][kNameRows] = {
    {
     {"\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x81\x40\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1",
      "あいうえお　かきくけこ"},
     {"\x82\xB3\x82\xB5\x82\xB7\x82\xB9\x82\xBB\x81\x40\x82\xBD\x82\xBF\x82\xC2\x82\xC4\x82\xC6",
      "さしすせそ　たちつてと"},
     {"\x82\xC8\x82\xC9\x82\xCA\x82\xCB\x82\xCC\x81\x40\x82\xCD\x82\xD0\x82\xD3\x82\xD6\x82\xD9",
      "なにぬねの　はひふへほ"},
     {"\x82\xDC\x82\xDD\x82\xDE\x82\xDF\x82\xE0\x81\x40\x82\xE2\x81\x40\x82\xE4\x81\x40\x82\xE6",
      "まみむめも　や　ゆ　よ"},
     {"\x82\xE7\x82\xE8\x82\xE9\x82\xEA\x82\xEB\x81\x40\x82\xED\x81\x40\x82\xF0\x81\x40\x82\xF1",
      "らりるれろ　わ　を　ん"},
     {"\x82\x9F\x82\xA1\x82\xA3\x82\xA5\x82\xA7\x81\x40\x81\x4A\x81\x4B\x81\x5E\x81\x46\x81\x44",
      "ぁぃぅぇぉ　゛゜／：．"},
     {"\x82\xC1\x82\xE1\x82\xE3\x82\xE5\x81\x5B\x81\x40\x81\x45\x81\x48\x81\x49\x81\x66\x81\x95",
      "っゃゅょー　・？！’＆"},
     kNameVoicedKana[0],
     kNameVoicedKana[1],
     kNameVoicedKana[2],
    },
    {
     {"\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x81\x40\x83\x4A\x83\x4C\x83\x4E\x83\x50\x83\x52",
      "アイウエオ　カキクケコ"},
     {"\x83\x54\x83\x56\x83\x58\x83\x5A\x83\x5C\x81\x40\x83\x5E\x83\x60\x83\x63\x83\x65\x83\x67",
      "サシスセソ　タチツテト"},
     {"\x83\x69\x83\x6A\x83\x6B\x83\x6C\x83\x6D\x81\x40\x83\x6E\x83\x71\x83\x74\x83\x77\x83\x7A",
      "ナニヌネノ　ハヒフヘホ"},
     {"\x83\x7D\x83\x7E\x83\x80\x83\x81\x83\x82\x81\x40\x83\x84\x81\x40\x83\x86\x81\x40\x83\x88",
      "マミムメモ　ヤ　ユ　ヨ"},
     {"\x83\x89\x83\x8A\x83\x8B\x83\x8C\x83\x8D\x81\x40\x83\x8F\x81\x40\x83\x92\x81\x40\x83\x93",
      "ラリルレロ　ワ　ヲ　ン"},
     {"\x83\x40\x83\x42\x83\x44\x83\x46\x83\x48\x81\x40\x81\x4A\x81\x4B\x81\x5E\x81\x46\x81\x44",
      "ァィゥェォ　゛゜／：．"},
     {"\x83\x62\x83\x83\x83\x85\x83\x87\x81\x5B\x81\x40\x81\x45\x81\x48\x81\x49\x81\x66\x81\x95",
      "ッャュョー　・？！’＆"},
     {"\x83\x4B\x83\x4D\x83\x4F\x83\x51\x83\x53\x83\x55\x83\x57\x83\x59\x83\x5B\x83\x5D\x81\x40",
      "ガギグゲゴザジズゼゾ　"},
     {"\x83\x5F\x83\x61\x83\x64\x83\x66\x83\x68\x83\x6F\x83\x72\x83\x75\x83\x78\x83\x7B\x81\x40",
      "ダヂヅデドバビブベボ　"},
     {"\x83\x70\x83\x73\x83\x76\x83\x79\x83\x7C\x83\x94\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40",
      "パピプペポヴ　　　　　"},
    },
    {
     {"\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65\x82\x66\x82\x67\x82\x68\x82\x69\x82\x6A",
      "ＡＢＣＤＥＦＧＨＩＪＫ"},
     {"\x82\x6B\x82\x6C\x82\x6D\x82\x6E\x82\x6F\x82\x70\x82\x71\x82\x72\x82\x73\x82\x74\x82\x75",
      "ＬＭＮＯＰＱＲＳＴＵＶ"},
     {"\x82\x76\x82\x77\x82\x78\x82\x79\x82\x81\x82\x82\x82\x83\x82\x84\x82\x85\x82\x86\x82\x87",
      "ＷＸＹＺａｂｃｄｅｆｇ"},
     {"\x82\x88\x82\x89\x82\x8A\x82\x8B\x82\x8C\x82\x8D\x82\x8E\x82\x8F\x82\x90\x82\x91\x82\x92",
      "ｈｉｊｋｌｍｎｏｐｑｒ"},
     {"\x82\x93\x82\x94\x82\x95\x82\x96\x82\x97\x82\x98\x82\x99\x82\x9A\x81\x40\x81\x40\x81\x40",
      "ｓｔｕｖｗｘｙｚ　　　"},
     {"\x82\x4F\x82\x50\x82\x51\x82\x52\x82\x53\x81\x40\x81\x7C\x81\x7B\x81\x5E\x81\x46\x81\x44",
      "０１２３４　－＋／：．"},
     {"\x82\x54\x82\x55\x82\x56\x82\x57\x82\x58\x81\x40\x81\x45\x81\x48\x81\x49\x81\x66\x81\x95",
      "５６７８９　・？！’＆"},
     kNameVoicedKana[0],
     kNameVoicedKana[1],
     kNameVoicedKana[2],
    },
};

struct NameCell {
  int page, row, col;
};

// The two Shift-JIS bytes of a cell; null outside the table.
inline const char* NameCellCode(int page, int row, int col) {
  if (page < 0 || page >= kNamePages || row < 0 || row >= kNameRows || col < 0 || col >= kNameCols) return nullptr;
  return kNameTable[page][row].sjis + 2 * col;
}

// The glyph index of every cell, and the first cell of every glyph (page -1: none).
struct NameGlyphs {
  int index[kNamePages][kNameRows][kNameCols];
  NameCell cell[kNameGlyphCount];
};

namespace name_table_detail {

inline bool IsSpace(const char* code) { return code[0] == '\x81' && code[1] == '\x40'; }

// Sections of the picture: each starts on its own glyph row, cells in reading order; a character
// met again keeps its first glyph.
inline NameGlyphs Build() {
  NameGlyphs g{};
  for (NameCell& c : g.cell) c = {-1, 0, 0};
  int next = 0;
  auto add = [&g, &next](int page, int row, int col) {
    const char* code = NameCellCode(page, row, col);
    int& index = g.index[page][row][col];
    index = kNameGlyphBlank;
    if (IsSpace(code)) return;
    for (int i = 0; i < next; ++i)
      if (g.cell[i].page >= 0 && std::memcmp(NameCellCode(g.cell[i].page, g.cell[i].row, g.cell[i].col), code, 2) == 0) {
        index = i;
        return;
      }
    if (next == kNameGlyphBlank) ++next;
    if (next >= kNameGlyphCount) return;
    g.cell[next] = {page, row, col};
    index = next++;
  };
  auto section = [&add](int page, int rowFrom, int rowTo, int colTo) {
    for (int row = rowFrom; row <= rowTo; ++row)
      for (int col = 0; col <= colTo; ++col) add(page, row, col);
  };
  for (int page = 0; page < 2; ++page) {  // kana, then their small forms
    next = page * 2 * kNameGlyphsPerRow;
    section(page, 0, 4, kNameCols - 1);
    section(page, 5, 6, 4);
  }
  next = 4 * kNameGlyphsPerRow;  // letters
  section(2, 0, 4, kNameCols - 1);
  next = 6 * kNameGlyphsPerRow;  // signs and digits
  for (int page = 0; page < kNamePages; ++page) section(page, 5, 6, kNameCols - 1);
  next = 7 * kNameGlyphsPerRow;  // voiced forms
  for (int page = 0; page < kNamePages; ++page) section(page, 7, 9, kNameCols - 1);
  return g;
}

}  // namespace name_table_detail

inline const NameGlyphs& NameGlyphTable() {
  static const NameGlyphs table = name_table_detail::Build();
  return table;
}

// A cell's glyph as the picture's column << 8 | row; the blank glyph outside the table.
inline int NameGlyphCell(int page, int row, int col) {
  const int index = NameCellCode(page, row, col) ? NameGlyphTable().index[page][row][col] : kNameGlyphBlank;
  return index % kNameGlyphsPerRow << 8 | index / kNameGlyphsPerRow;
}
