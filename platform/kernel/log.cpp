/*
 * Builds each message as a complete line before taking the lock shared with setLogFile, so lines
 * logged by several threads stay whole.
 */
#include "platform/kernel/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace platform {

namespace {

struct LogState {
  std::mutex mtx;
  FILE* file = nullptr;
};

LogState& S() {
  // Never deleted, so static destructors can still log.
  static LogState* s = new LogState;
  return *s;
}

}  // namespace

void setLogFile(const char* path) {
  std::lock_guard<std::mutex> g(S().mtx);
  if (S().file) std::fclose(S().file);
  S().file = path && *path ? std::fopen(path, "a") : nullptr;
  if (path && *path && !S().file) std::fprintf(stderr, "cannot open log file %s\n", path);
}

void logf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Measuring uses up a va_list, so it gets the copy and args stays fresh for the second pass.
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line(length > 0 ? size_t(length) : 0, '\0');
  // The size includes the terminator: "abc" has length 3 and passes 4.
  if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
  va_end(args);
  if (line.empty() || line.back() != '\n') line += '\n';
  std::lock_guard<std::mutex> g(S().mtx);
  std::fputs(line.c_str(), stderr);
  if (S().file) {
    std::fputs(line.c_str(), S().file);
    // Keeps the line if the process later aborts.
    std::fflush(S().file);
  }
}

}  // namespace platform
