// Network versus lock-step. Every console runs the same battle from the same seed and the same
// pads; each waits for the others at every step where they could drift apart. A peer's block is
// outside input: values are checked before they index anything, and a wait for a value a peer
// never writes is ended by the layer's loss watchdog, alike on every console.
#include "games/krakel/battle/btl_net.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibpicture.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_net_window.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/battle/btl_stage.h"
#include "platform/kernel/log.h"

namespace {

constexpr char kGroup[] = "krakel";
constexpr char kProductCode[] = "QRTZ40030";
constexpr int kRoomNameBytes = 32, kRoomRuleAt = 36, kRoomOneAt = 40, kRoomLimitAt = 44;
constexpr int kHelloIntervalUs = 1000000;  // the layer's own interval, kept
constexpr int kSeedRange = 1000;
constexpr std::int16_t kSeedReady = 255;
constexpr int kSettleFrames = 60;       // frames after a set-up hand-shake
constexpr int kHostIntroFrames = 15, kClientIntroFrames = 20;
constexpr int kGameModeFrames = 91;     // frames without game mode before the error dialog
constexpr int kArrivedFrames = 30;      // exchange frames with every member's data after game mode
constexpr int kGameModeErrorDialog = 1;
constexpr int kHostIntroFlag = 1;
constexpr int kLobbyStart = 1;
constexpr int kNameAt = 4, kNameBytes = 16;  // the lobby's name bytes in the block          // the host's byte 2 in the lobby: the room starts
constexpr std::uint32_t kFnvBasis = 2166136261u, kFnvPrime = 16777619u;

struct NetGlobals {
  vnetLink link{};
  std::uint8_t active = 0, roomMade = 0, waitError = 0;
  int memberCount = 0;
};
NetGlobals g;
// A frame of the menus' world, for waits outside a battle; see NetSetIdleFrame.
void (*gIdleFrame)(void*) = nullptr;
void* gIdleFrameArg = nullptr;

vnetPort* Port() { return g.link.port; }

// A wait of the link (a connection, a message over the screen) shows frames of the world that is
// up: the battle's, or outside a battle the menus', whose frame also runs the system dialogs.
void WaitFrame() {
  if (BtlStageGetWorld() == nullptr && gIdleFrame != nullptr) gIdleFrame(gIdleFrameArg);
  else BtlWorldFrame();
  if (Port() && Port()->Error()) g.waitError = 1;
}

// The menu screen's layer and window texture the connect and dialog waits draw with.
vlib::graphics::v2dBase* gMessageLayer = nullptr;
std::int32_t gWindowTexture = -1;
// The menus' global 2D layer, emptied when the network ends.
vlib::graphics::v2dBase* gGlobalLayer = nullptr;

constexpr float kScreenW = 480.0f, kScreenH = 272.0f;  // pixels
constexpr int kCoverKind = 7;                           // the layer's draw kind of cover and cells
constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f}, kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The connection window: screen rectangles (x, y, width, height in pixels) and the pieces of the
// window sheet they take.
struct WindowCell {
  float screen[4];
  const float* source;
};
constexpr WindowCell kConnectWindow[] = {
    {{100, 68, 8, 8}, kNetWindowCorner},    {{108, 68, 264, 8}, kNetWindowTop},      {{372, 68, 8, 8}, kNetWindowCorner},
    {{100, 76, 8, 120}, kNetWindowSide},    {{108, 76, 265, 120}, kNetWindowCentre}, {{373, 76, 7, 120}, kNetWindowRightSide},
    {{100, 196, 8, 8}, kNetWindowCorner},   {{108, 196, 264, 8}, kNetWindowTop},     {{372, 196, 8, 8}, kNetWindowCorner},
};
constexpr const char* kConnectLines[] = {"接続中です", "×ボタンでキャンセルします"};
constexpr float kConnectLineY[] = {112.0f, 144.0f};    // pixels
constexpr kitLabel kConnectLabel = {240.0f, 0.0f, 16.0f, 16};  // centred on the screen
constexpr float kConnectLineGap = 2.0f;                // pixels

// The start of a wait frame outside a battle: the layer emptied and covered in black, the texts
// of the last frame gone. False when there is nothing to draw on.
bool CoverMessageLayer() {
  if (gMessageLayer == nullptr || BtlStageGetWorld() != nullptr) return false;
  gMessageLayer->ClearSprites();
  v3dTextAreaReset();
  gMessageLayer->FillRect(kBlack, kCoverKind, 0.0f, 0.0f, kScreenW, kScreenH);
  return true;
}

void DrawConnectWindow() {
  for (const WindowCell& cell : kConnectWindow) {
    const float* s = cell.source;
    const float corners[4] = {s[0], s[1], s[0] + s[2], s[1] + s[3]};
    if (gWindowTexture >= 0) gMessageLayer->DrawSpriteScaled(cell.screen, corners, gWindowTexture, kWhite, kCoverKind, 1.0f, 0.0f);
  }
  for (std::size_t line = 0; line < std::size(kConnectLines); ++line) {
    char sjis[64];
    vlibUtf8ToSjis(kConnectLines[line], sjis, sizeof sjis);
    kitLabel label = kConnectLabel;
    label.y = kConnectLineY[line];
    kitDrawLabel(&label, kWhite, sjis, kConnectLineGap);
  }
}

bool Failed() { return Port() == nullptr || Port()->Error() != 0; }

// A wait's error exit: one more update so that the layer can finish its message.
int Fail() {
  NetUpdate();
  return -1;
}

// The custom parts follow the characters while the battle waits.
void FollowParts() {
  if (BtlGetLoopHooks().customPartsUpdate) BtlGetLoopHooks().customPartsUpdate();
}

// Frames of update and world after a hand-shake; -1 on an error.
int Settle(int frames) {
  for (int f = 0; f < frames; ++f) {
    if (Failed()) return Fail();
    NetUpdate();
    FollowParts();
    BtlWorldFrame();
  }
  return 0;
}

int Members() {
  const int n = NetGetMemberCount();
  return n < kNetMembersMax ? n : kNetMembersMax;
}

// Runs passes of a set-up hand-shake until every member's flag reads `done`: each pass waits for
// the frame's data, writes the own fields (`publish`) and reads a member's flag (`read`, which may
// take the member's other fields). Absent members start at `done`; present ones at -1.
template <typename Publish, typename Read>
int Agree(std::int16_t done, Publish publish, Read read) {
  std::int16_t flags[kNetMembersMax];
  for (;;) {
    if (Failed()) return Fail();
    NetUpdate();
    if (!NetCheckAll()) {
      WaitFrame();
      continue;
    }
    const int members = Members();
    for (int m = 0; m < kNetMembersMax; ++m) flags[m] = m < members ? std::int16_t(-1) : done;
    if (std::uint8_t* own = NetOwnBlock()) publish(own);
    for (int m = 0; m < members; ++m)
      if (const std::uint8_t* block = NetPeerBlock(m)) flags[m] = read(m, block);
    WaitFrame();
    bool all = true;
    for (std::int16_t flag : flags) all = all && flag == done;
    if (all) return 0;
  }
}

// Passes that read every present member's hand-shake state until `done` says they agree.
template <typename Done>
int AwaitStates(Done done) {
  for (;;) {
    if (Failed()) return Fail();
    NetUpdate();
    int states[kNetMembersMax];
    const int members = Members();
    for (int m = 0; m < kNetMembersMax; ++m) {
      const std::uint8_t* block = m < members ? NetPeerBlock(m) : nullptr;
      states[m] = block ? NetSyncBlock::GetReady(block) : -1;
    }
    if (done(states, members)) return 0;
    WaitFrame();
  }
}

void WriteState(int state) {
  if (std::uint8_t* own = NetOwnBlock()) own[NetSyncBlock::kState] = std::uint8_t(state);
}

void Mix(std::uint32_t& hash, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * kFnvPrime;
}
void Mix32(std::uint32_t& hash, std::uint32_t word) {
  const std::uint8_t b[4] = {std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16),
                             std::uint8_t(word >> 24)};
  Mix(hash, b, sizeof b);
}

}  // namespace

int NetSyncBlock::GetReady(const std::uint8_t* block) { return block[kState]; }

void NetSyncBlock::GetCustom(const std::uint8_t* block, std::uint32_t* word, std::uint8_t* byte) {
  *word = std::uint32_t(vnetLe32(block + kLineup));
  *byte = block[kLineup + 4];
}

std::int16_t NetSyncBlock::Get16(const std::uint8_t* block, int at) { return std::int16_t(vnetLe16(block + at)); }
void NetSyncBlock::Put16(std::uint8_t* block, int at, std::int16_t value) {
  vnetPutLe16(block + at, std::uint16_t(value));
}

void NetSetMessageLayer(vlib::graphics::v2dBase* layer, std::int32_t windowTexture) {
  gMessageLayer = layer;
  gWindowTexture = windowTexture;
}
vlib::graphics::v2dBase* NetMessageLayer() { return gMessageLayer; }
std::int32_t NetMessageWindowTexture() { return gWindowTexture; }
void NetSetGlobalLayer(vlib::graphics::v2dBase* layer) { gGlobalLayer = layer; }

void NetDialogFrame() {
  CoverMessageLayer();
  WaitFrame();
}

void NetConnectWait() {
  if (CoverMessageLayer()) DrawConnectWindow();
  WaitFrame();
}

void NetSetIdleFrame(void (*frame)(void*), void* arg) {
  gIdleFrame = frame;
  gIdleFrameArg = arg;
}

void vnet_Initialize(int host, int roomRule) {
  char name[kRoomNameBytes] = {};
  std::strncpy(name, GameDataGetPlayerName(), kGameDataNameBytes);
  name[kGameDataNameBytes - 1] = 0;
  g.link = {};
  g.waitError = 0;
  g.link.port = vnetNewPort();
  g.link.role = host ? kRoleHost : kRoleClient;
  g.link.linkUp = 1;
  Port()->SetWaits(NetConnectWait, WaitFrame, NetDialogFrame);
  Port()->SetLinkLimits(kHelloIntervalUs, kNetLossFrames);
  Port()->Init(kGroup, kProductCode);
  g.roomMade = 1;
  int made = 0;
  if (host) {
    vnetRoomSettings room{};
    std::memcpy(room.bytes, name, kRoomNameBytes);
    vnetPutLe32(room.bytes + kRoomRuleAt, roomRule);
    vnetPutLe32(room.bytes + kRoomOneAt, 1);
    vnetPutLe32(room.bytes + kRoomLimitAt, kNetMembersMax);
    made = Port()->MakeHost(&room);
  } else {
    made = Port()->MakeClient(name);
  }
  if (made == -1) g.roomMade = 0;
  // Every field of the block travels as its own sync entry, in the order the peers expect.
  for (int at = 4; at <= 18; at += 2) Port()->AddSyncBlock(at, 2);
  for (int at : {2, 26, 27, 28, 29, 3, 22, 23, 24, 25}) Port()->AddSyncBlock(at, 1);
  Port()->AllocBuffers(kNetBlockBytes);
  g.active = 1;
  platform::logf("krakel: vnet_Initialize host %d room %d", host, int(g.roomMade));
}

vnetPort* NetPort() { return Port(); }
int NetUpdate() { return Port() ? Port()->Update() : 0; }

void NetTerminate() {
  if (!Port()) return;
  while (Port()->Disconnect() != 1) BtlWorldFrame();
  Port()->Term();
  delete Port();
  g.link = {};
  if (gGlobalLayer != nullptr) gGlobalLayer->ClearSprites();
  g.active = 0;
  platform::logf("krakel: NetTerminate");
}

int NetCheckAll() { return Port() ? Port()->HasFrameData() : 0; }
int NetGetMemberCount() { return Port() ? Port()->GetMemberCount() : 0; }

void NetSetPadBuffers() {
  if (Port()) Port()->SetMemberRecords(BtlNetPads, kBtlNetPlayers);
}

bool NetIsActive() { return g.active != 0; }
bool BtlNetFailed() { return NetIsActive() && BtlSetupGetMode() == kBtlModeVersus && Failed(); }
bool NetRoomMade() { return g.roomMade != 0; }
int NetOwnIndex() { return Port() ? Port()->GetMyIndex() : -1; }

std::uint8_t* NetOwnBlock() {
  const int own = NetOwnIndex();
  return own >= 0 && own < kNetMembersMax ? Port()->MemberBlock(own) : nullptr;
}

const std::uint8_t* NetPeerBlock(int member) {
  return Port() && member >= 0 && member < kNetMembersMax ? Port()->MemberBlock(member) : nullptr;
}

int BattleNetSetRand() {
  const bool first = NetOwnIndex() == 0;
  const std::int16_t drawn = first ? std::int16_t(vlibRand(kSeedRange)) : 0;
  std::int16_t seed = 0;
  const int result = Agree(
      kSeedReady,
      [&](std::uint8_t* own) {
        NetSyncBlock::Put16(own, NetSyncBlock::kSeedFlag, kSeedReady);
        if (first) NetSyncBlock::Put16(own, NetSyncBlock::kSeed, drawn);
      },
      [&](int m, const std::uint8_t* block) {
        if (m == 0) seed = NetSyncBlock::Get16(block, NetSyncBlock::kSeed);
        return NetSyncBlock::Get16(block, NetSyncBlock::kSeedFlag);
      });
  if (result != 0) return -1;
  vlibRandSeed(std::uint32_t(std::uint16_t(seed)));
  platform::logf("krakel: seed %d", seed);
  return Settle(kSettleFrames);
}

int BattleNetSetCustom() {
  const int own = NetOwnIndex();
  if (own < 0 || own >= kNetMembersMax) return Fail();
  const int chara = BtlSetupGetChara(own);
  if (chara >= 5 && chara <= 9)
    for (int s = 0; s < kGameDataSlots; ++s) BtlSetPlayerCustom(own, GameDataGetCustomSlot(chara - 5, s));
  const int result = Agree(
      0,
      [&](std::uint8_t* block) {
        NetSyncBlock::Put16(block, NetSyncBlock::kCustomFlag, 0);
        for (int s = 0; s < NetSyncBlock::kPartCount; ++s)
          NetSyncBlock::Put16(block, NetSyncBlock::kParts + 2 * s, std::int16_t(BtlGetPlayerCustom(own, s)));
      },
      [&](int m, const std::uint8_t* block) {
        // Ids outside the parts' range are ignored by the row itself.
        for (int s = 0; s < NetSyncBlock::kPartCount; ++s) {
          const int id = NetSyncBlock::Get16(block, NetSyncBlock::kParts + 2 * s);
          if (id > 0) BtlSetPlayerCustom(m, id);
        }
        return NetSyncBlock::Get16(block, NetSyncBlock::kCustomFlag);
      });
  if (result != 0) return -1;
  // The loader and the characters take a member's parts from its slot of the setup record.
  for (int m = 0; m < Members(); ++m)
    for (int s = 0; s < NetSyncBlock::kPartCount; ++s) BtlSetupSetCustom(m, s, BtlGetPlayerCustom(m, s));
  for (int m = 0; m < Members(); ++m)
    platform::logf("krakel: custom parts %d: %d %d %d", m, BtlGetPlayerCustom(m, 0), BtlGetPlayerCustom(m, 1),
                   BtlGetPlayerCustom(m, 2));
  return Settle(kSettleFrames);
}

int BtlNetIntro() {
  WriteState(kNetStateIntro);
  if (NetOwnIndex() == 0)
    if (std::uint8_t* own = NetOwnBlock()) NetSyncBlock::Put16(own, NetSyncBlock::kCustomFlag, kHostIntroFlag);
  g.memberCount = Members();
  const int result = AwaitStates([](const int* states, int members) {
    for (int m = 0; m < members; ++m)
      if (states[m] != kNetStateIntro) return false;
    return true;
  });
  if (result != 0) return -1;
  return Settle(NetOwnIndex() == 0 ? kHostIntroFrames : kClientIntroFrames);
}

int ChangeGameMode() {
  if (!Port()) return -1;
  Port()->ClearMemberData();
  BtlWorldFrame();
  NetUpdate();
  Port()->GameStart();
  for (int frames = 0;; ++frames) {
    if (Failed()) return Fail();
    if (Port()->IsInGame() == 1) {
      vnet_SetGameReady(g.link, 0);
      Port()->ClearMemberData();
      for (int arrived = 0; arrived < kArrivedFrames;) {
        if (Failed()) return Fail();
        if (NetCheckAll()) ++arrived;
        WaitFrame();
        NetUpdate();
      }
      return 0;
    }
    WaitFrame();
    NetUpdate();
    if (frames + 1 >= kGameModeFrames) {
      Port()->ShowError(kGameModeErrorDialog);
      return Fail();
    }
  }
}

int Battle_NetLoop() {
  for (int held = 0; !NetCheckAll(); ++held) {
    if (Failed()) {
      platform::logf("krakel: network error %d after %d held frames", Port() ? Port()->Error() : -1, held);
      return Fail();
    }
    FollowParts();
    BtlWorldFrame();
    NetUpdate();
    if (BtlPadGetLocal() & BPAD_SELECT)
      for (int m = 0; m < Members(); ++m) vlibLog(1, __FILE__, __LINE__, __func__, "member %d\n", m);
  }
  return 0;
}

int BtlNetSettle(int frames) { return Settle(frames); }

int BtlNetAwaitAll(int (*own)(), int awaited, void (*frame)()) {
  for (;;) {
    if (Failed()) return Fail();
    NetUpdate();
    WriteState(own());
    bool all = true;
    for (int m = 0; m < Members(); ++m) {
      const std::uint8_t* block = NetPeerBlock(m);
      all = all && block && NetSyncBlock::GetReady(block) == awaited;
    }
    frame();
    if (all) return 0;
  }
}

void BtlNetSendOn() { vnet_SetGameReady(g.link, 1); }

int BattleNetSetflag() {
  for (;;) {
    if (Failed()) return Fail();
    NetUpdate();
    if (!NetCheckAll()) {
      WaitFrame();
      continue;
    }
    WriteState(kNetStateOver);
    bool waiting = false;
    for (int m = 0; m < Members(); ++m)
      if (const std::uint8_t* block = NetPeerBlock(m)) waiting = waiting || NetSyncBlock::GetReady(block) == kNetStateAnteDone;
    WaitFrame();
    if (!waiting) return Settle(kSettleFrames);
  }
}

void BtlNetGameEnd() {
  if (Port()) Port()->GameEnd();
}

namespace {

// A client asks to join the first room it has heard; whether it was asked.
bool JoinFirstRoom() {
  int count = 0;
  const vnetHostEntry* rooms = Port()->Rooms(&count);
  if (!rooms || count <= 0) return false;
  platform::logf("krakel: joining the first room heard");
  return Port()->SelectHost(rooms[0].mac) == 0;
}

// As the lobby does: the name's first bytes in the block, where the battle's set-up fields go
// later, so that a peer's set-up exchange cannot read a value it has not written yet.
void PublishName() {
  std::uint8_t* own = NetOwnBlock();
  if (!own) return;
  char name[kGameDataNameBytes] = {};
  std::strncpy(name, GameDataGetPlayerName(), kGameDataNameBytes - 1);
  std::memcpy(own + kNameAt, name, kNameBytes);
}

}  // namespace

int BtlNetEnterGame(int members) {
  if (!Port()) return -1;
  const bool host = g.link.role == kRoleHost;
  bool started = false, asked = false;
  for (;;) {
    if (Failed()) return Fail();
    NetUpdate();
    if (NetGetMemberCount() > kNetMembersMax) {
      platform::logf("krakel: a room of %d members is refused", NetGetMemberCount());
      return -1;
    }
    if (Port()->IsInGame() == 1) return 0;
    if (!host && !asked) asked = JoinFirstRoom();
    PublishName();
    const std::uint8_t* first = NetPeerBlock(0);
    const bool start = host ? NetGetMemberCount() >= members
                            : first && NetSyncBlock::GetReady(first) == kLobbyStart && NetOwnIndex() > 0;
    if (start && !started) {
      if (host) WriteState(kLobbyStart);
      started = Port()->GameStart() == 0;
    }
    WaitFrame();
  }
}

int BtlNetRunVersus(const int charas[kNetMembersMax]) {
  const int members = Members();
  for (int slot = 0; slot < kNetMembersMax; ++slot) {
    BtlSetupSetKind(slot, slot < members ? 1 : 0);  // human
    BtlSetupSetChara(slot, slot < members ? charas[slot] : 0);
  }
  BtlSetupSetMode(kBtlModeVersus);
  NetSetPadBuffers();
  return btl_main();
}

std::uint32_t BtlNetDigest(std::uint32_t frame) {
  std::uint32_t hash = kFnvBasis;
  Mix32(hash, frame);
  Mix32(hash, BtlGetElapsed());
  Mix32(hash, BtlGetStateWord());
  for (int slot = 0; slot < kBtlNetPlayers; ++slot) Mix32(hash, BtlPsExists() ? BtlPsGetPad(slot) : 0);
  for (SprObj* obj = SprObjFirst(); obj; obj = SprObjNext(obj)) {
    const std::uint8_t head[4] = {obj->kind, obj->slot, obj->type, obj->action};
    Mix(hash, head, sizeof head);
    Mix32(hash, std::uint32_t(obj->x));
    Mix32(hash, std::uint32_t(obj->y));
    Mix32(hash, std::uint32_t(obj->z));
  }
  if (const FieldMap* map = FieldMapGet())
    for (int i = 0; map->cells && i < map->width * map->height; ++i) Mix32(hash, map->cells[i]);
  Mix32(hash, vlibRandMain);
  return hash;
}

void BtlNetTraceFrame(std::uint32_t frame) {
  char pads[kBtlNetPlayers * 5 + 1] = {};
  for (int slot = 0; slot < kBtlNetPlayers; ++slot)
    std::snprintf(pads + slot * 5, 6, " %04x", unsigned(BtlPsGetPad(slot) & 0xffff));
  platform::logf("krakel: frame %u digest %08x pads%s", unsigned(frame), unsigned(BtlNetDigest(frame)), pads);
}

namespace {

constexpr int kBlendedDraw = 2;  // the picture's own colours over the field
vlib::graphics::v3dparticle* gMarkers[kBtlNetPlayers] = {};
std::int32_t gMarkerPictures[kBtlNetPlayers] = {};
const std::int32_t kMarkerAge0 = 0;

bool MarkerSlot(int slot) { return slot >= 0 && slot < kBtlNetPlayers; }

}  // namespace

void BtlNetMarkerMake(const SprObj* chara) {
  if (!chara || BtlSetupGetMode() != kBtlModeVersus || !MarkerSlot(chara->slot)) return;
  vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  if (!world) return;
  const int slot = chara->slot;
  BtlNetMarkerDrop(slot);
  char name[8];
  std::snprintf(name, sizeof name, "p%02d", slot + 1);
  gMarkerPictures[slot] = vlibPictureManager::Find(name);
  // One particle, no direction and no spread: the marker never draws on the shared random
  // numbers that every console must draw alike.
  auto* p = new vlib::graphics::v3dparticle(1);
  p->sizeX_ = p->sizeY_ = kBtlMarkerSize;
  p->SetPriority(kBtlMarkerPriority);
  p->SetAnimTimes(&kMarkerAge0, 1, 1);
  p->SetAnimTextures(&gMarkerPictures[slot], 1);
  p->SetDrawMode(0);
  p->SetDrawType(kBlendedDraw);
  world->AddFrame(p);
  gMarkers[slot] = p;
  float at[3];
  BtlCharaWorldOf(chara, at);
  BtlNetMarkerPlace(chara, at);
}

void BtlNetMarkerPlace(const SprObj* chara, const float at[3]) {
  // Only the slot's own character carries it: a revenant of the slot (kinds 17..21) has none.
  if (!chara || !MarkerSlot(chara->slot) || chara->kind != chara->slot || !gMarkers[chara->slot]) return;
  gMarkers[chara->slot]->SetEmitPosition(at[0], kBtlMarkerHeight, at[2]);
}

void BtlNetMarkerDrop(int slot) {
  if (!MarkerSlot(slot) || !gMarkers[slot]) return;
  if (vlib::graphics::v3dWorld* world = BtlStageGetWorld()) world->RemoveFrame(gMarkers[slot]);
  vlibObjectRelease(gMarkers[slot]);
  gMarkers[slot] = nullptr;
}

void BtlNetMarkersDropAll() {
  for (int slot = 0; slot < kBtlNetPlayers; ++slot) BtlNetMarkerDrop(slot);
}

const vlib::graphics::v3dparticle* BtlNetMarker(int slot) { return MarkerSlot(slot) ? gMarkers[slot] : nullptr; }
