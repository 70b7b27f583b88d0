// Second program of the hand-over test: writes the launch words and host options it was started
// with to the Memory Stick.
#include <string>

#include "platform/io/io.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/module.h"

namespace {

int secondMain(int argc, char** argv) {
  std::string text = "argc " + std::to_string(argc) + "\n";
  for (int i = 0; i < argc; ++i) text += "word [" + std::string(argv[i]) + "]\n";
  for (const std::string& option : platform::hostOptions().raw) text += "option [" + option + "]\n";
  SceUID fd = sceIoOpen("ms0:/received.txt", SCE_O_WRONLY | SCE_O_CREAT | SCE_O_TRUNC, 0777);
  if (fd < 0) return 1;
  sceIoWrite(fd, text.data(), static_cast<SceSize>(text.size()));
  sceIoClose(fd);
  return 0;
}

}  // namespace

const platform::ModuleRecord platformModule = {"second", 32, 0, 0, secondMain};
