/*
 * Turns the configuration block into house rules and does the bookkeeping of a match: dealing,
 * scoring and finding seats. Settings travel as little-endian bytes through Write and Read, and
 * ApplySettings later translates the raw choices into rule flags. The flow calls Deal once the
 * round has been reset, then ScoreFinish as seats go out, which also refreshes the standings.
 * Scores last across games, while card counts belong to the current one.
 */
#include "table/daifugo/rules/daifugo_game.h"

#include <cstring>

#include "table/engine/lobby/lobby.h"

namespace {

// Shifting an unsigned copy gives the same bytes on any machine and for negative values: -1
// becomes four 0xFF bytes.
void PutWord(uint8_t* bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t GetWord(const uint8_t* bytes) {
  uint32_t value = 0;
  // Widened before the shift, because a top byte of 0x80 or more would not fit a signed int once
  // moved up 24 bits.
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return static_cast<int32_t>(value);
}

// Number of choices per option row; a stored choice beyond its row takes the first.
constexpr uint8_t kRowChoices[DaifugoSettings::kRows] = {4, 3, 2, 2, 2, 3, 2, 3, 4, 2, 2,
                                                         2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2};
constexpr int kRoundsByChoice[4] = {3, 5, 10, 15};
constexpr int kJokersByChoice[3] = {1, 2, 0};
constexpr int kReturnByChoice[3] = {2, 1, 0};
constexpr int kOrderByChoice[3] = {1, 2, 0};

}  // namespace

// Clears the block first so that bytes between the fields are zero. The assertion ties the layout
// constants to this struct.
void DaifugoSettings::Write(uint8_t* bytes) const {
  using namespace lobby_settings;
  static_assert(kDaifugoBytes == kBytes && kDaifugoRules == kRows);
  std::memset(bytes, 0, kBytes);
  PutWord(bytes, playMode);
  for (int i = 0; i < 4; ++i) PutWord(bytes + kDaifugoSeats + 4 * i, characterIds[i]);
  std::memcpy(bytes + kDaifugoValues, choices.data(), kRows);
  std::memcpy(bytes + kDaifugoFlags, enabled.data(), kRows);
  PutWord(bytes + kDaifugoStart, startMember);
}

// Copies values without checking them; ApplySettings is where an out-of-range choice is replaced.
DaifugoSettings DaifugoSettings::Read(const uint8_t* bytes) {
  using namespace lobby_settings;
  DaifugoSettings settings;
  settings.playMode = GetWord(bytes);
  for (int i = 0; i < 4; ++i) settings.characterIds[i] = GetWord(bytes + kDaifugoSeats + 4 * i);
  std::memcpy(settings.choices.data(), bytes + kDaifugoValues, kRows);
  std::memcpy(settings.enabled.data(), bytes + kDaifugoFlags, kRows);
  settings.startMember = GetWord(bytes + kDaifugoStart);
  return settings;
}

DaifugoGame::DaifugoGame(DaifugoRandom::Clock clock, DaifugoDisplay* display, DaifugoLink* link)
    : random(std::move(clock)), display_(display), link_(link) {
  random.Seed(0);
}

// Order matters here, since some rules depend on others set above them. It must also run before
// InitSeats, which reads networked.
void DaifugoGame::ApplySettings(const DaifugoSettings& settings) {
  int x[DaifugoSettings::kRows];
  for (int row = 0; row < DaifugoSettings::kRows; ++row) {
    x[row] = settings.choices[row] < kRowChoices[row] ? settings.choices[row] : 0;
  }
  DaifugoRules& r = rules;
  totalRounds = kRoundsByChoice[x[0]];
  r.revolutionAllowed = x[1] != 2;
  r.revolutionWithoutJoker = x[1] == 0;
  r.straightsAllowed = x[2] == 0;
  r.straightRevolution = x[3] == 0;
  r.keepRevolution = x[4] == 1;
  r.jokerCount = kJokersByChoice[x[5]];
  r.noJokerFinish = x[6] == 0 || r.jokerCount == 0;
  r.jokerReturn = kReturnByChoice[x[7]];
  r.startRule = x[8];
  r.eightCut = x[9] == 0;
  r.noTwoFinish = x[11] == 0;
  // The finishing bans are nested: eights are banned only if twos are and the eight cut is on.
  // Without a joker ban the later line drops both; with no jokers in the deck that ban counts as
  // on, so the others can still apply.
  r.noEightFinish = x[10] == 0 && r.eightCut && r.noTwoFinish;
  r.clearOnFinish = x[12] == 0;
  r.suitLockMode = x[13] == 0 ? 2 : 0;
  r.numberLock = x[14] == 0;
  r.elevenBack = x[15] == 0;
  r.capitalFall = x[16] == 0;
  r.playOnAfterFall = x[17] == 0;
  r.seatOrder = kOrderByChoice[x[18]];
  r.cardExchange = x[19] == 0;
  r.keepJokersOut = x[20] == 1;
  r.passLock = x[21] == 1;
  r.playerCount = 4;
  if (!r.noJokerFinish) r.noTwoFinish = r.noEightFinish = 0;
  playMode = settings.playMode;
  networked = playMode == 2 || playMode == 3;
  int member = networked && link_ ? link_->GetLocalIndex() : 0;
  // Converts the starting member into this console's seat: starting member 1 seen from member 3
  // gives (1 + 4 - 3) % 4 = 2. The outer steps keep odd input within 0..3.
  firstLeaderSeat = r.startRule == 0 ? ((settings.startMember + 4 - member) % 4 + 4) % 4 : 0;
}

// True when every card of the seat is a forbidden finisher while some other active seat still
// holds one that is not. An empty hand, or a table where all are equally stuck, gives false.
bool DaifugoGame::IsStuckWithForbidden(int seat) const {
  const DaifugoSeat& s = seats[seat];
  if (s.cardCount == 0) return false;
  for (int i = 0; i < s.cardCount; ++i) {
    if (!rules.IsForbiddenFinisher(s.cards[i])) return false;
  }
  for (int other = 0; other < rules.playerCount; ++other) {
    if (other == seat || seats[other].finished) continue;
    for (int i = 0; i < seats[other].cardCount; ++i) {
      if (!rules.IsForbiddenFinisher(seats[other].cards[i])) return true;
    }
  }
  return false;
}

// Place points plus one point for each card the others still hold, taken from their scores. Going
// out first against hands of 3, 5 and 2 earns 50 + 10 = 60. The hand must be compacted beforehand
// so that counts are current.
void DaifugoGame::ScoreFinish(int seat, int place) {
  int points = 0;
  if (place == 1) points = 50;
  if (place == 2) points = 20;
  if (place == rules.playerCount - 1) points = -20;
  if (place == rules.playerCount) points = -50;
  for (int other = 0; other < rules.playerCount; ++other) {
    if (other == seat) continue;
    seats[other].score -= seats[other].cardCount;
    points += seats[other].cardCount;
  }
  seats[seat].score += points;
  UpdateStandings();
}

// One plus the number of higher scores, so ties share a standing: 60, 10, 10, -80 gives 1, 2, 2,
// 4.
void DaifugoGame::UpdateStandings() {
  for (DaifugoSeat& seat : seats) {
    seat.standing = 1;
    for (const DaifugoSeat& other : seats) seat.standing += other.score > seat.score;
  }
}

bool DaifugoGame::IsGameOn() const {
  int finished = 0;
  for (int i = 0; i < rules.playerCount; ++i) finished += seats[i].finished;
  return finished < rules.playerCount - 1;
}

bool DaifugoGame::IsLastTwo() const {
  int playing = 0;
  for (int i = 0; i < rules.playerCount; ++i) playing += !seats[i].finished;
  return playing == 2;
}

// Values run from 1 to 13 in four suits, with jokers at 14. Cards are added to the existing
// cardCount, so InitRound must have zeroed it.
void DaifugoGame::Deal() {
  int n = 52 + rules.jokerCount;
  DaifugoCard deck[54];
  for (int c = 0; c < n; ++c) deck[c] = c < 52 ? DaifugoCard{c / 4 + 1, c % 4 + 1} : DaifugoCard{14, c - 51};
  for (int i = 0; i < 2 * n; ++i) {
    int a = random.Next(n);
    int b = random.Next(n);
    std::swap(deck[a], deck[b]);
  }
  for (int i = n - 1; i >= 1; --i) std::swap(deck[i], deck[random.Next(i + 1)]);
  // A random first seat spreads the extra cards fairly: of 54, the first two seats served get 14
  // and the others 13.
  int first = random.Next(rules.playerCount);
  for (int j = 0; j < n; ++j) {
    DaifugoSeat& seat = seats[(first + j) % rules.playerCount];
    seat.cards[j / rules.playerCount] = deck[j];
    ++seat.cardCount;
  }
}

// Returns -1 when no seat has the rank, as in the first game, so callers must check before
// indexing.
int DaifugoGame::SeatOfRank(int rank) const {
  for (int i = 0; i < rules.playerCount; ++i) {
    if (seats[i].rank == rank) return i;
  }
  return -1;
}

int DaifugoGame::SeatOfMember(int member) const {
  for (int i = 0; i < rules.playerCount; ++i) {
    if (seats[i].netMember == member) return i;
  }
  return -1;
}
