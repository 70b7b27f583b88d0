// The battle hand-off: the shell that owns the battle's world and archive and runs, in turn, the
// story prologue and one battle as blocking loops, with the sound banks loaded around them.
#pragma once

constexpr const char* kVeilDataDir = "disc0:/PSP_GAME/USRDIR/veilrunner/data/";
constexpr const char* kVeilMenuDir = "disc0:/PSP_GAME/USRDIR/veilrunner/datasrc/menu/";
constexpr int kVeilBattleType = 4;  // prologue, then battle

// Runs one pass of the shell in a world of its own, then releases it. `difficulty` 0..2.
void veil_btlMenu(int type, int difficulty);
// One world frame of the world the shell runs, for the sound loads inside it.
void veilShellFrame();
