// The sheet places each screenshot at half size in its cell, in order, with its label under it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/contact_sheet/contact_sheet.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_reader.h"
#include "tools/pictures/png_writer.h"

namespace {

namespace fs = std::filesystem;
using tools::contact_sheet::Shot;
using tools::pictures::Rgba;

class ContactSheet : public testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // A screen of one colour with a white pixel pair at its top-left, a 2 x 2 block that halves into one
  // sheet pixel when the scaling is right.
  std::string Screen(const std::string& name, std::uint32_t colour, int width = 480, int height = 272) const {
    std::vector<std::uint32_t> pixels(std::size_t(width) * height, colour);
    for (int i : {0, 1, width, width + 1}) pixels[i] = Rgba(255, 255, 255);
    const std::string file = (dir_ / (name + ".png")).string();
    const std::vector<std::uint8_t> png = tools::pictures::writePng(width, height, pixels);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return file;
  }
  tools::pictures::PngPicture Sheet(const std::vector<Shot>& shots) const {
    const std::string out = (dir_ / "sheet.png").string();
    EXPECT_TRUE(tools::contact_sheet::WriteSheet(shots, COLLECTION_GOTHIC_FONT, out));
    tools::pictures::PngPicture sheet;
    EXPECT_TRUE(tools::pictures::readPng(out, &sheet));
    return sheet;
  }
  // Pixels of a box brighter than the sheet's background and the screens' colours in every channel.
  static int Light(const tools::pictures::PngPicture& p, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += (p.At(x, y) & 0xFF) > 150 && (p.At(x, y) >> 8 & 0xFF) > 150;
    return n;
  }
  const fs::path dir_ = fs::path(testing::TempDir()) / "contact_sheet";
};

// Five screens: four in the first row, the fifth alone in the second; cells of 240 x 136 at 8-pixel
// gaps, each followed by its label strip.
TEST_F(ContactSheet, GridOfHalvedScreensWithLabels) {
  const std::uint32_t colours[5] = {Rgba(200, 0, 0), Rgba(0, 0, 200), Rgba(0, 120, 0), Rgba(90, 0, 90), Rgba(0, 90, 90)};
  std::vector<Shot> shots;
  for (int i = 0; i < 5; ++i) shots.push_back({Screen("s" + std::to_string(i), colours[i]), i == 3 ? "" : "ラベル" + std::to_string(i)});
  const tools::pictures::PngPicture sheet = Sheet(shots);
  const int stepX = 248, stepY = 136 + 14 + 16;
  ASSERT_EQ(sheet.width, 8 + 4 * stepX);
  ASSERT_EQ(sheet.height, 8 + 2 * stepY);
  for (int i = 0; i < 5; ++i) {
    const int left = 8 + i % 4 * stepX, top = 8 + i / 4 * stepY;
    SCOPED_TRACE(i);
    EXPECT_EQ(sheet.At(left, top), Rgba(255, 255, 255)) << "the white 2 x 2 block as one pixel";
    EXPECT_EQ(sheet.At(left + 1, top), colours[i] | 0xFF000000u);
    EXPECT_EQ(sheet.At(left + 239, top + 135), colours[i] | 0xFF000000u) << "the screen's last pixel";
    EXPECT_NE(sheet.At(left + 240, top + 135), colours[i] | 0xFF000000u) << "past the half-size screen";
    const int label = Light(sheet, left, top + 136, 240, 14 + 8);
    if (i == 3) EXPECT_EQ(label, 0) << "an empty label draws nothing";
    else EXPECT_GT(label, 20) << "the label's text under the screen";
  }
  EXPECT_EQ(Light(sheet, 8 + stepX, 8 + stepY, 240, 136 + 22), 0) << "the second row's empty cell";
}

TEST_F(ContactSheet, UnreadableScreenshotOrNoneWritesNoSheet) {
  std::ofstream(dir_ / "broken.png") << "not a picture";
  const std::string out = (dir_ / "none.png").string();
  EXPECT_FALSE(tools::contact_sheet::WriteSheet({{(dir_ / "broken.png").string(), "x"}}, COLLECTION_GOTHIC_FONT, out));
  EXPECT_FALSE(tools::contact_sheet::WriteSheet({}, COLLECTION_GOTHIC_FONT, out));
  EXPECT_FALSE(fs::exists(out));
}

// A folder's screenshots in name order with frame numbers by value, labelled by their names; other
// files are left out.
TEST_F(ContactSheet, FolderShotsInFrameOrder) {
  for (const char* name : {"shot1050", "shot20", "title", "shot100", "over-9"}) Screen(name, Rgba(0, 0, 0), 2, 2);
  std::ofstream(dir_ / "log.txt") << "log";
  std::vector<std::string> labels;
  for (const Shot& shot : tools::contact_sheet::FolderShots(dir_.string())) {
    labels.push_back(shot.label);
    EXPECT_EQ(fs::path(shot.png), dir_ / (shot.label + ".png"));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"over-9", "shot20", "shot100", "shot1050", "title"}));
}

}  // namespace
