// The dice puzzle's layer over the ad-hoc network object: opening a room or joining one, the
// host's view of its members, the two 32-bit state words each player exchanges outside a round
// and the pad hand-over of a round in lock-step.
#pragma once

#include <cstdint>

#include "engine/net/vnetlink.h"

struct vlibPadPublished;

constexpr int kNetPlayers = kVnetGameModeMembers;
constexpr int kMaxSpeedLevel = 5;  // the highest speed level any menu offers
constexpr int kMaxColour = 4;      // colours 0 to 4 (five lights, five character colours)
constexpr int kMaxWarsLinked = 5;

// What the state words carry of one player.
struct NetPlayer {
  int present;
  int kickAnswer;
  int colourSwitch;  // 0 to 2
  int panelSlide;    // signed, seven bits on the wire
  int playerColour;  // 0 to kMaxColour; in WARS the player index
  int speedCopy;     // speed level 0 to kMaxSpeedLevel
  int squareCount;   // 3 to 6
  int dropHeight;    // 0 to 63
  int landingState;  // 0 falling, 1 landed, 2 landed after the start
  int leaveMark;
  char playerName[128];  // Shift-JIS
};

struct DicerNet {
  vnetLink link;  // role, link up, lock-step flag, watchdog, port, state slots, member copy
  int linkFailed;
  std::uint8_t frameDataReady;  // in lock-step: every member's pads of this frame arrived
  int memberLeft;
  int statusCount;     // consecutive status checks that found the link wrong
  int memberMaximum;   // players the room takes
  int settingsEndKept;
  int hostCursor, kickDialogState;
  std::uint8_t heldMac[6];
  int lastPlayerCount;
  int slotSkip;  // calls that still read no other slot
  int lan_my;    // this console's player index
  int linkModeCode;  // 1 TRIAL, 2 BATTLE, 3 WARS
  int lan_seed;      // 16 bits
  int partnerConfirmed;
  int ownLeaveMark;
  int netRule;  // TRIAL: 0 STANDARD, 1 LIMITED
  int warsRoomClosed, warsStartRequested, warsPlayerCount, warsLinked;
  int trialSpeedCap[2];
  // The client's notices in its menus: its game was broken off from the pause menu, and the host
  // refused it (frames the refusal still shows before the link ends).
  int gameInterrupted;
  int refusedFrames;
  NetPlayer players[kNetPlayers];
  vnetMemberRecord padRecords[kNetPlayers];
};
extern DicerNet dicerNet;

// The game identity every console of the dice puzzle announces and matches on.
extern const char kDicerGameId[];
extern const char kDicerProductCode[];
// The host info record's fields (bytes).
constexpr int kInfoNameBytes = 36, kInfoModeAt = 36, kInfoPlayersAt = 40, kInfoMaximumAt = 44;

// Clears every link word (module start and tests).
void NetReset();
int vnet_Initialize(int host);
void vnet_Update();
int vnet_UpdateData();
int vnet_GameEnd();
int vnet_GetPlayerCount();
int vnet_GetClientIndex();
int vnet_IsAdhocInGame();
// A client's join was refused because the host had already decided its room.
int vnet_IsJoinFailed();
void vnet_ExitGameMode();
void vnet_SetMyName();
// The host refuses a joined player (1 to 4): the layer drops it and its slot and presence clear.
int vnet_KickMember(int player);
// The host's room while its member window is open: whether later joiners are refused at once, and
// the player maximum it announces (a closed room announces the consoles it holds).
void vnet_SetAutoRefuse(int on);
void vnet_SetRoomMaximum(int count);
// The host keeps the address of player n (1 to 4) for a later kick, so that the kick reaches the
// console that was chosen even when the rows move meanwhile.
void vnet_HoldMemberMac(int player);
int vnet_KickHeld();
// Hand-shake marks of the menus.
int vnet_setsetteistart();
int vnet_checksetteistart(int count);
int vnet_setinitgame();
int vnet_setsetteiend();
int vnet_checksetteiend(int count);
int vnet_clearsettei();
// TRIAL between consoles: the host publishes the round's settings; each console reports that its
// character's archive part and model are loaded; the checks say whether the partner's mark came.
int vnet_trialsettei();
int vnet_checktrialsettei();
int vnet_loadtrialarc();
int vnet_checkloadtrialarc();
// The host info record the host announces: the play mode of the running game, 1 player.
void NetRoomRecord(vnetRoomSettings* room);
// Word A and word B of a player as they would be written now.
void NetComposeWords(int player, vnetSyncSlot* slot);
// Takes a valid slot's fields read from player i.
void NetApplyWords(int player, const vnetSyncSlot& slot);
void NetPadStep(const vlibPadPublished* local);
