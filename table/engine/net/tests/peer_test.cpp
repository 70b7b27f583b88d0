// Peer records and the TgHello and TgJoin byte layouts.
#include "table/engine/net/adhoc_peer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "table/engine/net/tests/records.h"

namespace {

using namespace adhoctest;

// Checks the serialized form of ad hoc rooms and peers in both directions against bytes assembled
// by hand. Small builders turn numbers, texts and MACs into byte vectors and join them, so the
// expected bytes do not come from the writer under test. Room records are first measured with a
// null buffer, then written into a guarded one and trimmed. Damaged copies of good records show
// what a refused read leaves behind, and the last test covers copying and clearing a peer.
Bytes Hello(const AdhocRoom& room) {
  size_t size = 0;
  room.WriteHello(nullptr, &size);
  Bytes out(size + 4, 0xEE);  // guard bytes after the record
  // Starts at 0, so the comparison with size passes only if the second call reports the length as
  // well.
  size_t written = 0;
  room.WriteHello(out.data(), &written);
  EXPECT_EQ(written, size);
  EXPECT_EQ(Bytes(out.end() - 4, out.end()), Bytes(4, 0xEE)) << "wrote past its size";
  out.resize(size);
  return out;
}

// Low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
const Bytes kMagic = Text("TGMH");
Bytes Mac(int console) { const AdhocMac m = MacOf(console); return Bytes(m.begin(), m.end()); }

// The header takes 16 bytes: 4 of magic, 8 of name, 4 of count. The host-and-member case adds 18 +
// 2 and 18 + 3 bytes, 57 in all. It alone gives role and state different values, so only it would
// show the two swapped.
TEST(TgHello, ByteLayoutsOfRooms) {
  const Bytes name = {'A', 'B', 'C', 0, 0, 0, 0, 0};
  const struct {
    const char* what;
    std::vector<AdhocPeer> members;
    Bytes expected;
  } cases[] = {
      {"empty room", {}, Cat({kMagic, name, Le32(0)})},
      {"host without data", {Peer(1, 1, 1, "")}, Cat({kMagic, name, Le32(1), Le32(1), Le32(1), Mac(1), Le32(0)})},
      {"host and member",
       {Peer(1, 1, 5, "xy"), Peer(3, 2, 4, "abc")},
       Cat({kMagic, name, Le32(2), Le32(1), Le32(5), Mac(1), Le32(2), Text("xy"), Le32(2), Le32(4), Mac(3), Le32(3),
            Text("abc")})},
  };
  for (const auto& c : cases) {
    AdhocRoom room;
    std::memcpy(room.groupName, "ABC", 3);
    for (const AdhocPeer& m : c.members) room.AddMember(m);
    const Bytes written = Hello(room);
    EXPECT_EQ(written, c.expected) << c.what;

    AdhocRoom read;
    // Longer than "ABC", so a read that copied just the three letters would leave "ABCNAME" and
    // fail the eight-byte comparison.
    std::memcpy(read.groupName, "OLDNAME", 7);
    // The read must replace the member list; appending would leave this peer in it and break the
    // size check.
    read.members.push_back(Peer(9, 2, 1, "stale"));
    ASSERT_EQ(read.ReadHello(written.data(), written.size()), 1) << c.what;
    EXPECT_EQ(std::memcmp(read.groupName, name.data(), 8), 0) << c.what;
    ASSERT_EQ(read.members.size(), c.members.size()) << c.what;
    for (size_t i = 0; i < c.members.size(); ++i) {
      const AdhocPeer& got = read.members[i];
      EXPECT_EQ(got.role, c.members[i].role);
      EXPECT_EQ(got.state, c.members[i].state);
      EXPECT_EQ(got.mac, c.members[i].mac);
      EXPECT_EQ(got.data, c.members[i].data);
      // Empty data must read back as a null pointer, not as a pointer to zero bytes.
      if (c.members[i].data.empty()) {
        EXPECT_EQ(got.GetData(), nullptr) << c.what;
      }
    }
  }
}

// Role 4, state 4, MAC 6 and data length 4 make the 18 bytes, so the room grows from 39 to 57.
TEST(TgHello, MemberWithoutDataTakesEighteenBytes) {
  AdhocRoom room;
  room.AddMember(Peer(1, 1, 1, "12345"));
  size_t one = 0;
  room.WriteHello(nullptr, &one);
  room.AddMember(Peer(2, 2, 1, ""));
  size_t two = 0;
  room.WriteHello(nullptr, &two);
  EXPECT_EQ(one, 16u + 18u + 5u);
  EXPECT_EQ(two - one, 18u);
}

// The first record of a MAC wins: adding console 1 again changes neither the count nor its data.
TEST(TgHello, AddMemberKeepsOneRecordPerMac) {
  AdhocRoom room;
  room.AddMember(Peer(1, 1, 1, "first"));
  room.AddMember(Peer(1, 2, 4, "again"));
  room.AddMember(Peer(2, 2, 4, ""));
  ASSERT_EQ(room.members.size(), 2u);
  EXPECT_EQ(room.members[0].data, Text("first"));
  EXPECT_TRUE(room.HasMember(Mac(2).data()));
  EXPECT_EQ(room.FindMember(Mac(3).data()), nullptr);
}

TEST(TgHello, InvalidDataIsRefused) {
  AdhocRoom source;
  std::memcpy(source.groupName, "NEWNAME", 7);
  source.AddMember(Peer(1, 1, 1, "profile"));
  source.AddMember(Peer(2, 2, 4, "p2"));
  const Bytes good = Hello(source);

  Bytes otherMagic = good;
  otherMagic[3] = 'X';
  Bytes moreRecords = good;
  moreRecords[12] = 3;  // the count promises a third record the length does not hold
  Bytes dataPastEnd = good;
  // Offset 30 is the low byte of the length, after role, state and MAC. It claims 200 bytes where
  // 27 remain.
  dataPastEnd[16 + 14] = 200;  // the first member's data length runs past the end
  Bytes seventeen = Cat({kMagic, Bytes(8, 'Z'), Le32(17)});
  // Complete records with distinct MACs, so neither a short buffer nor a duplicate can be the
  // reason for the refusal.
  for (int i = 0; i < 17; ++i) seventeen = Cat({seventeen, Le32(2), Le32(4), Mac(i + 1), Le32(0)});
  const struct {
    const char* what;
    Bytes data;
    bool keepsOldName;
  } cases[] = {
      {"another magic", otherMagic, true},
      {"shorter than the magic", Bytes(good.begin(), good.begin() + 3), true},
      {"header cut in the count", Bytes(good.begin(), good.begin() + 14), true},
      {"count beyond the records", moreRecords, false},
      {"data past the end", dataPastEnd, false},
      {"record cut in its fixed part", Bytes(good.begin(), good.begin() + 16 + 10), false},
      {"more members than a game mode holds", seventeen, false},
  };
  for (const auto& c : cases) {
    AdhocRoom room;
    std::memcpy(room.groupName, "OLDNAME", 7);
    room.members.push_back(Peer(5, 2, 1, "x"));
    EXPECT_EQ(room.ReadHello(c.data.data(), c.data.size()), 0) << c.what;
    // Each refusal empties the member list, but the old name is required to survive only when the
    // header itself is rejected.
    EXPECT_TRUE(room.members.empty()) << c.what;
    if (c.keepsOldName) {
      EXPECT_STREQ(room.groupName, "OLDNAME") << c.what;
    }
  }
  AdhocRoom room;
  EXPECT_EQ(room.ReadHello(nullptr, 40), 0);
}

// A join record has no name or count: magic 4, role 4, state 4, MAC 6 and length 4 make 22 bytes
// before the data.
TEST(TgJoin, ByteLayoutAndReadBack) {
  const AdhocPeer peer = Peer(6, 2, 1, "22-byte lobby profile!");
  const Bytes written = JoinBytes(peer);
  EXPECT_EQ(written.size(), 22u + 22u);
  EXPECT_EQ(written, Cat({kMagic, Le32(2), Le32(1), Mac(6), Le32(22), peer.data}));
  EXPECT_EQ(JoinBytes(Peer(6, 2, 1, "")).size(), 22u);

  AdhocPeer read = Peer(9, 1, 5, "old data");
  ASSERT_EQ(ReadTgJoin(written.data(), written.size(), &read), 1);
  EXPECT_EQ(read.role, 2);
  EXPECT_EQ(read.state, 1);
  EXPECT_EQ(read.mac, peer.mac);
  EXPECT_EQ(read.data, peer.data);
}

// Unlike a refused room, which loses its members, a refused join must leave the caller's peer as
// it was.
TEST(TgJoin, InvalidDataLeavesThePeer) {
  const Bytes good = JoinBytes(Peer(6, 2, 1, "abc"));
  Bytes otherMagic = good;
  otherMagic[0] = 'X';
  Bytes longer = good;
  longer[18] = 4;  // one byte more than follows
  // The last case stops at 21 bytes, one short of the fixed part.
  for (const Bytes& bad : {otherMagic, longer, Bytes(good.begin(), good.begin() + 21)}) {
    AdhocPeer peer = Peer(9, 1, 5, "kept");
    EXPECT_EQ(ReadTgJoin(bad.data(), bad.size(), &peer), 0);
    EXPECT_EQ(peer.data, Text("kept"));
    EXPECT_EQ(peer.mac, MacFrom(Mac(9).data()));
  }
}

TEST(AdhocPeer, CopiesOwnTheirDataAndSelfAssignmentKeepsIt) {
  AdhocPeer a = Peer(1, 1, 1, "profile");
  AdhocPeer b = a;
  // Writing through the copy would show in the original if the two shared one buffer.
  b.data[0] = 'P';
  EXPECT_EQ(a.data, Text("profile"));
  EXPECT_NE(a.GetData(), b.GetData());
  AdhocPeer& alias = a;
  // An assignment that released its own data before copying would lose the profile here.
  a = alias;
  EXPECT_EQ(a.data, Text("profile"));
  // Role and state are already 1; with the tick set too, the zero sum below shows that Clear
  // resets all three.
  a.helloTick = 5;
  a.Clear();
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.GetDataLength(), 0u);
  EXPECT_EQ(a.mac, AdhocMac{});
  EXPECT_EQ(a.role + a.state + a.helloTick, 0u);
}

}  // namespace
