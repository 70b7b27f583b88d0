// The engine's main entry and its once-only start-up in a fixed order of steps, the matching
// shutdown, and the module's link-time configuration block.
#include <cstring>

#include "engine/system/vlibdebug.h"
#include "engine/system/vlibneighbours.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/io/io.h"
#include "platform/io/modules.h"
#include "platform/io/umd.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/system/power.h"
#include "platform/kernel/log.h"

// Brings the engine up and takes it down through one shared state record, whose step mask has a
// bit for each guarded step. vlibStartup resets the per-run fields, then runs a guarded step only
// while its bit is clear and sets the bit afterwards. vlibShutdown tests the same bits, so it
// undoes what was really brought up, even after a start-up cut short by a quit. Callbacks and heap
// come up first and go down last. The started flag makes repeated start-up calls return at once
// until a shutdown clears it.
vlibModuleConfigBlock vlibModuleConfig = {
    {{"ifhandle.prx", 1},
     {"pspnet.prx", 1},
     {"pspnet_authorized.prx", 0},
     {"pspnet_adhoc.prx", 2},
     {"pspnet_adhoc_authorized.prx", 0},
     {"pspnet_adhoc_auth.prx", 2},
     {"memab.prx", 2},
     {"pspnet_adhocctl.prx", 2},
     {"pspnet_adhocctl_authorized.prx", 0},
     {"pspnet_adhoc_matching.prx", 2},
     {"pspnet_adhoc_matching_authorized.prx", 0},
     {"pspnet_adhoc_download.prx", 2},
     {"pspnet_adhoc_download_authorized.prx", 0},
     {"pspnet_inet.prx", 3},
     {"pspnet_inet_authorized.prx", 0},
     {"pspnet_apctl.prx", 3},
     {"pspnet_apctl_authorized.prx", 0},
     {"pspnet_resolver.prx", 3},
     {"pspnet_resolver_authorized.prx", 0},
     {"libdnas_core.prx", 3},
     {"mcctrl.prx", 3},
     {"libdnas.prx", 3},
     {"libparse_uri.prx", 4},
     {"libparse_uri_authorized.prx", 0},
     {"libparse_http.prx", 5},
     {"libparse_http_authorized.prx", 0},
     {"libhttp.prx", 6},
     {"libhttp_authorized.prx", 0},
     {"http_storage.prx", 6},
     {"libssl.prx", 7},
     {"cert_loader.prx", 7},
     {nullptr, 0}},
    16,          // longest file name seen
    15,          // pad repeat delay (frames)
    4,           // pad repeat interval (frames)
    64,          // main thread priority
    0x4000,      // main thread attributes (vector unit)
    0x08000000,  // pause mask: suspended
    2,           // vertical blanks per frame
    1,           // VRAM placement enabled
    -1,          // heap pool id
    256,         // C library heap (KB)
    32,          // main thread stack (KB)
    1,           // network flag
    {nullptr, nullptr, nullptr},
    512,  // movie frame-buffer stride
    480,
    272,
};

vlibSystemStateRecord vlibSystemState{};

namespace {

struct KernelModule {
  const char* path;
  unsigned char kernel;
};

// Loaded in this order; unloaded in the order of kUnloadOrder.
constexpr KernelModule kModules[6] = {
    {"disc0:/PSP_GAME/USRDIR/kmodule/sc_sascore.prx", 1},
    {"disc0:/PSP_GAME/USRDIR/kmodule/audiocodec.prx", 1},
    {"disc0:/PSP_GAME/USRDIR/module/libatrac3plus.prx", 0},
    {"disc0:/PSP_GAME/USRDIR/kmodule/videocodec.prx", 1},
    {"disc0:/PSP_GAME/USRDIR/kmodule/mpegbase.prx", 1},
    {"disc0:/PSP_GAME/USRDIR/module/mpeg.prx", 0},
};
// libatrac3plus, mpeg, mpegbase, videocodec, audiocodec, sc_sascore.
constexpr int kUnloadOrder[6] = {2, 5, 4, 3, 1, 0};

// Leaves stepMask alone, so steps that are already up are not run twice. The calling thread is
// recorded as the main thread, so start-up has to run on that thread.
void Reset() {
  vlibSystemStateRecord& s = vlibSystemState;
  s.hcountBase = 0;
  s.frameCount = 0;
  s.umdState = s.powerFlags = s.spare = 0;
  s.suspended = s.lastSeenSuspended = s.msMissing = s.umdUnusable = 0;
  s.mainThreadId = 0;
  std::memset(s.loaderWords, 0, sizeof s.loaderWords);
  s.started = 1;
  s.quit = 0;
  s.frameStartVcount = 0;
  s.mainThreadId = sceKernelGetThreadId();
  s.frameStartVcount = sceDisplayGetVcount();
  vlibResetHcountBase();
  vlibStackCheck();
}

// The quit path: sound stops, and the module ends unless this deliverable returns to its caller.
void QuitPath() {
  vlibSoundTerminate();
  if (!vlibQuitReturnsToCaller()) sceKernelExitGame();
}

void StartHeap() {
  vx::heap::Init();
  if (!vx::heap::IsInitialised()) {
    platform::logf("engine: the heap could not be started; the module ends");
    sceKernelExitGame();
  }
}

}  // namespace

// Weak, so another definition in the program replaces it at link time; with this default, a quit
// during start-up exits the game.
__attribute__((weak)) bool vlibQuitReturnsToCaller() { return false; }

void vlibStartup() {
  vlibSystemStateRecord& s = vlibSystemState;
  if (s.started) return;
  Reset();
  if (s.stepMask == 0xff) return;
  if (!(s.stepMask & kStepCallbacks)) {
    vlibSetupCallbacks();
    s.stepMask |= kStepCallbacks;
  }
  if (!(s.stepMask & kStepHeap)) {
    StartHeap();
    s.stepMask |= kStepHeap;
  }
  if (!(s.stepMask & kStepGuPad)) {
    vlibGuInit();
    vlibPadInit();
    s.stepMask |= kStepGuPad;
  }
  // Has no step bit, so it runs on every pass that gets here. It precedes the module loading
  // below, whose paths are all on disc0:.
  vlibPrepareDevice("disc0:");
  if (!(s.stepMask & kStepQmx)) {
    vlibQmxCreateContext();
    s.stepMask |= kStepQmx;
  }
  vlibPictureInit();
  if (!(s.stepMask & kStepLoaderModules)) {
    vlibLoaderStart();
    for (int i = 0; i < 6; ++i)
      s.moduleIds[i] = vlibLoadKernelModule(kModules[i].path, kModules[i].kernel);
    s.stepMask |= kStepLoaderModules;
  }
  // If QuitPath comes back, started stays 1 and the later bits stay clear: a quit first seen here
  // leaves text, sound and net undone, and vlibShutdown skips them.
  if (vlibIsQuit()) return QuitPath();
  if (!(s.stepMask & kStepText)) {
    vlibTextInit();
    s.stepMask |= kStepText;
  }
  if (vlibIsQuit()) return QuitPath();
  if (!(s.stepMask & kStepSound)) {
    vlibSoundInit();
    s.stepMask |= kStepSound;
  }
  if (vlibIsQuit()) return QuitPath();
  if (!(s.stepMask & kStepNet)) {
    vnetLoadModules();
    s.stepMask |= kStepNet;
  }
  if (vlibIsQuit()) return QuitPath();
  vlibLoaderReady(1);
  // Read again because the steps above took time after Reset read the counter; frame timing starts
  // from here.
  s.frameStartVcount = sceDisplayGetVcount();
  vlibResetHcountBase();
}

void vlibInitialize() { vlibStartup(); }
void vlibTerminate() { vlibShutdown(); }

// Each entry of kUnloadOrder is an index into moduleIds, which start-up filled in kModules order:
// the first entry, 2, is libatrac3plus, which goes before audiocodec at 1. The first call that
// fails ends the loop with -1 and leaves the rest loaded.
int vlibUnloadModules() {
  for (int index : kUnloadOrder) {
    int id = vlibSystemState.moduleIds[index];
    if (sceKernelStopModule(id, 0, nullptr, nullptr, nullptr) < 0) return -1;
    if (sceKernelUnloadModule(id) < 0) return -1;
  }
  return 0;
}

void vlibShutdown() {
  vlibSystemStateRecord& s = vlibSystemState;
  s.started = 0;
  vlibWaitFrame();
  vlibWaitFrame();
  // The bit is cleared after its step has run, so a second shutdown skips the step and a later
  // start-up can run it again.
  auto undo = [&s](std::uint8_t bit, void (*step)()) {
    if (s.stepMask & bit) {
      step();
      s.stepMask &= static_cast<std::uint8_t>(~bit);
    }
  };
  undo(kStepText, vlibTextTerm);
  undo(kStepNet, vnetShutdown);
  undo(kStepSound, vlibSoundShutdown);
  // The package ends before the pictures: the model data it still holds give their pictures back.
  undo(kStepQmx, vlibQmxDestroyContext);
  // No bit guards this call, just as none guards vlibPictureInit, so it runs on every shutdown.
  vlibPictureTerm();
  undo(kStepLoaderModules, [] {
    vlibUnloadModules();
    vlibLoaderStop();
  });
  undo(kStepGuPad, vlibGuTerm);
  undo(kStepHeap, vx::heap::Term);
  undo(kStepCallbacks, [] {
    // A step is a plain function pointer, so this lambda cannot capture s and fetches the record
    // itself. Each callback is unregistered from its source before it is deleted, so that no
    // source is left holding a deleted id.
    vlibSystemStateRecord& st = vlibSystemState;
    SceUID ms = st.msCallbackId;
    sceIoDevctl("fatms0:", SCE_MS_DEVCTL_UNREGISTER_CALLBACK, &ms, sizeof ms, nullptr, 0);
    sceKernelDeleteCallback(st.msCallbackId);
    sceUmdUnRegisterUMDCallBack(st.umdCallbackId);
    sceKernelDeleteCallback(st.umdCallbackId);
    scePowerUnregisterCallback(0);
    sceKernelDeleteCallback(st.powerCallbackId);
  });
}
