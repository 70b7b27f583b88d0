/*
 * Unpacks settings bytes and seating data into plain structs, touching no table state.
 * ReadTableRules turns bit fields into counts, flags and points. The two planners each fill four
 * seat entries and refuse a character out of range; single play takes the seats in order, while in
 * ad-hoc play the member byte picks the seat.
 */
#include "table/mahjong/game/table_setup.h"

#include "table/mahjong/game/seats.h"

namespace {

int Bit(uint8_t byte, int bit) { return byte >> bit & 1; }

}  // namespace

TableRules ReadTableRules(const uint8_t rules[4]) {
  // Option value 3 is not offered by the settings; it counts as no red five.
  constexpr int kRedCount[4] = {0, 1, 2, 0};
  constexpr int kYakitori[4] = {0, -10000, -20000, -30000};
  TableRules out{};
  out.wallRedByte = 0x40;
  for (int suit = 0; suit < 3; ++suit) {
    out.redFives[suit] = kRedCount[rules[0] >> (1 + 2 * suit) & 3];
    // Each suit gets two bits above the last, and bit 6 is always set: counts 1, 1 and 2 give 0x40
    // | 1 | 4 | 0x20 = 0x65.
    out.wallRedByte |= out.redFives[suit] << (2 * suit);
  }
  out.yaku.kuitan = Bit(rules[0], 7);
  out.yaku.hyakumangoku = Bit(rules[1], 7);
  out.yaku.daisharin = Bit(rules[2], 0);
  out.yaku.sanrenko = Bit(rules[2], 1);
  out.yaku.surenko = Bit(rules[2], 2);
  out.yaku.parenchan = Bit(rules[2], 5);
  out.uma = rules[1] >> 2 & 3;
  out.yakitoriPenalty = kYakitori[rules[2] >> 3 & 3];
  return out;
}

bool PlanSinglePlay(const int32_t seatCharacter[4], SeatPlan plan[4]) {
  plan[0] = {kSeatHuman, seatCharacter[0], 0, 0};
  for (int seat = 1; seat < 4; ++seat) {
    const int c = seatCharacter[seat];
    if (c < 0 || c >= kCharacters) return false;
    plan[seat] = {kSeatComputer, c, NPCPlayer::KindForCharacter(c), seat};
  }
  return true;
}

bool PlanAdhoc(const uint8_t memberBytes[4], int ownSeat, SeatPlan plan[4]) {
  // Built aside and copied last, so a false return leaves the caller's plan untouched.
  SeatPlan seats[4];
  bool taken[4] = {};
  for (int member = 0; member < 4; ++member) {
    const uint8_t b = memberBytes[member];
    const int seat = b >> 5 & 3;
    if (taken[seat]) return false;
    taken[seat] = true;
    // The two shifts sign-extend the low nibble: 0x0F becomes -1 and is refused below, 0x03 stays
    // 3.
    const int character = (b & 0x10) ? b & 15 : static_cast<int8_t>(b << 4) >> 4;
    if (character < 0 || character >= kCharacters) return false;
    if (seat == ownSeat) seats[seat] = {kSeatHuman, character, 0, member};
    else if (b & 0x10) seats[seat] = {kSeatAdhocHuman, character, AdhocHumanPlayer::StandByKind(character), member};
    else seats[seat] = {kSeatAdhocComputer, character, NPCPlayer::KindForCharacter(character), member};
  }
  for (int seat = 0; seat < 4; ++seat) plan[seat] = seats[seat];
  return true;
}
