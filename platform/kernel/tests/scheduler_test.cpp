// Scheduling, waits, callbacks, time-outs, virtual time and termination.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace k = platform::kernel;

namespace {

// A trace of events shared by the console threads of one test (only one of them runs at a time).
std::string gTrace;

// Creates and starts a thread, handing it arg as an argument block that holds just the pointer.
// sceKernelStartThread copies the block onto the new stack, so the local may go when this returns;
// what arg points to must outlive the thread. If priority is better (a smaller number) than the
// caller's, the thread runs before this returns. The checks are EXPECT because ASSERT cannot be
// used in a function that returns a value.
SceUID startThread(const char* name, int priority, SceKernelThreadEntry entry, void* arg = nullptr) {
  SceUID id = sceKernelCreateThread(name, entry, priority, 0x4000, 0, nullptr);
  EXPECT_GT(id, 0);
  void* argBlock = arg;
  EXPECT_EQ(sceKernelStartThread(id, sizeof argBlock, &argBlock), 0);
  return id;
}

// Reads back the pointer that startThread packed into the argument block.
void* argOf(void* argp) { return *static_cast<void**>(argp); }

}  // namespace

TEST(Scheduler, SignalToBetterThreadRunsItBeforeTheSignallerContinues) {
  static SceUID sema;
  gTrace.clear();
  int r = k::runConsole(
      [] {
        sema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
        // At priority 20 against 40 the thread runs at once, writes w and blocks on the empty
        // semaphore before startThread returns.
        startThread("better", 20, [](SceSize, void*) {
          gTrace += "w";
          sceKernelWaitSema(sema, 1, nullptr);
          gTrace += "B";
          return 0;
        });
        gTrace += "s";  // the better thread ran at its start and now waits
        // The signal hands over to the better thread inside the call, so B comes before S.
        sceKernelSignalSema(sema, 1);
        gTrace += "S";
        return 0;
      },
      40);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(gTrace, "wsBS");
}

TEST(Scheduler, WorseThreadWaitsUntilTheRunningOneBlocks) {
  gTrace.clear();
  k::runConsole(
      [] {
        // Priority 60 is worse than the main thread's 40, so starting it only makes it ready.
        startThread("worse", 60, [](SceSize, void*) {
          gTrace += "W";
          return 0;
        });
        gTrace += "a";
        sceKernelGetSystemTimeLow();  // a platform call is no reason to give way to a worse thread
        gTrace += "b";
        sceKernelDelayThread(100);  // blocking is
        gTrace += "c";
        return 0;
      },
      40);
  EXPECT_EQ(gTrace, "abWc");
}

TEST(Scheduler, EqualPrioritiesRotateOnDelayAndOnYield) {
  gTrace.clear();
  k::runConsole(
      [] {
        // The tag travels as the pointer value itself. Thread a gives way by a delay of 0 and
        // thread b by rotating the queue of its own priority (0 stands for the caller's), so the
        // trace alternates only if both put the caller behind its peer.
        auto worker = [](SceSize, void* argp) {
          char tag = static_cast<char>(reinterpret_cast<intptr_t>(argOf(argp)));
          for (int i = 0; i < 3; ++i) {
            gTrace += tag;
            if (tag == 'a')
              sceKernelDelayThread(0);
            else
              sceKernelRotateThreadReadyQueue(0);
          }
          return 0;
        };
        SceUID a = startThread("a", 50, worker, reinterpret_cast<void*>('a'));
        SceUID b = startThread("b", 50, worker, reinterpret_cast<void*>('b'));
        // The main thread is better than both workers, so they run only once it blocks here.
        sceKernelWaitThreadEnd(a, nullptr);
        sceKernelWaitThreadEnd(b, nullptr);
        return 0;
      },
      40);
  EXPECT_EQ(gTrace, "ababab");
}

TEST(Scheduler, CallbackWaitsRunNotifiedCallbacksAndPlainWaitsDoNot) {
  static int calls;
  static int lastCount, lastArg;
  calls = 0;
  k::runConsole([] {
    SceUID cb = sceKernelCreateCallback(
        "cb",
        [](int count, int arg, void*) {
          ++calls;
          lastCount = count;
          lastArg = arg;
          return 0;
        },
        nullptr);
    sceKernelNotifyCallback(cb, 5);
    // Two notifications before the callback runs become one call, with count 2 and the argument of
    // the latest, 9.
    sceKernelNotifyCallback(cb, 9);
    sceKernelDelayThread(1000);
    EXPECT_EQ(calls, 0) << "a plain delay runs no callback";
    sceKernelDelayThreadCB(1000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastCount, 2);
    EXPECT_EQ(lastArg, 9);
    // A notification that arrives while the owner waits with callbacks runs at once; the wait goes on.
    static SceUID target;
    target = cb;
    // The better notifier starts its delay at once and notifies 500 microseconds later, in the
    // middle of the main thread's wait of 2000.
    startThread("notifier", 20, [](SceSize, void*) {
      sceKernelDelayThread(500);
      sceKernelNotifyCallback(target, 1);
      return 0;
    });
    uint32_t before = sceKernelGetSystemTimeLow();
    sceKernelDelayThreadCB(2000);
    EXPECT_EQ(calls, 2);
    EXPECT_GE(sceKernelGetSystemTimeLow() - before, 2000u) << "the delay still lasts its time";
    // No notification is pending any more, so the check runs nothing and returns 0.
    EXPECT_EQ(sceKernelCheckCallback(), 0);
    return 0;
  });
}

TEST(Scheduler, CallbackReturningNonZeroIsDeleted) {
  k::runConsole([] {
    SceUID cb = sceKernelCreateCallback("once", [](int, int, void*) { return 1; }, nullptr);
    sceKernelNotifyCallback(cb, 0);
    // The check reports that a callback ran. Its return value of 1 then deletes it, so the next
    // notification finds no such id.
    EXPECT_EQ(sceKernelCheckCallback(), 1);
    EXPECT_EQ(sceKernelNotifyCallback(cb, 0), sce::kErrorUnknownCallbackId);
    return 0;
  });
}

TEST(Scheduler, TimeOutsFollowTheVirtualClock) {
  k::runConsole([] {
    SceUID sema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
    SceUInt timeout = 2500;
    int64_t start = k::now();
    EXPECT_EQ(sceKernelWaitSema(sema, 1, &timeout), sce::kErrorWaitTimeout);
    int64_t waited = k::now() - start;
    EXPECT_GE(waited, 2500);
    // The upper bound leaves 10 microseconds for the calls themselves; a wait that ran on to the
    // next vertical blank would miss it by far.
    EXPECT_LT(waited, 2510);
    EXPECT_EQ(timeout, 0u);

    SceUID flag = sceKernelCreateEventFlag("f", 0, 0x1, nullptr);
    SceUInt bits = 0;
    // 40000 microseconds span two vertical blanks, so the wait has to last through other clock
    // events. Bit 0x1 is set but 0x6 is asked for, so it cannot be satisfied.
    timeout = 40000;
    start = k::now();
    EXPECT_EQ(sceKernelWaitEventFlag(flag, 0x6, sce::kEventWaitAnd, &bits, &timeout), sce::kErrorWaitTimeout);
    EXPECT_GE(k::now() - start, 40000);
    EXPECT_EQ(bits, 0x1u) << "the pattern at the time-out";

    // A signal before the time-out ends the wait with the time left written back.
    static SceUID s2;
    s2 = sema;
    startThread("signaller", 50, [](SceSize, void*) {
      sceKernelDelayThread(1000);
      sceKernelSignalSema(s2, 1);
      return 0;
    });
    timeout = 5000;
    EXPECT_EQ(sceKernelWaitSema(sema, 1, &timeout), 0);
    // The signal comes about 1000 microseconds into the wait of 5000, so close to 4000 are left.
    EXPECT_GE(timeout, 3900u);
    EXPECT_LE(timeout, 4000u);
    return 0;
  });
}

TEST(Scheduler, EventFlagModes) {
  k::runConsole([] {
    SceUID flag = sceKernelCreateEventFlag("f", sce::kEventFlagAttrWaitMultiple, 0x0, nullptr);
    SceUInt bits = 0;
    sceKernelSetEventFlag(flag, 0x5);
    // The pattern 0x5 holds only bit 0x1 of the two asked for, which is too little for an AND
    // test.
    EXPECT_EQ(sceKernelPollEventFlag(flag, 0x3, sce::kEventWaitAnd, &bits), sce::kErrorEventFlagCondition);
    EXPECT_EQ(sceKernelPollEventFlag(flag, 0x3, sce::kEventWaitOr | sce::kEventWaitClearPattern, &bits), 0);
    // bits receives the pattern as it was before clearing. Only the asked bits are then cleared:
    // 0x5 without 0x3 leaves 0x4.
    EXPECT_EQ(bits, 0x5u);
    SceKernelEventFlagInfo info{};
    info.size = sizeof info;
    sceKernelReferEventFlagStatus(flag, &info);
    EXPECT_EQ(info.currentPattern, 0x4u);
    sceKernelClearEventFlag(flag, ~0x4u);  // keeps only the given bits
    sceKernelReferEventFlagStatus(flag, &info);
    EXPECT_EQ(info.currentPattern, 0x0u);

    static SceUID f;
    f = flag;
    // The first set gives 0x1, which does not yet satisfy the AND wait for 0x3; the second
    // completes it. The waiter gets 0x3, and kEventWaitClearAll leaves the flag at 0.
    startThread("setter", 50, [](SceSize, void*) {
      sceKernelSetEventFlag(f, 0x1);
      sceKernelSetEventFlag(f, 0x2);
      return 0;
    });
    EXPECT_EQ(sceKernelWaitEventFlag(flag, 0x3, sce::kEventWaitAnd | sce::kEventWaitClearAll, &bits, nullptr), 0);
    EXPECT_EQ(bits, 0x3u);
    sceKernelReferEventFlagStatus(flag, &info);
    EXPECT_EQ(info.currentPattern, 0u);
    // Asking for no bits at all is an error, not a condition that holds trivially.
    EXPECT_EQ(sceKernelPollEventFlag(flag, 0, 0, &bits), sce::kErrorEventFlagIllegalPattern);
    return 0;
  });
}

TEST(Scheduler, SemaphoreCountsAndErrors) {
  k::runConsole([] {
    SceUID s = sceKernelCreateSema("s", 0, 1, 2, nullptr);
    EXPECT_EQ(sceKernelPollSema(s, 1), 0);
    EXPECT_EQ(sceKernelPollSema(s, 1), sce::kErrorSemaZero);
    // The count is 0 and the maximum 2, so adding 3 would go over it.
    EXPECT_EQ(sceKernelSignalSema(s, 3), sce::kErrorSemaOverflow);
    // A request above the maximum could never be met, so it is refused instead of blocking for
    // good.
    EXPECT_EQ(sceKernelWaitSema(s, 3, nullptr), sce::kErrorIllegalCount);
    EXPECT_EQ(sceKernelCreateSema("bad", 0, 3, 2, nullptr), sce::kErrorIllegalCount);
    EXPECT_EQ(sceKernelDeleteSema(s), 0);
    EXPECT_EQ(sceKernelSignalSema(s, 1), sce::kErrorUnknownSemaId);
    return 0;
  });
}

// Waiters asking different counts: a first-come-first-served semaphore serves no one behind a
// head it cannot satisfy; a priority-ordered one serves the best priority first and passes over a
// waiter it cannot satisfy.
TEST(Scheduler, SemaphoreServiceOrder) {
  struct Waiter { char tag; int priority; int need; };
  struct Case {
    const char* what;
    SceUInt attr;
    std::vector<Waiter> arrivals;                   // in the order they start waiting
    std::vector<std::pair<int, std::string>> steps;  // a signal and the trace after it
  };
  // The entries are plain functions without captures, so the case and the semaphore reach them
  // through statics. Each case outlives its run.
  static const Case* current;
  static SceUID sema;
  // In the FIFO case a signal of 1 serves no one, because a heads the queue and needs 3; two more
  // serve a, and one more serves b. In the second case b is best but needs 3, so the first signal
  // goes to a. In the third, 3 go to b, and then a (55) comes before c (60).
  const Case cases[] = {
      {"FIFO, head needs more", 0, {{'a', 55, 3}, {'b', 50, 1}}, {{1, ""}, {2, "a"}, {1, "ab"}}},
      {"priority, best needs more", sce::kAttrThreadPriority, {{'a', 55, 1}, {'b', 50, 3}},
       {{1, "a"}, {3, "ab"}}},
      {"priority, best served first", sce::kAttrThreadPriority, {{'a', 55, 1}, {'b', 50, 3}, {'c', 60, 1}},
       {{3, "b"}, {1, "ba"}, {1, "bac"}}},
  };
  for (const Case& c : cases) {
    current = &c;
    gTrace.clear();
    k::runConsole(
        [] {
          sema = sceKernelCreateSema("s", current->attr, 0, 5, nullptr);
          for (const Waiter& w : current->arrivals) {
            startThread("waiter", w.priority, [](SceSize, void* argp) {
              // Points into the arrivals of the case, which stay in place for the whole run.
              const Waiter* me = static_cast<const Waiter*>(argOf(argp));
              sceKernelWaitSema(sema, me->need, nullptr);
              gTrace += me->tag;
              return 0;
            }, const_cast<Waiter*>(&w));
            // The waiters are worse than the main thread at 40, so each needs this pause to join
            // the queue before the next one is started.
            sceKernelDelayThread(100);  // it runs and starts waiting
          }
          for (const auto& [signal, trace] : current->steps) {
            sceKernelSignalSema(sema, signal);
            // Gives the waiters just served their turn to add their tags to the trace.
            sceKernelDelayThread(100);
            EXPECT_EQ(gTrace, trace) << current->what << ", after signalling " << signal;
          }
          return 0;
        },
        40);
  }
}

// A thread preempted by a better one goes back to the head of its priority, ahead of a thread of
// the same priority that was ready before it.
TEST(Scheduler, APreemptedThreadKeepsTheHeadOfItsPriority) {
  static SceUID sema;
  gTrace.clear();
  k::runConsole(
      [] {
        sema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
        // Starts at the main thread's own priority, so it is ready but does not run until the main
        // thread blocks.
        startThread("peer", 50, [](SceSize, void*) {
          gTrace += "Y";
          return 0;
        });
        startThread("better", 20, [](SceSize, void*) {
          sceKernelWaitSema(sema, 1, nullptr);
          gTrace += "Z";
          return 0;
        });
        gTrace += "x";
        // Wakes the better thread, which preempts the main thread. Back at the head of priority
        // 50, the main thread writes X before the peer gets to write Y in the delay below.
        sceKernelSignalSema(sema, 1);
        gTrace += "X";
        sceKernelDelayThread(100);
        return 0;
      },
      50);
  EXPECT_EQ(gTrace, "xZXY");
}

TEST(Scheduler, DeletingASemaphoreReleasesItsWaiters) {
  static int result;
  k::runConsole([] {
    static SceUID s;
    s = sceKernelCreateSema("s", 0, 0, 1, nullptr);
    SceUID t = startThread("waiter", 20, [](SceSize, void*) {
      result = sceKernelWaitSema(s, 1, nullptr);
      return 0;
    });
    // The waiter at priority 20 has been blocked since startThread returned; the delete ends its
    // wait with an error instead of leaving it stuck.
    sceKernelDeleteSema(s);
    sceKernelWaitThreadEnd(t, nullptr);
    return 0;
  });
  EXPECT_EQ(result, sce::kErrorWaitDelete);
}

TEST(Scheduler, HeadlessVblanksAdvanceVirtualTimeFast) {
  auto wall = std::chrono::steady_clock::now();
  static int64_t clockUs, vcount;
  k::runConsole([] {
    for (int i = 0; i < 600; ++i) sceDisplayWaitVblankStart();
    clockUs = k::now();
    vcount = sceDisplayGetVcount();
    return 0;
  });
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  EXPECT_EQ(vcount, 600);
  // 600 blanks at 59.94 Hz take about 10.01 seconds of console time, while the host may spend less
  // than 5.
  EXPECT_NEAR(clockUs / 1e6, 600 / 59.94, 0.001);
  EXPECT_LT(seconds, 5.0);
}

TEST(Scheduler, VblankCountersAndHcount) {
  k::runConsole([] {
    EXPECT_EQ(sceDisplayGetVcount(), 0);
    sceKernelDelayThread(25000);  // 1.5 frames
    EXPECT_EQ(sceDisplayGetVcount(), 1);
    int line = sceDisplayGetCurrentHcount();
    EXPECT_GT(line, 140);
    EXPECT_LT(line, 146);
    // One whole frame of 286 lines lies behind, plus the lines of the current one.
    EXPECT_NEAR(sceDisplayGetAccumulatedHcount(), 286 + line, 1);
    // Outside the vertical blank the call waits for the next one. The second call below comes
    // while that blank still lasts, so it returns at once and the count stays at 2.
    EXPECT_EQ(sceDisplayWaitVblank(), 0);
    EXPECT_EQ(sceDisplayGetVcount(), 2);
    EXPECT_EQ(sceDisplayIsVblank(), 1);
    EXPECT_EQ(sceDisplayWaitVblank(), 0) << "already in the vertical blank";
    EXPECT_EQ(sceDisplayGetVcount(), 2);
    return 0;
  });
}

TEST(Scheduler, VblankHookAndSubInterruptRunEachVblank) {
  static int hookCalls, handlerCalls;
  hookCalls = handlerCalls = 0;
  k::runConsole([] {
    k::addVblankHook([](int64_t) { ++hookCalls; });
    // The unary plus turns the lambda into a function pointer, which the cast to void* needs.
    sceKernelRegisterSubIntrHandler(sce::kIntrVblank, 3, reinterpret_cast<void*>(+[](int, void*) {
                                      ++handlerCalls;
                                      return 0;
                                    }),
                                    nullptr);
    sceDisplayWaitVblankStart();
    EXPECT_EQ(handlerCalls, 0) << "not enabled yet";
    sceKernelEnableSubIntr(sce::kIntrVblank, 3);
    for (int i = 0; i < 5; ++i) sceDisplayWaitVblankStart();
    // Slot 3 already has a handler, and a second registration is refused instead of replacing it.
    EXPECT_EQ(sceKernelRegisterSubIntrHandler(sce::kIntrVblank, 3, reinterpret_cast<void*>(+[](int, void*) { return 0; }), nullptr),
              sce::kErrorFoundHandler);
    return 0;
  });
  // The hook saw all six blanks; the handler missed the first, which came before it was enabled.
  EXPECT_EQ(hookCalls, 6);
  EXPECT_EQ(handlerCalls, 5);
  // The hook added during the run is gone with it.
  k::runConsole([] {
    sceDisplayWaitVblankStart();
    return 0;
  });
  EXPECT_EQ(hookCalls, 6);
}

namespace {

// Holds a semaphore for its lifetime, as a scoped lock in the system's code does.
struct SemaGuard {
  SceUID id;
  explicit SemaGuard(SceUID s) : id(s) { sceKernelWaitSema(id, 1, nullptr); }
  // Runs only if ending the thread unwinds its stack, which is what the terminate test relies on.
  ~SemaGuard() { sceKernelSignalSema(id, 1); }
};

SceUID gLock;
int gVictimSteps;

}  // namespace

// The victim takes the lock through a guard and then loops for ever, so only an unwind by
// sceKernelTerminateThread can run the guard's destructor and give the semaphore back. The main
// thread proves this by polling the lock before and after.
TEST(Scheduler, TerminateUnwindsTheVictimAndReleasesWhatItHeld) {
  gVictimSteps = 0;
  k::runConsole([] {
    gLock = sceKernelCreateSema("lock", 0, 1, 1, nullptr);
    SceUID victim = startThread("victim", 30, [](SceSize, void*) {
      SemaGuard guard(gLock);
      for (;;) {
        ++gVictimSteps;
        sceKernelDelayThread(1000);
      }
      return 0;
    });
    // The victim steps at about 0, 1000 and 2000 microseconds and is inside its next delay when it
    // is terminated.
    sceKernelDelayThread(2500);
    int steps = gVictimSteps;
    EXPECT_GE(steps, 2);
    EXPECT_EQ(sceKernelPollSema(gLock, 1), sce::kErrorSemaZero);
    EXPECT_EQ(sceKernelTerminateThread(victim), 0);
    // This poll follows directly, so the unwind must be complete when sceKernelTerminateThread
    // returns. The poll also takes the count, which is signalled back further down.
    EXPECT_EQ(sceKernelPollSema(gLock, 1), 0) << "the victim's guard gave the semaphore back";
    sceKernelDelayThread(10000);
    EXPECT_EQ(gVictimSteps, steps) << "a terminated thread does not run again";
    SceKernelThreadInfo info{};
    info.size = sizeof info;
    EXPECT_EQ(sceKernelReferThreadStatus(victim, &info), 0);
    // Termination keeps the thread object and its id; the call that also deletes removes them.
    EXPECT_EQ(info.status, sce::kThreadStatusDormant);
    // It can be started again, and deleted.
    EXPECT_EQ(sceKernelSignalSema(gLock, 1), 0);
    EXPECT_EQ(sceKernelTerminateDeleteThread(victim), 0);
    EXPECT_EQ(sceKernelReferThreadStatus(victim, &info), sce::kErrorUnknownThreadId);
    return 0;
  });
}

TEST(Scheduler, SuspendedThreadStopsUntilResumed) {
  gTrace.clear();
  k::runConsole([] {
    SceUID t = startThread("worker", 30, [](SceSize, void*) {
      for (int i = 0; i < 4; ++i) {
        gTrace += 'w';
        sceKernelDelayThread(1000);
      }
      return 0;
    });
    sceKernelDelayThread(1500);  // worker ran twice
    // At 1500 the worker is in its second delay, due at 2000. That time passes while it is
    // suspended, but it may not run until it is resumed, so both remaining steps come after R.
    sceKernelSuspendThread(t);
    gTrace += 'S';
    sceKernelDelayThread(5000);
    gTrace += 'R';
    sceKernelResumeThread(t);
    sceKernelWaitThreadEnd(t, nullptr);
    return 0;
  });
  EXPECT_EQ(gTrace, "wwSRww");
}

TEST(Scheduler, ExitThreadStatusAndSleepWakeup) {
  k::runConsole([] {
    SceUID t = startThread("exiter", 30, [](SceSize, void*) {
      sceKernelSleepThread();
      sceKernelExitThread(42);
      return 0;
    });
    SceUInt timeout = 1000;
    // The thread is asleep, so the wait runs out; this does not disturb the thread, and it can be
    // waited for again.
    EXPECT_EQ(sceKernelWaitThreadEnd(t, &timeout), sce::kErrorWaitTimeout);
    sceKernelWakeupThread(t);
    // The wait returns the value given to sceKernelExitThread, not the 0 after it.
    EXPECT_EQ(sceKernelWaitThreadEnd(t, nullptr), 42);
    // A wake-up that comes before the sleep is kept.
    static SceUID self;
    self = sceKernelGetThreadId();
    // The waker at priority 20 runs inside startThread, before the sleep below. If its wake-up
    // were lost, the main thread would sleep for good.
    startThread("waker", 20, [](SceSize, void*) { return sceKernelWakeupThread(self); });
    EXPECT_EQ(sceKernelSleepThread(), 0);
    return 0;
  });
}

TEST(Scheduler, StartThreadCopiesTheArgumentBlockOntoTheNewStack) {
  static char seen[16];
  static uint32_t argAddress, stackLow, stackHigh;
  k::runConsole([] {
    char block[] = "HELLO";
    SceUID t = sceKernelCreateThread("args", [](SceSize size, void* argp) {
      // size is 6, the five letters and the closing zero, so seen ends up as a proper string.
      std::memcpy(seen, argp, size);
      argAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argp));
      SceKernelThreadInfo info{};
      info.size = sizeof info;
      // The id 0 stands for the calling thread.
      sceKernelReferThreadStatus(0, &info);
      stackLow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(info.stack));
      stackHigh = stackLow + info.stackSize;
      return 0;
    }, 30, 0x1000, 0, nullptr);
    sceKernelStartThread(t, sizeof block, block);
    block[0] = 'X';  // the copy is the thread's own
    sceKernelWaitThreadEnd(t, nullptr);
    return 0;
  });
  EXPECT_STREQ(seen, "HELLO");
  // The argument block has to lie between the two ends of the thread's own stack. The addresses
  // were cut to 32 bits without loss, as the last check shows for the top of the stack.
  EXPECT_GE(argAddress, stackLow);
  EXPECT_LT(argAddress, stackHigh);
  EXPECT_LT(stackHigh, 0x10000000u);
}

TEST(Scheduler, ExitGameAndFrameLimitEndTheRun) {
  gTrace.clear();
  int r = k::runConsole([]() -> int {
    startThread("other", 50, [](SceSize, void*) {
      sceKernelSleepThread();
      gTrace += "never";
      return 0;
    });
    sceKernelDelayThread(10);
    // Does not return, which is why the lambda has no return statement and spells out its type.
    // The run ends with 0, and the sleeping thread never goes on past its sleep.
    sceKernelExitGame();
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(gTrace, "");

  k::RunOptions options;
  options.frames = 30;
  static int frames;
  frames = 0;
  r = k::runConsole(
      [] {
        for (;;) {
          sceDisplayWaitVblankStartCB();
          ++frames;
        }
        return 5;
      },
      options);
  EXPECT_EQ(r, 0);
  // The loop wakes after blanks 1 to 29, and the limit takes effect at the 30th before it can wake
  // again.
  EXPECT_EQ(frames, 29) << "the run ends at the 30th vertical blank";
}

TEST(Scheduler, ExternalWaitLetsOthersRunAndTimeFollowsRealTime) {
  gTrace.clear();
  // Atomic because, during the external wait, the main thread polls it while the helper is running
  // on another host thread.
  static std::atomic<bool> helperRan;
  static int64_t clockDuring;
  static double realDuring;
  helperRan = false;
  k::runConsole([] {
    SceUID t = startThread("helper", 60, [](SceSize, void*) {
      gTrace += 'h';
      helperRan = true;
      return 0;
    });
    int64_t before = k::now();
    auto realBefore = std::chrono::steady_clock::now();
    {
      // Gives up the main thread's turn for as long as the object lives. Without it the loop below
      // would keep the turn, and the worse helper that must set the flag would never run.
      k::ExternalWait wait;
      while (!helperRan) std::this_thread::yield();  // a host call that blocks until the helper ran
    }
    realDuring = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - realBefore).count();
    clockDuring = k::now() - before;
    gTrace += 'm';
    sceKernelWaitThreadEnd(t, nullptr);
    return 0;
  });
  EXPECT_EQ(gTrace, "hm") << "the worse thread ran while the better one waited on the host";
  // The margin of 100 microseconds covers the two clocks being read one after the other.
  EXPECT_LE(clockDuring, realDuring + 100) << "no virtual jump to the next vertical blank during a host wait";
}

// Lets a host thread, outside the scheduler, end a console thread's wait. The queue and the worker
// belong to the test function, so both outlive the run, and the worker is joined only after it.
TEST(Scheduler, WaitQueueWokenFromAHostThread) {
  static std::atomic<bool> done, waiting;
  static k::WaitQueue* queue;
  static int result, timeoutResult;
  static int64_t waited;
  done = waiting = false;
  k::WaitQueue q;
  queue = &q;
  std::thread worker;
  static std::thread* workerPtr;
  workerPtr = &worker;
  k::runConsole([] {
    // The condition never holds and no one wakes the queue, so this wait ends by its time-out of
    // 700 microseconds.
    timeoutResult = queue->wait([] { return false; }, 700);
    // Created before the worker starts, so there is no moment in which the scheduler sees all
    // threads idle and jumps the clock to the time-out of 1000. For the same reason the worker
    // deletes it only after wakeAll.
    auto* work = new k::HostWork;  // the worker's job: virtual time waits for it
    *workerPtr = std::thread([work] {
      while (!waiting) std::this_thread::yield();
      done = true;
      queue->wakeAll();
      delete work;
    });
    int64_t before = k::now();
    result = queue->wait(
        [] {
          // Tells the worker that the wait has begun. Since the test runs under the kernel's lock,
          // a wake-up cannot slip in between the test and the blocking and get lost.
          waiting = true;  // tested under the kernel's lock just before the thread blocks
          return done.load();
        },
        1000);
    waited = k::now() - before;
    return 0;
  });
  worker.join();
  EXPECT_EQ(timeoutResult, sce::kErrorWaitTimeout);
  EXPECT_EQ(result, 0);
  EXPECT_LT(waited, 10) << "host work costs no virtual time";
}

TEST(Scheduler, RunsAreIndependent) {
  static SceUID firstSema;
  k::runConsole([] {
    firstSema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
    // Moves the clock well on and past two vertical blanks, so that anything carried over would
    // show in the second run.
    sceKernelDelayThread(50000);
    return 0;
  });
  k::runConsole([] {
    EXPECT_EQ(sceKernelSignalSema(firstSema, 1), sce::kErrorUnknownSemaId);
    EXPECT_LT(k::now(), 100) << "the clock starts again";
    EXPECT_EQ(sceDisplayGetVcount(), 0);
    return 0;
  });
}

TEST(Scheduler, BlockingCallsOutsideARunUseRealTime) {
  SceUID s = sceKernelCreateSema("static", 0, 1, 1, nullptr);  // as a static constructor would
  EXPECT_EQ(sceKernelWaitSema(s, 1, nullptr), 0);
  SceUInt timeout = 1000;
  // The count was used up by the wait before, and outside a run no other console thread can supply
  // one, so this waits until the time-out ends.
  EXPECT_EQ(sceKernelWaitSema(s, 1, &timeout), sce::kErrorWaitTimeout);
  EXPECT_EQ(sceKernelSignalSema(s, 1), 0);
  // A console thread can use an object made outside the run.
  static SceUID shared;
  shared = s;
  k::runConsole([] { return sceKernelPollSema(shared, 1); });
  // An object made outside a run survives the run and is deleted by hand, unlike one made inside,
  // whose id is unknown afterwards.
  EXPECT_EQ(sceKernelDeleteSema(s), 0);
}

TEST(Scheduler, DisabledInterruptsHoldThreadSwitchesUntilEnabled) {
  gTrace.clear();
  k::runConsole(
      [] {
        static SceUID s;
        s = sceKernelCreateSema("s", 0, 0, 1, nullptr);
        startThread("better", 20, [](SceSize, void*) {
          sceKernelWaitSema(s, 1, nullptr);
          gTrace += 'B';
          return 0;
        });
        // From here until the matching resume, a signal makes the better thread ready but does not
        // switch to it. The state is kept to be handed back.
        int state = sceKernelCpuSuspendIntr();
        sceKernelSignalSema(s, 1);
        gTrace += 'a';
        // The switch that was held back happens inside this call, so B falls between a and b.
        sceKernelCpuResumeIntr(state);
        gTrace += 'b';
        return 0;
      },
      40);
  EXPECT_EQ(gTrace, "aBb");
}

TEST(Scheduler, MessageBoxesKeepOrderAndWakeReceivers) {
  // The packet header comes first, so the pointer that the box hands back can be cast to the whole
  // message. The box is never told a size, so the sender has to keep the message in place until it
  // is received; statics do that here.
  struct Message {
    SceKernelMsgPacket header;
    int value;
  };
  static Message first{{}, 1}, second{{}, 2}, third{{}, 3};
  static SceUID box;
  static int received;
  k::runConsole([] {
    box = sceKernelCreateMbx("box", 0, nullptr);
    void* m = nullptr;
    EXPECT_EQ(sceKernelPollMbx(box, &m), sce::kErrorMessageBoxNoMessage);
    sceKernelSendMbx(box, &first);
    sceKernelSendMbx(box, &second);
    EXPECT_EQ(sceKernelReceiveMbx(box, &m, nullptr), 0);
    EXPECT_EQ(static_cast<Message*>(m)->value, 1);
    EXPECT_EQ(sceKernelPollMbx(box, &m), 0);
    EXPECT_EQ(static_cast<Message*>(m)->value, 2);
    SceUID t = startThread("receiver", 20, [](SceSize, void*) {
      void* got = nullptr;
      sceKernelReceiveMbx(box, &got, nullptr);
      received = static_cast<Message*>(got)->value;
      return 0;
    });
    sceKernelSendMbx(box, &third);
    // The receiver was already waiting at priority 20, so it has stored the value before
    // sceKernelSendMbx returns.
    EXPECT_EQ(received, 3) << "the better receiver ran at once";
    sceKernelWaitThreadEnd(t, nullptr);
    return 0;
  });
}

TEST(Scheduler, MainThreadTasksRunOnTheBootingThread) {
  static std::thread::id ranOn;
  ranOn = {};
  k::runConsole([] {
    // Only queues the task. The main console thread has to block before the thread that called
    // runConsole can pick it up.
    k::runOnMainThread([] { ranOn = std::this_thread::get_id(); });
    sceDisplayWaitVblankStart();  // the booting thread is free while every console thread waits
    EXPECT_NE(ranOn, std::thread::id{}) << "ran before the vertical blank came";
    return 0;
  });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

namespace {

// Signals a semaphore when it goes out of scope, waking a better thread inside the destructor.
struct SignalOnExit {
  SceUID id;
  // A destructor is noexcept by default, so an unwind that tried to leave it would end the whole
  // process.
  ~SignalOnExit() { sceKernelSignalSema(id, 1); }
};

}  // namespace

// The signal from the destructor wakes the main thread at priority 20, which terminates the victim
// at that very point. The victim may finish the destructor and goes on as far as its next kernel
// call, the delay, where it stops. This gives m, d, t and never X.
TEST(Scheduler, ThreadTerminatedInsideADestructorsCallStopsAtItsNextCall) {
  gTrace.clear();
  k::runConsole(
      [] {
        static SceUID s;
        s = sceKernelCreateSema("s", 0, 0, 1, nullptr);
        SceUID victim = startThread("victim", 30, [](SceSize, void*) {
          { SignalOnExit guard{s}; }  // the better main thread runs inside this destructor's call
          gTrace += 'd';
          sceKernelDelayThread(10);
          gTrace += 'X';
          return 0;
        });
        sceKernelWaitSema(s, 1, nullptr);
        gTrace += 'm';
        // Returns only after the victim has stopped, which is why d comes before t.
        EXPECT_EQ(sceKernelTerminateThread(victim), 0);
        gTrace += 't';
        return 0;
      },
      20);
  EXPECT_EQ(gTrace, "mdt");
}

TEST(Scheduler, HeadlessRunsAreDeterministic) {
  auto scenario = [] {
    static std::string trace;
    trace.clear();
    k::runConsole([] {
      static SceUID s;
      // The maximum of 15 equals three workers times five signals, so no signal can overflow even
      // if none has been taken yet.
      s = sceKernelCreateSema("s", 0, 0, 15, nullptr);
      auto worker = [](SceSize, void* argp) {
        intptr_t n = reinterpret_cast<intptr_t>(argOf(argp));
        for (int i = 0; i < 5; ++i) {
          // Worker 1 waits 700, 800 and so on up to 1100 microseconds, the others in steps from
          // 1400 and 2100. The trace records the clock at each wake-up, so a shift of a single
          // microsecond shows.
          sceKernelDelayThread(static_cast<SceUInt>(700 * n + 100 * i));
          trace += std::to_string(n) + "@" + std::to_string(k::now()) + " ";
          sceKernelSignalSema(s, 1);
        }
        return 0;
      };
      for (intptr_t n = 1; n <= 3; ++n) startThread("w", 30 + static_cast<int>(n), worker, reinterpret_cast<void*>(n));
      // Takes one count for each of the 15 signals, so the loop ends when the workers are done.
      for (int i = 0; i < 15; ++i) {
        sceKernelWaitSemaCB(s, 1, nullptr);
        sceDisplayWaitVblankStart();
        trace += "v" + std::to_string(sceDisplayGetVcount()) + " ";
      }
      return 0;
    });
    return trace;
  };
  std::string first = scenario();
  // The same scenario runs a second time in this process and must give the same text, times and
  // order included.
  EXPECT_EQ(first, scenario());
  EXPECT_FALSE(first.empty());
}

TEST(Scheduler, RealTimeClockFollowsTheHostClock) {
  k::RunOptions options;
  options.virtualTime = false;
  static int64_t clockUs;
  auto wall = std::chrono::steady_clock::now();
  k::runConsole(
      [] {
        sceDisplayWaitVblankStart();
        clockUs = k::now();
        return 0;
      },
      options);
  auto elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - wall).count();
  // One frame at 59.94 Hz lasts 16683 whole microseconds, so the clock cannot read less after the
  // first blank.
  EXPECT_GE(clockUs, 16683);
  // The host time was taken before the run started and read after it ended, so it encloses the
  // console's time.
  EXPECT_GE(elapsedUs, clockUs) << "a window's clock never runs ahead of the host's";
}
