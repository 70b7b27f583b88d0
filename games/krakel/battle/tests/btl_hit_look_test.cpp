// What a character's light shows, frame by frame, on the stage set up from the built disc: a
// disease darkens it and flashes with timer 2, a caught disease darkens the catcher, a cure gives
// the light back, and a survived hit flashes it every 8 counts of timer 6.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/graphics/v3dlight.h"
#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/tests/disc_field.h"

namespace {

constexpr int kSlow = 3;  // a disease that only slows its carrier

// The look of a character's light: 'o' its own class light, 'd' the disease's dark preset, 'f'
// the hit's flash, '?' anything else.
char Look(const SprObj* obj) {
  const vlib::graphics::v3dLight* light = BtlCharaLightOf(obj);
  if (!light) return '?';
  const float a = light->ambient_[0];
  const unsigned direct = light->directional_.count;
  if (direct == 1 && std::abs(a - 0.6f) < 1e-4f) return 'o';
  if (direct == 1 && std::abs(a - 0.2f) < 1e-4f) return 'd';
  if (direct == 0 && std::abs(a - 1.0f) < 1e-4f) return 'f';
  return '?';
}

class HitLook : public DiscField {
 protected:
  // The looks after each of `n` frames.
  std::string Looks(const SprObj* obj, int n) {
    std::string out;
    for (int f = 0; f < n; ++f) {
      Frames(1);
      out += Look(obj);
    }
    return out;
  }
};

}  // namespace

TEST_F(HitLook, ADiseaseDarkensAndFlashesWithTimerTwoUntilItIsCured) {
  With(0, 0, [&] {
    SprObj* hero = Place(0, 0, 1, 1);
    ASSERT_EQ(Look(hero), 'o');
    BtlPsSetDisease(0, kSlow, hero->modelSlot);
    EXPECT_EQ(Look(hero), 'd') << "darkened at once";
    // Timer 2 runs 2, 4, ..., 16 and again: four frames dark, four lit.
    EXPECT_EQ(Looks(hero, 16), "ddddooooddddoooo");
    BtlPsSetDisease(0, 0, hero->modelSlot);
    EXPECT_EQ(Look(hero), 'o') << "cured";
    EXPECT_EQ(Looks(hero, 8), "oooooooo") << "and it stays so";
  });
}

TEST_F(HitLook, ACaughtDiseaseDarkensTheCatcher) {
  for (int rule : {0, 1})
    With(1, 21, [&] {
      SCOPED_TRACE(testing::Message() << "disease rule " << rule);
      BtlSetupSetDiseaseRule(rule);
      BtlActionInstall();
      SprObj* giver = Place(0, 0, 3, 1);
      SprObj* catcher = Place(1, 1, 3, 1);  // on the giver's cell: they touch
      BtlPsSetDisease(0, kSlow, giver->modelSlot);
      ASSERT_EQ(Look(catcher), 'o');
      Frames(1);
      ASSERT_NE(BtlPsGetDisease(1), 0) << "caught";
      EXPECT_EQ(Look(catcher), 'd');
      if (rule == 0) EXPECT_EQ(Look(giver), 'o') << "the giver cured";
    });
}

TEST_F(HitLook, ASurvivedHitFlashesEveryEightCountsOfTimerSix) {
  With(0, 0, [&] {
    BtlActionInstall();
    SprObj* hero = Place(0, 0, 1, 1);
    BtlPsSetHp(0, 2);
    FieldMapSetAttr(1, 1, CELL_FIRE);
    Frames(1);
    FieldMapClearAttr(1, 1, CELL_FIRE);
    ASSERT_EQ(BtlPsGetHp(0), 1) << "hit and survived";
    ASSERT_EQ(SprObjGetCounter(hero, 6), 58);
    // Timer 6 at 56, 54, ...: lit at the multiples of 8, flashed at 4 past them, two frames each,
    // until it has run out.
    EXPECT_EQ(Looks(hero, 29), "ooffooffooffooffooffooffooffo");
    EXPECT_EQ(SprObjGetCounter(hero, 6), 0);
    EXPECT_EQ(Looks(hero, 4), "oooo");
  });
}
