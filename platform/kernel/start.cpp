// The process start of every deliverable: host options, log, input script, screenshots, and the
// console thread "user_main" running the module's entry with its argument block, on the console's
// timeline where a hand-over left it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/kernel_internal.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"

namespace {

constexpr int kMaxArguments = 20;
constexpr int kDefaultPriority = 32;
constexpr int kDefaultStack = 256 * 1024;

// Splits the argument block (NUL-terminated words) into at most 20 words and a null entry, and runs
// the module's entry with them.
int userMain(SceSize args, void* argp) {
  std::vector<char*> argv;
  char* p = static_cast<char*>(argp);
  char* end = p + args;
  while (p && p < end && argv.size() < kMaxArguments) {
    argv.push_back(p);
    p += std::strlen(p) + 1;
  }
  argv.push_back(nullptr);
  return platformModule.main(static_cast<int>(argv.size() - 1), argv.data());
}

// The argument block: the launch argument words, or the executable's own path.
std::vector<char> argumentBlock(const platform::HostOptions& options, const char* path) {
  std::vector<std::string> words = options.arguments;
  if (words.empty()) words.push_back(path);
  std::vector<char> block;
  for (const std::string& w : words) block.insert(block.end(), w.c_str(), w.c_str() + w.size() + 1);
  return block;
}

// Screenshots are the only readers of a headless run's frames, unless the program declares reads of
// its own: only what they show is drawn.
void addScreenshots(const platform::HostOptions& options) {
  std::vector<int64_t> vblanks;
  for (const platform::ScreenshotRequest& shot : options.screenshots) vblanks.push_back(shot.frame);
  if (options.headless) platform::display::drawOnlyForScreenshots(vblanks);
  for (const platform::ScreenshotRequest& shot : options.screenshots) {
    platform::kernel::addVblankHook([shot](int64_t count) {
      if (count != shot.frame) return;
      namespace display = platform::display;
      if (!display::writePng(shot.file, display::seenRgba(), sce::kDisplayWidth, sce::kDisplayHeight))
        platform::logf("cannot write screenshot %s", shot.file.c_str());
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::HostOptions& options = platform::hostOptions();
  std::string error;
  if (!platform::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!options.log.empty()) platform::setLogFile(options.log.c_str());
  if (options.headlessForced) platform::logf("no display: running headless");
  if (!options.input.empty() && !platform::input::script().load(options.input, &error)) {
    platform::logf("%s", error.c_str());
    return 2;
  }
  platform::input::script().markAnswersTaken(options.timeline.answersTaken);
  addScreenshots(options);
  platform::kernel::RunOptions run;
  run.priority = platformModule.priority > 0 ? platformModule.priority : kDefaultPriority;
  run.attributes = platformModule.attributes | sce::kThreadAttrUser;
  run.stackSize = platformModule.stackSize > 0 ? platformModule.stackSize : kDefaultStack;
  run.frames = options.frames;
  run.virtualTime = options.headless;
  run.startTimeUs = options.timeline.timeUs;
  run.startVblanks = options.timeline.vblanks;
  std::vector<char> block = argumentBlock(options, argv[0]);
  int result = platform::kernel::boot("user_main", userMain, static_cast<SceSize>(block.size()), block.data(), run,
                                      true);
  platform::kernel::exitProcess(result);
}
