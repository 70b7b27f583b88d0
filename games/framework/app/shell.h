// The small games' shell: AppMain and the module main loop in its three forms (full; short;
// battle hand-off), with the module-wide state other units read.
#pragma once

#include <cstdint>

#include "engine/io/vlibfile.h"
#include "engine/system/vlibpad.h"

extern std::int32_t fwFrameCounter;       // completed passes
extern vlibDataHandle fwCommonArchive;    // "commonpsp.arc"
extern vlibPadPublished fwPad;            // the main loop's pad record
extern bool fwCaptureOn;                  // block's capture toggle
extern std::int32_t fwCaptureValue;       // kept between vlibCaptureStop and vlibCaptureStart

// The short form's pass of the two-console game, with the net checks and the held frames.
void fwNetShortPasses();
// The full form's pass of the two-console game (table tennis), with the same checks.
void fwNetFullPasses();
// Whether the full form's pass goes on, after playGame, to the scene-light update and the second
// draw: not while a scene enters in a record that asks for quiet entering (its scene is being set up).
bool fwPassDrawsSecond();
// The module main loop; start mode 0 is the only one AppMain passes.
void fwMainLoop(int startMode);
// The module's one-time initialisation: scene units, scene machine towards scene 5, generator.
void initGameSystem();
// Block's capture toggle: L and R held with SELECT newly pressed turns capture on or off.
void fwCaptureToggle(const vlibPadPublished& pad);
// Runs the record: initialise, main loop, 60 idle frames, sound terminate, launcher.
int fwAppMain(const struct FwModule& module);
