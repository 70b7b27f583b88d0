// The cube puzzle's pad layer: this console's pad read once a frame, the per-player pad records
// the players read, key types, the button tests, the pause toggle, and the net link's entry
// points.
#pragma once

#include <cstdint>

#include "engine/system/vlibpad.h"

// Button bits of the pad words.
enum : std::uint32_t {
  kPadSelect = 0x1, kPadStart = 0x8, kPadUp = 0x10, kPadRight = 0x20, kPadDown = 0x40,
  kPadLeft = 0x80, kPadL = 0x100, kPadR = 0x200, kPadTriangle = 0x1000, kPadCircle = 0x2000,
  kPadCross = 0x4000, kPadSquare = 0x8000
};

// The button codes (mark, capture, bomb, accelerate) of key types 0..3 (A to D).
extern const std::int32_t kKeyTypeMap[4][4];

extern vlibPadPublished localPad;
extern vlibPadPublished playerPad[4];
extern std::int32_t keyRecord[4][4];  // mark, capture, bomb, accelerate button codes
extern vlibPadPublished replayPads[3600];
extern std::int32_t demoFrame;        // frames of the answer replay played so far

// The button of a key code (0 CIRCLE, 1 CROSS, 2 TRIANGLE, 3 SQUARE, 4 L, 5 R); 0 for any other.
std::uint32_t CubistButtonOf(int code);
int cubist_pad_update();
int cubist_pad_vnet_Initialize(int role);
void cubist_pad_vnet_Terminate();
int cubist_pad_vnet_check_connect();
void CubistNetGameEnd();
void CubistPauseToggle();
void CubistSetKeyType(int player, int type);
int CubistMarkPressed(int player);
int CubistCapturePressed(int player);
int CubistBombPressed(int player);
int CubistAccelerateHeld(int player);
// One direction folded from the held word: UP before DOWN, RIGHT before LEFT, the two ORed.
std::uint32_t CubistPlayerDirection(int player);
std::uint32_t CubistPadDirection();
int CubistPressedCircle();
int CubistPressedCross();
int CubistPressedL();
int CubistPressedR();
