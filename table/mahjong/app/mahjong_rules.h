// The 22 rule options of the settings scene, their texts, and the packed rule bytes the table, the
// round flow and the room data read.
#pragma once

#include <cstdint>

constexpr int kRuleCount = 22;
constexpr int kValueLists = 9;
constexpr int kMaxValues = 5;
constexpr int kInstructionCount = 6;
constexpr int kHelpLines = 6;

struct RuleOption {
  const char* name;  // Shift-JIS
  int values;        // number of values
  int defaultValue;
  int list;          // index into kValueTexts
  const char* help[kHelpLines];  // Shift-JIS, 14 characters a line; null after the last
};

extern const RuleOption kRuleOptions[kRuleCount];
extern const char* const kValueTexts[kValueLists][kMaxValues];
extern const char* const kConfigInstructions[kInstructionCount];
extern const char* const kCharacterNames[8];

// Packs the options into the four rule bytes (bits 6-7 of byte 3 keep what they held) and returns
// them as one little-endian word.
uint32_t PackRuleOptions(const int option[kRuleCount], uint8_t rules[4]);
// Sets the options from packed bytes: false, with the options unchanged, when a field holds a value
// beyond its option's count (a peer's bytes would index past the value texts).
bool UnpackRuleOptions(const uint8_t rules[4], int option[kRuleCount]);
void DefaultRuleOptions(int option[kRuleCount]);
