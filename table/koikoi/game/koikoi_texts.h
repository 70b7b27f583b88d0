// The Shift-JIS texts the koi-koi scenes render: the characters' names and difficulty labels, the
// player's label, the match-length and round names.
#pragma once

namespace koikoi_texts {

constexpr int kCharacters = 8;
constexpr int kMaxRounds = 12;

extern const char* const kNames[kCharacters];
extern const char* const kLevels[kCharacters];
extern const char kYou[];
extern const char* const kMatchLengths[3];  // by game count
extern const char* const kRounds[kMaxRounds];
extern const char kMonUnit[];
extern const char kCardUnit[];  // after a count of cards

}  // namespace koikoi_texts
