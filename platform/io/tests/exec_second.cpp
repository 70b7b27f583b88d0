// Second program of the hand-over test: writes the launch words and host options it was started
// with to the Memory Stick. Given "TIMELINE" it writes where the console's timeline stood when it
// started instead, and runs on, logging the script's events, until the run ends.
#include <string>

#include "platform/io/io.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/scheduler.h"

namespace {

int write(const char* file, const std::string& text) {
  SceUID fd = sceIoOpen(file, SCE_O_WRONLY | SCE_O_CREAT | SCE_O_TRUNC, 0777);
  if (fd < 0) return 1;
  sceIoWrite(fd, text.data(), static_cast<SceSize>(text.size()));
  sceIoClose(fd);
  return 0;
}

[[noreturn]] void runOnTheTimeline() {
  std::string text = "vcount " + std::to_string(sceDisplayGetVcount()) + "\n";
  text += "time " + std::to_string(sceKernelGetSystemTimeWide()) + "\n";
  for (const platform::ScreenshotRequest& shot : platform::hostOptions().screenshots)
    text += "screenshot " + std::to_string(shot.frame) + "\n";
  for (int i = 0; i < 2; ++i) {
    std::optional<std::string> answer = platform::input::script().takeAnswer("probe");
    text += "answer " + (answer ? *answer : "none") + "\n";
  }
  write("ms0:/timeline.txt", text);
  platform::input::addEventListener(
      [](platform::input::Event) { platform::logf("second: event at vcount %d", sceDisplayGetVcount()); });
  platform::kernel::addAtExit([] { platform::logf("second: ended at vcount %d", sceDisplayGetVcount()); });
  for (;;) sceDisplayWaitVblankStart();
}

int secondMain(int argc, char** argv) {
  if (argc == 1 && std::string(argv[0]) == "TIMELINE") runOnTheTimeline();
  std::string text = "argc " + std::to_string(argc) + "\n";
  for (int i = 0; i < argc; ++i) text += "word [" + std::string(argv[i]) + "]\n";
  for (const std::string& option : platform::hostOptions().raw) text += "option [" + option + "]\n";
  return write("ms0:/received.txt", text);
}

}  // namespace

const platform::ModuleRecord platformModule = {"second", 32, 0, 0, secondMain};
