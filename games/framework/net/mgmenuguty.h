// The clock and nickname of the net games: the packed date, the seconds of the day, the days of
// the current week, and the console's nickname cut to fit the lobby (16 bytes, or 14 and "…").
#pragma once

#include <cstdint>

constexpr int kNicknameBytes = 16;
constexpr int kNicknameCutBytes = 14;
// Room for a fitted name: 16 bytes, or 14 and the two-byte ellipsis, and the terminator.
constexpr int kFittedNameBytes = kNicknameBytes + 1;

// This console's nickname (Shift-JIS), filled by getNickname.
extern char fwNickname[kFittedNameBytes];
// "名無し" in Shift-JIS.
extern const char kDefaultNickname[];

// year x 65536 + month x 256 + day of the local clock.
std::uint32_t psdate();
// hour x 3600 + minute x 60 + second of the local clock.
int pstime();
// The days of the month of this week's Sunday, Wednesday and Saturday (the week runs from Sunday);
// days outside this month belong to the neighbouring month.
void psweek(int* sunday, int* wednesday, int* saturday);
void getNickname();
// The length rule and the default name on a buffer of at least kFittedNameBytes bytes holding a
// zero-terminated text (a longer text must be terminated within the buffer).
void fitNickname(char* name);
