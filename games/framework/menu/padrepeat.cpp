// The menus' auto-repeat of held direction keys.
#include "games/framework/menu/padrepeat.h"

#include "engine/kit/kitpad.h"

// Turns a held direction key into single steps by counting down a wait shared by both key pairs.
// Pair picks the held key and lets Step decide, or clears the wait and code when neither key is
// down, so asking both pairs in one frame lets the idle one reset the other's repeat.
std::int32_t repeatWait = 0;
std::int32_t repeatCode = 0;

namespace {

constexpr std::int32_t kFirstDelay = 12;  // frames after the first step
constexpr std::int32_t kNextDelay = 6;    // frames between later steps
constexpr std::uint32_t kUp = 0x10, kRight = 0x20, kDown = 0x40, kLeft = 0x80;

int Step(int code) {
  // The wait runs before the code is compared, so changing straight from one key to its opposite
  // still sits out the frames left.
  if (repeatWait > 0) {
    --repeatWait;
    return 0;
  }
  if (repeatCode == code) {
    repeatWait = kNextDelay;
  } else {
    repeatWait = kFirstDelay;
    repeatCode = code;
  }
  return code;
}

int Pair(std::uint32_t first, int firstCode, std::uint32_t second, int secondCode) {
  const std::uint32_t held = kitPadRecords[0].held;
  // With both keys of a pair held, the first one wins.
  if (held & first) return Step(firstCode);
  if (held & second) return Step(secondCode);
  repeatWait = 0;
  repeatCode = 0;
  return 0;
}

}  // namespace

int padRepeatUpDown() { return Pair(kUp, 1, kDown, 3); }
int padRepeatLeftRight() { return Pair(kRight, 2, kLeft, 4); }
