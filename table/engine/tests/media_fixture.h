// Device folders for a media test (disc tree, Memory Stick, host folder) and a clean record of the
// platform calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/input_script.h"
#include "table/engine/tests/platform_calls.h"

class MediaTest : public iotest::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    calls::recorded() = {};
  }
  void TearDown() override {
    std::string error;
    platform::input::script().parse("", &error);
    DeviceFixture::TearDown();
  }
  static void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    write(file, std::string(bytes.begin(), bytes.end()));
  }
  static void Script(const char* text) {
    std::string error;
    ASSERT_TRUE(platform::input::script().parse(text, &error)) << error;
  }
};
