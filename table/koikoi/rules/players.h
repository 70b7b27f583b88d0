// The two seats of a koi-koi game: the person at this console (reads the pad), the person on the
// other console (the network flow writes its choices) and the computer opponent, which works out
// its choice inside Select on the caller's thread, within the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/koikoi/rules/cards.h"
#include "table/koikoi/rules/field.h"
#include "table/koikoi/rules/yaku.h"

class App;
class Pad;

class TPlayerBase {
 public:
  enum Mode { kPlayCard = 0, kChoosePlayedMatch = 1, kChooseDrawnMatch = 2 };

  TPlayerBase() = default;
  virtual ~TPlayerBase() = default;
  virtual void Select(Pad& pad, App& app) = 0;
  // Nonzero: go on (koi-koi); zero: stop and score.
  virtual int WantsKoikoi() = 0;

  void SetTurn(int newMode, int choices, int cursor);
  void SetRules(const RuleSwitches& rules);

  int32_t result = 0;  // hand index in mode 0; 0 or 1 (first or last slot) in modes 1 and 2
  int32_t count = 0;   // choices
  uint8_t done = 1;
  uint8_t cancel = 0;
  int32_t mode = kPlayCard;
  TBa* field = nullptr;
  const KoikoiYaku* ownYaku = nullptr;
  const KoikoiYaku* otherYaku = nullptr;
  FudaList* hand = nullptr;
  const FudaList* ownPiles = nullptr;    // four, by kind
  const FudaList* otherPiles = nullptr;  // four, by kind
  TFuda* drawnCard = nullptr;
  TFuda* drawMatchA = nullptr;
  TFuda* drawMatchB = nullptr;
  // The rules in force for this player: all on until it first deals.
  uint8_t sameMonthThree = 1;
  uint8_t ameSikou = 1;
  uint8_t hanamiTukimi = 1;
  uint8_t ameNagare = 1;
  uint8_t sakazukiKasu = 1;
};

class TPlayer : public TPlayerBase {
 public:
  static constexpr int kCursorSound = 2;  // effects request
  void Select(Pad& pad, App& app) override;
  int WantsKoikoi() override { return 1; }
};

class TAdhocPlayer : public TPlayerBase {
 public:
  void Select(Pad&, App&) override {}
  int WantsKoikoi() override { return 0; }
};

// The computer's yaku families, in weight-table order.
enum NpcYaku {
  kGokou, kHonSikou, kAmeSikou, kSankou, kAkaTan, kAoTan, kInoSikaTyou, kHanami, kTukimi, kTaneSoroi, kTanSoroi,
  kKasuSoroi, kNpcYakuCount
};

// Per yaku, the weight of one more card when n cards of its group are still out.
struct NpcWeights {
  static constexpr int kCount = 76;
  static constexpr int kCharacters = 8;

  // Character 0's table, so a character the table does not know still plays.
  NpcWeights();
  // Fills the table of character 0..7; another number is stored and the table left as it is.
  void Setup(int character);
  // The weight of `yaku` for n cards out; 0 for an n its group cannot have.
  float For(int yaku, int n) const;
  // Weight `index`, 0 outside the table.
  float At(int index) const;

  float weights[kCount];
  int32_t character = 0;
};

extern const int NpcMonthValue[kMonthCount];

class TNPCPlayer : public TPlayerBase {
 public:
  TNPCPlayer() = default;
  void Select(Pad& pad, App& app) override;
  int WantsKoikoi() override;

  // Which yaku are still open and how many cards of each group are still out; T counts turns.
  void UpdateChances(int turn, bool early);
  float CardWeight(int card) const;
  bool CompletesYaku(int card) const;
  void Evaluate();
  void ChooseDrawMatch();
  float CardPotential(int card) const;
  bool OpponentThreat() const;

  int32_t fieldChoice = 0;  // for mode 1: 0 the first matching slot, 1 the last
  // Per yaku family: open; per group: cards out (the record's counts).
  struct Chances {
    uint8_t open[kNpcYakuCount] = {};
    uint8_t rain = 0;
    int32_t brights = 0, redPoetry = 0, blueRibbons = 0, boarDeerButterflies = 0, moon = 0, flower = 0;
    int32_t animals = 0, ribbons = 0, chaff = 0;
  } chances;
  NpcWeights weights;

 private:
  // Per month: the character's month counter, cards not yet seen, cards in hand, cards on the
  // field (a stack three).
  struct MonthTally {
    int counter[kMonthCount], unseen[kMonthCount], inHand[kMonthCount], onField[kMonthCount];
  };
  // One way to capture: a hand card with one of the field slots of its month.
  struct CaptureOption {
    int handIndex;
    TFuda* fieldCard;
    bool lastSlot;  // the later of two slots of the month
  };

  MonthTally TallyMonths() const;
  std::vector<CaptureOption> CaptureOptions() const;
  int DiscardChoice(const MonthTally& months) const;
  size_t BestCapture(const std::vector<CaptureOption>& options, const MonthTally& months) const;
  bool Early() const;
  int HandSize() const;
  float SetWeight(int card) const;
  float CountWeight(int yaku, int out) const;
};
