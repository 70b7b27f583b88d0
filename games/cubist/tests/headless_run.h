// The cube puzzle's headless runs for the tests: a run directory with a copy of the built disc,
// the module started with an input script and screenshots, and the pixel probes of its pictures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cmake/test_run.h"
#include "tools/pictures/png_reader.h"

namespace cubist_headless {

namespace fs = std::filesystem;


using Image = tools::pictures::RgbaImage;
inline Image ReadPng(const std::string& file) { return tools::pictures::readRgbaPng(file); }

// Pixels of a box (x0..x1, y0..y1 exclusive) that pass a test.
template <typename Test>
int Count(const Image& image, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1 && y < image.height; ++y)
    for (int x = x0; x < x1 && x < image.width; ++x) n += test(image.At(x, y)) ? 1 : 0;
  return n;
}

inline int Lit(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] + p[1] + p[2] > 300; });
}
inline int Red(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 110 && p[1] < 70 && p[2] < 70; });
}
// The cursor bar pulses from dark to bright red.
inline int Reddish(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1,
               [](const unsigned char* p) { return p[0] > 25 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; });
}
// The cursor bar's left edge (a line 2 pixels wide at x 8) in the middle of a row, where only
// that row's bar lies.
inline bool BarOnRow(const Image& i, int row) { return Reddish(i, 8, 20 * row + 16, 10, 20 * row + 26) > 12; }
inline int Blue(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[2] > 150 && p[0] < 90; });
}

// The screens of the road to the first stage's game over, each probed where only it draws.
// The title screen's labels, cursor bar and title letters.
inline void ExpectTitle(const Image& title) {
  for (int y : {8, 28, 48, 68}) EXPECT_GT(Lit(title, 12, y, 220, y + 20), 20) << "label at y " << y;
  EXPECT_GT(Reddish(title, 8, 7, 236, 15), 100) << "cursor bar at (8, 7)";
  EXPECT_TRUE(BarOnRow(title, 0));
  EXPECT_FALSE(BarOnRow(title, 1));
  // The bar frames its row: its lines leave the label's left margin and the row below clear.
  EXPECT_EQ(Reddish(title, 10, 12, 12, 28), 0) << "the bar's left edge beside SINGLE MODE";
  EXPECT_EQ(Reddish(title, 12, 32, 236, 48), 0) << "the bar's bottom edge over MULTI MODE";
  EXPECT_GT(Lit(title, 56, 223, 232, 243), 30) << "title letters at y 223";
  EXPECT_GT(Count(title, 290, 40, 420, 60,
                  [](const unsigned char* p) { return p[2] > 150 && p[0] < 100 && p[1] < 140; }),
            500)
      << "the stage-mode plate in the upper-right frame";
}
// SINGLE MODE's choice of the three modes: the lower boxes' frames.
inline void ExpectModeBoxes(const Image& boxes) {
  EXPECT_GT(Blue(boxes, 16, 160, 232, 168), 400) << "100ATTACK box frame";
  EXPECT_GT(Blue(boxes, 248, 160, 464, 168), 400) << "Survival box frame";
}
// The first stage's opening: panel, a score of 0 and the "1st STAGE" caption (no "G" before it).
inline void ExpectFirstStage(const Image& stage) {
  EXPECT_GT(Lit(stage, 16, 16, 48, 18), 50) << "panel box at (16, 16)";
  EXPECT_GT(Lit(stage, 52, 34, 68, 48), 10) << "score at (52, 28)";
  EXPECT_EQ(Lit(stage, 68, 34, 100, 48), 0) << "the score is 0 before a capture";
  EXPECT_GT(Lit(stage, 90, 117, 390, 155), 200) << "1st STAGE";
  // The stage number's box is a line around the digit, not an edge over it.
  EXPECT_GT(Lit(stage, 20, 22, 44, 44), 40) << "the stage number inside its box";
  EXPECT_EQ(Lit(stage, 19, 20, 21, 46), 0) << "the box's left edge off the digit";
}
// After the first capture the score has three digits (100 points).
inline void ExpectCaptured(const Image& captured) {
  EXPECT_GT(Lit(captured, 84, 34, 100, 48), 10) << "100 points: a third digit";
}
// The "GAME OVER" caption, wider than "1st STAGE" (its "G" starts left of x 95).
inline void ExpectGameOverCaption(const Image& over) {
  EXPECT_GT(Lit(over, 70, 117, 410, 155), 300) << "GAME OVER caption";
  EXPECT_GT(Lit(over, 70, 117, 95, 155), 20) << "the caption's G";
}
// The result after the game over: the red banner and the intelligence digits.
inline void ExpectResult(const Image& over) {
  EXPECT_GT(Red(over, 140, 120, 196, 152), 300) << "game-over banner at (136, 116)";
  EXPECT_GT(Lit(over, 140, 142, 196, 152), 30) << "the banner names the value: its second line";
  EXPECT_GT(Lit(over, 240, 117, 312, 145), 60) << "intelligence digits at (240, 117)";
}

// A run directory: a copy of the built disc, an empty Memory Stick and host folder, and the
// stand-ins of the modules the cube puzzle hands over to.
class ModuleRun {
 public:
  explicit ModuleRun(const std::string& name) : dir_(fs::path(testing::TempDir()) / ("cubist_" + name)) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "ms");
    fs::create_directories(dir_ / "host");
    fs::copy(CUBIST_DISC, dir_ / "disc", fs::copy_options::recursive);
  }
  // Installs a stand-in module that logs the words it was started with.
  void StandIn(const std::string& modulePath, const std::string& name) {
    const fs::path file = dir_ / "disc/PSP_GAME/USRDIR" / modulePath;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\necho \"" << name << " started with:$(printf ' [%s]' \"$@\")\"\n";
    fs::permissions(file, fs::perms::owner_all);
  }
  std::string Shot(int frame) const { return (dir_ / ("shot" + std::to_string(frame) + ".png")).string(); }
  // Runs the module for `frames` vertical blanks with the script and screenshots; returns its log.
  std::string Start(const std::string& script, int frames, const std::vector<int>& shots,
                    const std::string& argument = "") {
    const fs::path input = dir_ / "input.txt";
    std::ofstream(input) << script;
    std::string command = std::string(CUBIST_EXECUTABLE) + " --headless --disc " +
                          (dir_ / "disc").string() + " --ms " + (dir_ / "ms").string() +
                          " --host " + (dir_ / "host").string() + " --frames " +
                          std::to_string(frames) + " --input " + input.string();
    for (int f : shots) command += " --screenshot " + std::to_string(f) + ":" + Shot(f);
    for (const std::string& option : options_) command += " " + option;
    if (!argument.empty()) command += " --argument '" + argument + "'";
    return collection_test::RunCommand("cd " + dir_.string() + " && " + command).output;
  }
  const fs::path& dir() const { return dir_; }
  // A host option added to every later start (for example "--audio-out FILE").
  void AddOption(const std::string& option) { options_.push_back(option); }

 private:
  fs::path dir_;
  std::vector<std::string> options_;
};

}  // namespace cubist_headless
