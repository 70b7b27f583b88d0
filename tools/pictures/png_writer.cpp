// PNG writing through libpng into memory.
#include "tools/pictures/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace tools::pictures {

namespace {

// libpng calls this for each piece of output; the I/O pointer is the vector that writePng
// registers.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

std::vector<uint8_t> writePng(int width, int height, const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // info is also null when png could not be created, so one test covers both failures.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  // Built before setjmp, so a jump back does not skip the construction or destruction of this
  // vector. The shifts give R, G, B, A order whatever the host's byte order.
  std::vector<uint8_t> rows(size_t(width) * height * 4);
  for (size_t i = 0; i < size_t(width) * height; ++i)
    for (int b = 0; b < 4; ++b) rows[i * 4 + b] = uint8_t(pixels[i] >> (8 * b));
  // libpng reports an error by jumping back here with a nonzero result, and any partial output is
  // dropped. This must be set before the calls that can fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, &rows[size_t(y) * width * 4]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void writeCArray(std::FILE* f, const char* name, const std::vector<uint8_t>& data) {
  std::fprintf(f, "extern const std::uint8_t %s[] = {", name);
  // A new line starts at index 0 and after every 24 values.
  for (std::size_t i = 0; i < data.size(); ++i) std::fprintf(f, "%s%u,", i % 24 ? "" : "\n", data[i]);
  std::fprintf(f, "\n};\nextern const std::uint32_t %sSize = %zu;\n", name, data.size());
}

}  // namespace tools::pictures
