#include "tools/headless/headless_run.h"

#include <gtest/gtest.h>

#include <fstream>

#include "cmake/test_run.h"

namespace headless {

namespace {

const fs::path kBuiltDisc = COLLECTION_DISC;
const fs::path kModuleRoot = "PSP_GAME/USRDIR";

}  // namespace

ModuleRun::ModuleRun(const std::string& modulePath, const std::string& name)
    // The module runs as the build installed it; the copy is only the disc it is given, which
    // stand-ins may change.
    : dir_(fs::path(testing::TempDir()) / name), executable_(kBuiltDisc / kModuleRoot / modulePath) {
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "ms");
  fs::create_directories(dir_ / "host");
  fs::copy(kBuiltDisc, dir_ / "disc", fs::copy_options::recursive);
}

void ModuleRun::StandIn(const std::string& modulePath, const std::string& name) {
  const fs::path file = dir_ / "disc" / kModuleRoot / modulePath;
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\necho \"" << name << " started with:$(printf ' [%s]' \"$@\")\"\n";
  fs::permissions(file, fs::perms::owner_all);
}

std::string ModuleRun::Shot(int frame) const {
  return (dir_ / ("shot" + std::to_string(frame) + ".png")).string();
}

int ModuleRun::LastShot(const std::vector<int>& shots) const {
  int last = 0;
  for (int f : shots)
    if (fs::exists(Shot(f))) last = f;
  return last;
}

std::string ModuleRun::Start(const std::string& script, int frames, const std::vector<int>& shots,
                             const std::string& argument) {
  const fs::path input = dir_ / "input.txt";
  std::ofstream(input) << script;
  std::string command = executable_.string() + " --headless --disc " + (dir_ / "disc").string() + " --ms " +
                        (dir_ / "ms").string() + " --host " + (dir_ / "host").string() + " --frames " +
                        std::to_string(frames) + " --input " + input.string();
  for (int f : shots) command += " --screenshot " + std::to_string(f) + ":" + Shot(f);
  for (const std::string& option : options_) command += " " + option;
  if (!argument.empty()) command += " --argument '" + argument + "'";
  return collection_test::RunCommand("cd " + dir_.string() + " && " + command).output;
}

}  // namespace headless
