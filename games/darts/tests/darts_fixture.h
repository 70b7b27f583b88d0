// What the darts tests share: a module record for the framework's sound cues, scripted draws of
// the engine generator, and a fresh game under chosen settings.
#pragma once

#include <cstdint>

#include "games/darts/darts_game.h"
#include "tools/headless/scripted_rand.h"

// A new game: settings, the game record reset as at program start, gauges and darts at rest,
// the opening flight and the rule banner over.
void freshGame(int rule, int players = 1, int level = 2);
// One frame of the pad: held and newly pressed buttons.
void pad(std::uint32_t held, std::uint32_t pressed = 0);
