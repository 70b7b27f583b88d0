// What the lenient text conversions answer, for the tests of the deliverables that build them:
// control codes and the other single bytes outside 32..126 become the full-width space, and the
// glyph index skips the tests that answer 0 for codes outside Shift-JIS's rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/gu/vxfont.h"

namespace lenient_codes {

inline void ExpectLenientConversions() {
  EXPECT_TRUE(vlibTextLenientCodes());
  const struct {
    std::uint32_t code;
    std::uint16_t sjis;
  } conversions[] = {{0, 0x8140},   {10, 0x8140},  {31, 0x8140},     {127, 0x8140},   {200, 0x8140},
                     {254, 0x8140}, {' ', 0x8140}, {'A', 0x8260},    {'~', 0x8160},   {0x889F, 0x889F},
                     {255, 255},    {0xFFFF, 0xFFFF}};
  for (const auto& c : conversions) EXPECT_EQ(vlibAsciiToSjis(c.code), c.sjis) << c.code;
  // Single bytes go through the conversion first; double-byte codes are never refused.
  const struct {
    std::uint32_t code;
    std::uint16_t index;
  } indices[] = {{0, 0},         {10, 0},         {'A', 220},       {0x8141, 1},
                 {0x889F, 1410}, {0xA540, 6768},  {0x8100, 48132},  {0xFFFF, 11846}};
  for (const auto& c : indices) EXPECT_EQ(vlibSjisGlyphIndex(c.code), c.index) << c.code;
}

}  // namespace lenient_codes
