// An engine module that saves through the system dialog while it keeps drawing: a list save of
// a record, a load that must give the same bytes back, a save that the Memory Stick cannot hold
// (the input script fills it), the error dialog and a yes/no question about it, and a last load
// that must still find the first record. Each step is logged for the test that runs it.
#include <cstring>

#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

namespace {

// Buffers of the dialog lie in the image's static data (console addresses).
char gRecordA[] = "engine_save record A: 0123456789";
char gRecordB[] = "engine_save record B: a longer record that never reaches the stick";
char gLoaded[128];

void Frame() { vlibFrameSync(2); }

// Starts the request and runs frames until the wrapper has its result.
int Run(vlibSaveRequest* request) {
  if (vlibSaveDataStart(request) != 0) platform::logf("engine_save: the dialog did not start");
  int r;
  do Frame();
  while ((r = vlibSaveDataWait()) == 0);
  return r;
}

vlibSaveRequest Request(int mode, const char* saveName, char* data, std::uint32_t size) {
  vlibSaveRequest r;
  std::memset(&r, 0, sizeof r);
  r.mode = mode;
  r.gameName = "ENGSAVE00";
  r.saveName = saveName;
  r.saveDataTitle = "engine_save";
  r.newDataTitle = "new save";
  r.data = data;
  r.dataSize = size;
  return r;
}

bool LoadMatches(const char* saveName, const char* expected) {
  std::memset(gLoaded, 0, sizeof gLoaded);
  vlibSaveRequest load = Request(2, saveName, gLoaded, sizeof gLoaded);
  int r = Run(&load);
  platform::logf("engine_save: load %s -> %d", saveName, r);
  return r == 1 && std::strcmp(gLoaded, expected) == 0;
}

}  // namespace

int AppMain(int, char**) {
  vlibInitialize();
  platform::logf("engine_save: stick inserted %d, room for a save %d", vlibMemoryStickInserted(),
                 vlibHasFreeSpace(96 * 1024, 128 * 1024));

  vlibSaveRequest save = Request(5, nullptr, gRecordA, std::strlen(gRecordA));
  save.saveNameCount = 3;
  platform::logf("engine_save: list save -> %d", Run(&save));
  if (LoadMatches("0001", gRecordA)) platform::logf("engine_save: the loaded record matches");

  vlibSaveRequest full = Request(3, "0001", gRecordB, std::strlen(gRecordB));
  int r = Run(&full);
  platform::logf("engine_save: save on a full stick -> %d", r);
  if (r < 0) {
    vlibMessageDialogStart(static_cast<std::uint32_t>(SCE_UTILITY_SAVEDATA_ERROR_SAVE_MS_NOSPACE));
    while (vlibMessageDialogState() == 1) Frame();
    int button = 0;
    // "Save again?"
    r = vlibMessageBox(Frame, "\x82\xE0\x82\xA4\x88\xEA\x93\x78\x83\x5A\x81\x5B\x83\x75\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48", 2,
                       &button);
    platform::logf("engine_save: error shown; save again? -> %d, button %d", r, button);
  }
  if (LoadMatches("0001", gRecordA)) platform::logf("engine_save: the earlier save is intact");
  platform::logf("engine_save: %d frames", vlibGetFrameCount());
  vlibSoundTerminate();
  return 0;
}

const platform::ModuleRecord platformModule = {"engine_save", 64, 0x4000, 32 * 1024, vlibMain};
