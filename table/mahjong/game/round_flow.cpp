// The round state machine: setting up a game and a hand, the turns, the answers to a discard, the
// wins and draws and their results, and the end of the game. Every handler does one frame's work
// and writes the next state itself; a handler that waits leaves the state as it is.
#include "table/mahjong/game/round_flow.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "platform/system/rtc.h"
#include "table/engine/draw/charactor.h"
#include "table/engine/system/pad.h"
#include "table/engine/system/random_below.h"
#include "table/mahjong/game/player.h"
#include "table/mahjong/game/round_internal.h"
#include "table/mahjong/game/round_link.h"
#include "table/mahjong/game/seats.h"
#include "table/mahjong/game/table_service.h"

namespace RoundFlow {

constexpr int kRiichiPoints = 1000;  // the stick a riichi puts on the table

bool Pressed(const tg_jyantaku& t, int button) { return t.pad && !t.dialogOpen && (*t.pad)[button].IsPressed(); }
bool PressedOrRepeat(const tg_jyantaku& t, int button) {
  return Pressed(t, button) || (t.pad && !t.dialogOpen && (*t.pad)[button].IsRepeat());
}
void SetCountdown(tg_jyantaku& t, int frames) { t.countdown = t.countdownReload = frames; }

bool AbortiveDrawOffered(const tg_jyantaku& t, const Player& p) {
  if (t.callCount != 0 || p.discards.GetCount() != 0) return false;
  bool seen[34] = {};
  int kinds = 0;
  for (int i = 0; i < p.hand.GetCount(); ++i) {
    const int k = p.hand.At(i)->Kind();
    if ((IsTerminal(k) || IsHonour(k)) && !seen[k]) seen[k] = true, ++kinds;
  }
  return kinds >= 9;
}

bool RiichiOffered(tg_jyantaku& t, Player& p) {
  if (!p.CanDeclareRiichi() || t.wall->Remaining() < 4) return false;
  if (RuleBit(t, 3, 2) && p.score < kRiichiPoints) return false;
  std::vector<int32_t> choices;
  return p.GetDiscardChoices(choices);
}

// A kan the seat may make on its own turn: a quad in hand or the fourth tile of a pon, while the
// dead wall still holds a replacement tile for it.
bool OwnKanAllowed(const tg_jyantaku& t, const Player& p, int kind) {
  if (t.kanTotal >= 4 || kind < 0 || kind >= 34) return false;
  return p.HoldsFour(kind) || (p.HasPonOf(kind) && p.hand.FindKindRed(kind, false) >= 0);
}

bool SelfDrawPossible(tg_jyantaku& t, const Player& p) {
  return p.DrawnTileWins() || ThirteenUnconnected(t, p);
}

bool ChiPossible(const tg_jyantaku& t, const Player& c) {
  if (!c.CanChi(t.discardTile)) return false;
  // With four tiles, two of the called kind, the hand could only throw that kind back.
  int same = 0;
  for (int i = 0; i < c.hand.GetCount(); ++i) same += c.hand.At(i)->Kind() == HaiKind(t.discardTile);
  return !(c.hand.GetCount() == 4 && same == 2);
}

// A seat may not win on a discard when one of its waits lies in its own discards, or passed by
// since its last action (since its riichi, for a seat in riichi).
bool Furiten(const tg_jyantaku& t, const Player& p) {
  const std::vector<int32_t>& waits = p.Waits();
  if (p.DiscardedKindOf(waits)) return true;
  constexpr int32_t kWinnable = ActionLogEntry::kDiscard | ActionLogEntry::kRiichi | ActionLogEntry::kAddedKan;
  for (int i = static_cast<int>(t.actionLog.size()) - 2; i >= 0; --i) {
    const ActionLogEntry& e = t.actionLog[i];
    if (e.seat == p.GetSeat() && (!p.riichi || e.kind == ActionLogEntry::kRiichi)) return false;
    if ((e.kind & kWinnable) && std::find(waits.begin(), waits.end(), HaiKind(e.tile)) != waits.end()) return true;
  }
  return false;
}

bool RonWins(tg_jyantaku& t, Player& p, HandResult& result) {
  if (Furiten(t, p) || !EvaluateSeatWin(t, p, t.discardTile, result)) return false;
  return result.han - 2 >= MinimumHan(t);
}

void CountDealerWin(tg_jyantaku& t, Player& p, int tile) {
  if (p.GetSeat() == t.dealer && p.Service(10, tile) > 0) ++p.dealerStreak;
}

void Log(tg_jyantaku& t, int tile, int seat, int32_t kind, bool announce) {
  t.actionLog.push_back({static_cast<uint8_t>(tile), static_cast<uint8_t>(seat), kind});
  if (announce) t.Announce(seat, kind);
}

void PlayEffect(const tg_jyantaku& t, int effect) {
  if (t.playEffect) t.playEffect(effect);
}

void StartDice(tg_jyantaku& t, int frames) {
  SetCountdown(t, frames);
  if (t.playSound2) t.playSound2(kSoundDiceRolling);
}

void LandDice(tg_jyantaku& t) {
  if (t.playSound2) t.playSound2(kSoundStop);
  PlayEffect(t, kEffectDiceLanded);
}

WinRecord NewRecord(tg_jyantaku& t, int winner, const HandResult& r, bool selfDrawn) {
  WinRecord record;
  record.winner = winner;
  record.selfDrawn = selfDrawn;
  record.roundIndex = t.roundIndex;
  for (int y = 0; y < kYakuCount; ++y) {
    if (r.yakuHan[y]) record.yaku.emplace_back(y, r.yakuHan[y]);
  }
  record.dealer = winner == t.dealer;
  record.payment = r.payment + 300 * t.honba;
  record.deposits = t.deposit;
  record.honba = t.honba;
  record.fu = r.fu;
  record.han = r.han - 2;
  record.limitLevel = r.limitLevel;
  for (int s = 0; s < 4; ++s) record.points[s] = Seat(t, s).score;
  return record;
}

void SettleRons(tg_jyantaku& t, int payer, int tile, int32_t logKind, const int winners[], const HandResult results[],
                int count) {
  t.winRecords.clear();
  const int taken = RuleBit(t, 3, 4) ? count : std::min(count, 1);
  for (int s = 0; s < 4; ++s) {
    if (std::find(winners, winners + taken, s) == winners + taken) Seat(t, s).dealerStreak = 0;
  }
  for (int w = 0; w < taken; ++w) {
    // The first winner calls now; a second calls when its panel follows the first.
    Log(t, tile, winners[w], logKind, w == 0);
    Seat(t, winners[w]).hand.ShowAll();
    WinRecord record = NewRecord(t, winners[w], results[w], false);
    PayOnDiscard(t, record, payer, results[w].payment);
    t.winRecords.push_back(std::move(record));
  }
  t.shownRecord = 0;
  FaceChanges(t, t.winRecords.front());
  t.roundState = kWinPanel;
}

void FaceAll(tg_jyantaku& t, int direction) {
  for (int s = 0; s < 4; ++s) Seat(t, s).FacePortrait(direction);
}

void FaceChanges(tg_jyantaku& t, const WinRecord& record) {
  for (int s = 0; s < 4; ++s) {
    const int32_t change = record.changes[s];
    Seat(t, s).FacePortrait(change > 0 ? kPortraitPleased : change < 0 ? kPortraitDismayed : kPortraitNeutral);
  }
}

namespace {

constexpr int kDiceFrames = 120;     // frames the dice roll
constexpr int kRonAnswer = 0x80000;

using Handler = void (*)(tg_jyantaku&);

bool Circle(const tg_jyantaku& t) { return Pressed(t, Pad::kCircle); }
int Roll() { return std::rand() % 6 + 1; }

}  // namespace

void Saikoro::Roll() {
  for (int32_t& die : dice) die = RoundFlow::Roll();
}

namespace {

// The ad-hoc host rolls in advance: each die is drawn 50 times and keeps its last value.
std::pair<int, int> HostRoll() {
  int dice[2] = {};
  for (int& die : dice) {
    for (int k = 0; k < 50; ++k) die = Roll();
  }
  return {dice[0], dice[1]};
}

int RollSum(const std::pair<int, int>& roll) { return roll.first + roll.second; }

// An ad-hoc roll lands on the host's dice (first | second << 3).
void ShowPostedRoll(tg_jyantaku& t, int32_t roll) {
  const auto dice = ReadRolls(roll);
  t.saikoro.dice[0] = dice->first;
  t.saikoro.dice[1] = dice->second;
}

// Ad-hoc play: the host hands out the values of these steps as a console enters them.
void OpenDealerRolls(tg_jyantaku& t);
void OpenWallBreak(tg_jyantaku& t);
void OpenDeal(tg_jyantaku& t);

void Reseed(tg_jyantaku& t) {
  if (t.randomSeed) {
    std::srand(t.randomSeed());
    return;
  }
  uint64_t tick = 0;
  sceRtcGetCurrentTick(&tick);
  std::srand(static_cast<uint32_t>(tick));
}

// A draw, or a win by another seat, ends every dealer's run of wins.
void EndStreaks(tg_jyantaku& t, int except) {
  for (int s = 0; s < 4; ++s) {
    if (s != except) Seat(t, s).dealerStreak = 0;
  }
}

// ---- Game and hand set-up (states 0-8) -------------------------------------------------------

void NewGame(tg_jyantaku& t) {
  Reseed(t);
  t.roundIndex = t.honba = t.deposit = 0;
  t.bust = 0;
  t.turnSeat = -1;
  t.players.Renumber();
  for (int s = 0; s < 4; ++s) {
    Player& seat = Seat(t, s);
    t.neverWon[s] = t.yakitoriPenalty != 0;
    seat.score = tg_jyantaku::kStartingPoints;
    seat.dealerStreak = 0;
    if (seat.GetState() == J_Thread::kNone) seat.Create();
    seat.StartDecision({kRequestGameStart, 0, 0});
  }
  if (t.link) ResetMirrors(t);
  t.roundState = 1;
}

void AwaitGameStart(tg_jyantaku& t) {
  if (!t.players.AllFinished(kRequestGameStart)) return;
  if (t.link && !GameStartAgreed(t)) return;
  SetCountdown(t, 5);
  t.subStep = 0;
  t.bagime.automaticCount = 0;
  t.roundState = kSeatDraw;
}

// The seat draw: the four winds lie face down in a shuffled row; the human takes one with its
// pointer and circle, the computers draw one each after the step delay, in list order.
// A client mirrors the host's whole table every frame: only a newly taken tile turns the drawer's
// portrait, so that it goes on animating.
void TakeWindAt(tg_jyantaku& t, int listIndex, int position) {
  const bool fresh = !t.bagime.windTaken[position];
  t.bagime.windTaken[position] = 1;
  t.bagime.drawnWind[listIndex] = t.bagime.windRow[position];
  if (!fresh) return;
  Seat(t, listIndex).FacePortrait(kPortraitPleased);
  PlayEffect(t, kEffectTile);
}

void TakeWind(tg_jyantaku& t, int listIndex, int start) {
  int p = start & 3;
  while (t.bagime.windTaken[p]) p = (p + 1) & 3;
  TakeWindAt(t, listIndex, p);
}

// Ad-hoc host: every console is shown which wind lies where and who took it (by slot id, since
// the list order is each console's own), at the stage the draw has reached.
void PostSeatTable(tg_jyantaku& t, uint8_t stage) {
  SeatTable table;
  for (int p = 0; p < 4; ++p) {
    table.winds[p] = t.bagime.windRow[p];
    table.owners[p] = SeatTable::kFreeWind;
    for (int i = 0; i < 4 && t.bagime.windTaken[p]; ++i) {
      if (t.bagime.drawnWind[i] == t.bagime.windRow[p]) table.owners[p] = Seat(t, i).adhocNumber & 3;
    }
  }
  RoundSyncBlock& own = OwnBlock(t);
  own.kind = kSyncSeatDraw;
  own.phase = kSyncPost;
  own.step = kSeatDraw;
  WriteSeatTable(own, stage, table);
  Post(t);
}

// The pointer rests on a face-down tile: left and right step over the taken ones.
void StepSeatCursor(tg_jyantaku& t, int step) {
  for (int k = 0; k < 3; ++k) {
    t.bagime.cursor = (t.bagime.cursor + step) & 3;
    if (!t.bagime.windTaken[t.bagime.cursor]) return;
  }
}

// The position the local player draws in this frame, or -1.
int HumanSeatChoice(tg_jyantaku& t) {
  if (t.bagime.windTaken[t.bagime.cursor]) {
    StepSeatCursor(t, 1);
  } else if (PressedOrRepeat(t, Pad::kLeft)) {
    StepSeatCursor(t, -1);
    PlayEffect(t, kEffectCursor);
  } else if (PressedOrRepeat(t, Pad::kRight)) {
    StepSeatCursor(t, 1);
    PlayEffect(t, kEffectCursor);
  } else if (Circle(t)) {
    return t.bagime.cursor;
  }
  return -1;
}

// The list index of the k-th seat that draws automatically: a seat with no player at this table
// (a computer, or in ad-hoc play a player whose console has not drawn and is no longer received).
int AutomaticDrawer(const tg_jyantaku& t, int k) {
  for (int i = 0; i < 4; ++i) {
    if (!t.players.IsHumanSeat(i) && !(t.bagime.remotePicked >> i & 1) && k-- == 0) return i;
  }
  return -1;
}

// The computer's hand wanders 10 to 110 places along the row before it takes a tile.
void AutomaticDraw(tg_jyantaku& t, int drawer) {
  const int moves = 10 + static_cast<int>(int64_t{std::rand()} * 100 / 0x7fffffff);
  TakeWind(t, drawer, moves);
  ++t.bagime.automaticCount;
  t.countdown = t.countdownReload;
}

// Ad-hoc client: the host's table as it stands; false before the first one (or for one no
// console could post, which ends the game).
bool MirrorSeatTable(tg_jyantaku& t) {
  const RoundSyncBlock& host = t.mirrors[0];
  if (!IsSeatTablePost(host)) return t.bagime.seatTableSeen;
  const std::optional<SeatTable> table = ReadSeatTable(host);
  if (!table) {
    LoseConnection(t);
    return false;
  }
  for (int p = 0; p < 4; ++p) {
    t.bagime.windRow[p] = table->winds[p];
    if (table->owners[p] == SeatTable::kFreeWind) continue;
    const int i = t.players.IndexOf(t.players.FindById(table->owners[p]));
    if (i < 0) {
      LoseConnection(t);
      return false;
    }
    TakeWindAt(t, i, p);
  }
  t.bagime.seatTableSeen = 1;
  return true;
}

void SeatsFromWinds(tg_jyantaku& t) {
  for (int i = 0; i < 4; ++i) t.players.GetPlayer(i)->SetSeat(t.bagime.drawnWind[i]);
  t.players.SortBySeat();
  for (int s = 0; s < 4; ++s) t.seat[s] = t.players.GetPlayer(s);
  const int human = t.players.FindHuman();
  t.players.SetViewSeat(human >= 0 ? human : t.players.viewSeat);
}

bool TakeSeatNumbers(tg_jyantaku& t, const RoundSyncBlock& host) {
  const std::optional<std::array<int, 4>> seats = ReadSeatNumbers(host);
  if (!seats) return false;
  for (int i = 0; i < 4; ++i) {
    const int slot = Seat(t, i).adhocNumber;
    if (slot < 0 || slot > 3) return false;
    t.bagime.drawnWind[i] = (*seats)[slot];
  }
  return true;
}

void ClearAcks(RoundSyncBlock& block) { std::fill(std::begin(block.acks), std::end(block.acks), 0); }

// The own block of the seat draw: an answer (phase `phase`) at `stage`, with its acknowledgement.
void PostSeatAnswer(tg_jyantaku& t, uint8_t phase, uint8_t stage) {
  RoundSyncBlock& own = OwnBlock(t);
  own = RoundSyncBlock::Header(kSyncSeatDraw, phase, kSeatDraw);
  SetPayloadByte(own, 0, stage);
  own.acks[t.localMember] = 1;
  Post(t);
}

// Ad-hoc host, stage 3: its own player draws with the pointer; the pick a player on another
// console posts is given when the tile is still face down (else that player draws again). Once
// every present player has drawn, the computers draw.
void HostSeatDraws(tg_jyantaku& t) {
  Bagime& b = t.bagime;
  RoundSyncBlock& own = OwnBlock(t);
  const int human = t.players.FindHuman();
  if (human >= 0 && !b.humanPicked) {
    const int p = HumanSeatChoice(t);
    if (p >= 0) {
      TakeWindAt(t, human, p);
      b.humanPicked = 1;
      PostSeatTable(t, kSeatHumanDraws);
    }
  }
  const bool all = AllOthers(t, [&](const RoundSyncBlock& block, int m) {
    if (own.acks[m]) return true;
    if (!IsSeatPick(block)) return false;
    const std::optional<int> pick = ReadSeatPick(block);
    const int i = t.players.IndexOf(t.players.FindById(m));
    if (!pick || i < 0) {
      LoseConnection(t);
      return false;
    }
    if (b.windTaken[*pick]) return false;
    TakeWindAt(t, i, *pick);
    b.remotePicked |= 1 << i;
    own.acks[m] = 1;
    PostSeatTable(t, kSeatHumanDraws);
    return true;
  });
  if (!all || t.roundState != kSeatDraw || (human >= 0 && !b.humanPicked)) return;
  t.countdown = t.countdownReload;
  t.subStep = 5;
}

// Ad-hoc client, stage 3: the host's table as it stands, and its own player's pick, held until the
// host gives the tile (step 4) or gives it to another player (the player draws again).
void ClientSeatDraws(tg_jyantaku& t) {
  Bagime& b = t.bagime;
  if (!MirrorSeatTable(t)) return;
  const int human = t.players.FindHuman();
  if (human < 0 || b.drawnWind[human] >= 0) {
    t.subStep = 4;
    return;
  }
  if (b.pendingPick >= 0) {
    if (!b.windTaken[b.pendingPick]) return;  // not answered yet
    b.pendingPick = -1;
    b.humanPicked = 0;
  }
  const int p = HumanSeatChoice(t);
  if (p < 0) return;
  b.pendingPick = p;
  b.humanPicked = 1;
  RoundSyncBlock& own = OwnBlock(t);
  own = RoundSyncBlock::Header(kSyncSeatDraw, kSyncAcknowledge, kSeatDraw);
  WriteSeatPick(own, p);
  Post(t);
}

// Ad-hoc client, step 4: the host's table until every tile is taken, then "all drawn"; on to the
// seat numbers once the host hands them out.
void ClientSeatsDrawn(tg_jyantaku& t) {
  const RoundSyncBlock& host = t.mirrors[0];
  if (host.phase == kSyncPost && SeatStage(host) == kSeatNumbersStage) {
    ClearAcks(OwnBlock(t));
    Post(t);
    t.subStep = 7;
    return;
  }
  if (!MirrorSeatTable(t)) return;
  const Bagime& b = t.bagime;
  const bool allTaken = b.windTaken[0] && b.windTaken[1] && b.windTaken[2] && b.windTaken[3];
  if (allTaken && SeatStage(OwnBlock(t)) != kSeatAllDrawn) PostSeatAnswer(t, kSyncAcknowledge, kSeatAllDrawn);
}

// Ad-hoc host, stage 6 to 8: once every present console has seen every tile drawn, the seat
// numbers by slot id; once every console holds them, the finishing stage.
void HostSeatNumbers(tg_jyantaku& t) {
  RoundSyncBlock& own = OwnBlock(t);
  if (t.subStep == 6) {
    if (!AllOthers(t, [](const RoundSyncBlock& block, int) { return SeatStage(block) == kSeatAllDrawn; })) return;
    int seatBySlot[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
      const int slot = Seat(t, i).adhocNumber;
      if (slot >= 0 && slot < 4) seatBySlot[slot] = t.bagime.drawnWind[i];
    }
    ClearAcks(own);
    own.phase = kSyncPost;
    WriteSeatNumbers(own, seatBySlot);
    Post(t);
    t.subStep = 7;
    return;
  }
  const bool all = AllOthers(t, [&](const RoundSyncBlock& block, int m) {
    if (block.phase != kSyncAcknowledge || SeatStage(block) != kSeatNumbersStage || !block.acks[m]) return false;
    if (!own.acks[m]) {
      own.acks[m] = 1;
      Post(t);
    }
    return true;
  });
  if (!all) return;
  SetPayloadByte(own, 0, kSeatFinishing);
  Post(t);
  SetCountdown(t, 4 * t.stepDelay);
  t.subStep = 8;
}

// Ad-hoc client, step 7: the host's seat numbers, acknowledged; on once the host finishes (or has
// gone on to the dealer decision).
void ClientSeatNumbers(tg_jyantaku& t) {
  const RoundSyncBlock& host = t.mirrors[0];
  RoundSyncBlock& own = OwnBlock(t);
  if (own.acks[t.localMember] && (SeatStage(host) == kSeatFinishing || host.kind != kSyncSeatDraw)) {
    SetCountdown(t, 4 * t.stepDelay);
    t.subStep = 8;
    return;
  }
  if (own.acks[t.localMember] || host.phase != kSyncPost || SeatStage(host) != kSeatNumbersStage) return;
  if (!TakeSeatNumbers(t, host)) return LoseConnection(t);
  PostSeatAnswer(t, kSyncAcknowledge, kSeatNumbersStage);
}

// Both ad-hoc roles, step 1 (the client's step 2 too): the host posts the arrangement and waits
// until every present console has taken it; a client takes it, then waits for the draws to open.
void SeatArrangement(tg_jyantaku& t) {
  const RoundSyncBlock& host = t.mirrors[0];
  if (t.localMember == 0) {
    if (!AllOthers(t, [](const RoundSyncBlock& block, int m) { return block.phase == kSyncConfirm && block.acks[m]; })) {
      return;
    }
    ClearAcks(OwnBlock(t));
    PostSeatTable(t, kSeatHumanDraws);
    t.subStep = 3;
  } else if (t.subStep == 1) {
    if (!IsSeatTablePost(host) || SeatStage(host) != kSeatArrangement || !MirrorSeatTable(t)) return;
    PostSeatAnswer(t, kSyncConfirm, kSeatArrangement);
    t.subStep = 2;
  } else if (IsSeatTablePost(host) && SeatStage(host) >= kSeatHumanDraws) {
    OwnBlock(t).phase = kSyncReady;
    Post(t);
    t.subStep = 3;
  }
}

void StartSeatDraw(tg_jyantaku& t) {
  t.bagime.Reset();
  FaceAll(t, kPortraitNeutral);
  t.bagime.Shuffle();
  t.bagime.humanPicked = t.bagime.remotePicked = t.bagime.seatTableSeen = 0;
  t.bagime.cursor = 0;
  t.bagime.pendingPick = -1;
  SetCountdown(t, t.stepDelay);
  t.subStep = 1;
}

void EndSeatDraw(tg_jyantaku& t) {
  SeatsFromWinds(t);
  FaceAll(t, kPortraitNeutral);
  t.subStep = 0;
  if (t.link) OpenDealerRolls(t);
  t.roundState = kDealerDecision;
}

}  // namespace

void Bagime::Reset() {
  for (int p = 0; p < 4; ++p) windRow[p] = p, windTaken[p] = 0, drawnWind[p] = -1;
}

void Bagime::Shuffle() {
  for (int p = 0; p < 3; ++p) std::swap(windRow[p], windRow[p + RandomBelow(4 - p)]);
}

void Bagime::Update(tg_jyantaku& t) {
  if (t.link) return UpdateAdhoc(t);
  if (t.subStep == 0) {
    if (CountdownExpired(t.countdown)) StartSeatDraw(t);
    return;
  }
  if (t.subStep == 1) {
    const int human = t.players.FindHuman();
    if (human >= 0 && !t.bagime.humanPicked) {
      const int p = HumanSeatChoice(t);
      if (p < 0) return;
      TakeWindAt(t, human, p);
      t.bagime.humanPicked = 1;
    }
    const int drawer = AutomaticDrawer(t, t.bagime.automaticCount);
    if (drawer < 0) {
      SetCountdown(t, 8 * t.stepDelay);
      t.subStep = 2;
    } else if (CountdownExpired(t.countdown)) {
      AutomaticDraw(t, drawer);
    }
    return;
  }
  if (CountdownExpired(t.countdown)) EndSeatDraw(t);
}

// Ad-hoc play: the host makes every random choice and hands out the table at each stage; each
// player draws on its own console and the host gives the tile; the host hands out the seats.
void Bagime::UpdateAdhoc(tg_jyantaku& t) {
  switch (t.subStep) {
    case 0:
      if (!CountdownExpired(t.countdown)) return;
      StartSeatDraw(t);
      if (t.localMember == 0) {
        OwnBlock(t) = RoundSyncBlock::Header(kSyncSeatDraw, kSyncPost, kSeatDraw);
        PostSeatTable(t, kSeatArrangement);
      }
      return;
    case 1:
    case 2:
      return SeatArrangement(t);
    case 3:
      return t.localMember == 0 ? HostSeatDraws(t) : ClientSeatDraws(t);
    case 4:
      return ClientSeatsDrawn(t);
    case 5: {
      const int drawer = AutomaticDrawer(t, t.bagime.automaticCount);
      if (drawer < 0) {
        PostSeatTable(t, kSeatAllDrawn);
        t.subStep = 6;
      } else if (CountdownExpired(t.countdown)) {
        AutomaticDraw(t, drawer);
        PostSeatTable(t, kSeatAutomaticDraws);
      }
      return;
    }
    case 6:
      return HostSeatNumbers(t);
    case 7:
      return t.localMember == 0 ? HostSeatNumbers(t) : ClientSeatNumbers(t);
    default:
      if (CountdownExpired(t.countdown)) EndSeatDraw(t);
  }
}

namespace {

bool TakeDealerRolls(tg_jyantaku& t, const RoundSyncBlock& host) {
  const std::optional<DealerRolls> rolls = ReadDealerRolls(host);
  if (!rolls) return false;
  for (int r = 0; r < 2; ++r) t.oyagime.postedRolls[r] = PackRolls(rolls->rolls[r].first, rolls->rolls[r].second);
  return true;
}

// The host takes its rolls from the block it posts, as the clients do.
void OpenDealerRolls(tg_jyantaku& t) {
  RoundSyncBlock block = RoundSyncBlock::Header(kSyncDealerRolls, kSyncPost, kDealerDecision);
  if (t.localMember == 0) {
    DealerRolls rolls;
    rolls.rolls[0] = HostRoll();
    rolls.rolls[1] = HostRoll();
    const int roller = (RollSum(rolls.rolls[0]) - 1) & 3;
    rolls.dealer = (RollSum(rolls.rolls[1]) + roller - 1) & 3;
    WriteDealerRolls(block, rolls);
    TakeDealerRolls(t, block);
  }
  OpenExchange(t, block);
}

}  // namespace

// Two rolls: the first names who rolls the second, the second names the first dealer.
void tg_Oyagime::Update(tg_jyantaku& t) {
  switch (t.subStep) {
    case 0:
      if (t.link && !ExchangeAgreed(t, kSyncDealerRolls, kDealerDecision, TakeDealerRolls)) return;
      [[fallthrough]];
    case 3:
      if (t.subStep == 3 && !CountdownExpired(t.countdown)) return;
      StartDice(t, kDiceFrames);
      t.subStep = t.subStep == 0 ? 2 : 4;
      return;
    case 2:
    case 4:
      t.saikoro.Roll();
      if (!CountdownExpired(t.countdown)) return;
      LandDice(t);
      if (t.link) ShowPostedRoll(t, t.oyagime.postedRolls[t.subStep == 2 ? 0 : 1]);
      if (t.subStep == 2) t.dealer = (t.saikoro.dice[0] + t.saikoro.dice[1] - 1) & 3;
      SetCountdown(t, t.stepDelay);
      t.subStep = t.subStep == 2 ? 3 : 5;
      return;
    case 5:
      if (!CountdownExpired(t.countdown)) return;
      t.dealer = (t.saikoro.dice[0] + t.saikoro.dice[1] + t.dealer - 1) & 3;
      t.countdown = t.countdownReload;
      t.subStep = 6;
      return;
    default:
      if (!CountdownExpired(t.countdown)) return;
      t.firstDealer = t.turnSeat = t.dealer;
      t.windRounds = 0;
      t.players.roundWord = 0;
      t.roundState = kNewHand;
  }
}

namespace {

void NewHand(tg_jyantaku& t) {
  t.pendingRiichi = 0;
  t.winRecords.clear();
  Reseed(t);
  t.wall->Shuffle(++t.handsPlayed);
  t.riichiCount = t.callCount = t.kanTotal = 0;
  std::fill(std::begin(t.kanCount), std::end(t.kanCount), 0);
  t.firstDiscardCount = 0;
  std::fill(std::begin(t.firstDiscards), std::end(t.firstDiscards), -1);
  t.turnSeat = t.dealer;
  t.calledSeat = -1;
  t.dealPasses = 1;
  const int lastIndex = RuleBit(t, 0, 0) ? 7 : 3;
  t.lastHand = t.roundIndex == lastIndex && t.dealer == ((t.firstDealer + 3) & 3);
  t.dealerWon = 0;
  t.brokenSeat = -1;
  t.players.ResetPortraits();
  t.subStep = 0;
  if (t.link) OpenWallBreak(t);
  t.roundState = 5;
}

int BrokenSeat(const tg_jyantaku& t, int rollSum) { return RuleBit(t, 1, 4) ? (t.dealer + rollSum - 1) & 3 : -1; }

// The broken seat the host names must be the one these dice and this console's rules give.
bool TakeWallBreak(tg_jyantaku& t, const RoundSyncBlock& host) {
  const std::optional<WallBreak> values = ReadWallBreak(host);
  if (!values) return false;
  t.yamagime.postedRoll = PackRolls(values->roll.first, values->roll.second);
  return values->brokenSeat == BrokenSeat(t, RollSum(values->roll));
}

void OpenWallBreak(tg_jyantaku& t) {
  RoundSyncBlock block = RoundSyncBlock::Header(kSyncWallBreak, kSyncPost, 5);
  if (t.localMember == 0) {
    const std::pair<int, int> roll = HostRoll();
    WriteWallBreak(block, {roll, BrokenSeat(t, RollSum(roll))});
    TakeWallBreak(t, block);
  }
  OpenExchange(t, block);
}

}  // namespace

// The wall-break dice; with "ワレメ" the broken seat pays and takes double this hand.
void tg_Yamagime::Update(tg_jyantaku& t) {
  switch (t.subStep) {
    case 0:
      if (t.link && !ExchangeAgreed(t, kSyncWallBreak, 5, TakeWallBreak)) return;
      StartDice(t, kDiceFrames);
      t.subStep = 2;
      return;
    case 2:
      t.saikoro.Roll();
      if (!CountdownExpired(t.countdown)) return;
      LandDice(t);
      if (t.link) ShowPostedRoll(t, t.yamagime.postedRoll);
      t.subStep = 3;
      return;
    case 3:
      t.brokenSeat = BrokenSeat(t, t.saikoro.dice[0] + t.saikoro.dice[1]);
      SetCountdown(t, t.stepDelay);
      t.subStep = 4;
      return;
    default:
      if (!CountdownExpired(t.countdown)) return;
      t.haiKubari.steps = 0;
      t.haiKubari.seat = t.dealer;
      t.haiKubari.countdown = 2 * t.stepDelay / 4;
      if (t.link) OpenDeal(t);
      t.roundState = kDeal;
  }
}

namespace {

// The host hands out the order of the tiles every console deals and of the dead wall; the live
// tiles after the deal reach the others one by one as they are drawn.
void OpenDeal(tg_jyantaku& t) {
  RoundSyncBlock block = RoundSyncBlock::Header(kSyncDeal, kSyncPost, kDeal);
  if (t.localMember == 0) {
    const std::vector<int>& order = t.wall->order;
    DealOrder deal;
    deal.displayFlag = t.handsPlayed & 1;
    std::copy(order.begin(), order.begin() + DealOrder::kDealt, deal.dealt);
    std::copy(order.begin() + YamaHai::kDeadStart, order.end(), deal.dead);
    deal.lastLive = static_cast<uint8_t>(order[YamaHai::kLiveEnd]);
    WriteDealOrder(block, deal);
  }
  OpenExchange(t, block);
}

bool TakeDeal(tg_jyantaku& t, const RoundSyncBlock& host) {
  const std::optional<DealOrder> deal = ReadDealOrder(host);
  if (!deal) return false;
  t.handsPlayed = (t.handsPlayed & ~1) | deal->displayFlag;
  return t.wall->SetOrder(t.handsPlayed, deal->dealt, deal->dead, deal->lastLive);
}

// The clients hold only the dealt tiles and the dead wall: the host hands out every tile drawn
// from the live wall as it is drawn.
void OpenDrawnTile(tg_jyantaku& t) {
  RoundSyncBlock block = RoundSyncBlock::Header(kSyncDrawnTile, kSyncPost, kDraw);
  if (t.localMember == 0) SetPayloadByte(block, 0, static_cast<uint8_t>(t.wall->At(t.wall->next).code & 0x7f));
  OpenExchange(t, block);
}

// A tile the wall no longer holds (a fifth of a kind, a second red five) ends the game.
bool TakeDrawnTile(tg_jyantaku& t, const RoundSyncBlock& host) {
  const std::optional<int> tile = ReadDrawnTile(host);
  return tile && t.wall->PlaceDrawn(t.wall->next, *tile);
}

HaiEntry TakeFromWall(tg_jyantaku& t) {
  HaiEntry tile = t.wall->At(t.wall->next++);
  tile.look = static_cast<uint8_t>((tile.look & ~0x20) | (t.handsPlayed & 1) << 5);
  return tile;
}

}  // namespace

// Three rounds of four tiles, then two for the dealer and one for each other seat: 53 tiles.
void HaiKubari::Update(tg_jyantaku& t) {
  if (t.link && !ExchangeAgreed(t, kSyncDeal, kDeal, TakeDeal)) return;
  if (!CountdownExpired(t.haiKubari.countdown)) return;
  t.haiKubari.countdown = 2 * t.stepDelay / 4;
  const int n = t.haiKubari.steps;
  if (n > 15) {
    SetCountdown(t, t.stepDelay / 4);
    t.roundState = 7;
    return;
  }
  const int tiles = n <= 11 ? 4 : n == 12 ? 2 : 1;
  for (int k = 0; k < tiles; ++k) Seat(t, t.haiKubari.seat).hand.Add(TakeFromWall(t));
  PlayEffect(t, kEffectTile);
  t.haiKubari.seat = (t.haiKubari.seat + 1) & 3;
  ++t.haiKubari.steps;
}

namespace {

void OpenDora(tg_jyantaku& t) {
  YamaHai& w = *t.wall;
  const int n = w.doraCount;
  HaiEntry& indicator = w.At(130 - 2 * n);
  indicator.SetFaceUp(true);
  indicator.look &= ~7;
  w.doraIndicators[n] = indicator;
  w.uraDoraIndicators[n] = w.At(129 - 2 * n);
  ++w.doraCount;
}

void HandStart(tg_jyantaku& t) {
  if (!CountdownExpired(t.countdown)) return;
  t.players.SortHands();
  for (int s = 0; s < 4; ++s) Seat(t, s).UpdateWaits();
  OpenDora(t);
  t.drawnTile = -1;
  for (int s = 0; s < 4; ++s) {
    Seat(t, s).StartDecision({kRequestHandStart, t.players.roundWord, (s - t.dealer) & 3});
  }
  if (t.link) PostHandValues(t);
  t.roundState = kAwaitHandStart;
}

void AwaitHandStart(tg_jyantaku& t) {
  if (!t.players.AllFinished(kRequestHandStart)) return;
  if (t.link && !HandValuesAgreed(t)) return;
  t.actionLog.clear();
  t.roundState = kTurnStart;
}

// ---- Turns (states 9-16, 22, 38, 39) ---------------------------------------------------------

void StartTurn(tg_jyantaku& t) {
  if (t.link && !TurnStartAgreed(t)) return;
  Seat(t, t.turnSeat).FacePortrait(kPortraitOnTurn);
  if (HumanPlayer* human = t.players.IsHuman(t.turnSeat)) {
    OpenOwnTurnMenu(t, *human);
    return;
  }
  Seat(t, t.turnSeat).RequestTurn(t.drawnTile);
  SetCountdown(t, t.stepDelay);
  t.roundState = kAwaitTurn;
}

// A computer that decides at once still takes the step delay over its turn, so that the player can
// follow the discards; in ad-hoc play the exchange between the consoles paces the turns instead.
void WaitOwnTurn(tg_jyantaku& t) {
  if (!Seat(t, t.turnSeat).Query2()) return;
  if (!t.link) {
    if (!CountdownExpired(t.countdown)) return;
    t.roundState = kApplyTurn;
  } else if (TurnDecisionTaken(t)) {
    t.roundState = kShareTurn;
  }
}

bool RiichiAllowed(tg_jyantaku& t, Player& p) {
  if (!RiichiOffered(t, p)) return false;
  std::vector<int32_t> choices;
  p.GetDiscardChoices(choices);
  return std::find(choices.begin(), choices.end(), p.GetDiscardIndex()) != choices.end();
}

void Discard(tg_jyantaku& t, Player& p, int index, bool riichi) {
  HaiEntry tile = p.hand.RemoveAt(index);
  tile.SetFaceUp(true);
  PlayEffect(t, kEffectTile);
  if (riichi) t.pendingRiichi = (t.callCount == 0 && p.discards.GetCount() == 0) ? 3 : 1;
  p.discards.Discard(tile, riichi);
  p.hand.Sort();
  p.hand.SetCursor(13);
  p.RefreshWaits();
  if (t.firstDiscardCount < 4) t.firstDiscards[t.firstDiscardCount++] = tile.code & 0x7f;
  t.discarder = t.turnSeat;
  t.discardTile = tile.code & 0x7f;
  t.players.NotifyAll(t.turnSeat, riichi ? PlayerList::kRiichiDiscard : PlayerList::kDiscard, t.discardTile);
  Log(t, t.discardTile, t.turnSeat, riichi ? ActionLogEntry::kRiichi : ActionLogEntry::kDiscard);
  OfferCallMenu(t);
}

void OwnKan(tg_jyantaku& t, Player& p, int kind);

void ApplyOwnTurn(tg_jyantaku& t) {
  Player& p = Seat(t, t.turnSeat);
  // The local player's word reaches the seat through its decision thread.
  if (!p.IsFinished(kRequestTurn)) return;
  p.FacePortrait(kPortraitNeutral);
  const int marked = p.hand.GetCount() - 1;
  // A seat that has just called discards without a draw: no tsumo, kan or riichi.
  const bool afterCall = t.calledSeat == t.turnSeat;
  if (!afterCall && p.ChoseTsumo() && SelfDrawPossible(t, p)) {
    t.roundState = kTsumo;
  } else if (!afterCall && p.ChoseOwnKan() && OwnKanAllowed(t, p, p.GetDecisionTile())) {
    OwnKan(t, p, p.GetDecisionTile());
  } else if (p.ChoseAbortiveDraw()) {
    t.players.NotifyAll(t.turnSeat, PlayerList::kAbortiveDraw, 0);
    t.roundState = kDeclaredDraw;
  } else if (!afterCall && p.ChoseRiichi() && RiichiAllowed(t, p)) {
    Discard(t, p, p.GetDiscardIndex(), true);
  } else if (p.ChoseDiscard() || p.ChoseRiichi()) {
    Discard(t, p, p.GetDiscardIndex(), false);
  } else {
    // A kan that names nothing to make is no kan: the drawn tile goes, alike on every console.
    Discard(t, p, marked, false);
  }
}

bool FourWinds(const tg_jyantaku& t) {
  if (t.firstDiscardCount != 4 || t.callCount != 0) return false;
  const int kind = HaiKind(t.firstDiscards[0]);
  return kind >= 27 && kind <= 30 &&
         std::all_of(t.firstDiscards, t.firstDiscards + 4, [&](int code) { return HaiKind(code) == kind; });
}

void EstablishRiichi(tg_jyantaku& t) {
  if (!(t.pendingRiichi & 1)) return;
  Player& p = Seat(t, t.discarder);
  p.riichi = 1;
  p.doubleRiichi = (t.pendingRiichi & 2) != 0;
  p.score -= kRiichiPoints;
  ++t.deposit;
  ++t.riichiCount;
  t.pendingRiichi = 0;
}

// The seats that answered ron and whose hand wins on the tile, in turn order from the discarder.
int CollectRons(tg_jyantaku& t, int winners[3], HandResult results[3], int* asked) {
  int count = 0;
  *asked = 0;
  for (int k = 1; k < 4; ++k) {
    const int s = (t.discarder + k) & 3;
    Player& p = Seat(t, s);
    if (p.GetAction() != kRonAnswer) continue;
    ++*asked;
    if (!Furiten(t, p)) CountDealerWin(t, p, t.discardTile);
    if (RonWins(t, p, results[count])) winners[count++] = s;
  }
  return count;
}

void ShowFirstRecord(tg_jyantaku& t) {
  t.shownRecord = 0;
  FaceChanges(t, t.winRecords.front());
  t.roundState = kWinPanel;
}

// ---- Calls and kans (states 23-25, 37) ---------------------------------------------------------

// A tile of the kind leaves the hand: the red five first when `red` asks for it and one is left.
HaiEntry TakeKind(Player& p, int kind, bool red) {
  int index = red ? p.hand.FindKindRed(kind, true) : -1;
  if (index < 0) index = p.hand.FindKindRed(kind, false);
  return p.hand.RemoveAt(index);
}

void BreakIppatsu(tg_jyantaku& t) {
  for (int s = 0; s < 4; ++s) {
    if (Seat(t, s).riichi) Seat(t, s).turnFlag = 1;
  }
}

// The discard the caller takes: marked called in its row, where it stays.
HaiEntry TakeDiscard(tg_jyantaku& t) {
  Player& d = Seat(t, t.discarder);
  d.discards.MarkLastCalled();
  HaiEntry tile = *d.discards.At(d.discards.LastIndex());
  tile.SetShade(0);
  return tile;
}

void AfterCall(tg_jyantaku& t, Player& c, int event, int32_t next) {
  c.hand.SetCursor(c.hand.GetCursor() - 3);
  ++t.callCount;
  BreakIppatsu(t);
  t.players.NotifyAll(c.GetSeat(), event, HaiKind(t.discardTile));
  t.turnSeat = c.GetSeat();
  t.calledSeat = next == kReplacementDraw ? -1 : c.GetSeat();
  t.roundState = next;
}

// The first seat in turn order from the discarder whose answer passes the test.
Player* FirstAnswering(tg_jyantaku& t, bool (*accepts)(const tg_jyantaku&, const Player&)) {
  for (int k = 1; k < 4; ++k) {
    Player& p = Seat(t, t.discarder + k);
    if (accepts(t, p)) return &p;
  }
  return nullptr;
}

bool AnsweredOpenKan(const tg_jyantaku& t, const Player& p) {
  return t.kanTotal < 4 && p.ChoseKan() && p.CanKan(t.discardTile);
}

bool TryOpenKan(tg_jyantaku& t) {
  if (!FirstAnswering(t, AnsweredOpenKan)) return false;
  t.roundState = kOpenKan;
  return true;
}

void OpenKanOnDiscard(tg_jyantaku& t) {
  Player* c = FirstAnswering(t, AnsweredOpenKan);
  const int kind = HaiKind(t.discardTile);
  HaiEntry called = TakeDiscard(t);
  HaiEntry a = TakeKind(*c, kind, false), b = TakeKind(*c, kind, false), d = TakeKind(*c, kind, false);
  c->melds.AddOpenKan(a, b, d, called);
  PlayEffect(t, kEffectTile);
  Log(t, kind, c->GetSeat(), ActionLogEntry::kOpenKan);
  ++t.kanCount[c->GetSeat()];
  ++t.kanTotal;
  AfterCall(t, *c, PlayerList::kOpenKan, kReplacementDraw);
}

bool TryPon(tg_jyantaku& t) {
  Player* c = FirstAnswering(t, [](const tg_jyantaku& table, const Player& p) {
    return p.ChosePon() && p.CanPon(table.discardTile);
  });
  if (!c) return false;
  const int kind = HaiKind(t.discardTile);
  const bool red = c->GetAction() & 1;
  HaiEntry called = TakeDiscard(t);
  HaiEntry a = TakeKind(*c, kind, red), b = TakeKind(*c, kind, red);
  c->melds.AddPon(a, b, called);
  PlayEffect(t, kEffectTile);
  Log(t, t.discardTile, c->GetSeat(), ActionLogEntry::kPon);
  AfterCall(t, *c, PlayerList::kPon, kAfterPon);
  return true;
}

// The kinds a chi answer takes from the hand, by the answer's shape bits (the last set one wins).
bool ChiShape(int word, int kind, int own[2], int* event) {
  if (word & kDecideChiMiddle) return own[0] = kind - 1, own[1] = kind + 1, *event = PlayerList::kChiMiddle, true;
  if (word & kDecideChiHigh) return own[0] = kind - 2, own[1] = kind - 1, *event = PlayerList::kChiHigh, true;
  if (word & kDecideChiLow) return own[0] = kind + 1, own[1] = kind + 2, *event = PlayerList::kChiLow, true;
  return false;
}

bool TryChi(tg_jyantaku& t) {
  Player& c = Seat(t, t.discarder + 1);
  const int kind = HaiKind(t.discardTile);
  int own[2], event;
  if (!c.ChoseChi() || !ChiPossible(t, c) || !ChiShape(c.GetAction(), kind, own, &event)) return false;
  // The shape must be one the hand holds; an answer naming another is a pass.
  if (c.hand.FindKindRed(own[0], false) < 0 || c.hand.FindKindRed(own[1], false) < 0) return false;
  const bool red = c.GetAction() & 1;
  HaiEntry called = TakeDiscard(t);
  HaiEntry a = TakeKind(c, own[0], red), b = TakeKind(c, own[1], red);
  c.melds.AddChi(a, b, called);
  PlayEffect(t, kEffectTile);
  static constexpr int32_t kChiLog[] = {ActionLogEntry::kChiLow, ActionLogEntry::kChiHigh, ActionLogEntry::kChiMiddle};
  Log(t, t.discardTile, c.GetSeat(), kChiLog[event - PlayerList::kChiLow]);
  AfterCall(t, c, event, kAfterChi);
  return true;
}

// After a pon or chi the caller discards without a draw.
void AfterPonOrChi(tg_jyantaku& t) {
  if (!t.players.AllFinished(kRequestNotice)) return;
  t.drawnTile = -1;
  t.roundState = kTurnStart;
}

// State 37, after an open kan on a discard, once every seat has seen it.
void ReplacementDraw(tg_jyantaku& t) {
  if (!t.players.AllFinished(kRequestNotice)) return;
  DrawReplacementTile(t);
  t.roundState = kTurnStart;
}

// An own kan: the other seats may rob it before its seat takes the replacement tile.
void OwnKan(tg_jyantaku& t, Player& p, int kind) {
  const bool concealed = p.HoldsFour(kind);
  t.kanBefore = {p.hand, p.melds};
  if (concealed) {
    HaiEntry a = TakeKind(p, kind, false), b = TakeKind(p, kind, false), c = TakeKind(p, kind, false),
             d = TakeKind(p, kind, false);
    t.kanTile = a.code & 0x7f;
    p.melds.AddConcealedKan(a, b, c, d);
  } else {
    HaiEntry added = TakeKind(p, kind, false);
    t.kanTile = added.code & 0x7f;
    p.melds.AddKanToPon(added);
  }
  p.hand.Sort();
  PlayEffect(t, kEffectTile);
  ++t.kanCount[p.GetSeat()];
  ++t.kanTotal;
  ++t.callCount;
  BreakIppatsu(t);
  t.players.NotifyAll(p.GetSeat(), concealed ? PlayerList::kConcealedKan : PlayerList::kAddedKan, kind);
  // Logged before the offer, as a discard is: the furiten scans pass over the tile being won on.
  Log(t, kind, p.GetSeat(), concealed ? ActionLogEntry::kConcealedKan : ActionLogEntry::kAddedKan);
  if (concealed) OfferRobConcealedKan(t);
  else OfferRobAddedKan(t);
}

void ResolveAnswers(tg_jyantaku& t) {
  if (!t.players.AllFinished(kRequestNotice)) return;
  if (FourWinds(t)) {
    SetCountdown(t, 2 * t.stepDelay);
    t.roundState = 52;
    return;
  }
  int winners[3];
  HandResult results[3];
  int asked = 0;
  const int wins = CollectRons(t, winners, results, &asked);
  if (asked >= 3) {
    t.roundState = kThreeRons;
    return;
  }
  if (wins > 0) return SettleRons(t, t.discarder, t.discardTile, ActionLogEntry::kRon, winners, results, wins);
  EstablishRiichi(t);
  // No call takes the last tile of the wall.
  if (t.wall->Remaining() <= 0 || !(TryOpenKan(t) || TryPon(t) || TryChi(t))) t.roundState = kNextTurn;
}

// With "流し満貫" a seat whose discards are all terminals and honours, none called away, is paid
// as a self-drawn mangan, from the dealer on (only the first without the double-ron option).
void CollectNagashi(tg_jyantaku& t) {
  for (int k = 0; k < 4; ++k) {
    const int s = (t.dealer + k) & 3;
    Player& p = Seat(t, s);
    if (!p.EvaluateByTable()) continue;
    if (s == t.dealer) ++p.dealerStreak;
    HandResult result;
    if (EvaluateNagashi(t, p, result) <= 0) continue;
    WinRecord record = NewRecord(t, s, result, false);
    PayOnSelfDraw(t, record, result.payment);
    t.winRecords.push_back(std::move(record));
    if (!RuleBit(t, 3, 4)) return;
  }
}

// The live wall is empty: nagashi mangan where the rules look for it, three of them an abortive
// draw; otherwise the tenpai count.
void WallEmpty(tg_jyantaku& t) {
  t.winRecords.clear();
  if (RuleBit(t, 1, 6)) CollectNagashi(t);
  if (t.winRecords.size() >= 3) {
    t.roundState = kThreeRons;
    return;
  }
  EndStreaks(t, -1);
  t.shownRecord = 0;
  if (!t.winRecords.empty()) FaceChanges(t, t.winRecords.front());
  t.roundState = t.winRecords.empty() ? kExhaustiveDraw : kNagashiPanel;
}

void NextTurn(tg_jyantaku& t) {
  if (t.wall->next > t.wall->last) return WallEmpty(t);
  const bool oneSeatHoldsAll = std::find(std::begin(t.kanCount), std::end(t.kanCount), 4) != std::end(t.kanCount);
  if (t.kanTotal >= 5 || (t.kanTotal >= 4 && !oneSeatHoldsAll)) {
    SetCountdown(t, 2 * t.stepDelay);
    t.roundState = 49;
    return;
  }
  if (t.riichiCount > 3 && RuleBit(t, 3, 3)) {
    SetCountdown(t, 2 * t.stepDelay);
    t.roundState = 50;
    return;
  }
  for (int s = 0; s < 4; ++s) Seat(t, s).SetDrawn(false);
  t.calledSeat = -1;
  t.turnSeat = (t.turnSeat + 1) & 3;
  if (t.link) OpenDrawnTile(t);
  t.roundState = kDraw;
}

void DrawFromWall(tg_jyantaku& t) {
  if (t.link && !ExchangeAgreed(t, kSyncDrawnTile, kDraw, TakeDrawnTile)) return;
  Player& p = Seat(t, t.turnSeat);
  p.RefreshWaits();
  const HaiEntry tile = TakeFromWall(t);
  p.hand.Add(tile);
  PlayEffect(t, kEffectTile);
  p.hand.SetCursor(p.hand.GetCount() - 1);
  t.drawnTile = tile.code & 0x7f;
  t.pendingRiichi = 0;
  t.roundState = kTurnStart;
}

void ResolveTsumo(tg_jyantaku& t) {
  Player& p = Seat(t, t.turnSeat);
  HandResult result;
  t.winRecords.clear();
  const int marked = p.hand.GetCount() - 1;
  Log(t, p.hand.CodeAt(marked), t.turnSeat, ActionLogEntry::kTsumo);
  EndStreaks(t, t.turnSeat);
  CountDealerWin(t, p, p.hand.CodeAt(marked));
  if (EvaluateSeatWin(t, p, p.hand.CodeAt(marked), result)) {
    p.hand.ShowAll();
    WinRecord record = NewRecord(t, t.turnSeat, result, true);
    PayOnSelfDraw(t, record, result.payment);
    t.winRecords.push_back(std::move(record));
    ShowFirstRecord(t);
    return;
  }
  t.roundState = kEndOfHand;  // a hand that does not evaluate moves no points
}

// ---- Results (states 41-52) ------------------------------------------------------------------

void ApplyChanges(tg_jyantaku& t, const WinRecord& record) {
  for (int s = 0; s < 4; ++s) {
    Seat(t, s).score += record.changes[s];
    if (Seat(t, s).score < 0) t.bust = 1;
  }
}

// States 41 and 43: the panel of a win, of a nagashi mangan at 43 (which has no hand page).
void WinPanel(tg_jyantaku& t) {
  const bool nagashi = t.roundState == kNagashiPanel;
  if (!nagashi && Pressed(t, Pad::kTriangle) && !Circle(t)) t.winPage ^= 1;
  if (!Circle(t)) return;
  t.winPage = 0;  // the next panel opens on its yaku
  FaceChanges(t, t.winRecords[t.shownRecord]);
  if (t.winRecords[t.shownRecord].winner == t.dealer) t.dealPasses = 0;
  t.roundState = nagashi ? kNagashiScores : kScoreMove;
}

// States 42 and 44: the points move; the next record's panel, or the end of the hand.
void ScoreMove(tg_jyantaku& t) {
  if (!Circle(t)) return;
  const bool nagashi = t.roundState == kNagashiScores;
  const WinRecord& shown = t.winRecords[t.shownRecord];
  ApplyChanges(t, shown);
  t.neverWon[shown.winner] = 0;
  if (++t.shownRecord < static_cast<int>(t.winRecords.size())) {
    WinRecord& next = t.winRecords[t.shownRecord];
    for (int s = 0; s < 4; ++s) next.points[s] = Seat(t, s).score;
    FaceChanges(t, next);
    if (!nagashi) {
      t.Announce(next.winner, ActionLogEntry::kRon);
      Seat(t, next.winner).hand.ShowAll();
    }
    t.roundState = nagashi ? kNagashiPanel : kWinPanel;
    return;
  }
  if (!t.link) {
    t.roundState = kEndOfHand;
  } else {
    t.roundState = nagashi ? kNagashiSeen : kWinSeen;
  }
}

// A draw declared on the own turn is settled as the exhaustive draw is.
void DeclaredDraw(tg_jyantaku& t) { t.roundState = kExhaustiveDraw; }

void ExhaustiveDraw(tg_jyantaku& t) {
  bool tenpai[4];
  const bool strict = MinimumHan(t) == 2;
  EndStreaks(t, -1);
  t.turnSeat = -1;  // no seat is on turn: a strict count tests every wait as a win on a discard
  for (int s = 0; s < 4; ++s) tenpai[s] = Seat(t, s).IsReady(strict);
  t.winRecords.clear();
  t.winRecords.push_back(TenpaiPayments(t, tenpai));
  SetCountdown(t, 2 * t.stepDelay);
  t.roundState = kDrawBanner;
}

void DrawBanner(tg_jyantaku& t) {
  if (t.dialogOpen) return;
  if (!CountdownExpired(t.countdown) && !Circle(t)) return;
  const WinRecord& draw = t.winRecords.front();
  FaceChanges(t, draw);
  for (int s = 0; s < 4; ++s) {
    if (draw.tenpai[s] == 1) Seat(t, s).hand.ShowAll();
    if (draw.tenpai[s] == 2) Seat(t, s).hand.HideAll();
  }
  t.roundState = kDrawScores;
}

void DrawScores(tg_jyantaku& t) {
  if (!Circle(t)) return;
  const WinRecord& draw = t.winRecords.front();
  ApplyChanges(t, draw);
  ++t.honba;
  // With "親の継続" a dealer in tenpai keeps the deal.
  t.dealPasses = !(RuleBit(t, 2, 6) && draw.tenpai[t.dealer] == 1);
  t.roundState = t.link ? kDrawSeen : kEndOfHand;
}

// Four kans, four riichi, three rons, four winds: the dealer keeps the deal with one more honba.
// A client follows the host's announcement at once.
void AbortiveDraw(tg_jyantaku& t) {
  const bool client = t.link && t.localMember != 0;
  if (!client && !CountdownExpired(t.countdown)) return;
  ++t.honba;
  t.dealPasses = 0;
  EndStreaks(t, -1);
  t.winRecords.clear();
  if (t.link) return AdhocAbortiveDraw(t);
  t.roundState = kEndOfHand;
}

// ---- Game end (states 58-62) -----------------------------------------------------------------

void HandEnd(tg_jyantaku& t) { t.roundState = EndOfHand(t); }

void Ranking(tg_jyantaku& t) {
  // A connection error at the result screens no longer opens the error dialog.
  if (t.link) t.link->SetControlFlag(0);
  RankFinal(t);
  t.roundState = kResult;
}

void Result(tg_jyantaku& t) {
  if (!Circle(t)) return;
  t.continueChoice = 0;
  // An ad-hoc game sets no record and is not played again: the session ends.
  if (t.link) {
    t.roundState = kLeaving;
    return;
  }
  const bool record = t.scoreRecord && t.human && t.human->score > t.bestScore;
  if (record) t.bestScore = t.human->score;
  if (record && t.bestSave) {
    t.bestSave->Start(t.bestScore);
    t.roundState = kSavingBest;
    return;
  }
  t.roundState = kContinueMenu;
}

// The save itself steps with the ranking's drawing; the question waits until it has written.
void SavingBest(tg_jyantaku& t) {
  if (t.bestSave && !t.bestSave->IsDone()) return;
  t.continueChoice = 0;
  t.roundState = kContinueMenu;
}

void ContinueMenu(tg_jyantaku& t) {
  if (Pressed(t, Pad::kUp) || Pressed(t, Pad::kDown)) {
    PlayEffect(t, kEffectCursor);
    t.continueChoice ^= 1;
  } else if (Circle(t)) {
    PlayEffect(t, kEffectConfirm);
    t.roundState = t.continueChoice ? kFinished : kNewGame;
  } else if (Pressed(t, Pad::kCross)) {
    PlayEffect(t, kEffectBack);
    t.roundState = kFinished;
  }
}

Handler HandlerFor(int32_t state) {
  switch (state) {
    case 0: return NewGame;
    case 1: return AwaitGameStart;
    case 2: return Bagime::Update;
    case 3: return tg_Oyagime::Update;
    case 4: return NewHand;
    case 5: return tg_Yamagime::Update;
    case 6: return HaiKubari::Update;
    case 7: return HandStart;
    case 8: return AwaitHandStart;
    case 9: return StartTurn;
    case 14: return WaitOwnTurn;
    case 15: return ExchangeOwnTurn;
    case 10: return OwnTurnMenu;
    case 11: return SelectDiscard;
    case 12: return SelectRiichiDiscard;
    case 13: return SelectKan;
    case 16: return ApplyOwnTurn;
    case 17: return AnswerCallMenu;
    case 18: return ChoosePonTiles;
    case 19: return ChooseChiTiles;
    case 20: return GatherAnswers;
    case 21: return ConfirmAnswers;
    case 22: return ResolveAnswers;
    case 23: return OpenKanOnDiscard;
    case 24: case 25: return AfterPonOrChi;
    case 26: case 31: return GatherAnswers;
    case 27: case 32: return ConfirmAnswers;
    case 28: return ResolveConcealedKan;
    case 29: return RobMenuConcealedKan;
    case 34: return RobMenuAddedKan;
    case 33: return ResolveAddedKan;
    case 36: return SyncReplacementDraw;
    case 37: return ReplacementDraw;
    case 38: return NextTurn;
    case 39: return DrawFromWall;
    case 40: return ResolveTsumo;
    case 41: case 43: return WinPanel;
    case 42: case 44: return ScoreMove;
    case 45: return DeclaredDraw;
    case 46: return ExhaustiveDraw;
    case 47: return DrawBanner;
    case 48: return DrawScores;
    case 49: case 50: case 51: case 52: return AbortiveDraw;
    case 53: return AwaitAbortiveClose;
    case 54: case 55: case 56: return AwaitResultsSeen;
    case 58: return HandEnd;
    case 59: return Ranking;
    case 60: return Result;
    case 61: return SavingBest;
    case 62: return ContinueMenu;
    case 64: return LeaveSession;
    default: return nullptr;
  }
}

}  // namespace

// The replacement tile of every kan comes from the dead wall; with "カンドラ" the next indicator
// turns over (and with its second value the ura partner counts too).
void DrawReplacementTile(tg_jyantaku& t) {
  static constexpr int kReplacement[4] = {134, 135, 132, 133};
  Player& p = Seat(t, t.turnSeat);
  p.RefreshWaits();
  YamaHai& w = *t.wall;
  HaiEntry tile = w.At(kReplacement[w.replacementDraws++ & 3]);
  tile.look = static_cast<uint8_t>((tile.look & ~0x20) | (t.handsPlayed & 1) << 5);
  p.hand.Add(tile);
  p.hand.SetCursor(p.hand.GetCount() - 1);
  PlayEffect(t, kEffectTile);
  p.SetDrawn(true);
  t.drawnTile = tile.code & 0x7f;
  const int kanDora = t.ruleBytes[1] & 3;
  if (kanDora != 0 && w.doraCount < 5) {
    OpenDora(t);
    if (kanDora != 2) w.uraDoraIndicators[w.doraCount - 1] = HaiEntry{};
  }
}

void Update(tg_jyantaku& table, uint8_t dialogOpen) {
  table.dialogOpen = dialogOpen;
  // The portraits move on while the link is busy, too.
  for (Player* seat : table.seat)
    if (TCharactor* portrait = seat ? seat->GetPortrait() : nullptr) portrait->Animate();
  if (table.link && table.link->IsBusy()) return;
  if (Handler handler = HandlerFor(table.roundState)) handler(table);
}

}  // namespace RoundFlow
