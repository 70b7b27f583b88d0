// One frame of the move exchange between the two consoles of a network game, over this console's
// record (read back from its game-mode buffer) and the other's: moves are announced, acknowledged
// and answered with the turn, the mover's clock runs, a resignation ends the game and a quit is
// asked and acknowledged. The caller reads both records, writes its own back when told, and acts
// on the event (panels, dialogs, leaving).
#pragma once

#include <optional>

#include "table/shogi/game/shogi_match.h"
#include "table/shogi/game/shogi_net.h"

namespace shogi {

// Network match states beyond ShogiMatch's: the player has moved, is waiting, has applied the
// other's move.
enum NetMatchState : int { kNetWaitingState = 6, kNetMovedState = 7, kNetAppliedState = 8 };
// The player kind of the side the other console plays.
constexpr int kRemotePlayer = 6;

// The turn-order roulette over the link: the host's record carries its face, and once its player
// has stopped it, the decision. The host keeps the decision in every record of the game, since the
// guest may reach its own roulette only after the host's has ended.
void PutHostRoulette(NetMoveRecord& own, int face, bool decided);
// The guest's side once the host's record carries a decision (always the other face), else none.
std::optional<int> GuestRouletteFace(const NetMoveRecord& host);

class NetExchange {
 public:
  enum Event : int {
    kNoEvent,
    kPeerQuit,    // the other console quits: show its notice (the acknowledgement is in `own`)
    kQuitDone,    // the own quit was acknowledged: leave the network
    kOutOfStep,   // the other's record cannot follow the history: handled as a lost link
    kDrawn,       // the history is full: the game ends drawn
  };
  struct Result {
    bool publish = false;  // `own` changed and is to be written and published
    Event event = kNoEvent;
  };

  // playerSide: the side this console's player plays; host: this console is the room's host.
  NetExchange(int playerSide, bool host) : playerSide_(playerSide), host_(host) {}

  // The record that starts the game: 9 when this console's side moves first, else 6; the host's
  // also carries its side as the roulette's decision.
  NetMoveRecord Start(ShogiMatch& match);
  Result Step(ShogiMatch& match, NetMoveRecord& own, const NetMoveRecord& other);
  // After the player's move (state 7) or resignation (state 10): the record that announces it.
  void Announce(ShogiMatch& match, NetMoveRecord& own) const;
  // The player confirmed quitting: 11 goes out once.
  void RequestQuit(NetMoveRecord& own);
  bool Quitting() const { return quitting_; }

  // Records at which both consoles end the game drawn, each on its own.
  static constexpr int kMoveLimit = 600;

 private:
  Result Quit(NetMoveRecord& own, const NetMoveRecord& other);
  bool TakeRemote(ShogiMatch& match, NetMoveRecord& own, const NetMoveRecord& other);

  int playerSide_;
  bool host_;
  bool quitting_ = false;
};

}  // namespace shogi
