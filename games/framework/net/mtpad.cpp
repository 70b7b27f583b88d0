// The two-console unit: link start, per-frame upkeep of the host's room, the sync-record exchange,
// the setup hand-shake words and the pad hand-over.
#include "games/framework/net/mtpad.h"

#include <cstring>

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/shell.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/numtext.h"
#include "games/framework/text/telop.h"

// Runs the link between two consoles, from connecting through the exchange of settings and flags
// to the pads of play. The state lives in mtpad, and mtpadSelect must come first because it wipes
// that state and sets the form and hooks the rest relies on. vnet_Initialize opens the port as
// host or client, vnet_Update then drives the port and the host's room, and vnet_UpdateData writes
// the own record and reads the partner's until play begins. The settei calls set, clear or test
// single flags of those records, and vnet_GameEnd resets them as a game ends.
MtpadState mtpad;

const MtpadForm mtpadShooting = {MtpadKind::Shooting, "VORNSTG", 12, 0x7fffu, 1u << 16, 1u << 17, 1u << 18, 1u << 19,
                                 1u << 15};
const MtpadForm mtpadTablespin = {MtpadKind::Tablespin, "VORNPP", 8, 0x1ffu, 1u << 10, 1u << 11, 1u << 12, 1u << 13,
                                  1u << 9};

namespace {

const char kProductCode[] = "QRTZ40029";
constexpr int kConnectTimeoutUs = 3000000;
constexpr int kRetries = 90;
// The flags fill bytes 4 to 7 and the data word bytes 8 to 11, so a block needs 8 bytes, or 12
// when HasData is true.
constexpr int kFlagsOffset = 4, kDataOffset = 8;  // bytes of the member data block
constexpr int kClearPadFrames = 10;              // play frames whose pads are cleared
constexpr int kKeyLimit = 29;                    // the weekly tables hold 30 entries

const MtpadForm* gForm = &mtpadShooting;
MtpadHooks gHooks;

bool HasData() { return gForm->kind == MtpadKind::Shooting; }
bool Active() { return vnetLinkActive(mtpad.link); }
bool IsHost() { return mtpad.link.role == kRoleHost; }
vnetPort& Port() { return *mtpad.link.port; }
vnetSyncSlot& Slot(int i) { return mtpad.link.slots[i]; }

void NoLink(const char* operation) { fwLog("%s vnetが存在していないはず\n", operation); }

std::uint32_t Bits(std::uint32_t word, int shift, std::uint32_t mask) { return (word >> shift) & mask; }

// A key travels in five bits and can arrive as 30 or 31; both become 29, the last entry of a
// table.
int ClampKey(std::uint32_t key) { return key > kKeyLimit ? kKeyLimit : int(key); }

// The own index for the hand-shake words, -1 when this console may not write or read them.
int HandshakeIndex() {
  const int own = Port().GetMyIndex();
  // A client that still sees index 0 is refused, because record 0 is the host's.
  if (own < 0 || own > 1 || (!IsHost() && own == 0) || Port().MemberBlock(own) == nullptr) return -1;
  return own;
}

void WriteBlock(int i) {
  std::uint8_t* block = Port().MemberBlock(i);
  if (block == nullptr) return;
  vnetPutLe32(block + kFlagsOffset, std::int32_t(Slot(i).flags));
  if (HasData()) vnetPutLe32(block + kDataOffset, std::int32_t(Slot(i).data));
}

// A partner's record as it stands in its member block; false when there is none.
bool ReadBlock(int i, vnetSyncSlot* out) {
  const std::uint8_t* block = Port().MemberBlock(i);
  if (block == nullptr) return false;
  out->flags = std::uint32_t(vnetLe32(block + kFlagsOffset));
  out->data = HasData() ? std::uint32_t(vnetLe32(block + kDataOffset)) : 0;
  return true;
}

// The whole marker must be there; a test for any one bit would also accept a partly filled record.
bool Marked(const vnetSyncSlot& slot) { return (slot.flags & gForm->marker) == gForm->marker; }

// The index guards of the exchange: this console writes and reads only with a usable own index.
bool ExchangeAllowed() {
  const int own = Port().GetMyIndex();
  return own >= 0 && !(IsHost() && own > 0) && !(!IsHost() && own == 0);
}

void WriteOwn(int i) {
  if (!ExchangeAllowed() || Port().MemberBlock(i) == nullptr) return;
  vnetSyncSlot& s = Slot(i);
  if (IsHost() && i == 0) {
    MtpadSettings settings{};
    // The settings are read anew on each write, so a change in the host's menu goes out with its
    // next record.
    if (gHooks.readSettings) gHooks.readSettings(&settings);
    s.flags = mtpadPackHost(*gForm, settings, mtpad.hostStart, mtpad.seed, s.flags, &s.data);
  }
  s.flags |= gForm->marker | gForm->started;
  // The finished and cancel bits are rebuilt from endLatch and ownCancel on each write, so a bit
  // changed in the record alone lasts only until the next one.
  s.flags = mtpad.endLatch ? s.flags | gForm->finished : s.flags & ~gForm->finished;
  s.flags = mtpad.ownCancel ? s.flags | gForm->cancel : s.flags & ~gForm->cancel;
  mtpad.present[i] = 1;
  WriteBlock(i);
}

// False when the partner's record lacks its valid marker.
bool ReadPartner(int i) {
  vnetSyncSlot read{};
  // A console that may not read, or a partner without a block, counts as nothing to do; only a
  // block that lacks the marker makes the caller give up.
  if (!ExchangeAllowed() || !ReadBlock(i, &read)) return true;
  if (!Marked(read)) return false;
  Slot(i) = read;
  if (!IsHost() && i == 0) {
    MtpadSettings settings{};
    // The client loads its own settings first, because unpacking fills just the fields of the
    // current form and the rest must survive being written back.
    if (gHooks.readSettings) gHooks.readSettings(&settings);
    mtpadUnpackHost(*gForm, read.flags, read.data, &settings, &mtpad.hostStart, &mtpad.seed);
    if (gHooks.writeSettings) gHooks.writeSettings(settings);
  }
  if (mtpad.present[i] == 0) fwLog("CLIENT %d on <-----------------------\n", i);
  mtpad.recvCancel[i] = (read.flags & gForm->cancel) != 0;
  mtpad.present[i] = 1;
  return true;
}

// The host's look at its member table while the room is open: a vanished client, a second
// console asking to join (kicked at once), and the advertised player count.
void HostRoomUpkeep() {
  std::memcpy(mtpad.link.memberCopy, Port().Members(), sizeof mtpad.link.memberCopy);
  for (vnetMemberName& m : mtpad.link.memberCopy) m.name[kVnetJoinBytes - 1] = 0;
  const vnetMemberName* entry = mtpad.link.memberCopy;
  // This test needs the last call's presence mark, so it has to come before the mark is cleared
  // below. The client is looked for in entry 0 of this table, while its record has index 1.
  if (mtpad.present[1] == 1 && entry[0].used == 0) mtpad.clientLeft = 1;
  int count = 0;
  mtpad.present[1] = 0;
  for (int i = 0; i < 2; ++i) {
    if (entry[i].used != 1) continue;
    // The first used entry keeps its place and a further one is kicked, after which the count
    // drops back to 1.
    if (++count > 1) {
      Port().Kick(entry[i].mac);
      count = 1;
    }
  }
  if (entry[0].used == 1) {
    mtpad.present[1] = 1;
    std::memset(mtpad.clientName, 0, sizeof mtpad.clientName);
    std::memcpy(mtpad.clientName, entry[0].name, kVnetJoinBytes);
    fitNickname(mtpad.clientName);
    Port().SetHelloValueA(2);
  } else {
    mtpad.present[1] = 0;
    mtpad.recvCancel[1] = 0;
    vnet_SlotClear(mtpad.link, 1);
    Port().SetHelloValueA(1);
  }
}

}  // namespace

std::uint32_t mtpadPackHost(const MtpadForm& form, const MtpadSettings& settings, int hostStart, std::uint32_t seed,
                            std::uint32_t flags, std::uint32_t* data) {
  flags &= ~form.zeroBit;
  flags = hostStart ? flags | form.hostStart : flags & ~form.hostStart;
  if (form.kind == MtpadKind::Shooting) {
    // The lower 20 bits are kept for marker and state flags, and the settings fill bits 20 to 31.
    // A time limit of 1 with keys 3, 5 and 1 gives 0x94700000 there. That leaves no room for the
    // seed, which travels in the data word.
    flags &= 0x000fffffu;
    flags |= std::uint32_t(settings.timeLimit & 1) << 20;
    flags |= std::uint32_t(settings.keys[0] & 0x1f) << 21;
    flags |= std::uint32_t(settings.keys[1] & 0x1f) << 26;
    flags |= std::uint32_t(settings.keys[2] & 1) << 31;
    *data = seed;
  } else {
    // Here the lower 14 bits are kept, two settings follow, and the seed has the upper half. Only
    // its low 16 bits travel, so 0x12345 arrives as 0x2345; the data word is left untouched.
    flags &= 0x3fffu;
    flags |= std::uint32_t(settings.matchLength & 1) << 14;
    flags |= std::uint32_t(settings.difficulty & 1) << 15;
    flags |= (seed & 0xffffu) << 16;
  }
  return flags;
}

// Reverses mtpadPackHost with the same bit positions, so the two must change together. Fields that
// belong to the other form are left as the caller passed them.
void mtpadUnpackHost(const MtpadForm& form, std::uint32_t flags, std::uint32_t data, MtpadSettings* settings,
                     std::int32_t* hostStart, std::uint32_t* seed) {
  *hostStart = (flags & form.hostStart) != 0;
  if (form.kind == MtpadKind::Shooting) {
    settings->timeLimit = int(Bits(flags, 20, 1));
    settings->keys[0] = ClampKey(Bits(flags, 21, 0x1f));
    settings->keys[1] = ClampKey(Bits(flags, 26, 0x1f));
    settings->keys[2] = int(Bits(flags, 31, 1));
    *seed = data;
  } else {
    settings->matchLength = int(Bits(flags, 14, 1));
    settings->difficulty = int(Bits(flags, 15, 1));
    *seed = Bits(flags, 16, 0xffff);
  }
}

std::int32_t mtpadRoomSetting(const MtpadForm& form, const MtpadSettings& settings) {
  // The two one-bit settings of table tennis share one number: length 1 with difficulty 1 gives 3.
  return form.kind == MtpadKind::Shooting ? settings.timeLimit : settings.matchLength + 2 * settings.difficulty;
}

void mtpadWriteRoom(const char* name, std::int32_t setting, std::int32_t players, std::int32_t maximum,
                    vnetRoomSettings* room) {
  // strncpy adds no terminator to a name of 35 bytes or more, so the cleared byte 35 has to end
  // it. The three words follow at 36, 40 and 44.
  std::memset(room->bytes, 0, sizeof room->bytes);
  std::strncpy(reinterpret_cast<char*>(room->bytes), name, 35);
  vnetPutLe32(room->bytes + 36, setting);
  vnetPutLe32(room->bytes + 40, players);
  vnetPutLe32(room->bytes + 44, maximum);
}

void mtpadReadRoom(const vnetRoomSettings& room, MtpadRoom* out) {
  std::memset(out->name, 0, sizeof out->name);
  std::memcpy(out->name, room.bytes, 35);  // the 36th byte is the terminator whatever was sent
  // The received name is cut to the lobby's length here, since the room field can hold more than
  // 16 bytes.
  fitNickname(out->name);
  out->setting = vnetLe32(room.bytes + 36);
  out->players = vnetLe32(room.bytes + 40);
  out->maximum = vnetLe32(room.bytes + 44);
}

void mtpadSelect(const MtpadForm* form, const MtpadHooks* hooks) {
  // The port must be deleted before the state is wiped, as the wipe would lose the pointer to it.
  if (mtpad.link.port) delete mtpad.link.port;
  mtpad = {};
  gForm = form;
  // The hooks are copied, so the caller's structure need not outlive this call; null leaves them
  // empty.
  gHooks = hooks ? *hooks : MtpadHooks{};
}

const MtpadForm& mtpadForm() { return *gForm; }
const MtpadHooks& mtpadHooks() { return gHooks; }

int vnet_Initialize(std::uint8_t isHost) {
  vnetLink& link = mtpad.link;
  // Without a role there is no net game to set up, and that counts as success, as does a link that
  // already exists.
  if (link.role == 0) return 1;
  if (link.linkUp || link.port) {
    fwLog("vnet_Initialize vnetが存在しているはず\n");
    return 1;
  }
  mtpad.netError = mtpad.clientLeft = 0;
  link.aliveMisses = 0;
  mtpad.watchdogCount = 0;
  link.inPlay = 0;
  link.port = vnetNewPort();
  if (Port().Init(gForm->gameId, kProductCode) < 0) return 0;
  telopSetText(fwSjis("通信の接続中です。"));
  // vnetConnectWaitFrame serves all three waits and keeps the connecting message set above moving.
  // The timeout of 3000000 microseconds is three seconds.
  Port().SetWaits(vnetConnectWaitFrame, vnetConnectWaitFrame, vnetConnectWaitFrame);
  Port().SetTimeouts(kConnectTimeoutUs, kRetries);
  if (isHost) {
    Port().SetPlayerMax(kMtpadPlayers);
    MtpadSettings settings{};
    if (gHooks.readSettings) gHooks.readSettings(&settings);
    vnetRoomSettings room{};
    // The player count starts at 1, for the host itself.
    mtpadWriteRoom(fwNickname, mtpadRoomSetting(*gForm, settings), 1, kMtpadPlayers, &room);
    if (Port().MakeHost(&room) < 0) return 0;
    std::memset(link.memberCopy, 0, sizeof link.memberCopy);
    mtpad.present[1] = mtpad.recvCancel[1] = 0;
  } else if (Port().MakeClient(fwNickname) < 0) {
    return 0;
  }
  vnet_SlotClear(link, 0);
  vnet_SlotClear(link, 1);
  // These ranges must match what WriteBlock fills: four bytes of flags, and four of data for the
  // form that has them.
  Port().AddSyncBlock(kFlagsOffset, 4);
  if (HasData()) Port().AddSyncBlock(kDataOffset, 4);
  Port().AllocBuffers(gForm->blockBytes);
  Port().SetMemberRecords(mtpad.padRecords, kMtpadPlayers);
  fwLog("initialize end\n");
  return 1;
}

void vnet_Update() {
  if (!Active()) return;
  // The upkeep stops once play begins or while the system is suspended, so the player marks then
  // keep their last values.
  if (IsHost() && !vlibIsSuspended() && !mtpad.link.inPlay) HostRoomUpkeep();
  Port().Update();
  if (Port().Error() != 0) {
    if (gForm->kind == MtpadKind::Tablespin && !mtpad.netError) fwLog("vnet_GetError!!\n");
    // The error stays set even if the port recovers; vnet_Initialize clears it.
    mtpad.netError = 1;
  }
  if (mtpad.link.inPlay) mtpad.frameDataReady = Port().HasFrameData() ? 1 : 0;
}

int vnet_UpdateData() {
  if (!Active()) return 0;
  if (mtpad.link.inPlay) return 1;
  if (!IsHost()) {
    // A client has no place in the room until its index is 1, and until then nothing is exchanged.
    mtpad.myIndex = Port().GetMyIndex() == 1 ? 1 : 0;
    if (mtpad.myIndex == 0) return 0;
  }
  const int count = vnet_GetPlayerCount();
  bool read = false;
  // When the player count changes, reading pauses for this call and the next kHoldFrames calls.
  // The own record is still written meanwhile, so the partner keeps seeing current flags.
  if (mtpad.holdFrames > 0) {
    --mtpad.holdFrames;
  } else if (count != mtpad.lastCount) {
    mtpad.lastCount = count;
    mtpad.holdFrames = kHoldFrames;
  } else {
    read = true;
  }
  // The count is held between 1 and kMtpadPlayers, so slot 0 is handled even at a count of 0 and
  // the index stays within the slots.
  const int n = count < 1 ? 1 : count > kMtpadPlayers ? kMtpadPlayers : count;
  // A received cancel lasts for one call and must be read again from the partner's record, so none
  // shows during the pause.
  mtpad.recvCancel[0] = mtpad.recvCancel[1] = 0;
  for (int i = 0; i < n; ++i) {
    if (i == mtpad.myIndex) WriteOwn(i);
    else if (read && !ReadPartner(i)) return 0;
  }
  return 1;
}

int vnet_GameEnd() {
  if (!Active()) {
    NoLink("vnet_GameEnd");
    return 1;
  }
  if (Port().GameReady() == 1) Port().SetResendCountdown(0);
  Port().SetGameReadyWord(1);
  if (gHooks.freshSeed) mtpad.seed = gHooks.freshSeed();
  // The latch must fall before vnet_clearsettei, or the next WriteOwn would set the finished bit
  // again.
  mtpad.endLatch = 0;
  mtpad.hostStart = 0;
  vnet_clearsettei();
  // The layer reports a finished game mode with 0.
  return Port().GameEnd() == 0 ? 1 : 0;
}

int vnet_GetPlayerCount() {
  if (!Active()) return 0;
  const int members = Port().GetMemberCount();
  if (!IsHost()) return members;
  // The host counts itself and the client its upkeep has seen, then takes the lower of that and
  // the port's count, so a client known to one side alone is not counted.
  const int count = 1 + (mtpad.present[1] == 1 ? 1 : 0);
  return count < members ? count : members;
}

int vnet_GetClientIndex() {
  if (!Active()) {
    NoLink("vnet_GetClientIndex");
    return -1;
  }
  return Port().GetMyIndex();
}

int vnet_IsNetPlay() { return mtpad.link.role != 0 ? 1 : 0; }

namespace {
// Changes the own record's flags and publishes it at once.
int ChangeOwn(const char* operation, std::uint32_t set, std::uint32_t clear) {
  if (!Active()) return NoLink(operation), 0;
  const int own = HandshakeIndex();
  if (own < 0) return 0;
  // Clearing comes before setting, and the block is written at once instead of waiting for
  // vnet_UpdateData.
  Slot(own).flags = (Slot(own).flags & ~clear) | set;
  WriteBlock(own);
  return 1;
}

int CheckOthers(const char* operation, int count, std::uint32_t bit) {
  if (!Active()) return NoLink(operation), 0;
  const int own = HandshakeIndex();
  if (own < 0) return 0;
  if (count > kMtpadPlayers) count = kMtpadPlayers;
  for (int i = 0; i < count; ++i) {
    if (i == own) continue;
    // The record starts as zeros, so a partner without a block fails the marker test and the
    // answer is 0. The own slot is skipped, so a count that covers no other slot answers 1.
    vnetSyncSlot read{};
    ReadBlock(i, &read);
    Slot(i) = read;
    // A record without its full marker carries no hand-shake bit.
    if (!Marked(read) || (read.flags & bit) == 0) return 0;
  }
  return 1;
}
}  // namespace

int vnet_clearsettei() { return ChangeOwn("vnet_clearsettei", 0, gForm->finished); }
int vnet_setsetteistart() { return ChangeOwn("vnet_setsetteistart", gForm->started, 0); }

int vnet_setsetteiend() {
  const int r = ChangeOwn("vnet_setsetteiend", gForm->finished, 0);
  // Without the latch the next WriteOwn would take the finished bit out again.
  if (r) mtpad.endLatch = 1;
  return r;
}

int vnet_checksetteistart(int count) { return CheckOthers("vnet_checksetteistart", count, gForm->started); }
int vnet_checksetteiend(int count) { return CheckOthers("vnet_checksetteiend", count, gForm->finished); }

void NetPadStep(const vnetMemberRecord& pad) {
  if (mtpad.link.linkUp && mtpad.link.inPlay) {
    // During play the records are those handed to the port in vnet_Initialize. They are cleared up
    // to play frame 10, or throughout if no frame counter is hooked, and otherwise left alone.
    if (gHooks.playFrame == nullptr || *gHooks.playFrame <= kClearPadFrames)
      mtpad.padRecords[0] = mtpad.padRecords[1] = {};
    return;
  }
  // Outside play this console's pad drives player 0 and player 1 stays empty.
  mtpad.padRecords[0] = pad;
  mtpad.padRecords[1] = {};
}

void vnetConnectWaitFrame() {
  ++fwFrameCounter;
  // The frame count and the error check come before the hook, so they happen even when the game
  // supplies its own waiting frame.
  if (mtpad.link.inPlay && mtpad.link.port && Port().Error() != 0) mtpad.netError = 1;
  if (gHooks.waitFrame) return gHooks.waitFrame();
  mtpadClearScreen();
  telopUpdate();
  telopDrawCopies();
  if (fwWorld) stepWorldFrame();
}

void mtpadClearScreen() {
  v3dTextAreaReset();
  kitClear2dLayers();
  // Table tennis also gets a black rectangle over the full 480 by 272 screen.
  if (gForm->kind == MtpadKind::Tablespin) kitDrawRect(kitBlack, 0, 0.0f, 0.0f, 480.0f, 272.0f);
}
