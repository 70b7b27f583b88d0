// A disc in a temporary folder for tests that load package files through the engine's loader
// thread, and a runner that checks every scene object made is gone at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/scheduler.h"

class PackageFilesTest : public ::testing::Test {
 public:
  using Bytes = std::vector<std::uint8_t>;

 protected:

  void SetUp() override {
    char pattern[] = "/tmp/engine-package-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    std::filesystem::create_directories(base_ / "disc");
    saved_ = platform::hostOptions();
    platform::hostOptions().disc = base_ / "disc";
  }
  void TearDown() override {
    platform::hostOptions() = saved_;
    std::filesystem::remove_all(base_);
  }
  // Writes a file at the root of the disc ("disc0:/name").
  void Write(const char* name, const Bytes& data) {
    std::ofstream(base_ / "disc" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  // Runs the body as the console's main thread with the loader around it; every object the body
  // made must be gone from the registry by its end.
  void Run(const std::function<void()>& body) {
    platform::kernel::runConsole([&] {
      vlibLoaderStart();
      body();
      EXPECT_EQ(vlib::graphics::vlibObjMan().GetCount(), 0);
      vlib::graphics::vlibObjMan().Clear();
      vlibLoaderStop();
      return 0;
    });
  }

  std::filesystem::path base_;
  platform::HostOptions saved_;
};
