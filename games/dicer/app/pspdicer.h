// The dice puzzle's entry and main loop: the launch word, the start-up, the frame loop over the
// state machine, the frame end every loop of the game uses, and the way out to the launcher or
// the online viewer.
#pragma once

#include "engine/io/vlibfile.h"

namespace vlib::graphics {
class v3dWorld;
class v3dCamera;
}  // namespace vlib::graphics

extern vlib::graphics::v3dWorld* dicerWorld;
extern vlibDataHandle commonArchive;

// The launch mode of a launch word (null for none).
int LaunchModeOf(int argc, char** argv);
int DicerAppMain(int argc, char** argv);
void pspdicer(int launch);
// The start-up of pspdicer up to the first mode (tests run it alone).
void DicerStartUp(int launch);
void DicerShutDown();
// One pass of the frame loop; false when the loop is to end.
bool DicerFramePass();
void* ReadNowLoading();
void LoadingFrame(int drawn);
// The online viewer's hand-over: its loading picture and the module start.
void DicerHandOverToViewer();
