// The match scene's network game: both consoles first wait for each other on the black screen,
// then every frame run the move exchange over the two game-mode records, announce the own moves
// and resignation, ask the other to quit and watch for a lost link.
#include "platform/kernel/log.h"
#include "table/engine/net/adhoc_manager.h"
#include "table/shogi/game/match_scene.h"
#include "table/shogi/game/shogi_link.h"

namespace shogi {

namespace {
int OtherIndex(const ShogiLink& link) { return 1 - link.LocalIndex(); }
}  // namespace

// Each console says it has reached the match until it sees the other say so too.
void MatchScene::Opening() {
  own_.ready = kReadyMatch;
  link_->Publish(own_);
  const std::optional<NetMoveRecord> other = link_->MemberRecord(OtherIndex(*link_));
  if (other && other->ready == kReadyMatch) matchStep_ = kFading;
}

// The host's record carries its roulette's face and whether its player has stopped it; the guest
// stops on the other face, so the two players always get opposite sides. The guest reads the
// decision from whatever record the host has out, its game's included.
void MatchScene::RouletteExchange() {
  if (link_->IsHost()) {
    NetMoveRecord own;
    PutHostRoulette(own, rouletteFace_, rouletteStopped_);
    own.ready = kReadyMatch;
    return link_->Publish(own);
  }
  const std::optional<NetMoveRecord> host = link_->MemberRecord(0);
  const std::optional<int> face = host ? GuestRouletteFace(*host) : std::nullopt;
  if (!rouletteStopped_ && face) StopRoulette(*face);
}

void MatchScene::NetFrame() {
  WatchLink();
  if (link_->State() != AdhocManager::kInGame || matchStep_ >= kLeave) return;
  link_->Sync();
  if (matchStep_ == kOpening) return Opening();
  if (matchStep_ == kRoulette) return RouletteExchange();
  if (matchStep_ != kPlaying && matchStep_ != kQuitWait) return;
  if (match_->State() == kNetMovedState && own_.message != kNetMoved) AnnounceOwn();
  const std::optional<NetMoveRecord> other = link_->MemberRecord(OtherIndex(*link_));
  if (!other) return;
  if (other->message != heard_) {
    platform::logf("shogi: received message %d sequence %d", other->message, other->sequence);
    heard_ = other->message;
  }
  const NetExchange::Result result = exchange_->Step(*match_, own_, *other);
  if (result.publish) link_->Publish(own_);
  NetEvent(result.event);
}

void MatchScene::NetEvent(NetExchange::Event event) {
  switch (event) {
    case NetExchange::kPeerQuit:
      platform::logf("shogi: the other player quit");
      helpShown_ = false;
      reachOpen_ = false;
      return OpenPanel(kPeerQuit);
    case NetExchange::kQuitDone:
      platform::logf("shogi: the quit was acknowledged");
      link_->Leave();
      matchStep_ = kLeave;
      return;
    case NetExchange::kOutOfStep:
      platform::logf("shogi: the other console's record is out of step");
      return OpenPanel(kLinkError);
    case NetExchange::kDrawn:
      reachOpen_ = false;
      return OpenPanel(kDrawn, kResultLeave);
    case NetExchange::kNoEvent: return;
  }
}

// The player's move or resignation goes out with the history count it makes.
void MatchScene::AnnounceOwn() {
  if (!Networked()) return;
  exchange_->Announce(*match_, own_);
  link_->Publish(own_);
}

void MatchScene::RequestQuit() {
  exchange_->RequestQuit(own_);
  link_->Publish(own_);
  matchStep_ = kQuitWait;
}

// A link that failed, or (on the host) a guest that dropped out, shows the error once; a link
// that has been left ends the scene unless the player still reads a result or a notice.
void MatchScene::WatchLink() {
  if (matchStep_ >= kLeave) return;
  const int state = link_->State();
  const bool lost = state == AdhocManager::kFailed || (link_->IsHost() && link_->IsMemberLost(1));
  const bool reading = panel_ == kResult || panel_ == kDrawn || panel_ == kPeerQuit || panel_ == kLinkError;
  if (lost && !reading && match_->State() != kNoGame) {
    helpShown_ = false;
    reachOpen_ = false;
    platform::logf("shogi: the link to the other console was lost");
    return OpenPanel(kLinkError);
  }
  if (state == AdhocManager::kReady && !reading) matchStep_ = kLeave;
}

void MatchScene::ClosedNetPanel() {
  Play(kDecided);
  link_->Leave();
  matchStep_ = kLeave;
}

}  // namespace shogi
