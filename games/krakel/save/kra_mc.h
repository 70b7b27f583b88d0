// The action game's game data on the Memory Stick: one save (game name "QRTZ40030", no save name)
// holding the whole GameData record. Every operation is modal: it starts the system save dialog
// and keeps the given world running until the dialog and the game's own messages have ended.
#pragma once

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

constexpr char kKraGameName[] = "QRTZ40030";

// 1 when GameData was replaced by a save that loaded without error and passed KraGameDataCheck;
// 0 when it was left as it was (no save, a cancel, an error, broken data).
int KraStartLoad(vlib::graphics::v3dWorld* world);
// Save, battle save, autosave and delete answer 0 whatever the outcome; the player has seen it.
int KraStartSave(vlib::graphics::v3dWorld* world);
// As the save, with a black plate at 80 % over the whole screen on `layer` (cleared by the caller).
int KraStartSaveBattle(vlib::graphics::v3dWorld* world, vlib::graphics::v2dBase* layer);
// The save after a versus battle: the "saving" plate on `layer` while a Memory Stick is in, held
// at least 30 frames; it can only be left by a save or a yes to going on without one.
int KraStartAutoSave(vlib::graphics::v3dWorld* world, vlib::graphics::v2dBase* layer);
int KraStartDelete(vlib::graphics::v3dWorld* world);

// Gives the battle's end menus their save: KraStartSaveBattle over the battle's world on a layer
// of its own for the call.
void KraSaveInstallBattleHook();
