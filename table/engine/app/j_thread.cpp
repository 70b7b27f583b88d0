// The thread objects over the kernel's threads.
#include "table/engine/app/j_thread.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "platform/kernel/kernel.h"

namespace {

// The readable name of a class from its run-time type information ("App").
std::string ClassName(const std::type_info& type) {
  int status = 0;
  // Given no buffer, the demangler allocates its result with malloc, so it is copied into the
  // string and then freed; if it fails, the raw type name is used.
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  return name;
}

}  // namespace

J_Thread::J_Thread() : self_(this) {}

// The subclass part is already destroyed here, and its ThreadProc with it, so a subclass whose
// thread may still run ends it in its own destructor, as App does.
J_Thread::~J_Thread() { TerminateDelete(); }

int J_Thread::Create() {
  if (state_ != kNone && threadId_ > 0) return threadId_;
  runEnded_ = sceKernelCreateSema("J_Thread", 0, 0, 1, nullptr);
  if (runEnded_ < 0) return runEnded_;
  // The dynamic type is the most derived class only once construction is complete, so this does
  // not belong in a constructor. Priority and stack size are read here, and later setter calls do
  // not reach an existing thread.
  threadId_ = sceKernelCreateThread(ClassName(typeid(*this)).c_str(), Entry, priority_, stackSize_, kAttributes,
                                    nullptr);
  if (threadId_ > 0) {
    state_ = kCreated;
  } else {
    sceKernelDeleteSema(runEnded_);
    runEnded_ = -1;
  }
  return threadId_;
}

int J_Thread::Start() {
  if (state_ != kCreated && state_ != kFinished) return -1;
  // Set before the kernel call, since the thread may run at once and a short body's state 3 would
  // otherwise be overwritten with 2.
  state_ = kRunning;
  waitPending_ = 1;
  // Waking the sleeping thread costs the host far less than starting a new one for every run.
  if (alive_) return sceKernelWakeupThread(threadId_);
  alive_ = 1;
  J_Thread* argument = self_;
  return sceKernelStartThread(threadId_, sizeof argument, &argument);
}

int J_Thread::Entry(SceSize, void* argp) {
  J_Thread* thread = *static_cast<J_Thread**>(argp);
  for (;;) {
    thread->ThreadProc();
    thread->EndRun();
    sceKernelSleepThread();  // until the next start; a start that came first has left a wake-up
  }
}

void J_Thread::EndRun() {
  // The state changes before the signal, so an owner released by the semaphore already finds state
  // 3.
  state_ = kFinished;
  sceKernelSignalSema(runEnded_, 1);
}

void J_Thread::Exit(int status) {
  // Cleared before state 3 shows, so that a later Start starts the kernel thread anew instead of
  // waking one that has exited.
  alive_ = 0;
  EndRun();
  sceKernelExitThread(status);
}

bool J_Thread::IsFinished() {
  if (state_ != kFinished) return false;
  // State 3 can be seen just before the signal arrives. Taking the signal also returns the count
  // to 0; left there, it would end the next run's wait at once.
  if (waitPending_) WaitEnd();
  return true;
}

void J_Thread::WaitEnd() {
  if (waitPending_) sceKernelWaitSemaCB(runEnded_, 1, nullptr);
  waitPending_ = 0;
}

void J_Thread::TerminateDelete() {
  if (state_ != kNone || threadId_ >= 0) {
    sceKernelTerminateDeleteThread(threadId_);
    threadId_ = -1;
  }
  if (runEnded_ >= 0) sceKernelDeleteSema(runEnded_);
  runEnded_ = -1;
  alive_ = waitPending_ = 0;
  state_ = kNone;
}

WorkThread::WorkThread() = default;

WorkThread::~WorkThread() {
  if (threadId_ >= 0) sceKernelTerminateDeleteThread(threadId_);
}

void WorkThread::Run(void*) {}

SceUID WorkThread::Create(const char* name, Body body, void* arg, int priority, int stackSize) {
  body_ = body;
  arg_ = arg;
  if (threadId_ >= 0) sceKernelTerminateDeleteThread(threadId_);
  threadId_ = sceKernelCreateThread(name, Entry, priority, stackSize, J_Thread::kAttributes, nullptr);
  state_ = kStopped;
  return threadId_;
}

int WorkThread::Entry(SceSize, void* argp) {
  WorkThread* thread = *static_cast<WorkThread**>(argp);
  if (thread->body_) thread->body_(thread->arg_);
  else thread->Run(thread->arg_);
  // Written before the exit call, which does not return.
  thread->state_ = kStopped;
  sceKernelExitThread(0);
  return 0;
}

void WorkThread::Start() {
  if (threadId_ < 0) return;
  state_ = kStarted;
  WorkThread* argument = this;
  sceKernelStartThread(threadId_, sizeof argument, &argument);
}

void WorkThread::Terminate() {
  if (threadId_ < 0) return;
  state_ = kStopped;
  sceKernelTerminateThread(threadId_);
}

void WorkThread::TerminateDelete() {
  if (threadId_ < 0) return;
  sceKernelTerminateDeleteThread(threadId_);
  threadId_ = -1;
  state_ = kNone;
}

void WorkThread::WaitEnd() {
  if (threadId_ >= 0) sceKernelWaitThreadEnd(threadId_, nullptr);
}

void WorkThread::Suspend() {
  if (state_ != kStarted) return;
  state_ = kSuspended;
  sceKernelSuspendThread(threadId_);
}

void WorkThread::Resume() {
  if (state_ != kSuspended) return;
  // Set first, because the resumed body may finish at once and its kStopped must not be
  // overwritten.
  state_ = kStarted;
  sceKernelResumeThread(threadId_);
}
