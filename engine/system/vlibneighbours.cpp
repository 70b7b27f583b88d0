// Stand-ins for the calls the start-up, frame pacing and shutdown make into engine units that are
// not part of this library yet. Each is a weak definition: the unit's own definition replaces it
// wherever that unit is linked.
#include "engine/system/vlibneighbours.h"

#define VLIB_STANDIN __attribute__((weak))

// 3D package and text: nothing to set up.
VLIB_STANDIN void vlibQmxCreateContext() {}
VLIB_STANDIN void vlibQmxDestroyContext() {}
VLIB_STANDIN void vlibTextInit() {}
VLIB_STANDIN void vlibTextTerm() {}

// Sound: silent.
VLIB_STANDIN void vlibSoundInit() {}
VLIB_STANDIN void vlibSoundUpdate() {}
VLIB_STANDIN void vlibSoundShutdown() {}

// Scene objects: none registered.
VLIB_STANDIN int vlibObjManUpdateAll() { return 0; }
