#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/scheduler.h"

TEST(HandOver, EmptyArgumentRecord) {
  vlibLaunchArgument record = vlibMakeEmptyLaunchArgument();
  EXPECT_EQ(record.size, 16u);
  EXPECT_EQ(record.argLength, 1u);
  ASSERT_NE(record.argp, nullptr);
  EXPECT_EQ(*static_cast<const char*>(record.argp), '\0');
  EXPECT_EQ(record.key, nullptr);
}

// The now-loading picture is read whole or not at all: a shorter file or a missing one is an
// error that leaves no buffer and gives back what was allocated for it.
TEST(HandOver, WholeFileReadNeedsTheWholeFile) {
  constexpr std::uint32_t kSize = 65536;  // bytes: above the small-block limit, from the main heap
  auto disc = std::filesystem::temp_directory_path() / ("spine_disc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(disc / "PSP_GAME/USRDIR/data");
  const std::string whole(kSize, 'P');
  std::ofstream(disc / "PSP_GAME/USRDIR/data/whole.dat", std::ios::binary) << whole;
  std::ofstream(disc / "PSP_GAME/USRDIR/data/short.dat", std::ios::binary) << whole.substr(1);
  platform::hostOptions().disc = disc.string();
  const struct {
    const char* file;
    int result;
  } cases[] = {{"whole.dat", 0}, {"short.dat", -1}, {"none.dat", -1}};
  for (const auto& c : cases) {
    std::uint32_t before = 0, after = 0;
    int result = 1;
    bool holdsTheFile = false;
    platform::kernel::runConsole([&] {
      vx::heap::GetMainStats(&before, nullptr);
      result = vlibReadWholeFile((std::string("disc0:/PSP_GAME/USRDIR/data/") + c.file).c_str(), kSize);
      vx::heap::GetMainStats(&after, nullptr);
      holdsTheFile = vlibWholeFileBuffer != nullptr &&
                     std::string(static_cast<const char*>(vlibWholeFileBuffer), kSize) == whole;
      vlibFree(vlibWholeFileBuffer);
      return 0;
    });
    EXPECT_EQ(result, c.result) << c.file;
    EXPECT_EQ(holdsTheFile, c.result == 0) << c.file;
    if (c.result == 0) EXPECT_GE(after, before + kSize) << c.file;
    else EXPECT_EQ(after, before) << c.file << ": nothing is kept";
  }
  std::filesystem::remove_all(disc);
}
