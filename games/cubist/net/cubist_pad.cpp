// The pad layer: this console's pad, the recorded pad of an answer replay, the camera choice, the
// hand-over to the net link between consoles, the key types and the button tests.
#include "games/cubist/net/cubist_pad.h"

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/modes/cubist_pause.h"
#include "games/cubist/net/cubist_net.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"

// Each call to cubist_pad_update reads this console's pad, may put a recorded frame in its place,
// and hands the result to player 0 or, in a net game, to the net step. The button tests draw on
// two sources: those that take a player read playerPad through that player's row of keyRecord, and
// the others read localPad directly. CubistSetKeyType has to fill a player's row before play,
// because a zeroed row maps all four actions to CIRCLE.
vlibPadPublished localPad = {};
vlibPadPublished playerPad[4] = {};
std::int32_t keyRecord[4][4] = {};
vlibPadPublished replayPads[3600] = {};
std::int32_t demoFrame = 0;
// Rows 0, 2 and 3 give mark and capture the same code, so one press answers both tests; only row 1
// separates them.
const std::int32_t kKeyTypeMap[4][4] = {{0, 0, 2, 3}, {0, 1, 2, 3}, {1, 1, 2, 3}, {0, 0, 2, 1}};

namespace {

bool ValidPlayer(int player) { return player >= 0 && player < 4; }

int PressedCode(int player, int slot) {
  if (!ValidPlayer(player)) return 0;
  return (playerPad[player].pressed & CubistButtonOf(keyRecord[player][slot])) != 0;
}

std::uint32_t Fold(std::uint32_t held) {
  const std::uint32_t vertical = held & kPadUp ? std::uint32_t(kPadUp) : held & kPadDown ? std::uint32_t(kPadDown) : 0;
  const std::uint32_t horizontal = held & kPadRight ? std::uint32_t(kPadRight) : held & kPadLeft ? std::uint32_t(kPadLeft) : 0;
  return vertical | horizontal;
}

}  // namespace

std::uint32_t CubistButtonOf(int code) {
  constexpr std::uint32_t kButtonOfCode[6] = {kPadCircle, kPadCross, kPadTriangle, kPadSquare, kPadL, kPadR};
  return code >= 0 && code < 6 ? kButtonOfCode[code] : 0;
}

int cubist_pad_update() {
  vlibPadRead(&localPad);
  if (demoMode == 1) {
    if (demoFrame < 3600) {
      // The live CIRCLE press must be tested before the next line overwrites localPad with the
      // recorded frame, or the player could not interrupt the replay.
      if (localPad.pressed & kPadCircle) gameResult = 5;
      localPad = replayPads[demoFrame];
      ++demoFrame;
    }
  } else if (demoMode != 0) {
    return 1;
  }
  // During a replay localPad already holds the recorded frame, so recorded L and R presses step
  // the camera too. The row cycles 0, 1, 2, 0.
  if (gApp && gApp->stages[0] && gApp->stages[0]->inputLocked == 0 && pauseActive == 0 &&
      (localPad.pressed & (kPadL | kPadR))) {
    saveRecord.cameraRow = (saveRecord.cameraRow + 1) % 3;
  }
  if (netPlay == 0) {
    playerPad[0] = localPad;
    return 1;
  }
  return CubistNetPadStep();
}

void CubistPauseToggle() {
  if (netPlay == 0 && stageInPlay == 1 && (localPad.pressed & kPadStart)) {
    title_se_play(1);
    pauseActive = 1 - pauseActive;
    cubist_pause_open();
  }
}

void CubistSetKeyType(int player, int type) {
  if (!ValidPlayer(player)) return;
  // Negative types and types above 2 all select row 3, so the table index stays in range whatever
  // a caller passes.
  const int t = type >= 0 && type < 3 ? type : 3;
  for (int i = 0; i < 4; ++i) keyRecord[player][i] = kKeyTypeMap[t][i];
}

int CubistMarkPressed(int player) { return PressedCode(player, 0); }
int CubistCapturePressed(int player) { return PressedCode(player, 1); }
int CubistBombPressed(int player) { return PressedCode(player, 2); }
int CubistAccelerateHeld(int player) {
  if (!ValidPlayer(player)) return 0;
  return (playerPad[player].held & CubistButtonOf(keyRecord[player][3])) != 0;
}
std::uint32_t CubistPlayerDirection(int player) {
  return ValidPlayer(player) ? Fold(playerPad[player].held) : 0;
}
std::uint32_t CubistPadDirection() { return Fold(localPad.held); }
int CubistPressedCircle() { return (localPad.pressed & kPadCircle) != 0; }
int CubistPressedCross() { return (localPad.pressed & kPadCross) != 0; }
int CubistPressedL() { return (localPad.pressed & kPadL) != 0; }
int CubistPressedR() { return (localPad.pressed & kPadR) != 0; }
