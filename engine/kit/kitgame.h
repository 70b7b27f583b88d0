// The game kit's registration: each module that links the kit registers its world and its tables
// (picture list, cell table, layout tables, light preset, sound-effect table) once at start. The
// kit's state is module-level, one set per executable.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v3dWorld;
}

// One picture of a game's list: the registry name, the directory under the disc's user folder
// ("disc0:/PSP_GAME/USRDIR/...") and the file name.
struct kitPictureEntry {
  const char* name;
  const char* directory;
  const char* file;
};

// One cell of a picture sheet (24 bytes): a rectangle of one picture in texels.
struct kitCell {
  std::int32_t picture;  // index into the sheet's texture index table
  float left, top;       // texels
  float width, height;   // texels
  std::int32_t flip;     // 0 as is, 1 mirrored left to right, 2 top to bottom, 3 both
};

constexpr int kKitLayoutACount = 13;
constexpr int kKitLayoutBCount = 14;

struct kitGameTables {
  const kitPictureEntry* pictures = nullptr;
  std::int32_t pictureCount = 0;
  const kitCell* cells = nullptr;
  std::int32_t cellCount = 0;
  const float* layoutA = nullptr;      // kKitLayoutACount floats, or null
  const float* layoutB = nullptr;      // kKitLayoutBCount floats, or null
  const float* lightPreset = nullptr;  // the record v3dLight::SetPreset copies, or null
  const std::int32_t* soundEffects = nullptr;  // sound-bank handles by effect index
  std::int32_t soundEffectCount = 0;
};

// Registers the module's tables (kept by pointer; they are the game's constant data) and world.
void kitRegisterGame(const kitGameTables* tables);
void kitSetWorld(vlib::graphics::v3dWorld* world);
const kitGameTables& kitGame();
vlib::graphics::v3dWorld* kitWorld();
