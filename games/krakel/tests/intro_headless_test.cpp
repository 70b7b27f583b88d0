// The battle's opening on the installed module: the camera's flight with the stage's title
// plates and voice, the circle's skip, the start effect, and the follow camera after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";

// The vertical blank a log line of the pattern gives in its group 1; -1 without it.
int VcountOf(const std::string& log, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(log, m, std::regex(pattern)) ? std::stoi(m[1].str()) : -1;
}

TEST(Headless, Intro) {
  ModuleRun run(kModule, "intro");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  std::ofstream(run.dir() / "host/krakel_battle.txt") << "mode 0\ntype 5\nchara 5\ntime 1\n";
  const std::string log = run.Start("", 2100, {560, 660, 760, 1200, 1760, 1800, 1900, 2050});
  for (int f : {560, 660, 760, 1200, 1760, 1800, 1900, 2050}) std::filesystem::copy_file(run.Shot(f), "/tmp/kd_shots/" + std::to_string(f) + ".png", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
