// The installed launcher run headless on a copy of the built disc's launcher data, with its
// screenshots read back and probed at named pixels; shared by the launcher's end-to-end tests.
// The build gives LAUNCHER_DISC, LAUNCHER_EXECUTABLE, LAUNCHER_STANDIN and LAUNCHER_STICK.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmake/test_run.h"
#include "launcher/data/slot_colours.h"
#include "tools/pictures/png_reader.h"

namespace launcher_test {

namespace fs = std::filesystem;

using Image = tools::pictures::RgbaImage;
inline Image ReadPng(const std::string& file) { return tools::pictures::readRgbaPng(file); }

struct Rgb {
  int r, g, b;
};

// The panel colour the disc writer gives slot n.
inline Rgb SlotColour(int n) {
  const launcher_data::SlotRgb c = launcher_data::slotColour(n);
  return {c.r, c.g, c.b};
}

inline bool Near(const Image& i, int x, int y, Rgb c, int tolerance = 24) {
  if (x >= i.width || y >= i.height) return false;
  const unsigned char* p = i.At(x, y);
  return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) <= tolerance;
}

// Pixels of a box (x0..x1, y0..y1 exclusive) near a colour.
inline int CountNear(const Image& i, int x0, int y0, int x1, int y1, Rgb c) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Near(i, x, y, c) ? 1 : 0;
  return n;
}


// Pixels of a box that differ plainly from a colour (a drawing over a panel).
inline int CountOff(const Image& i, int x0, int y0, int x1, int y1, Rgb c) {
  return (x1 - x0) * (y1 - y0) - CountNear(i, x0, y0, x1, y1, c);
}

class LauncherRun {
 public:
  explicit LauncherRun(const std::string& name) : dir_(fs::path(testing::TempDir()) / ("launcher_" + name)) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "ms");
    fs::create_directories(dir_ / "host");
    fs::create_directories(dir_ / "disc/PSP_GAME/USRDIR");
    fs::copy(fs::path(LAUNCHER_DISC) / "PSP_GAME/USRDIR/topmenu", dir_ / "disc/PSP_GAME/USRDIR/topmenu",
             fs::copy_options::recursive);
  }
  void StandIn(const std::string& modulePath) {
    const fs::path file = dir_ / "disc/PSP_GAME/USRDIR" / modulePath;
    fs::create_directories(file.parent_path());
    fs::copy_file(LAUNCHER_STANDIN, file, fs::copy_options::overwrite_existing);
  }
  // A module folder of the built disc, installed as it is (hard links: the host refuses symbolic
  // links out of the disc).
  void Install(const std::string& folder) {
    fs::copy(fs::path(LAUNCHER_DISC) / "PSP_GAME/USRDIR" / folder, dir_ / "disc/PSP_GAME/USRDIR" / folder,
             fs::copy_options::recursive | fs::copy_options::create_hard_links);
  }
  // The Memory Stick of the build's fixture: system data with position 3.
  void StickWithPosition3() {
    fs::remove_all(dir_ / "ms");
    fs::copy(LAUNCHER_STICK, dir_ / "ms", fs::copy_options::recursive);
  }
  // Only the first start of a stand-in returns to the launcher; with the marker none does.
  void NoReturn() { std::ofstream(dir_ / "host/standin_returned") << ""; }
  std::string Shot(int frame) const { return (dir_ / ("shot" + std::to_string(frame) + ".png")).string(); }
  fs::path SaveFile(const std::string& name) const { return dir_ / "ms/PSP/SAVEDATA/QRTZ40029-00" / name; }
  // Runs the launcher to its end; `options` are further host options.
  std::string Start(const std::string& script, int frames, const std::vector<int>& shots = {},
                    const std::string& options = "") {
    const fs::path input = dir_ / "input.txt";
    std::ofstream(input) << script;
    std::string command = std::string(LAUNCHER_EXECUTABLE) + " --headless --disc " + (dir_ / "disc").string() +
                          " --ms " + (dir_ / "ms").string() + " --host " + (dir_ / "host").string() +
                          " --frames " + std::to_string(frames) + " --input " + input.string();
    for (int f : shots) command += " --screenshot " + std::to_string(f) + ":" + Shot(f);
    if (!options.empty()) command += " " + options;
    const collection_test::CommandRun run = collection_test::RunCommand("cd " + dir_.string() + " && " + command);
    status_ = run.status;
    return run.output;
  }
  int status() const { return status_; }
  fs::path DataDir() const { return dir_ / "disc/PSP_GAME/USRDIR/topmenu/data"; }
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
  int status_ = -1;
};

inline std::vector<unsigned char> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace launcher_test
