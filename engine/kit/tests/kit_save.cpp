// A headless engine module that follows a save and then a load through the kit's save-result loop
// with no world: the loop's frames must still run the system dialog to its end. The results are
// logged for the script that runs it; --frames ends a run whose loop never returns.
#include <cstring>

#include "engine/kit/kitsaveloop.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

namespace {

// Buffers of the dialog lie in the image's static data (console addresses).
char gRecord[] = "kit_save record: 0123456789";
char gLoaded[64];

const char* Message(int) { return ""; }
void Show(const char*, int, int* button) { *button = 1; }
const kitSaveDialog kDialog{Message, Show, nullptr};

int Follow(int mode, char* data, std::uint32_t size, int isLoad) {
  vlibSaveRequest request;
  std::memset(&request, 0, sizeof request);
  request.mode = mode;
  request.gameName = "KITSAVE00";
  request.saveName = "0001";
  request.saveDataTitle = "kit_save";
  request.data = data;
  request.dataSize = size;
  vlibSaveDataStart(&request);
  int poll = 0;
  kitSaveResultDialog(kDialog, nullptr, 0, isLoad, &poll);
  return poll;
}

}  // namespace

int AppMain(int, char**) {
  vlibInitialize();
  platform::logf("kit_save: save -> %d", Follow(3, gRecord, sizeof gRecord, 0));
  const int load = Follow(2, gLoaded, sizeof gLoaded, 1);
  platform::logf("kit_save: load -> %d, %s", load, std::strcmp(gLoaded, gRecord) == 0 ? "same" : "different");
  vlibSoundTerminate();
  return 0;
}

const platform::ModuleRecord platformModule = {"kit_save", 32, 0, 64 * 1024, vlibMain};
