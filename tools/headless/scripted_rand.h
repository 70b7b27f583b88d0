// What the small games' rule tests share in place of the engine's generator and sound: draws of
// vlibRand answered from a script, and sound calls that play nothing. A test links it with
// -Wl,--wrap=_Z8vlibRandi -Wl,--wrap=_Z13vlibSoundPlayiihi -Wl,--wrap=_Z16vlibSoundBgmStopv.
#pragma once

#include <cstdint>
#include <deque>

// Draws of vlibRand answered in order before the generator's own.
extern std::deque<std::uint32_t> scriptedRand;
