// The players' markers of versus on the built disc's first versus stage: each player's numbered
// picture over its character, following it; gone when the character dies, turns revenant or
// poses as the winner; back when the revenant returns as the character. Story battles have none.
#include <gtest/gtest.h>

#include "engine/graphics/v3dparticle.h"
#include "engine/io/vlibpicture.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_revenant.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

using vlib::graphics::v3dparticle;

constexpr int kVersusType = 21;

class Markers : public BattleOnDisc {
 protected:
  // Inside Run: the versus stage with players in slots 0 and 1, once its objects move.
  void Versus() {
    for (int slot = 2; slot < kPsSlots; ++slot) BtlSetupSetKind(slot, 0);
    Stage(kVersusType);
    pads.fill(0);
    UntilObjectsMove();
  }
  // Expects the slot's marker over its character: the slot's picture, at the marker's height.
  static void ExpectOver(int slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const v3dparticle* marker = BtlNetMarker(slot);
    ASSERT_NE(marker, nullptr);
    const std::string picture = "p0" + std::to_string(slot + 1);
    ASSERT_GE(vlibPictureManager::Find(picture.c_str()), 0) << "the disc holds " << picture;
    ASSERT_NE(marker->animTextures_, nullptr);
    EXPECT_EQ(marker->animTextures_[0], vlibPictureManager::Find(picture.c_str()));
    EXPECT_EQ(marker->drawMode_, 0) << "drawn with its picture";
    EXPECT_EQ(marker->maxCount_, 1);
    EXPECT_EQ(marker->spread_, 0) << "no draw on the shared random numbers";
    EXPECT_EQ(marker->priority_, kBtlMarkerPriority);
    EXPECT_FLOAT_EQ(marker->sizeX_, kBtlMarkerSize);
    float at[3];
    BtlCharaWorldOf(BtlCharaGet(slot), at);
    qmxVector emitted{};
    marker->GetEmitPosition(&emitted);
    EXPECT_FLOAT_EQ(emitted.x, at[0]);
    EXPECT_FLOAT_EQ(emitted.y, kBtlMarkerHeight);
    EXPECT_FLOAT_EQ(emitted.z, at[2]);
  }
};

TEST_F(Markers, EachPlayerCarriesItsNumberAboutTheField) {
  Run(kBtlModeVersus, kVersusType, [this] {
    Versus();
    ExpectOver(0);
    ExpectOver(1);
    EXPECT_EQ(BtlNetMarker(2), nullptr) << "an empty slot has none";
    EXPECT_NE(BtlNetMarker(0), BtlNetMarker(1));
    const SprObj* walker = BtlCharaGet(0);
    const int from = walker->x;
    pads[0] = BPAD_RIGHT;
    LoopFrames(12);
    pads[0] = 0;
    ASSERT_NE(walker->x, from) << "the player walked";
    ExpectOver(0);
  });
}

// Turned revenant the character leaves its marker; returned from the edge it has it again over
// the cell it comes back on. Crushed to death it loses it for good.
TEST_F(Markers, GoneWithTheCharacterAndBackWithItsReturn) {
  Run(kBtlModeVersus, kVersusType, [this] {
    Versus();
    SprObj* chara = BtlCharaGet(1);
    ASSERT_NE(chara, nullptr);
    SprObj* revenant = BtlRvEntry(chara, kSprKindRevenantFirst + 1, chara->type, chara->x, chara->y);
    ASSERT_EQ(revenant, chara);
    EXPECT_EQ(BtlNetMarker(1), nullptr) << "a revenant has none";
    ExpectOver(0);
    BtlRvReturn(kSprKindRevenantFirst + 1, 5, 5);
    BtlRVCtrlProc(revenant);
    ASSERT_EQ(BtlCharaGet(1), revenant) << "the character again";
    EXPECT_EQ(revenant->x >> 12, 5);
    ExpectOver(1);
    BtlCharaCrush(1);
    for (int f = 0; f < 200 && BtlPsGetState(1) != kPsOut; ++f) LoopFrames(1);
    ASSERT_EQ(BtlPsGetState(1), kPsOut);
    EXPECT_EQ(BtlNetMarker(1), nullptr);
    ExpectOver(0);
  });
}

// The decided battle's winner poses without its marker.
TEST_F(Markers, TheWinnerPosesWithoutIt) {
  Run(kBtlModeVersus, kVersusType, [this] {
    Versus();
    BtlSetFreeze(1);
    LoopFrames(1);
    EXPECT_EQ(BtlNetMarker(0), nullptr);
    ExpectOver(1);
  });
}

TEST_F(Markers, StoryBattlesHaveNone) {
  Run(kBtlModeStory, 0, [this] {
    Stage(0);
    UntilObjectsMove();
    for (int slot = 0; slot < kBtlNetPlayers; ++slot) EXPECT_EQ(BtlNetMarker(slot), nullptr) << slot;
  });
}

}  // namespace
