/*
 * Keeps the seats in one ordered list and derives numbering, view positions and notices from the
 * order. An event is packed into one word and started as a request on each seat's thread; the
 * round flow then polls until the seats have finished. Sorting makes the order follow the seat
 * numbers, renumbering the reverse.
 */
#include "table/mahjong/game/player_list.h"

#include <algorithm>

#include "platform/kernel/kernel.h"
#include "table/engine/draw/charactor.h"
#include "table/mahjong/game/hai_draw_list.h"
#include "table/mahjong/game/seats.h"

namespace {

constexpr SceUInt kNoticeTail = 100;  // µs after the last seat's start

}  // namespace

int PlayerList::Add(Player* seat) {
  if (GetCount() >= kSeats) return -1;
  seat->SetSeat(GetCount());
  seats_.push_back(seat);
  return GetCount() - 1;
}

int PlayerList::IndexOf(const Player* seat) const {
  auto it = std::find(seats_.begin(), seats_.end(), seat);
  return it == seats_.end() ? -1 : static_cast<int>(it - seats_.begin());
}

void PlayerList::SortBySeat() {
  std::stable_sort(seats_.begin(), seats_.end(), [](const Player* a, const Player* b) { return a->GetSeat() < b->GetSeat(); });
}

bool PlayerList::AllFinished(int command) {
  bool all = true;
  for (Player* seat : seats_) all = seat->IsFinished(command) && all;
  return all;
}

int PlayerList::EventWord(int type, int tile) {
  // Indexed by event type, so the order must match the enum up to kRon; kChiLow (3) with tile 5
  // gives 0x4005. Added and open kan share a bit.
  static constexpr int kBits[] = {0x100, 0x200, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x20000, 0x40000, 0x80000};
  if (type == kTsumo) return 0x800;
  if (type == kAbortiveDraw) return 0x1000;
  return type >= 0 && type < kTsumo ? kBits[type] | tile : 0;
}

void PlayerList::NotifyAll(int actor, int type, int tile) {
  const int word = EventWord(type, tile);
  for (int i = 0; i < GetCount(); ++i) {
    // The upper half is the seat's distance after the actor, the lower half the way back: actor 3
    // and seat 0 give 0x10003.
    seats_[i]->StartDecision({3, ((i - actor) & 3) << 16 | ((actor - i) & 3), word});
  }
  sceKernelDelayThread(kNoticeTail);
}

// GetPlayer wraps its index, so without the test a -1 for "not found" would reach seat 3.
HumanPlayer* PlayerList::IsHuman(int i) const { return i < 0 ? nullptr : dynamic_cast<HumanPlayer*>(GetPlayer(i)); }

bool PlayerList::IsAdhocHuman(int i) const {
  return i >= 0 && dynamic_cast<AdhocHumanPlayer*>(GetPlayer(i)) != nullptr;
}

int PlayerList::FindHuman() const {
  for (int i = 0; i < GetCount(); ++i) {
    if (IsHuman(i)) return i;
  }
  return -1;
}

bool PlayerList::IsComputer(int i) const {
  if (i < 0 || GetCount() == 0) return false;
  Player* seat = GetPlayer(i);
  // A remote seat counts as a computer only once taken over.
  if (auto* remote = dynamic_cast<AdhocHumanPlayer*>(seat)) return remote->IsTakenOver();
  return dynamic_cast<NPCPlayer*>(seat) != nullptr;
}

// Seats without a block number hold -1, so searching for -1 yields the first of them.
Player* PlayerList::FindById(int number) const {
  for (Player* seat : seats_) {
    if (seat->adhocNumber == number) return seat;
  }
  return nullptr;
}

void PlayerList::SetViewSeat(int v) {
  viewSeat = v;
  for (int i = 0; i < GetCount(); ++i) {
    // With v = 1, seat 1 gets position 0 and seat 0 gets 3.
    seats_[i]->SetViewPosition((i - v) & 3);
    seats_[i]->Reset();
  }
}

void PlayerList::Renumber() {
  for (int i = 0; i < GetCount(); ++i) {
    seats_[i]->SetSeat(i);
    seats_[i]->Reset();
  }
  const int human = FindHuman();
  // Without a local human the previous view seat stays.
  const int view = human >= 0 ? human : viewSeat;
  if (view >= 0) SetViewSeat(view);
}

void PlayerList::SortHands() {
  for (Player* seat : seats_) seat->hand.Sort();
}

void PlayerList::CollectDrawLists(HaiDrawList& queue) const {
  for (const Player* seat : seats_) {
    QueueDraw(seat->hand, queue);
    QueueDraw(seat->discards, queue);
    QueueDraw(seat->melds, queue);
  }
}

void PlayerList::ResetPortraits() {
  for (Player* seat : seats_) {
    seat->Reset();
    seat->FacePortrait(0);
  }
}
