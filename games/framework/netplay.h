// Net-play control of the two-console games: starting and ending the link, resetting its flags,
// the leaving console's cancel, the watchdog of a running net game, the network messages shown
// while the frames keep running, and the waiting frame of the setup hand-shake.
#pragma once

constexpr int kNetMessageFrames = 180;
constexpr int kNetMessageTickerFrame = 30;  // the text returns to the ticker after this frame
constexpr int kWatchdogLimit = 31;          // checks below two players before the link counts as lost
constexpr int kTerminateAttempts = 600;     // frames netPlayTerminate waits for the layer

int netPlayConnect(unsigned char isHost);
void netPlayTerminate();
void netPlayReset(int withTerminate);
void netPlayCancel();
int netPlayErrorCheck();
// The text must outlive the message (the ticker keeps the pointer).
void showNetMessage(const char* text);
int netSubMenuStep();

// The message texts (Shift-JIS, kept for the run of the module).
const char* netTextConnectFailed();
const char* netTextError();
