// The cube puzzle's net link against a scripted partner: the member word of host and guest bit by
// bit, the start value, peer input that must not index past three members, nine characters or
// three levels, the host's start conditions, joins the guest may not send, the lobby's name and
// room texts, the game wait's failures and a disconnect that never completes.
#include <gtest/gtest.h>

#include <cstring>

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/modes/cubist_lobby.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_net.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/net/cubist_versus.h"
#include "games/framework/tests/net_fake.h"

// A static data member declared in a class needs one definition in the program, and this test
// supplies it for the shared fake.
fwnettest::FakePort* fwnettest::FakePort::last = nullptr;

namespace {

// The framework's scripted partner with the cube puzzle's three member blocks and the calls only
// this game makes.
class CubistPort : public fwnettest::FakePort {
 public:
  // The port built last, which lets a test reach the object that the net code made through
  // vnetNewPort. It does not own the port.
  static CubistPort* current;
  CubistPort() { current = this; }
  ~CubistPort() override {
    // A newer port may already have taken the place, and the end of an older one must not clear
    // it.
    if (current == this) current = nullptr;
  }
  std::uint8_t* MemberBlock(int n) override {
    // Answers null for a slot past the member count, past the three blocks or marked absent. With
    // a count of 5, slots 3 and 4 are null, so code that walks by the count alone has to cope with
    // that.
    return n >= 0 && n < memberCount && n < 3 && present[n] ? blocks3[n] : nullptr;
  }
  int Update() override {
    ++updates;
    // From the chosen update on, the error flag stays raised; 0 for errorAfter turns this off.
    // Counting updates in place of time keeps the failures exact to the frame.
    if (errorAfter > 0 && updates >= errorAfter) error = 1;
    return 0;
  }
  int SetHelloValueB(std::int32_t v) override { return helloB = v, 0; }
  void SetAutoRefuse(int on) override { autoRefuse = on; }
  void SetLinkLimits(int helloUs, int loss) override { helloInterval = helloUs, lossLimit = loss; }
  int ShowError(int) override { return ++dialogs, 0; }
  int ShowErrorCode(int) override { return ++dialogs, 0; }
  // The member word stands at byte 4 of a block, low byte first. These two go to the block
  // directly, whatever the count or the presence marks say, so a test can prepare a slot that the
  // net code cannot see yet.
  std::uint32_t WordOf(int n) const { return std::uint32_t(vnetLe32(blocks3[n] + 4)); }
  void SetWord(int n, std::uint32_t w) { vnetPutLe32(blocks3[n] + 4, std::int32_t(w)); }

  std::uint8_t blocks3[3][32] = {};
  bool present[3] = {true, true, true};
  // helloB starts at -1, so a host that never announced its member count differs from one that
  // announced 0.
  int helloB = -1, autoRefuse = 0, helloInterval = 0, lossLimit = 0, dialogs = 0, errorAfter = 0;
};
CubistPort* CubistPort::current = nullptr;

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The net code builds its port through this pointer, so it must be replaced before the first
    // Open. TearDown puts the real maker back once the link has ended.
    vnetNewPort = [] { return static_cast<vnetPort*>(new CubistPort); };
    // Three different values above zero, so that a test of the member word can tell which field
    // landed in which bits.
    saveRecord.characterIndex = 5;
    saveRecord.versusLevel = 1;
    saveRecord.keyType = 2;
    localPad = {};
    gameResult = 0;
    // Row 9 is not START, which is row 2 of this menu, so a test that does not set the cursor
    // cannot start a game by accident.
    menuRow[32] = 9;
  }
  void TearDown() override {
    // Lets the disconnect complete at once, also after a test that held it back. Tests that never
    // open a link have no port here, hence the check.
    if (CubistPort::current) CubistPort::current->disconnectAfter = 1;
    cubist_pad_vnet_Terminate();
    vnetNewPort = vnetNewObjectPort;
  }
  CubistPort& Open(int role) {
    // Role 1 opens a host and role 0 a guest. The tests end one link with
    // cubist_pad_vnet_Terminate before they open the next, and take the new reference from here.
    EXPECT_EQ(cubist_pad_vnet_Initialize(role), 0);
    return *CubistPort::current;
  }
  // Frames of the lobby with CIRCLE pressed on the last one when asked.
  void Frames(int n, bool circle = false) {
    for (int i = 0; i < n; ++i) {
      // The press lasts a single frame, the last one. This lets a test choose exactly how many
      // frames have passed when CIRCLE arrives.
      localPad.pressed = circle && i == n - 1 ? std::uint32_t(kPadCircle) : 0;
      CubistNetPadStep();
    }
  }
};
using MemberWord = NetFixture;
using Lobby = NetFixture;

TEST_F(MemberWord, BitsOfHostAndGuest) {
  struct Case {
    // The fields stand in the order start value, character, level, key type, start flag, frame
    // bit. The first row reads from the low end: 0xA5 in bits 0 to 7, 8 from bit 8, 2 from bit 12,
    // nothing from bit 16, 3 from bit 20, and 1 each at bits 24 and 28. The last row shows that an
    // oversized field is cut to its width and does not spill into its neighbour.
    MemberWordFields fields;
    std::uint32_t word;
  } cases[] = {
      {{0xA5, 8, 2, 3, 1, 1}, 0x113028A5u},
      {{0x01, 0, 0, 0, 0, 0}, 0x00000001u},
      {{0, 5, 0, 2, 0, 1}, 0x10200500u},  // a guest: no start value, level or start flag
      {{0x1FF, 0x1F, 0x1F, 0x1F, 0x1F, 3}, 0x1FF0FFFFu & ~0x000F0000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CubistMemberWord(c.fields), c.word) << std::hex << c.word;
    const MemberWordFields back = CubistMemberWordFields(c.word);
    // Unpacking and packing again must give the same word, so no field is lost or moved on the
    // way.
    EXPECT_EQ(CubistMemberWord(back), c.word);
  }
  const MemberWordFields f = CubistMemberWordFields(0xF113028A5u & 0xFFFFFFFFu);
  EXPECT_EQ(f.startValue, 0xA5u);
  EXPECT_EQ(f.character, 8u);
  EXPECT_EQ(f.level, 2u);
  EXPECT_EQ(f.keyType, 3u);
  EXPECT_EQ(f.startFlag, 1u);
  EXPECT_EQ(f.frameBit, 1u);
}

TEST_F(MemberWord, WrittenByHostAndGuest) {
  CubistPort& host = Open(1);
  EXPECT_EQ(std::string(host.group), "VORNCB");
  EXPECT_EQ(std::string(host.product), "QRTZ40029");
  EXPECT_EQ(vnetLe32(host.room.bytes + 36), 1) << "the level at 36";
  EXPECT_EQ(vnetLe32(host.room.bytes + 44), 3) << "the room size at 44";
  EXPECT_EQ(host.lossLimit, 90);
  host.memberCount = 1;
  Frames(1);
  const std::uint32_t w = host.WordOf(0);
  EXPECT_EQ(w & 0xFF, 0u) << "no start value before the start";
  // Character 5, level 1 and key type 2 are the values SetUp put into the save record, which is
  // where the host takes them from.
  EXPECT_EQ(w >> 8 & 0xF, 5u);
  EXPECT_EQ(w >> 12 & 0xF, 1u);
  EXPECT_EQ(w >> 20 & 0xF, 2u);
  EXPECT_EQ(w >> 24 & 0xF, 0u);
  EXPECT_EQ(w >> 28, std::uint32_t(netFrames & 1));
  Frames(1);
  // The bit is the lowest bit of the frame count, so one more frame must flip it.
  EXPECT_NE(host.WordOf(0) >> 28, w >> 28) << "bit 28 follows the frame count";
  cubist_pad_vnet_Terminate();

  CubistPort& guest = Open(0);
  guest.memberCount = 2;
  // The guest writes into the block of its own index, so its word is looked for in block 1, while
  // block 0 belongs to the host.
  guest.myIndex = 1;
  Frames(1);
  EXPECT_EQ(netMyIndex, 1);
  const std::uint32_t g = guest.WordOf(1);
  EXPECT_EQ(g & 0x0F0F00FFu, 0u) << "start value, level and start flag stay 0 on a guest";
  EXPECT_EQ(g >> 8 & 0xF, 5u);
  EXPECT_EQ(g >> 20 & 0xF, 2u);
}

TEST_F(MemberWord, StartValueIsNeverZero) {
  // The value is the low byte of the frame count with its lowest bit set: 254 gives 255, and 256,
  // whose low byte is 0, gives 1. Setting the bit matters because a guest takes a start value of 0
  // as no start.
  for (int frames : {0, 1, 2, 254, 255, 256, 512, 4097}) {
    const int v = CubistStartValue(frames);
    EXPECT_NE(v, 0);
    EXPECT_EQ(v & 1, 1);
    EXPECT_EQ(v | 1, (frames & 0xFF) | 1);
  }
}

// The host starts only after 60 frames on START, with a guest present and joined, and with the
// third member present exactly when the count says three.
TEST_F(MemberWord, HostStartConditions) {
  struct Case {
    const char* what;
    int count;
    // third says whether the block of member 2 exists, apart from the count, so that the two can
    // disagree. It is set for each case because a new port marks all three members present.
    bool third, pending, onStart;
    int frames;
    bool starts;
  } cases[] = {
      {"two members after 60 frames", 2, false, false, true, 60, true},
      {"two members, CIRCLE long after", 2, false, false, true, 90, true},
      {"59 frames on START", 2, false, false, true, 59, false},
      {"cursor not on START", 2, false, false, false, 80, false},
      {"a guest still joining", 2, false, true, true, 80, false},
      {"alone", 1, false, false, true, 80, false},
      {"three members", 3, true, false, true, 60, true},
      {"three counted, member 2 missing", 3, false, false, true, 80, false},
  };
  for (const Case& c : cases) {
    // Both are globals that keep their values from one case to the next. Without this, the frames
    // counted in one case would let the next start too early.
    hostStarting = hostStartFrames = 0;  // as the host lobby opens
    CubistPort& host = Open(1);
    host.memberCount = c.count;
    host.present[2] = c.third;
    memberPending = c.pending;
    menuRow[32] = c.onStart ? 2 : 0;
    // CIRCLE comes on the last of these frames, so the case with 59 frames presses it one frame
    // too soon and must not start.
    Frames(c.frames, true);
    EXPECT_EQ(hostStarting, c.starts ? 1 : 0) << c.what;
    if (c.starts) {
      EXPECT_EQ(netPlayerCount, c.count) << c.what;
      EXPECT_EQ(host.autoRefuse, 1) << "the room takes no more joins";
      EXPECT_EQ(host.helloB, c.count);
      const MemberWordFields w = CubistMemberWordFields(host.WordOf(0));
      EXPECT_EQ(w.startFlag, 1u);
      EXPECT_EQ(w.startValue & 1, 1u);
      // Host and guests must end up with the same seed. The host therefore keeps the very value it
      // sends in its member word.
      EXPECT_EQ(joinStarting, int(w.startValue)) << "the host seeds with its own start value";
    }
    memberPending = 0;
    cubist_pad_vnet_Terminate();
  }
}

// A guest takes the host's start, level, character and key type, and reaches state 2 after 30
// frames; out-of-range character and level become 0, a member index or count beyond three is
// ignored.
TEST_F(MemberWord, GuestReadsHostWordAndRejectsBadInput) {
  CubistPort& guest = Open(0);
  guest.memberCount = 2;
  guest.myIndex = 1;
  // A start with value 0x37, but with character 12 and level 7, which fit their four bits and are
  // still outside the nine characters and three levels. The bad fields become 0 and the start is
  // taken all the same.
  guest.SetWord(0, CubistMemberWord({0x37, 12, 7, 1, 1, 0}));
  Frames(1);
  EXPECT_EQ(joinStarting, 0x37);
  EXPECT_EQ(sharedLevel, 0) << "level 7 is not one of three";
  EXPECT_EQ(memberCharacter[0], 0) << "character 12 is not one of nine";
  EXPECT_EQ(memberKeyType[0], 1);
  EXPECT_EQ(memberCharacter[1], 5);
  EXPECT_EQ(netPlayerCount, 2);
  EXPECT_EQ(lobbyState, 1);
  // With the frame above this makes 30 frames since the start was seen; one frame in, the state
  // was still 1.
  Frames(29);
  EXPECT_EQ(lobbyState, 2);
  cubist_pad_vnet_Terminate();

  CubistPort& odd = Open(0);
  // Count and index are both too large on purpose, while the host's word is good. Its level and
  // character must still be taken.
  odd.memberCount = 5;
  odd.myIndex = 3;
  odd.SetWord(0, CubistMemberWord({0x11, 3, 2, 0, 1, 0}));
  Frames(1);
  EXPECT_EQ(netMyIndex, 1) << "member index 3 ignored";
  EXPECT_EQ(netPlayerCount, 3) << "five members are not a count; the third slot still counts";
  EXPECT_EQ(sharedLevel, 2);
  EXPECT_EQ(memberCharacter[0], 3);
  cubist_pad_vnet_Terminate();

  CubistPort& zero = Open(0);
  zero.memberCount = 2;
  zero.SetWord(0, CubistMemberWord({0, 3, 2, 0, 1, 0}));
  // 40 frames are more than the 30 that lead to state 2, so a start accepted by mistake would show
  // in the state as well.
  Frames(40);
  EXPECT_EQ(joinStarting, 0) << "a start flag without a start value is no start";
  EXPECT_EQ(lobbyState, 1);
}

TEST_F(MemberWord, KeyTypesPerMember) {
  memberKeyType[0] = 0;
  memberKeyType[1] = 2;
  // 9 is no key type. It must not be used as an index into the four rows of kKeyTypeMap, and the
  // last row is taken for it.
  memberKeyType[2] = 9;
  playerCount = 3;
  CubistVersusKeys();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(keyRecord[0][i], kKeyTypeMap[0][i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(keyRecord[1][i], kKeyTypeMap[2][i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(keyRecord[2][i], kKeyTypeMap[3][i]) << "any other type is D";
  playerCount = 1;
}

// The game wait: the layer's error flag (its loss limit) ends the game without dialogs; a game
// mode that never comes ends it after 300 frames with them; a changed member count at once.
TEST_F(MemberWord, GameWaitFailures) {
  struct Case {
    const char* what;
    int errorAfter, inGame, count;
    int updates, dialogs;
  } cases[] = {
      {"the loss limit's error", 91, 1, 2, 91, 0},
      {"no game mode", 0, 0, 2, 300, 2},
      {"a member left", 0, 1, 1, 1, 2},
  };
  for (const Case& c : cases) {
    CubistPort& port = Open(1);
    port.memberCount = c.count;
    port.inGame = c.inGame;
    port.frameData = 0;
    port.errorAfter = c.errorAfter;
    netPlayerCount = 2;
    lobbyState = 3;
    // Only the updates made by the wait itself should count, so the counter is cleared after the
    // link has been opened.
    port.updates = 0;
    gameResult = 0;
    // A single step does the whole wait: it keeps updating the port until the game can go on or
    // has failed, which is why one call can make 300 updates. The first case raises the error on
    // the 91st, and in the last the count of 1 differs from netPlayerCount on the first.
    EXPECT_EQ(CubistNetPadStep(), 0) << c.what;
    EXPECT_EQ(gameResult, 5) << c.what;
    EXPECT_EQ(lobbyState, 4) << c.what;
    EXPECT_EQ(port.updates, c.updates) << c.what;
    EXPECT_EQ(port.dialogs, c.dialogs) << c.what;
    cubist_pad_vnet_Terminate();
  }
}

TEST_F(MemberWord, GameWaitHandsOverEveryPad) {
  CubistPort& port = Open(1);
  port.memberCount = 2;
  port.inGame = 1;
  // With game mode reached and frame data there, the wait ends with 1 and leaves gameResult at 0.
  // The failures above return 0 and set it to 5.
  port.frameData = 1;
  lobbyState = 3;
  EXPECT_EQ(CubistNetPadStep(), 1);
  EXPECT_EQ(gameResult, 0);
}

// The layer's error flag in the lobby reaches the lobby screens; a start synchronisation without a
// link reports failure.
TEST_F(MemberWord, LobbyErrorAndNoLink) {
  CubistPort& port = Open(0);
  lobbyError = 0;
  Frames(1);
  EXPECT_EQ(lobbyError, 0);
  port.error = 1;
  // Update raises the flag from its first call on, so the error is there whether the step looks
  // before or after updating.
  port.errorAfter = 1;
  Frames(1);
  EXPECT_EQ(lobbyError, 1);
  cubist_pad_vnet_Terminate();
  EXPECT_EQ(cubist_pad_vnet_check_connect(), 0);
}

TEST_F(MemberWord, TerminateEndsALinkThatNeverAnswers) {
  CubistPort& port = Open(1);
  port.disconnectAfter = 0;  // never completes
  // Terminate must give up waiting by itself, or this test would never return. TearDown calls it
  // once more, so it also has to work when the link is already gone.
  cubist_pad_vnet_Terminate();
  EXPECT_EQ(netPlay, 0);
  EXPECT_EQ(netObject, nullptr);
  EXPECT_EQ(lobbyState, 4);
}

TEST_F(MemberWord, FailedMakeHostAnswersNine) {
  CubistPort::current = nullptr;
  // Replaces the maker from SetUp for this test alone, as TearDown sets it back. Initialize is
  // called directly because Open expects a result of 0.
  vnetNewPort = [] {
    auto* p = new CubistPort;
    p->connectResult = -1;
    return static_cast<vnetPort*>(p);
  };
  EXPECT_EQ(cubist_pad_vnet_Initialize(1), 9);
  EXPECT_EQ(netPlay, 1) << "the set-up counts as made, so that it is ended";
}

// ---- Lobby ----------------------------------------------------------------------------------------

void SetRoom(CubistPort& port, int i, const char* name, int level, int players, int size) {
  vnetHostEntry& h = port.rooms[i];
  h = {};
  // The last byte of the address marks the room: entry 1 carries 11, the number the join test then
  // finds in selected.
  h.mac[5] = std::uint8_t(10 + i);
  // The name goes in without its ending zero, which the clearing above supplies. It must stay
  // shorter than 36 bytes, because the level is written at byte 36 afterwards.
  std::memcpy(h.room.bytes, name, std::strlen(name));
  vnetPutLe32(h.room.bytes + 36, level);
  vnetPutLe32(h.room.bytes + 40, players);
  vnetPutLe32(h.room.bytes + 44, size);
  h.used = 1;
}

TEST_F(Lobby, GuestJoinsOnlyAnOpenRoomOnce) {
  CubistPort& guest = Open(0);
  guest.myIndex = -1;
  SetRoom(guest, 0, "FULL", 1, 3, 3);
  SetRoom(guest, 1, "OPEN", 2, 1, 3);
  guest.roomCount = 2;
  SetRoom(guest, 2, "GONE", 0, 1, 3);  // beyond the count: not listed
  // No room has level 9, so a 9 after the first press shows that the full room changed nothing.
  joinedLevel = 9;
  roomCursor = 0;
  Frames(1, true);
  EXPECT_EQ(roomsFound, 2);
  EXPECT_STREQ(roomList[2].name, "");
  EXPECT_EQ(guest.selected, -1) << "a full room is not asked";
  EXPECT_EQ(joinedLevel, 9);
  roomCursor = 1;
  Frames(1, true);
  EXPECT_EQ(guest.selected, 11);
  EXPECT_EQ(joinedLevel, 2);
  EXPECT_STREQ(joinedRoomName, "OPEN");
  // Cleared so that a second request would be seen; otherwise the 11 of the first join would still
  // stand here.
  guest.selected = -1;
  guest.myIndex = 1;
  guest.memberCount = 2;
  Frames(1, true);
  EXPECT_EQ(guest.selected, -1) << "a joined guest only notes the attempt";
  guest.myIndex = -1;
  joinedLevel = 99;
  // The guest is in no room again, the cursor is still on the open one and CIRCLE is pressed, as
  // in the join that worked. The earlier attempt alone holds the request back.
  Frames(1, true);
  EXPECT_EQ(guest.selected, -1) << "a withdrawn join is not asked again";
}

TEST_F(Lobby, RoomRecordsAreReadBounded) {
  CubistPort& guest = Open(0);
  guest.myIndex = -1;
  vnetHostEntry& h = guest.rooms[0];
  // The filling also covers the words after the name, so a reader looking for an ending zero would
  // run through the whole record. The name must be cut at kRoomNameBytes.
  std::memset(h.room.bytes, 'A', sizeof h.room.bytes);  // no terminator anywhere
  vnetPutLe32(h.room.bytes + 36, 5);
  guest.roomCount = 40;  // more than the list holds
  Frames(1);
  EXPECT_EQ(roomsFound, kRoomListEntries);
  EXPECT_EQ(std::strlen(roomList[0].name), std::size_t(kRoomNameBytes));
  EXPECT_EQ(roomList[0].level, 0) << "level 5 is not one of three";
}

TEST_F(Lobby, ListsAtMostFiveRooms) {
  roomsFound = 7;
  roomCursor = roomTop = 0;
  localPad = {};
  // The routine works on globals alone, so no link is opened here. The cleared pad keeps the
  // cursor from moving through input.
  title_room_list_cursor();
  EXPECT_EQ(roomCount, 5);
  roomsFound = 3;
  roomCursor = 4;
  title_room_list_cursor();
  EXPECT_EQ(roomCount, 3);
  // The cursor was on entry 4 when the list shrank to three, so it is pulled back to the last
  // entry, 3 - 1 = 2.
  EXPECT_EQ(roomCursor, 2) << "the cursor stays on a listed room";
}

TEST_F(Lobby, RoomSizeText) {
  EXPECT_STREQ(CubistRoomSizeText(2), "/2");
  // The size comes from another machine's room record, so any number can arrive. Whatever is not 2
  // is shown as a room for three.
  for (int size : {3, 0, -1, 4, 100}) EXPECT_STREQ(CubistRoomSizeText(size), "/3") << size;
}

TEST_F(Lobby, GuestNames) {
  // A name longer than 20 bytes is cut to at most 18, and the two-byte ellipsis brings it back to
  // 20. In the last row a two-byte character begins at byte 17 and would be split at 18, so it is
  // dropped whole and the text ends up 19 bytes long. An empty name gets a fixed text.
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"", "\x96\xbc\x96\xb3\x82\xb5"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},            // 20 bytes stay
      {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQR\x81\x63"},     // 21 bytes: 18 and "…"
      {"ABCDEFGHIJKLMNOPQ\x82\xa0XYZ", "ABCDEFGHIJKLMNOPQ\x81\x63"},  // no half character
  };
  for (const Case& c : cases) {
    vnetMemberName m{};
    std::strncpy(m.name, c.name, sizeof m.name);
    char out[kLobbyNameBytes];
    CubistLobbyName(m, out);
    EXPECT_STREQ(out, c.shown) << c.name;
  }
  vnetMemberName full{};
  // No ending zero inside the array, so the length has to be limited by the size of the field. The
  // result is the same cut to 18 bytes as for any long name.
  std::memset(full.name, 'Z', sizeof full.name);  // 33 bytes, unterminated
  char out[kLobbyNameBytes];
  CubistLobbyName(full, out);
  EXPECT_EQ(std::string(out), std::string(18, 'Z') + "\x81\x63");
}

}  // namespace
