// The module's registered kit tables and world.
#include "engine/kit/kitgame.h"

namespace {
// Used until tables are registered, and again after a null registration, so kitGame() can return a
// reference without a check.
const kitGameTables kNone{};
const kitGameTables* gTables = &kNone;
vlib::graphics::v3dWorld* gWorld = nullptr;
}  // namespace

void kitRegisterGame(const kitGameTables* tables) { gTables = tables != nullptr ? tables : &kNone; }
void kitSetWorld(vlib::graphics::v3dWorld* world) { gWorld = world; }
const kitGameTables& kitGame() { return *gTables; }
vlib::graphics::v3dWorld* kitWorld() { return gWorld; }
