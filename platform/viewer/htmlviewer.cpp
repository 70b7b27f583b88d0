// The online viewer's executable, installed on the demo disc where the games look for the system's.
#include "platform/kernel/module.h"
#include "platform/viewer/viewer.h"

const platform::ModuleRecord platformModule = {"htmlviewer", 32, 0, 64 * 1024, platform::viewer::viewerMain};
