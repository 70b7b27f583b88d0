// What a battle on the built disc's data draws of its bombs, blasts, burning soft blocks and the
// exit door: the models and pictures in the world where the objects are, for as long as they last.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibpicture.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_draw.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_look.h"
#include "games/krakel/battle/btl_revenant.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

using vlib::graphics::v3dModel;
using vlib::graphics::v3dparticle;

constexpr float kCell = 200.0f;  // world units a cell

// Includes whatever the stage itself has put in the world, so the tests compare it with a count
// taken beforehand and not with fixed numbers.
int InWorld() { return BtlStageGetWorld()->count_; }
// The middle column is x 0, the halving being in whole numbers: with a width of 15, column 7 is at
// 0 and column 5 at -400.
float Wx(int col) { return float(col - BtlGetMapWidth() / 2) * kCell; }
// Rows count down the field while z grows up it, so the subtraction is turned round: with a height
// of 11, row 5 is at 0 and row 6 at -200.
float Wz(int row) { return float(BtlGetMapHeight() / 2 - row) * kCell; }
// Elements 12 to 14 of the matrix are the translation, read as x, y, z. The pointer goes into the
// model's own state, so reading through it after more frames gives the new position.
const float* At(const v3dModel* m) { return &m->state_->matrix.m[12]; }
// True when the model's current motion is number 0 and loops; a model without a motion control
// counts as not pulsing.
bool Pulsing(const v3dModel* m) {
  const vlib::graphics::v3dMotionControl* c = m->Control();
  return c && c->blend_.current->tag == 0 && c->blend_.current->loop == 1;
}

class DrawOnDisc : public BattleOnDisc {
 protected:
  // The base comes first because it provides the directory the pictures are copied into. Without
  // copy options just the files directly in each directory are copied, and a failed copy throws,
  // which fails the test before its body runs.
  void SetUp() override {
    BattleOnDisc::SetUp();
    const std::filesystem::path built = std::filesystem::path(KRAKEL_DATA).parent_path() / "datasrc";
    for (const char* dir : {"kra", "fire", "item"})
      std::filesystem::copy(built / dir, base / "PSP_GAME/USRDIR/krakel/datasrc" / dir);
  }
  // Inside Run: the first story stage with bombs and items, its soft blocks taken away so that
  // the fire runs free, entries open.
  void OpenStage(int type = 0) {
    // The callbacks have to be in place before the stage is set up, and the bombs' are installed
    // again after it for the sake of the step order.
    BtlBombInstall();
    BtlItemInstall();
    Stage(type);
    BtlBombInstall();  // the bombs' step after the characters' in the object pass, as the battle has it
    pads.fill(0);
    UntilObjectsMove();
    // Done once the objects move, when the stage has its blocks. Tests that need a soft block
    // enter their own afterwards, which is then the one block on the field.
    BtlSoftBlockRemoveAll();
    player = BtlPsGetObj(0);
    ASSERT_NE(player, nullptr);
  }
  // Slot 0's object, null until OpenStage has run; the tests set their bombs in its name.
  SprObj* player = nullptr;
};

// A free cell of the stage: nothing on it or its neighbours.
std::pair<int, int> FreeCell() {
  // Goes row by row and takes the first match. Starting at 2 and stopping two short of the far
  // edge keeps the neighbours looked at below off the outermost cells.
  for (int row = 2; row < BtlGetMapHeight() - 2; ++row)
    for (int col = 2; col < BtlGetMapWidth() - 2; ++col) {
      bool free = true;
      for (int d = 0; d < 5; ++d) {
        // The cell itself and its four straight neighbours; the diagonal ones may be occupied.
        static const int kAround[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        free = free && FieldMapGetAttr(unsigned(col + kAround[d][0]), unsigned(row + kAround[d][1])) == 0;
      }
      if (free) return {col, row};
    }
  // No free cell: callers have to check for a negative column before using the pair.
  return {-1, -1};
}

// The super bomb stage loads every special bomb's model (from the super bomb's archive).
TEST_F(DrawOnDisc, EachBombTypeWearsItsEntrysModelWithItsSparkAndPulse) {
  // An ASSERT that fails in this body leaves the lambda alone, and Run carries on from there.
  Run(0, 12, [this] {
    OpenStage(12);
    const auto [col, row] = FreeCell();
    ASSERT_GE(col, 0);
    struct Case {
      int type;
      const char* model;
      bool spark, pulse;
    };
    // The special area bomb is an area bomb once set, which sparks and pulses as one.
    const Case cases[] = {{0, "kra", true, true},     {1, "kra", true, true},     {2, "ykra", false, true},
                          {3, "kkra", true, true},    {5, "kra", true, true},     {9, "skra09", true, true},
                          {10, "skra10", false, false}, {11, "skra11", true, false}, {12, "skra12", false, true},
                          {13, "kra", true, false}};
    // The cases share one cell, so each has to take its bomb away again before the next is set.
    for (const Case& c : cases) {
      const int before = InWorld();
      SprObj* b = BtlBombSet(player, c.type, 2, col, row);
      ASSERT_NE(b, nullptr) << c.type;
      const v3dModel* model = BtlDrawBombModel(b->modelSlot);
      ASSERT_NE(model, nullptr) << c.type;
      const v3dModel* from = BtlStageGetExtra(std::string(c.model) + ".qms.psp.qmr");
      ASSERT_NE(from, nullptr) << c.model;
      // Both models refer to the same loaded data, which shows which archive entry the bomb's
      // model was made from.
      EXPECT_EQ(model->Data(), from->Data()) << "type " << c.type << " drawn as " << c.model;
      EXPECT_EQ(Pulsing(model), c.pulse) << "type " << c.type;
      const v3dparticle* spark = BtlDrawBombSpark(b->sparkSlot);
      EXPECT_EQ(spark != nullptr, c.spark) << "type " << c.type;
      // One for the model and one more for the spark, if the type has one.
      EXPECT_EQ(InWorld(), before + (c.spark ? 2 : 1)) << "type " << c.type;
      EXPECT_FLOAT_EQ(At(model)[0], Wx(col));
      EXPECT_FLOAT_EQ(At(model)[1], 0.0f);
      EXPECT_FLOAT_EQ(At(model)[2], Wz(row));
      if (spark) {
        EXPECT_EQ(spark->animTextures_[0], vlibPictureManager::Find("e_spa_00"));
        EXPECT_EQ(spark->animTextures_[3], vlibPictureManager::Find("e_spa_03"));
        // Matching a lookup is not enough to show that a picture exists, so the number has to be
        // positive too.
        EXPECT_GT(spark->animTextures_[0], 0) << "the spark's pictures are on the disc";
        EXPECT_FLOAT_EQ(spark->emitPosition_.x, Wx(col) + 40.0f);
        // Up is negative y. The blocking bomb's spark sits 40 units higher than the others'.
        EXPECT_FLOAT_EQ(spark->emitPosition_.y, c.type == kBombBlocking ? -280.0f : -240.0f);
      }
      // No frame runs between the removal and the count: model and spark have to leave the world
      // within the call.
      BtlBombRemove(b);
      EXPECT_EQ(InWorld(), before) << "type " << c.type << " taken out with its spark";
    }
  });
}

// A custom hero's battle finds its special bomb's model in the hero's own archive.
TEST_F(DrawOnDisc, ACustomHerosSpecialBombComesWithItsArchive) {
  Run(0, 5, [this] {
    // Has to come before OpenStage, since the hero chosen when the stage is set up decides which
    // archive is loaded.
    BtlSetupSetChara(0, 5);
    OpenStage(5);
    EXPECT_NE(BtlStageGetExtra("skra09.qms.psp.qmr"), nullptr);
    EXPECT_EQ(BtlStageGetExtra("skra10.qms.psp.qmr"), nullptr) << "another hero's is not loaded";
  });
}

TEST_F(DrawOnDisc, APunchedBombsModelFliesWithItThenGoesWithItsExplosion) {
  Run(0, 0, [this] {
    OpenStage();
    const int before = InWorld();
    SprObj* b = BtlBombSet(player, kBombNormal, 1, 5, 5);
    ASSERT_NE(b, nullptr);
    // The slots are noted now because the bomb's object is given up after the explosion, while the
    // lookups at the end still need them.
    const int slot = b->modelSlot, spark = b->sparkSlot;
    const v3dModel* model = BtlDrawBombModel(slot);
    ASSERT_NE(model, nullptr);
    // Direction 3 is to the right and the distance is two cells, so a bomb from column 5 comes
    // down in column 7.
    ASSERT_EQ(BtlBombPunch(b, 3, 2), 0);
    LoopFrames(2);
    EXPECT_LT(At(model)[1], -10.0f) << "up in the air";
    EXPECT_GT(At(model)[0], Wx(5)) << "on its way right";
    EXPECT_LT(BtlDrawBombSpark(spark)->emitPosition_.y, -228.0f) << "the spark goes with it";
    // Counts through both loops below: up to 30 frames for the flight, and 200 in all until the
    // object is no longer a live bomb. The limits turn a bomb that hangs into a failed check
    // instead of an endless loop.
    int frames = 0;
    while (b->action == kBombFlying && frames < 30) LoopFrames(1), ++frames;
    EXPECT_FLOAT_EQ(At(model)[0], Wx(7)) << "landed two cells on";
    EXPECT_FLOAT_EQ(At(model)[1], 0.0f);
    EXPECT_FLOAT_EQ(At(model)[2], Wz(5));
    while ((b->head.flags & 1) && b->kind == kSprKindBomb && frames < 200) LoopFrames(1), ++frames;
    // Asked by slot and not through the model pointer, which must not be read once the model is
    // gone.
    EXPECT_EQ(BtlDrawBombModel(slot), nullptr) << "gone the frame after its explosion";
    EXPECT_EQ(BtlDrawBombSpark(spark), nullptr);
    EXPECT_GT(BtlFireCount(-1), 0) << "while its fire burns";
    EXPECT_GE(InWorld(), before) << "the blast's pictures up instead";
  });
}

TEST_F(DrawOnDisc, ABlastShowsItsPicturesOnTheCellsItBurnsThenClearsThem) {
  Run(0, 0, [this] {
    OpenStage();
    const int before = InWorld();
    // A reach of 2, so the downward arm covers (5, 6) and (5, 7).
    BtlFireEntry(5, 5, 2, 0, 0, 0, 0);
    BtlFire* centre = BtlFireGetAt(5, 5);
    ASSERT_NE(centre, nullptr);
    // Gives the pool index of the fire on a cell, or -1 where nothing burns yet. The drawn pieces
    // are looked up by that index.
    auto index = [](int col, int row) { return BtlFireIndexOf(BtlFireGetAt(col, row)); };
    const int c = index(5, 5);
    // The first flag asks for the joint instead of the cell's own piece, the second for the flame
    // instead of the ignition.
    const v3dparticle* ignition = BtlDrawFirePiece(c, false, false);
    ASSERT_NE(ignition, nullptr) << "the centre lights as it is laid out";
    EXPECT_FLOAT_EQ(ignition->emitPosition_.x, Wx(5));
    EXPECT_FLOAT_EQ(ignition->emitPosition_.y, -100.0f);
    EXPECT_FLOAT_EQ(ignition->emitPosition_.z, Wz(5));
    EXPECT_FLOAT_EQ(ignition->sizeX_, 400.0f);
    EXPECT_EQ(ignition->animTextures_[0], vlibPictureManager::Find("e_blast01_00"));
    EXPECT_GT(ignition->animTextures_[0], 0) << "the blast's pictures are on the disc";
    EXPECT_EQ(InWorld(), before + 1) << "only the centre so far";
    // The arms' cells light one after another, 2 frames apart; each its piece and the joint
    // towards the cell it came from (down: 80 units nearer the top of the field).
    BtlFireUpdateAll();
    // Second update: the blast has now reached the cells next to the centre.
    BtlFireUpdateAll();
    const int near = index(5, 6);
    ASSERT_GE(near, 0);
    const v3dparticle* arm = BtlDrawFirePiece(near, false, false);
    ASSERT_NE(arm, nullptr) << "(5, 6) lit after 2 frames";
    EXPECT_FLOAT_EQ(arm->emitPosition_.z, Wz(6));
    EXPECT_FLOAT_EQ(arm->sizeX_, 300.0f);
    const v3dparticle* joint = BtlDrawFirePiece(near, true, false);
    ASSERT_NE(joint, nullptr) << "its joint lit a tick sooner";
    // Row 6 lies 200 units below row 5 in z, so adding 80 moves the joint towards the centre it
    // came from.
    EXPECT_FLOAT_EQ(joint->emitPosition_.z, Wz(6) + 80.0f);
    EXPECT_FLOAT_EQ(joint->sizeX_, 400.0f);
    EXPECT_FLOAT_EQ(joint->sizeY_, 300.0f);
    EXPECT_EQ(index(5, 7), -1) << "(5, 7) not yet";
    EXPECT_EQ(BtlDrawFirePiece(c, false, true), nullptr) << "the centre's flame not yet";
    BtlFireUpdateAll();
    BtlFireUpdateAll();
    const int far = index(5, 7);
    ASSERT_GE(far, 0);
    EXPECT_NE(BtlDrawFirePiece(far, false, false), nullptr) << "(5, 7) 2 frames later";
    // Four updates have run by now, two for each step of the arm, which is just the length of the
    // centre's ignition.
    EXPECT_NE(BtlDrawFirePiece(c, false, true), nullptr) << "the centre's flame after its 4-tick ignition";
    EXPECT_EQ(BtlDrawFirePiece(c, false, false), nullptr) << "in place of its ignition";
    // Starts at 4 for the updates already made, so the limit of 60 counts from the blast's entry.
    int frames = 4;
    while (BtlFireCount(-1) > 0 && frames < 60) BtlFireUpdateAll(), ++frames;
    EXPECT_EQ(BtlFireCount(-1), 0);
    EXPECT_EQ(InWorld(), before) << "every picture taken out";
    // Three fires, each with joint or piece, ignition or flame: twelve lookups, all of which have
    // to come back empty though the indices are those of fires that have ended.
    for (int i : {c, near, far})
      for (bool j : {false, true})
        for (bool f : {false, true}) EXPECT_EQ(BtlDrawFirePiece(i, j, f), nullptr);
    // The pool's elements come back for the next blast, with pictures of their own cells.
    BtlFireEntry(7, 5, 1, 0, 0, 0, 0);
    for (int f = 0; f < 4; ++f) BtlFireUpdateAll();
    // With a reach of 1 the blast is a cross: the centre and one cell each way.
    for (const auto& [col, row] : {std::pair{7, 5}, {7, 6}, {8, 5}, {7, 4}, {6, 5}}) {
      const int i = index(col, row);
      ASSERT_GE(i, 0) << col << " " << row;
      // The cells light at different times, so after four updates one may show its flame while
      // another still shows its ignition. Whichever is up is taken, as both belong at the cell's
      // position.
      const v3dparticle* p = BtlDrawFirePiece(i, false, false) ? BtlDrawFirePiece(i, false, false) : BtlDrawFirePiece(i, false, true);
      ASSERT_NE(p, nullptr) << col << " " << row;
      EXPECT_FLOAT_EQ(p->emitPosition_.x, Wx(col)) << col << " " << row;
      EXPECT_FLOAT_EQ(p->emitPosition_.z, Wz(row)) << col << " " << row;
    }
  });
}

TEST_F(DrawOnDisc, TheLongBurnTakesTheSecondPictureSetAndGoesWithItsBlast) {
  Run(0, 0, [this] {
    OpenStage();
    // The kind is what selects the picture set; the same call with kind 0 gives the e_blast01
    // pictures in the test above.
    BtlFireEntry(5, 5, 1, kFireKindLongBurn, 0, 0, 0);
    const int c = BtlFireIndexOf(BtlFireGetAt(5, 5));
    const v3dparticle* ignition = BtlDrawFirePiece(c, false, false);
    ASSERT_NE(ignition, nullptr);
    EXPECT_EQ(ignition->animTextures_[0], vlibPictureManager::Find("e_blast02_00"));
    EXPECT_GT(ignition->animTextures_[0], 0);
    BtlFireAllKill();
    // No update has run since the kill, so the picture has to go within that call and not at the
    // next tick.
    EXPECT_EQ(BtlDrawFirePiece(c, false, false), nullptr) << "removed at once with its blast";
  });
}

TEST_F(DrawOnDisc, ABurningSoftBlockTurnsIntoItsFadingFlame) {
  Run(0, 0, [this] {
    OpenStage();
    const int before = InWorld();
    BtlSoftBlockEntry(5, 5, -1, 0);
    SoftBlock* b = BtlSoftBlockAt(5, 5);
    ASSERT_NE(b, nullptr);
    // Both models exist as soon as the block is entered, but the burning one is not in the world
    // yet, which is why the count rises by one.
    const v3dModel* burn = BtlSoftBlockModelOf(b, true);
    ASSERT_NE(BtlSoftBlockModelOf(b, false), nullptr);
    ASSERT_NE(burn, nullptr);
    EXPECT_EQ(InWorld(), before + 1) << "the block alone";
    BtlSoftBlockFire(5, 5, 0);
    // The fire call marks the block, and this update makes the exchange: one model out and one in,
    // so the count stays the same.
    BtlSoftBlockUpdate();
    EXPECT_EQ(BtlSoftBlockModelOf(b, false), nullptr) << "the block gives way";
    EXPECT_EQ(InWorld(), before + 1) << "to its flame";
    EXPECT_EQ(burn->GetAlphaByte(), 255u);
    EXPECT_TRUE(Pulsing(burn)) << "its motion round and round";
    EXPECT_FLOAT_EQ(At(burn)[0], Wx(5));
    std::vector<unsigned> alphas;
    for (int f = 0; f < 5; ++f) {
      BtlSoftBlockUpdate();
      alphas.push_back(burn->GetAlphaByte());
    }
    // 255 / 5 = 51 a frame: 255 - 51 = 204, then on down to 0 at the fifth update.
    EXPECT_EQ(alphas, (std::vector<unsigned>{204, 153, 102, 51, 0})) << "a fifth less a frame";
    // The block lasts through the frame in which its flame reaches 0 and goes in this one. The
    // burn pointer must not be read from here on.
    BtlSoftBlockUpdate();
    EXPECT_EQ(BtlSoftBlockAt(5, 5), nullptr);
    EXPECT_EQ(InWorld(), before) << "gone with the block";
  });
}

TEST_F(DrawOnDisc, TheOpenDoorGlowsAndPulsesUntilThePlayerIsThrough) {
  Run(0, 0, [this] {
    OpenStage();
    BtlItemEntry(5, 5, kItemDoor, kItemEntryAppear, 0);
    // Lets the door finish appearing, after which it stays closed while progress is 0.
    for (int f = 0; f < 6; ++f) BtlItemUpdateAll();
    EXPECT_EQ(BtlItemGetPhase(5, 5), kItemPhaseDoorClosed);
    EXPECT_EQ(BtlDrawDoorGlow(), nullptr) << "a closed door does not glow";
    // Taken with the door already standing, so the two added below are the glow and the sparkle.
    const int before = InWorld();
    // Progress 1 is what opens the door; the item update that follows acts on it.
    BtlSetFreeze(1);
    BtlItemUpdateAll();
    ASSERT_EQ(BtlItemGetPhase(5, 5), kItemPhaseDoorOpen);
    const v3dparticle* glow = BtlDrawDoorGlow();
    const v3dparticle* sparkle = BtlDrawDoorSparkle();
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(InWorld(), before + 2);
    EXPECT_FLOAT_EQ(glow->emitPosition_.x, Wx(5));
    EXPECT_FLOAT_EQ(glow->emitPosition_.y, -100.0f);
    EXPECT_FLOAT_EQ(sparkle->emitPosition_.y, -70.0f);
    EXPECT_EQ(sparkle->maxCount_, 40);
    EXPECT_FLOAT_EQ(sparkle->speed_, 4.0f) << "the sparkle's gravity";
    EXPECT_FLOAT_EQ(glow->speed_, 0.0f);
    EXPECT_FLOAT_EQ(glow->colour_.z, 1.0f);
    EXPECT_FLOAT_EQ(glow->colour_.x, 0.0f) << "blue";
    EXPECT_EQ(glow->animTextures_[0], vlibPictureManager::Find(kDoorGlowPicture));
    EXPECT_GT(glow->animTextures_[0], 0);
    // The glow swells by 2 a frame for 30 frames, then shrinks back.
    std::vector<float> sizes;
    for (int f = 0; f < 32; ++f) {
      BtlItemUpdateAll();
      sizes.push_back(glow->sizeX_);
    }
    // The glow opens at 100, so the first update gives 102 and the thirtieth 100 + 30 * 2 = 160.
    // The next two take 2 off each.
    EXPECT_FLOAT_EQ(sizes[0], 102.0f);
    EXPECT_FLOAT_EQ(sizes[29], 160.0f);
    EXPECT_FLOAT_EQ(sizes[30], 158.0f);
    EXPECT_FLOAT_EQ(sizes[31], 156.0f);
    // Progress 3 ends the glow at the next update. Both pointers taken above are stale after it,
    // so the drawing is asked again.
    BtlSetFreeze(3);
    BtlItemUpdateAll();
    EXPECT_EQ(BtlDrawDoorGlow(), nullptr) << "the player is through";
    EXPECT_EQ(BtlDrawDoorSparkle(), nullptr);
    // Glow and sparkle are gone and one effect has come, so the count is one above the closed
    // door's.
    EXPECT_EQ(InWorld(), before + 1) << "the closing effect in their place";
  });
}

TEST_F(DrawOnDisc, TheBombedDoorLosesItsGlowTurnsRedThenTakesTheWorldsLightBack) {
  Run(0, 0, [this] {
    OpenStage();
    BtlItemEntry(5, 5, kItemDoor, kItemEntryAppear, 0);
    for (int f = 0; f < 6; ++f) BtlItemUpdateAll();
    const BtlItem* door = BtlItemAt(5, 5, true);
    ASSERT_NE(door, nullptr);
    v3dModel* model = BtlItemModelOf(door);
    ASSERT_NE(model, nullptr);
    // A null light on the model means it has none of its own and takes the world's, which is also
    // how the end of the red phase is recognised.
    EXPECT_EQ(model->GetLight(), nullptr) << "lit by the world";
    // The door is opened first so that there is a glow for the blast to take away.
    BtlSetFreeze(1);
    BtlItemUpdateAll();
    ASSERT_NE(BtlDrawDoorGlow(), nullptr) << "open";
    BtlItemFire(5, 5, 0, -2);
    // A single update after the hit has to do both: clear the glow and the sparkle, and give the
    // model its red light.
    BtlItemUpdateAll();
    EXPECT_EQ(BtlDrawDoorGlow(), nullptr) << "its glow goes with the hit";
    EXPECT_EQ(BtlDrawDoorSparkle(), nullptr);
    const vlib::graphics::v3dLight* red = model->GetLight();
    ASSERT_NE(red, nullptr) << "when the blast reaches it";
    EXPECT_FLOAT_EQ(red->ambient_[0], 1.0f);
    EXPECT_FLOAT_EQ(red->ambient_[1], 0.1f);
    EXPECT_FLOAT_EQ(red->ambient_[2], 0.1f);
    // Starts at 1 for the update just made. The loop ends when the door is closed again, or at 200
    // if it stays stuck.
    int frames = 1;
    while (door->state != kDoorClosed && frames < 200) BtlItemUpdateAll(), ++frames;
    EXPECT_EQ(door->state, kDoorClosed);
    EXPECT_EQ(model->GetLight(), nullptr) << "the enemies out, the world's light again";
  });
}

}  // namespace

namespace {

// A character that becomes its revenant leaves its model and shadow; on the edge the revenant wears
// its own model, which fades out over ten frames when it leaves.
TEST_F(DrawOnDisc, ARevenantWearsItsModelOnTheEdgeAndFadesOutWhenItLeaves) {
  Run(kBtlModeVersus, 21, [this] {
    // Slots 0 to 2 take part, each with the character of its own number. This has to be set before
    // OpenStage, which builds the characters from the setup.
    for (int slot = 0; slot < 3; ++slot) {
      BtlSetupSetKind(slot, 1);
      BtlSetupSetChara(slot, slot);
    }
    OpenStage(21);
    BtlRevenantInstall();
    BtlSetupSetRevenantRule(1);
    SprObj* obj = BtlPsGetObj(1);
    ASSERT_NE(obj, nullptr);
    const int before = InWorld();
    // Returns the object it was given: the character is turned into the revenant in place, so obj
    // stays good for the checks below. The kind is the first revenant kind plus the slot, here 1.
    ASSERT_EQ(BtlRvEntry(obj, kSprKindRevenantFirst + 1, obj->type, obj->x, obj->y), obj);
    EXPECT_EQ(InWorld(), before - 3) << "the character's model, shadow and marker went";
    LoopFrames(20);
    ASSERT_EQ(obj->action, kRvReady);
    EXPECT_EQ(BtlPsGetRevenantState(1), 1);
    // Three went and one came: before - 3 + 1.
    EXPECT_EQ(InWorld(), before - 2) << "the revenant's model";
    // Starts the leaving. The revenant can still be found while it fades, and the loop below
    // counts those frames.
    BtlRevenantOnTimeUp(kSprKindRevenantFirst + 1);
    int frames = 0;
    while (BtlRvFind(kSprKindRevenantFirst + 1) && frames < 30) LoopFrames(1), ++frames;
    // Ten frames of fading, with one more allowed for the frame in which the object is given up.
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 11);
    EXPECT_EQ(InWorld(), before - 3) << "its model went with it";
  });
}

}  // namespace
