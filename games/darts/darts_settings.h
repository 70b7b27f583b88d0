// Where a darts game takes its players, rule and computer level from.
#pragma once

// Scene 1 until the setup pages exist: the framework's stand-in screen (circle plays, cross goes
// back) with the darts settings set to fixed defaults, a match against the computer at level 3
// under zero-one.
void enterDartsSetupStandIn();
