// Shared test helpers: a capture of the library's printed lines and a fixture that starts the
// library over the scripted platform.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/tonx/tests/fake_platform.h"
#include "sound/tonx/tonxsys.h"

inline std::vector<std::string>& capturedLines() {
  static std::vector<std::string> lines;
  return lines;
}

// Collects every printed line while it lives; restores the previous hook and flags after.
class LogCapture {
 public:
  LogCapture() : previous_(tonxSysSetPrintHook([](const char* text) { capturedLines().emplace_back(text); })) {
    capturedLines().clear();
  }
  ~LogCapture() { tonxSysSetPrintHook(previous_); }
  const std::vector<std::string>& lines() const { return capturedLines(); }
  bool contains(const std::string& part) const {
    for (const auto& line : capturedLines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  int count(const std::string& part) const {
    int n = 0;
    for (const auto& line : capturedLines()) n += line.find(part) != std::string::npos;
    return n;
  }
  void clear() { capturedLines().clear(); }

 private:
  tonxPrintHook previous_;
};

// The library started over a FakePlatform with the configuration `text`.
class TonxFixture : public ::testing::Test {
 protected:
  void start(const char* text) {
    previousPlatform_ = tonxSetPlatform(&platform);
    ASSERT_EQ(tonxSysInit(text), 1);
    started_ = true;
  }
  void TearDown() override {
    if (started_) tonxSysTerm();
    tonxSetPlatform(previousPlatform_);
    EXPECT_EQ(platform.blockedWaits, 0);
  }

  FakePlatform platform;
  LogCapture log;

 private:
  tonxPlatform* previousPlatform_ = nullptr;
  bool started_ = false;
};
