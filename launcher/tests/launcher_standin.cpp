// A stand-in for a game that the launcher starts: it logs the words it was started with and
// returns to the launcher once; a marker in host0: makes every later start end at once instead.
#include <string>

#include "engine/system/vlibsystem.h"
#include "platform/io/io.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

namespace {
const char kMarker[] = "host0:/standin_returned";
}

int AppMain(int argc, char** argv) {
  std::string words;
  for (int i = 0; i < argc; ++i) words += std::string(" [") + argv[i] + "]";
  platform::logf("launcher_standin: argument%s\n", words.c_str());
  SceIoStat stat{};
  if (sceIoGetstat(kMarker, &stat) >= 0) return 0;
  const SceUID fd = sceIoOpen(kMarker, SCE_O_WRONLY | SCE_O_CREAT | SCE_O_TRUNC, 0644);
  if (fd >= 0) sceIoClose(fd);
  vlibReturnToLauncher();
  return 0;
}

const platform::ModuleRecord platformModule = {"launcher_standin", 64, 0x4000, 64 * 1024, vlibMain};
