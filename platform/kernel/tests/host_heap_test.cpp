// Where the kernel sets the host heap: host work (its calls, vertical-blank hooks, main-thread
// tasks, at-exit hooks) in the host scope, the game's code it calls (threads, interrupt handlers,
// callbacks) outside it. Whether an allocation then really avoids the engine's heap is tested
// with that heap, in engine/system/tests/heap_test.cpp.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "platform/kernel/display.h"
#include "platform/kernel/host_heap.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace k = platform::kernel;
using platform::hostHeap;
using platform::HostHeapScope;

TEST(HostHeap, ScopesNestAndBelongToTheirThread) {
  EXPECT_FALSE(hostHeap());
  {
    HostHeapScope host;
    EXPECT_TRUE(hostHeap());
    {
      HostHeapScope game(false);
      EXPECT_FALSE(hostHeap());
    }
    EXPECT_TRUE(hostHeap()) << "the outer scope is back";
    bool other = true;
    std::thread([&other] { other = hostHeap(); }).join();
    EXPECT_FALSE(other) << "another thread keeps its own state";
  }
  EXPECT_FALSE(hostHeap());
}

TEST(HostHeap, KernelRunsHostWorkOnTheHostHeapAndGameCodeOnItsOwn) {
  // What each kind of code saw, by name; a kind that never ran is missing.
  static std::map<std::string, bool> seen;
  seen.clear();
  k::runConsole([] {
    seen["game thread"] = hostHeap();
    k::addVblankHook([](int64_t) { seen["vertical-blank hook"] = hostHeap(); });
    k::runOnMainThread([] { seen["main-thread task"] = hostHeap(); });
    sceKernelRegisterSubIntrHandler(sce::kIntrVblank, 2, reinterpret_cast<void*>(+[](int, void*) {
                                      seen["interrupt handler"] = hostHeap();
                                      return 0;
                                    }),
                                    nullptr);
    sceKernelEnableSubIntr(sce::kIntrVblank, 2);
    SceUID cb = sceKernelCreateCallback(
        "cb",
        [](int, int, void*) {
          seen["callback"] = hostHeap();
          return 0;
        },
        nullptr);
    sceKernelNotifyCallback(cb, 1);
    sceKernelDelayThreadCB(1000);
    sceDisplayWaitVblankStart();
    sceDisplayWaitVblankStart();
    seen["game thread after its calls"] = hostHeap();
    return 0;
  });
  k::addAtExit([] { seen["at-exit hook"] = hostHeap(); });
  k::runExitHooks();
  const std::map<std::string, bool> expected{
      {"game thread", false},         {"game thread after its calls", false},
      {"interrupt handler", false},   {"callback", false},
      {"vertical-blank hook", true},  {"main-thread task", true},
      {"at-exit hook", true}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(hostHeap()) << "the booting thread leaves the run as it came";
}
