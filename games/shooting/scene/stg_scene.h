// The shooting game's play scene on the framework and its best-score block on the Memory Stick.
#pragma once

#include <cstdint>

// Fills scene 2's record with the play scene's callbacks (the framework's play set-up).
void installPlayScene();
// The play frames of the run (opening and play), for the net layer's pad clearing.
extern std::int32_t stgRunFrames;
// Around a frame held for the partner's data: the enemies' paths stop.
void stgHoldFrame(int paused);
// The module's start-up of the scene unit.
void stgInitScene();
// The best-score block: read when the boot scene hands over, written after a new record, and the
// system's list of save data to delete.
int StgStartLoad();
int StgStartAutoSave();
int StgStartDelete();
// The setup pages' view of a record (mode 0 one minute, 1 three minutes); 0 when there is none.
int stgShootingRecord(int mode, std::int32_t* score, std::uint32_t* date);
