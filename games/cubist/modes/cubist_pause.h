// The in-game pause screen of a one-console game: CAMERA (three camera distances), KEY CONFIG
// (four button presets), RESUME, RESTART and EXIT, the last three confirmed with YES or NO.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kPauseMainList = 99;
inline constexpr std::int32_t kPauseRepeatFrames = 30;  // frames (30 a second) between repeats

// 99 main list; 0 CAMERA; 1 KEY CONFIG; 2 RESUME, 3 RESTART, 4 EXIT confirmation.
extern std::int32_t pauseScreen;
extern std::int32_t pauseCursor;       // main list 0..4, kept between pauses
extern std::int32_t cameraCursor;      // 0..2
extern std::int32_t keyCursor;         // 0 the preset line, 1 EXIT
extern std::int32_t confirmChoice[3];  // RESUME, RESTART, EXIT: 0 YES, 1 NO
extern std::int32_t moveDelay;         // frames since a direction acted, up to 30

// Sets up the screen as the pause opens: the main list, the preset line, every choice on NO.
void cubist_pause_open();
// Called once a frame while paused: draws the window and runs the current screen.
void cubist_pause_draw();
