// The console runner of the in-process tests: the real engine started on a console thread over
// the built disc, headless, with a Memory Stick folder of the test's own.
#include <filesystem>

#include "engine/system/vlibsystem.h"
#include "games/dicer/tests/fixture.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/scheduler.h"

namespace dicer_test {

void OnConsole(const std::function<void()>& body, const std::string& msDir) {
  platform::hostOptions().headless = true;
  platform::hostOptions().disc = DICER_DISC;
  const std::filesystem::path ms = msDir.empty() ? std::filesystem::path(testing::TempDir()) / "dicer_ms" : std::filesystem::path(msDir);
  std::filesystem::create_directories(ms);
  platform::hostOptions().ms = ms.string();
  platform::kernel::runConsole([&] {
    vlibSystemState.started = 0;
    vlibInitialize();
    body();
    vlibShutdown();  // the engine's threads end with this console; the next run starts them again
    return 0;
  });
}

}  // namespace dicer_test
