// The dice puzzle's lock-step link as the shell sees it: the players' pads of a frame, the
// link's status check and its end. Until the real link is built, a console plays alone: the
// pads are the local pad and the link never starts.
#pragma once

struct vlibPadPublished;

extern int linkActive;
extern int lockStepFlag;
extern int frameDataArrived;
extern int linkFailed;

void NetPadStep(const vlibPadPublished* local);
int NetCheckStatus();
void NetErrorMessage(const char* sjis);
void endTuusin();
void NetErrorReturn();
void vnet_GameEnd();
void vnet_Update();
void vnet_UpdateData();
