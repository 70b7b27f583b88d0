// Hand-over to another program. sceKernelLoadExec replaces this process with the executable that
// the build installed at the module path in the disc tree (for example
// "disc0:/PSP_GAME/USRDIR/darts/src/darts.qmx.prx"), giving it the launch argument as
// "--argument WORD" (one per NUL-terminated word of the argument block) after the host options of
// this process and where the console's timeline stands (its clock, vertical blanks and the input
// script's answers taken), so a scripted run goes on across modules as one console run: frames,
// screenshots, the script and --frames keep counting the console's time, and the log file is
// appended to. Every hand-over is logged. A path with no
// executable installed answers "file not found" and the caller carries on. (sceKernelExitGame, the
// other way out, is the kernel's.)
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/types.h"

// The launch parameter record. args is the argument block's length including the NUL of its last
// word (1 for the empty argument); argp its address. size and key are not examined.
struct SceKernelLoadExecParam {
  SceSize size;
  SceSize args;
  void* argp;
  const char* key;
};

int sceKernelLoadExec(const char* file, SceKernelLoadExecParam* param);

namespace platform::io {

// The words of an argument block of len bytes: each NUL ends one; bytes after the last NUL form a
// last word. An empty block has no words.
std::vector<std::string> launchWords(const char* block, size_t len);

}  // namespace platform::io
