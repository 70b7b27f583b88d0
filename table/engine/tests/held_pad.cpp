// The controller read of the programs that hold the pad's buttons themselves.
#include "table/engine/tests/held_pad.h"

#include "platform/system/ctrl.h"

namespace {

uint32_t gButtons = 0;

}  // namespace

void held_pad::Hold(uint32_t buttons) { gButtons = buttons; }

extern "C" int __wrap__Z25sceCtrlReadBufferPositiveP11SceCtrlDatai(SceCtrlData* data, int) {
  *data = SceCtrlData{};
  data->Buttons = gButtons;
  data->Lx = data->Ly = 128;
  return 1;
}
