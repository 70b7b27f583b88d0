// The port over the real layer object and the games' small queries on their link record.
#include "engine/net/vnetlink.h"

#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"

namespace {

// Adapts one layer object, held by value, to the port interface, so a game reaches the layer only
// through its link's port pointer and the object lives exactly as long as the port. The free
// functions below query that link and give a neutral answer when it is inactive; vnet_Terminate
// ends the port.
class ObjectPort final : public vnetPort {
 public:
  int Init(const char* group, const char* productCode) override { return net_.Init(group, productCode, 0); }
  int MakeHost(const vnetRoomSettings* room) override { return net_.MakeHost(room); }
  int MakeClient(const char* name) override { return net_.MakeClient(name); }
  void SetWaits(void (*connect)(), void (*list)(), void (*dialog)()) override {
    net_.connectWait = connect;
    net_.frameWait = list;
    net_.dialogFrame = dialog;
  }
  // The first value becomes the layer's keep-alive interval, not a limit on connecting.
  void SetTimeouts(int connectUs, int retries) override {
    net_.keepAliveIntervalUs = connectUs;
    net_.retryCount = retries;
  }
  void SetPlayerMax(int count) override { net_.memberLimit = count; }
  // The layer stores the difference of the two pointers, so the offset must count from the start
  // of net_: offset 64 passes base + 64 and is stored as 64. A full table gives -1.
  int AddSyncBlock(int offset, int size) override {
    const auto* base = reinterpret_cast<const std::uint8_t*>(&net_);
    return net_.AddSyncBlock(base, base + offset, size);
  }
  int AllocBuffers(int size) override { return net_.AllocBuffers(size); }
  void SetMemberRecords(vnetMemberRecord* records, int count) override { net_.SetMemberRecords(records, count); }
  int Update() override { return net_.Update(); }
  int Error() override { return net_.error; }
  int GetMyIndex() override { return net_.GetMyIndex(); }
  int GetMemberCount() override { return net_.GetMemberCount(); }
  // The block stays the layer's property. Null comes back for an index outside the current member
  // count or before AllocBuffers has run.
  std::uint8_t* MemberBlock(int n) override { return net_.GetMemberSlot(n); }
  const vnetMemberName* Members() override { return net_.names; }
  const vnetHostEntry* Rooms(int* count) override {
    *count = net_.hostCount;
    return net_.hosts;
  }
  int SetHelloValueA(std::int32_t value) override { return net_.SetHelloValueA(value); }
  int Kick(const std::uint8_t* mac) override { return net_.Kick(mac); }
  int SelectHost(const std::uint8_t* mac) override { return net_.SelectHost(mac); }
  int CancelJoin() override { return net_.CancelJoin(); }
  int Joined() override { return net_.IsJoined(); }
  int Refused() override { return net_.IsRefused(); }
  int NotAdmitted() override { return net_.decided; }
  int Kicked() override { return net_.kicked; }
  int HasFrameData() override { return net_.HasFrameData(); }
  int GameStart() override { return net_.GameStart(); }
  int GameEnd() override { return net_.GameEnd(); }
  int IsInGame() override { return net_.IsInGame(); }
  int GameReady() override { return net_.sendEnable; }
  // Writes the same field GameReady reads, narrowed to eight bits, so 256 would read back as 0.
  void SetGameReadyWord(int value) override { net_.sendEnable = static_cast<std::uint8_t>(value); }
  void SetResendCountdown(int frames) override { net_.resendCountdown = frames; }
  int Disconnect() override { return net_.Disconnect(); }
  int Term() override { return net_.Term(); }
  int SetHelloValueB(std::int32_t value) override { return net_.SetHelloValueB(value); }
  void SetAutoRefuse(int on) override { net_.autoRefuse = static_cast<std::uint8_t>(on != 0); }
  // CountFrame fails only once consecutive misses exceed the limit: with 90, the 91st missed frame
  // raises the error.
  void SetLinkLimits(int helloUs, int lossFrames) override {
    net_.helloIntervalUs = helloUs;
    net_.lossLimit = lossFrames;
  }
  void ClearMemberData() override { net_.ClearMemberData(); }
  int ExitGameMode() override { return net_.ExitGameMode(); }
  int ShowError(int message) override { return net_.ShowError(message); }
  int ShowErrorCode(int code) override { return net_.ShowErrorCode(code); }

 private:
  vlib::vnet net_;
};

}  // namespace

// The caller owns the port; vnet_Terminate deletes it.
vnetPort* vnetNewObjectPort() { return new ObjectPort; }
vnetPort* (*vnetNewPort)() = vnetNewObjectPort;

// The port test matters after vnet_Terminate, which nulls the port but leaves role and linkUp as
// they were.
bool vnetLinkActive(const vnetLink& link) { return link.role != 0 && link.linkUp != 0 && link.port != nullptr; }

// Thirty consecutive misses still return 1 and the 31st returns 0. An inactive link or a suspended
// system also returns 1 but leaves the count alone, so earlier misses carry over.
int vnet_CheckAlive(vnetLink& link) {
  if (!vnetLinkActive(link) || vlibIsSuspended()) return 1;
  if (link.port->Joined()) {
    link.aliveMisses = 0;
    return 1;
  }
  ++link.aliveMisses;
  return link.aliveMisses <= kAliveMissLimit ? 1 : 0;
}

int vnet_gamestart(vnetLink& link) { return vnetLinkActive(link) ? link.port->GameStart() : 0; }

// Returns the layer's error value, not a mode; 0 also stands for an inactive link.
int vnet_GetGameModeFlag(vnetLink& link) { return vnetLinkActive(link) ? link.port->Error() : 0; }

int vnet_isgamemode(vnetLink& link) { return vnetLinkActive(link) && link.port->IsInGame() ? 1 : 0; }

// An inactive link counts as kicked, unlike the queries above that answer 0.
int vnet_IsKicked(vnetLink& link) { return vnetLinkActive(link) ? link.port->Kicked() : 1; }

int vnet_IsMemberOver(vnetLink& link) { return vnetLinkActive(link) ? link.port->Refused() : 1; }

void vnet_SetGameReady(vnetLink& link, int value) {
  if (!vnetLinkActive(link)) return;
  // The old value must be read before the next line overwrites it. Going from 1 to 0 makes
  // StampFrame hold sending on for ten more calls; a nonzero value cancels that countdown.
  if (link.port->GameReady() == 1) link.port->SetResendCountdown(value != 0 ? 0 : 10);
  link.port->SetGameReadyWord(value);
}

void vnet_SlotClear(vnetLink& link, int player) {
  if (player < 0 || player >= kVnetGameModeMembers) return;
  link.slots[player] = {};
}

// Call repeatedly until it returns 1: while Disconnect has not finished it returns 0 and keeps the
// port. Once the port is gone, further calls return 1 at once.
int vnet_Terminate(vnetLink& link) {
  if (link.port == nullptr) return 1;
  link.inPlay = 0;
  if (link.port->Disconnect() != 1) return 0;
  vlibLog(1, __FILE__, __LINE__, __func__, "IsTerminateReady true 正常Terminate\n");
  link.port->Term();
  delete link.port;
  link.port = nullptr;
  return 1;
}

// Member n maps to entry n - 1 of the copy, so n = 1 kicks the address in entry 0.
int vnet_WriteInfo(vnetLink& link, int n) {
  if (!vnetLinkActive(link) || n < 1 || n > kVnetMaxMembers) return -1;
  return link.port->Kick(link.memberCopy[n - 1].mac);
}

int vnet_CancelJoin(vnetLink& link) { return vnetLinkActive(link) ? link.port->CancelJoin() : -1; }
