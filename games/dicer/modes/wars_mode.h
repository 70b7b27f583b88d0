// WARS's flow, shared by the mode (wars_mode.cpp) and its screens (wars_screens.cpp): the menu's
// words, the round's words and the match end.
#pragma once

#include "games/dicer/wars/wars.h"

namespace vlib::graphics {
class v2dBase;
}

enum : int { kWarsCursorStart = 0, kWarsCursorSpeed = 1, kWarsCursorExit = 2 };
// Round phases of WARS beyond the shared ones: the score screen after a round, the match winner.
enum : int { kWarsPhasePlay = 1, kWarsPhaseReady = 4, kWarsPhaseResult = 32, kWarsPhaseMatch = 64, kWarsPhaseScore = 256 };
constexpr int kWarsFirstCountdown = 180, kWarsNextCountdown = 90;  // frames
constexpr int kWarsReadyLabelFrom = 90;                            // countdown frames
constexpr int kWarsExitFadeFrames = 4;

struct WarsFlow {
  bool countScreen = true;    // the player-count screen shows before the settings
  int cursor = kWarsCursorStart;
  int menuFrames = 0;         // frames of the menu
  int countdown = 0;          // frames of the ready countdown left
  bool introShown = false;
  int rounds = 0;
  int frames = 0;             // round frames (held outside play)
  int phaseFrames = 0;        // frames of the result, score or match phase
  int winner = kNoWalker;     // the round's winner, taken when it ends
  int matchWinner = kNoWalker;
  bool screenLeft = false;    // CIRCLE on the match screen
  int exitFade = 0;           // frames, 4 down to 1
};
extern WarsFlow warsFlow;

void WRreset();
// The field, shot and HUD hooks through which dice attack, crush and heal and the shots fly, fly
// in and are drawn: WARS's rounds and the manual's WARS page play by them.
void WarsAttackHooksConnect();
void WarsAttackHooksDisconnect();
// The menu's lower line for the item under the cursor (START, SPEED, EXIT).
const char* WarsMenuMessage(int cursor);
void WRinitMode();
// Screens (wars_screens.cpp).
void WRaddPrintMenu(vlib::graphics::v2dBase* layer);
void WRaddPrintGame(vlib::graphics::v2dBase* layer);
// The flying shots' heads, then their trails (the HUD calls it in WARS).
void WRshotsDraw();
