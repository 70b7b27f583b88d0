// The scripted generator and the silent sound of the rule tests.
#include "tools/headless/scripted_rand.h"

std::deque<std::uint32_t> scriptedRand;

extern "C" std::uint32_t __real__Z8vlibRandi(int n);
extern "C" std::uint32_t __wrap__Z8vlibRandi(int n) {
  if (scriptedRand.empty()) return __real__Z8vlibRandi(n);
  const std::uint32_t r = scriptedRand.front();
  scriptedRand.pop_front();
  return r;
}
// Sounds are not played in the tests.
extern "C" int __wrap__Z13vlibSoundPlayiihi(int, int, std::uint8_t, int) { return 0; }
extern "C" void __wrap__Z16vlibSoundBgmStopv() {}
