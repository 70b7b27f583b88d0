// The computer players' hooks as the battle calls them.
#include "games/krakel/battle/btl_npc.h"

namespace {

// Forwards the battle's calls about computer players to a replaceable table of functions. The
// table starts with entries that do nothing, and installing hooks fills its gaps from the same
// entries, so its forwarders call without a null check. The action-state hook is stored apart:
// replacing the table leaves it installed.
const BtlNpcHooks kIdle = {
    [](int) -> std::uint16_t { return 0; },
    [](int, int) {},
    [](int, int) {},
    [](int, int) {},
};

BtlNpcHooks gHooks = kIdle;
void (*gNotifyAct)(int slot, int act) = nullptr;

}  // namespace

void BtlNpcSetHooks(const BtlNpcHooks* hooks) {
  gHooks = hooks ? *hooks : kIdle;
  if (!gHooks.getPad) gHooks.getPad = kIdle.getPad;
  if (!gHooks.setParam) gHooks.setParam = kIdle.setParam;
  if (!gHooks.notifyPb) gHooks.notifyPb = kIdle.notifyPb;
  if (!gHooks.restart) gHooks.restart = kIdle.restart;
}
std::uint16_t BtlNpcGetPad(int slot) { return gHooks.getPad(slot); }
void BtlNpcSetParam(int slot, int disease) { gHooks.setParam(slot, disease); }
void BtlNpcNotifyPb(int col, int row) { gHooks.notifyPb(col, row); }
void BtlNpcRestart(int slot, int startDelay) { gHooks.restart(slot, startDelay); }
void BtlNpcSetActHook(void (*notifyAct)(int slot, int act)) { gNotifyAct = notifyAct; }
void BtlNpcNotifyAct(int slot, int act) {
  if (gNotifyAct) gNotifyAct(slot, act);
}
