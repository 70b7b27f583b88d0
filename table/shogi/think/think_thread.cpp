/*
 * Runs a search on a console thread of its own. Create makes the thread, Start hands it the
 * search's address and Entry does the think there. Wait blocks until the thread has ended, and the
 * search can reach it through joinThread.
 */
#include "table/shogi/think/think_thread.h"

#include "platform/kernel/kernel.h"

namespace shogi {

int64_t ConsoleClock::NowMicros() { return sceKernelGetSystemTimeWide(); }

ThinkThreadHost::ThinkThreadHost(ShogiSearch& search) : search_(search) {
  search_.joinThread = [this] { Wait(); };
}

ThinkThreadHost::~ThinkThreadHost() {
  // Stopping first keeps the wait short; the hook captures this host, and a thread must have ended
  // before it can be deleted.
  search_.Stop();
  Wait();
  search_.joinThread = nullptr;
  if (thread_ > 0) sceKernelDeleteThread(thread_);
}

int ThinkThreadHost::Create() {
  if (thread_ > 0) return 1;
  thread_ = sceKernelCreateThread("THINK_THREAD", Entry, kPriority, kStackSize, sce::kThreadAttrClearStack, nullptr);
  return thread_ > 0 ? 1 : 0;
}

int ThinkThreadHost::Start() {
  if (thread_ <= 0) return -1;
  ShogiSearch* argument = &search_;
  // The kernel copies the pointer itself into the new thread's stack, so the local may go; Entry
  // therefore dereferences twice.
  return sceKernelStartThread(thread_, sizeof argument, &argument);
}

void ThinkThreadHost::Wait() {
  if (thread_ > 0) sceKernelWaitThreadEnd(thread_, nullptr);
}

int ThinkThreadHost::Entry(SceSize, void* argp) {
  ShogiSearch& search = **static_cast<ShogiSearch**>(argp);
  ThinkThread::Run(search);
  sceKernelDelayThreadCB(10000);  // lets the other threads run before this one ends
  return 0;
}

}  // namespace shogi
