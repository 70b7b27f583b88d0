// Evaluation of one possible win: yaku and han, fu, the limit level and the payment.
#pragma once

#include <cstdint>

#include "table/mahjong/hand_analyzer.h"

// Yaku numbers: they index the han table, the flag arrays and the per-yaku han of a result.
enum Yaku {
  kRiichi, kIppatsu, kPinfu, kIipeikou, kTanyao, kYakuhai, kMenzenTsumo, kHaitei,
  kHoutei, kRinshan, kChankan, kDoubleRiichi, kChiitoitsu, kChanta, kIttsu, kSanshokuDoujun,
  kSanshokuDoukou, kToitoi, kSanankou, kSankantsu, kShousangen, kHonroutou, kSanrenkou, kRyanpeikou,
  kHonitsu, kJunchan, kChinitsu, kRenhou, kTenhou, kChiihou, kDaisangen, kTsuuiisou,
  kSuushiihou, kChinroutou, kSuukantsu, kRyuuiisou, kSuuankou, kKokushi, kChuuren, kShiisanBudou,
  kDaisharin, kNagashi, kDora, kSuurenkou, kIsshokuSanjun, kIsshokuYonjun, kHyakumangoku, kParenchan,
  kYakuCount
};

// Default han words: bits 0-3 closed han, bits 4-7 open han (0: not counted), bit 8 always set.
extern const int32_t kDefaultHanTable[kYakuCount];

// Display names of the yaku (Shift-JIS), by yaku number.
const char* YakuName(int yaku);
// Display name (Shift-JIS) of limit levels 1-10; null for any other level.
const char* LimitName(int level);

// The local-rule options of the table settings that switch yaku off.
struct YakuRuleOptions {
  bool kuitan;        // "クイタン": all simples also counts open
  bool hyakumangoku;  // "百万石"
  bool daisharin;     // "大車輪"
  bool sanrenko;      // "三連刻" (also "一色三順")
  bool surenko;       // "四連刻" (also "一色四順")
  bool parenchan;     // "八連荘"
};

// Copies the default han table into `table` and clears the entries the options switch off.
void BuildHanTable(const YakuRuleOptions& options, int32_t table[kYakuCount]);

// Minimum han under the two-han-minimum option ("二翻縛り"): the round state it depends on is
// passed in (the table's last-hand flag, round index and repeat counter).
int MinimumHanFor(int option, bool lastHand, int roundIndex, int honba);

struct EvalRules {
  uint8_t pinfuOnTsumo;  // "平和" also on a self-drawn win
  uint8_t roundUp1920;   // a basic value of exactly 1920 counts as a mangan
  uint8_t uraDora;       // a riichi hand counts the first ura indicator
  uint8_t kanUraDora;    // a riichi hand counts every ura indicator
  uint8_t redDora;       // every red five counts one dora
  int16_t han[kYakuCount];
};

struct RoundInfo {
  const EvalRules* rules;
  int32_t minimumHan;
  int32_t doraCount;         // open indicators, 1-5
  int32_t doraKinds[5];      // successors of the indicators
  int32_t uraDoraKinds[5];
  int32_t roundIndex;        // 0-15; the round wind is 27 + index / 4
  int32_t wallTilesLeft;
  int32_t discardCounts[4];  // per seat in table order
  uint8_t firstGoAround;
  int32_t dealer;
};

struct WinSituation {
  WaitTable waitTable;
  int32_t tsumoMarker;  // 0 or more: self-drawn win; -1: win on a discard
  HandAnalyzer analyzer;
  int32_t seatWind;     // 0-3, east to north
  int32_t riichi;       // 0 none, 1 riichi, 2 double riichi
  int32_t ippatsu;
  int32_t rinshan;      // only its low byte counts
  int32_t seat;
  int32_t mode;         // 2: nagashi mangan, no hand is evaluated
  uint8_t thirteenUnconnected;
  uint8_t eightInARow;
};

class HandResult {
 public:
  static constexpr int kMaxFuItems = 10;

  HandResult() = default;

  void Bind(const RoundInfo* info, const WinSituation* situation, int winningTileCode);
  // Returns 1; the verdict is the payment (-1: no win). `hand` given: a test on a discarded
  // tile with that analyzer; none: the situation's own analyzer and its tsumo marker.
  int EvaluateWin(const HandAnalyzer* hand);

  void CountYaku();
  int CountPatternYaku(int pattern, int flags[kYakuCount], int* yakuman) const;
  int SumHan(int flags[kYakuCount], int* yakuman) const;
  bool HasRun(int kind, const HandPattern& p) const;
  bool HasTriplet(int kind, const HandPattern& p) const;
  int CountKind(int kind) const;

  void CountFu();
  int FuOfPattern(const HandPattern& p);
  void CountPoints();

  int32_t multipleYakuman = 1;
  int32_t rawPayment = 0;
  const WaitMask* waitTable = nullptr;
  int32_t limitLevel = 0;
  const EvalRules* rules = nullptr;
  // Han per stored pattern; kept in the record so that evaluating allocates nothing.
  int32_t perPatternHan[HandAnalyzer::kMaxPatterns] = {};
  int32_t fuItemCount = 0;
  int32_t fuItems[kMaxFuItems] = {};
  int32_t chankan = 0;
  int32_t terminalFlags = 0;
  int32_t pairKind = 0;
  int32_t winningTile = 0;
  int32_t concealed = 0;
  int32_t chosenPattern = -1;
  int32_t tsumo = 0;
  int16_t yakuHan[kYakuCount] = {};
  const HandAnalyzer* analyzer = nullptr;
  int32_t payment = -1;
  // Total han; once a hand wins, CountPoints stores the han plus 2 here, and every reader of a
  // winning result subtracts 2.
  int32_t han = 0;
  int32_t fu = 0;
  const WinSituation* situation = nullptr;
  const RoundInfo* roundInfo = nullptr;
  // The hand-level yaku flags of the last CountYaku, so that the yaku list can follow the
  // decomposition that CountFu settles on.
  int32_t handFlags[kYakuCount] = {};

 private:
  int Han(int yaku) const;
  bool RuleOn(int yaku) const { return (rules->han[yaku] & 0xff) != 0; }
  int WinningKind() const { return winningTile & 0x3f; }
  int RoundWind() const { return 27 + roundInfo->roundIndex / 4; }
  int SeatWind() const { return 27 + situation->seatWind; }
  void CountSituationYaku(int flags[kYakuCount]) const;
  void ApplyRenhouRule();
  bool CountTileClasses(int flags[kYakuCount]) const;
  void CountNineGates(int flags[kYakuCount]) const;
  void CountSevenPairs(const HandPattern& p, int flags[kYakuCount]) const;
  void CountPinfuAndYakuhai(const HandPattern& p, int flags[kYakuCount]) const;
  void CountRunFamilies(const HandPattern& p, int winningRun, int flags[kYakuCount]) const;
  void CountTriplets(const HandPattern& p, int flags[kYakuCount]) const;
  void CountTripletFamilies(const HandPattern& p, int flags[kYakuCount]) const;
  void CountHonourSets(const HandPattern& p, int flags[kYakuCount]) const;
  void CountOutsideHands(const HandPattern& p, int flags[kYakuCount]) const;
  void CountTerminalFlags();
  void CountDora(int flags[kYakuCount]) const;
  void ChoosePattern(int flags[kYakuCount]);
  void TakePatternYaku(int pattern);
  void AddFuItem(int32_t item);
  void AddTileFu(int base, int kind, int simpleFu);
};
