// What a table is built from: the packed rule bytes of the settings and the seating, either the
// single-play characters or the member bytes every console of an ad-hoc table shares.
#pragma once

#include <cstdint>

#include "table/mahjong/hand_result.h"

struct TableRules {
  int redFives[3];      // red fives in the characters, circles and bamboos suits: 0-2
  int wallRedByte;      // the wall's red-five byte (2-bit count per suit)
  YakuRuleOptions yaku;
  int uma;              // the uma option 0-3
  int yakitoriPenalty;  // points taken from a player who never won; 0 when the option is off
};

// The four packed rule bytes of the settings.
TableRules ReadTableRules(const uint8_t rules[4]);

enum SeatKind { kSeatHuman, kSeatComputer, kSeatAdhocHuman, kSeatAdhocComputer };

struct SeatPlan {
  SeatKind kind;
  int character;   // 0-7
  int pluginKind;  // the computer opponent a computer seat plays (or an ad-hoc human's stand-by)
  int member;      // the ad-hoc member the seat belongs to; the seat index in single play
};

constexpr int kCharacters = 8;

// Single play: seat 0 the local player, seats 1-3 computers by their characters. False when a
// computer's character lies outside 0-7.
bool PlanSinglePlay(const int32_t seatCharacter[4], SeatPlan plan[4]);
// Ad-hoc play: member byte j names its seat in bits 5-6; the console's own seat is its human, bit 4
// marks a human on another console (character in the low nibble), else the signed low nibble is a
// computer's character. False, and no plan, when a seat is named twice (so another is left empty)
// or a character lies outside 0-7: the table cannot be built without all four seats.
bool PlanAdhoc(const uint8_t memberBytes[4], int ownSeat, SeatPlan plan[4]);
