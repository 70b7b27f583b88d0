// The matching host's and client's event tables driven by synthetic events, their room loops'
// datagrams, the room time-out, teardown while the room loops run, and the group name.
#include "table/engine/net/adhoc_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/net/tests/fakes.h"

namespace {

using namespace adhoctest;

// Events are injected with this id, which has to match what the faked create call returns.
constexpr int kContext = 3;  // the fakes' matching id

// One call of the game's callback, with the console given by its last address byte.
struct Heard {
  int event;
  int console;
  Bytes option;
};
// The list sits outside the tests because Record is a plain function and gets a null user pointer.
// The fixture clears it.
std::vector<Heard> gHeard;

// The option is copied here, since the test reads it after the event has been handled. Null or a
// length of 0 or less is kept as empty.
void Record(void*, int, int event, const uint8_t* mac, int length, const void* opt) {
  const auto* b = static_cast<const uint8_t*>(opt);
  gHeard.push_back({event, mac[5], b && length > 0 ? Bytes(b, b + length) : Bytes{}});
}

// This brings a matching object to the point where it can start: role and address first, then the
// context, then the callback. The callback is in place before the first event is injected. Mode 1,
// used for the host, gets two intervals of 2000000 µs; the client's mode 2 gets 0 for both.
void Prepare(AdhocMatch& m, int role, int console, int mode, int maxPeers) {
  m.InitMatching(524288);
  m.own.role = role;
  m.own.mac = MacOf(console);
  m.MakeActive();
  m.CreateContext(mode, {maxPeers, 1, 2048, mode == 1 ? 2000000u : 0u, mode == 1 ? 2000000u : 0u, 8, 500000});
  m.SetCallback(Record, nullptr);
}

// The host is console 1 in role 1 and mode 1. The last argument of Start is the port of the room
// datagrams, seen again as port 2 in what is sent.
void OpenHost(AdhocMatchHost& host, int maxPeers) {
  Prepare(host, 1, 1, 1, maxPeers);
  host.Start("host", 4, 16, 8192, 17, 8192, 18, 8192, 1024, 2);
}

// The client is console 2 in role 2 and mode 2, so a room that lists console 2 counts as holding
// this client.
void StartClient(AdhocMatchClient& client, int maxPeers) {
  Prepare(client, 2, 2, 2, maxPeers);
  client.StartSearch("client", 6, 16, 8192, 17, 8192, 18, 8192, 1024, 2);
}

// No matching thread is involved: the event is handled within this call, and its effects can be
// checked on the next line.
void Event(AdhocMatch& m, int event, int console, const Bytes& option = {}) {
  const AdhocMac mac = MacOf(console);
  m.OnEvent(kContext, event, mac.data(), int(option.size()), option.empty() ? nullptr : option.data());
}

// The group name is copied without its terminator and cut at 8 bytes. The first member given is
// the room's host.
Bytes RoomOf(std::vector<AdhocPeer> members, const char* group = "GROUP") {
  AdhocRoom room;
  std::memcpy(room.groupName, group, std::min<size_t>(std::strlen(group), 8));
  for (const AdhocPeer& m : members) room.AddMember(m);
  return HelloBytes(room);
}

std::vector<int> Consoles(const PeerList& list) {
  std::vector<int> out;
  for (const AdhocPeer& p : list) out.push_back(p.mac[5]);
  return out;
}

class Matching : public ::testing::Test {
 protected:
  // gHeard is shared by the tests, so entries from the one before would spoil the counts.
  void SetUp() override {
    ResetFakes();
    gHeard.clear();
  }
};

TEST_F(Matching, HostAcceptsRequestsOverwritesRepeatsAndRefusesAFullRoom) {
  InConsole([] {
    AdhocMatchHost host;
    // The limit of 3 includes the host, so consoles 2 and 3 fill the room and console 4 is turned
    // away.
    OpenHost(host, 3);
    EXPECT_EQ(Consoles(host.Members()), std::vector<int>{1});
    TakeCalls();
    Event(host, kMatchRequest, 2, JoinBytes(Peer(2, 2, 1, "first")));
    Event(host, kMatchRequest, 2, JoinBytes(Peer(2, 2, 1, "second")));
    // The repeat replaces the stored data and does not add a second candidate, yet each request is
    // answered with a select.
    ASSERT_EQ(host.candidates.size(), 1u);
    EXPECT_EQ(host.candidates[0].data, Bytes({'s', 'e', 'c', 'o', 'n', 'd'}));
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"select 2", "select 2"}));
    // The accept carries the room, and the game hears the requester's own data.
    AdhocRoom accepted;
    ASSERT_EQ(accepted.ReadHello(fakes().selectOptions[0].data(), fakes().selectOptions[0].size()), 1);
    // The accept shows the host alone, because console 2 is a candidate until the establishment
    // arrives.
    EXPECT_EQ(Consoles(accepted.members), std::vector<int>{1});
    ASSERT_EQ(gHeard.size(), 2u);
    EXPECT_EQ(gHeard[1].option, Bytes({'s', 'e', 'c', 'o', 'n', 'd'}));

    Event(host, kMatchEstablished, 2);
    EXPECT_EQ(Consoles(host.Members()), (std::vector<int>{1, 2}));
    // Establishment moves the entry from the candidates to the members, and the hello option is
    // renewed so that searching clients see the new member.
    EXPECT_TRUE(host.candidates.empty());
    AdhocRoom advertised;
    ASSERT_EQ(advertised.ReadHello(fakes().helloOptions.back().data(), fakes().helloOptions.back().size()), 1);
    EXPECT_EQ(Consoles(advertised.members), (std::vector<int>{1, 2}));

    Event(host, kMatchRequest, 3, JoinBytes(Peer(3, 2, 1, "")));
    Event(host, kMatchEstablished, 3);
    TakeCalls();
    Event(host, kMatchRequest, 4, JoinBytes(Peer(4, 2, 1, "late")));
    // A full room answers with a cancel and stores nothing about the requester.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"cancel 4"});
    EXPECT_FALSE(host.HasPeer(MacOf(4).data()));
  });
}

TEST_F(Matching, HostIgnoresDamagedRequestsAndEstablishmentsItDidNotAccept) {
  InConsole([] {
    AdhocMatchHost host;
    OpenHost(host, 4);
    TakeCalls();
    Bytes bad = JoinBytes(Peer(2, 2, 1, "abc"));
    // One changed byte in the record is enough to have it rejected; the next two events try a
    // record cut to 10 bytes and no record at all.
    bad[1] = 'X';
    Event(host, kMatchRequest, 2, bad);
    Event(host, kMatchRequest, 2, Bytes(bad.begin(), bad.begin() + 10));
    Event(host, kMatchRequest, 2);
    EXPECT_TRUE(host.candidates.empty());
    EXPECT_TRUE(TakeCalls().empty());
    // The callback runs for rejected requests as well, so the game hears all three although no
    // candidate was stored.
    ASSERT_EQ(gHeard.size(), 3u);
    EXPECT_EQ(gHeard[0].option, bad);  // the game still hears the raw option

    // A request whose record names another console is stored under its sender.
    Event(host, kMatchRequest, 2, JoinBytes(Peer(7, 2, 1, "abc")));
    // The address of the event decides, not the one inside the record, so later events from
    // console 2 find this entry.
    EXPECT_TRUE(host.HasPeer(MacOf(2).data()));
    EXPECT_FALSE(host.HasPeer(MacOf(7).data()));
    TakeCalls();
    Event(host, kMatchEstablished, 5);
    // Console 5 did not ask to join, so its establishment is undone with a cancel and the member
    // list stays as it was.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"cancel 5"});
    EXPECT_EQ(Consoles(host.Members()), std::vector<int>{1});
  });
}

TEST_F(Matching, ClosedRoomRefusesEstablishmentAndShowsStateFive) {
  InConsole([] {
    AdhocMatchHost host;
    OpenHost(host, 4);
    Event(host, kMatchRequest, 2, JoinBytes(Peer(2, 2, 1, "")));
    Event(host, kMatchEstablished, 2);
    // Console 3 is left as a pending candidate on purpose, to see what closing does with it.
    Event(host, kMatchRequest, 3, JoinBytes(Peer(3, 2, 1, "")));
    TakeCalls();
    host.CloseRoom();
    // The order is fixed: the room socket goes first, then pending candidates are cancelled, and
    // last the hello shows the room as closed.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"pdpDelete", "cancel 3", "hello"}));
    EXPECT_EQ(host.OwnState(), kMatchClosed);
    AdhocRoom advertised;
    ASSERT_EQ(advertised.ReadHello(fakes().helloOptions.back().data(), fakes().helloOptions.back().size()), 1);
    EXPECT_EQ(advertised.members[0].state, kMatchClosed);
    Event(host, kMatchEstablished, 3);
    Event(host, kMatchRequest, 4, JoinBytes(Peer(4, 2, 1, "")));
    // The late establishment is cancelled again, while the new request from console 4 gets no
    // answer at all.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"cancel 3"});
    EXPECT_EQ(Consoles(host.Members()), (std::vector<int>{1, 2}));
    // A bye after the close keeps the members that go on to game mode.
    Event(host, kMatchBye, 2);
    EXPECT_EQ(Consoles(host.Members()), (std::vector<int>{1, 2}));
  });
}

TEST_F(Matching, HostRoomDatagramsGoToMembersOnly) {
  InConsole([] {
    AdhocMatchHost host;
    OpenHost(host, 4);
    host.SendRoom();
    EXPECT_TRUE(fakes().sent.empty()) << "a host alone sends nothing";
    Event(host, kMatchRequest, 2, JoinBytes(Peer(2, 2, 1, "p2")));
    Event(host, kMatchEstablished, 2);
    Event(host, kMatchRequest, 3, JoinBytes(Peer(3, 2, 1, "p3")));
    Event(host, kMatchEstablished, 3);
    host.SendRoom();
    // Two of the three members are sent to; the host leaves itself out. Each datagram still lists
    // all three, so a client learns about the others from it.
    ASSERT_EQ(fakes().sent.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(fakes().sent[i].peer, MacOf(int(i) + 2));
      EXPECT_EQ(fakes().sent[i].port, 2);
      AdhocRoom room;
      ASSERT_EQ(room.ReadHello(fakes().sent[i].bytes.data(), fakes().sent[i].bytes.size()), 1);
      EXPECT_EQ(Consoles(room.members), (std::vector<int>{1, 2, 3}));
    }
    // A leave and a time-out both remove the member. After the two the host is alone again and
    // sends nothing.
    Event(host, kMatchLeave, 3);
    EXPECT_EQ(Consoles(host.Members()), (std::vector<int>{1, 2}));
    Event(host, kMatchTimeout, 2);
    fakes().sent.clear();
    host.SendRoom();
    EXPECT_TRUE(fakes().sent.empty());
  });
}

TEST_F(Matching, ClientListsOpenRoomsUpToItsMaximum) {
  InConsole([] {
    AdhocMatchClient client;
    StartClient(client, 2);
    TakeCalls();
    Event(client, kMatchHello, 1, RoomOf({Peer(1, 1, 1, "one")}));
    // The next four hellos must not be listed: a closed room in state 5, one in state 0, a first
    // member (6) that is not the sender (5), and a room with no members. The callback hears them
    // all the same, which makes five entries with the first.
    Event(client, kMatchHello, 3, RoomOf({Peer(3, 1, 5, "closed")}));
    Event(client, kMatchHello, 4, RoomOf({Peer(4, 1, 0, "given up")}));
    Event(client, kMatchHello, 5, RoomOf({Peer(6, 1, 1, "not the sender")}));
    Event(client, kMatchHello, 7, RoomOf({}));
    EXPECT_EQ(Consoles(client.Candidates()), std::vector<int>{1});
    ASSERT_EQ(gHeard.size(), 5u);
    EXPECT_EQ(gHeard[0].option, Bytes({'o', 'n', 'e'}));  // the room host's data
    Event(client, kMatchHello, 8, RoomOf({Peer(8, 1, 1, "")}));
    Event(client, kMatchHello, 9, RoomOf({Peer(9, 1, 1, "")}));
    Event(client, kMatchHello, 1, RoomOf({Peer(1, 1, 1, "fresh"), Peer(3, 2, 4, "")}));
    // Rooms 1 and 8 fill the list, so 9 is left out. The repeat from console 1 refreshes its entry
    // in place even though the list is full.
    EXPECT_EQ(Consoles(client.Candidates()), (std::vector<int>{1, 8})) << "the list stops at 2";
    EXPECT_EQ(client.FindRoom(MacOf(1).data())->data, Bytes({'f', 'r', 'e', 's', 'h'}));
    // A room that still counts this console as a member is cancelled, not listed.
    Event(client, kMatchHello, 9, RoomOf({Peer(9, 1, 1, ""), Peer(2, 2, 4, "")}));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"cancel 9"});
    EXPECT_EQ(client.FindRoom(MacOf(9).data()), nullptr);
  });
}

TEST_F(Matching, RoomsExpireAfterFourSeconds) {
  InConsole([] {
    AdhocMatchClient client;
    StartClient(client, 4);
    // The room of console 1 is heard at 10 s and that of console 3 at 12 s. At 14000000 the first
    // is exactly 4000000 µs old and stays; one microsecond later it goes, while the second has
    // reached just 2000001.
    fakes().tick = 10000000;
    Event(client, kMatchHello, 1, RoomOf({Peer(1, 1, 1, "")}));
    fakes().tick = 12000000;
    Event(client, kMatchHello, 3, RoomOf({Peer(3, 1, 1, "")}));
    fakes().tick = 14000000;
    client.ExpireRooms();
    EXPECT_EQ(Consoles(client.Candidates()), (std::vector<int>{1, 3})) << "exactly 4 s is not yet expired";
    fakes().tick = 14000001;
    client.ExpireRooms();
    EXPECT_EQ(Consoles(client.Candidates()), std::vector<int>{3});
  });
}

TEST_F(Matching, ClientJoinsAndFollowsTheHostsDatagrams) {
  InConsole([] {
    AdhocMatchClient client;
    StartClient(client, 4);
    // A join needs a listed room; without one the result is negative and the client keeps
    // searching.
    EXPECT_LT(client.Join(MacOf(1).data()), 0) << "an unlisted room";
    Event(client, kMatchHello, 1, RoomOf({Peer(1, 1, 1, "host")}));
    Event(client, kMatchHello, 3, RoomOf({Peer(3, 1, 1, "")}));
    TakeCalls();
    ASSERT_EQ(client.Join(MacOf(1).data()), 0);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"select 1"});
    EXPECT_EQ(client.OwnState(), kMatchRequested);
    // Both rooms leave the list, not just the one that is joined.
    EXPECT_TRUE(client.Candidates().empty()) << "the room list is emptied";
    AdhocPeer request;
    // The option of the select is the client's own record, with its address, role 2 and state 1.
    ASSERT_EQ(ReadTgJoin(fakes().selectOptions[0].data(), fakes().selectOptions[0].size(), &request), 1);
    EXPECT_EQ(request.mac, MacOf(2));
    EXPECT_EQ(request.role, 2);
    EXPECT_EQ(request.state, 1);

    // The accept brings the room's real group name, here other than the "GROUP" of the hello, and
    // the client has to take over this one.
    Event(client, kMatchAccept, 1, RoomOf({Peer(1, 1, 1, "host")}, "ZQXW"));
    EXPECT_EQ(client.OwnState(), kMatchAccepted);
    EXPECT_STREQ(client.groupName, "ZQXW");
    Event(client, kMatchEstablished, 1);
    EXPECT_EQ(client.OwnState(), kMatchJoined);

    // Datagrams from anybody but the host are dropped; the host's replace the members.
    fakes().inbox.push_back({MacOf(3), 2, RoomOf({Peer(3, 1, 1, ""), Peer(2, 2, 4, "")})});
    client.ReceiveRoom();
    EXPECT_EQ(Consoles(client.Members()), std::vector<int>{1});
    fakes().inbox.push_back({MacOf(1), 2, RoomOf({Peer(1, 1, 1, ""), Peer(2, 2, 4, ""), Peer(4, 2, 4, "")})});
    client.ReceiveRoom();
    EXPECT_EQ(Consoles(client.Members()), (std::vector<int>{1, 2, 4}));
    // Bytes that do not read as a room leave the last good member list untouched.
    fakes().inbox.push_back({MacOf(1), 2, Bytes{'j', 'u', 'n', 'k'}});
    client.ReceiveRoom();
    EXPECT_EQ(Consoles(client.Members()), (std::vector<int>{1, 2, 4}));

    // In a joined room the host's bye leads to the closed state, not back to searching.
    Event(client, kMatchBye, 1);
    EXPECT_EQ(client.OwnState(), kMatchClosed);
  });
}

TEST_F(Matching, ClientCancelsLateAcceptsAndReturnsToSearching) {
  InConsole([] {
    AdhocMatchClient client;
    StartClient(client, 4);
    Event(client, kMatchHello, 1, RoomOf({Peer(1, 1, 1, "")}));
    client.Join(MacOf(1).data());
    TakeCalls();
    client.CancelTarget(kMatchRequested);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"cancel 1"});
    EXPECT_EQ(client.OwnState(), kMatchSearching);
    // This accept was on its way when the request was withdrawn. It is cancelled once more, so
    // that the host does not keep a member who has left.
    Event(client, kMatchAccept, 1, RoomOf({Peer(1, 1, 1, "")}));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"cancel 1"});
    EXPECT_EQ(client.OwnState(), kMatchSearching);
    EXPECT_TRUE(client.Members().empty());

    const struct {
      int event, from;
      int expected;
    } leaving[] = {{kMatchLeave, 1, kMatchSearching}, {kMatchTimeout, 1, kMatchSearching},
                   {kMatchLeave, 3, kMatchJoined},    {kMatchError, 1, kMatchFailed}};
    // A leave or time-out of the host sends the client back to searching and an error makes it
    // fail, but a leave from console 3 changes nothing, as it is not the host.
    for (const auto& c : leaving) {
      client.own.state = kMatchSearching;  // as the manager's cancellation leaves it
      Event(client, kMatchHello, 1, RoomOf({Peer(1, 1, 1, "")}));
      ASSERT_EQ(client.Join(MacOf(1).data()), 0);
      Event(client, kMatchAccept, 1, RoomOf({Peer(1, 1, 1, "")}));
      Event(client, kMatchEstablished, 1);
      Event(client, c.event, c.from);
      EXPECT_EQ(client.OwnState(), c.expected) << c.event << " from " << c.from;
      // The row that stays joined still has its room, so the empty list is expected for the
      // others.
      if (c.expected != kMatchJoined) {
        EXPECT_TRUE(client.Members().empty()) << c.event;
      }
    }
    // A refused request goes back to searching.
    client.own.state = kMatchSearching;
    Event(client, kMatchHello, 1, RoomOf({Peer(1, 1, 1, "")}));
    ASSERT_EQ(client.Join(MacOf(1).data()), 0);
    // The denial arrives before any accept, so the client is still in the requested state.
    Event(client, kMatchDeny, 1);
    EXPECT_EQ(client.OwnState(), kMatchSearching);
  });
}

TEST_F(Matching, LostHostOfAPendingRequestSendsTheClientBackToSearching) {
  InConsole([] {
    // The four combinations cover the loss of the host before and after its accept, by time-out
    // and by bye.
    for (int event : {kMatchTimeout, kMatchBye}) {
      for (bool accepted : {false, true}) {
        AdhocMatchClient client;
        StartClient(client, 4);
        Event(client, kMatchHello, 1, RoomOf({Peer(1, 1, 1, "")}));
        ASSERT_EQ(client.Join(MacOf(1).data()), 0);
        if (accepted) Event(client, kMatchAccept, 1, RoomOf({Peer(1, 1, 1, "")}));
        // If this room were listed now, it would show up in the check for an empty list after the
        // fall back to searching.
        Event(client, kMatchHello, 3, RoomOf({Peer(3, 1, 1, "")}));  // not listed while not searching
        Event(client, event, 1);
        EXPECT_EQ(client.OwnState(), kMatchSearching) << event << " " << accepted;
        EXPECT_TRUE(client.Members().empty()) << event << " " << accepted;
        EXPECT_TRUE(client.Candidates().empty()) << event << " " << accepted;
      }
    }
    // While searching, a host's time-out or bye takes its room off the list.
    AdhocMatchClient client;
    StartClient(client, 4);
    Event(client, kMatchHello, 1, RoomOf({Peer(1, 1, 1, "")}));
    Event(client, kMatchHello, 3, RoomOf({Peer(3, 1, 1, "")}));
    // Each event removes the room of its own sender, so it takes both to empty the list; the state
    // does not change.
    Event(client, kMatchTimeout, 1);
    Event(client, kMatchBye, 3);
    EXPECT_TRUE(client.Candidates().empty());
    EXPECT_EQ(client.OwnState(), kMatchSearching);
  });
}

TEST_F(Matching, TeardownWhileRoomLoopsRunNeverLeavesTheSemaphoreHeld) {
  InConsole([] {
    // The delay in the loop grows by 37000 µs a round, from 200000 in the first to 607000 in the
    // last.
    for (int round = 0; round < 12; ++round) {
      AdhocMatchHost host;
      OpenHost(host, 4);
      Event(host, kMatchRequest, 2, JoinBytes(Peer(2, 2, 1, "")));
      Event(host, kMatchEstablished, 2);
      AdhocMatchClient client;
      StartClient(client, 4);
      Event(client, kMatchHello, 1, RoomOf({Peer(1, 1, 1, "")}));
      client.Join(MacOf(1).data());
      Event(client, kMatchAccept, 1, RoomOf({Peer(1, 1, 1, "")}));
      Event(client, kMatchEstablished, 1);
      // The client's receiving loop gets real room datagrams, so it also works on its members
      // while the teardown comes.
      for (int i = 0; i < 4; ++i) fakes().inbox.push_back({MacOf(1), 2, RoomOf({Peer(1, 1, 1, ""), Peer(2, 2, 4, "")})});
      // Both loops run some passes; the teardown falls at a different point of a pass each round.
      sceKernelDelayThread(SceUInt(200000 + round * 37000));
      // Odd rounds close the room and even rounds reset the host, so both ways of stopping its
      // loop are tried.
      if (round % 2) host.CloseRoom();
      else host.Reset();
      client.CancelTarget(kMatchJoined);
      // If a stopped loop had kept the semaphore, Lock would not return and the test would hang
      // here. Taking and giving back each semaphore shows that it is free.
      host.Lock();
      host.Unlock();
      client.Lock();
      client.Unlock();
      // The count is taken after the teardown. A host loop still alive during the following 600000
      // µs would add to it.
      const size_t sent = fakes().sent.size();
      sceKernelDelayThread(600000);
      EXPECT_EQ(fakes().sent.size(), sent) << "the host's loop has stopped";
    }
    // The list collects the sends of all rounds. Without this check, loops that did not run at all
    // would pass as well.
    EXPECT_GT(fakes().sent.size(), 0u) << "the loops did run";
  });
}

TEST_F(Matching, GroupNameHasTwoToEightLetters) {
  // Seeds of the C library generator chosen so that the first number gives each length.
  std::vector<int> lengths;
  for (unsigned seed = 0; seed < 400; ++seed) {
    // Each reading of the local time uses up one value: the first seeds the draw of the length and
    // the next up to eight seed one letter each. Assigning the whole queue also drops what a short
    // name left over.
    fakes().microseconds = {seed, seed * 7 + 1, seed * 7 + 2, seed * 7 + 3, seed * 7 + 4, seed * 7 + 5,
                            seed * 7 + 6, seed * 7 + 7, seed * 7 + 8};
    char name[8];
    // The filler shows whether the bytes after the last letter are really set to 0.
    std::memset(name, 'x', sizeof name);
    DrawGroupName(name);
    // The same seed repeats the number that DrawGroupName drew, so the expected length can be
    // worked out here.
    std::srand(seed);
    // With a RAND_MAX of 2147483647 the quotient runs from 0 to 6, since 7 * 306783379 is
    // 2147483653. Adding 2 gives lengths 2 to 8.
    const int length = std::rand() / 306783379 + 2;
    lengths.push_back(length);
    for (int i = 0; i < 8; ++i) {
      if (i < length) {
        std::srand(seed * 7 + 1 + unsigned(i));
        // In the same way 26 * 82595525 is 2147483650, just above RAND_MAX, so the quotient ends
        // at 25 and the letter at 'Z'.
        EXPECT_EQ(name[i], char('A' + std::rand() / 82595525)) << seed << " letter " << i;
        EXPECT_TRUE(name[i] >= 'A' && name[i] <= 'Z');
      } else {
        EXPECT_EQ(name[i], 0) << seed << " byte " << i;
      }
    }
  }
  // Both ends of the range must occur among the 400 seeds; otherwise the loop would not have tried
  // the shortest and the full-length name.
  EXPECT_EQ(*std::min_element(lengths.begin(), lengths.end()), 2);
  EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), 8);
}

}  // namespace
