// The think thread: runs one think of the engine on a console thread of its own, and the
// console's clock as the thinks' time source.
#pragma once

#include "platform/kernel/types.h"
#include "table/shogi/engine/shogi_search.h"

namespace shogi {

// The console's system time in microseconds.
class ConsoleClock : public ClockSource {
 public:
  int64_t NowMicros() override;
};

class ThinkThreadHost {
 public:
  static constexpr int kPriority = 41;
  static constexpr int kStackSize = 5242880;

  explicit ThinkThreadHost(ShogiSearch& search);
  ~ThinkThreadHost();
  ThinkThreadHost(const ThinkThreadHost&) = delete;
  ThinkThreadHost& operator=(const ThinkThreadHost&) = delete;

  // Creates the thread "THINK_THREAD"; 1 on success.
  int Create();
  // Starts one think on the prepared search record; negative when the thread cannot start.
  int Start();
  // Waits until the running think (if any) has ended.
  void Wait();

 private:
  static int Entry(SceSize args, void* argp);

  ShogiSearch& search_;
  SceUID thread_ = -1;
};

}  // namespace shogi
