// The block game's place in the module: the play scene's set-up for the framework's scene machine,
// the default ranking at start-up and the ranking's save data on the Memory Stick.
#pragma once

// Scene 2's set-up: enter, step (the fade, the game object, the fade back) and the background.
void installPlayScene();
// The default saved ranking, written after the settings are initialised.
void initKdModule();
// Reads the saved ranking (at the end of the start-up scene); 1.
int KdStartLoad();
// Writes it, making room through the deletion list when the player agrees; 1.
int KdStartAutoSave();
// The system's list of save data to delete; 1.
int KdStartDelete();
