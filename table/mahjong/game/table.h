// The mahjong table: its seats, wall, dealer, the rule context of a win and, once loaded, the
// parts it owns (seats, wall, tile sprites, draw queue, call menu, name labels).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "table/engine/draw/drawable.h"
#include "table/engine/text/labels.h"

#include "table/mahjong/game/hai_sprite.h"
#include "table/mahjong/game/pause_dialog.h"
#include "table/mahjong/game/player_list.h"
#include "table/mahjong/game/round_sync.h"
#include "table/mahjong/game/speech_bubble.h"
#include "table/mahjong/game/window_texts.h"
#include "table/mahjong/hand_result.h"

class Player;
struct tg_jyantaku;

// The sub-machines of a game's and a hand's start, each stepped once a frame in its round state
// and keeping its own counts on the table.
namespace RoundFlow {

// The two dice the dealer decision and the wall break roll.
struct Saikoro {
  int32_t dice[2] = {1, 1};
  void Roll();
};

// The seat draw (round state 2): the four winds lie face down in a shuffled row and every player
// takes one.
struct Bagime {
  // One frame of the draw: Update at a single table, UpdateAdhoc (which Update hands ad-hoc play
  // to) in step with the other consoles; finished when the round state moves on.
  static void Update(tg_jyantaku& t);
  static void UpdateAdhoc(tg_jyantaku& t);
  // The winds in order, face down, none drawn.
  void Reset();
  // Each position but the last swaps with itself or one after it, chosen at random.
  void Shuffle();

  int32_t drawnWind[4] = {};    // the wind drawn per list index
  int32_t windRow[4] = {};      // the face-down winds by position
  uint8_t windTaken[4] = {};
  int32_t cursor = 0;           // the position under the local player's pointer
  int32_t automaticCount = 0;   // draws the computers have made
  int32_t pendingPick = -1;     // ad-hoc client: the position its player drew, until the host answers
  uint8_t seatTableSeen = 0;    // ad-hoc client: the host's seat-draw table has come
  uint8_t humanPicked = 0;
  uint8_t remotePicked = 0;     // ad-hoc host: bit i, list index i's player on another console has drawn
};

// The dealer decision (round state 3): two rolls of the dice.
struct tg_Oyagime {
  static void Update(tg_jyantaku& t);

  int32_t postedRolls[2] = {};  // ad-hoc: the host's two rolls, first | second << 3
};

// The wall-break dice (round state 5).
struct tg_Yamagime {
  static void Update(tg_jyantaku& t);

  int32_t postedRoll = 0;  // ad-hoc: the host's roll, first | second << 3
};

// The deal (round state 6).
struct HaiKubari {
  static void Update(tg_jyantaku& t);

  int32_t seat = 0;       // the seat the deal gives to next
  int32_t steps = 0;      // deal steps done
  int32_t countdown = 0;  // frames to the next step
};

}  // namespace RoundFlow

class Pad;
class RoundLink;
class HaiDrawList;
class tgActionDialog;
class FontFace;
class Package;

// What the settings give a table: the characters of single play, the packed rule bytes and, on
// an ad-hoc table, the member bytes and this console's seat.
struct TableSettings {
  int32_t seatCharacter[4] = {};
  uint8_t rules[4] = {};
  bool adhoc = false;
  uint8_t memberBytes[4] = {};
  // Each member's nickname: UTF-16 units (little-endian bytes), ending at the first zero unit.
  uint8_t memberNames[4][14] = {};
  int32_t ownSeat = 0;
};

// One finished hand's outcome: a win, or (winner -1) the exhaustive draw's tenpai payments.
struct WinRecord {
  int32_t winner = -1;
  uint8_t selfDrawn = 0;
  int32_t roundIndex = 0;
  std::vector<std::pair<int32_t, int32_t>> yaku;  // yaku number and han, by yaku number
  uint8_t dealer = 0;
  int32_t payment = 0;   // points: the evaluation's payment plus 300 per honba
  int32_t deposits = 0;  // riichi sticks the winner collected
  int32_t honba = 0;
  int32_t fu = 0;
  int32_t han = 0;
  int32_t limitLevel = 0;
  int32_t points[4] = {};   // every seat's points before the payment
  int32_t changes[4] = {};  // points
  int32_t tenpai[4] = {};   // exhaustive draw: 1 tenpai, 2 not tenpai
};

// One action of the current hand, read by the furiten scans.
struct ActionLogEntry {
  enum Kind : int32_t {
    kDiscard = 0x1, kTsumo = 0x2, kRiichi = 0x4, kConcealedKan = 0x8, kAddedKan = 0x10, kRon = 0x20, kPon = 0x40,
    kChiLow = 0x80, kChiHigh = 0x100, kChiMiddle = 0x200, kOpenKan = 0x400, kRobAddedKan = 0x800
  };
  uint8_t tile = 0;  // kind and red bit; the kind alone for kans
  uint8_t seat = 0;
  int32_t kind = 0;
};
// What the seats did in this hand, in order; the furiten scans read it.
using ActionLog = std::vector<ActionLogEntry>;

// One seat's place in the final ranking; all amounts in points.
struct RankEntry {
  int32_t seat = 0;
  int32_t order = 0;  // distance from the first dealer in play order
  int32_t points = 0;
  int32_t bonus = 0;
  int32_t penalty = 0;
  int32_t key = 0;
  int32_t difference = 0;  // points - 30000
  int32_t finalScore = 0;
};

struct HandChoice;

// The application's save of the local player's best score. A single game that beats the record
// starts it at its end; then each frame of the save step closes the frame's list and lets the
// save run one frame, drawing its own message box, until it has written the record.
class BestScoreSave {
 public:
  virtual ~BestScoreSave() = default;
  // Keeps the points as the best score and starts writing them.
  virtual void Start(int32_t points) = 0;
  // One frame of the save, called while the table draws the ranking under it.
  virtual void Step() = 0;
  virtual bool IsDone() const = 0;
};

// The kan seat's tiles as they were before its own kan: a kan robbed by a win is not completed,
// and its seat keeps the tiles it held when it declared it.
struct KanBefore {
  TehaiList hand;
  tgNakiList melds;
};

// The hand positions the choice does not offer, which the drawing dims: with a list of positions
// every other one, with groups every position in no group.
std::vector<int32_t> CollectBlockedTiles(const HandChoice& choice, int handCount);

struct tg_jyantaku {
  static constexpr int32_t kStartingPoints = 25000;
  static constexpr int kNamePercent = 70;  // scale of the seats' name labels

  tg_jyantaku();
  ~tg_jyantaku();
  tg_jyantaku(const tg_jyantaku&) = delete;
  tg_jyantaku& operator=(const tg_jyantaku&) = delete;

  // Loads the pictures and texts and builds the owned parts and the four seats; called once.
  // False, with no seat built, when the settings' seating would leave a seat empty.
  bool Load(const Package& package, const FontFace& face, const TableSettings& settings);
  // Paints the frame the round state shows: the score board, then the seats' tiles and the
  // centre panel while a hand is on the table.
  void Draw();
  // The seat draw (round state 2): the row of face-down winds, the pointer under the tile circle
  // takes, and below each tile the character who drew it.
  void DrawSeatDraw();
  // The drawn-hand window (round states 47 and 49-53).
  void DrawDrawnHand();
  // The winning hand's window (round states 41 and 43): round, indicators, sticks, yaku, totals.
  void DrawWinWindow();
  // The points exchange (round states 42, 44, 48, 54-56): every seat's points and change, and with
  // dealerMark the dealer's icon where a drawn hand's tenpai word would stand.
  void DrawScoreWindow(bool dealerMark);
  // The final ranking (round states 60 and 61): a column per place; in 61 the best score's save
  // steps over it.
  void DrawGameResult();
  // The record the hand-end windows show: the one being shown, else the last; null without any.
  const WinRecord* ShownRecord() const;
  // "×" and a count in three places of 7 x 13 digits from (x, y), in pixels.
  void DrawCount(int value, int x, int y);
  // The board of the four seats on the right and the table background.
  void DrawScoreBoard();
  // The wall counter, sticks and (with deadWall) the dead wall; nothing before round state 3.
  void DrawCentrePanel(bool deadWall);
  // Shows the word of a logged action (ActionLogEntry kind) in the seat's speech bubble; actions
  // that say nothing (a plain discard) show none.
  void Announce(int seat, int32_t actionKind);
  // The order yaku are listed in on the winning-hand window: true when yaku a comes before b.
  static bool YakuBefore(int a, int b);
  // The win rules and the two-han option that the rule bytes select.
  void ApplyRuleBytes();

  Player* seat[4] = {};
  PlayerList players;
  YamaHai* wall = nullptr;  // not owned here
  int32_t roundIndex = 0;   // 0-15: round wind x 4 + hand number
  int32_t honba = 0;
  int32_t dealer = 0;
  int32_t turnSeat = 0;
  int32_t callCount = 0;       // calls and kans in the hand so far (the round flow's counter)
  int32_t localMember = 0;     // this console's member index in an ad-hoc game; 0 on the host
  int32_t twoHanMinimum = 0;   // the "二翻縛り" option
  uint8_t lastHand = 0;
  EvalRules rules{};           // per-yaku han and the rule flags of a win
  RoundInfo winContext{};      // refreshed by every win evaluation of the service
  int32_t deposit = 0;         // riichi sticks on the table
  int32_t redFives[3] = {};
  int32_t uma = 0;
  int32_t yakitoriPenalty = 0;  // points
  int32_t roundState = 0;
  Player* human = nullptr;
  int32_t humanIndex = 0;
  uint8_t ruleBytes[4] = {};

  // The round flow's fields.
  uint8_t dialogOpen = 0;
  uint8_t bust = 0;
  uint8_t dealerWon = 0;
  uint8_t dealPasses = 1;
  int32_t firstDealer = 0;
  int32_t windRounds = 0;       // times the deal came back to the first dealer
  int32_t pendingRiichi = 0;    // bit 0: the discard declares riichi; bit 1: a double riichi
  int32_t riichiCount = 0;
  int32_t kanCount[4] = {};
  int32_t kanTotal = 0;
  int32_t firstDiscardCount = 0;
  int32_t firstDiscards[4] = {-1, -1, -1, -1};
  int32_t drawnTile = -1;
  int32_t handsPlayed = 0;
  int32_t stepDelay = 30;       // frames between automatic steps
  int32_t countdown = 0;        // frames
  int32_t countdownReload = 0;  // frames
  int32_t brokenSeat = -1;      // the wall-break seat of the "ワレメ" option; -1 when off
  int32_t discarder = -1;       // seat of the discard being answered
  int32_t calledSeat = -1;      // the seat that has just called a pon or chi and discards undrawn
  int32_t discardTile = 0;      // its tile code
  int32_t subStep = 0;          // step of the seat draw, dealer decision, dice and deal records
  RoundFlow::Saikoro saikoro;   // the dice on the centre panel
  RoundFlow::Bagime bagime;
  RoundFlow::tg_Oyagime oyagime;
  RoundFlow::tg_Yamagime yamagime;
  RoundFlow::HaiKubari haiKubari;
  uint8_t neverWon[4] = {};     // the "焼き鳥" flags
  int32_t continueChoice = 0;   // 0 play again, 1 end
  // The application's sounds; null plays nothing. Effects (RoundFlow::Effect): 3 cursor,
  // 4 confirm, 5 back, 9 a tile, 10 the dice landing; the second player's: 2 the dice rolling,
  // 14 stops it; a voice cue (0 pon, 1 chi, 2 kan, 3 ron, 4 riichi, 5 tsumo) in the voice of a
  // seat's character.
  std::function<void(int)> playEffect;
  std::function<void(int)> playSound2;
  std::function<void(int character, int cue)> playVoice;
  int32_t bestScore = 0;        // points; the local player's best final score
  uint8_t scoreRecord = 0;      // single play with the settings that may set a record
  BestScoreSave* bestSave = nullptr;  // not owned; null leaves a record unsaved
  ActionLog actionLog;
  int32_t kanTile = -1;         // tile code of the own kan being answered (the added tile, or the quad's first)
  KanBefore kanBefore;
  // Ad-hoc play: the link to the other consoles (null in single play) and every member's last
  // block, by member index; the own one is what this console edits and posts.
  RoundLink* link = nullptr;
  RoundSyncBlock mirrors[4];
  uint8_t exchanged = 0;        // every console holds the values the host handed out in this step
  std::vector<WinRecord> winRecords;
  int32_t shownRecord = 0;
  int32_t winPage = 0;  // the win window's page: 0 the yaku, 1 the winning hand (triangle in state 41)
  std::vector<RankEntry> ranking;
  Pad* pad = nullptr;           // the application's pad: circle steps through results and menus
  // The seed of each new game and hand: the real-time clock's low word unless a test scripts it.
  std::function<uint32_t()> randomSeed;

  // Owned parts, built by Load (a table filled by hand leaves them empty). The labels outlive the
  // seats that point at them.
  TextureSprite basePicture, itemPicture, charPicture;
  TextureSprite numberPicture;  // the board's digits and signs, 18 x 24 cells
  numTexture digitText;         // the digit set of the windows and the stick counts, from the font
  fontTexture nameText[8];
  fontTexture timesText;  // "×" in front of the deposit and honba counts
  Fukidasi bubbles;       // the calls' speech bubbles beside the board rows
  // The seat draw's lines: "場所を決めます", "任意の牌を選択してください", "対戦相手が選択しています".
  fontTexture seatDrawText[3];
  // The drawn hand's words: "流局", then the abortive draws of round states 49-52 in order.
  fontTexture drawnHandText[5];
  int32_t shownDrawnHand = 0;  // the word the drawn-hand window showed last, kept through state 53
  WindowTexts windowTexts;     // the hand-end and game-end windows' texts and the round names
  dlgReturnTitle returnTitle;  // the play-again question of round state 62
  std::unique_ptr<HaiSprite> haiSprite;
  std::unique_ptr<HaiSpriteMini> haiSpriteMini;
  std::unique_ptr<YamaHai> ownedWall;
  std::unique_ptr<HaiDrawList> drawList;
  std::unique_ptr<tgActionDialog> actionDialog;  // built with the table; Load renders its labels
  std::unique_ptr<Player> ownedSeats[4];

 private:
  void BuildSeats(const struct SeatPlan plan[4], const Package& pictures, const FontFace& face,
                  const TableSettings& settings);
};
