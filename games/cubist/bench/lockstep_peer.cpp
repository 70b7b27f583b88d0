// The partner console of the lockstep benchmark (--console 2 --headless): the guest side for the
// number of frames given as launch argument; its exit status says how far it came.
#include <cstdlib>
#include <vector>

#include "games/cubist/bench/lockstep_side.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/module.h"

int AppMain(int argc, char** argv) {
  std::vector<double> steps;
  return CubistLockstepSide(false, argc > 0 && argv[0] ? std::atoi(argv[0]) : 600, &steps);
}

const platform::ModuleRecord platformModule = {"cubist_lockstep_peer", 64, 0x4000, 256 * 1024, vlibMain};
