// The cube puzzle's title menus and the mechanics every menu screen shares: the per-frame pass,
// input with its repeat, the sliding cursor bar, pulsing colours, fades, the confirmation flash.
#pragma once

#include <cstdint>

// Menu state tables by menu id: each screen reopens on the row and column where it was left.
extern std::int32_t menuColumnCount[40];
extern std::int32_t menuRowCount[40];
extern std::int32_t menuColumn[40];
extern std::int32_t menuRow[40];

extern std::int32_t lastFadedScreen;
extern std::int32_t barPhase, glowPhase;  // 0..40
extern std::int32_t barTop;               // pixels, the cursor bar's top
extern std::int32_t repeatCounter;        // frames, up to 30
extern std::int32_t netRole;  // -1 single player, 0 HOST, 1 SEARCH
extern std::int32_t lastLowerBox;
extern std::int32_t netGameChosen;
extern std::int32_t titleFrames;  // frames of the animated title line, up to 792

// The pulse tables of the cursor bar and of glowing labels (21 colour indices).
extern const std::int32_t barPulse[21];
extern const std::int32_t glowPulse[21];

int title_start_menu();
int title_menu30();
int title_mode_select();
void title_fade_step(int style);
int title_row_cursor(int id, int lowestRow);
int title_menu30_cursor();

// The per-frame start of every menu screen: frame step, menu boxes, 2D clear and the backdrop.
void title_menu_pass();
// Draws the cursor bar (228 by 22 at x 8) one frame toward a target top.
void title_draw_bar(int targetTop);
// True on the frame a button of the local pad is pressed.
bool title_pressed(std::uint32_t bit);

// One direction of the local pad for the menus: the held word folded to one vertical and one
// horizontal bit, with the repeat rule applied; 0 when it does not act this frame.
std::uint32_t title_direction();
// Moves the cursor bar one frame toward a target top and returns its colour index.
int title_bar_step(int targetTop);

// The screens of the play modes and the lobby, entered from the title flow. Each returns 0 to
// start a game and -1 for its QUIT.
int title_stage_mode_menus(int fromModeChoice);
int title_survival_menus(int fromModeChoice);
int title_attack_menus(int fromModeChoice);

// Screen fades: the fade of a screen for one frame with its styles; 0 when no fade runs (the
// screen takes input), 1 while one runs, 2 when its fade-out has ended. A finished fade-in
// records the screen's id.
int title_screen_fade(int inStyle, int outStyle, int id);
void title_fade_in();
void title_fade_out();
// The glow colour of glowing labels, stepped once a frame.
int title_glow_step();
