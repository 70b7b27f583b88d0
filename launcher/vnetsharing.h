// Game sharing: brings up the network, ad-hoc control and matching for the platform's game-sharing
// dialog, which sends one package file to the other consoles of the "GameShar" group, runs the
// dialog to its end and tears everything down again.
#pragma once

#include <cstdint>

#include "platform/system/utility.h"

constexpr int kSharingPathBytes = 132;  // bytes of the package path with its NUL

// The sharing record, allocated and cleared by vnetSharingInitialize.
struct vnetSharingRecord {
  std::int32_t state;
  SceUtilityGameSharingParam params;  // filled before each start of the dialog
  std::uint8_t connected;             // written by the ad-hoc control handler
  std::uint8_t disconnected;          // set by the handler, cleared by vnetSharingTerminate
  std::int32_t mode;
  std::int32_t handlerId;
  char path[kSharingPathBytes];
};
static_assert(sizeof(vnetSharingRecord) == 248);

enum : std::int32_t {
  kSharingStart = 0,        // network libraries not started
  kSharingJoining = 1,      // joining the sharing group
  kSharingDialogStart = 3,  // the dialog to be started
  kSharingDialog = 4,       // the dialog running
  kSharingDone = 5,
};

// How long a failing step is tried, and how long the disconnect event and the connect event are
// waited for: frames (one vnetSharingUpdate or one sharing frame callback each; 30 a second), so
// about three seconds. Past the bound a step gives up with the connection-failure message.
constexpr int kSharingRetryFrames = 90;

// 0, or -1 when already initialised (nothing changes then).
int vnetSharingInitialize(const char* path, int mode);
// One step of the state machine: 0, or -1 when the step failed (tried again on the next call).
int vnetSharingUpdate();
// Tear-down: 0, or the platform's code when the ad-hoc disconnect failed (the rest is torn down
// all the same); -1 when not initialised.
int vnetSharingTerminate();
int vnetSharingIsDone();
// The function the waiting loops run once per frame.
void vnetSharingSetCallback(void (*fn)());
int vnetSharingSwitchOn();

// The steps of states 0 and 1, the engine's end-of-frame callback while the dialog runs, the ad-hoc
// control handler, and the sharing frame callback until one is set.
int update_initialize();
int update_connect();
void UpdateGameSharing();
void adhocctl_handler(int event, int error, void* arg);
void UpdateFuncDummy();

// Module state: the initialised flag, the record and the sharing frame callback.
extern std::int32_t gSharingInitialised;
extern vnetSharingRecord* gSharing;
extern void (*gSharingFrame)();
