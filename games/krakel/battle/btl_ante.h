// The ante battle of network versus (game type 36): after a series with wagers the winner's
// revenant runs a scripted lap of the border and throws one bomb from the throw position that the
// host's ante value picked; what lies next to that position is the prize. Every console runs the
// same script on the same blocks.
#pragma once

#include <cstdint>
#include <vector>

struct BtlMenuRegion;

constexpr int kAnteMembersMin = 2, kAnteMembersMax = 5;

struct BtlAnteCell {
  int col, row;
};

// The items of the ante field for a member count: one custom part per loser, the network item
// (kind 10) and the skull (kind 9); null for a count outside 2..5.
struct BtlAnteItems {
  BtlAnteCell parts[kAnteMembersMax - 1];
  BtlAnteCell network, skull;
};
const BtlAnteItems* BtlAnteItemsOf(int members);

// Throw position t (0..members) for a member count: 0..n-2 next to the losers' parts, n-1 next
// to the network item, n next to the skull. False for a count or a value out of range.
bool BtlAnteThrowPos(int members, int t, BtlAnteCell* out);

// What the throw wins: code 2 a loser's part (member: that loser's slot + 1), code 1 the
// network item (member 0), code 0 the skull (member: the winner's slot + 1). `losers` holds the
// losers' slots + 1 in slot order.
struct BtlAntePrize {
  int code, member;
};
BtlAntePrize BtlAnteGetPrize(int members, int t, int winnerSlot, const int* losers);

// The pad word the script gives the winner's revenant this frame, its step `s` moved on:
// 0 left with cross round the border to (7, 10), 1 left to the throw position, 2 circle, then
// nothing while s counts the frames to the end.
std::uint16_t BtlAnteScriptPad(int& s, int revenantKind, BtlAnteCell throwAt);
constexpr int kAnteResultStep = 300;  // s: the panel shows the prize
constexpr int kAnteEndStep = 420;     // s: the play ends after it

// The ante panel: a countdown while the winner may still stop the wait, the prize at the end.
struct BtlAntePanel {
  int mode;        // 0 countdown, 1 nothing, 2 the prize
  int blink;       // the symbol's picture, flipped every 30 frames
  int blinkCount;  // frames
  int result;      // the prize code 0..2
  int resultDigit;  // the prize member, drawn when above 0
};
BtlAntePanel& BtlAntePanelGet();
void BtlAntePanelCreate();
// The blink; 0 on a frame where circle is pressed (the wait may stop), else 1.
int BtlAntePanelUpdate(std::uint16_t pressed);
// Queues the panel's sprites; `seconds` left of the countdown.
void BtlAntePanelDraw(int seconds);
void BtlAntePanelDestroy();
// Picture regions the panel cuts from "menu_p08" (sheet 3), for the writer of the picture.
std::vector<BtlMenuRegion> BtlAnteRegions();

// The ante battle's loop: 0, or -1 on a network failure or a refused ante value.
int btl_AntiLoop();
