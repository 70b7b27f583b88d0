// What the card tests share: a host whose anchor holder places node "null_cardN" at a point made
// of N (so a card's anchor names its slot), that records sounds, cameras, highlights and log lines
// and feeds the pad; draws of vlibRand counted and, when a test scripts them, answered.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "games/card/play/card_battle.h"

// When set, answers vlibRand(n) in place of the generator.
extern std::function<std::uint32_t(int n)> scriptedRand;
// Every vlibRand range drawn since the last clear.
extern std::vector<int> randDraws;

class FakeHost : public CardBattleHost {
 public:
  int FindNode(const char* name) override;
  CardVec AnchorPoint(int node) override;
  bool ReadPad(std::uint32_t* pressed, std::uint32_t* held) override;
  void Se(int entry) override { sounds.push_back({frame, entry}); }
  void BgmStop() override { ++bgmStops; }
  void SetPlayCamera() override { cameras.push_back("play"); }
  void SetPauseCamera() override { cameras.push_back("pause"); }
  void ShowTable(const card_btlMain&) override { tableFrame = frame; }
  void Highlight(int card, bool on) override { highlights.push_back({card, on}); }
  void Place(const card_btlMain&) override { ++frame; }
  void Trace(const char* line) override { traces.emplace_back(line); }

  struct Sound {
    int frame, entry;
  };
  // Frames on which `entry` sounded.
  std::vector<int> SoundFrames(int entry) const;
  int Count(int entry) const { return int(SoundFrames(entry).size()); }

  int frame = 0;  // Updates so far
  std::uint32_t pressed = 0, held = 0;
  bool padFails = false;
  std::vector<Sound> sounds;
  int bgmStops = 0, tableFrame = -1;
  std::vector<std::string> cameras, traces;
  std::vector<std::pair<int, bool>> highlights;
};

// The anchor number behind a node of FakeHost (the N of "null_cardN").
inline int anchorNumber(int node) { return node; }

// A battle on a fake host.
struct Match {
  explicit Match(std::int32_t ruleWord = 0, std::uint32_t seed = 1);
  // One Update (with the overlay's reading of the state left to the hud tests).
  void Frame(std::uint32_t pressed = 0, std::uint32_t held = 0);
  // Frames until `done` holds; false when `limit` frames pass first.
  bool Until(const std::function<bool()>& done, int limit = 100000);
  // Through the opening to the first frame of play.
  void ToPlay();
  // Plays to the end of the match, `input` answering the pad of every frame.
  void Play(const std::function<std::uint32_t(const card_btlMain&)>& input = nullptr);

  FakeHost host;
  card_btlMain b;
};

// A battle already in play with the given cards in the hands (-1 empty), the decks empty.
void setHands(card_btlMain* b, const std::int32_t p1[3], const std::int32_t p2[3]);
