// A module's headless runs for the tests: a run directory with a copy of the built disc, stand-ins
// for the modules it hands over to, the installed module started with an input script and
// screenshots (checked with the probes of probes.h).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/headless/probes.h"

namespace headless {

namespace fs = std::filesystem;

// The bytes of a file (none when it cannot be read).
std::vector<unsigned char> ReadBytes(const fs::path& file);

// A run directory in the test's temporary folder: the built disc and an empty Memory Stick and
// host folder. `modulePath` is the module's executable below the disc's PSP_GAME/USRDIR
// ("cubist/src/cubist.qmx.prx"), or the absolute path of a program the build keeps off the disc;
// `name` tells the runs of one test program apart. With `folders`, the run's disc holds only those
// folders of the built disc's PSP_GAME/USRDIR ("topmenu"), so that a hand-over to any other
// module finds none installed.
// The run's disc shares the built disc's files (hard links, where the folders allow them), so a
// test that changes a file of it takes its own copy first with DiscFile; the run fails if the
// built disc changed while it lived.
class ModuleRun {
 public:
  ModuleRun(const std::string& modulePath, const std::string& name, const std::vector<std::string>& folders = {});
  ~ModuleRun();
  ModuleRun(const ModuleRun&) = delete;
  ModuleRun& operator=(const ModuleRun&) = delete;
  // A file of the run's disc (a path below the disc, "PSP_GAME/USRDIR/..."), its own to write,
  // replace or truncate: shared with the built disc no more, its folders made when missing.
  fs::path DiscFile(const std::string& path) const;
  // Installs a stand-in module (below PSP_GAME/USRDIR) that logs the words it was started with.
  void StandIn(const std::string& modulePath, const std::string& name);
  // Installs a program of the build (below PSP_GAME/USRDIR) in a module's place.
  void StandInProgram(const std::string& modulePath, const fs::path& program);
  // The Memory Stick starts as a copy of a fixture folder.
  void StickFrom(const fs::path& fixture);
  // The screenshot file of a vertical blank.
  std::string Shot(int frame) const;
  // The last of `shots` the run wrote (0: none): the screen a module left on when it handed over.
  int LastShot(const std::vector<int>& shots) const;
  // Runs the module for `frames` vertical blanks with the script and screenshots at the vertical
  // blanks `shots`; returns its log.
  std::string Start(const std::string& script, int frames, const std::vector<int>& shots = {},
                    const std::string& argument = "");
  // The last start's wait status (WIFEXITED, WEXITSTATUS); -1 before the first.
  int status() const { return status_; }
  const fs::path& dir() const { return dir_; }
  // A host option added to every later start (for example "--audio-out FILE").
  void AddOption(const std::string& option) { options_.push_back(option); }

 private:
  fs::path dir_;
  fs::path executable_;
  std::int64_t builtDiscTime_;  // the built disc's newest change when the run began (ns)
  std::vector<std::string> options_;
  int status_ = -1;
};

}  // namespace headless
