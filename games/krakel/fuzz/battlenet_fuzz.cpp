// Peers' member blocks as the battle's hand-shakes read them: any member count (up to six, one
// more than a room may hold), any own index and any block bytes, changed again at every update,
// through one start and each hand-shake (the ante battle's start among them). The partner's link fails every few updates, so every
// wait ends after a pass or two.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/btl_ante.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "platform/kernel/scheduler.h"

fwnettest::FakePort* fwnettest::FakePort::last = nullptr;

namespace {

constexpr int kFailEvery = 3;  // updates between the partner's link failures

const std::uint8_t* gData = nullptr;
std::size_t gSize = 0, gAt = 0;

std::uint8_t Next() { return gAt < gSize ? gData[gAt++] : 0; }

class FuzzPort : public fwnettest::FakePort {
 public:
  FuzzPort() {
    memberCount = 1 + Next() % 6;
    myIndex = Next() % 6;
    inGame = Next() & 1;
    for (auto& block : five)
      for (std::uint8_t& b : block) b = Next();
  }
  std::uint8_t* MemberBlock(int n) override { return n >= 0 && n < memberCount && n < 5 ? five[n] : nullptr; }
  int Update() override {
    ++updates;
    error = updates % kFailEvery == 0;
    const std::uint8_t at = Next();
    five[at % 5][at / 5 % 32] = Next();
    frameData = Next() & 1;
    return 0;
  }
  std::uint8_t five[5][32] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gData = data;
  gSize = size;
  gAt = 0;
  vnetNewPort = [] { return static_cast<vnetPort*>(new FuzzPort); };
  platform::kernel::runConsole([] {
    InitializeGameData();
    BtlSetupAlloc();
    BtlSetupReset();
    for (int slot = 0; slot < 5; ++slot) BtlSetupSetChara(slot, Next() % 10);
    vnet_Initialize(Next() & 1, 0);
    BtlNetEnterGame(2);
    for (int (*step)() : {BattleNetSetRand, BattleNetSetCustom, BtlNetIntro, ChangeGameMode, Battle_NetLoop,
                          BattleNetSetflag})
      step();
    // The ante battle's start hand-shake, and its throw position from member 0's ante value.
    BtlNetAwaitAll([] { return int(kNetStateAnteDone); }, kNetStateAnteDone, [] {});
    BtlAnteCell at{};
    if (const std::uint8_t* first = NetPeerBlock(0)) BtlAnteThrowPos(NetGetMemberCount(), first[NetSyncBlock::kAnte], &at);
    NetTerminate();
    BtlSetupFree();
    return 0;
  });
  return 0;
}
