// The darts play scene: its scene record, the start of a game, the per-frame run with the opening
// flight and the pause menu, and turn1, the state machine of one throw with its two gauges.
#pragma once

#include <cstdint>

// Pad bits the play scene reads.
constexpr std::uint32_t kPadStart = 0x0008, kPadUp = 0x0010, kPadRight = 0x0020, kPadDown = 0x0040,
                        kPadLeft = 0x0080, kPadCircle2 = 0x2000;
constexpr std::uint32_t kPadDirections = 0x00F0;
constexpr std::uint32_t kPadThrowKeys = 0xF3F0;  // directions, L, R, triangle, circle, cross, square

constexpr int kIntroFrames = 151;       // frames of the opening flight (introTime 0 to 5 s)
constexpr int kBannerFrames = 90;       // frames of the rule banner
constexpr int kResultFrames = 90;       // frames a dart's result shows
constexpr int kTurnIntroFrames = 90;    // frames of the turn announcement
constexpr int kEndAutoFrames = 270;     // frames after the game's end before the title by itself
constexpr int kEndSkipFrames = 91;      // frames after the end before a direction leaves

void PLsetMode();
void PLenterScene();
void PLskipSubMenu();
void PLinitGame();
void PLrunGame();
void PLtickRandom();
void PLexitScene();
void initTurn();
void turn1();
void UpdateMaterL();
void UpdateMaterR();
void updatePauseMenu();
