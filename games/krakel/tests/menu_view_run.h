// A run of krakel_menu_view on a module run's copy of the disc, Memory Stick and host folder: the
// menu states from `first` until `stop` with an input script and screenshots (KRAKEL_MENU_VIEW
// names the tool's executable).
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "cmake/test_run.h"
#include "tools/headless/headless_run.h"

namespace krakel_view {

inline collection_test::CommandRun ViewRun(headless::ModuleRun& run, const std::string& script, int first, int stop,
                                           const std::vector<int>& shots, int frames = 600) {
  const headless::fs::path input = run.dir() / "view_input.txt";
  std::ofstream(input) << script;
  const headless::fs::path dir = run.dir();
  std::string command = std::string(KRAKEL_MENU_VIEW) + " --headless --disc " + (dir / "disc").string() + " --ms " +
                        (dir / "ms").string() + " --host " + (dir / "host").string() + " --frames " +
                        std::to_string(frames) + " --input " + input.string();
  for (int f : shots) command += " --screenshot " + std::to_string(f) + ":" + run.Shot(f);
  command += " --argument " + std::to_string(first) + " --argument " + std::to_string(stop);
  return collection_test::RunCommand("cd " + dir.string() + " && " + command);
}

}  // namespace krakel_view
