// The PUZZLE scene's ground for the scene tests and benchmark.
#include "games/dicer/tests/puzzle_world.h"

#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "engine/kit/kitgame.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/services.h"
#include "games/dicer/play/scene.h"

namespace dicer_test {

// Sets up and takes down the ground a scene is loaded onto. Opening makes the world and gives it
// to the kit, creates the lights, resets the scene, and then loads the mode's archive into the
// game's globals. Closing releases those same globals, so each open is paired with one close.
void PuzzleWorldOpen() { FieldWorldOpen("puzzlepsp.arc", kModePuzzle); }

void FieldWorldOpen(const char* archive, int mode) {
  dicerWorld = new vlib::graphics::v3dWorld();
  kitSetWorld(dicerWorld);
  SceneLightsCreate();
  SceneReset();
  SceneConnectEffects();
  vlibSetDataDir(kDicerDataDir);
  modeArchive = ArchiveLoadRetrying(archive, false, [] { LoadingFrame(0); });
  modeKind = mode;
  PlayerSlotsReset();
}

void PuzzleWorldClose() {
  ArcRelease(modeArchive);
  modeArchive = 0;
  SceneLightsRelease();
  // The kit lets go of the world first, so it is not left pointing at a released object.
  kitSetWorld(nullptr);
  vlibObjectRelease(dicerWorld);
  dicerWorld = nullptr;
}

}  // namespace dicer_test
