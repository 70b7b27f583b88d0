// The fixture of tests that run two installed modules against each other: each console a process
// of its own on loopback, both on one virtual clock and with a fixed real-time clock, so that a run
// repeats itself. The test's folder holds the consoles' Memory Sticks, logs and clock file, and is
// kept when the test fails.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace net_test {

class ConsolePairTest : public ::testing::Test {
 protected:
  explicit ConsolePairTest(const char* program) : program_(program) {}

  void SetUp() override {
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    dir_ = std::filesystem::temp_directory_path() / (suite + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    const int base = FreePortBase({0, 1, 2}, 2);
    ASSERT_GT(base, 0);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
    std::ofstream(dir_ / "settings.ini") << "clock = 2026-03-01 10:00:00\n";
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }
  // Console n (1 the host) with its input script and its Memory Stick "msN".
  std::unique_ptr<ConsoleProcess> Start(int n, const std::string& script) {
    return std::make_unique<ConsoleProcess>(program_, dir_, n, script, dir_ / ("ms" + std::to_string(n)),
                                            ClockGroup(dir_, 2));
  }

  std::filesystem::path dir_;

 private:
  const char* program_;
};

}  // namespace net_test
