// The text conversions the dice gambling game is built with.
#include <gtest/gtest.h>

#include "engine/gu/tests/lenient_codes.h"

TEST(TextCodes, ControlCodesBecomeSpacesAndEveryCodeIsIndexed) { lenient_codes::ExpectLenientConversions(); }
