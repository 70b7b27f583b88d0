// The game-mode exchange: set-up from the platform's member list, the lost mask and when a member
// is marked lost.
#include "table/engine/net/adhoc_game_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/engine/net/tests/fakes.h"

namespace {

using namespace adhoctest;

constexpr uint32_t kTimeout = 2000000;  // µs
// 59 frames make 1968653 µs, still within kTimeout; the 60th brings 2002020 µs and passes it.
constexpr int kFrameUs = 33367;         // µs, one frame at 29.97 a second

class GameSync : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFakes();
    fakes().gameMembers = {MacOf(1), MacOf(2), MacOf(3)};
    // Replica ids are 100 plus the console number, so 200 entries cover the consoles used here and
    // a test can set a flag by id.
    fakes().updatedFlags.assign(200, 0);
  }
};

// Replica id of a console's replica (the fakes' numbering).
int ReplicaOf(int console) { return 100 + console; }

TEST_F(GameSync, SetupCreatesTheMasterAndOneReplicaPerOtherMember) {
  InConsole([] {
    AdhocGameSync sync;
    EXPECT_EQ(sync.GetOwnIndex(), -1);
    sync.UpdateMaster();
    sync.Sync();
    EXPECT_TRUE(TakeCalls().empty()) << "nothing to push before a set-up";
    ASSERT_EQ(sync.Setup(MacOf(2).data(), 6, kTimeout), 1);
    // Buffers are made in member order, with the master at this console's own place between
    // replicas 1 and 3. Their size is 8 for 6 data bytes, as the 2-byte lost mask goes in front.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"deleteMaster", "replica 1 8", "master 8", "replica 3 8"}));
    EXPECT_EQ(sync.GetOwnIndex(), 1);
    ASSERT_EQ(sync.GetMemberCount(), 3);
    // The own entry has a master and no replica, hence the id -1.
    EXPECT_EQ(sync.GetMember(1)->replicaId, -1);
    EXPECT_EQ(sync.GetMember(2)->replicaId, ReplicaOf(3));
    EXPECT_EQ(sync.GetMember(3), nullptr);
    EXPECT_EQ(sync.GetMember(-1), nullptr);
    sync.Sync();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"updateMaster"});
    // One Sync pushes the master once and pulls the replicas of members 0 and 2.
    EXPECT_EQ(fakes().replicaUpdates, 2);
    // A second set-up deletes the first one's buffers.
    fakes().gameMembers = {MacOf(1), MacOf(2)};
    ASSERT_EQ(sync.Setup(MacOf(2).data(), 6, kTimeout), 1);
    // The old replicas are deleted before new ones are made. 102 is missing because console 2 is
    // this console.
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"deleteMaster", "deleteReplica 101", "deleteReplica 103", "replica 1 8", "master 8"}));
  });
}

TEST_F(GameSync, FailedSetupKeepsTheMembersMadeSoFar) {
  InConsole([] {
    AdhocGameSync sync;
    fakes().failReplicaOf = 3;
    fakes().gameMembers.push_back(MacOf(4));
    EXPECT_EQ(sync.Setup(MacOf(1).data(), 4, kTimeout), 0);
    // Console 3 fails as third of four, so the own entry and console 2 remain and console 4 is not
    // added.
    EXPECT_EQ(sync.GetMemberCount(), 2);
    fakes().gameInfoFails = true;
    EXPECT_EQ(sync.Setup(MacOf(1).data(), 4, kTimeout), 0);
    // Without a member list the entries of the earlier attempt are gone too.
    EXPECT_EQ(sync.GetMemberCount(), 0);
  });
}

TEST_F(GameSync, MemberIsMarkedAfterTheTimeOutOfRegularUpdatesAndStaysMarked) {
  InConsole([] {
    AdhocGameSync sync;
    ASSERT_EQ(sync.Setup(MacOf(1).data(), 4, kTimeout), 1);
    EXPECT_EQ(sync.UpdateReplica(0), 0) << "the own index";
    EXPECT_EQ(fakes().replicaUpdates, 0) << "the own index is not even pulled";
    fakes().updatedFlags[size_t(ReplicaOf(2))] = 1;
    EXPECT_EQ(sync.UpdateReplica(1), 1);
    fakes().updatedFlags[size_t(ReplicaOf(2))] = 0;
    int frames = 0;
    // Bit i of the mask stands for member i, so member 1 shows as 2. The limit of 200 ends the
    // loop if the mark does not come.
    while (!(sync.GetMember(0)->LostMask() & 2) && frames < 200) {
      fakes().tick += kFrameUs;
      EXPECT_EQ(sync.UpdateReplica(1), 0);
      ++frames;
    }
    // More than 2 s of frames without news: 60 frames are 2.002 s.
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(sync.GetMember(0)->LostMask(), 2);
    EXPECT_EQ(sync.GetMember(0)->buffer[0], 2) << "the mask is the master's first bytes";
    fakes().updatedFlags[size_t(ReplicaOf(2))] = 1;
    fakes().tick += kFrameUs;
    EXPECT_EQ(sync.UpdateReplica(1), 1);
    EXPECT_EQ(sync.GetMember(0)->LostMask(), 2) << "bits are only ever added";
  });
}

TEST_F(GameSync, FirstUpdateAndLongPausesMarkNobody) {
  InConsole([] {
    AdhocGameSync sync;
    ASSERT_EQ(sync.Setup(MacOf(1).data(), 4, kTimeout), 1);
    fakes().tick = 50000000;
    EXPECT_EQ(sync.UpdateReplica(2), 0);  // first update: no previous call
    fakes().tick += 5000000;              // the game stopped calling for 5 s
    // A gap as long as the time-out or longer between two calls is put down to this console and
    // not held against the member.
    EXPECT_EQ(sync.UpdateReplica(2), 0);
    EXPECT_EQ(sync.GetMember(0)->LostMask(), 0);
    // A gap of 1999999 µs still counts as regular calling. The silence is measured from further
    // back, so it is now far over 2 s and bit 2, value 4, is set.
    fakes().tick += kTimeout - 1;         // a pause just short of the time-out
    sync.UpdateReplica(2);
    EXPECT_EQ(sync.GetMember(0)->LostMask(), 4) << "7 s without news in regular enough calls";
  });
}

TEST_F(GameSync, ClientGivenUpByTheHostHearsNothingFromIt) {
  InConsole([] {
    AdhocGameSync sync;
    ASSERT_EQ(sync.Setup(MacOf(3).data(), 4, kTimeout), 1);
    fakes().updatedFlags[size_t(ReplicaOf(1))] = 1;
    EXPECT_EQ(sync.UpdateReplica(0), 1);
    // Console 3 has index 2, so this sets the host's bit for this very console. The next pull of
    // member 0 gives 0 although its updated flag is still 1.
    sync.GetMember(0)->MarkLost(2);  // what the host's replica says about this console
    EXPECT_EQ(sync.UpdateReplica(0), 0);
    EXPECT_EQ(sync.UpdateReplica(1), 0) << "member 1's replica still works";
  });
}

}  // namespace
