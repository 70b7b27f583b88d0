// The computer opponents: `None` throws what it drew; the four characters' opponents share one
// skeleton (win when possible, score the hand each discard leaves, decide riichi, call when a
// call raises the score) and differ in the rules their traits select.
#pragma once

#include <cstdint>

#include "table/mahjong/game/plugin.h"
#include "table/mahjong/game/table_service.h"

class None : public MJ_PlagIN {
 public:
  int Handle(int message, int operand1, int operand2) override;
};

// What an opponent says, passed to the table service's command 13 (Shift-JIS; null says nothing):
// on its own riichi, tsumo, pon, chi and kan, on a win on a discard by another seat or by itself,
// and the four greetings message 7 asks for.
struct SpeechLines {
  const char* riichi;
  const char* tsumo;
  const char* pon;
  const char* chi;
  const char* kan;
  const char* othersRon;
  const char* ownRon;
  const char* greetings[4];
};

struct OpponentTraits {
  const char* name;          // Shift-JIS
  int32_t objectBytes;       // what message 10 answers
  bool allKindsShape;        // shape search over all kinds (else from the lowest kind)
  bool simplesOnlyShape;     // the lowest-kind search scores sets of simples only
  bool leafCountsSimples;    // the all-kinds leaf adds 1 per held simple kind
  int priorityThrows;        // 0 none, 1 single honours then 1s and 9s, 2 single honours then isolated singles
  bool tieBreak;             // prefers the later kind on a tie by simples and one-suit count
  bool redFiveValue;         // a red five raises a kind's tile value
  int safeAmount, sujiAmount;
  bool passedMarks;
  int furiten;               // 0 no check, 1 own discards, 2 own discards and passed kinds
  int callGate;              // 0 none, 1 score at hand start, 2 rule query at game start
  int callThreshold;
  bool bans;
  bool strictRiichi;
  bool marksAfterReaction;
  bool valuePonRule;         // last-chance honour pon, suited pon and chi only once open
  const SpeechLines* lines;
};

class Opponent : public MJ_PlagIN {
 public:
  explicit Opponent(const OpponentTraits& traits) : t_(traits) {}
  int Handle(int message, int operand1, int operand2) override;

  // Exposed for the tests of single rules.
  int Safety(int kind) const;
  int SafetyAgainst(int kind, int seat) const;
  int ChooseDiscard(int drawn);
  int HandValue();
  int TileValue(int kind);

  // The view of the hand (relative seats: 0 this opponent).
  uint8_t callGate = 0;
  uint8_t banned[2] = {255, 255};
  uint8_t open = 0;
  int32_t waits[34] = {};
  uint8_t riichi[4] = {};
  int32_t saved[34] = {};
  int32_t counts[34] = {};
  int32_t concealed = 1;
  SeatTiles record;
  int32_t underTest = -1;
  uint8_t safe[34][4] = {};
  uint8_t passed[34][4] = {};
  int32_t seatWind = 0;
  int32_t waitStatus = 0;
  int32_t roundWord = 0;
  int32_t prevailing = 0;

 private:
  int Ask(int command, int argument = 0, const SeatTiles* r = nullptr, void* out = nullptr);
  // Passes the line to command 13 (the service shows nothing of it in this system).
  void Say(const char* line);
  void Reload();
  void RefreshWaits(const SeatTiles* r);
  int OwnTurn(int drawn);
  bool DecideRiichi(int index, int drawn);
  int Notice(int positions, int word);
  int React(int relative, int kind);
  int ReactTassik(int options, int kind, int v0);
  void SetMarks(int relative, int kind);
  void OwnCall(int word, int kind);
  void HandStart(int round, int wind);
  int PriorityThrow() const;
  int TieBreak() const;
  bool OwnDiscard(int kind) const { return kind >= 0 && kind < 34 && safe[kind][0]; }
  bool Furiten() const;
  int ValueWithout(int a, int b);
  int ShapeAll(bool pairUsed);
  int LeafAll();
  int ShapeLowest(bool pairUsed);
  int Visible(int kind) const { return kind >= 0 && kind < 34 ? visible_[kind] : 0; }
  void ReadVisible();
  void ReadDora();

  const OpponentTraits& t_;
  int32_t visible_[34] = {};
  int32_t doraKinds_[5] = {};
  int doraCount_ = 0;
};

extern const OpponentTraits kOmbrelTraits, kTassikTraits, kHesperTraits, kGrumelTraits;

class Ombrel : public Opponent { public: Ombrel() : Opponent(kOmbrelTraits) {} };
class Tassik : public Opponent { public: Tassik() : Opponent(kTassikTraits) {} };
class Hesper : public Opponent { public: Hesper() : Opponent(kHesperTraits) {} };
class Grumel : public Opponent { public: Grumel() : Opponent(kGrumelTraits) {} };
