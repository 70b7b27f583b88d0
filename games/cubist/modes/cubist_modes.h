// The screens of stage mode and Survival: mode screens, records lists, the mode menu with its
// lower panels, the LEVEL and CHARACTERS screens, and the loops that chain them.
#pragma once

#include <cstdint>

extern const char* const kSpeedNames[4];
extern const char* const kVersusLevelNames[3];
extern const char* const kCharacterNames[9];

// 0 start, 2 quit.
int title_stage_mode_screen();
int title_survival_screen();
// The row chosen: 0 START, 1 LEVEL, 2 CHARACTERS, 3 OPTIONS, 4 MEMORY STICK, 5 EXIT.
int title_mode_menu();
void title_level_menu();
void title_menu16();
void title_versus_level_menu();
void title_character_menu();

// The mode menu's UP/DOWN: HOST skips OPTIONS and MEMORY STICK, SEARCH also LEVEL.
void title_mode_menu_cursor(std::uint32_t direction);
// The first shown place of a scrolling records list after one step up (-1) or down (1): not
// above the first place, and down only while places below the four shown are hidden.
int title_records_scroll(int first, int count, int step);

// Records lists into the lower panel, from a 0-based first place.
void title_draw_stage_records(int scrolling, int first);
void title_draw_survival_records(int scrolling, int first);
// A Survival time in sixtieths of a second as hours, minutes and seconds (99:59:59 from 100
// hours on).
void title_survival_time(std::int32_t time, int* hours, int* minutes, int* seconds);

// The mode menu's labels (id 3, or the 100ATTACK option menu's with id 24), the upper-right
// frame, and with lowerPanel the lower panel in the pulsing colour with the bar held at its row.
void title_draw_mode_menu(int lowerPanel, int id);
// The menu whose labels stand behind a sub-screen: the 100ATTACK option menu (24) in 100ATTACK,
// else the mode menu (3).
int title_menu_behind();
// The lower panel of a mode-menu row (rows of the 100ATTACK option menu with attackMenu 1).
void title_draw_lower_panel(int row, int attackMenu);
void title_draw_level_values();
void title_draw_character_panel();
