// Device folders under a fresh temporary directory, a console run around each test body, and
// records of the platform opens and reads the engine makes (the test executable wraps them).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/vlibfile.h"
#include "platform/io/io.h"
#include "platform/io/umd.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace iotest {

using Bytes = std::vector<uint8_t>;

extern std::vector<std::string> gOpens;  // paths given to sceIoOpen
extern std::vector<SceSize> gReads;      // sizes asked of sceIoRead
// Called inside every sceIoRead before the read itself, on the reading thread (empty: nothing).
extern std::function<void()> gDuringRead;

class IoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/engine-io-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    disc = base / "disc";
    ms = base / "ms";
    for (auto& d : {disc, ms, base / "host"}) std::filesystem::create_directories(d);
    saved = platform::hostOptions();
    platform::hostOptions().disc = disc;
    platform::hostOptions().ms = ms;
    platform::hostOptions().host = base / "host";
  }

  void TearDown() override {
    platform::hostOptions() = saved;
    std::filesystem::remove_all(base);
  }

  // Runs the body as the console's main thread with the loader started around it.
  void run(const std::function<void()>& body) {
    platform::kernel::runConsole([&] {
      vlibLoaderStart();
      gOpens.clear();
      gReads.clear();
      body();
      vlibLoaderStop();
      return 0;
    });
  }

  static void write(const std::filesystem::path& file, const Bytes& data) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }

  // Lets the loader thread work, then runs the upkeep, until the handle is no longer loading.
  static int32_t settle(vlibDataHandle h) {
    for (int i = 0; i < 1000 && vlibDataGetStatus(h) == 2; ++i) {
      sceKernelDelayThread(1000);
      vlibDataUpdate();
    }
    return vlibDataGetStatus(h);
  }

  static Bytes bytesOf(vlibDataHandle h) {
    int32_t size = 0;
    auto p = static_cast<const uint8_t*>(vlibDataGetPointer(h, &size));
    Bytes out = p ? Bytes(p, p + size) : Bytes{};
    if (p) vlibDataRelease(h);
    return out;
  }

  std::filesystem::path base, disc, ms;
  platform::HostOptions saved;
};

Bytes textBytes(size_t n, uint32_t seed);

}  // namespace iotest
