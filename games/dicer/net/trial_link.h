// TRIAL on two consoles: the host chooses the rule and opens its room, accepts or refuses the player
// who joins, both choose their speeds, and a round starts only after the settings hand-shake and the
// start wait, so that both consoles build the same field from the host's seed and then run it in
// lock-step on both players' pads.
#pragma once

#include <cstdint>

struct TrialLinkWords {
  int hostPhase = 0;  // 1 while the host chooses the rule, before its room is open
  int settingsEndSent = 0;
  int startRequested = 0;
  int choiceSlide = 0, kickSlide = 0;  // frames, 0 (out) to kTrialWindowFrames (in)
};
extern TrialLinkWords trialLink;

constexpr int kTrialWindowFrames = 13;  // frames the host's choice and kick dialog take to slide in or out

// Whether TRIAL runs between consoles (this console hosts or joined).
bool TrialLinked();
// Players of a TRIAL round: 2 between consoles, else 1.
int TrialPlayers();
// This console's player: 0 the host, 1 the client.
int TrialOwnPlayer();
// The host accepted the joined player (set on the host, arrived on the client).
bool TrialPartnerConfirmed();
// The mode's start and exit with a role: a client keeps its own speed cap in the player-2 slot
// while it plays as player 2, and takes it back as it leaves.
void TrialLinkModeStart();
void TrialLinkModeExit();
// The TRIAL menu's entry and home-screen step with a role.
void TrialLinkMenuInit();
void TrialLinkMenuStep(std::uint32_t pressed);
// The round start, tried every frame: false while the partner is not in its settings phase, or when
// the link failed or CROSS left it (the way back to the menus has been started).
bool TrialLinkRoundStart(std::uint32_t pressed);
// A frame of the ready countdown: the partner's speed comes in; false when the link failed or CROSS
// left it.
// The round start loaded this console's characters: the partner hears of it.
void TrialLinkCharactersLoaded();
bool TrialLinkReadyStep(std::uint32_t pressed);
// At the end of the ready countdown, every frame: true once play may begin (settings end on both,
// the start wait and the game mode passed); false while waiting or after a link error.
bool TrialLinkPlayStart();
// The host's choice for the joined player and its kick dialog, drawn with the menu.
void TrialLinkMenuDraw();
// A frame of a linked round's result menu once it reads input: a cancelled link returns to the
// menus; circle asks to go back to the TRIAL menu (true).
bool TrialLinkResultMenu(std::uint32_t pressed);
