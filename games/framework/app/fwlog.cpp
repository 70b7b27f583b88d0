// The log lines of the small games, through the engine and on to the host log.
#include "games/framework/app/fwlog.h"

#include <cstdarg>
#include <cstdio>

#include "engine/system/vlibdebug.h"
#include "platform/kernel/log.h"

namespace {
void Emit(const char* format, va_list args) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  platform::logf("%s", text);
}
}  // namespace

void fwLogAt(const char* file, int line, const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlibLog(1, file, line, function, "%s", format);
  Emit(format, args);
  va_end(args);
}

void fwPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlibPrintf(1, "%s", format);
  Emit(format, args);
  va_end(args);
}
