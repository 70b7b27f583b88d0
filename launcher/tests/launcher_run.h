// The installed launcher run headless on a disc of its own folder and the games a test installs,
// with stand-in games that return to it; shared by the launcher's end-to-end tests.
// The build gives LAUNCHER_STANDIN and LAUNCHER_STICK.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/data/slot_colours.h"
#include "tools/headless/headless_run.h"

namespace launcher_test {

namespace fs = std::filesystem;
using headless::CountNearSum;
using headless::CountOffSum;
using headless::Image;
using headless::IsSum;
using headless::ReadBytes;
using headless::ReadPng;
using headless::RgbColour;

inline constexpr char kLauncher[] = "topmenu/src/entry.qmx.prx";

// The panel colour the disc writer gives slot n.
inline RgbColour SlotColour(int n) {
  const launcher_data::SlotRgb c = launcher_data::slotColour(n);
  return {c.r, c.g, c.b};
}

// The launcher's run: its disc holds the launcher's folder and the module folders `games` of the
// built disc, so a hand-over to any other game is refused unless a stand-in takes its place.
class LauncherRun : public headless::ModuleRun {
 public:
  explicit LauncherRun(const std::string& name, std::vector<std::string> games = {})
      : ModuleRun(kLauncher, "launcher_" + name, WithLauncher(std::move(games))) {}
  // The stand-in game at a module path: it logs its launch words and returns to the launcher.
  void StandIn(const std::string& modulePath) { StandInProgram(modulePath, LAUNCHER_STANDIN); }
  // The Memory Stick of the build's fixture: system data with position 3.
  void StickWithPosition3() { StickFrom(LAUNCHER_STICK); }
  // Only the first start of a stand-in returns to the launcher; with the marker none does.
  void NoReturn() { std::ofstream(dir() / "host/standin_returned") << ""; }
  fs::path SaveFile(const std::string& name) const { return dir() / "ms/PSP/SAVEDATA/QRTZ40029-00" / name; }
  fs::path DataDir() const { return dir() / "disc/PSP_GAME/USRDIR/topmenu/data"; }

 private:
  static std::vector<std::string> WithLauncher(std::vector<std::string> games) {
    games.insert(games.begin(), "topmenu");
    return games;
  }
};

}  // namespace launcher_test
