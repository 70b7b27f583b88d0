// The power callback's dispatch by flags, and the exit callback that waits for the media lock.
#include "table/engine/app/callbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/input_script.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace {

using platform::kernel::runConsole;

struct Recorder : PowerCallback {
  void OnSuspend(int) override { calls += "S"; }
  void OnResume(int) override { calls += "R"; }
  std::string calls;
};

TEST(PowerCallback, FlagsChooseTheHook) {
  const struct {
    int flags;
    const char* calls;
  } cases[] = {{0x10000, "S"},         {0x10000 | 0x40000, "S"}, {0x20000, ""}, {0x20000 | 0x40000, ""},
               {0x40000, "R"},         {0x40000 | 0x80, "R"},    {0x80, ""},    {0, ""},
               {0x10000 | 0x20000, "S"}};
  for (const auto& c : cases) {
    std::string calls;
    runConsole([&] {
      Recorder r;
      PowerCallback::Callback(1, c.flags, &r);
      calls = r.calls;
      return 0;
    });
    EXPECT_EQ(calls, c.calls) << std::hex << c.flags;
  }
}

// The quit request arrives while another thread holds the media lock: the hook runs at once, the
// game ends only after the holder has given the lock back, and nothing runs after that.
TEST(ExitCallback, EndsTheGameOnlyAfterTheMediaLockIsReleased) {
  std::string error;
  ASSERT_TRUE(platform::input::script().parse("3 quit\n", &error)) << error;
  static std::vector<std::string> events;
  events.clear();
  struct Hooked : hxlib::HxExit {
    void OnExit() override { events.push_back("hook"); }
  };
  const int status = runConsole([&] {
    Hooked exitCallback;
    SceUID reader = sceKernelCreateThread(
        "Reader",
        [](SceSize, void*) {
          MediaIoLock lock;
          lock.Wait();
          events.push_back("read begins");
          sceKernelDelayThread(500000);  // a long read: half a second
          events.push_back("read ends");
          lock.Signal();
          sceKernelDelayThread(500000);
          events.push_back("reader goes on");
          return 0;
        },
        20, 0x4000, 0, nullptr);
    sceKernelStartThread(reader, 0, nullptr);
    sceKernelDelayThreadCB(2000000);  // the callback runs in this wait
    events.push_back("main goes on");
    return 7;
  });
  platform::input::script().parse("", &error);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"read begins", "hook", "read ends"}));
}

}  // namespace
