/*
 * Hands the turn between two consoles, each writing its own record and reading the other's. The
 * mover announces a move, the receiver applies it and answers received, the mover then goes to
 * waiting, and that gives the receiver the turn. Sequence numbers keep a record that is read on
 * several frames from being applied twice. Once a quit is under way, Step handles nothing else.
 */
#include "table/shogi/game/net_exchange.h"

namespace shogi {

namespace {
void SetState(ShogiMatch& match, int state) { match.Engine().turnState = state; }
}  // namespace

void PutHostRoulette(NetMoveRecord& own, int face, bool decided) {
  own.rouletteFace = face;
  own.rouletteDecided = decided ? 1 : 0;
}

std::optional<int> GuestRouletteFace(const NetMoveRecord& host) {
  if (host.rouletteDecided != 1) return std::nullopt;
  return host.rouletteFace == 0 ? 1 : 0;
}

NetMoveRecord NetExchange::Start(ShogiMatch& match) {
  NetMoveRecord own;
  if (host_) PutHostRoulette(own, playerSide_, true);
  const bool first = playerSide_ == 0;
  own.message = first ? kNetTurn : kNetWaiting;
  if (!first) SetState(match, kNetWaitingState);
  return own;
}

void NetExchange::Announce(ShogiMatch& match, NetMoveRecord& own) const {
  const ShogiEngine& e = match.Engine();
  // The state's number goes out unchanged as the message, so the match must already be in the
  // moved or resigned state.
  own.message = match.State();
  own.sequence = e.historyCount;
  own.seconds = e.engineClock[playerSide_];
  own.move = e.historyCount > 0 ? e.history[e.historyCount - 1] : ShogiMove{};
}

void NetExchange::RequestQuit(NetMoveRecord& own) {
  quitting_ = true;
  own.message = kNetQuit;
}

NetExchange::Result NetExchange::Quit(NetMoveRecord& own, const NetMoveRecord& other) {
  if (own.message == kNetQuit && other.message == kNetQuitAck) return {false, kQuitDone};
  // Stops matching once the acknowledgement is set, so the notice is reported once although the
  // other's request stays readable.
  if (other.message == kNetQuit && own.message != kNetQuitAck) {
    quitting_ = true;
    own.message = kNetQuitAck;
    return {true, kPeerQuit};
  }
  return {};
}

// The other's move or resignation, applied once: the sequence then matches the other's.
bool NetExchange::TakeRemote(ShogiMatch& match, NetMoveRecord& own, const NetMoveRecord& other) {
  ShogiEngine& e = match.Engine();
  ShogiMove legal;
  if (!AcceptRemote(e, other, legal)) return false;
  e.engineClock[1 - playerSide_] = ShownRemoteSeconds(other.seconds);
  match.ApplyRemote(legal, other.message);
  own.sequence = e.historyCount;
  // A record that ended the game leaves kNoGame, which a playing state must not overwrite.
  if (match.State() != kNoGame) SetState(match, kNetAppliedState);
  own.message = kNetReceived;
  return true;
}

NetExchange::Result NetExchange::Step(ShogiMatch& match, NetMoveRecord& own, const NetMoveRecord& other) {
  if (quitting_ || other.message == kNetQuit || other.message == kNetQuitAck) return Quit(own, other);
  Result r;
  // Anything but the exchange's own messages is ignored.
  const bool known = IsNetMessage(other.message);
  if (known && match.State() != kNoGame && own.sequence < other.sequence) {
    if (!TakeRemote(match, own, other)) return {false, kOutOfStep};
    r.publish = true;
  }
  ShogiEngine& e = match.Engine();
  // Tested after the other's record is taken, so a remote move that fills the history ends the
  // game in the same frame.
  if (match.State() != kNoGame && e.historyCount >= kMoveLimit) {
    match.Finish();
    r.event = kDrawn;
  }
  if (match.State() != kNoGame && own.message == kNetMoved && other.message == kNetReceived) {
    SetState(match, kNetWaitingState);
    own.message = kNetWaiting;
    r.publish = true;
  }
  if (match.State() != kNoGame && own.message == kNetReceived && other.message == kNetWaiting) {
    SetState(match, kPlayerToMove);
    own.message = kNetTurn;
    r.publish = true;
  }
  if (own.message == kNetTurn) {
    // The stored total plus the running clock, so 120 and 15 give 135; published on each frame of
    // the turn to keep the other console's display counting.
    own.seconds = e.engineClock[playerSide_] + match.ReadClock();
    r.publish = true;
  }
  if (own.message == kNetWaiting && known) e.engineClock[1 - playerSide_] = ShownRemoteSeconds(other.seconds);
  if (other.message == kNetGameOver) match.Finish();
  return r;
}

}  // namespace shogi
