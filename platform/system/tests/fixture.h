// A Memory Stick folder, headless mode, an input script and default settings for one test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/io/io.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/input_script.h"
#include "platform/system/settings.h"
#include "platform/system/utility.h"

namespace systemtest {

class SystemFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/platform-system-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    ms = base / "ms";
    std::filesystem::create_directories(ms);
    saved = platform::hostOptions();
    platform::hostOptions().ms = ms;
    platform::hostOptions().headless = true;
    platform::io::setMemoryStickInserted(true);
    platform::system::setSettings(platform::system::defaultSettings());
    platform::input::script() = platform::input::InputScript();
  }

  void TearDown() override {
    endDialogs();
    platform::input::script() = platform::input::InputScript();
    platform::hostOptions() = saved;
    platform::io::setMemoryStickInserted(true);
    platform::system::setSettings(platform::system::defaultSettings());
    std::filesystem::remove_all(base);
  }

  // A dialog that a failed test left up is cancelled, so that the next test can start its own.
  void endDialogs() {
    script("answer savedata cancel\nanswer savedata-auto cancel\nanswer message back\nanswer netconf cancel\n"
           "answer gamesharing cancel\nanswer osk cancel\n");
    for (int frame = 0; frame < 100; ++frame) {
      sceUtilitySavedataUpdate(1), sceUtilitySavedataShutdownStart(), sceUtilitySavedataGetStatus();
      sceUtilityMsgDialogUpdate(1), sceUtilityMsgDialogShutdownStart(), sceUtilityMsgDialogGetStatus();
      sceUtilityNetconfUpdate(1), sceUtilityNetconfShutdownStart(), sceUtilityNetconfGetStatus();
      sceUtilityGameSharingUpdate(1), sceUtilityGameSharingShutdownStart(), sceUtilityGameSharingGetStatus();
      sceUtilityOskUpdate(1), sceUtilityOskShutdownStart(), sceUtilityOskGetStatus();
    }
  }

  void script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(platform::input::script().parse(text, &error)) << error;
  }

  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  std::filesystem::path base, ms;
  platform::HostOptions saved;
};

// Drives a dialog to its end as a game's frame loop does: Update while visible, ShutdownStart when
// finished, until the status is back to none. Returns the number of Update calls, or -1 when the
// dialog was still up after `limit` frames.
template <class Status, class Update, class Shutdown>
int driveDialog(Status status, Update update, Shutdown shutdown, int limit = 2000) {
  int updates = 0;
  for (int frame = 0; frame < limit; ++frame) {
    switch (status()) {
      case 0: return updates;
      case 2: update(1), ++updates; break;
      case 3: shutdown(); break;
      default: break;
    }
  }
  return -1;
}

}  // namespace systemtest
