// Device folders for a test: a disc tree, a Memory Stick and a host folder under a fresh temporary
// directory, made the devices of this process for the test's duration.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/io/io.h"
#include "platform/io/umd.h"
#include "platform/kernel/host_options.h"

namespace iotest {

class DeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/platform-io-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    disc = base / "disc";
    ms = base / "ms";
    host = base / "host";
    for (auto& d : {disc, ms, host}) std::filesystem::create_directories(d);
    saved = platform::hostOptions();
    platform::hostOptions().disc = disc;
    platform::hostOptions().ms = ms;
    platform::hostOptions().host = host;
    platform::io::setDiscInserted(true);
    platform::io::setMemoryStickInserted(true);
  }

  void TearDown() override {
    platform::hostOptions() = saved;
    platform::io::setDiscInserted(true);
    platform::io::setMemoryStickInserted(true);
    std::filesystem::remove_all(base);
  }

  static void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The whole content of a console file read through the file services ("" when it cannot be opened).
  static std::string readConsole(const char* path) {
    SceUID fd = sceIoOpen(path, SCE_O_RDONLY, 0);
    if (fd < 0) return "<" + std::to_string(fd) + ">";
    std::string text;
    char buf[64];
    int n;
    while ((n = sceIoRead(fd, buf, sizeof buf)) > 0) text.append(buf, n);
    sceIoClose(fd);
    return text;
  }

  std::filesystem::path base, disc, ms, host;
  platform::HostOptions saved;
};

}  // namespace iotest
