// The two-console unit of the shooting game and table tennis: the one link of the module, the
// per-frame exchange of each player's sync record while the consoles are in the lobby and agree on
// the settings, and the pad records that the lock-step fills in play. Shooting sends a flags and a
// data word in a 12-byte member block; table tennis one flags word in an 8-byte block. The host's
// record carries the settings (through hooks the game registers) and the random seed.
#pragma once

#include <cstdint>

#include "engine/net/vnetlink.h"
#include "games/framework/net/mgmenuguty.h"

enum class MtpadKind : int { Shooting, Tablespin };

// The bits and sizes of one form.
struct MtpadForm {
  MtpadKind kind;
  const char* gameId;       // "VORNSTG", "VORNPP"
  std::int32_t blockBytes;  // the member data block: 12 or 8 bytes
  std::uint32_t marker, started, finished, cancel, hostStart;
  std::uint32_t zeroBit;    // always sent as 0 in the host's record
};
extern const MtpadForm mtpadShooting, mtpadTablespin;

// The settings the host distributes: shooting's time limit and weekly keys, table tennis's match
// length and difficulty.
struct MtpadSettings {
  std::int32_t timeLimit;  // 0 one minute, 1 three minutes
  std::int32_t keys[3];    // weekly keys: 0..29, 0..29, 0..1
  std::int32_t matchLength;  // 0 first to two games, 1 first to three
  std::int32_t difficulty;   // 0 easy, 1 hard
};

// The host's setting bits, hostStart and seed over the flags word (other bits kept); the data
// word receives the shooting seed.
std::uint32_t mtpadPackHost(const MtpadForm& form, const MtpadSettings& settings, int hostStart,
                            std::uint32_t seed, std::uint32_t flags, std::uint32_t* data);
// The host's record read back; the weekly keys are clamped to the tables' 0..29.
void mtpadUnpackHost(const MtpadForm& form, std::uint32_t flags, std::uint32_t data, MtpadSettings* settings,
                     std::int32_t* hostStart, std::uint32_t* seed);
// The room record's setting word: shooting the time limit, table tennis length + 2 x difficulty.
std::int32_t mtpadRoomSetting(const MtpadForm& form, const MtpadSettings& settings);
// The 48-byte room record: name (36 bytes, terminated), setting word at 36, players at 40,
// maximum at 44 (little-endian).
void mtpadWriteRoom(const char* name, std::int32_t setting, std::int32_t players, std::int32_t maximum,
                    vnetRoomSettings* room);
struct MtpadRoom {
  char name[60];  // terminated, fitted to the lobby
  std::int32_t setting, players, maximum;
};
void mtpadReadRoom(const vnetRoomSettings& room, MtpadRoom* out);

// What the game registers.
struct MtpadHooks {
  void (*readSettings)(MtpadSettings* out) = nullptr;
  void (*writeSettings)(const MtpadSettings& in) = nullptr;
  std::uint32_t (*freshSeed)() = nullptr;  // the seed after a net game
  void (*waitFrame)() = nullptr;           // one frame while the layer waits (connect, list, dialog)
  void (*ownFrame)() = nullptr;            // one frame the net control runs itself: clear, world step
  void (*messageFrame)(int index) = nullptr;  // the drawing of one net message frame (the game's own)
  std::int32_t* playFrame = nullptr;       // the play scene's frame counter
};

constexpr int kMtpadPlayers = 2;
constexpr int kMtpadClientNameBytes = 40;

struct MtpadState {
  vnetLink link;               // role, linkUp, inPlay, the object, the sync slots, the member copy
  std::int32_t myIndex;
  std::int32_t present[kMtpadPlayers];
  std::uint32_t seed;
  std::int32_t recvCancel[kMtpadPlayers];
  std::int32_t ownCancel;
  std::int32_t netError;
  std::int32_t clientLeft;
  char clientName[kMtpadClientNameBytes];
  std::int32_t endLatch;
  std::int32_t hostStart;
  std::int32_t lastCount, holdFrames;
  vnetMemberRecord padRecords[kMtpadPlayers];
  std::uint8_t frameDataReady;
  std::int32_t watchdogCount;  // netPlayErrorCheck's
};
extern MtpadState mtpad;

// Chooses the module's form and hooks and clears the state.
void mtpadSelect(const MtpadForm* form, const MtpadHooks* hooks);
const MtpadForm& mtpadForm();
const MtpadHooks& mtpadHooks();

constexpr int kHoldFrames = 4;  // frames after a player-count change in which the partner is not read

int vnet_Initialize(std::uint8_t isHost);
void vnet_Update();
int vnet_UpdateData();
int vnet_GameEnd();
int vnet_GetPlayerCount();
int vnet_GetClientIndex();
int vnet_IsNetPlay();
int vnet_clearsettei();
int vnet_setsetteistart();
int vnet_setsetteiend();
int vnet_checksetteistart(int count);
int vnet_checksetteiend(int count);
void NetPadStep(const vnetMemberRecord& pad);
void vnetConnectWaitFrame();
// Cleared text areas and 2D layers; table tennis also fills the screen with opaque black.
void mtpadClearScreen();
