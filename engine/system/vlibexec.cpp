// The hand-over to the launcher: the now-loading picture is put on the screen and held, then the
// system loads the launcher module with the empty launch argument.
#include <cstring>

#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/io/io.h"
#include "platform/io/loadexec.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"

const char vlibLauncherPath[] = "disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx";
const char vlibNowLoadingPath[] = "disc0:/PSP_GAME/USRDIR/data/nowloading.dat";
void* vlibWholeFileBuffer = nullptr;

namespace {

// The empty argument: one empty word.
char gEmptyArgument[1] = {'\0'};

}  // namespace

void vlibHoldPicture(const void* picture) {
  void* vram = sceGeEdramGetAddr();
  sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufNextFrame);
  std::memcpy(vram, picture, kNowLoadingSize);
  sceKernelDcacheWritebackRange(vram, kNowLoadingSize);
  sceDisplayWaitVblankStart();
  sceDisplaySetHoldMode(1);
}

vlibLaunchArgument vlibMakeEmptyLaunchArgument() {
  return vlibLaunchArgument{16, 1, gEmptyArgument, nullptr};
}

// Only the whole picture is shown: a shorter read would copy bytes that were never read. A read
// that fails leaves no buffer behind, since the hand-over it serves may be refused and the game go on.
int vlibReadWholeFile(const char* path, std::uint32_t size) {
  void* buffer = vlibAlloc(size);
  if (!buffer) return -1;
  int result = -1;
  SceUID fd = sceIoOpen(path, SCE_O_RDONLY, 0);
  if (fd < 0) {
    platform::logf("*** ERROR: sceIoOpen(0x%08X)\n", static_cast<unsigned>(fd));
  } else {
    const int read = sceIoRead(fd, buffer, size);
    if (read < 0) platform::logf("*** ERROR: sceIoRead(0x%08X)\n", static_cast<unsigned>(read));
    else if (std::uint32_t(read) != size) platform::logf("*** ERROR: sceIoRead %d of %u bytes\n", read, unsigned(size));
    else result = 0;
    sceIoClose(fd);
  }
  if (result != 0) {
    vlibFree(buffer);
    buffer = nullptr;
  }
  vlibWholeFileBuffer = buffer;
  return result;
}

void vlibReturnToLauncher() {
  vlibLaunchArgument argument = vlibMakeEmptyLaunchArgument();
  int result = vlibReadWholeFile(vlibNowLoadingPath, kNowLoadingSize);
  if (result != 0) platform::logf("*** ERROR: fileRead(0x%08x)\n", static_cast<unsigned>(result));
  else vlibHoldPicture(vlibWholeFileBuffer);
  SceKernelLoadExecParam param{argument.size, argument.argLength,
                               const_cast<void*>(argument.argp),
                               static_cast<const char*>(argument.key)};
  sceKernelLoadExec(vlibLauncherPath, &param);
}
