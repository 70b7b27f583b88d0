// What the battle asks of the computer players. Their brains are built later; until they install
// their hooks a computer slot's pad word is 0 and a disease change tells nobody.
#pragma once

#include <cstdint>

struct BtlNpcHooks {
  std::uint16_t (*getPad)(int slot);      // the battle pad word of this frame
  void (*setParam)(int slot, int disease);  // the slot's disease changed
  // The pressure blocks threaten a new line: a column (col, 0) or a row (0, row), in cells.
  void (*notifyPb)(int col, int row);
};

// Installs the computer players' hooks; null restores the defaults.
void BtlNpcSetHooks(const BtlNpcHooks* hooks);

std::uint16_t BtlNpcGetPad(int slot);
void BtlNpcSetParam(int slot, int disease);
void BtlNpcNotifyPb(int col, int row);
