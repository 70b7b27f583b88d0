// One console in process that starts and ends the ad-hoc stack twice, as a player who plays a net
// game, goes back to the menus and opens another: the second session meets nothing of the first.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/scheduler.h"
#include "platform/net/net.h"
#include "platform/net/tests/free_ports.h"

namespace {

bool StartStack() {
  SceNetAdhocctlAdhocId id{};
  std::memcpy(id.productId, "QRTZ40029", 9);
  return sceNetInit(0x20000, 30, 4096, 30, 4096) == 0 && sceNetAdhocInit() == 0 && sceNetAdhocctlInit(8192, 30, &id) == 0;
}

void EndStack() {
  sceNetAdhocctlTerm();
  sceNetAdhocTerm();
  sceNetTerm();
}

// The master and replicas point into the game's buffers, which a game frees after its session;
// the next session creates its own.
TEST(Session, TheGameModeBuffersEndWithTheControl) {
  const int base = net_test::FreePortBase({0}, 1);
  ASSERT_GE(base, 0);
  setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  platform::kernel::runConsole(
      [] {
        const std::uint8_t partner[6] = {0x02, 0, 0x7F, 0, 0, 2};
        static std::uint8_t master[2][16], replica[2][16];
        int firstReplica = -1;
        for (int session = 0; session < 2; ++session) {
          if (!StartStack()) {
            ADD_FAILURE() << "session " << session << ": the stack did not start";
            return 0;
          }
          EXPECT_EQ(sceNetAdhocGameModeCreateMaster(master[session], sizeof master[session]), 0) << "session " << session;
          const int id = sceNetAdhocGameModeCreateReplica(partner, replica[session], sizeof replica[session]);
          EXPECT_GT(id, 0) << "session " << session;
          if (session == 1) {
            SceNetAdhocGameModeBufferStat stat{sizeof stat, 0, 0};
            EXPECT_LT(sceNetAdhocGameModeUpdateReplica(firstReplica, &stat), 0) << "the first session's replica is gone";
          }
          firstReplica = id;
          EndStack();  // without deleting the master and the replica, as a game that ends its link does
        }
        return 0;
      },
      32);
}

}  // namespace
