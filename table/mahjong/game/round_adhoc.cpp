// Ad-hoc play: every console runs the whole round on its own table and the host (member 0) leads.
// It posts the step it has reached with the values the others take over (the tiles, the seats, the
// decisions of the computer seats and every seat's answer to a discard); a human's own console
// posts that player's choices. The others acknowledge, and the poster moves on only when every
// member still present has answered. Every block read from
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

RoundSyncBlock& Own(tg_jyantaku& t) { return OwnBlock(t); }
const RoundSyncBlock& HostBlock(const tg_jyantaku& t) { return t.mirrors[0]; }
bool IsHost(const tg_jyantaku& t) { return t.localMember == 0; }

bool ValidSlot(int slot) { return slot >= 0 && slot < 4; }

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
    Own(t) = block;
  }
  std::fill(std::begin(Own(t).acks), std::end(Own(t).acks), 0);
  Post(t);
}

namespace {

// The dealer rolls, the wall break and the deal mark their post and its release in payload byte
// 0 (0 posted, 2 released) and keep phase 2; a drawn tile is released by phase 5.
bool ReleasedByStage(uint8_t kind) { return kind == kSyncDealerRolls || kind == kSyncWallBreak || kind == kSyncDeal; }
constexpr uint8_t kStagePosted = 0, kStageReleased = 2;

bool IsReleased(const RoundSyncBlock& host, uint8_t kind) {
  if (ReleasedByStage(kind)) return host.phase == kSyncPost && PayloadByte(host, 0) == kStageReleased;
  return host.phase == kSyncRelease;
}

bool IsOpenPost(const RoundSyncBlock& host, uint8_t kind) {
  return host.phase == kSyncPost && (!ReleasedByStage(kind) || PayloadByte(host, 0) == kStagePosted);
}

bool HostExchangeAgreed(tg_jyantaku& t, uint8_t kind, uint8_t step) {
  RoundSyncBlock& own = Own(t);
  const bool all = AllOthers(t, [&](const RoundSyncBlock& b, int m) {
    if (b.kind != kind || b.step != step || b.phase != kSyncAcknowledge) return false;
    if (!own.acks[m]) {
      own.acks[m] = 1;
      Post(t);
    }
    return true;
  });
  if (!all) return false;
  if (ReleasedByStage(kind)) {
    SetPayloadByte(own, 0, kStageReleased);
  } else {
    own.phase = kSyncRelease;
  }
  Post(t);
  return true;
}

bool ClientExchangeAgreed(tg_jyantaku& t, uint8_t kind, uint8_t step, ApplyValues apply) {
  const RoundSyncBlock& host = HostBlock(t);
  RoundSyncBlock& own = Own(t);
  const bool current = host.kind == kind && host.step == step;
  // A host that has moved on from its post has released it: the next post may replace the
  // release before this console reads it.
  if (own.acks[t.localMember]) return !current || IsReleased(host, kind);
  if (!current || !IsOpenPost(host, kind)) return false;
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
  const bool all = AllOthers(t, [](const RoundSyncBlock& b, int) {
    return b.kind == kSyncStep && b.phase == kSyncAcknowledge && b.step == 1;
  });
  if (all) PostHeader(t, kSyncStep, kSyncPost, 1);
  return all;
}

bool TurnStartAgreed(tg_jyantaku& t) {
  RoundSyncBlock& own = Own(t);
  if (!IsHost(t)) {
    own.step = kTurnStart;
    Post(t);
    return HostBlock(t).step >= kTurnStart;
  }
  if (!AllOthers(t, [](const RoundSyncBlock& b, int) { return b.step == kTurnStart; })) return false;
  own.step = kTurnStart;
  Post(t);
  return true;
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
  const bool all = AllOthers(t, [&](const RoundSyncBlock& b, int m) {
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
    const bool all = AllOthers(t, [](const RoundSyncBlock& b, int) {
      return b.step == kAbortiveWait && b.phase == kSyncConfirm;
    });
    if (!all) return;
    PostHeader(t, Own(t).kind, kSyncClose, kEndOfHand);
    t.roundState = kEndOfHand;
    return;
  }
  const int hostStep = HostBlock(t).step;
  if (hostStep == kAbortiveWait) PostHeader(t, kSyncStep, kSyncConfirm, kAbortiveWait);
  if (hostStep > kEndOfHand - 1) t.roundState = kEndOfHand;
}

void AwaitResultsSeen(tg_jyantaku& t) {
  constexpr uint8_t kSeen = kEndOfHand - 1;  // a step no state takes
  RoundSyncBlock& own = Own(t);
  if (IsHost(t)) {
    if (!AllOthers(t, [](const RoundSyncBlock& b, int) { return b.step == kSeen; })) return;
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

namespace {

// A human on another console that this console still receives.
bool IsRemoteHuman(tg_jyantaku& t, int seat) {
  const int member = Seat(t, seat).adhocNumber;
  return t.players.IsAdhocHuman(seat) && !t.players.IsComputer(seat) && ValidSlot(member) &&
         !t.link->IsMemberLost(member);
}

}  // namespace

namespace {

bool IsPostedTurn(const RoundSyncBlock& b) {
  return b.kind == kSyncOwnTurn && b.phase == kSyncPost && b.step == kTurnStart;
}

// The member whose console decides the seat's turn: the host for a computer seat (a seat taken
// over, or whose console is no longer received, included), a human's own console.
int TurnDecider(tg_jyantaku& t, int seat) {
  if (t.players.IsHumanSeat(seat)) return t.localMember;
  const int member = Seat(t, seat).adhocNumber;
  if (t.players.IsComputer(seat) || !ValidSlot(member) || t.link->IsMemberLost(member)) return 0;
  return member;
}

}  // namespace

bool TurnDecisionTaken(tg_jyantaku& t) {
  Player& p = Seat(t, t.turnSeat);
  const int slot = p.adhocNumber;
  const int decider = TurnDecider(t, t.turnSeat);
  if (decider == t.localMember) {
    RoundSyncBlock block = RoundSyncBlock::Header(kSyncOwnTurn, kSyncPost, kTurnStart);
    if (ValidSlot(slot)) block.words[slot] = p.GetAction();
    // A word no console could read throws the drawn tile, as state 16 does with it anyway.
    if (!ReadTurnDecision(block, slot)) {
      p.SetAction(kDecideDiscard | (p.hand.GetCount() - 1));
      if (ValidSlot(slot)) block.words[slot] = p.GetAction();
    }
    Own(t) = block;
    Post(t);
    return true;
  }
  const RoundSyncBlock& posted = t.mirrors[decider];
  if (!IsPostedTurn(posted)) return false;
  const std::optional<int32_t> word = ReadTurnDecision(posted, slot);
  if (!word) {
    LoseConnection(t);
    return false;
  }
  p.SetAction(*word);
  PostHeader(t, kSyncOwnTurn, kSyncConfirm, kTurnStart);
  return true;
}

void ExchangeOwnTurn(tg_jyantaku& t) {
  const int decider = TurnDecider(t, t.turnSeat);
  if (decider == t.localMember) {
    const bool all = AllOthers(t, [](const RoundSyncBlock& b, int) {
      return b.kind == kSyncOwnTurn && b.phase == kSyncConfirm && b.step == kTurnStart;
    });
    if (!all) return;
    PostHeader(t, kSyncStep, kSyncClose, kShareTurn);
  } else if (IsPostedTurn(t.mirrors[decider])) {
    return;  // a decider that has moved on from its post has released it
  }
  t.roundState = kApplyTurn;
}

namespace {

bool IsAnswerPost(const RoundSyncBlock& b, uint8_t step) {
  return b.kind == kSyncAnswer && b.phase == kSyncPost && b.step == step;
}

// The answer of a human on another console still received comes from its console's block of the
// gathering step; every other seat's answer is the one its seat object holds here. False while it
// has not come.
bool TakeRemoteAnswer(tg_jyantaku& t, int seat, uint8_t gather) {
  if (!IsRemoteHuman(t, seat)) return true;
  const int member = Seat(t, seat).adhocNumber;
  const RoundSyncBlock& posted = t.mirrors[member];
  if (!IsAnswerPost(posted, gather)) return false;
  const std::optional<int32_t> word = ReadAnswer(posted, member);
  if (!word) {
    LoseConnection(t);
    return false;
  }
  Seat(t, seat).SetAction(*word);
  return true;
}

void HostGatherAnswers(tg_jyantaku& t, uint8_t gather) {
  const uint8_t confirm = gather + 1;
  RoundSyncBlock all = RoundSyncBlock::Header(kSyncAnswer, kSyncPost, confirm);
  for (int s = 0; s < 4; ++s) {
    if (!TakeRemoteAnswer(t, s, gather)) return;
    Player& p = Seat(t, s);
    if (!ValidSlot(p.adhocNumber)) continue;
    all.words[p.adhocNumber] = p.GetAction();
    // A word no console could read is a pass, as the resolving state takes it anyway.
    if (!ReadAnswer(all, p.adhocNumber)) {
      p.SetAction(0);
      all.words[p.adhocNumber] = 0;
    }
  }
  Own(t) = all;
  Post(t);
  t.roundState = confirm;
}

}  // namespace

// The exchanges after a discard (20-22), a concealed kan (26-28) and an added kan (31-33) run the
// same steps: the gathering state, the confirming one after it, the resolving one after that.
void GatherAnswers(tg_jyantaku& t) {
  if (!t.players.AllFinished(kRequestNotice)) return;
  const auto gather = static_cast<uint8_t>(t.roundState);
  if (IsHost(t)) return HostGatherAnswers(t, gather);
  RoundSyncBlock answer = RoundSyncBlock::Header(kSyncAnswer, kSyncPost, gather);
  const int human = t.players.FindHuman();
  const int slot = human >= 0 ? Seat(t, human).adhocNumber : -1;
  if (ValidSlot(slot)) answer.words[slot] = Seat(t, human).GetAction();
  Own(t) = answer;
  Post(t);
  if (IsAnswerPost(HostBlock(t), gather + 1)) t.roundState = gather + 1;
}

void ConfirmAnswers(tg_jyantaku& t) {
  const auto confirm = static_cast<uint8_t>(t.roundState);
  const uint8_t resolve = confirm + 1;
  if (IsHost(t)) {
    const bool all = AllOthers(t, [confirm](const RoundSyncBlock& b, int) {
      return b.kind == kSyncAnswer && b.phase == kSyncConfirm && b.step == confirm;
    });
    if (!all) return;
    PostHeader(t, kSyncStep, kSyncPost, resolve);
    t.roundState = resolve;
    return;
  }
  const RoundSyncBlock& host = HostBlock(t);
  const bool posted = IsAnswerPost(host, confirm);
  const RoundSyncBlock& own = Own(t);
  if (own.kind == kSyncAnswer && own.phase == kSyncConfirm && own.step == confirm) {
    if (!posted) t.roundState = resolve;  // the host has moved on: released
    return;
  }
  if (!posted) return;
  for (int slot = 0; slot < 4; ++slot) {
    Player* p = t.players.FindById(slot);
    if (!p) continue;
    const std::optional<int32_t> word = ReadAnswer(host, slot);
    if (!word) return LoseConnection(t);
    p->SetAction(*word);
  }
  Own(t) = RoundSyncBlock::Header(kSyncAnswer, kSyncConfirm, confirm);
  Post(t);
}

void SyncReplacementDraw(tg_jyantaku& t) {
  RoundSyncBlock& own = Own(t);
  if (IsHost(t)) {
    const bool all = AllOthers(t, [](const RoundSyncBlock& b, int) {
      return b.kind == kSyncStep && b.phase == kSyncConfirm && b.step == kAwaitReplacement;
    });
    own = RoundSyncBlock::Header(kSyncStep, all ? kSyncClose : kSyncPost, kAwaitReplacement);
    Post(t);
    if (all) t.roundState = kTurnStart;
    return;
  }
  const RoundSyncBlock& host = HostBlock(t);
  const bool asking = host.kind == kSyncStep && host.phase == kSyncPost && host.step == kAwaitReplacement;
  const bool answered = own.kind == kSyncStep && own.phase == kSyncConfirm && own.step == kAwaitReplacement;
  if (asking && !answered) {
    own = RoundSyncBlock::Header(kSyncStep, kSyncConfirm, kAwaitReplacement);
    Post(t);
  }
  // A host that has moved on from its question has released it.
  const bool closed = host.phase == kSyncClose && host.step == kAwaitReplacement;
  if (closed || (answered && !asking)) t.roundState = kTurnStart;
}

void LeaveSession(tg_jyantaku& t) {
  const int state = t.link->GetState();
  if (state == RoundLink::kLeaving || state == RoundLink::kLeft) return;
  t.link->SetControlFlag(0);
  t.link->Leave();
}

}  // namespace RoundFlow
