// A scripted partner for the two-console unit: a port whose member blocks, member table, rooms and
// layer flags the test sets, and which records what the unit asked of it.
#pragma once

#include <cstring>
#include <vector>

#include "engine/net/vnetlink.h"

namespace fwnettest {

// Takes the place of the network layer behind vnetPort, so the unit can run both roles in one
// process. Tests write the public fields and member blocks; the overrides hand these back or store
// the arguments of the unit's calls for later checks. The unit creates its port itself, so a test
// reaches it through last once the link is made. The destructor copies two values into statics,
// because the object and its blocks are gone once the unit has ended the link.
class FakePort : public vnetPort {
 public:
  static FakePort* last;  // the port the unit created last
  FakePort() { last = this; }
  ~FakePort() override {
    // A newer port may already have taken last; only the port it still points to may clear it.
    if (last == this) last = nullptr;
    endedUpdates = updates;
    endedFlags = Flags(0);
  }
  // What the port had seen when the unit ended it: its updates and member 0's flags.
  inline static int endedUpdates = 0;
  inline static std::uint32_t endedFlags = 0;

  int Init(const char* group, const char* productCode) override {
    // Only the pointers are kept here, so the strings must outlive the checks made on them.
    this->group = group;
    product = productCode;
    return initResult;
  }
  int MakeHost(const vnetRoomSettings* r) override {
    // Copied whole, so the room can be read after the caller's record is gone.
    room = *r;
    madeHost = true;
    return connectResult;
  }
  int MakeClient(const char* name) override {
    clientName = name;
    return connectResult;
  }
  void SetWaits(void (*)(), void (*)(), void (*)()) override {}
  void SetTimeouts(int us, int retries) override { timeoutUs = us, retryCount = retries; }
  void SetPlayerMax(int count) override { playerMax = count; }
  int AddSyncBlock(int offset, int size) override {
    syncBlocks.push_back({offset, size});
    return 0;
  }
  int AllocBuffers(int size) override {
    blockSize = size;
    return 0;
  }
  void SetMemberRecords(vnetMemberRecord*, int count) override { recordCount = count; }
  int Update() override {
    ++updates;
    return 0;
  }
  int Error() override { return error; }
  int GetMyIndex() override { return myIndex; }
  int GetMemberCount() override { return memberCount; }
  std::uint8_t* MemberBlock(int n) override {
    // memberCount may be set to 3 to fake a change in the count, but there are only two blocks,
    // hence the separate bound of 2. Before AllocBuffers the size is 0 and no block is given.
    return n >= 0 && n < memberCount && n < 2 && blockSize > 0 ? blocks[n] : nullptr;
  }
  const vnetMemberName* Members() override { return members; }
  const vnetHostEntry* Rooms(int* count) override {
    *count = roomCount;
    return rooms;
  }
  int SetHelloValueA(std::int32_t value) override { return helloA = value, 0; }
  // Like the layer, a kick takes the member out of the table.
  int Kick(const std::uint8_t* mac) override {
    // Addresses are told apart by their last byte alone, so each scripted member needs its own.
    kicks.push_back(mac[5]);
    for (vnetMemberName& m : members)
      if (m.used && std::memcmp(m.mac, mac, 6) == 0) m = {};
    return 0;
  }
  int SelectHost(const std::uint8_t* mac) override {
    selected = mac[5];
    return selectResult;
  }
  int CancelJoin() override { return 0; }
  int Joined() override { return joined; }
  int Refused() override { return refused; }
  int Kicked() override { return kicked; }
  int HasFrameData() override { return frameData; }
  int GameStart() override { return 0; }
  int GameEnd() override { return ++gameEnds, 0; }
  int IsInGame() override { return inGame; }
  int GameReady() override { return gameReady; }
  void SetGameReadyWord(int value) override { gameReady = value; }
  void SetResendCountdown(int frames) override { resend = frames; }
  // Answers 1 from call number disconnectAfter on: with 4 the answers are 0, 0, 0, 1. With 0 it
  // never finishes.
  int Disconnect() override { return ++disconnects >= disconnectAfter && disconnectAfter > 0 ? 1 : 0; }
  int Term() override { return ++terms, 0; }

  // A member's flags and data words as written to its block.
  std::uint32_t Flags(int n) const { return std::uint32_t(vnetLe32(blocks[n] + 4)); }
  std::uint32_t Data(int n) const { return std::uint32_t(vnetLe32(blocks[n] + 8)); }
  // The flags lie at byte 4 and the data at byte 8, both little-endian. Leaving out data writes 0
  // over the old data word.
  void SetWords(int n, std::uint32_t flags, std::uint32_t data = 0) {
    vnetPutLe32(blocks[n] + 4, std::int32_t(flags));
    vnetPutLe32(blocks[n] + 8, std::int32_t(data));
  }
  void Member(int entry, const char* name, std::uint8_t macLast, std::uint8_t used = 1) {
    std::memset(&members[entry], 0, sizeof members[entry]);
    // The entry was zeroed first, so a shorter name ends in zeros; a name that fills the field has
    // no terminator.
    std::strncpy(members[entry].name, name, sizeof members[entry].name);
    members[entry].mac[5] = macLast;
    members[entry].used = used;
  }

  const char* group = nullptr;
  const char* product = nullptr;
  const char* clientName = nullptr;
  vnetRoomSettings room{};
  bool madeHost = false;
  int initResult = 0, connectResult = 0, selectResult = 0;
  int timeoutUs = 0, retryCount = 0, playerMax = 0, blockSize = 0, recordCount = 0;
  struct Sync {
    int offset, size;
  };
  std::vector<Sync> syncBlocks;
  int updates = 0, error = 0, myIndex = 0, memberCount = 1;
  std::uint8_t blocks[2][32] = {};
  vnetMemberName members[kVnetMaxMembers] = {};
  vnetHostEntry rooms[kVnetMaxMembers] = {};
  int roomCount = 0;
  // -1 shows that the unit has not set a value yet.
  int helloA = -1;
  std::vector<int> kicks;
  int selected = -1;
  int joined = 1, refused = 0, kicked = 0, frameData = 1, inGame = 0, gameReady = 0, resend = -1;
  int gameEnds = 0, disconnects = 0, disconnectAfter = 1, terms = 0;
};

}  // namespace fwnettest
