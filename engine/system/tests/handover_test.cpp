#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/system/vlibsystem.h"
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

TEST(HandOver, WholeFileReadKeepsWhatTheFileHolds) {
  auto disc = std::filesystem::temp_directory_path() / ("spine_disc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(disc / "PSP_GAME/USRDIR/data");
  std::ofstream(disc / "PSP_GAME/USRDIR/data/short.dat", std::ios::binary) << "PICTURE";
  platform::hostOptions().disc = disc.string();
  int shortRead = 1, missing = 1;
  int result = platform::kernel::runConsole([&] {
    shortRead = vlibReadWholeFile("disc0:/PSP_GAME/USRDIR/data/short.dat", 4096);
    void* buffer = vlibWholeFileBuffer;
    missing = vlibReadWholeFile("disc0:/PSP_GAME/USRDIR/data/none.dat", 4096);
    return std::string(static_cast<const char*>(buffer), 7) == "PICTURE" ? 0 : 1;
  });
  std::filesystem::remove_all(disc);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shortRead, 0) << "a shorter file is not an error";
  EXPECT_EQ(missing, -1);
}
