// The cube puzzle's 2D layer: one 2D frame above the 3D scene, the table of pictures it draws
// from (loaded in sets as the game moves between its modes), and the drawing functions every
// screen uses: text in the bitmap fonts, numbers, interface parts, stage plates, frames and bars.
// Positions are screen pixels, top-left corners.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v2dBase;
}

constexpr int kHudPictures = 114;
extern vlib::graphics::v2dBase* hudFrame;
extern std::int32_t hudPicture[kHudPictures];  // texture indices, 0 not loaded, -1 failed
extern std::int32_t glyphSizeOverride[2];      // width, height in pixels; 0 none
extern std::int32_t fadeOverlay;
extern float fadeLevel;                        // 0.0 .. 1.0
extern std::int32_t fadeState;  // 0 idle, 1 in, 2 out, 8 in done, 9 out done, 11 game curtain

// The menus' upper-right frame, redrawn with every clear: which plates it shows (99 none) and the
// frames of their animations; nothing while a save runs.
extern std::int32_t menuBackdrop;
extern std::int32_t confirmState, confirmFrames;
extern std::int32_t boxFrames[3];
extern std::int32_t saveBusy;

void cubist_hud_init();
void cubist_hud_load_common();
void cubist_hud_plates_large();
void cubist_hud_plates_medium();
void cubist_hud_release_plates();
void cubist_hud_set_b();
void cubist_hud_set_c();
void cubist_hud_set_d();
void cubist_hud_release_backgrounds();
void cubist_hud_term();
// Clears the 2D frame and redraws the menus' upper-right frame; _only leaves that frame out.
void cubist_hud_clear();
void cubist_hud_clear_only();
// Draws the menus' upper-right frame: the plates menuBackdrop names.
void title_draw_backdrop();
void cubist_hud_update();

void cubist_hud_text(int x, int y, int colour, int font, const char* text);
void cubist_hud_number(int x, int y, int colour, int style, int value, int digits,
                       int noLeadingZeros);
void cubist_hud_part(int x, int y, int colour, int kind);
void cubist_hud_plate(int x, int y, int colour, int n);
void cubist_hud_frame(int x, int y, int width, int height, int colour, int style);
void cubist_hud_bar(int x, int y, int width, int colour, int style);

// The horizontal advance in pixels after a character of a font.
int cubist_hud_advance(int font, int code);
