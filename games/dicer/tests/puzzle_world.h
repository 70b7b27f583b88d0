// A world, the scene lights and PUZZLE's archive from the built disc, as the mode change leaves
// them before the scene loads: the ground of the scene tests and the scene benchmark. Both run
// on a console with the engine started.
#pragma once

namespace dicer_test {

void PuzzleWorldOpen();
// The same ground for another mode with a field, from its own archive.
void FieldWorldOpen(const char* archive, int mode);
void PuzzleWorldClose();

}  // namespace dicer_test
