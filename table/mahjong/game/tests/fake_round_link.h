// Ad-hoc members in one process: each table's link posts into a shared board that every link
// reads, as the game mode hands every member's block to every console. A test forges a block,
// drops a member or breaks the connection by changing the board or a link's state.
#pragma once

#include <array>

#include "table/mahjong/game/round_link.h"

struct LinkBoard {
  std::array<SyncBytes, 4> blocks{};  // what each member posted last
  std::array<bool, 4> lost{};         // the host's lost flags
  int members = 4;
};

class FakeRoundLink : public RoundLink {
 public:
  static constexpr int kInGame = 10;

  FakeRoundLink(LinkBoard& board, int index) : board_(board), index_(index) {}
  // A leave takes one frame of the link to finish.
  void Update() override {
    ++updates;
    if (state == kLeaving) state = kLeft;
  }
  int GetState() const override { return state; }
  void Sync() override {}
  void Send(const SyncBytes& block) override { board_.blocks[index_] = block; }
  const uint8_t* GetMember(int index) override { return board_.blocks[index].data(); }
  int GetMemberCount() const override { return board_.members; }
  bool IsMemberLost(int index) override { return board_.lost[index]; }
  void SetControlFlag(int showErrors) override { controlFlag = showErrors; }
  void Leave() override {
    ++leaves;
    state = kLeaving;
  }

  int state = kInGame;
  int controlFlag = 1;
  int leaves = 0;
  int updates = 0;

 private:
  LinkBoard& board_;
  int index_;
};
