// First program of the hand-over test: hands its own launch words on to the second program, or,
// given the word "MISSING", tries a module path where nothing is installed and records the answer.
// Given "TIMELINE" it first lives to vertical blank 30, logging the script's events, and takes one
// answer of the input script.
#include <cstdio>
#include <string>

#include "platform/io/io.h"
#include "platform/io/loadexec.h"
#include "platform/kernel/display.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

namespace {

void record(const std::string& text) {
  SceUID fd = sceIoOpen("ms0:/first.txt", SCE_O_WRONLY | SCE_O_CREAT | SCE_O_TRUNC, 0777);
  if (fd < 0) return;
  sceIoWrite(fd, text.data(), static_cast<SceSize>(text.size()));
  sceIoClose(fd);
}

void liveUntilVblank30() {
  platform::input::addEventListener(
      [](platform::input::Event) { platform::logf("first: event at vcount %d", sceDisplayGetVcount()); });
  while (sceDisplayGetVcount() < 30) sceDisplayWaitVblankStart();
  std::optional<std::string> answer = platform::input::script().takeAnswer("probe");
  platform::logf("first: answer %s", answer ? answer->c_str() : "none");
}

int firstMain(int argc, char** argv) {
  std::string block;
  for (int i = 0; i < argc; ++i) block.append(argv[i], std::char_traits<char>::length(argv[i]) + 1);
  if (argc == 1 && std::string(argv[0]) == "MISSING") {
    char word[] = "RETURN";
    SceKernelLoadExecParam param{16, sizeof word, word, nullptr};
    int result = sceKernelLoadExec("disc0:/PSP_GAME/USRDIR/none/none.prx", &param);
    char text[32];
    std::snprintf(text, sizeof text, "returned %08X", static_cast<unsigned>(result));
    record(text);
    return 0;
  }
  if (argc == 1 && std::string(argv[0]) == "TIMELINE") liveUntilVblank30();
  SceKernelLoadExecParam param{16, static_cast<SceSize>(block.size()), block.data(), nullptr};
  int result = sceKernelLoadExec("disc0:/PSP_GAME/USRDIR/second/second.prx", &param);
  record("hand-over refused " + std::to_string(result));
  return 1;
}

}  // namespace

const platform::ModuleRecord platformModule = {"first", 32, 0, 0, firstMain};
