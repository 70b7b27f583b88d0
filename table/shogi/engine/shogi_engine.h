// The game record the match owns: current and start positions, players, the move history with
// the position keys, and the turn fields the match drives.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "table/shogi/engine/shogi_position.h"

namespace shogi {

constexpr int kHistoryCapacity = 601;

struct ShogiEngine {
  ShogiPosition position;
  int playerKind[2] = {0, 1};
  std::string playerName[2];
  int level[2] = {7, 7};
  int randomise = 1;
  int book = 0;
  int bookToRoot = 0;
  int ponder = 0;
  int matchField = 0;
  std::string strategyName[2];
  int playerNumber[2] = {1, 1};
  int turnResult = 0;
  uint8_t engineFirst = 0;
  int turnState = 10;
  int winner = -1;
  uint8_t hintFlag = 0;
  int hintLevel = 10;
  int engineClock[2] = {0, 0};
  ShogiPosition startPosition;
  ShogiMove history[kHistoryCapacity];
  int historyCount = 0;
  int moveNumber = 0;
  int keyCount = 0;
  int setupCode = 0;
  int savedClock[2] = {0, 0};
  std::string comments[kHistoryCapacity + 1];
  PositionKey startKey{};
  PositionKey keys[kHistoryCapacity + 1]{};
  ShogiMove resultMove;
  int matchWords[2] = {0, 0};

  ShogiEngine();
  virtual ~ShogiEngine() = default;
  virtual int Ready() { return 1; }

  void SetupStart(int index);
  void SetupPosition(int index, const ShogiPosition* given);
  void SetupHandicap(int code0, int code1);
  int SetupFromText(std::string_view text);
  void LoadDiagram(std::string_view text);
  void CopyFrom(const ShogiPosition& given);
  void PushMove(const ShogiMove& m, const ShogiPosition& after, const std::string& comment);
  void RestoreTo(int n);
  void PrepareTurn();
  void SetTurnStateForMover();
  int MoverKind() const { return playerKind[position.sideToMove]; }
  int WaiterKind() const { return playerKind[1 - position.sideToMove]; }
  void SwapSides();
  const ShogiMove* FindRepetitionMove(const ShogiPosition& p) const;
  void CommentText(std::string& out) const { out.clear(); }

  // A move that comes from outside (a save or a peer) as the generated legal move it names, or
  // false when the position has no such legal move.
  static bool ToLegalMove(ShogiPosition& p, const ShogiMove& outside, ShogiMove& legal);

 private:
  void BeginSetup(int code, bool byCodes);
  void ClearHistory();
};

}  // namespace shogi
