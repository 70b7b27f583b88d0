// The console's module manager and the utility's module loads. The console's own codec, movie, font
// and network modules are built into the host layer: loading one of them by its file name succeeds
// wherever the path points on a known device (even when the disc tree holds no such file, since
// start-up retries a failed load for ever), and gives a module id that is started, stopped and
// unloaded like a loaded module. Any other module file cannot be loaded: a missing file answers
// "file not found", an existing one "unsupported module type".
#pragma once

#include "platform/kernel/types.h"

// Option block of a module load (20 bytes on the console).
struct SceKernelLMOption {
  SceSize size;
  SceUID mpidText;  // memory partition of the text: 1 kernel, 2 user
  SceUID mpidData;
  SceUInt flags;
  char position;
  char access;
  char reserved[2];
};

// Option block of a module start or stop.
struct SceKernelSMOption {
  SceSize size;
  SceUID mpidStack;
  SceSize stackSize;
  int priority;
  SceUInt attribute;
};

SceUID sceKernelLoadModule(const char* path, int flags, SceKernelLMOption* option);
// Answers the module id; *status (when given) receives the module's start result, 0.
int sceKernelStartModule(SceUID modid, SceSize argsize, void* argp, int* status, SceKernelSMOption* option);
int sceKernelStopModule(SceUID modid, SceSize argsize, void* argp, int* status, SceKernelSMOption* option);
// A started module must be stopped first.
int sceKernelUnloadModule(SceUID modid);

// Network modules of the utility: 1 common, 2 ad-hoc, 3 internet, 4 URI parser, 5 HTTP parser,
// 6 HTTP, 7 SSL. A second load answers "already loaded", an unload of one not loaded "not loaded".
int sceUtilityLoadNetModule(int module);
int sceUtilityUnloadNetModule(int module);
// Modules of the utility by number: 0x100..0x107 network, 0x300..0x303 audio and video codecs.
int sceUtilityLoadModule(int module);
int sceUtilityUnloadModule(int module);
