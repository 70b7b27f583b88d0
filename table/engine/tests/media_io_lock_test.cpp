// The media lock: every lock object shares one semaphore, destroying any of them deletes it, and
// the next one creates it anew.
#include "table/engine/io/media_io_lock.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/tests/media_fixture.h"

namespace {

using platform::kernel::runConsole;
using MediaLockTest = MediaTest;

TEST_F(MediaLockTest, LockObjectsShareOneSemaphoreUntilOneOfThemGoes) {
  std::vector<int> results;
  runConsole([&] {
    MediaIoLock a;
    MediaIoLock b;
    results.push_back(a.Wait());
    results.push_back(b.Poll());    // held through the other object
    results.push_back(a.Signal());
    results.push_back(b.WaitCB());  // free again
    results.push_back(b.Signal());
    results.push_back(b.Signal());  // the maximum count is 1
    { MediaIoLock gone; }
    results.push_back(a.Poll() < 0 ? 1 : 0);  // deleted with the object that went
    MediaIoLock next;
    results.push_back(a.Poll());  // created anew, and shared again
    results.push_back(next.Poll());
    next.Signal();  // free, so that the last lock object can take it when it goes
    return 0;
  });
  EXPECT_EQ(results, (std::vector<int>{0, int(0x800201AD), 0, 0, 0, int(0x800201AE), 1, 0, int(0x800201AD)}));
  const auto& semaphores = calls::recorded().semaphores;
  ASSERT_EQ(semaphores.size(), 2u);
  for (const auto& s : semaphores) {
    EXPECT_EQ(s.name, "MEDIA_IO_SEMAPHORE");
    EXPECT_EQ(s.attr, 0u);
    EXPECT_EQ(s.initCount, 1);
    EXPECT_EQ(s.maxCount, 1);
  }
}

}  // namespace
