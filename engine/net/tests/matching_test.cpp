// Matching with one console in process: the client's list of rooms fed by crafted hellos, the
// host's join requests with auto-refuse, the member list and its member names, and the client's
// intake of the host's member list.
#include <vector>

#include "engine/net/tests/fixture.h"
#include "platform/net/net.h"

namespace {

using vnettest::Datagram;
using vnettest::fakes;
using vnettest::MacOf;
using Matching = vnettest::VnetFixture;

// The console number at byte 128 comes back as the first byte of the room, and byte 176 is the
// marker. An option cut to 179 bytes still contains the marker, so its refusal rests on the length
// alone.
std::vector<std::uint8_t> HelloOption(int console, std::uint8_t marker = 1, int length = kVnetHelloBytes) {
  std::vector<std::uint8_t> option(kVnetHelloBytes, 0);
  option[128] = static_cast<std::uint8_t>(console);
  option[176] = marker;
  option.resize(static_cast<std::size_t>(length));
  return option;
}

// Calls the handler directly, as the matching library would. The handler only notes the room in
// the shared found entries; it enters the object's list at the next Update_Matching. The option is
// passed by value because the handler takes a mutable pointer.
void Hello(int console, std::vector<std::uint8_t> option) {
  vnettest::Mac mac = MacOf(console);
  vnetClientHandler(1, SCE_NET_ADHOC_MATCHING_EVENT_HELLO, mac.data(), static_cast<int>(option.size()),
                    option.data());
}

void Hello(int console) { Hello(console, HelloOption(console)); }

// Replaces the set of consoles on the network, in the given order.
void Present(std::initializer_list<int> consoles) {
  fakes().present.clear();
  for (int c : consoles) fakes().present.push_back(MacOf(c));
}

// The last byte of a test MAC is the console number. Address and room content must both match, so
// an entry with another room's data does not pass.
bool Listed(const vlib::vnet& v, int console) {
  for (int i = 0; i < v.hostCount; ++i)
    if (v.hosts[i].used && v.hosts[i].mac[5] == console && v.hosts[i].room.bytes[0] == console) return true;
  return false;
}

class Rooms : public Matching {
 protected:
  // A client in the matching state, with the same matching id that the handler calls pass.
  void SetUp() override {
    Matching::SetUp();
    net->role = 0;
    net->state = 2;
    net->matchingId = 1;
  }
};

TEST_F(Rooms, OnlyMarkedFullOptionsBecomeRooms) {
  // All three consoles are on the network, so only the option itself can keep a room out of the
  // list.
  Present({2, 3, 4});
  Hello(2, HelloOption(2, 0));
  Hello(3, HelloOption(3, 1, 179));
  Hello(4);
  net->Update_Matching();
  EXPECT_EQ(net->hostCount, 1);
  EXPECT_FALSE(Listed(*net, 2)) << "marker 0: another system's option";
  EXPECT_FALSE(Listed(*net, 3)) << "shorter than 180 bytes";
  EXPECT_TRUE(Listed(*net, 4));
}

// The handler has five found entries, and Update_Matching empties them into the list. Six hellos
// without an update between them lose the last, and nothing remembers it: room 7 appears only
// after its next hello.
TEST_F(Rooms, SixthRoomWaitsForAFreeFoundEntry) {
  Present({2, 3, 4, 5, 6, 7});
  for (int c = 2; c <= 7; ++c) Hello(c);
  net->Update_Matching();
  EXPECT_EQ(net->hostCount, 5);
  EXPECT_FALSE(Listed(*net, 7)) << "heard while the five found entries were flagged";
  EXPECT_EQ(net->kicked, 0) << "a dropped hello changes no flag";
  Hello(7);
  net->Update_Matching();
  EXPECT_TRUE(Listed(*net, 7));
  EXPECT_EQ(net->hostCount, 6);
}

TEST_F(Rooms, SeventeenthRoomStaysFlaggedUntilOneGoes) {
  // Twenty-one consoles are present, but only 10 to 25 and 30 say hello.
  fakes().present.clear();
  for (int c = 10; c <= 30; ++c) fakes().present.push_back(MacOf(c));
  for (int c = 10; c < 26; ++c) {
    Hello(c);
    // Updating after consoles 14, 19 and 24 empties the five found entries before they overflow.
    // Console 25 is taken by the update after the loop, which makes 16 rooms.
    if (c % 5 == 4) net->Update_Matching();
  }
  net->Update_Matching();
  ASSERT_EQ(net->hostCount, 16);
  Hello(30);
  net->Update_Matching();
  EXPECT_FALSE(Listed(*net, 30));
  // A full list does not discard the new room: its found entry stays flagged and is tried again at
  // each update, at the cost of one of the five entries.
  EXPECT_EQ(vnetShared.found[0].flag, 1);
  fakes().present.erase(fakes().present.begin());  // console 10 leaves the network
  // One update does both steps, so rooms that are gone must be removed before waiting ones are
  // taken in.
  net->Update_Matching();
  EXPECT_FALSE(Listed(*net, 10));
  EXPECT_TRUE(Listed(*net, 30));
  EXPECT_EQ(net->hostCount, 16);
  EXPECT_EQ(vnetShared.found[0].flag, 0);
}

TEST_F(Rooms, ExpiredRoomStaysWhileNotJoinedAndGoesAfter90FramesWhenJoined) {
  Present({1, 2});
  Hello(2);
  // No further hello arrives in these 200 frames, so the room outlives its lifetime only because
  // its console is still present.
  for (int frame = 0; frame < 200; ++frame) net->Update_Matching();
  EXPECT_TRUE(Listed(*net, 2)) << "still on the network: the lifetime restarts";

  Hello(2);  // refreshes the lifetime
  net->Update_Matching();
  vnettest::Mac host = MacOf(2);
  vnetClientHandler(1, SCE_NET_ADHOC_MATCHING_EVENT_ESTABLISHED, host.data(), 0, nullptr);
  int frames = 0;
  // The cap of 300 ends the loop if the room never expires, and the count below then fails instead
  // of the test hanging.
  while (Listed(*net, 2) && frames < 300) {
    net->Update_Matching();
    ++frames;
  }
  // Once joined, presence no longer restarts the lifetime: console 2 is still on the network, yet
  // the room goes 90 updates after its last hello was taken in.
  EXPECT_EQ(frames, 90);
  EXPECT_EQ(net->joined, 1);
}

// A denial has two meanings. Without an option, or with an ordinary one, it sets refused; with the
// host's refusal option it sets decided. Both options have the same length, so the content makes
// the difference.
TEST_F(Rooms, ClientFlagsFollowTheHandlerEvents) {
  Present({1, 2});
  vnettest::Mac host = MacOf(2);
  std::vector<std::uint8_t> plain = HelloOption(2), refusal(kVnetHelloBytes);
  vnetWriteRefusal(refusal.data());
  struct Case {
    int event;
    const std::vector<std::uint8_t>* option;
    int joined, kicked, refused, decided;
  };
  const Case cases[] = {
      {SCE_NET_ADHOC_MATCHING_EVENT_ESTABLISHED, nullptr, 1, 0, 0, 0},
      {SCE_NET_ADHOC_MATCHING_EVENT_LEAVE, nullptr, 0, 1, 0, 0},
      {SCE_NET_ADHOC_MATCHING_EVENT_DENY, nullptr, 0, 0, 1, 0},
      {SCE_NET_ADHOC_MATCHING_EVENT_DENY, &plain, 0, 0, 1, 0},
      {SCE_NET_ADHOC_MATCHING_EVENT_DENY, &refusal, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // Only the shared flags are cleared, not the object's. As kicked is 1 after the second case
    // and 0 after the third, Update_Matching must copy the shared values each time, zeros
    // included.
    vnetShared.established = vnetShared.kicked = vnetShared.refused = vnetShared.decided = 0;
    vnetClientHandler(1, c.event, host.data(), c.option ? kVnetHelloBytes : 0,
                      c.option ? const_cast<std::uint8_t*>(c.option->data()) : nullptr);
    net->Update_Matching();
    EXPECT_EQ(net->joined, c.joined) << c.event;
    EXPECT_EQ(net->kicked, c.kicked) << c.event;
    EXPECT_EQ(net->refused, c.refused) << c.event;
    EXPECT_EQ(net->decided, c.decided) << c.event;
  }
}

class Host : public Matching {
 protected:
  // A host in the matching state whose group contains only itself, console 1; consoles 2 to 4 are
  // present but have not joined.
  void SetUp() override {
    Matching::SetUp();
    net->role = 1;
    net->state = 2;
    net->matchingId = 1;
    fakes().matchingMembers = {MacOf(1)};
    Present({1, 2, 3, 4});
  }
  // The option of a join request is the name of the console asking. The handler only queues it;
  // the answer is given in Update_Matching.
  void Request(int console, const std::vector<std::uint8_t>& option) {
    vnettest::Mac mac = MacOf(console);
    vnetHostHandler(1, SCE_NET_ADHOC_MATCHING_EVENT_REQUEST, mac.data(), static_cast<int>(option.size()),
                    const_cast<std::uint8_t*>(option.data()));
  }
};

// Covers both ends of a refusal: the bytes the host sends with its cancel are fed to a client,
// which must read them as decided and not as a plain refusal.
TEST_F(Host, AutoRefuseSendsTheRefusalThatMarksTheClientDecided) {
  net->autoRefuse = 1;
  Request(2, {'c', '2', 0});
  net->Update_Matching();
  EXPECT_TRUE(fakes().selected.empty());
  ASSERT_EQ(fakes().cancelOptions.size(), 1u);
  std::vector<std::uint8_t> refusal = fakes().cancelOptions[0];
  ASSERT_EQ(refusal.size(), static_cast<std::size_t>(kVnetHelloBytes));
  EXPECT_EQ(fakes().cancelled[0], MacOf(2));

  // This second object shares vnetShared with net, so the handler call below sets the flags that
  // its Update_Matching reads.
  vlib::vnet client;
  client.role = 0;
  client.state = 2;
  client.matchingId = 1;
  vnettest::Mac host = MacOf(1);
  vnetClientHandler(1, SCE_NET_ADHOC_MATCHING_EVENT_DENY, host.data(), kVnetHelloBytes, refusal.data());
  client.Update_Matching();
  EXPECT_EQ(client.decided, 1);
  EXPECT_EQ(client.refused, 0);

  // With auto-refuse off the same update accepts the queued request by itself. AcceptMember also
  // selects a console directly, here one that has no request in the queue.
  net->autoRefuse = 0;
  Request(3, {'c', '3', 0});
  net->Update_Matching();
  ASSERT_EQ(fakes().selected.size(), 1u);
  EXPECT_EQ(fakes().selected[0], MacOf(3));
  vnettest::Mac four = MacOf(4);
  EXPECT_EQ(net->AcceptMember(four.data()), 0);
  EXPECT_EQ(fakes().selected.back(), four);
}

// The name need not be terminated. Three bytes give "xyz", forty are cut to 33 plus the
// terminator, and an empty option, whose pointer may be null, gives an empty name.
TEST_F(Host, JoinNamesAreCopiedOnlyAsFarAsTheirOption) {
  Request(2, {'x', 'y', 'z'});
  Request(3, std::vector<std::uint8_t>(40, 'n'));
  Request(4, {});
  EXPECT_STREQ(vnetShared.joins[0].name, "xyz");
  EXPECT_EQ(std::string(vnetShared.joins[1].name), std::string(33, 'n'));
  EXPECT_STREQ(vnetShared.joins[2].name, "");
  // No update drains the queue here. Consoles 2 to 4 took the first three entries, 5 to 9 fill the
  // other five, and 10 and 11 are dropped without replacing anyone.
  for (int c = 5; c < 12; ++c) Request(c, {'a', 0});
  int pending = 0;
  for (const vnetJoinRequest& r : vnetShared.joins) pending += r.kind == 1;
  EXPECT_EQ(pending, 8) << "the ninth request and later ones find the queue full";
  EXPECT_EQ(vnetShared.joins[7].mac[5], 9);
}

// A block belongs to a console, not to an index. When a rebuilt list puts console 3 at index 1 and
// console 2 at index 2, their blocks must swap as well, or each would show the other's data.
TEST_F(Host, MemberListNamesAndBlocksFollowTheirOwners) {
  ASSERT_EQ(net->AllocBuffers(8), 0);
  fakes().matchingMembers = {MacOf(1), MacOf(3), MacOf(2)};
  net->Update_Matching();
  EXPECT_EQ(net->memberList.count, 0) << "not frozen while matching";
  net->BuildMemberList();
  ASSERT_EQ(net->memberList.count, 3);
  EXPECT_EQ(net->memberList.mac[1][5], 2) << "the later entries in reverse order";
  EXPECT_EQ(net->memberList.mac[2][5], 3);
  net->blocks[2][1] = 0x33;
  net->blocks[1][1] = 0x22;
  // The same members in another order: the list becomes 1, 3, 2.
  fakes().matchingMembers = {MacOf(1), MacOf(2), MacOf(3)};
  net->BuildMemberList();
  EXPECT_EQ(net->memberList.mac[1][5], 3);
  EXPECT_EQ(net->blocks[1][1], 0x33);
  EXPECT_EQ(net->blocks[2][1], 0x22);

  // Console 3's nickname cannot be read: it is kicked and gets no name record.
  fakes().matchingMembers = {MacOf(1), MacOf(4), MacOf(3), MacOf(2)};
  // Console 3 is still in the matching group but no longer on the network, which is what makes
  // reading its nickname fail.
  Present({1, 2, 4});
  net->Update_Matching();
  // Names leave out the host, so names[0] belongs to list index 1. The failed console leaves an
  // unused entry in its place, and console 4 keeps its position.
  EXPECT_STREQ(net->names[0].name, "console2");
  EXPECT_EQ(net->names[0].used, 1);
  EXPECT_EQ(net->names[1].used, 0);
  EXPECT_STREQ(net->names[2].name, "console4");
  ASSERT_EQ(fakes().cancelled.size(), 1u);
  EXPECT_EQ(fakes().cancelled[0], MacOf(3));
}

class ListIntake : public Matching {
 protected:
  // A client in state 4, waiting for the list from its host, console 2. The buffers are needed
  // because taking the list writes this console's ready byte into its block. The script answers up
  // to two dialogs.
  void SetUp() override {
    Matching::SetUp();
    net->role = 0;
    net->state = 4;
    net->matchingId = 1;
    ASSERT_EQ(net->AllocBuffers(8), 0);
    fakes().matchingMembers = {MacOf(2), MacOf(1)};
    Script("answer message ok\nanswer message ok\n");
  }
  // The count is given separately from the consoles, and the length can cut or extend the bytes,
  // so that lists which contradict themselves can be built.
  static std::vector<std::uint8_t> List(std::initializer_list<int> consoles, int count, int length = kVnetListBytes) {
    vnetMemberList list{};
    int i = 0;
    for (int c : consoles) std::memcpy(list.mac[i++], MacOf(c).data(), 6);
    list.count = static_cast<std::int8_t>(count);
    std::vector<std::uint8_t> bytes(kVnetListBytes);
    vnetWriteMemberList(list, bytes.data());
    bytes.resize(static_cast<std::size_t>(length), 0);
    return bytes;
  }
  static void Send(const std::vector<std::uint8_t>& bytes) {
    fakes().listDatagrams.push_back(Datagram{MacOf(2), kVnetListPort, bytes});
  }
};

// Six unusable lists come before the good one: two of the wrong length, counts of 0 and 6, one
// without console 1, and one that names it only past the count. Each costs one frame wait, hence
// 6; the seventh is taken without another wait.
TEST_F(ListIntake, OnlyAListNamingThisConsoleIsTaken) {
  Send(List({2, 1}, 2, 96));
  Send(List({2, 1}, 2, 98));
  Send(List({2, 1}, 0));
  Send(List({2, 1, 3, 4, 5, 6}, 6));
  Send(List({2, 3}, 2));
  Send(List({2, 3, 4, 5, 6, 1}, 5));  // this console's entry lies beyond the count
  Send(List({2, 1}, 2));
  // An entry left in the ring from before the list must not be read as data of the new member
  // order.
  vnetShared.ring[3].used = 1;
  ASSERT_EQ(net->Update(), 0);
  EXPECT_EQ(frameWaits, 6);
  EXPECT_EQ(net->memberList.count, 2);
  EXPECT_EQ(net->GetMyIndex(), 1);
  EXPECT_EQ(net->blocks[1][0], 1) << "this console is ready";
  EXPECT_EQ(vnetShared.ring[3].used, 0) << "the ring is cleared with the list";
  EXPECT_EQ(net->state, 4) << "the host is not ready yet";
}

// The wait for the list is bounded: 90 frame waits, then the step fails, shows its message and
// leaves the member list empty.
TEST_F(ListIntake, NoListFailsAfter90PassesWithErrorWord1) {
  EXPECT_EQ(net->Update(), -1);
  EXPECT_EQ(frameWaits, 90);
  EXPECT_EQ(net->error, 1);
  ASSERT_EQ(fakes().dialogs.size(), 1u);
  EXPECT_STREQ(fakes().dialogs[0].message, "通信エラー");
  EXPECT_EQ(net->memberList.count, 0);
}

// A stored network error ends the wait before its first frame. The step's own text dialog comes
// first, then the error dialog with the code, whose mapping overwrites error 1 with 3.
TEST_F(ListIntake, AdhocErrorWhileWaitingShowsBothDialogs) {
  vnetShared.lastError = static_cast<int>(0x80410b0e);
  EXPECT_EQ(net->Update(), -1);
  EXPECT_EQ(frameWaits, 0);
  EXPECT_EQ(net->error, 3) << "the mapping of the code follows the step's error word 1";
  ASSERT_EQ(fakes().dialogs.size(), 2u);
  EXPECT_EQ(fakes().dialogs[0].mode, SCE_UTILITY_MSGDIALOG_MODE_TEXT);
  EXPECT_EQ(fakes().dialogs[1].mode, SCE_UTILITY_MSGDIALOG_MODE_ERROR);
  EXPECT_EQ(fakes().dialogs[1].errorValue, 0x80410b0eu);
}

// The client that sees every member ready leaves the group at once: its own ready block goes out
// once more first, or the host might never learn it and wait until the matching times out.
TEST_F(ListIntake, ReadyClientSendsItsBlockBeforeLeavingTheGroup) {
  Send(List({2, 1}, 2));
  // With a frame socket set, a send would show up in the fake's list; none may happen while the
  // host is not ready.
  net->socketFrame = 5;
  ASSERT_EQ(net->Update(), 0);
  ASSERT_EQ(net->state, 4);
  EXPECT_TRUE(fakes().sent.empty());
  net->blocks[0][0] = 1;  // the host's ready byte arrives
  // The two blocks differ at byte 3, so the datagram checked below shows whose block was sent.
  net->blocks[0][3] = 0x77;
  net->blocks[1][3] = 0x55;
  // The -1 comes from the game mode that cannot start here. By then the ready block is out,
  // matching has stopped and the state is 6, so the failure undoes none of it.
  EXPECT_EQ(net->ShareMemberList(), -1) << "no game mode without the platform's control";
  EXPECT_EQ(net->state, 6);
  EXPECT_EQ(net->matchingId, 0) << "matching stopped";
  ASSERT_EQ(fakes().sent.size(), 1u);
  const Datagram& d = fakes().sent[0];
  // The block goes to the broadcast address. The packet starts with its 16-bit kind and the 16-bit
  // member index, and the block follows from byte 4, so block byte 3 is found at byte 7.
  EXPECT_EQ(d.from, vnettest::Mac(6, 0xFF));
  EXPECT_EQ(d.port, kVnetFramePort);
  ASSERT_EQ(d.bytes.size(), static_cast<std::size_t>(kVnetPacketBytes));
  EXPECT_EQ(vnetLe16(d.bytes.data()), kVnetPacketBlock);
  EXPECT_EQ(vnetLe16(d.bytes.data() + 2), 1);
  EXPECT_EQ(d.bytes[4], 1) << "ready";
  EXPECT_EQ(d.bytes[7], 0x55);
  EXPECT_EQ(vnetShared.lastError, static_cast<int>(0x80410715));
  // The error is shared state, and left set it would end the list wait of a later test at once.
  vnetShared.lastError = 0;
}

}  // namespace
