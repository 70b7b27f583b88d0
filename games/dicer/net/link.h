// The dice puzzle's link control as the shell and the modes see it: starting and ending the link,
// the per-frame status check with its error messages, the way back to the menus after a link
// error, and the frames that keep the screen drawn while the game waits on the link.
#pragma once

#include <cstdint>

struct vlibPadPublished;

// Words of the lock-step layer the main loop reads (they live in the layer's state).
extern std::int32_t& linkActive;
extern std::uint8_t& lockStepFlag;
extern std::uint8_t& frameDataArrived;
extern int& linkFailed;
// TRIAL's result screen: the link was cancelled or lost while it showed.
extern int trialLinkCancel;

constexpr int kNetMessageFrames = 180;  // frames a link message stays
constexpr int kNetMessageBlankFrames = 31;  // of them, frames before the text appears
constexpr int kStatusErrorCount = 31;  // consecutive bad checks that end the link

extern const char kMsgConnecting[], kMsgWaiting[], kMsgConnectFailed[], kMsgLinkError[], kMsgRoomFull[],
    kMsgJoinFailed[], kMsgKicked[], kMsgHostCancelled[], kMsgClientCancelled[], kMsgPlayerCancelled[],
    kMsgRefused[], kMsgInterrupted[];
// The host's member window and the client's wait, alike in the two-player modes.
extern const char kMsgWaitJoin[], kMsgCanRefuse[], kMsgGoOn[], kMsgWaitPermit[], kMsgClientExit[];

// A window's slide counter one frame toward `target` (frames).
void NetSlideToward(int& frames, int target);
// The joined player 1 of a two-player room left: its slot, presence and the kick dialog are cleared.
void NetMemberGone();
// A frame of the host's kick dialog over the joined player 1 of a two-player room: LEFT or RIGHT
// toggle yes and no; CIRCLE on yes kicks it (true); CIRCLE or CROSS closes the dialog.
bool NetKickDialogStep(std::uint32_t pressed, bool member);

int initTuusin(int host);
void endTuusin();
int NetCheckStatus();
void TRnetCancelCheck();
void NetErrorReturn();
// False once the link failed or ended on another console's side (the status check has shown its
// message) or the game mode was lost while linked, which returns to the menus.
bool NetLinkUp();
void NetErrorMessage(const char* sjis);
int NetWaitFrame();
void NetSetLeaveMark();
// Frames the network object runs while it connects, waits for the game mode or shows its dialog.
void NetConnectFrame();
void NetStartWaitFrame();
void NetDialogFrame();

// The start of a round's lock-step, shared by the two-player modes. Each frame the own settings end
// is sent (once, `sent` remembers it) and true comes once every one of `players` has sent its own.
bool NetSettingsEnded(int& sent, int players);
// After the settings end: the staggered start wait, the lock-step flag, the generator seeded from
// `seed` (the round's share of the host's seed), the game mode asked for and waited on. False when the link failed or the game mode
// did not come in time: the error is shown, the link ended and the way back started.
bool NetLockStepStart(int seed);
// The round's end leaves the game mode; `vnet_GameEnd` draws the next round's seed.
void NetRoundEnd();
// A round quit from the pause menu: its end, and on a client the notice that the game was broken off.
void NetRoundBrokenOff();
// What a client's menu shows in place of `otherwise`: that the host refused its join (until the
// link ends) or that its last round was broken off (until the player presses a button).
const char* NetClientNotice(const char* otherwise, std::uint32_t pressed);
constexpr int kGameModeWaitFrames = 120;  // frames a start waits for the game mode

void NetPadStep(const vlibPadPublished* local);
int vnet_GameEnd();
void vnet_Update();
int vnet_UpdateData();
