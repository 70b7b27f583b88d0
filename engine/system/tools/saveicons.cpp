// Writes the save wrapper's two built-in 144 x 80 PNG icons as a C++ source: the save icon
// (859 bytes) and the list save's new-data icon (662 bytes). Each picture is a four-colour
// palette image; a text chunk naming it fills it up to its exact size.
//
//   saveicons OUTPUT.cpp
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 144, kHeight = 80;

struct Icon {
  const char* symbol;
  std::size_t size;
  png_color palette[4];
  std::vector<std::uint8_t> pixels;  // one palette index per pixel
  const char* description;
};

void Fill(Icon& icon, int x0, int y0, int x1, int y1, std::uint8_t index) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) icon.pixels[std::size_t(y) * kWidth + x] = index;
}

// A framed panel with a memory card shape in the middle.
Icon SaveIcon() {
  Icon icon{"vlibSaveIcon", 859, {{24, 48, 120}, {72, 112, 200}, {240, 240, 240}, {16, 16, 32}}, {}, ""};
  icon.pixels.assign(kWidth * kHeight, 0);
  Fill(icon, 4, 4, kWidth - 4, kHeight - 4, 1);
  Fill(icon, 8, 8, kWidth - 8, kHeight - 8, 0);
  Fill(icon, 52, 16, 92, 64, 2);
  Fill(icon, 60, 16, 84, 30, 3);
  Fill(icon, 58, 44, 86, 60, 1);
  icon.description = "engine save icon";
  return icon;
}

// A framed panel with a plus sign.
Icon NewIcon() {
  Icon icon{"vlibSaveNewIcon", 662, {{64, 64, 72}, {128, 128, 140}, {240, 240, 240}, {0, 0, 0}}, {}, ""};
  icon.pixels.assign(kWidth * kHeight, 0);
  Fill(icon, 4, 4, kWidth - 4, kHeight - 4, 1);
  Fill(icon, 8, 8, kWidth - 8, kHeight - 8, 0);
  Fill(icon, 66, 20, 78, 60, 2);
  Fill(icon, 52, 34, 92, 46, 2);
  icon.description = "engine new save icon";
  return icon;
}

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

// The icon as PNG, with a text chunk of `padding` bytes of text (none when 0).
std::vector<std::uint8_t> Encode(const Icon& icon, const std::string& key, std::size_t padding) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, Flush);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, kWidth, kHeight, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, const_cast<png_colorp>(icon.palette), 4);
  std::string text = icon.description;
  text.resize(padding, ' ');
  png_text chunk{};
  chunk.compression = PNG_TEXT_COMPRESSION_NONE;
  chunk.key = const_cast<char*>(key.c_str());
  chunk.text = text.data();
  chunk.text_length = text.size();
  if (padding) png_set_text(png, info, &chunk, 1);
  png_write_info(png, info);
  std::vector<std::uint8_t> row((kWidth * 2 + 7) / 8);
  for (int y = 0; y < kHeight; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < kWidth; ++x)
      row[x / 4] |= std::uint8_t(icon.pixels[std::size_t(y) * kWidth + x] << (6 - 2 * (x % 4)));
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The icon at exactly its size; empty when the picture alone is larger.
std::vector<std::uint8_t> Exact(const Icon& icon) {
  const std::string key = "Description";
  std::size_t bare = Encode(icon, key, 0).size();
  std::size_t chunkOverhead = 12 + key.size() + 1;  // length, type, CRC, keyword and its NUL
  std::size_t description = std::string(icon.description).size();
  if (bare + chunkOverhead + description > icon.size) return {};
  std::vector<std::uint8_t> png = Encode(icon, key, icon.size - bare - chunkOverhead);
  return png.size() == icon.size ? png : std::vector<std::uint8_t>{};
}

void Write(std::FILE* f, const Icon& icon, const std::vector<std::uint8_t>& png) {
  std::fprintf(f, "const std::uint8_t %s[] = {", icon.symbol);
  for (std::size_t i = 0; i < png.size(); ++i) std::fprintf(f, "%s0x%02x,", i % 16 ? " " : "\n    ", png[i]);
  std::fprintf(f, "\n};\nconst std::uint32_t %sSize = sizeof %s;\n\n", icon.symbol, icon.symbol);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: saveicons OUTPUT.cpp\n");
    return 2;
  }
  const Icon icons[] = {SaveIcon(), NewIcon()};
  std::vector<std::vector<std::uint8_t>> pngs;
  for (const Icon& icon : icons) {
    pngs.push_back(Exact(icon));
    if (pngs.back().empty()) {
      std::fprintf(stderr, "saveicons: %s does not fit %zu bytes\n", icon.symbol, icon.size);
      return 1;
    }
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "// Written by saveicons: the save wrapper's built-in icons.\n");
  std::fprintf(f, "#include \"engine/system/vlibsavedata.h\"\n\n");
  for (std::size_t i = 0; i < pngs.size(); ++i) Write(f, icons[i], pngs[i]);
  return std::fclose(f) == 0 ? 0 : 1;
}
