// The OPTIONS and Sound screens, the volume rule and the key types' button assignments.
#pragma once

// Engine volume of a level 0..8: level x 16, 127 for level 8.
int CubistVolume(int level);
// Both engine volumes from the saved levels; folds versusSpeed into 0..3.
void CubistApplyVolumes();
// The OPTIONS screen (id 6): 0 open the Sound screen, 3 leave.
int title_option_menu();
// The Sound screen (id 7): the row it was left on.
int title_sound_menu();
// The OPTIONS screen until it is left, the Sound screen between.
void title_options_loop();
// RIGHT (+1) or LEFT (-1) on an OPTIONS row (0 Sound, 1 Guide Mark, 2 Key config): on Sound both
// levels move where they can, each setting its volume.
void title_option_change(int row, int step);
// The level marks of the Sound row: the mean of the two levels.
int title_sound_marks();
// The lower panels of OPTIONS and MEMORY STICK (their values, drawn behind the mode menu).
void title_draw_options_panel();
void title_draw_memory_panel();
