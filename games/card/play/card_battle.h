// The card battle's rules: the rule word, the decks and their shuffle, the deal, the travel of
// cards between slots, the choice prompt, the turn input and timer, the computer's pick, judging,
// scoring, the match result, the pause menu, the opening and the exit fade. The rules own no scene
// object: anchors, sounds, cameras, lights and the pad go through CardBattleHost, so that a match
// runs without a world (the tests and the benchmark give it anchors of their own).
#pragma once

#include <cstdint>

constexpr int kCardPlayers = 2;
constexpr int kCardPerPlayer = 12;  // the largest card set
constexpr int kCardCount = kCardPlayers * kCardPerPlayer;
constexpr int kCardHand = 3;
constexpr int kCardPairs = 12;
constexpr int kCardKinds = 3;
constexpr int kCardNoLimit = -1;

enum CardKind : int { kCardRock = 0, kCardScissors = 1, kCardPaper = 2 };
enum CardBattleState : int {
  kCardOpening = 0, kCardPlay = 1, kCardPauseOpening = 2, kCardPauseMenu = 3, kCardPauseClosing = 4, kCardExit = 5,
};
enum CardFlowState : int { kCardDeal = 0, kCardPrompt = 1, kCardInput = 2, kCardTurnEnd = 3, kCardResult = 4 };

// Pad bits the battle reads.
constexpr std::uint32_t kCardPadStart = 0x0008, kCardPadUp = 0x0010, kCardPadRight = 0x0020,
                        kCardPadDown = 0x0040, kCardPadLeft = 0x0080, kCardPadTriangle = 0x1000,
                        kCardPadCircle = 0x2000, kCardPadCross = 0x4000, kCardPadSquare = 0x8000;
// Any of UP, RIGHT, LEFT, TRIANGLE, CIRCLE, SQUARE held: shortens the opening, leaves the result.
constexpr std::uint32_t kCardPadAnyHeld = 0xb0b0;

// The battle's sound-effect entries.
enum CardSe : int {
  kCardSeDeal = 3, kCardSeTick = 4, kCardSePlay = 5, kCardSeWin1 = 6, kCardSeWin2 = 7, kCardSeCount = 8,
  kCardSePrompt = 9, kCardSeMatch1 = 10, kCardSeMatch2 = 11,
};

// Frames of the fixed steps.
constexpr int kCardPromptFrames = 90, kCardFlashFrames = 60;
constexpr int kCardBannerEntry = 90, kCardBannerPause = 30, kCardBannerShow = 150;
constexpr int kCardFadeFrames = 30;

struct CardVec {
  float x = 0, y = 0, z = 0, w = 0;
};

// The three settings the rule word packs: mode (0 COM, 1 two players), time index (0 five
// seconds, 1 three, 2 no limit), card set (0 twelve cards, 1 nine).
std::int32_t cardRuleWord(int mode, int time, int cardSet);

struct CardRules {
  int levels;        // star levels per kind: 4 or 3
  int timeLimit;     // frames, kCardNoLimit for none
  int mode;          // 0 against COM, 1 two players
  int playsPerDeal;  // always 1
  int PerPlayer() const { return levels * kCardKinds; }
};
CardRules cardDecodeRules(std::int32_t word);

// 1 when player 1's kind beats player 2's, 2 for the reverse, 0 for equal kinds.
int cardJudge(int kind1, int kind2);

// The anchor of the draw pile's pair `pair`, first (player 1's) card; the second is one higher.
int cardDrawAnchor(int pair);

class card_btlMain;

class CardBattleHost {
 public:
  virtual ~CardBattleHost() = default;
  // The anchor holder's node of that name; its point is the node's matrix turned by pi about X
  // applied to (1, 1, 1, 1).
  virtual int FindNode(const char* name) = 0;
  virtual CardVec AnchorPoint(int node) = 0;
  virtual bool ReadPad(std::uint32_t* pressed, std::uint32_t* held) = 0;  // false: no pad state
  virtual void Se(int entry) = 0;
  virtual void BgmStop() = 0;
  virtual void SetPlayCamera() = 0;
  virtual void SetPauseCamera() = 0;
  // The end of the opening: the opening model stops being drawn and the cards enter the world.
  virtual void ShowTable(const card_btlMain& battle) = 0;
  // The card uses the highlight light set (true) or the normal one.
  virtual void Highlight(int card, bool on) = 0;
  virtual void Place(const card_btlMain& battle) = 0;  // every card at its slot's anchor
  virtual void Trace(const char* line) = 0;
};

struct CardRecord {
  std::int32_t moving = 0;
  std::int32_t kind = 0, stars = 0;
  CardVec velocity, target, offset;  // anchor units per frame; anchor units
  std::int32_t* destination = nullptr;
  std::int32_t* source = nullptr;
  std::int32_t anchor = -1, targetAnchor = -1;  // anchor-holder nodes
};

// A timed banner: the choice prompt or the match result.
struct card_Direct {
  virtual ~card_Direct() = default;
  float x = 0, y = 0, width = 0, height = 0;  // screen pixels
  float shake = 0, shakeSign = 1;             // screen pixels
  bool settled = false;
  std::int32_t visible = 0;
  std::int32_t timer = 0;  // frames
  std::int32_t step = 0;
};

class card_btlMain {
 public:
  void Init(CardBattleHost* host, std::int32_t ruleWord);
  void Update();

  // Exposed for the presentation and the tests.
  void ResetCards();
  void Shuffle();
  void StartMove(int card, int targetAnchor, std::int32_t* destination, std::int32_t* source, float speed);
  bool StepMoves();
  bool Deal();
  bool ShowPrompt();
  bool NoChoiceLeft() const;
  bool AllHandsEmpty() const;
  bool TurnInput();
  bool TickTimer();
  void ReadChoices(std::uint32_t pressed);
  bool EndTurn();
  bool ResolveTurn();
  bool CountUpScore();
  bool ShowResult(std::uint32_t held);
  bool Entrance(std::uint32_t held);
  void PauseInput(std::uint32_t pressed);
  void ExitFade();
  void UpdateGauge();
  int TimerDigit() const;

  CardBattleHost* host = nullptr;
  CardRules rules{4, 150, 0, 1};
  CardRecord cards[kCardCount];
  std::int32_t deck[kCardPlayers][kCardPerPlayer];
  std::int32_t hand[kCardPlayers][kCardHand];
  std::int32_t winPile[kCardPlayers][kCardPairs][2];
  std::int32_t drawPile[kCardPairs][2];
  std::int32_t deckNode[kCardPlayers] = {-1, -1};
  std::int32_t pileNode[kCardPlayers][kCardPerPlayer * 2];

  std::int32_t cardsLeft = 0;
  std::int32_t chosen[kCardPlayers] = {-1, -1};
  std::int32_t played[kCardPlayers] = {-1, -1};
  std::int32_t points[kCardPlayers] = {0, 0};
  std::int32_t shownPoints[kCardPlayers] = {0, 0};
  std::int32_t turnsWon[kCardPlayers] = {0, 0};
  std::int32_t turnsDrawn = 0;
  std::int32_t timer = 0;      // frames, kCardNoLimit for none
  std::int32_t turnResult = 0;
  std::int32_t turnStars[kCardPlayers] = {0, 0};
  float gaugeTarget = 0, gauge = 0;  // gauge units (8.6 a point)
  float fade = 0;                    // 0 black, 1 clear
  std::int32_t winner = 0;
  std::int32_t state = kCardOpening, flow = kCardDeal;
  std::int32_t sub = 0, sub2 = 0;
  std::int32_t counter = 0;  // frames of the opening and the exit fade
  std::int32_t cursor = 0;
  std::int32_t finished = 0;
  std::int32_t flashTimer = 0;  // frames
  std::int32_t dealt = 0;       // cards of the current deal pass
  bool turnCounted = false;
  std::int32_t turns = 0;  // turns resolved, for the trace
  card_Direct prompt, result;

 private:
  void MatchFlow(std::uint32_t held);
  void PlayCards();
  void AwardCards();
  void CountTurn();
  void SnapScore();
  bool BannerStep(std::uint32_t held);
  void TraceTurn();
  void Trace(const char* format, ...);
  std::uint32_t pressed_ = 0;
  bool padRead_ = false;
};
