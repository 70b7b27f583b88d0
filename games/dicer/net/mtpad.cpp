// The dice puzzle's layer over the ad-hoc network object. Everything a peer sends is clamped to what
// the menus offer before it reaches a table: the words are the only thing a foreign console controls.
#include "games/dicer/net/mtpad.h"

#include <algorithm>
#include <cstring>

#include "engine/system/vlibdebug.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/net/link.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/standins.h"
#include "platform/kernel/log.h"

// Exchanges two 32-bit words per player over the network port while no round is running, and hands
// out the pads while one is. vnet_Initialize opens or joins the link; from then on vnet_Update
// drives the port and, on the host, rebuilds the member list, while vnet_UpdateData writes the own
// slot and reads the others. The menus raise hand-shake marks through MarkOwn and test the other
// players' marks through AllMarked. Once link.inPlay is set the words rest and NetPadStep feeds
// the game from padRecords. The functions share dicerNet, whose lan_my must match this console's
// member index before a mark is raised.
DicerNet dicerNet;
const char kDicerGameId[] = "VORNDC";
const char kDicerProductCode[] = "QRTZ40031";

namespace {

// The two words fill bytes 4 to 11 of a block, so the 12 bytes of kExchangeBytes end right behind
// the second one.
constexpr int kSyncOffset = 4, kSyncBytes = 8;  // the state words inside a member data block (bytes)
constexpr int kExchangeBytes = 12;              // per-member exchange buffer (bytes)
constexpr int kHelloIntervalUs = 3000000;
constexpr int kLossLimitFrames = 90;
constexpr int kCountChangeSkip = 4;   // calls after a new player count that read no other slot
constexpr int kLeaveMarkSkip = 15;    // calls after a leave mark that read no other slot
constexpr int kSilentPadFrames = 10;  // a round's first frames run without input
constexpr int kSeedRange = 1000000000;
constexpr int kLogEvery = 120;  // frames between the repeated missing-slot log lines

// Word A.
constexpr std::uint32_t kValid = 7;
// Word B.
constexpr std::uint32_t kArcLoaded = 1u << 15, kTrialSettings = 1u << 18, kInitGame = 1u << 23,
                        kSettingsStart = 1u << 24, kSettingsEnd = 1u << 25, kLeave = 1u << 26;

DicerNet& N() { return dicerNet; }
// Copies netRole into the link on each use, so that vnetLinkActive judges the present role and not
// the one of an earlier call.
vnetLink& Link() {
  dicerNet.link.role = netRole;
  return dicerNet.link;
}
bool Active() { return vnetLinkActive(Link()); }
bool IsHost() { return netRole == kNetHost; }
// Takes link.port as set and makes no null test. The entry points ask Active() first, and
// vnet_Initialize creates the port before its first use.
vnetPort& Port() { return *dicerNet.link.port; }
vnetSyncSlot& Slot(int i) { return dicerNet.link.slots[i]; }
NetPlayer& P(int i) { return dicerNet.players[i]; }

std::uint32_t Bits(std::uint32_t word, int shift, std::uint32_t mask) { return (word >> shift) & mask; }
// Replaces one bit field and leaves the rest of the word alone. The mask cuts a value that is too
// large, so it cannot spill into the next field: 70 in the six-bit field at bit 8 is stored as 70
// & 63 = 6.
std::uint32_t Put(std::uint32_t word, int shift, std::uint32_t mask, std::uint32_t value) {
  return (word & ~(mask << shift)) | ((value & mask) << shift);
}
std::uint32_t Flag(std::uint32_t word, std::uint32_t bit, bool on) { return on ? word | bit : word & ~bit; }

// The engine's index of this console, -1 when it is not a member that may exchange words: a host
// is always index 0, a client only once the host took it in (1 to 4).
int MemberIndex() {
  const int index = Port().GetMyIndex();
  if (IsHost()) return index == 0 ? 0 : -1;
  return index >= 1 && index < kNetPlayers ? index : -1;
}

bool WriteSlot(int i) {
  std::uint8_t* block = Port().MemberBlock(i);
  if (block == nullptr) return false;
  vnetPutLe32(block + kSyncOffset, std::int32_t(Slot(i).flags));
  vnetPutLe32(block + kSyncOffset + 4, std::int32_t(Slot(i).data));
  return true;
}

// Overwrites the local copy of slot i with the member's words. On a null block the old copy stays,
// so a caller has to test the result before it looks at the slot.
bool ReadSlot(int i) {
  const std::uint8_t* block = Port().MemberBlock(i);
  if (block == nullptr) return false;
  Slot(i).flags = std::uint32_t(vnetLe32(block + kSyncOffset));
  Slot(i).data = std::uint32_t(vnetLe32(block + kSyncOffset + 4));
  return true;
}

// Restores the sign that the seven-bit field of panelSlide cuts off, for values from -64 to 63. A
// slide of -5 travels as 123; bit 6 is set, so 123 - 128 gives -5 again.
int SignExtend7(std::uint32_t v) { return (v & 0x40) ? int(v) - 128 : int(v); }

// A receiver takes these two fields only together with kInitGame (see NetApplyWords). MarkOwn
// refreshes them before it writes, so the mark and the values it vouches for leave in the same
// write.
void RefreshRoundFields(vnetSyncSlot& s, const NetPlayer& p) {
  s.flags = Put(s.flags, 8, 63, std::uint32_t(p.dropHeight));
  s.data = Put(s.data, 0, 15, std::uint32_t(p.landingState));
}

// Room-wide values the host packs beside its own player fields. Bit 7 of word B means the closed
// room in WARS and the TRIAL rule otherwise, so it can only be read with the mode code from word
// A. The player count is sent less 2, which fits 2 to 5 into two bits.
void HostFields(vnetSyncSlot& s) {
  const DicerNet& n = N();
  s.flags = Put(s.flags, 3, 3, std::uint32_t(n.linkModeCode));
  s.flags = Flag(s.flags, 1u << 5, n.partnerConfirmed != 0);
  s.flags = Put(s.flags, 16, 0xFFFF, std::uint32_t(n.lan_seed));
  s.data = Flag(s.data, 1u << 7, (n.linkModeCode == kModeWars ? n.warsRoomClosed : n.netRule) != 0);
  s.data = Put(s.data, 16, 3, std::uint32_t(n.warsPlayerCount - 2));
  s.data = Flag(s.data, 1u << 19, n.warsStartRequested != 0);
  s.data = Put(s.data, 20, 7, std::uint32_t(n.warsLinked));
}

// The host's fields of slot 0 as a client takes them.
void TakeHostFields(const vnetSyncSlot& s) {
  DicerNet& n = N();
  n.lan_seed = int(Bits(s.flags, 16, 0xFFFF));
  // Three bits can carry up to 7, so a 7 is cut to 5 here.
  n.warsLinked = std::min(int(Bits(s.data, 20, 7)), kMaxWarsLinked);
  n.warsStartRequested = int(Bits(s.data, 19, 1));
  n.warsPlayerCount = int(Bits(s.data, 16, 3)) + 2;
  // The mode code has to be taken before bit 7 of word B, because it decides whether that bit goes
  // to warsRoomClosed or to netRule.
  n.linkModeCode = int(Bits(s.flags, 3, 3));
  (n.linkModeCode == kModeWars ? n.warsRoomClosed : n.netRule) = int(Bits(s.data, 7, 1));
  const int confirmed = int(Bits(s.flags, 5, 1));
  if (confirmed && !n.partnerConfirmed) platform::logf("dicer: link partner confirmed by the host");
  n.partnerConfirmed = confirmed;
}

bool WriteOwn() {
  const int own = MemberIndex();
  return own >= 0 && WriteSlot(own);
}

// Reads slot i of the other players below count and answers whether all carry the mark.
int AllMarked(int count, std::uint32_t mark, bool withOwn) {
  // A block that cannot be read counts as a missing mark. With a count of 1 and the own slot left
  // out there is nothing to test, and the answer is 1.
  for (int i = 0; i < std::min(count, kNetPlayers); ++i) {
    if (i == N().lan_my && !withOwn) continue;
    if (!ReadSlot(i) || !(Slot(i).data & mark)) return 0;
  }
  return 1;
}

// A hand-shake mark on the own slot, written at once.
int MarkOwn(std::uint32_t mark) {
  // The mark goes into the slot at lan_my, but WriteOwn sends the slot at MemberIndex(). Both must
  // be the same index, which vnet_UpdateData sees to on a client.
  if (!Active() || MemberIndex() < 0) return 0;
  Slot(N().lan_my).data |= mark;
  RefreshRoundFields(Slot(N().lan_my), P(N().lan_my));
  return WriteOwn() ? 1 : 0;
}

// The copy is the host's working list: a kick clears an entry's used flag in it at once, while the
// port's own table is only read.
void CopyMembers() {
  const vnetMemberName* table = Port().Members();
  std::memcpy(N().link.memberCopy, table, sizeof N().link.memberCopy);
}

bool Connected(int entry) { return N().link.memberCopy[entry].used == 1; }

void ForgetPlayer(int i) {
  P(i).kickAnswer = P(i).present = P(i).leaveMark = 0;
  vnet_SlotClear(N().link, i);
}

// The room is cut back to its maximum: the first connected entries stay, each one beyond is kicked.
void AutoKick() {
  // The host fills one place and is not in the member table. With a maximum of 2, keep is 1: the
  // first connected entry stays, the second raises connected to 2 and is kicked, and connected
  // goes back to 1 so that a third is kicked as well.
  const int keep = N().memberMaximum - 1;
  int connected = 0;
  for (int entry = 0; entry < kNetPlayers; ++entry) {
    if (!Connected(entry) || ++connected <= keep) continue;
    Port().Kick(N().link.memberCopy[entry].mac);
    vlibLog(1, __FILE__, __LINE__, __func__, "auto kick(member over:max--->%d)\n", N().memberMaximum);
    N().link.memberCopy[entry].used = 0;
    connected = keep;
  }
}

// Members arriving and leaving change the menus' member window and kick dialog.
void WatchMembers() {
  // Compares the presence left from the last update with the fresh member copy, so it has to run
  // before HostRoomUpkeep zeroes presence. Table entry 0 is player 1, hence the i - 1 below.
  DicerNet& n = N();
  if ((modeKind == kModeTrial || modeKind == kModeBattle) && P(1).present && !Connected(0)) {
    n.memberLeft = 1;
    n.hostCursor = n.kickDialogState = 0;
  }
  // In WARS this matters only while the kick dialog is open and the room is not yet confirmed. An
  // arrival closes the dialog just as a departure does, but only a departure raises memberLeft.
  if (modeKind != kModeWars || n.partnerConfirmed || n.kickDialogState != 1) return;
  for (int i = 1; i < kNetPlayers; ++i) {
    if (P(i).present == int(Connected(i - 1))) continue;
    if (P(i).present) n.memberLeft = 1;
    n.hostCursor = n.kickDialogState = 0;
    return;
  }
}

// The order matters: the watch needs the old presence, and the surplus members must be kicked
// before presence is rebuilt, or they would be counted and announced for this update.
void HostRoomUpkeep() {
  CopyMembers();
  WatchMembers();
  for (int i = 1; i < kNetPlayers; ++i) P(i).present = 0;
  AutoKick();
  int players = 1;
  for (int i = 1; i < kNetPlayers; ++i) {
    if (!Connected(i - 1)) {
      ForgetPlayer(i);
      continue;
    }
    P(i).present = 1;
    std::memcpy(P(i).playerName, N().link.memberCopy[i - 1].name, kVnetJoinBytes);
    // The copy takes kVnetJoinBytes whether or not a terminator is among them, so the name is
    // closed here before NicknameFix reads it.
    P(i).playerName[kVnetJoinBytes] = 0;
    NicknameFix(P(i).playerName);
    ++players;
  }
  Port().SetHelloValueA(players);
}

void ReadOther(int i) {
  if (!ReadSlot(i)) {
    if (frameCounter % kLogEvery == 0) vlibLog(1, __FILE__, __LINE__, __func__, "%d no read netdata (1/120Vsync)\n", i);
    return;
  }
  // Without all three low bits set the words are not applied, and the player's fields and presence
  // stay as they were.
  if (Bits(Slot(i).flags, 0, 7) != kValid) return;
  // The host's fields come first, because they set linkModeCode and NetApplyWords chooses by it
  // how to take the colour and the speed cap.
  if (!IsHost() && i == 0) TakeHostFields(Slot(0));
  if (!P(i).present) {
    vlibLog(1, __FILE__, __LINE__, __func__, "CLIENT %d on <-----------------------\n", i);
    P(i).kickAnswer = 0;
  }
  P(i).present = 1;
  NetApplyWords(i, Slot(i));
  // The next 15 calls then read no other slot. vnet_UpdateData clears leaveMark when it starts, so
  // the mark can be seen only until the next call.
  if (P(i).leaveMark) N().slotSkip = kLeaveMarkSkip;
}

void WriteOwnWords(int i) {
  if (Port().MemberBlock(i) == nullptr) {
    if (frameCounter % kLogEvery == 0) vlibLog(1, __FILE__, __LINE__, __func__, "%d no write netdata (1/120Vsync)\n", i);
    return;
  }
  NetComposeWords(i, &Slot(i));
  P(i).present = 1;
  WriteSlot(i);
}

// Whether this call reads the other slots: a new player count or a leave mark lets the room settle.
bool ReadsOthers(int count) {
  DicerNet& n = N();
  // A running pause is counted down before the count is compared. When the count goes from 1 to 2,
  // that call and the four after it read nothing, and the sixth reads again if the count has held.
  if (n.slotSkip > 0) {
    --n.slotSkip;
    return false;
  }
  if (count == n.lastPlayerCount) return true;
  n.lastPlayerCount = count;
  n.slotSkip = kCountChangeSkip;
  return false;
}

}  // namespace

// The port pointer is carried over the reset, since the fresh object would drop it. frameDataReady
// starts at 1 because vnet_Update renews it only during a round.
void NetReset() {
  vnetPort* port = dicerNet.link.port;
  dicerNet = DicerNet{};
  dicerNet.link.port = port;
  dicerNet.frameDataReady = 1;
  dicerNet.memberMaximum = 2;
  dicerNet.warsPlayerCount = 2;
}

void NetRoomRecord(vnetRoomSettings* room) {
  std::memset(room, 0, sizeof *room);
  SjisCopy(reinterpret_cast<char*>(room->bytes), kInfoNameBytes, nickname);
  // A LIMITED trial is announced as play mode 4. The search screen turns it back into TRIAL with
  // netRule 1 when a client joins.
  const int mode = modeKind == kModeTrial && N().netRule == 1 ? 4 : modeKind;
  vnetPutLe32(room->bytes + kInfoModeAt, mode);
  vnetPutLe32(room->bytes + kInfoPlayersAt, 1);
  vnetPutLe32(room->bytes + kInfoMaximumAt, N().memberMaximum);
}

int vnet_Initialize(int host) {
  vnetLink& link = Link();
  // A lone game and a link that is already up both count as success and change nothing, so a
  // repeated call does not open a second port.
  if (netRole == kNetAlone || link.linkUp == 1) return 1;
  DicerNet& n = N();
  n.memberLeft = n.linkFailed = n.statusCount = 0;
  link.aliveMisses = 0;
  link.inPlay = 0;
  link.port = vnetNewPort();
  if (Port().Init(kDicerGameId, kDicerProductCode) < 0) return 0;
  MessageSet("", kMsgConnecting);
  Port().SetWaits(NetConnectFrame, NetStartWaitFrame, NetDialogFrame);
  Port().SetLinkLimits(kHelloIntervalUs, kLossLimitFrames);
  if ((host & 0xFF) != 0) {
    Port().SetPlayerMax(n.memberMaximum);
    vnetRoomSettings room;
    NetRoomRecord(&room);
    if (Port().MakeHost(&room) < 0) return 0;
    std::memset(link.memberCopy, 0, sizeof link.memberCopy);
    // Presence from an earlier room has to go, or WatchMembers would find those players missing
    // from the empty member copy and report that a member left.
    for (int i = 1; i < kNetPlayers; ++i) P(i).present = P(i).leaveMark = P(i).kickAnswer = 0;
  } else if (Port().MakeClient(nickname) < 0) {
    return 0;
  }
  for (int i = 0; i < kNetPlayers; ++i) vnet_SlotClear(link, i);
  Port().AddSyncBlock(kSyncOffset, kSyncBytes);
  Port().AllocBuffers(kExchangeBytes);
  Port().SetMemberRecords(n.padRecords, kNetPlayers);
  return 1;
}

void vnet_Update() {
  if (!Active()) return;
  // During a round the member list stays frozen: nobody is kicked, renamed or dropped by the
  // upkeep until inPlay is cleared.
  if (!vlibIsSuspended() && !N().link.inPlay && IsHost()) HostRoomUpkeep();
  Port().Update();
  // The failure is latched. A later update without an error does not clear it; vnet_Initialize
  // does.
  if (Port().Error() != 0) N().linkFailed = 1;
  if (N().link.inPlay) N().frameDataReady = Port().HasFrameData() ? 1 : 0;
}

// Works on top of the words already in the slot. The marks for the loaded archive, the trial
// settings and the game start are not touched here, so they last until vnet_clearsettei, while the
// settings end and the leave mark are set anew from their variables each time.
void NetComposeWords(int i, vnetSyncSlot* slot) {
  const DicerNet& n = N();
  const NetPlayer& p = n.players[i];
  vnetSyncSlot& s = *slot;
  if (IsHost()) HostFields(s);
  s.flags = Put(s.flags, 0, 7, kValid);
  s.flags = Put(s.flags, 6, 3, std::uint32_t(p.colourSwitch));
  s.flags = Put(s.flags, 8, 63, std::uint32_t(p.dropHeight));
  s.flags = Put(s.flags, 14, 3, std::uint32_t(p.squareCount - 3));
  s.data = Put(s.data, 0, 15, std::uint32_t(p.landingState));
  s.data = Put(s.data, 4, 7, std::uint32_t(p.speedCopy));
  s.data = Put(s.data, 8, 127, std::uint32_t(p.panelSlide));
  s.data |= kSettingsStart;
  s.data = Flag(s.data, kSettingsEnd, n.settingsEndKept != 0);
  s.data = Flag(s.data, kLeave, n.ownLeaveMark != 0);
  if (n.linkModeCode == kModeTrial && i < 2) s.data = Put(s.data, 27, 3, std::uint32_t(n.trialSpeedCap[i]));
  s.data = Put(s.data, 29, 7, std::uint32_t(n.linkModeCode == kModeWars ? i : p.playerColour));
}

// Takes the menu fields only with kSettingsStart and the two round fields only with kInitGame.
// Values the bits can hold but the game does not use are replaced: a colour switch of 3 becomes 0,
// a speed of 7 becomes 5, a landing state above 2 becomes 0.
void NetApplyWords(int i, const vnetSyncSlot& s) {
  DicerNet& n = N();
  NetPlayer& p = n.players[i];
  if (s.data & kSettingsStart) {
    const int colourSwitch = int(Bits(s.flags, 6, 3));
    p.colourSwitch = colourSwitch == 3 ? 0 : colourSwitch;
    p.panelSlide = SignExtend7(Bits(s.data, 8, 127));
    p.playerColour = n.linkModeCode == kModeWars ? i : std::min(int(Bits(s.data, 29, 7)), kMaxColour);
    p.speedCopy = std::min(int(Bits(s.data, 4, 7)), kMaxSpeedLevel);
    p.squareCount = int(Bits(s.flags, 14, 3)) + 3;
  }
  if (s.data & kInitGame) {
    p.dropHeight = int(Bits(s.flags, 8, 63));
    const int landing = int(Bits(s.data, 0, 15));
    p.landingState = landing > 2 ? 0 : landing;
  }
  p.leaveMark = int(Bits(s.data, 26, 1));
  // TRIAL has two players, so the partner's entry is 1 - lan_my: player 0 fills entry 1 and player
  // 1 fills entry 0. The test on lan_my keeps the index from going below 0.
  if (n.linkModeCode == kModeTrial && n.lan_my < 2) n.trialSpeedCap[1 - n.lan_my] = int(Bits(s.data, 27, 3));
}

int vnet_UpdateData() {
  if (!Active()) return 0;
  DicerNet& n = N();
  if (n.link.inPlay) return 1;
  // Until the host has taken a client in, MemberIndex() is -1: lan_my is held at 0 and the call
  // ends with 0 just below, with nothing written.
  if (!IsHost()) n.lan_my = std::max(MemberIndex(), 0);
  const int own = MemberIndex();
  if (own < 0) return 0;
  const int count = vnet_GetPlayerCount();
  const bool others = ReadsOthers(count);
  for (NetPlayer& p : n.players) p.leaveMark = 0;
  for (int i = 0; i < std::max(std::min(count, kNetPlayers), 1); ++i) {
    if (i == own) {
      WriteOwnWords(i);
    } else if (others) {
      ReadOther(i);
    }
  }
  return 1;
}

// The host counts itself and the players marked present, but never more than the port reports. A
// kicked player therefore drops out of the count at once, even if the port still holds it.
int vnet_GetPlayerCount() {
  if (!Active()) return 0;
  const int members = Port().GetMemberCount();
  if (!IsHost()) return members;
  int count = 1;
  for (int i = 1; i < kNetPlayers; ++i) count += P(i).present;
  return std::min(count, members);
}

int vnet_GetClientIndex() { return Active() ? Port().GetMyIndex() : 0; }
int vnet_IsJoinFailed() { return Active() ? Port().NotAdmitted() : 0; }
// Without a link this answers 1, unlike the queries around it, which answer 0.
int vnet_IsAdhocInGame() { return Active() ? vnetIsAdhocGameMode() : 1; }
void vnet_ExitGameMode() {
  if (Active()) Port().ExitGameMode();
}

void vnet_SetMyName() {
  const int own = vnet_GetClientIndex();
  if (own < 0 || own >= kNetPlayers) {
    vlibLog(1, __FILE__, __LINE__, __func__, "vnet_SetMyName index %d\n", own);
    return;
  }
  SjisCopy(P(own).playerName, sizeof P(own).playerName, nickname);
}

// Refreshes the member copy first, so that the address belongs to the console now in that place.
// An empty entry gives 0 and sends no kick.
int vnet_KickMember(int player) {
  if (!Active() || !IsHost() || player < 1 || player >= kNetPlayers) return 0;
  CopyMembers();
  vnetMemberName& entry = N().link.memberCopy[player - 1];
  if (entry.used != 1) return 0;
  Port().Kick(entry.mac);
  vlibLog(1, __FILE__, __LINE__, __func__, "HOST send kick\n");
  entry.used = 0;
  ForgetPlayer(player);
  return 1;
}

void vnet_SetAutoRefuse(int on) {
  if (Active() && IsHost()) Port().SetAutoRefuse(on);
}

// Changes only the announced maximum, held between 1 and kNetPlayers. AutoKick goes on working
// with memberMaximum.
void vnet_SetRoomMaximum(int count) {
  if (Active() && IsHost()) Port().SetHelloValueB(std::clamp(count, 1, kNetPlayers));
}

void vnet_HoldMemberMac(int player) {
  if (!Active() || !IsHost() || player < 1 || player >= kNetPlayers) return;
  CopyMembers();
  std::memcpy(N().heldMac, N().link.memberCopy[player - 1].mac, sizeof N().heldMac);
}

int vnet_KickHeld() {
  if (!Active() || !IsHost()) return 0;
  Port().Kick(N().heldMac);
  vlibLog(1, __FILE__, __LINE__, __func__, "HOST send kick\n");
  return 1;
}

int vnet_setsetteistart() { return MarkOwn(kSettingsStart); }

int vnet_trialsettei() { return Active() && IsHost() ? MarkOwn(kTrialSettings) : 0; }

// The host's own settings are there once it has published them.
int vnet_checktrialsettei() {
  if (!Active() || MemberIndex() < 0) return 0;
  if (IsHost()) return (Slot(N().lan_my).data & kTrialSettings) != 0 ? 1 : 0;
  return ReadSlot(0) && (Slot(0).data & kTrialSettings) != 0 ? 1 : 0;
}

int vnet_loadtrialarc() { return MarkOwn(kArcLoaded); }
int vnet_checkloadtrialarc() {
  if (!Active() || MemberIndex() < 0) return 0;
  return AllMarked(2, kArcLoaded, false);
}
int vnet_setinitgame() { return MarkOwn(kInitGame); }

int vnet_checksetteistart(int count) {
  if (!Active() || MemberIndex() < 0) return 0;
  return AllMarked(count, kSettingsStart, false);
}

int vnet_setsetteiend() {
  if (!Active() || MemberIndex() < 0) return 0;
  // In WARS a client may not end its settings before the host has. It gets 0 until slot 0 carries
  // the end mark, so the caller has to ask again.
  if (modeKind == kModeWars && !IsHost() && (!ReadSlot(0) || !(Slot(0).data & kSettingsEnd))) return 0;
  // NetComposeWords sets the end bit from this variable, so without it the next vnet_UpdateData
  // would wipe the mark raised below.
  N().settingsEndKept = 1;
  return MarkOwn(kSettingsEnd);
}

int vnet_checksetteiend(int count) {
  if (!Active() || MemberIndex() < 0) return 0;
  // The own slot is tested too, so this stays 0 until this console has ended its settings as well.
  if (!AllMarked(count, kSettingsEnd, true)) return 0;
  vlibLog(1, __FILE__, __LINE__, __func__, "settei end all true playercount=%d\n", count);
  return 1;
}

// Removes the marks a mode uses for one round, so that the next round's checks do not pass on old
// ones. kSettingsStart stays set; bit 19 in WARS is the host's start request.
int vnet_clearsettei() {
  if (!Active() || MemberIndex() < 0) return 0;
  vnetSyncSlot& s = Slot(N().lan_my);
  switch (modeKind) {
    case kModeTrial: s.data &= ~(kArcLoaded | kTrialSettings | kInitGame | kSettingsEnd); break;
    case kModeBattle: s.data &= ~(kInitGame | kSettingsEnd); break;
    case kModeWars: s.data &= ~((1u << 19) | kSettingsEnd); break;
    default: break;
  }
  if (modeKind == kModeTrial || modeKind == kModeBattle) RefreshRoundFields(s, P(N().lan_my));
  return WriteOwn() ? 1 : 0;
}

int vnet_GameEnd() {
  if (!Active()) return 1;
  if (Port().GameReady() == 1) Port().SetResendCountdown(0);
  Port().SetGameReadyWord(1);
  // Word A has 16 bits for the seed. Cutting it here keeps the host's own value equal to the one
  // the clients receive.
  N().lan_seed = RandomInt(kSeedRange) & 0xFFFF;
  N().warsStartRequested = 0;
  warsStartWait = 0;
  // Has to be cleared along with the slot's mark, or the next NetComposeWords would raise the end
  // mark again.
  N().settingsEndKept = 0;
  vnet_clearsettei();
  return Port().GameEnd() != 0 ? 1 : 0;
}

// In lock-step the local pad is not read at all: this console's input also comes from padRecords,
// so that all consoles play from the same records.
void NetPadStep(const vlibPadPublished* local) {
  const bool lockStep = Active() && N().link.inPlay == 1;
  for (int i = 0; i < kNetPlayers; ++i) {
    // The records are ignored while playFrames is 10 or less, and an empty record stands in, which
    // leaves nothing held or pressed.
    const vnetMemberRecord r = lockStep && playFrames > kSilentPadFrames ? N().padRecords[i] : vnetMemberRecord{};
    playerPads[i] = PlayerPad{r.held, r.pressed, r.released, r.repeat, std::uint8_t(r.stick & 0xFF),
                              std::uint8_t((r.stick >> 8) & 0xFF)};
  }
  if (lockStep) return;
  // Outside lock-step the loop has emptied the pads, and the local pad drives player 0 alone.
  playerPads[0] = PlayerPad{local->held, local->pressed, local->released, local->repeat,
                            std::uint8_t(local->analog & 0xFF), std::uint8_t((local->analog >> 8) & 0xFF)};
}
