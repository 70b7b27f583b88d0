// The thread objects: J_Thread's states, reuse of its kernel thread and reaping; WorkThread's
// suspend and resume.
#include "table/engine/app/j_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/tests/counted_calls.h"

namespace {

using platform::kernel::runConsole;

// A thread whose body counts its runs and then waits until it is released.
class Probe : public J_Thread {
 public:
  void ThreadProc() override {
    ++runs;
    while (!release) sceKernelDelayThread(1000);
  }
  int runs = 0;
  volatile bool release = false;
};

void WaitFinished(J_Thread& t) {
  while (t.GetState() != J_Thread::kFinished) sceKernelDelayThread(1000);
}

TEST(JThread, StartOnlyAfterCreateOrEnd) {
  std::vector<int> results;
  runConsole([&] {
    Probe t;
    results.push_back(t.Start());  // state 0
    results.push_back(t.GetState());
    t.Create();
    results.push_back(t.Start());
    results.push_back(t.GetState());
    results.push_back(t.Start());  // running
    t.release = true;
    WaitFinished(t);
    results.push_back(t.Start());  // finished: restarted
    WaitFinished(t);
    results.push_back(t.runs);
    return 0;
  });
  EXPECT_EQ(results, (std::vector<int>{-1, 0, 0, 2, -1, 0, 2}));
}

TEST(JThread, CreateOnceAndRestartTheSameKernelThread) {
  counted_calls::counts() = {};
  std::vector<int> ids;
  std::string name;
  runConsole([&] {
    Probe t;
    t.release = true;
    ids.push_back(t.Create());
    name = counted_calls::counts().lastName;
    ids.push_back(t.Create());
    t.Start();
    WaitFinished(t);
    ids.push_back(t.Create());  // finished: still the same thread
    t.Start();
    WaitFinished(t);
    ids.push_back(t.runs);
    return 0;
  });
  EXPECT_GT(ids[0], 0);
  EXPECT_EQ(ids[1], ids[0]);
  EXPECT_EQ(ids[2], ids[0]);
  EXPECT_EQ(ids[3], 2);
  EXPECT_EQ(counted_calls::counts().creates, 1);
  EXPECT_EQ(name, "(anonymous namespace)::Probe");
}

TEST(JThread, IsFinishedReapsOncePerStart) {
  counted_calls::counts() = {};
  std::vector<int> seen;
  runConsole([&] {
    Probe t;
    t.release = true;
    t.Create();
    t.Start();
    seen.push_back(t.IsFinished());  // not yet run
    WaitFinished(t);
    seen.push_back(t.IsFinished());
    seen.push_back(counted_calls::counts().runWaitsCB);
    seen.push_back(t.IsFinished());
    seen.push_back(counted_calls::counts().runWaitsCB);
    t.Start();
    WaitFinished(t);
    seen.push_back(t.IsFinished());
    seen.push_back(counted_calls::counts().runWaitsCB);
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1, 1, 1, 2}));
}

// Starts the object `runs` times, each run to its end.
void RunTimes(J_Thread& t, int runs) {
  for (int run = 0; run < runs; ++run) {
    t.Start();
    WaitFinished(t);
    t.IsFinished();
  }
}

// Restarts wake the sleeping kernel thread; only a thread that has ended, or a new one after a
// delete, is started again.
TEST(JThread, RestartsRunOnTheLivingKernelThread) {
  class Leaver : public J_Thread {
   public:
    void ThreadProc() override {
      if (++runs == 2) Exit(0);
    }
    int runs = 0;
  };
  counted_calls::counts() = {};
  std::vector<int> seen;
  runConsole([&] {
    Probe t;
    t.release = true;
    t.Create();
    RunTimes(t, 3);
    seen.push_back(t.runs);
    seen.push_back(counted_calls::counts().starts);
    t.TerminateDelete();
    t.Create();
    t.Start();
    WaitFinished(t);
    seen.push_back(counted_calls::counts().starts);
    Leaver leaver;  // its second run ends its kernel thread, so the third starts it anew
    leaver.Create();
    RunTimes(leaver, 3);
    seen.push_back(leaver.runs);
    seen.push_back(counted_calls::counts().starts);
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 2, 3, 4}));
}

// The owner that waits for a run in progress resumes only after the body has returned.
TEST(JThread, WaitEndWaitsForTheRunInProgress) {
  std::vector<int> seen;
  runConsole([&] {
    Probe t;
    t.Create();
    t.Start();
    sceKernelDelayThread(1000);
    seen.push_back(t.GetState());
    t.release = true;
    t.WaitEnd();
    seen.push_back(t.GetState());
    seen.push_back(t.IsFinished());
    t.WaitEnd();  // nothing is pending: no wait
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 1}));
}

TEST(JThread, TerminateDeleteForgetsTheThread) {
  counted_calls::counts() = {};
  std::vector<int> seen;
  runConsole([&] {
    {
      Probe t;
      t.Create();
      t.Start();
      t.TerminateDelete();
      seen.push_back(t.GetState());
      seen.push_back(t.GetThreadId());
      t.TerminateDelete();
    }  // the destructor deletes nothing more
    seen.push_back(counted_calls::counts().terminateDeletes);
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{0, -1, 1}));
}

TEST(WorkThread, SuspendAndResumeOnlyInTheirStates) {
  counted_calls::counts() = {};
  std::vector<int> seen;
  runConsole([&] {
    static volatile bool release = false;
    WorkThread w;
    w.Suspend();  // none
    w.Create("Worker", [](void*) { while (!release) sceKernelDelayThread(1000); }, nullptr, 40, 4096);
    w.Suspend();  // created, not started
    w.Resume();   // not suspended
    w.Start();
    w.Resume();  // started, not suspended
    seen.push_back(counted_calls::counts().suspends + counted_calls::counts().resumes);
    w.Suspend();
    seen.push_back(w.GetState());
    w.Suspend();
    seen.push_back(counted_calls::counts().suspends);
    w.Resume();
    seen.push_back(w.GetState());
    w.Resume();
    seen.push_back(counted_calls::counts().resumes);
    release = true;
    w.WaitEnd();
    seen.push_back(w.GetState());  // the body returned
    w.TerminateDelete();
    seen.push_back(w.GetState());
    seen.push_back(w.GetThreadId());
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 3, 1, 2, 1, 1, 0, -1}));
}

TEST(WorkThread, WithoutAThreadNothingHappens) {
  std::vector<int> seen;
  runConsole([&] {
    WorkThread w;
    w.Start();
    seen.push_back(w.GetState());
    w.Terminate();
    w.WaitEnd();
    w.TerminateDelete();
    seen.push_back(w.GetState());
    seen.push_back(w.GetThreadId());
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 0, -1}));
}

TEST(WorkThread, RunsItsBodyOrItsOwnRun) {
  struct Own : WorkThread {
    void Run(void* arg) override { *static_cast<int*>(arg) += 10; }
  };
  int total = 0;
  runConsole([&] {
    Own own;
    own.Create("Own", nullptr, &total, 40, 4096);
    own.Start();
    own.WaitEnd();
    WorkThread plain;
    plain.Create("Plain", [](void* arg) { *static_cast<int*>(arg) += 1; }, &total, 40, 4096);
    plain.Start();
    plain.WaitEnd();
    return 0;
  });
  EXPECT_EQ(total, 11);
}

}  // namespace
