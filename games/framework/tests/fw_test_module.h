// A module record for the framework's unit tests: every scene's set-up and callbacks counted,
// the machine form chosen per test.
#pragma once

#include <string>
#include <vector>

#include "games/framework/app/fwmodule.h"

namespace fwtest {

// What the counting record saw, in order ("enter 0", "leave 0", "setup 3", "run 2", ...).
extern std::vector<std::string> events;
// The scene-light flag when each set-up ran, and the light updates a leave ran.
extern std::vector<int> lightAtSetup;
extern int lightUpdates;
// Sound calls seen by the wrapped sound library: "load NAME", "play BANK KIND", "release BANK".
extern std::vector<std::string> sound;

// Installs a test record of the given form: counting set-ups for every scene, the sub-menu step of
// scene `startScene` sets state 5, and its start step calls initGame.
void install(FwMachineRules rules);
const FwModule& module();

}  // namespace fwtest
