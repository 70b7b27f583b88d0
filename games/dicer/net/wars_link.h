// WARS between consoles (two to five): the host chooses the player count and then opens its room;
// its member window lists the consoles that joined (any of them may be refused through the kick
// dialog) and closes the room at its start line, after a confirmation. Only the host sets the
// speed and starts; the other consoles follow its words and start 60 frames after its start
// request. Every round begins with a hand-shake of all linked consoles and runs in lock-step from
// the host's seed plus the round number; the slots beyond the linked consoles are computer players.
#pragma once

#include <cstdint>

struct WarsLinkWords {
  int settingsStartSent = 0;
  int settingsEndSent = 0;
  int clientStartDelay = 0;  // frames since the client saw the host's start request, 0 to 60
  int memberSlide = 0, kickSlide = 0, confirmSlide = 0;  // frames, 0 (out) to kWarsWindowFrames (in)
};
extern WarsLinkWords warsLink;

constexpr int kWarsWindowFrames = 13;   // frames a window takes to slide in or out
constexpr int kWarsClientStartDelay = 60;  // frames
// The host's window states.
enum : int { kWarsMemberWindow = 0, kWarsKickDialog = 1, kWarsStartConfirm = 2 };

// Whether WARS runs between consoles (this console hosts or joined).
bool WarsLinked();
// This console's player index: 0 on the host, the member index on a client.
int WarsOwnSlot();
// The consoles linked as the host last counted them (1 to 5).
int WarsLinkedConsoles();
// The mode start's link part: a client never sets the player count.
void WarsLinkModeStart();
// The menu's entry (after the mode start, a round or the match): false when a client stops there.
bool WarsLinkMenuInit();
// A frame of the menu over the link once it reads input: the host's player count, its member
// window, kick dialog and start confirmation, the clients' waits, the settings phase.
void WarsLinkMenuStep(std::uint32_t pressed);
// The round start's hand-shake, tried every frame: false while a console is missing or when the
// link ended (the way back started); true once the generator is seeded for the round.
bool WarsLinkRoundStart(std::uint32_t pressed, int round);
// The slot kinds of a round over the link: humans below the linked consoles, computer players up
// to the player count, nobody beyond.
void WarsLinkKinds(int* kinds, int playerCount);
// After the round's set-up: the staggered wait, lock-step and the game mode; false when it failed
// (the error was shown and the way back started).
bool WarsLinkPlayStart(int round);
// Once a frame from the countdown to the match screen: false when the link ended.
bool WarsLinkCheck();
// The member window, the kick dialog and the start confirmation, drawn with the menu.
void WarsLinkMenuDraw();
