// When the clock group takes a member for gone: a member that dies leaves the group at once, but a
// member in the middle of a hand-over (the program replaced from a console thread, so that its
// first thread is briefly a zombie) stays in it. Dropping such a member let the rest of the group
// run on without it, and when the rest had ended the new program waited for a group that would
// never gather.
#include "platform/kernel/clock_group.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using platform::kernel::group::memberAlive;

char leaderState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

void* blockForever(void*) {
  for (;;) pause();
}

// A child whose first thread has ended while a second thread runs on.
pid_t childWithEndedFirstThread() {
  pid_t pid = fork();
  if (pid == 0) {
    pthread_t t;
    pthread_create(&t, nullptr, blockForever, nullptr);
    // The thread alone ends, without unwinding (pthread_exit's unwinding would meet the test
    // framework's handlers, copied into the child).
    syscall(SYS_exit, 0);
  }
  // The first thread's end is no event a parent can wait for: look until it shows.
  for (long spins = 0; leaderState(pid) != 'Z' && spins < 100000000; ++spins) sched_yield();
  return pid;
}

void reap(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST(ClockGroupMembers, ARunningProcessIsAliveAndAnEndedOneIsGone) {
  EXPECT_TRUE(memberAlive(getpid()));

  pid_t pid = fork();
  if (pid == 0) _exit(0);
  siginfo_t info{};
  // Ended but not reaped: a zombie, which its parent (the test) has not waited for yet.
  ASSERT_EQ(0, waitid(P_PID, pid, &info, WEXITED | WNOWAIT));
  EXPECT_EQ('Z', leaderState(pid));
  EXPECT_FALSE(memberAlive(pid));
  waitpid(pid, nullptr, 0);
  EXPECT_FALSE(memberAlive(pid));
}

TEST(ClockGroupMembers, AProcessWhoseFirstThreadEndedIsAlive) {
  pid_t pid = childWithEndedFirstThread();
  ASSERT_EQ('Z', leaderState(pid));
  EXPECT_TRUE(memberAlive(pid));
  reap(pid);
}

}  // namespace
