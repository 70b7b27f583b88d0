// The four seats in table order: numbering, view positions, the event notice to every seat and
// the finished test over all of them.
#pragma once

#include <cstdint>
#include <vector>

class Player;
class HumanPlayer;
class HaiDrawList;

class PlayerList {
 public:
  static constexpr int kSeats = 4;
  // Event types of a notice.
  enum Event {
    kDiscard, kRiichiDiscard, kPon, kChiLow, kChiHigh, kChiMiddle, kAddedKan, kOpenKan, kConcealedKan,
    kRon, kTsumo, kAbortiveDraw
  };

  virtual ~PlayerList() = default;

  // The seat's index, which also becomes its seat number; -1 (not added) when four are present.
  int Add(Player* seat);
  // Null while the list holds no seat at that place.
  Player* GetPlayer(int i) const {
    const int k = (i % kSeats + kSeats) % kSeats;
    return k < GetCount() ? seats_[k] : nullptr;
  }
  Player* GetPlayerAt(int i) const { return GetPlayer(i); }
  int GetCount() const { return static_cast<int>(seats_.size()); }
  int IndexOf(const Player* seat) const;
  void SortBySeat();
  // Every seat is asked, also after a false answer: the human seat's test clears its word.
  bool AllFinished(int command);
  void NotifyAll(int actor, int type, int tile);
  static int EventWord(int type, int tile);
  HumanPlayer* IsHuman(int i) const;
  bool IsHumanSeat(int i) const { return IsHuman(i) != nullptr; }
  bool IsAdhocHuman(int i) const;
  int FindHuman() const;
  bool IsComputer(int i) const;
  Player* FindById(int number) const;
  void SetViewSeat(int v);
  void Renumber();
  void SortHands();
  // Resets every seat for a new hand and turns its portrait to face forward again.
  void ResetPortraits();
  // Queues every seat's hand, discard row and melds.
  void CollectDrawLists(HaiDrawList& queue) const;

  int32_t viewSeat = 0;
  int32_t roundWord = 0;  // request 5 passes it; nothing here advances it

 private:
  std::vector<Player*> seats_;  // not owned
};
