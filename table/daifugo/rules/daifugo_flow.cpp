// The frame-stepped state machine of a match. Handlers set a wait in vertical blanks before they
// return; "at once" means the next handler runs in the same step.
#include <algorithm>
#include <cstdio>

#include "table/daifugo/rules/daifugo_cpu.h"
#include "table/daifugo/rules/daifugo_game.h"
#include "table/engine/text/text_encoding.h"

// Saves the current state and sub-state, then enters the new state at sub-state 0. On a full stack
// nothing changes, so the caller's state goes on running.
void DaifugoGame::SetRet(int state) {
  if (stackDepth >= kStackDepth) {
    // The flow never nests this deep; refusing keeps the stack inside its entries.
    std::fputs("jStack overflow(SetRet)\n", stderr);
    return;
  }
  jStack[stackDepth++] = {flowState, subState};
  SetState(state);
}

// Returns to the saved state one sub-state further on, so a caller resumes at the step after its
// SetRet: GameLoop pushes the deal at step 1 and wakes at step 2. Popping an empty stack restarts
// the game loop instead.
void DaifugoGame::PopRet() {
  if (stackDepth <= 0) {
    std::fputs("jStack underflow(PopRet)\n", stderr);
    ResetState(kGameLoop);
    return;
  }
  Return top = jStack[--stackDepth];
  flowState = top.state;
  subState = top.subState + 1;
}

// Drops the pending returns along with the state; a stale entry would make a later PopRet resume
// in the middle of an abandoned match.
void DaifugoGame::ResetState(int state) {
  SetState(state);
  stackDepth = 0;
}

void DaifugoGame::PlaySe(int effect) {
  if (soundOn && display_) display_->PlayEffect(effect);
}

// Moods go by slot, not by seat index, because ReorderSeats moves whole seats while the slot
// travels with its player.
void DaifugoGame::SetMood(int seat, int mood) {
  if (display_) display_->SetMood(seats[seat].slot, mood);
}

// The condition groups as (!LocalOut() || networked). The first wait applies while the local
// player is still in or the game is networked; the second speeds up a solo game once the local
// player has finished.
int DaifugoGame::WaitAB(int a, int b) const { return !LocalOut() || networked ? a : b; }

// ApplySettings comes first because InitSeats reads networked and the rules. InitSeats raises
// restartFlow, and the next Step that gets past its fault and pause checks turns that into a fresh
// game loop.
void DaifugoGame::Prepare(const DaifugoSettings& settings) {
  ClearWait();
  ApplySettings(settings);
  StartGame(settings);
  InitDisplay();
}

void DaifugoGame::StartGame(const DaifugoSettings& settings) {
  InitSeats(settings);
  LoadCharacterTexts(0);
}

void DaifugoGame::InitDisplay() {
  soundOn = 1;
  cursorEnabled = 1;
}

void DaifugoGame::InitSeats(const DaifugoSettings& settings) {
  firstGame = 1;
  roundNumber = 1;
  resultShown = showBanner = matchOver = paused = paused2 = 0;
  localSeat = 0;
  restartFlow = 1;
  int member = networked && link_ ? link_->GetLocalIndex() : 0;
  int members = networked && link_ ? link_->GetMemberCount() : 0;
  for (int i = 0; i < 4; ++i) {
    DaifugoSeat& seat = seats[i];
    seat.handVisible = i == 0;
    seat.rank = seat.rankBadge = 0;
    seat.standing = 1;
    seat.score = 0;
    seat.characterId = settings.characterIds[i];
    seat.slot = i;
    // The local console sits at seat 0 and the others follow in member order: for local member 2,
    // seats 0 to 3 are members 2, 3, 0 and 1.
    seat.netMember = networked ? (member + i) % 4 : -1;
    seat.remoteHuman = 0;
  }
  // The inverse of the mapping above, from member to seat. The extra + 4 keeps the index positive,
  // since the remainder of a negative k - member is negative in C++. The local seat is marked too.
  for (int k = 0; k < members && networked; ++k) seats[((k - member) % 4 + 4) % 4].remoteHuman = 1;
  // Runs after the loop because it copies handVisible into faceKnown, and after firstGame is set
  // because that decides whether a revolution carries over.
  InitRound();
}

void DaifugoGame::LoadCharacterTexts(int resetLocalRank) {
  for (int i = 0; i < 4; ++i) {
    DaifugoSeat& seat = seats[i];
    // Seat 0 takes the local player's record whatever its characterId; the others are clamped to
    // 0..7 and shifted past it to records 1..8.
    int record = i == 0 ? 0 : std::clamp(seat.characterId, 0, 7) + 1;
    const DaifugoCharacterRecord& c = kDaifugoCharacters[record];
    seat.name = c.name;
    seat.lines = c.lines;
    seat.talk = c.talk;
    seat.daring = c.daring;
    seat.style = c.style;
    // Without a display the seat's own fields are still filled, since the rules and remarks work
    // without one.
    if (!display_) continue;
    display_->SetIcon(seat.slot, record);
    std::string text;
    for (int line = 0; line < 14; ++line) text += std::string(line ? "\r" : "") + c.lines[line];
    display_->SetSpeechText(seat.slot, text);
  }
  if (display_) {
    std::array<std::string, 4> names;
    for (int i = 0; i < 4; ++i) {
      bool nick = networked && link_ && seats[i].remoteHuman;
      char name[64];
      SjisToUtf8(name, sizeof name, seats[i].name.c_str());  // the display takes UTF-8 names
      names[i] = nick ? ShortNickname(link_->GetMemberName(seats[i].netMember)) : name;
    }
    display_->SetNames(names);
  }
  // An argument of 0 is what clears the local seat's rank.
  if (resetLocalRank == 0) seats[localSeat].rank = 0;
}

// Clears what belongs to a single game and leaves scores, ranks and standings alone. The inverted
// flag survives only with keepRevolution after the first game, and it is settled before
// table.Reset receives the rules.
void DaifugoGame::InitRound() {
  if (!rules.keepRevolution || firstGame) rules.inverted = 0;
  rules.elevenBackActive = 0;
  trickOver = 0;
  finishCount = 0;
  backDesign = random.Next(5);
  cursor = -16;
  handSlots = 0;
  exchanging = 0;
  fallenSeat_ = -1;
  table.Reset(rules);
  for (DaifugoSeat& seat : seats) {
    seat.cardCount = 0;
    seat.speechLine = -1;
    seat.finished = seat.passLocked = 0;
    std::fill(std::begin(seat.cards), std::end(seat.cards), DaifugoCard{});
    std::fill(std::begin(seat.raised), std::end(seat.raised), 0);
    std::fill(std::begin(seat.tint), std::end(seat.tint), kTintNone);
    std::fill(std::begin(seat.faceKnown), std::end(seat.faceKnown), seat.handVisible);
  }
}

// Runs at most one dispatched state per call. The network is synchronised before the pause test
// and a networked game ignores pauses, so one console cannot hold up the others. kResult has no
// case: the flow rests there until Continue.
void DaifugoGame::Step() {
  if (display_) display_->AnimateIcons();
  if (netFault) return;
  SyncNetwork();
  if (!networked && (paused || paused2)) return;
  if (restartFlow) {
    restartFlow = 0;
    ResetState(kGameLoop);
    Wait(4);
    return;
  }
  // A wait of n skips n steps: after Wait(4), four calls count down and the fifth runs the
  // handler.
  if (waitCounter > 0) {
    --waitCounter;
    return;
  }
  switch (flowState) {
    case kGameLoop: GameLoop(); break;
    // GameIntro pops back to the game loop, so the DealCards call after it returns at once on its
    // own state check.
    case kIntro: GameIntro(); DealCards(); break;
    case kDeal: case 3: DealCards(); break;
    case kDealAnimation: DealAnimation(); break;
    case kExchange: Exchange(); break;
    case kChooseLeader: ChooseLeader(); break;
    case kHumanTurn: HumanTurn(); break;
    case kOtherTurn: OtherTurn(); break;
    case kPass: Pass(); break;
    case kConfirmPass: seats[localSeat].speechLine = 2; break;
    case kPlayCards: PlayCards(); break;
    case kEndMatch: EndMatch(); break;
    case kRevolution: RevolutionAnnounce(); break;
    case kInvert: InvertState(); break;
    case kElevenBack: ElevenBack(); break;
    case kEndGame: EndGame(); break;
    default: break;
  }
}

// The backbone of a game: intro, deal, exchange and leader in steps 0 to 3, then steps 4 to 6 once
// per turn, then step 7 to set up the next game. Each pushed state comes back one step later
// through PopRet, so renumbering a step also breaks handlers that adjust subState, such as
// ChooseLeader.
void DaifugoGame::GameLoop() {
  switch (subState) {
    case 0:
      SetRet(kIntro);
      GameIntro();
      return;
    case 1:
      SetRet(kDeal);
      DealCards();
      return;
    case 2:
      if (!firstGame && rules.cardExchange) {
        SetRet(kExchange);
        return;
      }
      subState = 3;
      [[fallthrough]];
    case 3:
      SetRet(kChooseLeader);
      ChooseLeader();
      return;
    case 4:
      if (networked && !TurnStartHandshake()) return;
      // When ClearTable has to undo an eleven-back it pushes that state from step 4, and the pop
      // then lands on step 5, so the table is not cleared twice.
      if (trickOver && ClearTable()) return;
      subState = 5;
      [[fallthrough]];
    case 5:
      SetMood(activeSeat, 3);
      SetRet(activeSeat == localSeat ? kHumanTurn : kOtherTurn);
      Wait(4);
      return;
    case 6:
      if (networked && !TurnEndHandshake()) return;
      // With two or more seats left the loop goes back to step 4 for the next seat. Otherwise
      // EndGame takes over, and its return entry stays on the stack through the result screen
      // until Continue pops it to step 7.
      if (IsGameOn()) {
        NextTurn();
        subState = 4;
        Wait(4);
        return;
      }
      SetRet(kEndGame);
      EndGame();
      return;
    case 7:
      NextGame();
      subState = 0;
      return;
    default: return;
  }
}

void DaifugoGame::GameIntro() {
  for (int i = 0; i < 4; ++i) SetMood(i, 0);
  PlaySe(11);
  Wait(110);
  PopRet();
}

// Deals, shares the hands over the network and shows them. A guest waits for the host's code 1,
// reads the hands and answers with 3; the host waits for that 3 before it animates. Without a
// network the same steps pass straight through.
void DaifugoGame::DealCards() {
  if (flowState != kDeal) return;  // the intro's wait runs first
  switch (subState) {
    case 0:
      Deal();
      if (IsHost()) {
        ClearOwnRecord(3, 255);
        for (const DaifugoSeat& seat : seats) {
          // Hands are filed by member, not by seat, because every console numbers its seats from
          // itself. Member 3 starts at byte 8 + 48 = 56 and ends at 71, the last byte of the
          // record.
          for (int i = 0; i < 16; ++i) ownRecord.bytes[8 + 16 * seat.netMember + i] = seat.cards[i].ToByte();
        }
        SendOwn();
      } else if (networked) {
        ClearOwnRecord(2, 255);
        SendOwn();
      }
      subState = 1;
      return;
    case 1:
      if (IsHost()) {
        if (!GuestsShow({2})) return;
        ownRecord.bytes[1] = 1;
        SendOwn();
      }
      subState = 2;
      return;
    case 2:
      if (IsHost()) {
        if (!GuestsShow({3})) return;
        ownRecord.bytes[1] = 3;
        SendOwn();
      } else if (networked) {
        if (Host().bytes[0] != 2 || Host().Code() != 1) return;
        if (!ReadDeal()) return Fault();
        ownRecord.bytes[1] = 3;
        SendOwn();
      }
      SetRet(kDealAnimation);
      DealAnimation();
      return;
    case 3:
      // Sorting waits until the animation is over, so the cards do not change places while they
      // are being revealed.
      for (DaifugoSeat& seat : seats) SortCards(seat.cards, seat.cardCount);
      subState = 4;
      Wait(4);
      return;
    default:
      PopRet();
      GameLoop();
      return;
  }
}

// Reveals one more slot per call, using subState as the counter. It stops at 14, the largest hand:
// 54 cards among four seats give 14, 14, 13 and 13.
void DaifugoGame::DealAnimation() {
  handSlots = ++subState;
  PlaySe(0);
  if (subState >= 14) {
    PopRet();
    Wait(4);
    return;
  }
  Wait(2);
}

// Leaves seat and slot untouched when nobody holds the card, so callers set their defaults first.
// The deck holds each card once, so at most one match is found.
void DaifugoGame::FindHolder(DaifugoCard card, int& seat, int& slot) const {
  for (int i = 0; i < 4; ++i) {
    for (int s = 0; s < seats[i].cardCount; ++s) {
      if (seats[i].cards[s] == card) seat = i, slot = s;
    }
  }
}

int DaifugoGame::FinishRemark(int seat) const {
  int rank = seats[seat].rank;
  return rank >= 11 && rank <= 14 ? rank - 6 : 8;
}

// Rules 0 and 2, and rule 1 after the first game, pick the leader without a show. Rule 1 in the
// first game and rule 3 in every game display the deciding card for a moment, which takes a second
// pass at subState 1.
void DaifugoGame::ChooseLeader() {
  int rule = rules.startRule;
  int holder = 0, slot = 0;
  if (rule == 0 || (rule == 1 && !firstGame) || rule == 2) {
    int leader = 0;
    if (rule == 2) {
      FindHolder({1, kDiamond}, leader, slot);
    } else if (firstGame) {
      leader = networked ? firstLeaderSeat : random.Next(4);
    } else {
      // Continue has already brought the ranks down to 1..4, so the highest number is last game's
      // last place, and that seat leads.
      for (int i = 1; i < 4; ++i) {
        if (seats[i].rank > seats[leader].rank) leader = i;
      }
    }
    trickOwner = activeSeat = leader;
    PopRet();
    // PopRet yields step 4 and this makes it 5: the first turn needs neither the turn handshake
    // nor a table clearing.
    ++subState;
    GameLoop();
    return;
  }
  // The ace of hearts: face rank 1, value 12 in the normal order.
  DaifugoCard card = rule == 3 ? DaifugoCard{rules.inverted ? 2 : 12, kHeart} : DaifugoCard{1, kSpade};
  FindHolder(card, holder, slot);
  DaifugoSeat& seat = seats[holder];
  if (subState == 0) {
    trickOwner = activeSeat = holder;
    if (holder != localSeat) {
      // Shown at the end of the hidden hand where the other players would expect it.
      int to = rule == 3 && !rules.inverted ? seat.cardCount - 1 : 0;
      std::swap(seat.cards[slot], seat.cards[to]);
      seat.faceKnown[to] = 1;
      seat.tint[to] = kTintSelected;
    }
    ClearTable();
    subState = 1;
    Wait(4);
    return;
  }
  // Undoes the display: tints go, hidden hands are covered again, and the sort puts the swapped
  // card back in its place.
  for (int s = 0; s < seat.cardCount; ++s) {
    seat.tint[s] = kTintNone;
    seat.faceKnown[s] = seat.handVisible;
  }
  SortCards(seat.cards, seat.cardCount);
  PopRet();
  ++subState;
  GameLoop();
}

void DaifugoGame::Pass() {
  DaifugoSeat& seat = seats[activeSeat];
  if (activeSeat == localSeat) {
    seat.speechLine = networked ? 3 : (chosePass_ ? 3 : 2);
  } else {
    seat.speechLine = 2;
  }
  chosePass_ = false;
  SetMood(activeSeat, 0);
  if (rules.passLock) seat.passLocked = 1;
  if (networked && activeSeat == localSeat) {
    ClearOwnRecord(6, seat.netMember);
    SendOwn();
  }
  PlaySe(7);
  PopRet();
  Wait(WaitAB(40, 2));
}

void DaifugoGame::ConfirmPassButton() {
  if (flowState != kConfirmPass) return;
  // SetState replaces the waiting state without pushing it, so the PopRet in Pass returns to
  // whichever state started the turn.
  SetState(kPass);
  Pass();
}

// Spreads a play over several steps: show the raised cards, lay them on the table, blank their
// slots, then settle the result in FinishPlay. The raised flags must last until FinishPlay,
// because CompactHand uses them to close the gaps.
void DaifugoGame::PlayCards() {
  DaifugoSeat& seat = seats[activeSeat];
  switch (subState) {
    case 0:
      for (int i = 0; i < seat.cardCount; ++i) {
        if (!seat.raised[i]) continue;
        seat.tint[i] = kTintPlayed;
        seat.faceKnown[i] = 1;
      }
      if (networked && activeSeat == localSeat) {
        ClearOwnRecord(5, seat.netMember);
        int count = 0;
        WriteRaised(activeSeat, ownRecord.bytes + DaifugoNetRecord::kCards, count);
        ownRecord.bytes[3] = static_cast<uint8_t>(count);
        SendOwn();
      }
      subState = 1;
      return;
    case 1: {
      DaifugoCard cards[16];
      int n = 0;
      for (int i = 0; i < seat.cardCount; ++i) {
        if (seat.raised[i]) cards[n++] = seat.cards[i];
      }
      // The count is taken before Put so that a suit lock created by this very play can be noticed
      // and given its own sound.
      int lockedBefore = table.LockedSuitCount();
      table.Put(cards, n, rules, true);
      if (table.LockedSuitCount() != lockedBefore) PlaySe(6);
      PlaySe(10);
      subState = 2;
      return;
    }
    case 2:
      for (int i = 0; i < seat.cardCount; ++i) {
        if (seat.raised[i]) seat.cards[i] = {}, seat.tint[i] = kTintNone;
      }
      subState = 3;
      return;
    case 3:
      FinishPlay(activeSeat);
      return;
    case 4:
      CapitalFall();
      return;
    default:
      CapitalFall();
      return;
  }
}

// Settles a play: compacts the hand, ranks and scores a seat that went out, passes on the trick
// and starts any reversal. A pushed reversal returns to PlayCards at sub-state 4, which is where
// CapitalFall begins, so both routes meet there.
void DaifugoGame::FinishPlay(int index) {
  DaifugoSeat& seat = seats[index];
  seat.cardCount = CompactHand(seat.cards, seat.raised, seat.cardCount);
  std::fill(std::begin(seat.tint), std::end(seat.tint), kTintNone);
  bool computer = !seat.handVisible && !seat.remoteHuman;
  bool finished = seat.cardCount == 0;
  if (!finished) {
    seat.speechLine = computer ? DaifugoCpu::PlayRemark(*this) : -1;
    SetMood(index, 0);
  } else {
    seat.finished = 1;
    // A fallen seat that played on scores as last place and keeps rank 21 without using up a
    // finishing place. Any other seat takes the next one: the second to go out gets place 2 and
    // rank 12.
    int place = rules.playerCount;
    if (seat.rank != 21) {
      place = ++finishCount;
      seat.rank = 10 + place;
    }
    ScoreFinish(index, place);
    seat.speechLine = index == localSeat ? 6 : FinishRemark(index);
    trickOver = 1;
    SetMood(index, place <= 2 && seat.rank != 21 ? 1 : 2);
    PlaySe(12);
  }
  trickOwner = index;
  // A finished seat cannot lead, so the trick goes to the next seat still in. The bound of four
  // ends the search even if everyone has finished.
  for (int k = 0; k < 4 && seats[trickOwner].finished; ++k) trickOwner = NextSeat(trickOwner);
  if (table.IsRevolution(rules)) {
    SetRet(kRevolution);
    Wait(WaitAB(60, 2));
    return;
  }
  // A revolution has returned already, so one play never starts both reversals. A finishing play
  // whose trick is about to be cleared skips the eleven-back, which the clearing would only have
  // to undo.
  if (rules.elevenBack && table.HasSpecial(11) && (!finished || !rules.clearOnFinish) && IsGameOn()) {
    SetRet(kElevenBack);
    Wait(!LocalOut() ? 50 : (networked ? 0 : 1));
    return;
  }
  subState = 4;
  CapitalFall();
}

void DaifugoGame::CapitalFall() {
  DaifugoSeat& active = seats[activeSeat];
  switch (subState) {
    case 4: {
      fallenSeat_ = SeatOfRank(1);
      // Last game's winner still carries rank 1 until it finishes. If it goes out first its rank
      // becomes 11, SeatOfRank(1) gives -1 and nobody falls; in the first game no seat has rank 1
      // at all.
      bool fall = active.finished && active.cardCount == 0 && rules.capitalFall && finishCount == 1 &&
                  fallenSeat_ >= 0 && !seats[fallenSeat_].finished && active.rank == 11;
      if (!fall) {
        fallenSeat_ = -1;
        PopRet();
        Wait(WaitAB(50, 2));
        return;
      }
      subState = 5;
      [[fallthrough]];
    }
    case 5:
      seats[fallenSeat_].speechLine = fallenSeat_ == localSeat ? 4 : 8;
      subState = 6;
      Wait(40);
      return;
    case 6:
      seats[fallenSeat_].rank = 21;
      SetMood(fallenSeat_, 2);
      subState = 7;
      Wait(!rules.playOnAfterFall || networked ? 2 : 4);
      return;
    case 7:
      if (rules.playOnAfterFall) {
        seats[fallenSeat_].speechLine = -1;
        PopRet();
        Wait(4);
        return;
      }
      // Without playing on, the fallen seat leaves the game here. finishCount stays as it is, so
      // the remaining seats still take places 2 and 3.
      seats[fallenSeat_].finished = 1;
      for (int k = 0; k < 4 && seats[trickOwner].finished; ++k) trickOwner = NextSeat(trickOwner);
      subState = 9;
      Wait(40);
      return;
    default: {
      DaifugoSeat& fallen = seats[fallenSeat_];
      for (int i = 0; i < fallen.cardCount; ++i) fallen.faceKnown[i] = 1, fallen.tint[i] = kTintDumped;
      // cardCount is not cleared, so the dumped cards stay visible and ScoreFinish keeps charging
      // the fallen seat for them.
      table.Put(fallen.cards, fallen.cardCount, rules, false);
      PopRet();
      Wait(4);
      return;
    }
  }
}

// False when the cards on the table rule out any answer; then the same seat leads again instead of
// everyone passing. Sequences count as beatable without checking hands. Value 13 is the highest
// below the jokers, so it stands when there are none.
bool DaifugoGame::TableBeatable() const {
  if (table.topValue == DaifugoTable::kReturned) return false;
  if (rules.eightCut && table.HasSpecial(8)) return false;
  if (table.sequence) return true;
  if (table.topValue == 14 && table.trickCardCount > 1) return false;
  if (table.LoneJoker() && rules.jokerReturn == 0) return false;
  return !(table.topValue == 13 && rules.jokerCount == 0);
}

void DaifugoGame::NextTurn() {
  DaifugoSeat& active = seats[activeSeat];
  if (!active.finished) active.speechLine = -1;
  int candidate = activeSeat;
  // Starts with the next seat and ends on the active one itself. A pass-locked seat is skipped
  // unless it owns the trick, since the turn has to reach the owner for the trick to end.
  for (int k = 1; k <= rules.playerCount; ++k) {
    int seat = (activeSeat + k) % rules.playerCount;
    if (seats[seat].finished) continue;
    if (seats[seat].passLocked && seat != trickOwner) continue;
    candidate = seat;
    break;
  }
  bool beatable = TableBeatable();
  bool wasOver = trickOver;
  if (trickOver || beatable) activeSeat = candidate;
  // After a finish, FinishPlay has made the next seat still in the owner, and that seat is also
  // the candidate. The owner test would therefore end the trick at once, so here the trick ends
  // only if the finisher's cards cannot be beaten.
  if (wasOver && !rules.clearOnFinish) {
    trickOver = !beatable;
  } else if (activeSeat == trickOwner) {
    trickOver = 1;
  }
  if (IsHost()) {
    ownRecord.bytes[2] = static_cast<uint8_t>(seats[activeSeat].netMember);
    SendOwn();
  }
}

// Returns true when an eleven-back was in force: its reversal lasts for one trick, so the state is
// pushed again to flip the order back.
bool DaifugoGame::ClearTable() {
  trickOver = 0;
  for (DaifugoSeat& seat : seats) {
    if (!seat.finished) seat.passLocked = 0;
  }
  table.ClearTrick();
  if (!rules.elevenBackActive) return false;
  SetRet(kElevenBack);
  Wait(WaitAB(50, 2));
  return true;
}

void DaifugoGame::RevolutionAnnounce() {
  switch (subState) {
    case 0:
      showBanner = 1;
      subState = 1;
      Wait(4);
      return;
    case 1:
      PlaySe(5);
      SetRet(kInvert);
      Wait(WaitAB(60, 2));
      return;
    default:
      showBanner = 0;
      PopRet();
      Wait(4);
      return;
  }
}

void DaifugoGame::InvertHands() {
  // Callers flip rules.inverted first, because the table is converted under the new order.
  table.Invert(rules);
  // A fallen seat's dumped hand stays on show, so it follows the new order too.
  for (DaifugoSeat& seat : seats) {
    for (int i = 0; i < seat.cardCount; ++i) DaifugoCard::Invert(seat.cards[i]);
    SortCards(seat.cards, seat.cardCount);
  }
}

static void TintHands(DaifugoSeat* seats, int tint) {
  for (int s = 0; s < 4; ++s) {
    // Finished seats are left out so that a dumped hand keeps its own tint.
    if (seats[s].finished) continue;
    for (int i = 0; i < seats[s].cardCount; ++i) seats[s].tint[i] = tint;
  }
}

void DaifugoGame::InvertState() {
  switch (subState) {
    case 0:
      TintHands(seats, kTintRevolution);
      subState = 1;
      Wait(50);
      return;
    case 1:
      // Toggling lets a second revolution restore the normal order.
      rules.inverted ^= 1;
      InvertHands();
      subState = 2;
      Wait(4);
      return;
    default:
      TintHands(seats, kTintNone);
      PopRet();
      Wait(networked ? 2 : 4);
      return;
  }
}

void DaifugoGame::ElevenBack() {
  switch (subState) {
    case 0:
      TintHands(seats, kTintElevenFlash);
      subState = 1;
      Wait(WaitAB(4, 2));
      return;
    case 1:
      rules.inverted ^= 1;
      // Both flags flip together, so the two reversals combine. During a revolution a jack takes
      // inverted from 1 to 0; clearing the trick flips it back to 1 and ends the eleven-back.
      rules.elevenBackActive ^= 1;
      InvertHands();
      subState = 2;
      Wait(WaitAB(50, 2));
      return;
    default:
      TintHands(seats, kTintNone);
      PopRet();
      Wait(WaitAB(4, 2));
      return;
  }
}

// Closes a game one stage per step: show the last hand, score the last seat, turn a fall into last
// place, then go to the result or the match end. The last seat is never marked finished, so it is
// found again on each step.
void DaifugoGame::EndGame() {
  int last = -1;
  for (int i = 0; i < 4; ++i) {
    if (!seats[i].finished) last = i;
  }
  switch (subState) {
    case 0:
      for (int i = 0; i < 4; ++i) {
        if (i == last || seats[i].rank == 21) SetMood(i, 2);
      }
      if (last >= 0 && last != localSeat) {
        std::fill(std::begin(seats[last].faceKnown), std::end(seats[last].faceKnown), 1);
      }
      break;
    case 1:
      if (last >= 0) {
        // After an ordinary game finishCount is 3, giving place 4 and rank 14. If another seat
        // fell, finishCount is 2, so this seat gets place 3 and rank 13, leaving rank 14 to the
        // fallen one.
        ScoreFinish(last, finishCount + 1);
        seats[last].rank = 11 + finishCount;
        seats[last].speechLine = last == localSeat ? -1 : FinishRemark(last);
      }
      break;
    case 2:
      for (int i = 0; i < 4; ++i) {
        if (seats[i].rank != 21) continue;
        // A seat that played on after its fall has already scored as the last place.
        if (!rules.playOnAfterFall) ScoreFinish(i, rules.playerCount);
        seats[i].rank = 10 + rules.playerCount;
        if (i == localSeat) seats[i].speechLine = -1;
      }
      break;
    default:
      if (IsMatchOver()) {
        if (networked && link_) link_->SetControlFlag(0);
        SetState(kEndMatch);
        return;
      }
      seats[localSeat].speechLine = 7;
      SetState(kResult);
      resultShown = 1;
      paused = paused2 = 0;
      PlaySe(13);
      activeSeat = -1;
      return;
  }
  ++subState;
}

void DaifugoGame::EndMatch() {
  switch (subState) {
    case 0:
      if (networked && link_) link_->SetControlFlag(0);
      matchOver = 1;
      break;
    case 1:
      // Final standings use ranks 22 to 25, apart from the places 11 to 14 of a single game.
      for (DaifugoSeat& seat : seats) seat.rank = seat.standing + 21;
      break;
    case 2: {
      PlaySe(13);
      static constexpr int kStandingLine[5] = {13, 9, 10, 12, 13};
      for (int i = 0; i < 4; ++i) {
        DaifugoSeat& seat = seats[i];
        bool computer = i != localSeat && !seat.remoteHuman;
        seat.speechLine = computer ? kStandingLine[std::clamp(seat.standing, 1, 4)] : -1;
        SetMood(i, seat.standing <= 2 ? 1 : 2);
      }
      break;
    }
    default:
      seats[localSeat].speechLine = 12;
      SetState(kResult);
      resultShown = 1;
      activeSeat = -1;
      return;
  }
  ++subState;
}

void DaifugoGame::Continue() {
  if (flowState != kResult) return;
  for (DaifugoSeat& seat : seats) {
    // Turns places 11..14 into ranks 1..4, which ChooseLeader, CapitalFall and ReorderSeats read
    // in the next game.
    seat.rank -= 10;
    seat.rankBadge = seat.rank;
  }
  paused = paused2 = 0;
  if (matchOver) {
    LoadCharacterTexts(0);
    return;
  }
  PopRet();
  resultShown = 0;
  GameLoop();
}

void DaifugoGame::NextGame() {
  ++roundNumber;
  firstGame = 0;
  // Seats move before InitRound, and firstGame is already 0 by then so that a kept revolution
  // survives.
  if (rules.seatOrder) ReorderSeats();
  InitRound();
}

// Arranges the seats around the local one by rank, upwards for order 1 and downwards otherwise.
// With rank 2 at seat 0, order 1 gives 3, 4, 1 and the other order 1, 4, 3. Two places are enough,
// as the last seat takes what is left. Seat 0 never moves, so localSeat stays valid.
void DaifugoGame::ReorderSeats() {
  int rank = seats[0].rank;
  for (int seat = 1; seat < 3; ++seat) {
    rank = rules.seatOrder == 1 ? rank % 4 + 1 : (rank + 2) % 4 + 1;
    int holder = SeatOfRank(rank);
    if (holder > seat) std::swap(seats[seat], seats[holder]);
  }
}
