// A headless module that saves through the engine's wrapper with the save-result dialog: the
// Memory Stick notice drawn, a save that the input script answers quickly (held until the notice
// has stood 30 frames), then a save on a full Memory Stick whose questions the script answers. Its
// log tells the runner the answers, results and frame counts.
#include <cstring>

#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitsaveloop.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/menu/cells.h"
#include "games/framework/menu/savedialog.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

namespace {

char gRecord[] = "fw_save record";  // in the image's static data (a console address)

vlibSaveRequest Request() {
  vlibSaveRequest r;
  std::memset(&r, 0, sizeof r);
  r.mode = 3;
  r.gameName = "QRTZ40029";
  r.saveName = "-02";
  r.data = gRecord;
  r.dataSize = sizeof gRecord;
  return r;
}

// The dialog advances at the end of each drawn frame: the module keeps its world running.
vlib::graphics::v3dWorld* gWorld = nullptr;

void Save(const char* what) {
  vlibSaveRequest request = Request();
  saveNoticeShown = 1;  // the game drew the notice with its request
  const int start = vlibGetFrameCount();
  vlibSaveDataStart(&request);
  int result = 0;
  const int answer = saveResultDialog(gWorld, 1, 0, &result);
  platform::logf("fw_save: %s: answer %d, result %d, %d frames", what, answer, result, vlibGetFrameCount() - start);
}

}  // namespace

int AppMain(int, char**) {
  vlibInitialize();
  gWorld = new vlib::graphics::v3dWorld();
  Save("quick save");
  Save("full stick");
  vlibSoundTerminate();
  return 0;
}

const platform::ModuleRecord platformModule = {"fw_save", 64, 0x4000, 64 * 1024, vlibMain};
