#include "tools/headless/headless_run.h"

#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "cmake/test_run.h"

namespace headless {

namespace {

const fs::path kBuiltDisc = COLLECTION_DISC;
const fs::path kModuleRoot = "PSP_GAME/USRDIR";

// The newest change to a file of the built disc, in nanoseconds since the epoch. Walked with the C
// library, whose allocations do not come from an engine heap that a console in the test's own
// process may have left full.
std::int64_t gNewest = 0;
int NoteChange(const char*, const struct stat* st, int kind, struct FTW*) {
  if (kind == FTW_F) gNewest = std::max<std::int64_t>(gNewest, st->st_mtim.tv_sec * 1000000000LL + st->st_mtim.tv_nsec);
  return 0;
}
std::int64_t NewestChange(const fs::path& disc) {
  gNewest = 0;
  nftw(disc.c_str(), NoteChange, 16, FTW_PHYS);
  return gNewest;
}

// A folder of the run's disc: linked to the built disc's files, which saves copying half a
// gigabyte a run, or copied where the temporary folder lies on another file system.
void ShareTree(const fs::path& from, const fs::path& to) {
  std::error_code failed;
  fs::create_directories(to.parent_path());
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, failed);
  if (!failed) return;
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

// The whole built disc, or only the named module folders of it.
void ShareDisc(const fs::path& to, const std::vector<std::string>& folders) {
  if (folders.empty()) return ShareTree(kBuiltDisc, to);
  for (const std::string& folder : folders) ShareTree(kBuiltDisc / kModuleRoot / folder, to / kModuleRoot / folder);
}

}  // namespace

std::vector<unsigned char> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ModuleRun::ModuleRun(const std::string& modulePath, const std::string& name, const std::vector<std::string>& folders)
    // The module runs as the build installed it; the run's disc is only the disc it is given,
    // which stand-ins may change.
    : dir_(fs::path(testing::TempDir()) / name),
      executable_(kBuiltDisc / kModuleRoot / modulePath),
      builtDiscTime_(NewestChange(kBuiltDisc)) {
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "ms");
  fs::create_directories(dir_ / "host");
  ShareDisc(dir_ / "disc", folders);
}

ModuleRun::~ModuleRun() {
  EXPECT_EQ(NewestChange(kBuiltDisc), builtDiscTime_)
      << "a test wrote through " << dir_ << " into the built disc: take the file with DiscFile first";
}

fs::path ModuleRun::DiscFile(const std::string& path) const {
  const fs::path file = dir_ / "disc" / path;
  fs::create_directories(file.parent_path());
  if (!fs::exists(file)) return file;
  // A copy beside it takes the link's place, so the built disc's file stays as it was.
  fs::path own = file;
  own += ".own";
  fs::copy_file(file, own, fs::copy_options::overwrite_existing);
  fs::rename(own, file);
  return file;
}

void ModuleRun::StandIn(const std::string& modulePath, const std::string& name) {
  const fs::path file = dir_ / "disc" / kModuleRoot / modulePath;
  fs::create_directories(file.parent_path());
  fs::remove(file);  // a link to the built module: the stand-in takes its place, not its contents
  std::ofstream(file) << "#!/bin/sh\necho \"" << name << " started with:$(printf ' [%s]' \"$@\")\"\n";
  fs::permissions(file, fs::perms::owner_all);
}

void ModuleRun::StandInProgram(const std::string& modulePath, const fs::path& program) {
  const fs::path file = dir_ / "disc" / kModuleRoot / modulePath;
  fs::create_directories(file.parent_path());
  fs::remove(file);  // a link to the built module, which the copy must not write through
  fs::copy_file(program, file);
}

void ModuleRun::StickFrom(const fs::path& fixture) {
  fs::remove_all(dir_ / "ms");
  fs::copy(fixture, dir_ / "ms", fs::copy_options::recursive);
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
  const collection_test::CommandRun run = collection_test::RunCommand("cd " + dir_.string() + " && " + command);
  status_ = run.status;
  return run.output;
}

}  // namespace headless
