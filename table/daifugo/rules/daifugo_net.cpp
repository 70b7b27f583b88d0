// The card exchange between ranks, the other seats' turns and the record hand-shakes that keep up
// to four consoles in step. The host deals, chooses for the computer seats and relays every play;
// guests apply what the host's record says. Every record read from a peer is checked before use.
#include <algorithm>
#include <cstdio>

#include "table/daifugo/rules/daifugo_cpu.h"
#include "table/daifugo/rules/daifugo_game.h"

// Only reports and sets the flag; the caller has to return at once so that the bad record changes
// nothing further.
void DaifugoGame::Fault() {
  std::fputs("daifugo: a peer's record breaks the rules; the network game ends\n", stderr);
  netFault = 1;
}

// Wipes the whole record, including the exchange bits in byte 7. Byte 0 must be 2, or GuestsShow
// will not accept the record.
void DaifugoGame::ClearOwnRecord(int code, int member) {
  ownRecord = {};
  ownRecord.bytes[0] = 2;
  ownRecord.bytes[1] = static_cast<uint8_t>(code);
  ownRecord.bytes[2] = static_cast<uint8_t>(member);
}

void DaifugoGame::SendOwn() {
  if (link_) link_->Send(ownRecord.bytes);
}

void DaifugoGame::SyncNetwork() {
  if (!networked || !link_) return;
  int members = std::min(link_->GetMemberCount(), 4);
  for (int k = 0; k < members; ++k) {
    // A member without new bytes keeps the record copied earlier.
    if (const uint8_t* bytes = link_->GetMember(k)) std::copy(bytes, bytes + DaifugoNetRecord::kBytes, netRecords[k].bytes);
    int seat = SeatOfMember(k);
    // Once a peer has left, the host lets the computer choose for that seat instead of waiting for
    // a record.
    if (k != link_->GetLocalIndex() && link_->IsMemberLeft(k) && seat >= 0) seats[seat].remoteHuman = 0;
  }
}

// Members who left are skipped so they cannot hold up the table; with no guests remaining the
// answer is true.
bool DaifugoGame::GuestsShow(std::initializer_list<int> codes) const {
  int members = std::min(link_->GetMemberCount(), 4);
  for (int k = 1; k < members; ++k) {
    if (link_->IsMemberLeft(k)) continue;
    const DaifugoNetRecord& record = netRecords[k];
    if (record.bytes[0] != 2 || std::find(codes.begin(), codes.end(), record.Code()) == codes.end()) return false;
  }
  return true;
}

// The count can come straight from a peer's byte, so it is bounded before the 16-slot array is
// written. A joker's suit is its number: with one joker in play, joker 2 is refused. On failure
// the output may be partly filled.
bool DaifugoGame::ReadCards(const uint8_t* bytes, int count, DaifugoCard* cards) {
  if (count < 0 || count > 16) return false;
  for (int i = 0; i < count; ++i) {
    if (!DaifugoCard::FromByte(bytes[i], cards[i]) || (cards[i].IsJoker() && cards[i].suit > rules.jokerCount)) return false;
  }
  return true;
}

// Raises one slot for each named card, or none at all if the record fails. Slots already raised
// are passed over, so a card named twice fails unless the hand holds it twice.
bool DaifugoGame::MarkNetCards(int index, const uint8_t* bytes, int count) {
  DaifugoSeat& seat = seats[index];
  DaifugoCard cards[16];
  std::fill(std::begin(seat.raised), std::end(seat.raised), 0);
  if (count == 0 || !ReadCards(bytes, count, cards)) return false;
  for (int i = 0; i < count; ++i) {
    int slot = -1;
    for (int k = 0; k < seat.cardCount && slot < 0; ++k) {
      if (!seat.raised[k] && seat.cards[k] == cards[i]) slot = k;
    }
    if (slot < 0) {
      std::fill(std::begin(seat.raised), std::end(seat.raised), 0);
      return false;
    }
    seat.raised[slot] = 1;
  }
  return true;
}

void DaifugoGame::WriteRaised(int index, uint8_t* bytes, int& count) const {
  count = 0;
  const DaifugoSeat& seat = seats[index];
  for (int i = 0; i < seat.cardCount; ++i) {
    if (seat.raised[i]) bytes[count++] = seat.cards[i].ToByte();
  }
}

// Each member has a block of 16 bytes, ended early by a zero. No card may appear twice across the
// four hands and the total must match the deck, for example 54 with two jokers, so a missing card
// is caught as well. Seats are filled while reading, so a false result leaves them partly
// overwritten.
bool DaifugoGame::ReadDeal() {
  bool seen[15][5] = {};
  int total = 0;
  for (DaifugoSeat& seat : seats) {
    if (seat.netMember < 0 || seat.netMember > 3) return false;
    const uint8_t* bytes = Host().bytes + DaifugoNetRecord::kCards + 16 * seat.netMember;
    seat.cardCount = 0;
    for (int i = 0; i < 16 && bytes[i]; ++i) ++seat.cardCount;
    if (seat.cardCount > 14 || !ReadCards(bytes, seat.cardCount, seat.cards)) return false;
    for (int i = 0; i < seat.cardCount; ++i) {
      bool& card = seen[seat.cards[i].value][seat.cards[i].suit];
      if (card) return false;
      card = true;
    }
    std::fill(seat.cards + seat.cardCount, std::end(seat.cards), DaifugoCard{});
    total += seat.cardCount;
  }
  return total == 52 + rules.jokerCount;
}

// Polled until it returns true. The host waits for code 13 from the guests and then shows 4; a
// guest shows 13 and waits for the host to leave 11 or 12.
bool DaifugoGame::TurnStartHandshake() {
  if (IsHost()) {
    if (!GuestsShow({13})) return false;
    // Clears the marks of finished gives, which FinishExchange on the guests compares with 15.
    ownRecord.bytes[7] = 0;
    ownRecord.bytes[1] = 4;
    SendOwn();
    return true;
  }
  int own = ownRecord.Code(), host = Host().Code();
  // A guest still showing 3 or 10 holds on to that code until the host has answered it with 3 or
  // 11.
  if ((own == 3 && host != 3) || (own == 10 && host != 11)) return false;
  // Has to be sent before the host's code is tested, because the host moves on only after seeing
  // 13; otherwise both sides would wait for each other.
  ownRecord.bytes[1] = 13;
  SendOwn();
  if (host == 12 || host == 11) return false;
  ownRecord.bytes[1] = 4;
  SendOwn();
  return true;
}

// Guests show 8, the host answers 12 once all of them do, and each guest copies the 12. While the
// host still shows 3, 4 or 11, a guest holds its 8 back.
bool DaifugoGame::TurnEndHandshake() {
  if (IsHost()) {
    if (!GuestsShow({8})) return false;
    ownRecord.bytes[1] = 12;
    SendOwn();
    return true;
  }
  int host = Host().Code();
  if (host != 3 && host != 4 && host != 11) {
    ownRecord.bytes[1] = 8;
    SendOwn();
  }
  if (host != 12) return false;
  ownRecord.bytes[1] = 12;
  SendOwn();
  return true;
}

// Called repeatedly while the seat is to act; a plain return means the awaited record is not there
// yet. However the choice arrives, it ends up as raised marks, which are checked and handed on to
// the play state.
void DaifugoGame::OtherTurn() {
  DaifugoSeat& seat = seats[activeSeat];
  bool pass = false;
  if (!networked) {
    pass = DaifugoCpu::ChoosePlay(*this, seat.raised) == 1;
  } else if (IsHost()) {
    if (seat.remoteHuman) {
      const DaifugoNetRecord& record = netRecords[seat.netMember];
      if (record.Code() != 5 && record.Code() != 6) return;
      // Byte 2 must name the seat whose turn it is, so a record meant for another seat is not
      // applied here.
      if (record.bytes[2] != seat.netMember) return Fault();
      pass = record.Code() == 6;
      if (!pass && !MarkNetCards(activeSeat, record.bytes + DaifugoNetRecord::kCards, record.bytes[3])) return Fault();
    } else {
      // A guest still showing 7, 8, 12 or 13 is busy with an earlier step, and the computer's play
      // waits for it.
      if (!GuestsShow({3, 4, 10})) return;
      pass = DaifugoCpu::ChoosePlay(*this, seat.raised) == 1;
    }
    // The host sends remote and computer plays in the same form, so guests need a single way of
    // reading them.
    ClearOwnRecord(pass ? 6 : 5, seat.netMember);
    int count = 0;
    if (!pass) WriteRaised(activeSeat, ownRecord.bytes + DaifugoNetRecord::kCards, count);
    ownRecord.bytes[3] = static_cast<uint8_t>(count);
    SendOwn();
  } else {
    const DaifugoNetRecord& host = Host();
    if (host.Code() != 5 && host.Code() != 6) return;
    if (host.bytes[2] != seat.netMember) return Fault();
    pass = host.Code() == 6;
    if (!pass && !MarkNetCards(activeSeat, host.bytes + DaifugoNetRecord::kCards, host.bytes[3])) return Fault();
    ownRecord.bytes[1] = 7;
    SendOwn();
  }
  if (!pass) {
    DaifugoCard cards[16];
    int n = RaisedCards(activeSeat, cards);
    // A computer's choice is trusted; a peer's relayed play must be one the table accepts.
    if (networked && !IsLegalPlay(cards, n)) return Fault();
  }
  SetState(pass ? kPass : kPlayCards);
  Wait(4);
}

// --- the card exchange

static void CompactSlots(DaifugoSeat& seat) {
  // Slots with value 0 are holes. All 16 are walked and cards keep their order; `kept` never
  // passes i, so moving them in place loses nothing.
  int kept = 0;
  for (int i = 0; i < 16; ++i) {
    if (seat.cards[i].value == 0) continue;
    seat.cards[kept] = seat.cards[i];
    seat.raised[kept] = seat.raised[i];
    seat.tint[kept] = seat.tint[i];
    seat.faceKnown[kept] = seat.faceKnown[i];
    ++kept;
  }
  for (int i = kept; i < 16; ++i) seat.cards[i] = {}, seat.raised[i] = 0, seat.tint[i] = kTintNone;
  seat.cardCount = kept;
}

// Copies without removing: the giver's cards stay until EmptyRaised runs in the following step.
// The new cards go behind the receiver's hand, unsorted until FinishExchange.
static void AppendRaised(DaifugoSeat& giver, DaifugoSeat& receiver) {
  for (int i = 0; i < giver.cardCount && receiver.cardCount < 16; ++i) {
    if (!giver.raised[i]) continue;
    receiver.cards[receiver.cardCount] = giver.cards[i];
    receiver.faceKnown[receiver.cardCount] = receiver.handVisible;
    ++receiver.cardCount;
  }
}

// Leaves holes and an unchanged cardCount, so CompactSlots must follow before the hand is used as
// a gapless list.
static void EmptyRaised(DaifugoSeat& seat) {
  for (int i = 0; i < seat.cardCount; ++i) {
    if (seat.raised[i]) seat.cards[i] = {}, seat.raised[i] = 0, seat.tint[i] = kTintNone;
  }
}

// The step number picks the stage: 0 to 11 moves cards from rank 4 to 1, 12 to 15 from 3 to 2, 16
// to 36 from 1 to 4 and 37 to 43 from 2 to 3. The forced gives come first, so the upper ranks
// choose with the received cards already in hand.
void DaifugoGame::Exchange() {
  if (subState < 12) return ExchangeForced(0, 4, 1);
  if (subState < 16) return ExchangeForced(12, 3, 2);
  if (subState < 37) return ExchangeChosen(16, 1, 4);
  if (subState < 44) return ExchangeChosen(37, 2, 3);
  FinishExchange();
}

// Puts one member's cards into the host's record, each member having its own block, count and bit.
// For member 2 the count is byte 5 and the bit is 4. Guests wait for that bit, so it must go out
// together with the cards.
void DaifugoGame::ExchangeGiveDone(int giver, int n) {
  int member = seats[giver].netMember;
  uint8_t* cards = ownRecord.bytes + DaifugoNetRecord::kCards + 16 * member;
  std::fill(cards, cards + 16, 0);
  int count = 0;
  WriteRaised(giver, cards, count);
  ownRecord.bytes[3 + member] = static_cast<uint8_t>(std::min(count, n));
  ownRecord.bytes[7] |= 1 << member;
  ownRecord.bytes[2] = static_cast<uint8_t>(member);
  SendOwn();
}

void DaifugoGame::ExchangeForced(int base, int giverRank, int receiverRank) {
  int giver = SeatOfRank(giverRank), receiver = SeatOfRank(receiverRank);
  int n = ForcedGiveCount(receiverRank);
  // If a rank has no seat, the remaining gives are skipped and the exchange goes straight to its
  // end.
  if (giver < 0 || receiver < 0) {
    subState = 44;
    return;
  }
  DaifugoSeat& from = seats[giver];
  switch (subState - base) {
    case 0: {
      if (base == 0) exchanging = 1, handSlots = 16;
      int last = from.cardCount - 1;
      while (last > 0 && rules.keepJokersOut && from.cards[last].IsJoker()) --last;
      // Takes the n highest cards, below any jokers that are kept out. With 14 cards, one joker
      // and n = 2, last drops from 13 to 12 and slots 11 and 12 are raised.
      for (int i = std::max(0, last - n + 1); i <= last; ++i) from.raised[i] = 1, from.tint[i] = kTintPlayed;
      break;
    }
    case 1:
      if (IsHost()) {
        ExchangeGiveDone(giver, n);
      } else if (networked) {
        // A guest has already worked out the same forced cards from its own copy of the hand; once
        // the host's bit is set, a different list is a fault.
        if (!(Host().bytes[7] & (1 << from.netMember))) return;
        uint8_t expected[16] = {};
        int count = 0;
        WriteRaised(giver, expected, count);
        if (!std::equal(expected, expected + count, Host().bytes + DaifugoNetRecord::kCards + 16 * from.netMember)) return Fault();
      }
      AppendRaised(from, seats[receiver]);
      break;
    case 2:
      EmptyRaised(from);
      break;
    default:
      subState = base == 0 ? 12 : 16;
      Wait(4);
      return;
  }
  ++subState;
}

void DaifugoGame::ExchangeChosen(int base, int giverRank, int receiverRank) {
  int giver = SeatOfRank(giverRank), receiver = SeatOfRank(receiverRank);
  // Rank 1 gives two cards and rank 2 gives one.
  int n = 3 - giverRank;
  if (giver < 0 || receiver < 0) {
    subState = 44;
    return;
  }
  DaifugoSeat& from = seats[giver];
  switch (subState - base) {
    case 0:
      break;
    case 1:
      // ChooseGiveCards advances the step itself once a choice exists, so this step repeats until
      // then.
      if (giver != localSeat) return ChooseGiveCards(giver, n);
      from.speechLine = 7 + n;
      if (cursor < 0) cursor += 16;
      cursor = std::min(cursor, from.cardCount - 1);
      SetRet(kHumanGive);
      Wait(4);
      return;
    case 2:
      for (int i = 0; i < from.cardCount; ++i) {
        if (from.raised[i]) from.tint[i] = kTintPlayed;
      }
      break;
    case 3:
      AppendRaised(from, seats[receiver]);
      break;
    case 4:
      EmptyRaised(from);
      break;
    case 5:
      // Possible only after EmptyRaised has turned the given cards into holes.
      CompactSlots(from);
      ++subState;
      Wait(4);
      return;
    default:
      subState = base == 16 ? 37 : 44;
      Wait(4);
      return;
  }
  ++subState;
}

// Guests wait for all four give bits, which make 15, and then show 10; the host waits for those
// and shows 11. A guest goes on without waiting for the 11, which TurnStartHandshake checks for.
void DaifugoGame::FinishExchange() {
  if (IsHost()) {
    if (!GuestsShow({10})) return;
    ownRecord.bytes[1] = 11;
    SendOwn();
  } else if (networked) {
    if (Host().bytes[7] != 15) return;
    ownRecord.bytes[1] = 10;
    SendOwn();
  }
  exchanging = 0;
  for (DaifugoSeat& seat : seats) {
    // The holes must be closed before sorting, because SortCards gets only the first cardCount
    // slots.
    CompactSlots(seat);
    std::fill(std::begin(seat.raised), std::end(seat.raised), 0);
    std::fill(std::begin(seat.tint), std::end(seat.tint), kTintNone);
    SortCards(seat.cards, seat.cardCount);
  }
  handSlots = 14;
  PopRet();
  Wait(4);
}

// Returns without advancing while the remote player's or the host's choice is still awaited. The
// count must equal n exactly, or the record is a fault.
void DaifugoGame::ChooseGiveCards(int giver, int n) {
  DaifugoSeat& seat = seats[giver];
  int member = seat.netMember;
  if (!networked) {
    DaifugoCpu::ChooseGiveCards(*this, seat.raised, giver);
  } else if (IsHost()) {
    if (seat.remoteHuman) {
      const DaifugoNetRecord& record = netRecords[member];
      if (record.Code() != 9) return;
      if (record.bytes[3] != n || !MarkNetCards(giver, record.bytes + DaifugoNetRecord::kCards, n)) return Fault();
    } else {
      DaifugoCpu::ChooseGiveCards(*this, seat.raised, giver);
    }
    ExchangeGiveDone(giver, n);
  } else {
    if (!(Host().bytes[7] & (1 << member))) return;
    if (Host().bytes[3 + member] != n ||
        !MarkNetCards(giver, Host().bytes + DaifugoNetRecord::kCards + 16 * member, n)) {
      return Fault();
    }
    SendOwn();
  }
  ++subState;
  Wait(4);
}

void DaifugoGame::HumanGiveSelect(int slot) {
  if (flowState != kHumanGive) return;
  DaifugoSeat& seat = seats[localSeat];
  int n = 3 - seat.rank;
  if (slot == kClear) {
    ClearSelection(localSeat);
    return;
  }
  if (slot < 0 || slot >= seat.cardCount) return;
  // A raised card is not lowered by touching it again; kClear starts the choice over.
  if (seat.raised[slot]) {
    seat.speechLine = -1;
    return;
  }
  seat.raised[slot] = 1;
  seat.tint[slot] = kTintSelected;
  // The give completes by itself at the nth card, with no separate confirmation.
  int raised = static_cast<int>(std::count(seat.raised, seat.raised + 16, 1));
  if (raised < n) {
    PlaySe(9);
    return;
  }
  for (int i = 0; i < seat.cardCount; ++i) {
    if (seat.tint[i] == kTintBlocked) seat.tint[i] = kTintNone;
  }
  if (IsHost()) {
    ExchangeGiveDone(localSeat, n);
  } else if (networked) {
    // Code 9 is what the host's ChooseGiveCards waits for; the host itself writes its give
    // straight into the shared record.
    ClearOwnRecord(9, seat.netMember);
    int count = 0;
    WriteRaised(localSeat, ownRecord.bytes + DaifugoNetRecord::kCards, count);
    ownRecord.bytes[3] = static_cast<uint8_t>(count);
    SendOwn();
  }
  if (cursor >= 0) cursor -= 16;
  PopRet();
  seat.speechLine = -1;
  Wait(4);
}
