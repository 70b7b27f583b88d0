// The move picker of a search node: its moves in stages (hash move, reply, recaptures, the
// selective generators, then all moves cut by score), each handed out once.
#pragma once

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/move_order.h"
#include "table/shogi/engine/trans_table.h"

namespace shogi {

struct Formation;

// Init must run before Next. The pointers are borrowed and have to outlive the picker's use, and
// position must be back at the node's own position at each call to Next, since the generators and
// check tests read it.
struct MovePicker {
  MoveList list;
  TriedSet tried;
  int stage = -1;
  int index = -1;
  // Length of the list when the stage was filled; list.count may since have become smaller.
  int stageCount = 0;
  // Lowest score that survives a cut in the main search, apart from ties and the guaranteed
  // minimum.
  int threshold = 0;
  int returned = 0;
  int kind = 0;  // 0 main search, 1 defender replies, 2 attacker checks
  ShogiPosition* position = nullptr;
  uint8_t inCheck = 0;
  int side = 0;
  int ply = 0;
  int remaining = 0;
  double budget = 0, extensionTotal = 0;
  int extended = 0;
  const ShogiMove* previous = nullptr;
  const TransCell* hashEntry = nullptr;
  const ShogiMove* reply = nullptr;
  // Passed to the move scoring; the picker itself only resets it.
  ShogiMove threatMove;
  const Formation* strategy = nullptr;
  const Formation* strategy0 = nullptr;
  const Formation* strategy1 = nullptr;
  // Set in stage 12 when bestScore shows a mate or the position's stage is 0.
  uint8_t mateThreat = 0;
  // The picker resets this to 0 and afterwards only reads it, in stage 12, so the caller has to
  // store its result here between calls to Next.
  int bestScore = 0;
  uint8_t cachedList = 0;
  MoveCache* cache = nullptr;
  int cachedIndex = 0, cachedCount = 0;
  // Both counters are optional and may be null.
  int* counterA = nullptr;
  int* counterB = nullptr;
  const uint16_t* historyRow = nullptr;
  int normaliser = 1;
  uint8_t doublePass = 0;
  // Filled in stage 1 of the main search; for the other kinds it stays as Init cleared it.
  ThreatRecord threat;

  // No member has a default, so value-initialise it or set every field.
  struct Setup {
    ShogiPosition* position;
    int inCheck, side, ply, remaining;
    double budget, extensionTotal;
    int extended;
    const ShogiMove* previous;
    const TransCell* hashEntry;
    const ShogiMove* reply;
    int kind;
    const Formation *sideStrategy, *strategy0, *strategy1;
    int *counterA, *counterB;
    const uint16_t* history;
    int normaliser;
    int doublePass;
    MoveCache* cache;
    int cachedIndex, cachedCount;
  };

  void Init(const Setup& s);
  // Returns null when no moves are left. The move lies inside list and is overwritten when a later
  // call fills the next stage, so copy it to keep it.
  ShogiMove* Next();
  // True from stage 10 in the main search, from stage 2 for attacker checks, and always for
  // defender replies.
  bool PastTactical() const;
  int BuildEvasionList();

 private:
  ShogiMove* NextStaged();
  ShogiMove* NextListed();
  bool AdvanceMain();
  bool AdvanceCheck();
  void Finish(bool cut, int minimum = 0);
  int HashMoveStage();
  int ReplyStage();
};

namespace MoveListOps {

void ScoreForSearch(MoveList& list, ShogiPosition& p, const TriedSet* tried, const ShogiMove* previous,
                    const ShogiMove* threat, const Formation* strategy, const ThreatRecord* threatRecord,
                    const uint16_t* history, int normaliser);
void ScoreForChecks(MoveList& list, ShogiPosition& p, const TriedSet* tried);
void ScoreForEvasions(MoveList& list, ShogiPosition& p, const TriedSet* tried, const ShogiMove* previous,
                      const ShogiMove* hash, const ShogiMove* reply);
void MarkChecks(MoveList& list, ShogiPosition& p);
void RemoveScore(MoveList& list, int value);
int SortByScore(MoveList& list, int n);
int SortAndCut(MoveList& list, int threshold, int minimum);
void SetCosts(MoveList& list);
void AddEvalGain(MoveList& list, ShogiPosition& p, const Formation* s0, const Formation* s1);
void Remove(MoveList& list, const ShogiMove& m);
int IndexOf(const MoveList& list, const ShogiMove& m);
int Lacks(const MoveList& list, const ShogiMove& m);
void MoveToFront(MoveList& list, int index);
void FlaggedFirst(MoveList& list);
// Appends all of other when it is not empty and both fit below the capacity.
void Append(MoveList& list, const MoveList& other);
const ShogiMove* Find(const MoveList& list, int piece, int destination, int promote);

}  // namespace MoveListOps
}  // namespace shogi
