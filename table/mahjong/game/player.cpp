/*
 * Holds one seat's tiles, melds and flags, answers rule questions about them, and runs the seat's
 * decision on its own thread. StartDecision stores a request and starts the thread, Run leaves the
 * answer in decision_, and the owner polls IsFinished before reading it. Questions about waits go
 * through Analyse, which fills the shared situation_ anew each time, so a result there lasts only
 * until the next analysis.
 */
#include "table/mahjong/game/player.h"

#include <algorithm>

#include "platform/kernel/kernel.h"
#include "table/mahjong/game/table.h"
#include "table/mahjong/game/table_service.h"

namespace {

bool Suited(int kind) { return kind >= 0 && kind < 27; }
bool Contains(const std::vector<int32_t>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

Player::Player(tg_jyantaku* table, int creationIndex) : table_(table), creationIndex_(creationIndex) {
  SetStackSize(kStackBytes);
  SetPriority(kPriority);
}

Player::~Player() {
  AwaitDecision();
  delete portrait_;
}

void Player::AwaitDecision() {
  // The decision reads the seat and its plug-in; the seat goes only after it has ended.
  if (GetState() == kRunning) WaitEnd();
}

void Player::Run() { decision_ = Decide(request_.command, request_.operand1, request_.operand2); }

int Player::Create() { return J_Thread::Create(); }

// The command must match too, so an earlier decision that has ended is not taken for the one being
// asked about.
bool Player::IsFinished(int command) { return J_Thread::IsFinished() && request_.command == command; }

int Player::Decide(int, int, int) { return 0; }

int Player::Service(int command, int argument, const SeatTiles* record, void* out) {
  return table_ ? TableService(*table_, *this, command, argument, record, out) : 0;
}

// Refuses with -1 while a decision is under way, since the running thread reads request_. Request
// and cleared answer are both in place before Start.
int Player::StartDecision(const SeatRequest& request) {
  if (GetState() != kCreated && GetState() != kFinished) return -1;
  request_ = request;
  decision_ = 0;
  const int result = Start();
  sceKernelDelayThread(kStartPause);
  return result;
}

// Takes the low byte as a slot: 0x205 gives 5. A negative word or a slot beyond the hand falls
// back to the cursor.
int Player::GetDiscardIndex() const {
  const int word = decision_;
  if (word < 0 || (word & 0xff) >= hand.GetCount()) return hand.GetCursor();
  return word & 0xff;
}

int Player::CountKind(int tile) const {
  int n = 0;
  for (int i = 0; i < hand.GetCount(); ++i) n += hand.At(i)->Kind() == HaiKind(tile);
  return n;
}

bool Player::CanChiLow(int tile) const {
  const int k = HaiKind(tile);
  // k % 9 counts from 0, so 6 is the last start of a run; beyond it k + 2 would belong to the next
  // suit.
  return Suited(k) && k % 9 <= 6 && HandHolds(k + 1) && HandHolds(k + 2);
}

bool Player::CanChiHigh(int tile) const {
  const int k = HaiKind(tile);
  return Suited(k) && k % 9 >= 2 && HandHolds(k - 2) && HandHolds(k - 1);
}

bool Player::CanChiMiddle(int tile) const {
  const int k = HaiKind(tile);
  return Suited(k) && k % 9 >= 1 && k % 9 <= 7 && HandHolds(k - 1) && HandHolds(k + 1);
}

bool Player::HasPonOf(int tile) const {
  for (int i = 0; i < melds.GetCount(); ++i) {
    const tgNakiHai& meld = melds.GetMeld(i);
    if (meld.GetKind() == kNakiPon && meld.GetCount() > 0 && meld.At(0)->Kind() == HaiKind(tile)) return true;
  }
  return false;
}

bool Player::IsWaitingOn(int tile) const { return HaiKind(tile) < 34 && Contains(waits_, HaiKind(tile)); }

// Takes the last tile of the hand as the drawn one. waits_ must come from an UpdateWaits call;
// Reset empties it.
bool Player::DrawnTileWins() const {
  return hand.GetCount() > 0 && IsWaitingOn(hand.At(hand.GetCount() - 1)->code);
}

// Loads up to `count` tiles, leaving out slot `skip` (-1 for none), and returns whether some
// pattern waits. `kinds`, if given, receives the waited kinds in ascending order.
bool Player::Analyse(bool withMelds, int count, int skip, std::vector<int32_t>* kinds) {
  HandAnalyzer& a = situation_.analyzer;
  a.Clear();
  if (withMelds) melds.LoadInto(a);
  for (int i = 0; i < count && i < hand.GetCount(); ++i) {
    if (i != skip) a.AddTile(hand.At(i)->code & 0x7f);
  }
  a.Decompose();
  a.FindWaits(situation_.waitTable);
  if (kinds) {
    kinds->clear();
    for (int k = 0; k < 34; ++k) {
      if (situation_.waitTable[k].Any()) kinds->push_back(k);
    }
  }
  bool waiting = a.thirteenOrphans != 0;
  for (int j = 0; j < a.patternCount && !waiting; ++j) waiting = a.patternWait[j] != 0;
  return waiting;
}

// Reads only the first 13 slots, so a drawn tile in the fourteenth does not alter the waits it is
// tested against.
void Player::UpdateWaits() { Analyse(false, 13, -1, &waits_); }

bool Player::GetWaits(std::vector<int32_t>& out) {
  Analyse(true, hand.GetCount(), -1, &out);
  return !out.empty();
}

// With `check`, being ready is not enough: command 10 must answer nonzero for at least one waited
// kind.
bool Player::IsReady(bool check) {
  std::vector<int32_t> kinds;
  const bool waiting = Analyse(true, hand.GetCount(), -1, &kinds);
  if (!check) return waiting;
  return std::any_of(kinds.begin(), kinds.end(), [&](int kind) { return Service(10, kind) != 0; });
}

bool Player::CanDeclareRiichi() const {
  if (riichi) return false;
  for (int i = 0; i < melds.GetCount(); ++i) {
    // A concealed kan is the one meld that still allows riichi.
    if (melds.GetMeld(i).GetKind() != kNakiConcealedKan) return false;
  }
  return true;
}

bool Player::IsSpecialHand() {
  if (melds.GetCount() != 0 || hand.GetCount() != 13) return false;
  Analyse(false, 13, -1, nullptr);
  return situation_.analyzer.thirteenOrphans != 0;
}

bool Player::DiscardedKindOf(const std::vector<int32_t>& kinds) const {
  for (int i = 0; i < discards.GetCount(); ++i) {
    if (Contains(kinds, discards.At(i)->Kind())) return true;
  }
  return false;
}

bool Player::HasLiveWait(const std::vector<int32_t>& kinds) {
  // Three seen and one held make 4, so that kind can no longer come; a single live kind is enough.
  return std::any_of(kinds.begin(), kinds.end(), [&](int kind) { return Service(12, kind) + CountKind(kind) < 4; });
}

// First collects the slots whose removal leaves a ready hand, then drops those that wait on a kind
// already discarded or on the thrown kind itself, and those without a live wait.
bool Player::GetDiscardChoices(std::vector<int32_t>& out) {
  out.clear();
  std::vector<std::vector<int32_t>> completing;
  for (int i = 0; i < hand.GetCount(); ++i) {
    std::vector<int32_t> kinds;
    if (!Analyse(true, hand.GetCount(), i, &kinds)) continue;
    out.push_back(i);
    completing.push_back(std::move(kinds));
  }
  // Goes backwards because erasing from `out` shifts later entries, while `completing` keeps its
  // places; the entries still to be checked stay matched.
  for (int n = static_cast<int>(out.size()) - 1; n >= 0; --n) {
    const std::vector<int32_t>& kinds = completing[n];
    if (DiscardedKindOf(kinds) || Contains(kinds, hand.At(out[n])->Kind()) || !HasLiveWait(kinds)) {
      out.erase(out.begin() + n);
    }
  }
  return !out.empty();
}

// Compares the waits without the last tile, taken as the drawn one, with those after moving all
// four tiles into a concealed kan. Both lists are ascending, so plain equality compares them as
// sets.
bool Player::KanKeepsWaits(int kind) {
  std::vector<int32_t> before, after;
  Analyse(true, hand.GetCount() - 1, -1, &before);
  HandAnalyzer& a = situation_.analyzer;
  a.Clear();
  melds.LoadInto(a);
  const uint8_t codes[4] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(kind), static_cast<uint8_t>(kind),
                            static_cast<uint8_t>(kind)};
  a.AddMeld(kGroupConcealedKan, kind, codes, 4);
  a.meldTotal = melds.GetCount() + 1;
  for (int i = 0; i < hand.GetCount(); ++i) {
    if (hand.At(i)->Kind() != kind) a.AddTile(hand.At(i)->code & 0x7f);
  }
  a.Decompose();
  a.FindWaits(situation_.waitTable);
  bool waiting = a.thirteenOrphans != 0;
  for (int j = 0; j < a.patternCount && !waiting; ++j) waiting = a.patternWait[j] != 0;
  for (int k = 0; k < 34; ++k) {
    if (situation_.waitTable[k].Any()) after.push_back(k);
  }
  return waiting && !before.empty() && before == after;
}

// Type 0 is a quad in the hand, type 1 a tile that extends a pon. Each tile of a quad finds the
// same choice, so duplicates are dropped.
void Player::BuildKanChoices() {
  kanChoices_.clear();
  auto add = [&](int type, int kind) {
    const std::pair<int32_t, int32_t> choice{type, kind};
    if (std::find(kanChoices_.begin(), kanChoices_.end(), choice) == kanChoices_.end()) kanChoices_.push_back(choice);
  };
  for (int i = 0; i < hand.GetCount(); ++i) {
    if (hand.IsQuad(*hand.At(i))) add(0, hand.At(i)->Kind());
  }
  for (int m = 0; m < melds.GetCount(); ++m) {
    const tgNakiHai& meld = melds.GetMeld(m);
    if (meld.GetKind() != kNakiPon) continue;
    for (int i = 0; i < hand.GetCount(); ++i) {
      if (hand.At(i)->Kind() == meld.At(0)->Kind()) add(1, hand.At(i)->Kind());
    }
  }
}

// True while no discard has been called and all are terminals or honours; an empty row passes as
// well.
bool Player::EvaluateByTable() const {
  if (discards.GetCalledCount() > 0) return false;
  for (int i = 0; i < discards.GetCount(); ++i) {
    const int k = discards.At(i)->Kind();
    if (!IsTerminal(k) && !IsHonour(k)) return false;
  }
  return true;
}

HaiEntry Player::GetLastDiscard() const {
  return discards.GetCount() > 0 ? *discards.At(discards.GetCount() - 1) : HaiEntry{};
}

// The seat owns its portrait and replaces it here; null `pictures` leaves none. The name label is
// only borrowed and must outlive its use.
void Player::SetCharacter(const Package* pictures, const fontTexture* nameLabel, int character, uint32_t colour) {
  character_ = character;
  seatColour_ = colour;
  delete portrait_;
  portrait_ = nullptr;
  if (pictures) {
    portrait_ = new TCharactor;
    portrait_->Setup(*pictures, character, colour);
  }
  nameLabel_ = nameLabel;
}

void Player::FacePortrait(int direction) {
  if (portrait_) portrait_->SetDirection(direction);
}

// Clears what belongs to one hand; the character, portrait and colour stay. The cursor starts on
// slot 13, the drawn tile's place.
void Player::Reset() {
  hand.SetCursor(13);
  drawnTile = -1;
  riichi = riichi2 = doubleRiichi = turnFlag = 0;
  hasDrawn_ = passedWin_ = 0;
  discardsAfterRiichi.clear();
  waits_.clear();
  kanChoices_.clear();
  hand.Clear();
  discards.Clear();
  melds.Clear();
  hand.SetDirection(view_);
  discards.SetDirection(view_);
  melds.SetDirection(view_);
}
