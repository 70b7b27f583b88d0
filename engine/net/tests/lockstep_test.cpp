// The lock-step on pad histories with one console in process: slot datagrams and their sequence
// rule, the three-frame delay, held frames and the loss limit, and the buffer limits.
#include "engine/net/tests/fixture.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace {

using vnettest::VnetFixture;
using Lockstep = VnetFixture;

// A slot of member `index` with one entry per frame number, oldest first; an entry's held word is
// `held` plus its frame number.
vnetMemberSlot SlotWith(int index, std::uint8_t sequence, std::initializer_list<int> frames, std::uint32_t held) {
  // Entries past the listed ones stay zero and so carry frame number 0. A test whose wanted frame
  // is 0 therefore has several matching entries, and the expected records hold only if the first
  // match is taken.
  vnetMemberSlot slot{};
  int e = 0;
  for (int f : frames) {
    // Bytes 0 and 1 of an entry hold the held word, bytes 2 and 3 the pressed word, and byte 4 the
    // frame number. Only held is packed here, so pressed stays zero.
    vnetPackButtons(held + static_cast<std::uint32_t>(f), slot.entry[e]);
    slot.entry[e][4] = static_cast<std::uint8_t>(f);
    ++e;
  }
  slot.sequence = sequence;
  slot.index = static_cast<std::int8_t>(index);
  return slot;
}

// Other tests lean on these values: the loss test, for example, counts 150 held frames without
// setting lossLimit itself.
TEST_F(Lockstep, ConstructedDefaults) {
  vlib::vnet v;
  EXPECT_EQ(v.helloIntervalUs, 1000000);
  EXPECT_EQ(v.keepAliveIntervalUs, 3000000);
  EXPECT_EQ(v.retryCount, 10);
  EXPECT_EQ(v.lossLimit, 150);
  EXPECT_EQ(v.memberLimit, 0);
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(v.handlerId, -1);
  EXPECT_EQ(v.socketFrame, -1);
  EXPECT_EQ(v.socketList, -1);
  EXPECT_EQ(v.socketSpare, -1);
  EXPECT_EQ(v.allArrived, 1);
  EXPECT_EQ(v.sendEnable, 1);
  EXPECT_EQ(v.blockSize, 0);
  EXPECT_EQ(v.frameWait, nullptr);
  EXPECT_EQ(v.connectWait, &vnetDefaultWait);
  EXPECT_EQ(v.dialogFrame, &vnetDefaultWait);
  for (const vnetSyncEntry& e : v.sync) EXPECT_EQ(e.marker, 0xffffu);
  EXPECT_EQ(v.syncCount, 0);
}

// Member 2's held slot has sequence `held`; a datagram with sequence `incoming` replaces it or not.
TEST_F(Lockstep, SlotDatagramsFollowTheSequenceRule) {
  // The cases pin the borders of the rule. An equal or higher number is taken, and so is a small
  // one up to 3, as a wrap: 3 replaces 50, 4 does not. 255 replaces 99 but neither 98 nor 0, and a
  // held 255 gives way to 4.
  struct Case {
    int held, incoming;
    bool taken;
  };
  const Case cases[] = {
      {99, 255, true},  {98, 255, false}, {0, 255, false},  {50, 0, true},   {50, 3, true},
      {99, 1, true},    {50, 4, false},   {50, 49, false},  {50, 50, true},  {50, 51, true},
      {255, 4, true},   {4, 4, true},     {5, 4, false},
  };
  Members(2, 6);
  for (const Case& c : cases) {
    // The held slot's first entry has frame 1 and the incoming one frame 7. This tells the two
    // apart where the sequences are equal, as in 50 on 50.
    net->slots[1] = SlotWith(1, static_cast<std::uint8_t>(c.held), {1}, 0);
    std::uint8_t packet[kVnetPacketBytes];
    vnetWriteSlotPacket(SlotWith(1, static_cast<std::uint8_t>(c.incoming), {7, 8}, 0x10), packet);
    // Console numbers start at 1 and member indices at 0, so console 2 is the sender for index 1.
    Ring(5, 2, packet);
    net->ReceivePackets();
    EXPECT_EQ(net->slots[1].sequence, c.taken ? c.incoming : c.held) << c.held << " <- " << c.incoming;
    EXPECT_EQ(net->slots[1].entry[0][4], c.taken ? 7 : 1);
    // The ring entry is freed whether or not its slot was taken; a refused datagram must not keep
    // occupying the ring.
    EXPECT_EQ(vnetShared.ring[5].used, 0);
  }
}

// The third argument of Members is the block size. The packet is written with 32 bytes, but the
// receiver copies only its own size of 12, so byte 11 (0x8b) is the last to arrive.
TEST_F(Lockstep, RingDatagramsReachOnlyMembersAndCarryTheBlockSize) {
  Members(3, 6, 12);
  std::uint8_t block[kVnetBlockBytes];
  for (int i = 0; i < kVnetBlockBytes; ++i) block[i] = static_cast<std::uint8_t>(0x80 + i);
  std::uint8_t packet[kVnetPacketBytes];
  vnetWriteBlockPacket(2, block, 32, packet);
  Ring(0, 3, packet);
  Ring(1, 9, packet);  // console 9 is no member
  net->ReceivePackets();
  EXPECT_EQ(net->blocks[2][0], 0x80);
  EXPECT_EQ(net->blocks[2][11], 0x80 + 11);
  EXPECT_EQ(net->blocks[2][12], 0) << "12 bytes travel";
  for (int m = 0; m < 2; ++m) EXPECT_EQ(net->blocks[m][0], 0);
  EXPECT_EQ(vnetShared.ring[1].used, 0) << "the entry of a stranger is freed and dropped";
}

// The shared sequence is the number for the next stamp: it goes into the slot first and advances
// afterwards. The 255 between 99 and 0 is the value that the receiving rule accepts after a held
// 99.
TEST_F(Lockstep, SequenceByteRunsTo99Then255Then0) {
  Members(2, 6);
  vnetShared.sequence = 98;
  const int expected[] = {98, 99, 255, 0, 1};
  for (int stamped : expected) {
    net->StampFrame();
    EXPECT_EQ(net->slots[0].sequence, stamped);
    EXPECT_EQ(net->slots[0].index, 0);
    EXPECT_EQ(vnetShared.ownSlot.load(), &net->slots[0]);
  }
  // Leaving the in-game states withdraws the slot pointer, while the block pointer stays
  // published, since blocks are also exchanged outside the game.
  net->state = 5;
  net->StampFrame();
  EXPECT_EQ(vnetShared.ownSlot.load(), nullptr) << "published only in states 6 and 7";
  EXPECT_EQ(vnetShared.ownBlock.load(), net->blocks[0]);
}

// Exchange count → the frame number whose entries make this frame's records.
TEST_F(Lockstep, RecordsComeFromThreeFramesEarlier) {
  // Frame numbers run from 0 to 99, so the target is (exchange + 97) % 100: 102 gives 99, 103
  // gives 0, and 1019 gives 16 just as 19 does.
  struct Case {
    int exchange, target;
  };
  const Case cases[] = {{19, 16}, {20, 17}, {99, 96}, {100, 97}, {102, 99}, {103, 0}, {104, 1}, {1019, 16}};
  Members(2, 6);
  for (const Case& c : cases) {
    net->exchangeCount = c.exchange;
    int t = c.target;
    // The target sits in the middle of the own slot with older and newer frames around it, so a
    // lookup by position instead of by frame number would give a wrong record.
    net->slots[0] = SlotWith(0, 0, {(t + 98) % 100, (t + 99) % 100, t, t + 1, t + 2, t + 3}, 0x1000);
    // For target 0 the four unlisted entries of this slot also read as frame 0, with nothing held.
    // The expected 0x2000 shows that the earliest entry counts.
    net->slots[1] = SlotWith(1, 0, {t, (t + 1) % 100}, 0x2000);
    ASSERT_EQ(net->SendFrameData(), 0);
    EXPECT_EQ(net->HasFrameData(), 1) << c.exchange;
    EXPECT_EQ(records[0].held, vnetUnpackHeld(SlotWith(0, 0, {t}, 0x1000).entry[0])) << c.exchange;
    // Bits 1 and 2 of the held word do not survive packing, hence the mask: for target 99 the word
    // 0x2063 arrives as 0x2061.
    EXPECT_EQ(records[1].held, (0x2000u + static_cast<std::uint32_t>(t)) & ~6u) << c.exchange;
    EXPECT_EQ(records[1].released, 0u);
    EXPECT_EQ(net->slots[0].entry[5][4], c.exchange % 100) << "the own pad is stamped with this frame";
  }
}

// With a delay of three frames, frame 19 is the first to read real entries, those of frame 16.
// Until then each frame advances without waiting for anyone, but the own entry is already stamped
// with its frame number, so that frames 19 to 21 find stamped, empty entries for 16 to 18.
TEST_F(Lockstep, FirstNineteenFramesAdvanceOnEmptyRecords) {
  Members(2, 6);
  net->ClearMemberData();
  SetPad(0x2108);
  for (int frame = 0; frame < 19; ++frame) {
    // A junk value before each update proves that the record is overwritten with an empty one and
    // not merely left alone.
    records[1].held = 0xDEAD;
    ASSERT_EQ(net->InGameUpdate(), 0);
    EXPECT_EQ(net->HasFrameData(), 1) << frame;
    EXPECT_EQ(records[0].held, 0u);
    EXPECT_EQ(records[1].held, 0u);
    EXPECT_EQ(net->exchangeCount, frame + 1);
    EXPECT_EQ(net->slots[0].entry[5][4], frame);
    EXPECT_EQ(net->slots[0].entry[5][0], 0) << "no pad bytes before frame 19";
  }
  // Frame 19: this console's own entry of frame 16 is there, member 2's is not: the frame holds.
  ASSERT_EQ(net->InGameUpdate(), 0);
  // A held frame leaves the exchange count where it is and raises the miss count instead, so the
  // next update tries the same frame again.
  EXPECT_EQ(net->HasFrameData(), 0);
  EXPECT_EQ(net->exchangeCount, 19);
  EXPECT_EQ(net->missCount, 1);
  // Member 2's entries arrive; frame 19 plays and records the own pad, START held but not pressed.
  net->slots[1] = SlotWith(1, 0, {15, 16, 17}, 0);
  // The retry works only because the held frame left the own entry of frame 16 in its slot. The
  // pad read now is stored under 19, the frame being played, and comes back as a record three
  // frames later.
  ASSERT_EQ(net->InGameUpdate(), 0);
  EXPECT_EQ(net->HasFrameData(), 1);
  EXPECT_EQ(net->exchangeCount, 20);
  EXPECT_EQ(vnetUnpackHeld(net->slots[0].entry[5]), 0x2108u);
  EXPECT_EQ(net->slots[0].entry[5][4], 19);
}

// The frame that enters a further game reports all arrived; its records must not be the last ones
// of the game before, which differ between consoles.
TEST_F(Lockstep, ClearMemberDataStartsFromEmptyRecords) {
  Members(2, 7);
  net->exchangeCount = 57;
  records[0] = {0x2000, 0x2000, 0, 0, 0};
  records[1] = {0x10, 0, 0, 0, 0};
  net->slots[1] = SlotWith(1, 9, {50, 51, 52, 53, 54, 55}, 0x4000);
  net->slots[1].entry[5][2] = 0x20;
  net->ClearMemberData();
  EXPECT_EQ(net->exchangeCount, 0);
  EXPECT_EQ(records[0].held, 0u);
  EXPECT_EQ(records[0].pressed, 0u);
  EXPECT_EQ(records[1].held, 0u);
  // The held bytes and frame numbers must go, because the new game counts from 0 again: a leftover
  // entry of frame 50 could pass for one of the new game once the count reaches 53.
  for (const auto& entry : net->slots[1].entry) {
    EXPECT_EQ(entry[0], 0);
    EXPECT_EQ(entry[1], 0);
    EXPECT_EQ(entry[4], 0);
  }
  EXPECT_EQ(net->slots[1].entry[5][2], 0x20) << "pressed bytes stay";
}

// At exchange count 40 both members need an entry of frame 37. Member 2's has 0x2008 held and
// pressed; the 0x0008 bit is dropped from the pressed word only, so the record reads 0x2008 held
// and 0x2000 pressed.
TEST_F(Lockstep, PressedStartStaysHomeHeldStartTravels) {
  Members(2, 6);
  net->exchangeCount = 40;
  vnetMemberSlot slot{};
  vnetPackButtons(0x0008 | 0x2000, slot.entry[5]);
  vnetPackButtons(0x0008 | 0x2000, slot.entry[5] + 2);
  slot.entry[5][4] = 37;
  net->slots[1] = slot;
  // This console's own entry gates the frame like anyone else's, so its slot needs frame 37 too,
  // even with no buttons in it.
  net->slots[0].entry[5][4] = 37;
  ASSERT_EQ(net->SendFrameData(), 0);
  EXPECT_EQ(records[1].held, 0x2008u);
  EXPECT_EQ(records[1].pressed, 0x2000u);
}

// Exchange count 30 wants frame 27. The own slot has it, member 2's slot does not, so each update
// is a miss. The debug line starts at half the limit, miss 75 of 150. Miss 150 is still tolerated,
// and update 151 ends the game with state 8 and error 1.
TEST_F(Lockstep, LostMemberHoldsThenEndsAtTheLossLimit) {
  Script("answer message ok\n");
  Members(2, 6);
  net->exchangeCount = 30;
  net->slots[0] = SlotWith(0, 0, {22, 23, 24, 25, 26, 27}, 0);
  int firstDebug = -1;
  for (int frame = 1; frame <= 151; ++frame) {
    // Checked before each update, so that state 6 is shown to last through update 150.
    ASSERT_EQ(net->state, 6) << frame;
    net->Update();
    if (firstDebug < 0 && !vnettest::fakes().debugLines.empty()) firstDebug = frame;
    if (frame < 151) {
      EXPECT_EQ(net->error, 0) << frame;
    }
  }
  EXPECT_EQ(firstDebug, 75);
  EXPECT_EQ(vnettest::fakes().debugLines.front(), "pad lost danger:75/150");
  EXPECT_EQ(net->state, 8);
  EXPECT_EQ(net->error, 1);
  EXPECT_EQ(net->exchangeCount, 30) << "held frames never advance";
  ASSERT_EQ(vnettest::fakes().dialogs.size(), 1u);
  EXPECT_STREQ(vnettest::fakes().dialogs[0].message, "通信エラー");
  EXPECT_EQ(vnettest::fakes().dialogs[0].mode, SCE_UTILITY_MSGDIALOG_MODE_TEXT);
}

// GameEnd moves state 6 to 7 and clears the first byte of the own block, its ready byte. Misses
// still count there: with the limit at 90, the game has ended by update 91.
TEST_F(Lockstep, EndedGameKeepsCountingWithoutTheDebugLine) {
  Script("answer message ok\n");
  Members(2, 6);
  net->lossLimit = 90;
  net->exchangeCount = 30;
  ASSERT_EQ(net->GameEnd(), 0);
  EXPECT_EQ(net->state, 7);
  EXPECT_EQ(net->blocks[0][0], 0);
  for (int frame = 1; frame <= 91; ++frame) net->Update();
  EXPECT_EQ(net->state, 8);
  EXPECT_EQ(net->error, 1);
  EXPECT_TRUE(vnettest::fakes().debugLines.empty());
}

// A game that clears its send-enable byte keeps the global one set for the resend countdown.
TEST_F(Lockstep, ResendCountdownKeepsSendingThenFollowsTheObject) {
  Members(2, 2);
  net->sendEnable = 0;
  net->resendCountdown = 2;
  // The countdown of 2 covers two stamps with the global byte at 1. At the third it is used up and
  // the object's 0 takes over; the fourth shows that it stops at 0 and does not go negative.
  const int expected[] = {1, 1, 0, 0};
  for (int global : expected) {
    net->StampFrame();
    EXPECT_EQ(vnetShared.sendEnable, global);
  }
  EXPECT_EQ(net->resendCountdown, 0);
  net->sendEnable = 1;
  net->StampFrame();
  EXPECT_EQ(vnetShared.sendEnable, 1);
}

// Two rules are covered: frames write only to the records of members, and a null record pointer
// skips the write but not the wait for that member's entry.
TEST_F(Lockstep, MissingRecordIsSkippedButStillGatesTheFrame) {
  Members(2, 6);
  records[2].held = 0x99;  // no member's record: left alone
  // Below 19 the frame writes empty records, which would wipe the 0x99 if record 2 were touched.
  net->exchangeCount = 5;
  ASSERT_EQ(net->SendFrameData(), 0);
  EXPECT_EQ(records[2].held, 0x99u);
  Members(3, 6);
  vlib::vnet& v = *net;
  // v.records holds the pointers the object writes through, whereas plain records is the fixture's
  // array. Clearing the pointer leaves the array's 0x99 in place to be checked.
  v.records[2] = nullptr;
  v.exchangeCount = 50;
  v.slots[0] = SlotWith(0, 0, {47}, 0);
  v.slots[1] = SlotWith(1, 0, {47}, 0x40);
  v.slots[2] = SlotWith(2, 0, {46}, 0x80);
  ASSERT_EQ(v.SendFrameData(), 0);
  EXPECT_EQ(v.HasFrameData(), 0) << "member 3's entry of frame 47 is missing";
  // Only member 3's slot is refilled. The own frame 47 sits in the oldest entry, so this second
  // call succeeds only if the held frame did not shift the own slot.
  v.slots[2] = SlotWith(2, 0, {47}, 0x80);
  ASSERT_EQ(v.SendFrameData(), 0);
  EXPECT_EQ(v.HasFrameData(), 1);
  EXPECT_EQ(records[1].held, (0x40u + 47) & ~6u);
  EXPECT_EQ(records[2].held, 0x99u) << "nothing is written for the member without a record";
}

// Block sizes from 0 to 32 are accepted, and size 0 still allocates all the blocks.
TEST_F(Lockstep, BufferLimits) {
  EXPECT_EQ(net->AllocBuffers(33), -1);
  EXPECT_EQ(net->AllocBuffers(-1), -1);
  EXPECT_EQ(net->AllocBuffers(0), 0) << "blocks that never travel";
  EXPECT_NE(net->blocks[15], nullptr);
  EXPECT_EQ(net->AllocBuffers(32), 0);
  // Registering the same field again takes a further entry each time, so the table fills up and
  // the next call fails. The stored offset is the field's distance from the base: pressed lies 4
  // bytes into the record.
  for (int i = 0; i < kVnetSyncEntries; ++i) ASSERT_EQ(net->AddSyncBlock(records, &records[0].pressed, 4), 0);
  EXPECT_EQ(net->AddSyncBlock(records, &records[0].held, 4), -1);
  EXPECT_EQ(net->sync[0].offset, 4);
  EXPECT_EQ(net->sync[0].size, 4);
  Members(3, 6);
  // Despite its name, GetMemberSlot returns the member's block. An index is valid from 0 to the
  // member count less one, so 2 is the last for three members.
  EXPECT_EQ(net->GetMemberSlot(-1), nullptr);
  EXPECT_EQ(net->GetMemberSlot(0), net->blocks[0]);
  EXPECT_EQ(net->GetMemberSlot(2), net->blocks[2]);
  EXPECT_EQ(net->GetMemberSlot(3), nullptr);
}

// GameStart works from two states only: 2 leads to 4 and clears the host list count, 7 leads to 5
// and keeps it. From the others it returns -1 and changes nothing.
TEST_F(Lockstep, GameStartAndGameEndStates) {
  struct Case {
    int from, result, to;
  };
  const Case cases[] = {{0, -1, 0}, {1, -1, 1}, {2, 0, 4}, {3, -1, 3}, {4, -1, 4},
                        {5, -1, 5}, {6, -1, 6}, {7, 0, 5}, {8, -1, 8}};
  for (const Case& c : cases) {
    net->state = c.from;
    net->hostCount = 3;
    EXPECT_EQ(net->GameStart(), c.result) << c.from;
    EXPECT_EQ(net->state, c.to);
    EXPECT_EQ(net->hostCount, c.from == 2 ? 0 : 3);
  }
  // State 6 alone is not enough for GameEnd: it needs this console's index, and without one it
  // fails and leaves the state as it was.
  net->state = 6;  // no member list: no own index
  EXPECT_EQ(net->GameEnd(), -1);
  EXPECT_EQ(net->state, 6);
}

// The receive thread acts on its 1 ms tick: datagrams waiting when it starts are stored in the ring
// at its first tick, not before, all of them and in order; those of another port are dropped.
TEST_F(Lockstep, ReceiveThreadStoresWhatWaitsOnItsTick) {
  std::uint8_t packet[kVnetPacketBytes];
  vnetWriteKeepAlive(packet);
  const std::vector<std::uint8_t> bytes(packet, packet + kVnetPacketBytes);
  vnettest::fakes().listDatagrams = {{vnettest::MacOf(2), kVnetFramePort, bytes},
                                     {vnettest::MacOf(4), kVnetFramePort + 1, bytes},
                                     {vnettest::MacOf(3), kVnetFramePort, bytes}};
  // The count lives in vnetShared, which outlasts the test, so it is put back at the end.
  const int members = vnetShared.memberCount;
  platform::kernel::runConsole([] {
    vnetShared.socket = 1;
    vnetShared.memberCount = 2;
    vnetShared.recvSema = sceKernelCreateSema("recv_sema", 0, 0, 1, nullptr);
    const SceInt64 startUs = sceKernelGetSystemTimeWide();
    const int thread = sceKernelCreateThread("vnetRecv", vnetRecvThread, 20, 0x4000, 0, nullptr);
    sceKernelStartThread(thread, 0, nullptr);
    sceKernelDelayThread(990);
    EXPECT_EQ(vnetShared.ring[0].used, 0) << "stored before the tick";
    // The wait is measured from startUs, not added to the first one, so time spent in the calls
    // between does not shift the check: if 995 us have passed, it waits 15 and looks at 1010.
    sceKernelDelayThread(static_cast<SceUInt>(startUs + 1010 - sceKernelGetSystemTimeWide()));
    // Console 3's datagram lands in entry 1, right after console 2's, so the dropped one leaves no
    // gap.
    for (int i : {0, 1}) {
      EXPECT_EQ(vnetShared.ring[i].used, 1) << i;
      EXPECT_EQ(vnettest::Mac(vnetShared.ring[i].mac, vnetShared.ring[i].mac + 6), vnettest::MacOf(i == 0 ? 2 : 3)) << i;
    }
    EXPECT_EQ(vnetShared.ring[2].used, 0) << "the other port's datagram";
    // The thread ends before its semaphore is deleted, as it may still be using it.
    sceKernelTerminateDeleteThread(thread);
    sceKernelDeleteSema(vnetShared.recvSema);
    vnetShared.recvSema = 0;
    vnetShared.socket = -1;
    return 0;
  }, 64);
  vnetShared.memberCount = members;
}

}  // namespace
