// The packed rule bytes.
#include "table/mahjong/app/mahjong_rules.h"

namespace {

// Where option i lies in the 32-bit word of the four bytes (byte 0 lowest): first bit and width.
struct Field {
  int bit, width;
};
constexpr Field kFields[kRuleCount] = {
    {0, 1},  {1, 2},  {3, 2},  {5, 2},  {7, 1},  {8, 2},  {10, 2}, {12, 1}, {13, 1}, {14, 1}, {15, 1},
    {16, 1}, {17, 1}, {18, 1}, {19, 2}, {21, 1}, {22, 1}, {23, 3}, {26, 1}, {27, 1}, {28, 1}, {29, 1}};
constexpr uint32_t kKeptBits = 0xC0000000;  // bits 6-7 of byte 3 belong to no option

uint32_t Word(const uint8_t rules[4]) {
  return uint32_t(rules[0]) | uint32_t(rules[1]) << 8 | uint32_t(rules[2]) << 16 | uint32_t(rules[3]) << 24;
}

}  // namespace

uint32_t PackRuleOptions(const int option[kRuleCount], uint8_t rules[4]) {
  uint32_t word = Word(rules) & kKeptBits;
  for (int i = 0; i < kRuleCount; ++i) {
    const uint32_t mask = (1u << kFields[i].width) - 1;
    word |= (uint32_t(option[i]) & mask) << kFields[i].bit;
  }
  for (int b = 0; b < 4; ++b) rules[b] = uint8_t(word >> (8 * b));
  return word;
}

bool UnpackRuleOptions(const uint8_t rules[4], int option[kRuleCount]) {
  const uint32_t word = Word(rules);
  int read[kRuleCount];
  for (int i = 0; i < kRuleCount; ++i) {
    read[i] = int(word >> kFields[i].bit & ((1u << kFields[i].width) - 1));
    if (read[i] >= kRuleOptions[i].values) return false;
  }
  for (int i = 0; i < kRuleCount; ++i) option[i] = read[i];
  return true;
}

void DefaultRuleOptions(int option[kRuleCount]) {
  for (int i = 0; i < kRuleCount; ++i) option[i] = kRuleOptions[i].defaultValue;
}
