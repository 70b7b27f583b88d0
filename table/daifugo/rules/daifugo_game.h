// The daifugo game record: seats, table, house rules, scoring and the flow that moves a match from
// the deal through exchanges, tricks and ranks to its end, alone or between up to four consoles.
// The play scene owns a record, steps it once per frame, feeds it the player's buttons and draws
// it; what it shows beyond the record goes through DaifugoDisplay, and the consoles meet through
// DaifugoLink.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "table/daifugo/rules/daifugo_cards.h"
#include "table/daifugo/rules/daifugo_table.h"

// The 68-byte block the configuration scene fills and the lobby sends (little-endian).
struct DaifugoSettings {
  static constexpr int kRows = 22, kBytes = 68;
  int32_t playMode = 0;  // 0 quick, 1 custom against the computer, 2 network host, 3 network guest
  std::array<int32_t, 4> characterIds{};
  std::array<uint8_t, kRows> choices{};
  std::array<uint8_t, kRows> enabled{};
  int32_t startMember = 0;  // network games: the member leading the first game under start rule 0

  void Write(uint8_t* bytes) const;
  static DaifugoSettings Read(const uint8_t* bytes);
};

// One console's 72-byte record of a network game.
struct DaifugoNetRecord {
  static constexpr int kBytes = 72, kCards = 8;
  uint8_t bytes[kBytes] = {};
  int Code() const { return bytes[1]; }
};

// What the record shows beyond its own fields: the seats' icons, speech texts, names and effects.
class DaifugoDisplay {
 public:
  virtual ~DaifugoDisplay() = default;
  // The icon of `slot` shows `character` (0 the local player, 1..8 the computer characters).
  virtual void SetIcon(int slot, int character) = 0;
  virtual void SetMood(int slot, int mood) = 0;
  virtual void AnimateIcons() = 0;
  // The 14 speech lines of a slot, Shift-JIS, joined with carriage returns.
  virtual void SetSpeechText(int slot, const std::string& sjisLines) = 0;
  // The four names in seat order (UTF-8), one a row.
  virtual void SetNames(const std::array<std::string, 4>& names) = 0;
  virtual void PlayEffect(int effect) = 0;
};

// The ad-hoc game mode as the daifugo flow uses it (the play scene adapts the manager).
class DaifugoLink {
 public:
  virtual ~DaifugoLink() = default;
  // Writes this console's record and sends it.
  virtual void Send(const uint8_t* record) = 0;
  // Member i's record (DaifugoNetRecord::kBytes), null when there is none.
  virtual const uint8_t* GetMember(int index) = 0;
  virtual int GetMemberCount() = 0;
  virtual int GetLocalIndex() = 0;
  // Member i has left the game.
  virtual bool IsMemberLeft(int index) = 0;
  virtual void SetControlFlag(int value) = 0;
  // The nickname of member i, UTF-8.
  virtual std::string GetMemberName(int index) = 0;
};

struct DaifugoSeat {
  std::string name;  // Shift-JIS
  const char* const* lines = nullptr;  // 14 Shift-JIS speech lines
  int32_t talk = 0, daring = 0, style = 0;
  DaifugoCard cards[16] = {};
  uint8_t raised[16] = {};
  int32_t tint[16] = {};
  uint8_t faceKnown[16] = {};
  uint8_t finished = 0;
  uint8_t passLocked = 0;
  uint8_t handVisible = 0;
  uint8_t remoteHuman = 0;
  int32_t cardCount = 0;
  int32_t rank = 0;  // 1..4 a rank, 11+k finished in place k+1, 21 fell, 22..25 final standing + 21
  int32_t rankBadge = 0;
  int32_t standing = 1;
  int32_t score = 0;
  int32_t speechLine = -1;
  int32_t characterId = 0;
  int32_t slot = 0;
  int32_t netMember = -1;
};

// The character texts: record 0 the local player, 1..8 the computer characters.
struct DaifugoCharacterRecord {
  const char* name;  // Shift-JIS
  const char* lines[14];
  int32_t talk, daring, style;
};
extern const DaifugoCharacterRecord kDaifugoCharacters[9];

class DaifugoGame {
 public:
  enum State {
    kGameLoop = 0, kIntro = 1, kDeal = 2, kDealAnimation = 4, kExchange = 5, kChooseLeader = 6,
    kHumanTurn = 7, kHumanSelect = 8, kHumanGive = 9, kOtherTurn = 10, kExchangeStep = 11, kPass = 12,
    kConfirmPass = 13, kPlayCards = 14, kEndMatch = 15, kRevolution = 16, kInvert = 17,
    kElevenBack = 18, kEndGame = 19, kResult = 20,
  };
  static constexpr int kStackDepth = 8;
  static constexpr int kSelectPass = -5, kClear = -1;

  DaifugoGame(DaifugoRandom::Clock clock, DaifugoDisplay* display, DaifugoLink* link = nullptr);

  // --- house rules and scoring
  void ApplySettings(const DaifugoSettings& settings);
  bool IsStuckWithForbidden(int seat) const;
  void ScoreFinish(int seat, int place);
  void UpdateStandings();
  int NextSeat(int seat) const { return (seat + 1) % rules.playerCount; }
  bool IsGameOn() const;
  bool IsLastTwo() const;
  bool IsMatchOver() const { return roundNumber == totalRounds; }
  void Deal();

  // --- the flow
  void StartGame(const DaifugoSettings& settings);
  void InitDisplay();
  // Prepares a match: the next step starts it (the play scene's first drawing of the table).
  void Prepare(const DaifugoSettings& settings);
  void Step();
  void HumanSelect(int slot);
  void HumanGiveSelect(int slot);
  void ConfirmPassButton();
  void Continue();
  bool HumanCanPlay() const;
  bool CanSelectCard(int slot) const;
  // Whether these cards of the seat make a play the table accepts (sorted or not).
  bool IsLegalPlay(const DaifugoCard* cards, int n) const;
  // The not-selectable tints of the local hand, after the cursor or the selection changed.
  void RefreshBlockedTints();
  // Refreshes netRecords from the link and hands the seats of members that left to the computer.
  void SyncNetwork();
  void SetRet(int state);
  void PopRet();
  void SetState(int state) { flowState = state, subState = 0; }
  void ResetState(int state);
  void Wait(int frames) { waitCounter = frames; }
  void ClearWait() { waitCounter = 0; }

  // --- the record
  DaifugoRules rules;
  DaifugoTable table;
  DaifugoSeat seats[4];
  DaifugoRandom random;
  uint8_t firstGame = 1;
  uint8_t trickOver = 0;
  int32_t trickOwner = 0;
  int32_t finishCount = 0;
  int32_t totalRounds = 3, roundNumber = 1;
  int32_t backDesign = 0;

  int32_t flowState = 0, subState = 0;
  struct Return {
    int32_t state, subState;
  };
  Return jStack[kStackDepth] = {};
  int32_t stackDepth = 0;
  int32_t waitCounter = 0;  // vertical blanks
  int32_t activeSeat = -1;
  int32_t localSeat = 0;
  int32_t handSlots = 0;
  int32_t cursor = -16;
  uint8_t showBanner = 0, resultShown = 0, matchOver = 0, restartFlow = 0, exchanging = 0;
  uint8_t paused = 0, paused2 = 0, soundOn = 1, cursorEnabled = 1;
  uint8_t networked = 0;
  int32_t playMode = 0;
  int32_t firstLeaderSeat = 0;
  // A peer sent a record that breaks the rules; the play scene ends the network game.
  uint8_t netFault = 0;
  DaifugoNetRecord netRecords[4];
  DaifugoNetRecord ownRecord;

  uint8_t IsHost() const { return networked && playMode == 2; }
  int ForcedGiveCount(int rank) const { return 3 - rank; }
  int SeatOfRank(int rank) const;
  int SeatOfMember(int member) const;

 private:
  void InitSeats(const DaifugoSettings& settings);
  void LoadCharacterTexts(int resetLocalRank);
  void InitRound();
  void PlaySe(int effect);
  void SetMood(int seat, int mood);
  int WaitAB(int a, int b) const;
  bool LocalOut() const { return seats[localSeat].finished; }

  void GameLoop();
  void GameIntro();
  void DealCards();
  void DealAnimation();
  void Exchange();
  void ExchangeForced(int base, int giverRank, int receiverRank);
  void ExchangeChosen(int base, int giverRank, int receiverRank);
  void FinishExchange();
  void ChooseGiveCards(int seat, int n);
  void ChooseLeader();
  void HumanTurn();
  void OtherTurn();
  void Pass();
  void PlayCards();
  void FinishPlay(int seat);
  void CapitalFall();
  void NextTurn();
  bool ClearTable();
  void RevolutionAnnounce();
  void InvertState();
  void ElevenBack();
  void InvertHands();
  void EndGame();
  void EndMatch();
  void NextGame();
  void ReorderSeats();
  int FinishRemark(int seat) const;
  void FindHolder(DaifugoCard card, int& seat, int& slot) const;
  int RaisedCards(int seat, DaifugoCard* cards) const;
  bool SequenceCompletable(int seat, const DaifugoCard* chosen, int n, int length) const;
  bool GroupSelectable(int seat, const DaifugoCard* chosen, int n, int b) const;
  void ConfirmHumanPlay(bool leading);
  bool WouldBeRevolution(const DaifugoCard* cards, int n) const;
  void ExchangeGiveDone(int seat, int n);

  bool PlayAllowed(const DaifugoCard* cards, int n) const;
  void ClearSelection(int seat);
  void PreselectDiamond();
  bool FirstPlayOfGame() const { return table.cardsPlayed == 0; }
  bool TableBeatable() const;

  // Network.
  void ClearOwnRecord(int code, int member);
  void SendOwn();
  bool GuestsShow(std::initializer_list<int> codes) const;
  const DaifugoNetRecord& Host() const { return netRecords[0]; }
  bool ReadCards(const uint8_t* bytes, int count, DaifugoCard* cards);
  bool MarkNetCards(int seat, const uint8_t* bytes, int count);
  void WriteRaised(int seat, uint8_t* bytes, int& count) const;
  bool TurnStartHandshake();
  bool TurnEndHandshake();
  bool ReadDeal();
  void Fault();

  DaifugoDisplay* display_;
  DaifugoLink* link_;
  bool chosePass_ = false;
  int fallenSeat_ = -1;
};
