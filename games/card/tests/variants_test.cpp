// What the card deliverable builds differently from the engine's defaults: its text conversions,
// and the answer of a save-data dialog the system aborted.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gu/tests/lenient_codes.h"
#include "engine/system/vlibsavedata.h"
#include "games/card/app/card_scenes.h"
#include "platform/system/tests/fixture.h"

namespace {

TEST(CardVariants, ControlCodesBecomeSpacesAndEveryCodeIsIndexed) { lenient_codes::ExpectLenientConversions(); }

using CardSave = systemtest::SystemFixture;

// The block the dialog writes lies in the image's static data (a console address).
std::int32_t gBlock[3];

// The card's deletion of its save, run as the frame end would until the wrapper answers.
int DeleteAnswer() {
  static vlibSaveRequest request;
  std::memset(&request, 0, sizeof request);
  request.mode = 7;
  request.gameName = kCardSaveGame;
  request.saveName = kCardSaveName;
  request.data = gBlock;
  request.dataSize = sizeof gBlock;
  if (vlibSaveDataStart(&request) != 0) return 0;
  for (int frame = 0; frame < 1000; ++frame) {
    vlibSaveDataFrameCallback();
    if (int r = vlibSaveDataWait(); r != 0) return r;
  }
  return 0;
}

TEST_F(CardSave, AnAbortedDialogAnswersMinusEightAndACancelTwo) {
  script("answer savedata abort frames=1\nanswer savedata cancel frames=1\n");
  EXPECT_EQ(DeleteAnswer(), -8);
  EXPECT_EQ(DeleteAnswer(), 2);
}

}  // namespace
