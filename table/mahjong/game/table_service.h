// The table as a computer seat's plug-in sees it: numbered commands that copy a seat's tiles into
// a plain record, count visible tiles, list the dora, report scores and the wall, and evaluate
// a hand on the plug-in's behalf. The round flow uses the same win test.
#pragma once

#include <cstdint>

class HandResult;
class Player;
struct tg_jyantaku;

// A seat's tiles as 91 words (tile codes without the face-up bit).
struct SeatTiles {
  static constexpr int kHand = 0, kHandCount = 14, kChi = 15, kChiCount = 19, kPon = 20, kPonCount = 24,
                       kOpenKan = 25, kOpenKanCount = 29, kConcealedKan = 30, kConcealedKanCount = 34,
                       kChiCalled = 35, kChiOwn1 = 39, kChiOwn2 = 43, kPonTiles = 47, kOpenKanTiles = 59,
                       kConcealedKanTiles = 75, kWords = 91;
  int32_t w[kWords] = {};
};

// The dora kind an indicator of `kind` points at.
int DoraOf(int kind);

// Answers command `command` for the asking seat (Part of the plug-in protocol): record and out
// as each command reads them; -1 for an unknown command.
int TableService(tg_jyantaku& table, Player& asking, int command, int argument, const SeatTiles* record, void* out);
// The seat's own tiles won with `winTile` (on its own draw when it is on turn): the payment in
// points, 0 when the hand does not win; `result` keeps the evaluation for the win record.
int EvaluateSeatWin(tg_jyantaku& table, Player& seat, int winTile, HandResult& result);
// Nagashi mangan for the seat at an exhaustive draw (its discards are the caller's to check): the
// payment in points of a self-drawn win, 0 when it is not paid.
int EvaluateNagashi(tg_jyantaku& table, Player& seat, HandResult& result);
// 1 when the seat, before any call of the hand and its own first discard, holds thirteen or
// fourteen tiles of which no two of a suit lie closer than three, with exactly one pair.
int ThirteenUnconnected(const tg_jyantaku& table, const Player& seat);
