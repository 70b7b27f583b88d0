// One console of the lockstep benchmark: the cube puzzle's net link as host or guest through the
// lobby, the start synchronisation and a number of lockstep frames.
#pragma once

#include <vector>

// Runs on a console with the engine started: 0 when the frames were played, with the time each frame's
// pad step took (the exchange and the wait for the partner) in milliseconds of real time.
int CubistLockstepSide(bool host, int frames, std::vector<double>* stepMs);
