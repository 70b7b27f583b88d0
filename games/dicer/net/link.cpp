// The link's stand-in: one console alone (the real link replaces this file).
#include "games/dicer/net/link.h"

#include "engine/system/vlibpad.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/screens/standins.h"

int linkActive = 0, lockStepFlag = 0, frameDataArrived = 0, linkFailed = 0;

void NetPadStep(const vlibPadPublished* local) {
  for (PlayerPad& pad : playerPads) pad = PlayerPad{};
  playerPads[0] = PlayerPad{local->held, local->pressed, local->released, local->repeat,
                            std::uint8_t(local->analog & 0xFF), std::uint8_t((local->analog >> 8) & 0xFF)};
}

int NetCheckStatus() { return 1; }
void NetErrorMessage(const char*) {}
void endTuusin() {
  linkActive = 0;
  lockStepFlag = 0;
}
// A host goes back to the main menu, a client to the title select without its opening steps.
void NetErrorReturn() {
  if (netRole == kNetClient) titleStepWord = 0;
  requestedModeKind = netRole == kNetClient ? kModeTitle : kModeMenu;
}
void vnet_GameEnd() {}
void vnet_Update() {}
void vnet_UpdateData() {}
