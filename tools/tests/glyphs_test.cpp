// Every character the games draw must have a glyph in the Japanese gothic font: the system font
// library, the engine's built-in font and the data writers' pictures all render through it, and a
// missing glyph shows as a blank or a box on screen without any error. The characters are those of
// the UTF-8 string literals in the games', the launcher's and the table games' sources (their data
// writers included, their tests not).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"

namespace {

namespace fs = std::filesystem;

// Where a character was first met: "file:line".
using Uses = std::map<unsigned, std::string>;

// Decodes the UTF-8 bytes of a literal's text, adding each code point beyond ASCII (which every
// font has).
void AddCodePoints(const std::string& text, const std::string& where, Uses* uses) {
  for (unsigned cp : tools::pictures::CodePoints(text)) {
    if (cp >= 0x80) uses->emplace(cp, where);
  }
}

// The code points of a source's string literals (escape sequences left out: they spell bytes of
// other encodings or control characters, not UTF-8 text), skipping comments and character literals.
void ScanSource(const std::string& source, const std::string& file, Uses* uses) {
  int line = 1;
  auto where = [&] { return file + ":" + std::to_string(line); };
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\n') {
      ++line;
    } else if (source.compare(i, 2, "//") == 0) {
      i = source.find('\n', i) - 1;
    } else if (source.compare(i, 2, "/*") == 0) {
      const std::size_t end = source.find("*/", i + 2);
      for (std::size_t k = i; k < end; ++k) line += source[k] == '\n';
      i = end + 1;
    } else if (c == 'R' && i + 1 < source.size() && source[i + 1] == '"') {
      const std::size_t open = source.find('(', i);
      const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = source.find(close, open);
      const std::string text = source.substr(open + 1, end - open - 1);
      AddCodePoints(text, where(), uses);
      for (char t : text) line += t == '\n';
      i = end + close.size() - 1;
    } else if (c == '"' || c == '\'') {
      std::string text;
      for (++i; i < source.size() && source[i] != c && source[i] != '\n'; ++i) {
        if (source[i] == '\\') ++i;
        else text += source[i];
      }
      if (c == '"') AddCodePoints(text, where(), uses);
    }
  }
}

bool IsSource(const fs::path& file) {
  for (const fs::path& part : file) {
    if (part == "tests" || part == "bench" || part == "fuzz") return false;
  }
  const std::string ext = file.extension().string();
  return ext == ".cpp" || ext == ".h";
}

Uses ScanTree(const fs::path& root, const std::vector<std::string>& folders) {
  Uses uses;
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path relative = fs::relative(entry.path(), root);
      if (!entry.is_regular_file() || !IsSource(relative)) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      ScanSource(text.str(), relative.string(), &uses);
    }
  }
  return uses;
}

// The faces that draw a module's text: a character is drawn when one of them has it.
class Font {
 public:
  explicit Font(std::initializer_list<const char*> paths) {
    if (FT_Init_FreeType(&library_) != 0) return;
    for (const char* path : paths) {
      FT_Face face = nullptr;
      if (FT_New_Face(library_, path, 0, &face) == 0) faces_.push_back(face);
    }
    open_ = faces_.size() == paths.size();
  }
  ~Font() {
    for (FT_Face face : faces_) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
  }
  bool open() const { return open_; }
  // The characters of `uses` the font has no glyph for, each with where it is drawn.
  std::string Missing(const Uses& uses) const {
    std::ostringstream out;
    for (const auto& [cp, where] : uses) {
      if (!Has(cp)) out << "U+" << std::hex << std::uppercase << cp << std::dec << " at " << where << "\n";
    }
    return out.str();
  }

 private:
  bool Has(char32_t cp) const {
    for (FT_Face face : faces_)
      if (FT_Get_Char_Index(face, cp) != 0) return true;
    return false;
  }
  FT_Library library_ = nullptr;
  std::vector<FT_Face> faces_;
  bool open_ = false;
};

// The scanner finds literals' characters on their lines and nothing in comments or escapes.
TEST(Glyphs, ScannerReadsLiteralsOnly) {
  const std::string source =
      "// \"☆ in a comment\"\n"
      "const char* a = \"×\";  /* \"○\"\n \"◇\" */\n"
      "const char* b = \"\\\"★\\\\\";\n"
      "char c = '\"'; const char* d = R\"x(\n\"™\")x\"; auto e = \"\\xE2\\x99\\xA5\";\n";
  Uses uses;
  ScanSource(source, "f.cpp", &uses);
  const Uses expected = {{0xD7, "f.cpp:2"}, {0x2122, "f.cpp:5"}, {0x2605, "f.cpp:4"}};
  EXPECT_EQ(uses, expected);
}

// A character the font lacks is reported with the place that draws it; the ones it has are not.
TEST(Glyphs, MissingGlyphIsReported) {
  const Font font({COLLECTION_GOTHIC_FONT});
  ASSERT_TRUE(font.open()) << COLLECTION_GOTHIC_FONT;
  Uses uses;
  ScanSource("const char* s = \"★ＡＢ○×\";\nconst char* t = \"\xF0\x9F\x98\x80\";\n", "planted.cpp", &uses);
  EXPECT_EQ(font.Missing(uses), "U+1F600 at planted.cpp:2\n");
}

// The engine's modules draw with the gothic alone (its text is rendered into the engine's own
// font pictures); the table games draw through the system font library, which takes a sign the
// gothic lacks from its fallback font.
TEST(Glyphs, EveryCharacterOfTheGamesHasAGlyph) {
  const Font engineFont({COLLECTION_GOTHIC_FONT});
  const Font systemFont({COLLECTION_GOTHIC_FONT, COLLECTION_FALLBACK_FONT});
  ASSERT_TRUE(engineFont.open()) << COLLECTION_GOTHIC_FONT;
  ASSERT_TRUE(systemFont.open()) << COLLECTION_FALLBACK_FONT;
  const Uses engineUses = ScanTree(SOURCE_DIR, {"games", "launcher"});
  const Uses tableUses = ScanTree(SOURCE_DIR, {"table"});
  EXPECT_GT(engineUses.count(0x30A2), 0u) << "the scan found no katakana: it read no sources";
  EXPECT_GT(tableUses.count(0x30A2), 0u) << "the scan found no katakana: it read no sources";
  EXPECT_EQ(engineFont.Missing(engineUses), "");
  EXPECT_EQ(systemFont.Missing(tableUses), "");
}

}  // namespace
