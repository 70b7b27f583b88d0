// One seat of the mahjong table: its tiles, its per-hand state and its decision thread. The
// round flow writes a request, starts the thread and polls it; the seat kind decides how the
// decision word is produced. The tile queries answer the round flow and the call menu.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "table/engine/app/j_thread.h"
#include "table/engine/draw/charactor.h"
#include "table/engine/text/labels.h"
#include "table/mahjong/hai_list.h"
#include "table/mahjong/hand_analyzer.h"
#include "table/mahjong/hand_result.h"

struct tg_jyantaku;
struct SeatTiles;

struct SeatRequest {
  int32_t command = 0;
  int32_t operand1 = 0;
  int32_t operand2 = 0;
};

// Requests of the round flow and the bits of a decision word.
enum SeatCommand { kRequestTurn = 2, kRequestNotice = 3, kRequestGameStart = 4, kRequestHandStart = 5 };
enum DecisionBits : int32_t {
  kDecideDiscard = 0x100, kDecideRiichi = 0x200, kDecideKan = 0x400, kDecideTsumo = 0x800,
  kDecideAbortiveDraw = 0x1000, kDecidePon = 0x2000, kDecideChiLow = 0x4000, kDecideChiHigh = 0x8000,
  kDecideChiMiddle = 0x10000, kDecideRon = 0x80000
};

class Player : public J_Thread {
 public:
  static constexpr int kStackBytes = 0x40000;
  static constexpr int kPriority = 64;
  static constexpr SceUInt kStartPause = 5000;  // µs the starter sleeps so that the seat can run

  Player(tg_jyantaku* table, int creationIndex);
  ~Player() override;

  void ThreadProc() override { Run(); }
  virtual void Run();
  // Creates the seat's thread (kinds with a plug-in create the plug-in first).
  virtual int Create();
  // The thread has finished (its end is then awaited) and the last request was `command`.
  virtual bool IsFinished(int command);
  virtual void Reset();
  virtual const fontTexture* GetNameLabel() const { return nameLabel_; }
  virtual int Decide(int command, int operand1, int operand2);
  // The table service on behalf of this seat; plug-ins see the table only through it.
  virtual int Service(int command, int argument = 0, const SeatTiles* record = nullptr, void* out = nullptr);

  // Protocol.
  int StartDecision(const SeatRequest& request);
  int RequestTurn(int tile) { return StartDecision({kRequestTurn, tile, 0}); }
  int GetAction() const { return decision_; }
  void SetAction(int word) { decision_ = word; }
  const SeatRequest& GetRequest() const { return request_; }
  bool Query2() { return IsFinished(kRequestTurn); }
  bool ChoseDiscard() const { return OwnBit(kDecideDiscard); }
  bool ChoseRiichi() const { return OwnBit(kDecideRiichi); }
  bool ChoseOwnKan() const { return OwnBit(kDecideKan); }
  bool ChoseTsumo() const { return OwnBit(kDecideTsumo); }
  bool ChoseAbortiveDraw() const { return OwnBit(kDecideAbortiveDraw); }
  bool ChosePon() const { return Answered() && (decision_ & kDecidePon); }
  bool ChoseChi() const { return Answered() && (decision_ & (kDecideChiLow | kDecideChiHigh | kDecideChiMiddle)); }
  bool ChoseKan() const { return Answered() && decision_ == kDecideKan; }
  bool ChoseRon() const { return Answered() && decision_ == kDecideRon; }
  int GetDiscardIndex() const;
  int GetDecisionTile() const { return decision_ == -1 ? -1 : decision_ & 0xff; }

  // Queries on the seat's tiles.
  bool CanPon(int tile) const { return CountKind(tile) >= 2; }
  bool CanKan(int tile) const { return CountKind(tile) == 3; }
  bool CanChi(int tile) const { return CanChiLow(tile) || CanChiHigh(tile) || CanChiMiddle(tile); }
  bool CanChiLow(int tile) const;
  bool CanChiHigh(int tile) const;
  bool CanChiMiddle(int tile) const;
  bool HasPonOf(int tile) const;
  bool HoldsFour(int tile) const { return CountKind(tile) == 4; }
  bool IsWaitingOn(int tile) const;
  bool DrawnTileWins() const;
  void UpdateWaits();
  // The wait list of the hand as it stands with its melds (between a discard and the next draw).
  void RefreshWaits() { GetWaits(waits_); }
  bool GetWaits(std::vector<int32_t>& out);
  bool IsReady(bool check);
  bool CanDeclareRiichi() const;
  bool IsSpecialHand();
  bool DiscardedKindOf(const std::vector<int32_t>& kinds) const;
  bool HasLiveWait(const std::vector<int32_t>& kinds);
  bool GetDiscardChoices(std::vector<int32_t>& out);
  bool KanKeepsWaits(int kind);
  void BuildKanChoices();
  bool EvaluateByTable() const;
  HaiEntry GetLastDiscard() const;

  // The portrait is optional: a seat without one draws no picture but plays alike.
  void SetCharacter(const Package* pictures, const fontTexture* nameLabel, int character, uint32_t colour);
  int GetCharacter() const { return character_; }
  uint32_t GetSeatColour() const { return seatColour_; }
  const TCharactor* GetPortrait() const { return portrait_; }
  TCharactor* GetPortrait() { return portrait_; }
  // The portrait's mood: 0 neutral, 1 pleased, 2 dismayed, 3 on turn; nothing without a portrait.
  void FacePortrait(int direction);
  const fontTexture* GetCharacterLabel() const { return nameLabel_; }
  int GetSeat() const { return seat_; }
  void SetSeat(int seat) { seat_ = seat; }
  int GetViewPosition() const { return view_; }
  void SetViewPosition(int view) { view_ = view; }
  bool HasDrawn() const { return hasDrawn_; }
  void SetDrawn(bool on) { hasDrawn_ = on; }
  void SetPassedWin(bool on) { passedWin_ = on; }
  tg_jyantaku* GetTable() const { return table_; }
  int GetCreationIndex() const { return creationIndex_; }
  const std::vector<int32_t>& Waits() const { return waits_; }
  const std::vector<std::pair<int32_t, int32_t>>& KanChoices() const { return kanChoices_; }
  // The analyser of the seat's own tiles (the service's win test works in it, on this thread).
  WinSituation& Situation() { return situation_; }

  uint8_t dealer = 0;
  int32_t score = 0;
  uint8_t riichi = 0, riichi2 = 0, doubleRiichi = 0, turnFlag = 0;
  std::vector<int32_t> discardsAfterRiichi;  // tiles, at most 6
  TehaiList hand;
  SutehaiList discards;
  tgNakiList melds;
  int32_t drawnTile = -1;
  int32_t adhocNumber = -1;  // the game-mode block that speaks for this seat; -1 in single play
  int32_t dealerStreak = 0;  // the seat's wins in a row as dealer; the eighth makes a yakuman

 protected:
  // Waits for a decision in progress to end: a derived seat calls it before its plug-in goes.
  void AwaitDecision();

 private:
  bool OwnBit(int bit) const { return decision_ >= 0 && (decision_ & bit); }
  bool Answered() const { return decision_ >= 0 && request_.command == kRequestNotice; }
  int CountKind(int tile) const;
  bool HandHolds(int kind) const { return CountKind(kind) > 0; }
  // Loads the melds (when asked) and the hand tiles except `skip` into the analyser and finds the
  // completing kinds; returns whether the hand waits.
  bool Analyse(bool withMelds, int count, int skip, std::vector<int32_t>* kinds);

  tg_jyantaku* table_;
  int creationIndex_;
  SeatRequest request_;
  std::atomic<int32_t> decision_{0};
  std::vector<int32_t> waits_;
  std::vector<std::pair<int32_t, int32_t>> kanChoices_;
  WinSituation situation_;
  uint8_t hasDrawn_ = 0, passedWin_ = 0;
  TCharactor* portrait_ = nullptr;  // owned
  const fontTexture* nameLabel_ = nullptr;
  int character_ = 0;
  uint32_t seatColour_ = 0xFFFFFFFF;
  int seat_ = 0;
  int view_ = 0;
};
