// The wager settlement.
#include "games/krakel/menu/kra_menuante.h"

#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "platform/kernel/log.h"

namespace {

// A staked kind; the blocks come from other consoles, so anything but -1 or a kind is refused.
bool StakeOf(const NetMembers& members, int member, int n, int& kind) {
  // An unreadable byte and the -1 of an empty stake both end here without a log line; only a value
  // outside the kinds is logged below.
  if (!NetMemberByte(members, member, kNetBlockStake + n, kind) || kind == -1) return false;
  if (kind >= 0 && kind < kGameDataPartKinds) return true;
  platform::logf("krakel: ante kind %d of member %d refused", kind, member);
  return false;
}

// One part of the kind leaves the local game data: from the stock, else the first hero's slot
// wearing one.
void GiveUpPart(int kind) {
  // The stock goes first, so a worn part is taken off a hero only when no spare of that kind is
  // left.
  if (GameDataGetPartsStock(kind) > 0) return GameDataSubCustomParts(kind);
  for (int hero = 0; hero < kGameDataHeroes; ++hero)
    for (int slot = 0; slot < kGameDataSlots; ++slot) {
      const int id = GameDataGetCustomSlot(hero, slot);
      if (id != 0 && GameDataGetPartsKind(id) == kind) return GameDataClearCustomSlot(hero, id);
    }
}

// The local member gives up what he staked.
void GiveUpStake(const NetMembers& members) {
  // Each stake is settled on its own, so a kind staked twice asks for two parts.
  for (int n = 0; n < kNetBlockStakes; ++n) {
    int kind = 0;
    if (StakeOf(members, members.mine, n, kind)) GiveUpPart(kind);
  }
}

void AnteExecAllLost(const NetMembers& members) { GiveUpStake(members); }

void AnteExecLost(const NetMembers& members, int winner) {
  if (members.mine == winner) GiveUpStake(members);
}

void AnteExecOneGet(const NetMembers& members, int draw, int winner) {
  // The draw is at most count - 2 here, so draw + 1 still names a member: with two members, draw 0
  // and winner 0 give loser 1.
  const int loser = draw == winner ? draw + 1 : draw;
  if (members.mine == loser) return GiveUpStake(members);
  if (members.mine != winner) return;
  for (int n = 0; n < kNetBlockStakes; ++n) {
    int kind = 0;
    // The winner reads the loser's block, not his own, and gains the same kinds the loser's
    // console gives up.
    if (StakeOf(members, loser, n, kind)) GameDataAddCustomParts(kind);
  }
}

}  // namespace

bool NetMemberByte(const NetMembers& members, int member, int byte, int& value) {
  if (member < 0 || member >= members.count || member >= kNetMembersMax || !members.block[member] || byte < 0 ||
      byte >= kNetBlockBytes)
    return false;
  // The sign matters: a raw 0xFF must come out as -1, the mark for no stake.
  value = std::int8_t(members.block[member][byte]);
  return true;
}

int BattleLastWinner() {
  int winner = -1;
  for (int slot = 0; slot < kBtlResultSlots; ++slot)
    if (BtlSetupIsWinner(slot)) winner = slot;
  return winner;
}

void AnteExec(const NetMembers& members) {
  const int m = members.count;
  if (m < 2 || m > kNetMembersMax) return;
  int draw = 0;
  // A failed read leaves the draw at 0, so the log then shows 0.
  if (!NetMemberByte(members, 0, kNetBlockDraw, draw) || draw < 0 || draw > m) {
    platform::logf("krakel: ante draw %d of %d members refused", draw, m);
    return;
  }
  const int winner = BattleLastWinner();
  // With three members, draws 0 and 1 pick one loser, 2 costs everyone their stakes and 3 costs
  // only the winner his.
  if (draw == m - 1) AnteExecAllLost(members);
  else if (draw == m) AnteExecLost(members, winner);
  else AnteExecOneGet(members, draw, winner);
}
