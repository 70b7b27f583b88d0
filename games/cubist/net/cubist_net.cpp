// The link between consoles: set-up and end of the net object, the member word, the lobby step
// (rooms, joins, the host's start), the start synchronisation and the lockstep game wait.
// Everything a peer sends is outside input: it is range-checked before it indexes anything.
#include "games/cubist/net/cubist_net.h"

#include <cstring>

#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibtext.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/net/cubist_versus.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/view/cubist_v3d.h"
#include "platform/kernel/log.h"

// Carries a game of two or three consoles from the lobby into lockstep play. CubistNetPadStep runs
// once a frame, updates the link and then acts by lobbyState: 1 is the lobby, 2 the agreed start,
// 3 the game, 4 the end. Members talk through a packed word in their data block: the host's word
// carries the start and the level, and each word carries its sender's character and key type. The
// calls run in the order cubist_pad_vnet_Initialize, pad steps until state 2,
// cubist_pad_vnet_check_connect, the game, CubistNetGameEnd and cubist_pad_vnet_Terminate.
vnetPort* netObject = nullptr;
std::int32_t netHost = 0, netMyIndex = 1, netFrames = 0, lobbyState = 0;
std::int32_t lobbyError = 0, hostStartFrames = 0, hostStarting = 0, memberPending = 0, startHintShown = 0;
// joinStarting is 0 until the host's start is seen and then holds its start value, so it also
// serves as a latch.
std::int32_t joinStarting = 0, joinedLevel = 9, joinMessageFrames = 0, joinMessageKind = 0;
std::int32_t roomCursor = 0, roomTop = 0, roomCount = 0, roomsFound = 0;
char joinedRoomName[kRoomNameBytes + 1] = {};
std::uint8_t joinedAddress[6] = {};
std::int32_t startSeenFrames = 0, netPlayerCount = 2;
std::int32_t memberKeyType[kNetMembers] = {}, memberCharacter[kNetMembers] = {};
std::int32_t hostStartFlag = 0;
std::uint8_t hostStartValue = 0;
std::int32_t messageFrames = 0;
std::uint8_t* memberSlots[kNetMembers] = {};
vnetMemberName memberList[kVnetMaxMembers] = {};
CubistRoom roomList[kRoomListEntries] = {};

namespace {

constexpr char kGameId[] = "VORNCB";
constexpr char kProductCode[] = "QRTZ40029";
// The member word at offset 4 fills the second half of this block; a larger word needs both
// constants changed.
constexpr int kBlockBytes = 8;           // the sync word, then the member word
constexpr int kMemberWordOffset = 4;     // bytes into a member's data block
constexpr int kHostLobbyId = 32;         // the host lobby's menu id (its row 2 is START)
constexpr int kStartRestFrames = 60;     // frames on START before the host may start
constexpr int kStartSeenFrames = 30;     // frames between the start value and the game
constexpr int kGameModeWaitFrames = 300; // frames the game wait allows the game mode to come
constexpr int kHelloIntervalUs = 3000000;
constexpr int kLossLimitFrames = 90;
// The disconnect is asked for again each frame for at most this many frames (the loss limit):
// a link that never answers must not hold the console.
constexpr int kDisconnectFrames = kLossLimitFrames;
constexpr int kMessageCycle = 120;       // frames of the connection message's four texts

// "接続中" followed by none to three "．" (Shift-JIS).
const char* const kConnecting[4] = {"\x90\xda\x91\xb1\x92\x86", "\x90\xda\x91\xb1\x92\x86\x81\x44",
                                    "\x90\xda\x91\xb1\x92\x86\x81\x44\x81\x44",
                                    "\x90\xda\x91\xb1\x92\x86\x81\x44\x81\x44\x81\x44"};

// The layer keeps a pointer to this array, so it must outlive the net object.
vnetMemberRecord netRecords[4] = {};  // every member's pad of the frame, filled by the layer

vlib::graphics::v3dText* Text() { return vlibTextGetDefault(); }

void ClearTextLine(int n) {
  if (Text()) Text()->ClearLine(n);
}

// One world frame while the net layer holds the main thread.
void StepWorld() {
  if (!gWorld) return;
  gWorld->IsSkipped();
  gWorld->Step();
}

std::uint32_t Word(const std::uint8_t* slot) {
  return static_cast<std::uint32_t>(vnetLe32(slot + kMemberWordOffset));
}

void PutWord(std::uint8_t* slot, std::uint32_t word) {
  vnetPutLe32(slot + kMemberWordOffset, static_cast<std::int32_t>(word));
}

// The member count when it is one a game can hold (2 or 3), else the given fallback (logged).
int CheckedCount(int n, int fallback) {
  if (n >= 2 && n <= kNetMembers) return n;
  platform::logf("cubist: member count %d ignored", n);
  return fallback;
}

bool LinkError() { return netObject && netObject->Error() != 0; }

void FailGame(bool dialogs) {
  gameResult = 5;
  // State 4 keeps later pad steps out of the lockstep wait.
  lobbyState = 4;
  platform::logf("cubist: net game ended (result 5)%s", dialogs ? " with the error dialogs" : "");
  if (dialogs && netObject) {
    netObject->ShowErrorCode(1);
    netObject->ShowError(1);
  }
}

void HostStep() {
  const vnetMemberName* members = netObject->Members();
  // Copied anew each frame, with blanks when there is no list, so departed members do not linger.
  for (int i = 0; i < kVnetMaxMembers; ++i) memberList[i] = members ? members[i] : vnetMemberName{};
  std::uint8_t* own = netObject->MemberBlock(0);
  if (!own) return;
  const int n = CubistNetMemberCount();
  // Once hostStartFlag is set this block is closed, so player count and start value stay fixed.
  if (hostStartFlag == 0 && n >= 2 && n <= kNetMembers && menuRow[kHostLobbyId] == 2) {
    if (hostStartFrames < kStartRestFrames) ++hostStartFrames;
    const bool third = netObject->MemberBlock(2) != nullptr;
    // The member count and the filled blocks must agree: two players need block 2 empty, three
    // need it filled. A member halfway through joining or leaving holds the start back.
    if (hostStartFrames == kStartRestFrames && netObject->MemberBlock(1) && (localPad.pressed & kPadCircle) &&
        memberPending == 0 && ((n == 2 && !third) || (n == 3 && third))) {
      netPlayerCount = n;
      hostStarting = 1;
      title_se_play(1);
      netObject->SetHelloValueA(n);
      netObject->SetAutoRefuse(1);
      netObject->SetHelloValueB(n);
      hostStartFlag = 1;
      hostStartValue = CubistStartValue(netFrames);
      platform::logf("cubist: host starts with %d players, start value %d", n, hostStartValue);
    }
  }
  netObject->SetHelloValueA(n);
  // Published on every lobby frame, after the start too, so guests can pick the start up from any
  // later word. The last field alternates with the frame count.
  PutWord(own, CubistMemberWord({hostStartValue, std::uint32_t(saveRecord.characterIndex),
                                 std::uint32_t(saveRecord.versusLevel), std::uint32_t(saveRecord.keyType),
                                 std::uint32_t(hostStartFlag), std::uint32_t(netFrames & 1)}));
}

void CopyRooms() {
  int count = 0;
  const vnetHostEntry* hosts = netObject->Rooms(&count);
  if (!hosts || count < 0) count = 0;
  if (count > kRoomListEntries) count = kRoomListEntries;
  // Entries past the count are blanked so no old room stays listed. roomsFound never exceeds the
  // array, and GuestStep relies on that when it checks the cursor.
  for (int i = 0; i < kRoomListEntries; ++i) roomList[i] = i < count ? CubistRoomOf(hosts[i]) : CubistRoom{};
  roomsFound = count;
}

void GuestStep() {
  CopyRooms();
  if (localPad.pressed & kPadCircle) {
    const bool onRoom = roomCursor >= 0 && roomCursor < roomsFound;
    // An index below 1 means this console is not yet a guest, since slot 0 belongs to the host.
    if (onRoom && roomList[roomCursor].players < 3 && netObject->GetMyIndex() < 1 && joinedLevel != 99) {
      title_se_play(1);
      const CubistRoom& room = roomList[roomCursor];
      // 0 means the request was accepted for sending; only then is the room remembered as the
      // joined one.
      if (netObject->SelectHost(room.mac) == 0) {
        std::memcpy(joinedAddress, room.mac, 6);
        std::memcpy(joinedRoomName, room.name, sizeof joinedRoomName);
        joinedLevel = room.level;
        platform::logf("cubist: asked to join the room of %s", room.name);
      }
      if (netObject->Refused()) {
        joinMessageFrames = 90;
        joinMessageKind = 3;
      }
    } else {
      platform::logf("cubist: join attempt noted, not sent");
    }
  }
  const int index = netObject->GetMyIndex();
  if (index < 1) return;
  // Stops before netMyIndex is set, which keeps it within the three-member arrays.
  if (index >= kNetMembers) {
    platform::logf("cubist: member index %d ignored", index);
    return;
  }
  netMyIndex = index;
  if (std::uint8_t* own = netObject->MemberBlock(index)) {
    hostStartFlag = 0;
    hostStartValue = 0;
    // A guest sends 0 for level and start fields, because those are read only from the host's
    // word.
    PutWord(own, CubistMemberWord({0, std::uint32_t(saveRecord.characterIndex), 0,
                                   std::uint32_t(saveRecord.keyType), 0, std::uint32_t(netFrames & 1)}));
  }
}

// Both sides: the members' words as received.
void ReadMembers() {
  for (int i = 0; i < kNetMembers; ++i) memberSlots[i] = netObject->MemberBlock(i);
  // Taken once: after the start is seen, later host words no longer change level, key type or
  // character. The host reads its own block here too, so both sides pass through the same step.
  if (memberSlots[0] && joinStarting == 0) {
    const MemberWordFields host = CubistMemberWordFields(Word(memberSlots[0]));
    if (host.startFlag != 0 && host.startValue != 0) {
      joinStarting = static_cast<std::int32_t>(host.startValue);
      sharedLevel = CubistCheckedLevel(host.level);
      memberKeyType[0] = static_cast<std::int32_t>(host.keyType);
      memberCharacter[0] = CubistCheckedCharacter(host.character);
      if (netHost == 0) netPlayerCount = CheckedCount(CubistNetMemberCount(), netPlayerCount);
      platform::logf("cubist: start value %d seen, level %d", joinStarting, sharedLevel);
    }
  }
  for (int i = 1; i < kNetMembers; ++i) {
    if (!memberSlots[i]) continue;
    const MemberWordFields guest = CubistMemberWordFields(Word(memberSlots[i]));
    memberKeyType[i] = static_cast<std::int32_t>(guest.keyType);
    memberCharacter[i] = CubistCheckedCharacter(guest.character);
    // The last filled slot decides: slots 0 and 1 give 2 players, slot 2 as well gives 3. This
    // runs after the count taken from the link above and overrides it.
    netPlayerCount = i + 1;
  }
}

void LobbyStep() {
  if (LinkError()) lobbyError = 1;
  if (netHost == 1) HostStep();
  else GuestStep();
  ReadMembers();
  if (joinStarting == 0) return;
  // Counting includes the frame the start was first seen, so state 2 comes 29 frames later. The
  // wait gives the other consoles time to receive the host's word.
  if (++startSeenFrames >= kStartSeenFrames && lobbyState == 1) {
    lobbyState = 2;
    platform::logf("cubist: lobby state 2");
  }
}

// The lockstep: spins within the frame until every member's pad of the frame has arrived.
int GameWait() {
  for (int waited = 0;;) {
    if (LinkError()) {
      FailGame(false);
      return 0;
    }
    if (!netObject->IsInGame()) {
      // Only passes outside game mode count toward the limit of 300. Once in game mode the wait
      // ends with data, a link error or a changed member count.
      if (++waited >= kGameModeWaitFrames) {
        FailGame(true);
        return 0;
      }
    } else {
      // The count was settled in the lobby, so a member dropping out ends the game for the others
      // instead of leaving them waiting.
      if (CubistNetMemberCount() != netPlayerCount) {
        platform::logf("cubist: member count changed to %d", CubistNetMemberCount());
        FailGame(true);
        return 0;
      }
      if (netObject->HasFrameData()) {
        // Pads are copied only when the whole frame is in, so the game never sees a mix of two
        // frames.
        for (int i = 0; i < 4; ++i) {
          const vnetMemberRecord& r = netRecords[i];
          playerPad[i] = {r.held, r.pressed, r.released, r.repeat, r.stick};
        }
        return 1;
      }
    }
    StepWorld();
    // Without this update no new data could arrive and the loop would not end. The world is
    // stepped too, to keep the picture running.
    netObject->Update();
  }
}

}  // namespace

// ---- The member word -------------------------------------------------------------------------

std::uint32_t CubistMemberWord(const MemberWordFields& f) {
  // Bits 0-7 start value, 8-11 character, 12-15 level, 20-23 key type, 24-27 start flag, 28 frame
  // bit; 16-19 stay zero. Start value 45, character 3, level 1, key type 2, flag 1 and frame bit 1
  // give 0x1120132D. CubistMemberWordFields must mirror any change.
  return (f.startValue & 0xFF) | (f.character & 0xF) << 8 | (f.level & 0xF) << 12 | (f.keyType & 0xF) << 20 |
         (f.startFlag & 0xF) << 24 | (f.frameBit & 1) << 28;
}

MemberWordFields CubistMemberWordFields(std::uint32_t w) {
  return {w & 0xFF, w >> 8 & 0xF, w >> 12 & 0xF, w >> 20 & 0xF, w >> 24 & 0xF, w >> 28 & 1};
}

int CubistCheckedCharacter(std::uint32_t value) {
  // The four-bit field can carry up to 15, so 9 to 15 have to be caught here.
  if (value <= 8) return static_cast<int>(value);
  platform::logf("cubist: character %u from a peer replaced by 0", value);
  return 0;
}

int CubistCheckedLevel(std::uint32_t value) {
  // Also used for the 32-bit level of a room: cast to unsigned, a negative one becomes huge and is
  // replaced as well.
  if (value <= 2) return static_cast<int>(value);
  platform::logf("cubist: level %u from a peer replaced by 0", value);
  return 0;
}

// The low bit keeps the value from being 0, which ReadMembers takes as no start: frame 256 gives
// 1, frame 300 gives 45.
std::uint8_t CubistStartValue(std::int32_t frames) { return static_cast<std::uint8_t>((frames & 0xFF) | 1); }

CubistRoom CubistRoomOf(const vnetHostEntry& host) {
  CubistRoom room{};
  std::memcpy(room.mac, host.mac, 6);
  std::memcpy(room.name, host.room.bytes, kRoomNameBytes);
  // The received name may fill all its bytes without a terminator, so one is added in the extra
  // byte.
  room.name[kRoomNameBytes] = 0;
  // Offsets 36, 40 and 44 match what cubist_pad_vnet_Initialize writes when it makes a room.
  room.level = CubistCheckedLevel(static_cast<std::uint32_t>(vnetLe32(host.room.bytes + 36)));
  room.players = vnetLe32(host.room.bytes + 40);
  room.size = vnetLe32(host.room.bytes + 44);
  return room;
}

void CubistMemberName(const vnetMemberName& member, char out[kVnetJoinBytes + 1]) {
  std::memcpy(out, member.name, kVnetJoinBytes);
  out[kVnetJoinBytes] = 0;
}

// ---- Set-up and end ------------------------------------------------------------------------------

int cubist_pad_vnet_Initialize(int role) {
  startSeenFrames = 0;
  lobbyState = 0;
  // Drops an object left from an earlier attempt, so set-up can be repeated.
  delete netObject;
  netObject = vnetNewPort();
  if (!netObject) return 9;
  messageFrames = 0;
  netObject->SetWaits(cubist_update_msg, CubistNetWaitStep, CubistNetDialogStep);
  if (netObject->Init(kGameId, kProductCode) != 0) {
    // Set even on failure, because cubist_pad_vnet_Terminate does nothing while netPlay is 0 and
    // the object would stay.
    netPlay = 1;
    return 9;
  }
  // Checked before and again after the set-up, so a switch turned off in between also counts as
  // failure.
  const bool wlanBefore = vnetIsWlanOn() != 0;
  int made;
  if (role == 1) {
    vnetRoomSettings room{};
    // The settings start zeroed and at most size - 1 bytes are copied, so the rest of the name
    // field stays zero.
    std::memcpy(room.bytes, playerName, strnlen(playerName, sizeof playerName - 1));
    vnetPutLe32(room.bytes + 36, saveRecord.versusLevel);
    vnetPutLe32(room.bytes + 40, 0);
    vnetPutLe32(room.bytes + 44, kNetMembers);
    made = netObject->MakeHost(&room);
    netHost = 1;
  } else {
    made = netObject->MakeClient(playerName);
    netHost = 0;
  }
  std::memset(memberList, 0, sizeof memberList);
  std::memset(roomList, 0, sizeof roomList);
  roomsFound = 0;
  netObject->AddSyncBlock(0, 4);
  lobbyState = 1;
  netObject->AllocBuffers(kBlockBytes);
  if (netObject->GameReady() == 1) netObject->SetResendCountdown(0);
  netObject->SetGameReadyWord(1);
  netObject->SetMemberRecords(netRecords, 4);
  netObject->SetPlayerMax(kNetMembers);
  netObject->SetLinkLimits(kHelloIntervalUs, kLossLimitFrames);
  netPlay = 1;
  std::memset(memberSlots, 0, sizeof memberSlots);
  std::memset(memberKeyType, 0, sizeof memberKeyType);
  std::memset(memberCharacter, 0, sizeof memberCharacter);
  netMyIndex = 1;
  netPlayerCount = 2;
  joinStarting = sharedLevel = hostStartFlag = 0;
  hostStartValue = 0;
  // Tested last, when all shared state has been reset; the caller gets 9 with netPlay set and can
  // still terminate normally.
  if (!wlanBefore || made != 0 || !vnetIsWlanOn()) {
    platform::logf("cubist: net set-up as %s failed (9)", role == 1 ? "host" : "guest");
    return 9;
  }
  platform::logf("cubist: net set up as %s", role == 1 ? "host" : "guest");
  return 0;
}

void cubist_pad_vnet_Terminate() {
  if (!netPlay) return;
  lobbyState = 4;
  if (netObject) {
    int frames = 0;
    // Asked again each frame until it reports 1, with the world stepped between, and given up
    // after 90 frames.
    while (netObject->Disconnect() != 1) {
      if (++frames >= kDisconnectFrames) {
        platform::logf("cubist: the disconnect did not complete; the link is ended anyway");
        break;
      }
      StepWorld();
    }
    netObject->Term();
    delete netObject;
    // The null pointer is what the other functions test before using the link.
    netObject = nullptr;
  }
  netPlay = 0;
  ClearTextLine(1);
}

int cubist_pad_vnet_check_connect() {
  if (netPlay == 0 || !netObject) return 0;
  // Set before the start so that a 4 written during it, as cubist_update_msg does on a link error,
  // survives and is reported as failure below.
  lobbyState = 3;
  netObject->ClearMemberData();
  netObject->GameStart();
  cubist_v3d_frame();
  if (netObject) {
    if (netObject->GameReady() == 1) netObject->SetResendCountdown(10);
    netObject->SetGameReadyWord(0);
  }
  // The lobby's frame count is dropped, so the game counts its frames from zero.
  netFrames = 0;
  ClearTextLine(1);
  const int ok = lobbyState == 4 ? 0 : 1;
  platform::logf("cubist: start synchronisation %s", ok ? "done" : "failed");
  return ok;
}

void CubistNetGameEnd() {
  if (!netPlay) return;
  lobbyState = 4;
  if (netObject) netObject->GameEnd();
}

int CubistNetMemberCount() { return netObject ? netObject->GetMemberCount() : 0; }

int CubistNetPadStep() {
  if (!netObject) return 1;
  // Runs before the state step, so lobby words and game pads are read from the newest data. The
  // result is 0 only when the lockstep failed.
  netObject->Update();
  ++netFrames;
  switch (lobbyState) {
    case 1: LobbyStep(); break;
    case 2:
      if (LinkError()) FailGame(false);
      break;
    case 3:
      if (GameWait() == 0) return 0;
      CubistVersusTrace();
      return 1;
    default: break;
  }
  return 1;
}

// ---- The net object's callbacks ------------------------------------------------------------------

void cubist_update_msg() {
  StepWorld();
  cubist_hud_clear();
  cubist_hud_frame(190, 127, 90, 18, 0, 1);
  if (Text()) {
    Text()->ClearLine(1);
    Text()->SetCursor(1, 24, 6);
  }
  // Counts 0 to 119, so dividing by 30 picks text 0 to 3 and each stays for 30 frames.
  if (++messageFrames >= kMessageCycle) messageFrames = 0;
  if (Text()) Text()->Print(1, kConnecting[messageFrames / 30]);
  if (LinkError()) lobbyState = 4;
}

void CubistNetWaitStep() { StepWorld(); }

void CubistNetDialogStep() {
  StepWorld();
  cubist_hud_clear_only();
  ClearTextLine(1);
  ClearTextLine(3);
}
