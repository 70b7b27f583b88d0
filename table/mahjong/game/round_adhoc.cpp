// Ad-hoc play: every console runs the whole round on its own table and the host (member 0) leads.
// It posts the step it has reached with the values the others take over; the clients acknowledge,
// and the host moves on only when every client still present has answered. Every block read from
// another console is checked first: one that no console could write ends the game as a lost
// connection, rather than letting a console play on from values the others do not hold.
#include <algorithm>
#include <iterator>

#include "table/mahjong/game/round_flow.h"
#include "table/mahjong/game/round_internal.h"
#include "table/mahjong/game/round_link.h"
#include "table/mahjong/game/seats.h"

namespace RoundFlow {

namespace {

RoundSyncBlock& Own(tg_jyantaku& t) { return t.mirrors[t.localMember]; }
const RoundSyncBlock& HostBlock(const tg_jyantaku& t) { return t.mirrors[0]; }
bool IsHost(const tg_jyantaku& t) { return t.localMember == 0; }

// Every client the host still receives passes the test (at once when the host plays alone).
template <typename Test>
bool AllClients(tg_jyantaku& t, Test test) {
  const int members = std::min(t.link->GetMemberCount(), 4);
  for (int m = 1; m < members; ++m) {
    if (!t.link->IsMemberLost(m) && !test(t.mirrors[m], m)) return false;
  }
  return true;
}

void PostHeader(tg_jyantaku& t, uint8_t kind, uint8_t phase, uint8_t step) {
  RoundSyncBlock& own = Own(t);
  own.kind = kind;
  own.phase = phase;
  own.step = step;
  Post(t);
}

// The seat whose console dropped out is played by its computer player from now on; during a hand
// that player is told the hand so that it can take over the tiles in play.
void TakeOverSeatsOf(tg_jyantaku& t, int member) {
  for (int j = 0; j < 4; ++j) {
    auto* remote = dynamic_cast<AdhocHumanPlayer*>(t.players.GetPlayer(j));
    if (!remote || remote->adhocNumber != member || remote->IsTakenOver()) continue;
    remote->SetTakenOver();
    if (t.roundState >= kAwaitHandStart && t.roundState <= kDraw && remote->GetPlugIn()) {
      remote->GetPlugIn()->Handle(kRequestHandStart, t.players.roundWord, (j - t.dealer) & 3);
    }
  }
}

// Copies every member's block into its mirror; false when one fails the checks.
bool MirrorMembers(tg_jyantaku& t) {
  const int members = std::min(t.link->GetMemberCount(), 4);
  for (int m = 0; m < members; ++m) {
    const uint8_t* data = t.link->GetMember(m);
    if (!data) continue;
    const std::optional<RoundSyncBlock> block = ReadSyncBlock(data, kSyncBlockBytes);
    if (!block) return false;
    t.mirrors[m] = *block;
  }
  return true;
}

}  // namespace

void Post(tg_jyantaku& t) { t.link->Send(WriteSyncBlock(Own(t))); }

void LoseConnection(tg_jyantaku& t) {
  t.link->Leave();
  t.roundState = kLeaving;
}

void SyncNetwork(tg_jyantaku& t) {
  if (!t.link) return;
  if (t.roundState == kLeaving) {
    t.link->Update();
    if (t.link->GetState() == RoundLink::kLeft) t.roundState = kFinished;
    return;
  }
  if (t.roundState == kFinished) return;
  if (t.link->GetState() == RoundLink::kLeaving || t.link->GetState() == RoundLink::kLeft) return;
  t.link->Update();
  if (t.link->GetState() == RoundLink::kDisconnected) return LoseConnection(t);
  if (t.link->IsBusy()) return;
  t.link->Sync();
  if (!MirrorMembers(t)) return LoseConnection(t);
  const int members = std::min(t.link->GetMemberCount(), 4);
  for (int m = 1; m < members; ++m) {
    if (t.link->IsMemberLost(m)) TakeOverSeatsOf(t, m);
  }
}

void ResetMirrors(tg_jyantaku& t) {
  std::fill(std::begin(t.mirrors), std::end(t.mirrors), RoundSyncBlock{});
  Post(t);
}

void OpenExchange(tg_jyantaku& t, RoundSyncBlock block) {
  t.exchanged = 0;
  // The client's cleared answer is posted too: the next mirror copy would bring the old one back.
  if (IsHost(t)) {
    block.phase = kSyncPost;
    SetPayloadByte(block, 0, 0);
    Own(t) = block;
  }
  std::fill(std::begin(Own(t).acks), std::end(Own(t).acks), 0);
  Post(t);
}

namespace {

constexpr uint8_t kOffered = 0, kReleased = 2;  // payload byte 0 of an exchange

bool HostExchangeAgreed(tg_jyantaku& t, uint8_t kind, uint8_t step) {
  RoundSyncBlock& own = Own(t);
  const bool all = AllClients(t, [&](const RoundSyncBlock& b, int m) {
    if (b.kind != kind || b.step != step || b.phase != kSyncAcknowledge || PayloadByte(b, 0) != kOffered) return false;
    if (!own.acks[m]) {
      own.acks[m] = 1;
      Post(t);
    }
    return true;
  });
  if (!all) return false;
  SetPayloadByte(own, 0, kReleased);
  Post(t);
  return true;
}

bool ClientExchangeAgreed(tg_jyantaku& t, uint8_t kind, uint8_t step, ApplyValues apply) {
  const RoundSyncBlock& host = HostBlock(t);
  RoundSyncBlock& own = Own(t);
  if (host.kind != kind || host.step != step) return false;
  if (own.acks[t.localMember]) return PayloadByte(host, 0) == kReleased;
  if (host.phase != kSyncPost || PayloadByte(host, 0) != kOffered) return false;
  if (!apply(t, host)) {
    LoseConnection(t);
    return false;
  }
  own = RoundSyncBlock::Header(kind, kSyncAcknowledge, step);
  own.acks[t.localMember] = 1;
  Post(t);
  return false;
}

}  // namespace

bool ExchangeAgreed(tg_jyantaku& t, uint8_t kind, uint8_t step, ApplyValues apply) {
  if (!t.exchanged) t.exchanged = IsHost(t) ? HostExchangeAgreed(t, kind, step) : ClientExchangeAgreed(t, kind, step, apply);
  return t.exchanged;
}

bool GameStartAgreed(tg_jyantaku& t) {
  if (!IsHost(t)) {
    PostHeader(t, kSyncStep, kSyncAcknowledge, 1);
    return HostBlock(t).phase == kSyncPost && HostBlock(t).step != 0;
  }
  Post(t);
  const bool all = AllClients(t, [](const RoundSyncBlock& b, int) {
    return b.kind == kSyncStep && b.phase == kSyncAcknowledge && b.step == 1;
  });
  if (all) PostHeader(t, kSyncStep, kSyncPost, 1);
  return all;
}

void PostHandValues(tg_jyantaku& t) {
  RoundSyncBlock& own = Own(t);
  std::fill(std::begin(own.acks), std::end(own.acks), 0);
  if (IsHost(t)) {
    HandValues values;
    values.roundIndex = t.roundIndex;
    values.honba = t.honba;
    values.deposits = t.deposit;
    for (int slot = 0; slot < 4; ++slot) {
      const Player* seat = t.players.FindById(slot);
      values.points[slot] = seat ? seat->score : 0;
    }
    own = RoundSyncBlock::Header(kSyncHandValues, kSyncPost, kAwaitHandStart);
    WriteHandValues(own, values);
  }
  Post(t);
}

namespace {

// The host mirrors one client's acknowledgement a frame, so that each client sees its own.
bool HostHandValuesAgreed(tg_jyantaku& t) {
  RoundSyncBlock& own = Own(t);
  const bool all = AllClients(t, [&](const RoundSyncBlock& b, int m) {
    if (b.kind != kSyncHandValues || b.step != kAwaitHandStart || b.phase != kSyncAcknowledge || b.acks[m] != 1) {
      return false;
    }
    if (own.acks[m]) return true;
    own.acks[m] = 1;
    PostHeader(t, kSyncHandValues, kSyncPost, kAwaitHandStart);
    return false;
  });
  if (all) {
    own.step = kTurnStart;
    Post(t);
  }
  return all;
}

// Points go by slot id, so that every console holds the host's score of every seat.
bool TakeHandValues(tg_jyantaku& t, const HandValues& values) {
  for (int slot = 0; slot < 4; ++slot) {
    if (!t.players.FindById(slot)) return false;
  }
  t.roundIndex = values.roundIndex;
  t.honba = values.honba;
  t.deposit = values.deposits;
  for (int slot = 0; slot < 4; ++slot) t.players.FindById(slot)->score = values.points[slot];
  return true;
}

bool ClientHandValuesAgreed(tg_jyantaku& t) {
  const RoundSyncBlock& host = HostBlock(t);
  RoundSyncBlock& own = Own(t);
  if (host.kind == kSyncHandValues && host.step == kAwaitHandStart && host.phase == kSyncPost &&
      !own.acks[t.localMember]) {
    const std::optional<HandValues> values = ReadHandValues(host);
    if (!values || !TakeHandValues(t, *values)) {
      LoseConnection(t);
      return false;
    }
    own.acks[t.localMember] = 1;
    PostHeader(t, kSyncHandValues, kSyncAcknowledge, kAwaitHandStart);
    return false;
  }
  if (host.step <= kAwaitHandStart) return false;
  own.step = kTurnStart;
  Post(t);
  return true;
}

}  // namespace

bool HandValuesAgreed(tg_jyantaku& t) { return IsHost(t) ? HostHandValuesAgreed(t) : ClientHandValuesAgreed(t); }

void AdhocAbortiveDraw(tg_jyantaku& t) {
  if (IsHost(t)) PostHeader(t, kSyncStep, kSyncPost, kAbortiveWait);
  t.roundState = kAbortiveWait;
}

void AwaitAbortiveClose(tg_jyantaku& t) {
  if (IsHost(t)) {
    const bool all = AllClients(t, [](const RoundSyncBlock& b, int) {
      return b.step == kAbortiveWait && b.phase == kSyncAcknowledgeDraw;
    });
    if (!all) return;
    PostHeader(t, Own(t).kind, kSyncClose, kEndOfHand);
    t.roundState = kEndOfHand;
    return;
  }
  const int hostStep = HostBlock(t).step;
  if (hostStep == kAbortiveWait) PostHeader(t, kSyncStep, kSyncAcknowledgeDraw, kAbortiveWait);
  if (hostStep > kEndOfHand - 1) t.roundState = kEndOfHand;
}

void AwaitResultsSeen(tg_jyantaku& t) {
  constexpr uint8_t kSeen = kEndOfHand - 1;  // a step no state takes
  RoundSyncBlock& own = Own(t);
  if (IsHost(t)) {
    if (!AllClients(t, [](const RoundSyncBlock& b, int) { return b.step == kSeen; })) return;
    own.step = kSeen;
    Post(t);
    t.roundState = kEndOfHand;
    return;
  }
  own.step = kSeen;
  Post(t);
  // A host already dealing the next hand has moved past its release.
  const int hostStep = HostBlock(t).step;
  if (hostStep > kSeen - 1 || hostStep == 5) t.roundState = kEndOfHand;
}

void LeaveSession(tg_jyantaku& t) {
  const int state = t.link->GetState();
  if (state == RoundLink::kLeaving || state == RoundLink::kLeft) return;
  t.link->SetControlFlag(0);
  t.link->Leave();
}

}  // namespace RoundFlow
