// The room's member blocks as the versus series reads them, and the wager settlement after the
// ante battle: every console runs it on the same blocks and changes only its own game data.
#pragma once

#include <cstdint>

constexpr int kNetMembersMax = 5;
// Bytes of a member block that the series and the settlement read: 3 the versus stage (member 0),
// 22..24 the staked part kinds (-1 none), 25 the ante draw (member 0), 26..30 the characters of
// battles 0..4.
constexpr int kNetBlockStage = 3;
constexpr int kNetBlockStake = 22;
constexpr int kNetBlockStakes = 3;
constexpr int kNetBlockDraw = 25;
constexpr int kNetBlockLineup = 26;
constexpr int kNetBlockLineupBytes = 5;
constexpr int kNetBlockBytes = 31;  // bytes read of a block

// The room's members: each one's published block (null while absent), their count and the local
// member's index.
struct NetMembers {
  const std::uint8_t* block[kNetMembersMax] = {};
  int count = 0;
  int mine = 0;
};

// The byte of member `member`'s block as a signed value; false when the member or its block is
// absent.
bool NetMemberByte(const NetMembers& members, int member, int byte, int& value);

// The winner of the last battle: the last slot 0..4 with its winner bit; -1 none.
int BattleLastWinner();

// Settles the wager of the ante battle whose winner bits are in the setup record. Member counts
// outside 2..5, a draw outside 0..count and a staked kind outside 0..15 (other than -1) are
// refused and logged.
void AnteExec(const NetMembers& members);
