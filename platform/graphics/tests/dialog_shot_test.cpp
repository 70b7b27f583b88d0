// A headless run that waits on a dialog: its screenshot is what the player would see, the frame
// dimmed under the dialog's panel, never a black picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/pictures/png_reader.h"

namespace {

TEST(DialogShot, HeadlessScreenshotShowsTheWaitingDialogOverTheFrame) {
  const std::string out = testing::TempDir() + "dialog_shot.png";
  std::remove(out.c_str());
  // No input script answers the question: it waits, as on a first start with nobody at the keys.
  const std::string command = std::string(DIALOG_LOG) + " --headless --frames 40 --screenshot 30:" + out +
                              " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const tools::pictures::RgbaImage shot = tools::pictures::readRgbaPng(out);
  ASSERT_EQ(shot.width, 480);
  auto rgb = [&](int x, int y) {
    const uint8_t* p = shot.At(x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // dialog_log's first colour bar (0x2060E0 as R, G, B = E0, 60, 20) halved, above the panel.
  EXPECT_EQ(rgb(10, 5), (std::vector<int>{0x70, 0x30, 0x10})) << "the frame dimmed around the panel";
  EXPECT_EQ(rgb(240, 140), (std::vector<int>{0x1C, 0x28, 0x44})) << "the dialog's panel";
  int text = 0;  // white glyph pixels on the panel
  for (int y = 40; y < 232; ++y)
    for (int x = 48; x < 432; ++x) text += shot.At(x, y)[0] > 0xC0 && shot.At(x, y)[2] > 0xC0;
  EXPECT_GT(text, 100) << "the question and its buttons";
}

}  // namespace
