// How an executable declares itself to the process start (library platform_start, which holds main).
// Every deliverable defines exactly one record, for example:
//
//   #include "platform/kernel/module.h"
//   const platform::ModuleRecord platformModule = {"darts", 64, 0x4000, 32 * 1024, vlibMain};
//
// The process start parses the host options, loads the input script, creates the console thread
// "user_main" with the record's priority, attributes (0x80000000 added) and stack size (a field of 0
// takes the console's default: priority 32, stack 256 KB), splits the argument block into at most
// 20 words and returns the entry's result as the exit status.
//
// The argument block is the launch argument: the words given with "--argument WORD" (repeatable;
// "--argument ''" passes an empty word); without any, the executable's own path.
#pragma once

namespace platform {

struct ModuleRecord {
  const char* name;
  int priority;
  unsigned attributes;
  int stackSize;  // bytes
  int (*main)(int argc, char** argv);
};

}  // namespace platform

extern const platform::ModuleRecord platformModule;
