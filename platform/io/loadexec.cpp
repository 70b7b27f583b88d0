/*
 * Replaces the running process with another installed executable, as the console's
 * load-and-execute call does. The caller's pointers are checked, the argument block is split into
 * words, and the module path is resolved to an executable host file. The new command line is the
 * host path, then the options handed over with the current timeline, then one "--argument" pair
 * per word. Exit hooks and stream flushing must come before execv, which does not return on
 * success.
 */
#include "platform/io/loadexec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/io/device.h"
#include "platform/io/errors.h"
#include "platform/io/umd.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/log.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"

namespace platform::io {

// Splits the block at its zero bytes and keeps empty words: "a\0\0b" gives "a", "" and "b".
std::vector<std::string> launchWords(const char* block, size_t len) {
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t i = 0; i < len; ++i) {
    if (block[i] == '\0') {
      words.emplace_back(block + start, i - start);
      start = i + 1;
    }
  }
  // A last word without a terminating zero still counts; after a final zero, start equals len and
  // no extra empty word is added.
  if (start < len) words.emplace_back(block + start, len - start);
  return words;
}

namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "\"" : " \"") + w + "\"";
  return text.empty() ? "none" : text;
}

// The installed executable at a module path: a regular file that may be executed.
int findExecutable(const char* file, std::string& hostPath) {
  HostPath p;
  if (int r = resolvePath(file, p); r < 0) return r;
  // Resolving does not look at the medium, so a disc path is refused here while the disc is out.
  if (p.device == Device::Disc && !discInserted()) return sce::kErrorUmdNoMedium;
  struct stat st;
  if (!p.exists || p.isDir || ::stat(p.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      access(p.path.c_str(), X_OK) != 0) {
    return sce::kErrnoFileNotFound;
  }
  hostPath = p.path;
  return 0;
}

}  // namespace
}  // namespace platform::io

using namespace platform::io;

int sceKernelLoadExec(const char* file, SceKernelLoadExecParam* param) {
  platform::kernel::checkpoint();
  if (!file || !platform::memory::validString(file)) return sce::kErrorIllegalAddress;
  std::vector<std::string> words;
  if (param) {
    if (!platform::memory::validRange(param, sizeof *param)) return sce::kErrorIllegalAddress;
    if (param->args > 0) {
      if (!param->argp || !platform::memory::validRange(param->argp, param->args)) {
        return sce::kErrorIllegalAddress;
      }
      words = launchWords(static_cast<const char*>(param->argp), param->args);
    }
  }
  std::string hostPath;
  int found = findExecutable(file, hostPath);
  platform::logf("sceKernelLoadExec: %s argument %s%s", file, joined(words).c_str(),
                 found < 0 ? " (no module installed there)" : "");
  if (found < 0) return found;

  std::vector<std::string> args{hostPath};
  const platform::ConsoleTimeline now{platform::kernel::now(), platform::kernel::vcount(),
                                      platform::input::script().answersTaken()};
  std::vector<std::string> options = platform::handOverOptions(platform::hostOptions(), now);
  args.insert(args.end(), options.begin(), options.end());
  for (const std::string& w : words) {
    args.push_back("--argument");
    args.push_back(w);
  }
  std::vector<char*> argv;
  // The pointers refer to the strings inside args, so args must not grow or change from here until
  // execv.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The services flush their files (a WAV being written, a log) before the process is replaced.
  platform::kernel::runExitHooks();
  std::fflush(nullptr);
  execv(hostPath.c_str(), argv.data());
  // Reached only when execv failed; errno is read first, before logging can overwrite it.
  int error = hostError(errno);
  platform::logf("sceKernelLoadExec: %s could not be started (0x%08X)", file, static_cast<unsigned>(error));
  return error;
}
