// picpack turns a PNG into GIM and TIM2 pictures that the picture library reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/picture.h"
#include "platform/kernel/screen.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Picpack, PngBecomesGimAndTim2) {
  // 3 x 2: red, green, blue / white, half-transparent grey, transparent black.
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                     255, 255, 255, 255, 128, 128, 128, 128, 0, 0, 0, 0};
  std::string png = testing::TempDir() + "picpack_in.png";
  ASSERT_TRUE(platform::display::writePng(png, rgba, 3, 2));
  struct Case {
    const char* out;
    const char* format;
    int geFormat;
    std::vector<uint32_t> row1;  // second row as the library keeps it (16-bit values widened)
  };
  const Case cases[] = {
      {"picpack.gim", "8888", 3, {0xFFFFFFFF, 0x80808080, 0x00000000}},
      // TIM2 keeps alpha on its 0..128 scale: 128 is stored as 64 and read back as 127.
      {"picpack.tm2", "8888", 3, {0xFFFFFFFF, 0x7F808080, 0x00000000}},
      {"picpack5551.gim", "5551", 1, {0xFFFF, 0x8000 | 16 | 16 << 5 | 16 << 10, 0x0000}},
      {"picpack4444.gim", "4444", 2, {0xFFFF, 0x8888, 0x0000}},
  };
  for (const Case& c : cases) {
    std::string out = testing::TempDir() + c.out;
    std::string command = std::string(PICPACK) + " " + png + " " + out + " --format " + c.format;
    ASSERT_EQ(std::system(command.c_str()), 0) << c.out;
    std::vector<uint8_t> bytes = readFile(out);
    SceGimPicture* picture = sceGimPictureCreate();
    ASSERT_EQ(sceGimPictureLoad(picture, bytes.data(), bytes.size()), 0) << c.out;
    const SceGimImage& image = *picture->image;
    EXPECT_EQ(image.format, c.geFormat) << c.out;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    const uint8_t* row = static_cast<const uint8_t*>(image.address[0]) + image.bufferWidth[0] * image.bpp / 8;
    for (int x = 0; x < 3; ++x) {
      uint32_t value = 0;
      std::memcpy(&value, row + x * image.bpp / 8, size_t(image.bpp / 8));
      EXPECT_EQ(value, c.row1[size_t(x)]) << c.out << " x " << x;
    }
    sceGimPictureDelete(picture);
  }
}

}  // namespace
