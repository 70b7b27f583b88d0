// The table-tennis play scene on the framework: its scene record, the match start, the per-frame
// rally with the module's pads and hooks, the overlay, and the save data of settings and records.
#pragma once

#include <cstdint>

// Frames the rally has run since the match started; the lock-step exchange reads it.
extern std::int32_t tsPlayFrames;

void PLsetMode();
void PLenterScene();
void PLskipSubMenu();
void PLinitGame();
void PLrunRally();
void PLsyncSceneFlag();
void PLdrawRally();
// Table tennis's string writer: the kit's, with the colour's alpha multiplied by the scene's fade
// (the kit's replaces it). Position and glyph size in pixels.
void tsWriteString(const float* colour, const char* text, float x, float y, float cellWidth, float cellHeight,
                   float gap);
void PLexitScene();
void PLendMatch();
void initTablespinModule();

int TsStartLoad();
int TsStartSave();
// The system's delete dialog for the module's save data (request mode 7).
int TsStartDelete();
int saveNeeded();
// Leaving play: saves only when the settings or a best streak differ from the block last loaded
// or saved.
void TsSaveOnLeave();
int tablespinStreak(int mode);
