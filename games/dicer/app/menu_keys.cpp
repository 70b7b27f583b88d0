/*
 * Turns the held directions of pad 0 into menu key events: each axis keeps its own held key and
 * frame count, and Sample steps that count on each call, so an axis must be asked once a frame.
 */
#include "games/dicer/app/menu_keys.h"

#include <cstdint>

#include "games/dicer/app/game.h"

namespace {

constexpr int kRepeatFirst = 21, kRepeatEvery = 13;  // frames of holding

// One axis's held key and the frames it has been held since its press.
struct Repeat {
  int key = kMenuKeyNone;
  int frames = 0;
};
Repeat vertical, horizontal;

int Sample(Repeat& r, std::uint32_t up, std::uint32_t down, bool downWins) {
  const PlayerPad& pad = playerPads[0];
  const bool upHeld = (pad.held & up) != 0, downHeld = (pad.held & down) != 0;
  const int key = downHeld && (downWins || !upHeld) ? kMenuKeyDown : upHeld ? kMenuKeyUp : kMenuKeyNone;
  if (key == kMenuKeyNone) return r.key = kMenuKeyNone;
  if (key != r.key || (pad.pressed & (up | down))) {
    r.key = key;
    r.frames = 0;
    return key;
  }
  ++r.frames;
  // After the press at frame 0, a held key answers at frames 21, 34 and 47.
  return r.frames >= kRepeatFirst && (r.frames - kRepeatFirst) % kRepeatEvery == 0 ? key : kMenuKeyNone;
}

}  // namespace

int MenuKeyRepeatV() { return Sample(vertical, kPadUp, kPadDown, false); }
int MenuKeyRepeatH() { return Sample(horizontal, kPadRight, kPadLeft, true); }
