// BATTLE between two consoles: the host opens its room as the mode starts, lets the joined player in
// through its member window (or kicks it after asking), and then each console sets only its own
// side while the state words carry the other side's settings. A round starts once both consoles
// are in the settings phase, and play once both sent their settings end and the lock-step layer is
// in its game mode; both build the same field from the host's seed.
#pragma once

#include <cstdint>

struct BattleLinkWords {
  int settingsStartSent = 0;
  int settingsEndSent = 0;
  int startRequested = 0;
  int memberSlide = 0, kickSlide = 0;  // frames, 0 (out) to kBattleWindowFrames (in)
};
extern BattleLinkWords battleLink;

constexpr int kBattleWindowFrames = 13;  // frames a window takes to slide in or out

// Whether BATTLE runs between consoles (this console hosts or joined).
bool BattleLinked();
// This console's side: 0 the host (left), 1 the client (right).
int BattleOwnSide();
// The mode start's link part: the host opens its room; false when that failed (the main menu has
// been asked for).
bool BattleLinkModeStart();
// The menu's entry after the mode start and after every round.
void BattleLinkMenuInit();
// A frame of the menu over the link from its input frame on (member window, waiting, settings).
void BattleLinkMenuStep(std::uint32_t pressed);
// The round start's part, tried every frame: false while the partner is not in its settings phase
// or when the link ended (the way back started).
bool BattleLinkRoundStart(std::uint32_t pressed);
// A frame of the ready countdown before the lock-step: false when the link ended.
bool BattleLinkReadyStep(std::uint32_t pressed);
// At the end of the countdown, every frame: true once play may begin.
bool BattleLinkPlayStart();
// Once a frame in play and on the result: false when the link ended.
bool BattleLinkCheck();
// The countdown's drop of this console's walker goes out; the other walker's comes in.
void BattleLinkDropPublish(int dropHeight, int landingState);
// The member window and the kick dialog, drawn with the menu.
void BattleLinkMenuDraw();
