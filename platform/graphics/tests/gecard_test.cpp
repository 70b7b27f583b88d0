// Runs gecard headless twice: both screenshots must equal the golden test card, pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

Image readPng(const std::string& file) {
  Image image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return image;
  png.format = PNG_FORMAT_RGBA;
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) return Image{};
  image.width = int(png.width);
  image.height = int(png.height);
  return image;
}

std::string runCard(const std::string& name) {
  std::string out = testing::TempDir() + name;
  std::remove(out.c_str());
  std::string command = std::string(GECARD) + " --headless --frames 90 --screenshot 80:" + out + " > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return out;
}

// Where two pictures first differ, for the failure message.
std::string firstDifference(const Image& a, const Image& b) {
  for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
    if (a.rgba[i] != b.rgba[i]) {
      size_t pixel = i / 4;
      return "first difference at x " + std::to_string(pixel % a.width) + ", y " + std::to_string(pixel / a.width);
    }
  return "sizes differ";
}

TEST(GeCard, TwoRunsDrawTheGoldenCard) {
  Image golden = readPng(GOLDEN);
  ASSERT_EQ(golden.width, 480) << "golden image missing: " << GOLDEN;
  for (const char* name : {"gecard_first.png", "gecard_second.png"}) {
    Image shot = readPng(runCard(name));
    ASSERT_EQ(shot.width, 480) << name;
    ASSERT_EQ(shot.height, 272) << name;
    EXPECT_TRUE(shot.rgba == golden.rgba) << name << ": " << firstDifference(shot, golden);
  }
}

}  // namespace
