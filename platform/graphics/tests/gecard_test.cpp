// Runs gecard headless twice: both screenshots must equal the golden test card, pixel for pixel,
// and pixels whose colour follows from the drawing rules have it.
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

// Pixels worked out from the card's drawing rules, not read off the golden image. The clear
// colour is (16, 32, 48); blending is source alpha over one minus source alpha, each channel
// (s * a + d * (255 - a) + 127) / 255.
TEST(GeCard, PixelsFollowTheDrawingRules) {
  Image shot = readPng(runCard("gecard_probes.png"));
  ASSERT_EQ(shot.width, 480);
  auto rgb = [&](int x, int y) {
    const uint8_t* p = &shot.rgba[size_t(y * shot.width + x) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  struct Probe {
    int x, y;
    std::vector<int> colour;
    const char* why;
  } probes[] = {
      // The red box (255, 0, 0) at alpha 128 over the clear colour:
      // (255 * 128 + 16 * 127 + 127) / 255 = 136, (32 * 127 + 127) / 255 = 16,
      // (48 * 127 + 127) / 255 = 24.
      {20, 150, {136, 16, 24}, "red box over the background"},
      // The green box at alpha 128 over that: (136 * 127 + 127) / 255 = 68,
      // (255 * 128 + 16 * 127 + 127) / 255 = 136, (24 * 127 + 127) / 255 = 12.
      {70, 170, {68, 136, 12}, "green box over the red one"},
      // The 8-bit picture at (192, 40), 32 x 32 texels drawn 64 x 64 with the nearest texel:
      // pixel (203, 47) is texel (5, 3), index (5 + 3) * 4 = 32, whose CLUT entry is
      // (i, 255 - i, 3 * i) = (32, 223, 96), drawn at alpha 255.
      {203, 47, {32, 223, 96}, "CLUT entry 32"},
      // An opaque colour bar: blending at alpha 255 keeps the source (255, 0, 0).
      {330, 256, {255, 0, 0}, "sixth colour bar"},
  };
  for (const Probe& p : probes) EXPECT_EQ(rgb(p.x, p.y), p.colour) << p.why;
}

}  // namespace
