// The card tests' host and generator script.
#include "games/card/tests/card_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/system/vlibdebug.h"

// Runs card battles with no engine behind them. Match owns a fake host and a battle: each Frame
// stores the pad words in the host and then calls Update, and Until, ToPlay and Play are loops
// over Frame. Random draws go through a wrapper that notes the range asked for and lets a test's
// script answer. The script and the list of ranges are globals, so they outlive a single Match.
std::function<std::uint32_t(int n)> scriptedRand;
std::vector<int> randDraws;

extern "C" std::uint32_t __real__Z8vlibRandi(int n);
// The linker's wrap option sends calls of vlibRandi here, and the __real_ name still reaches the
// generator. The range is noted whether or not a script answers.
extern "C" std::uint32_t __wrap__Z8vlibRandi(int n) {
  randDraws.push_back(n);
  return scriptedRand ? scriptedRand(n) : __real__Z8vlibRandi(n);
}

int FakeHost::FindNode(const char* name) {
  constexpr const char* kPrefix = "null_card";
  // "null_card103" gives node 103; a name without the prefix gives -1.
  if (std::strncmp(name, kPrefix, std::strlen(kPrefix)) != 0) return -1;
  return std::atoi(name + std::strlen(kPrefix));
}

// Node N lies at x = 10 * (N mod 100), y = 40 * (N / 100): a deck, its hand slots and its piles
// are tens of units apart.
CardVec FakeHost::AnchorPoint(int node) { return {10.0f * float(node % 100), 40.0f * float(node / 100), 0, 1}; }

bool FakeHost::ReadPad(std::uint32_t* p, std::uint32_t* h) {
  *p = pressed;
  *h = held;
  return !padFails;
}

std::vector<int> FakeHost::SoundFrames(int entry) const {
  std::vector<int> frames;
  for (const Sound& s : sounds)
    if (s.entry == entry) frames.push_back(s.frame);
  return frames;
}

Match::Match(std::int32_t ruleWord, std::uint32_t seed) {
  // Cleared before Init so that a script left by an earlier test cannot steer this battle. A test
  // sets its own script after constructing the Match.
  scriptedRand = nullptr;
  vlibRandSeed(seed);
  b.Init(&host, ruleWord);
}

void Match::Frame(std::uint32_t pressed, std::uint32_t held) {
  host.pressed = pressed;
  host.held = held;
  b.Update();
}

bool Match::Until(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    Frame();
  }
  // Checked once more so that a condition met by the very last frame still counts.
  return done();
}

void Match::ToPlay() { Until([&] { return b.state == kCardPlay; }); }

void Match::Play(const std::function<std::uint32_t(const card_btlMain&)>& input) {
  for (int i = 0; i < 100000 && b.finished == 0; ++i) {
    const std::uint32_t pad = input ? input(b) : 0;
    // The result banner waits for a held button.
    Frame(pad, b.flow == kCardResult ? kCardPadCircle : 0);
  }
}

void setHands(card_btlMain* b, const std::int32_t p1[3], const std::int32_t p2[3]) {
  // Emptied decks leave nothing to deal, so the hands stay as the test gave them.
  std::fill_n(&b->deck[0][0], kCardPlayers * kCardPerPlayer, -1);
  b->cardsLeft = 0;
  for (int s = 0; s < kCardHand; ++s) {
    b->hand[0][s] = p1[s];
    b->hand[1][s] = p2[s];
    for (int p = 0; p < kCardPlayers; ++p)
      if (b->hand[p][s] != -1) b->cards[b->hand[p][s]].anchor = (p + 1) * 100 + 1 + s;
  }
  b->state = kCardPlay;
  b->flow = kCardInput;
  b->sub = b->sub2 = 0;
}
