// Net-play control of the two-console games: starting and ending the link, resetting its flags,
// the leaving console's cancel, the watchdog of a running net game, the network messages shown
// while the frames keep running, and the waiting frame of the setup hand-shake.
#pragma once

constexpr int kNetMessageFrames = 180;
constexpr int kNetMessageTickerFrame = 30;  // the text returns to the ticker after this frame
constexpr int kWatchdogLimit = 31;          // checks below two players before the link counts as lost
constexpr int kTerminateAttempts = 600;     // frames netPlayTerminate waits for the layer
constexpr int kCancelNoticeFrames = 15;     // frames a cancel is sent for before the link may end

int netPlayConnect(unsigned char isHost);
// Ends the link. A cancel set less than kCancelNoticeFrames ago is first sent for the rest of
// them, so that a console leaving at once (the start hand-shake's cancel) still tells its partner.
void netPlayTerminate();
void netPlayReset(int withTerminate);
void netPlayCancel();
int netPlayErrorCheck();
// For the frames a two-console start waits out after its hand-shake: 0 when the partner's cancel
// has arrived meanwhile (its message shown and the flags reset, as the watchdog does), else 1.
// The waits otherwise watch only the link's error, so a partner that cancelled would read later
// as a broken link.
int netPlayCancelCheck();
// The text must outlive the message (the ticker keeps the pointer).
void showNetMessage(const char* text);
int netSubMenuStep();

// The message texts (Shift-JIS, kept for the run of the module).
const char* netTextConnectFailed();
const char* netTextError();
