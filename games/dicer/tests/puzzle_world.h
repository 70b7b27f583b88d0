// A world, the scene lights and PUZZLE's archive from the built disc, as the mode change leaves
// them before the scene loads: the ground of the scene tests and the scene benchmark. Both run
// on a console with the engine started.
#pragma once

namespace dicer_test {

void PuzzleWorldOpen();
void PuzzleWorldClose();

}  // namespace dicer_test
