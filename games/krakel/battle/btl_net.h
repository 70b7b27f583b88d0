// Network versus: the same battle computed on two to five consoles in lock-step. The ad-hoc
// network object, the 32-byte block each member publishes, and the hand-shakes of a network
// battle (shared seed, custom parts, intro, game mode, the per-frame wait, the battle's end).
#pragma once

#include <cstdint>

#include "engine/net/vnetlink.h"

struct SprObj;
namespace vlib::graphics {
class v2dBase;
class v3dparticle;
}

constexpr int kNetMembersMax = kVnetGameModeMembers;  // game mode carries five members
constexpr int kNetBlockBytes = 32;                    // the member block (bytes)
constexpr int kNetLossFrames = 150;                   // held frames before the link counts as lost

// The action game's layout of a member's data block (little-endian, byte offsets). Peers' blocks
// are outside input: every reader checks what it takes.
struct NetSyncBlock {
  static constexpr int kState = 2;        // battle hand-shake state (menus: screen state)
  static constexpr int kStage = 3;        // menus: the stage chosen on the rule screen
  static constexpr int kCustomFlag = 4;   // signed 16-bit, 0 once the custom parts are published
  static constexpr int kParts = 6;        // three signed 16-bit custom part ids, 0 none
  static constexpr int kSeedFlag = 12;    // signed 16-bit, 255 ready for the seed
  static constexpr int kSeed = 14;        // signed 16-bit, member 0's seed
  static constexpr int kWagers = 22;      // menus: three wagered part ids, a byte each
  static constexpr int kAnte = 25;        // menus: the host's ante value
  static constexpr int kLineup = 26;      // menus: character-select word and byte
  static constexpr int kPartCount = 3;

  static int GetReady(const std::uint8_t* block);
  static void GetCustom(const std::uint8_t* block, std::uint32_t* word, std::uint8_t* byte);
  static std::int16_t Get16(const std::uint8_t* block, int at);
  static void Put16(std::uint8_t* block, int at, std::int16_t value);
};

// Hand-shake states of byte 2.
constexpr int kNetStateOver = 0, kNetStateAnte = 9, kNetStateAnteDone = 12, kNetStateIntro = 14, kNetStateWager = 15;

// Starts a room as host (host non-zero; the room rule word at byte 36 of its settings) or joins as
// a client; the room-made flag tells whether it worked.
void vnet_Initialize(int host, int roomRule);
// The frame the link's waits show while no battle runs (the menus set a frame of their world,
// which also runs the system dialogs); null: the battle's frame alone.
void NetSetIdleFrame(void (*frame)(void*), void* arg);
// Where the link's connect and dialog waits draw outside a battle: the current menu screen's 2D
// layer and the texture (registry index, -1 none) of the message window's cells. A null layer: the
// waits show the world's frame alone.
void NetSetMessageLayer(vlib::graphics::v2dBase* layer, std::int32_t windowTexture);
vlib::graphics::v2dBase* NetMessageLayer();
std::int32_t NetMessageWindowTexture();
// The menus' global 2D layer (null: none), which the network's end empties of what it showed.
void NetSetGlobalLayer(vlib::graphics::v2dBase* layer);
// The waits the network object calls each frame while it waits: a message over the screen (the
// screen covered in black) and a connection (the black screen with the window and its two lines).
void NetDialogFrame();
void NetConnectWait();
int NetUpdate();
// The network object's port (null without one): the room screens talk through it too.
vnetPort* NetPort();
// Ends the network object and empties the menus' global 2D layer; nothing without one.
void NetTerminate();
int NetCheckAll();
int NetGetMemberCount();
void NetSetPadBuffers();
bool NetIsActive();
// Network versus over a network object whose link has failed (the layer shows its message).
bool BtlNetFailed();
bool NetRoomMade();
int NetOwnIndex();
// The own block, and member n's (null when absent or above member 4).
std::uint8_t* NetOwnBlock();
const std::uint8_t* NetPeerBlock(int member);

// The hand-shakes: 0 done, -1 a network error (the layer has shown its message).
int BattleNetSetRand();
int BattleNetSetCustom();
int BtlNetIntro();
int ChangeGameMode();
int Battle_NetLoop();
int BattleNetSetflag();
// Frames of update and world after a hand-shake; -1 on an error.
int BtlNetSettle(int frames);
// Passes of a hand-shake on byte 2: each pass updates the link, writes `own`() into the own state,
// reads every present member's and runs `frame`, until all of them read `awaited`. 0, or -1 on an
// error; a member that never writes the value keeps the wait going until the loss watchdog.
int BtlNetAwaitAll(int (*own)(), int awaited, void (*frame)());
// After a battle: the datagram exchange is switched on again.
void BtlNetSendOn();
// The battle's clean-up leaves the game mode.
void BtlNetGameEnd();

// The lobby's part for a test start: the host waits for `members` members and starts the room, a
// client follows the host's start; every console ready, then game mode. 0, or -1 on an error or a
// room of more than five members.
int BtlNetEnterGame(int members);

// Starts a network versus battle series with the members of the room: slots 0..4 of the setup
// record kind 0, members kind 1 with `charas`, battle mode 1; the rules are the caller's. The
// series' result (btl_main), -1 when the network failed.
int BtlNetRunVersus(const int charas[kNetMembersMax]);

// The frame digest: an FNV-1a 32 over what every console must compute alike.
std::uint32_t BtlNetDigest(std::uint32_t frame);
// Traces the digest and every member's pad word of the frame.
void BtlNetTraceFrame(std::uint32_t frame);

// The players' markers of network versus: over each member's character (slots 0..4) its number
// in the member's colour, the picture "p01".."p05" of the slot on a one-particle frame, which
// follows the character about the field. A character out of the battle, turned revenant or
// posing as the winner has none; one that comes back from the edge has it again.
constexpr float kBtlMarkerHeight = -400.0f;  // world units: the marker's height over the floor
constexpr float kBtlMarkerSize = 120.0f;     // world units, both sides
constexpr int kBtlMarkerPriority = 100000;
// Makes the slot's marker for the character (versus, slots 0..4; else nothing) and places it.
void BtlNetMarkerMake(const SprObj* chara);
// Puts the slot's marker over the character's world position (world units).
void BtlNetMarkerPlace(const SprObj* chara, const float at[3]);
// The slot's marker out of the world and released.
void BtlNetMarkerDrop(int slot);
void BtlNetMarkersDropAll();
// The slot's marker; null without one.
const vlib::graphics::v3dparticle* BtlNetMarker(int slot);
