// What the battle asks of the computer players, through hooks their library installs (the
// battle is built before them). Until they install theirs a computer slot's pad word is 0 and
// nobody is told of disease changes, pressure blocks or action states.
#pragma once

#include <cstdint>

struct BtlNpcHooks {
  std::uint16_t (*getPad)(int slot);      // the battle pad word of this frame
  void (*setParam)(int slot, int disease);  // the slot's disease changed or it took an item
  // The pressure blocks threaten a new line: a column (col, 0) or a row (0, row), in cells.
  void (*notifyPb)(int col, int row);
  // A character let into the battle afterwards takes the slot: its computer player starts afresh
  // and waits `startDelay` frames before it moves.
  void (*restart)(int slot, int startDelay);
};

// Installs the computer players' hooks; null restores the defaults.
void BtlNpcSetHooks(const BtlNpcHooks* hooks);
// The hook told that a slot's character entered action state `act`; null tells nobody.
void BtlNpcSetActHook(void (*notifyAct)(int slot, int act));

std::uint16_t BtlNpcGetPad(int slot);
void BtlNpcSetParam(int slot, int disease);
void BtlNpcNotifyPb(int col, int row);
void BtlNpcRestart(int slot, int startDelay);  // frames
void BtlNpcNotifyAct(int slot, int act);
