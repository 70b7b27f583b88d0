// The cube puzzle's 3D view in-process over the built disc's models: the model tables' placement
// and change test, the near-row group, shared characters and poses, the marks, the stage themes,
// the music choice, the floor border, the backdrop extension and the menu boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/gu/vlibgu.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"
#include "engine/qmx/qmxchunk.h"
#include "engine/qmx/qmxmodel.h"
#include "engine/system/vxheap.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/modes/cubist_attack.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/tests/disc_archives.h"
#include "games/cubist/view/cubist_v3d.h"
#include "games/cubist/view/primitive_tank.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"

using vlib::graphics::v3dModel;
using vx::gu::VisibleState;

namespace {

// Radians in one degree, rounded to seven decimals, so the angles built from it are compared with
// EXPECT_NEAR and a tolerance of 1e-5 instead of for exact equality.
constexpr float kDegree = 0.0174533f;

// Runs a body on the console's main thread with a world, the view started and player 0's
// masters loaded; everything is released afterwards.
class ViewFixture : public ::testing::Test {
 protected:
  // Body runs inside the console callback, between the set-up and the release. An ASSERT that
  // fails in a body returns from that body alone, so the release below it still runs and the next
  // test starts with null gApp and gWorld. Set-up checks here use EXPECT because the callback
  // returns a value, which ASSERT does not allow.
  void Run(const std::function<void()>& body) {
    platform::hostOptions().headless = true;
    platform::kernel::runConsole([&] {
      // The flag outlives the call, so the heap, the graphics and text set-up and the
      // visible-state allocator are made by the first Run of the process and shared by later ones.
      // The loader, the application object, the world and the view are made anew each time.
      static bool started = false;
      if (!started) {
        if (!vx::heap::IsInitialised()) vx::heap::Init();
        vlibGuInit();
        vlibTextInit();
        vlibQmxCreateContext();
        vlibTextureRegistryGet();
        VisibleState::CreateAllocator();
        started = true;
      }
      vlibLoaderStart();
      EXPECT_TRUE(RegisterDiscArchives());
      gApp = new DUZAZOVIZav();
      gWorld = new vlib::graphics::v3dWorld();
      // Bodies change these globals (playerCount to 2, guideMark to 0, nearRowGroupDisabled to 1),
      // so each Run sets them again before the view starts. A body that needs another value must
      // set it itself, after this point.
      playerCount = 1;
      saveRecord.guideMark = 1;
      nearRowGroupDisabled = 0;
      cubist_v3d_init();
      // Player 0 is the local one among three slots. The placement tests rest on this: player 1
      // then stands 700 to the right of the given x, and the near-row group takes player 0's
      // cubes.
      cubist_v3d_set_player_slots(0, 3);
      cubist_v3d_etc_init(0);
      cubist_v3d_drop_efe_new(0);
      body();
      // The stages made by StageOf are owned by this array and are deleted while gApp and the view
      // still exist. Entries that no body filled are null, for which delete does nothing.
      for (Stage*& s : gApp->stages) {
        delete s;
        s = nullptr;
      }
      // With the argument 1 the figures are released without the two frame steps that the default
      // call makes.
      cubist_v3d_player_term(1);
      for (int p = 0; p < 3; ++p) cubist_v3d_cube_effects_release(p);
      for (int p = 2; p >= 0; --p) cubist_v3d_etc_term(p);
      cubist_v3d_drop_efe_delete(0);
      cubist_v3d_demo_cube_term();
      cubist_v3d_menu_boxes_term();
      cubist_v3d_cube_termZZZ();
      cubist_v3d_stage_term();
      cubist_v3d_term();
      vlibObjectRelease(gWorld);
      gWorld = nullptr;
      delete gApp;
      gApp = nullptr;
      vlibLoaderStop();
      return 0;
    });
  }

  // A stage of player p, w wide, whose current section is `depth` rows deep.
  Stage* StageOf(int p, int w, int depth) {
    // The sizes fit a grid of 100 units a cell: w 5 gives xMax 250 and xMin -250, and zBack 2000
    // to zFront 800 spans the 12 rows. The stage goes to gApp->stages[p], which Run deletes, so a
    // second call for the same p in one body would lose the first stage.
    Stage* s = new Stage(nullptr, p);
    s->Init(nullptr);
    s->width = std::int16_t(w);
    s->widthCopy = std::uint8_t(w);
    s->rows = 12;
    s->xMax = float(w * 50);
    s->xMin = -s->xMax;
    s->zBack = 2000;
    s->zFront = 800;
    section_.depth = std::int16_t(depth);
    s->section = &section_;
    gApp->stages[p] = s;
    return s;
  }

  // Player p's stage with its wave started (and drawn once): a question of normal cubes as wide
  // as the stage and `depth` rows deep.
  CubeWave* WaveOf(int p, int w, int depth) {
    // Question and stage have the same width, so slots count along a row and then go on to the
    // next: w 4 and depth 3 give slots 0 to 11, with 0 to 3 at the back and 8 to 11 nearest. The
    // question has to be filled in before the wave starts.
    Stage* s = StageOf(p, w, depth);
    s->question.width = std::int16_t(w);
    s->question.depth = std::int16_t(depth);
    s->question.standard = 1;
    CubeWaveStart(s->wave);
    CubeWaveDraw(s->wave);
    return s->wave;
  }

  // Every stage from StageOf points at this one section, so the depth of the latest call holds for
  // all of them. As a fixture member it outlives the stages that Run deletes.
  Section section_{};
};

using ViewModels = ViewFixture;
using StageScenery = ViewFixture;

// A null object counts as not in the world. The search reads gWorld, so this can be used only
// inside a body given to Run.
bool InWorld(const vlib::graphics::vlibObject* object) {
  return object && std::find(gWorld->slots_, gWorld->slots_ + gWorld->extent_, object) != gWorld->slots_ + gWorld->extent_;
}

// Empty slots of the child list are skipped and the rest keep their order, so comparing the result
// with a vector checks both who is in the group and in which order they stand.
std::vector<vlib::graphics::vlibObject*> GroupMembers() {
  auto& list = nearRowGroup->children_;
  std::vector<vlib::graphics::vlibObject*> members;
  for (int i = 0; i < list.extent_; ++i)
    if (list.slots_[i]) members.push_back(list.slots_[i]);
  return members;
}

// Elements 12 to 14 of the model's matrix are its translation. For a null model the ASSERT leaves
// this helper only: the failure is recorded and the calling test goes on.
void ExpectAt(const v3dModel* model, float x, float y, float z, const char* what) {
  ASSERT_NE(model, nullptr) << what;
  const float* m = model->state_->matrix.m;
  EXPECT_FLOAT_EQ(m[12], x) << what;
  EXPECT_FLOAT_EQ(m[13], y) << what;
  EXPECT_FLOAT_EQ(m[14], z) << what;
}

// ---- Models ---------------------------------------------------------------------------------

TEST_F(ViewModels, SettersPlaceBySlotAndWriteOnlyChanges) {
  Run([this] {
    // Local player 0 of three: player 1 stands one slot to the right (+700).
    StageOf(1, 5, 3)->player->heightOffset = -20;
    cubist_v3d_etc_init(1);
    cubist_v3d_cube_new(1, 0, 5);
    v3dModel* cube = viewModels.cubeModel[1][5];
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(InWorld(cube));
    // Clearing the flags before a setter makes the next check show what that one call wrote.
    cube->state_->dirty = 0;
    // The given place is moved to the model's own origin: x by 50 and then by the 700 of player
    // 1's slot, y by -50, z by 100. That turns (-200, 0, 1500) into (550, -50, 1600). The player's
    // height offset of -20 does not enter here, whereas the figure below stands at y -20.
    cubist_v3d_cube_pos(1, 5, -200, 0, 1500);
    ExpectAt(cube, -200 + 50 + 700, -50, 1600, "cube");
    EXPECT_EQ(cube->state_->dirty, VisibleState::kDirtyTranslation);
    cube->state_->dirty = 0;
    cubist_v3d_cube_pos(1, 5, -200, 0, 1500);
    cubist_v3d_cube_rot(1, 5, 0, 0, 0);
    cubist_v3d_cube_scale(1, 5, 1, 1, 1);
    EXPECT_EQ(cube->state_->dirty, 0u) << "the cached place, rotation and scale write nothing";
    cubist_v3d_cube_scale(1, 5, 1, 0.5f, 1);
    EXPECT_EQ(cube->state_->dirty, VisibleState::kDirtyScale);

    cubist_v3d_player_new(1, 2);
    v3dModel* figure = viewModels.playerModel[1];
    ASSERT_NE(figure, nullptr);
    cubist_v3d_player_pos(1, 30, 0, 900);
    ExpectAt(figure, 730, -20, 950, "figure with its height offset");
    figure->state_->dirty = 0;
    // The place is the one already set, so the rotation is the only change and its flag must stand
    // alone.
    cubist_v3d_player_pos(1, 30, 0, 900);
    cubist_v3d_player_rot(1, 1.5f);
    EXPECT_EQ(figure->state_->dirty, VisibleState::kDirtyRotation);

    cubist_v3d_cube_efe_newZZZ(1, 5);
    cubist_v3d_cube_efe_pos(1, 5, -200, 1500);
    ExpectAt(viewModels.cubeEffect[1][5], -200 + 51 + 700, 0, 1599, "cube effect");
    EXPECT_TRUE(InWorld(viewModels.cubeEffect[1][5]));

    // Slot 90 and the players 3 and -1 are out of range. The loop then goes through the whole
    // table to show that none of these calls made a model anywhere: slot 5 of player 1 is still
    // the only one filled.
    cubist_v3d_cube_new(1, 0, 90);
    cubist_v3d_cube_pos(1, 90, 0, 0, 0);
    cubist_v3d_cube_new(3, 0, 1);
    cubist_v3d_cube_new(-1, 0, 1);
    for (int p = 0; p < 3; ++p)
      for (int s = 0; s < kViewCubeSlots; ++s)
        if (p != 1 || s != 5) { EXPECT_EQ(viewModels.cubeModel[p][s], nullptr) << p << "," << s; }
  });
}

TEST_F(ViewModels, NearRowGroupTakesTheLocalLastRowAndRebuildsInSlotOrder) {
  Run([this] {
    StageOf(0, 4, 3);  // the last row of the section holds slots 8 to 11
    StageOf(1, 4, 3);
    cubist_v3d_player_new(0, 0);
    // The cubes are made out of slot order on purpose. After slot 9 is removed the group reads 8,
    // 11, figure, which shows that the removal rebuilds the list by slot instead of keeping the
    // order of creation.
    for (int s : {3, 11, 9, 8}) cubist_v3d_cube_new(0, 0, s);
    cubist_v3d_cube_new(1, 0, 9);
    EXPECT_FALSE(nearRowMember[0][3]);
    EXPECT_TRUE(nearRowMember[0][8] && nearRowMember[0][9] && nearRowMember[0][11]);
    EXPECT_FALSE(nearRowMember[1][9]) << "only the local player's cubes join";
    EXPECT_TRUE(nearRowMember[0][kNearRowPlayer]);

    // The priority is moved off 4 first, so that the check below proves the removal itself sets it
    // to 4.
    viewModels.cubeModel[0][9]->SetPriority(8);
    cubist_v3d_near_row_remove(0, 9);
    EXPECT_FALSE(nearRowMember[0][9]);
    EXPECT_EQ(viewModels.cubeModel[0][9]->priority_, 4);
    const std::vector<vlib::graphics::vlibObject*> expected = {
        viewModels.cubeModel[0][8], viewModels.cubeModel[0][11], viewModels.playerModel[0]};
    EXPECT_EQ(GroupMembers(), expected) << "cubes in slot order, the figure last";
    cubist_v3d_near_row_remove(1, 9);  // not the local player: nothing happens
    EXPECT_EQ(GroupMembers(), expected);

    // Around slot 4 (a row start): 5 to its right and 0 in front; 3 ends the row before.
    for (int n : {5, 0}) cubist_v3d_cube_new(0, 0, n);
    // The slot comes first and the player second here, the reverse of cubist_v3d_near_row_remove.
    // With width 4, slot 4 is column 0 of its row, so its candidates are 4 + 1 = 5 and 4 - 4 = 0.
    // New members are added behind the figure without a rebuild, as the expected order below
    // shows.
    cubist_v3d_near_row_add_neighbours(4, 0);
    EXPECT_TRUE(nearRowMember[0][5] && nearRowMember[0][0]);
    EXPECT_FALSE(nearRowMember[0][3]);
    const std::vector<vlib::graphics::vlibObject*> grown = {
        viewModels.cubeModel[0][8], viewModels.cubeModel[0][11], viewModels.playerModel[0],
        viewModels.cubeModel[0][5], viewModels.cubeModel[0][0]};
    EXPECT_EQ(GroupMembers(), grown) << "appended in the order right, left, front";

    // Around slot 3 (a row end): 2 to its left joins; 4 starts the next row and does not.
    for (int n : {2, 4}) cubist_v3d_cube_new(0, 0, n);
    cubist_v3d_near_row_add_neighbours(3, 0);
    EXPECT_TRUE(nearRowMember[0][2]);
    EXPECT_FALSE(nearRowMember[0][4]);
  });
}

TEST_F(ViewModels, DisabledGroupTouchesNothing) {
  Run([this] {
    // Run has already set this to 0, so it has to be switched on here, before the cube and the
    // figure are made. The same switch also keeps the floor border and the backdrop extension from
    // doing anything.
    nearRowGroupDisabled = 1;
    StageOf(0, 4, 3);
    cubist_v3d_cube_new(0, 0, 9);
    cubist_v3d_player_new(0, 0);
    EXPECT_FALSE(nearRowMember[0][9]);
    EXPECT_FALSE(nearRowMember[0][kNearRowPlayer]);
    EXPECT_TRUE(GroupMembers().empty());
    cubist_v3d_floor_border(5, 3);
    cubist_v3d_backdrop_extension(1);
    EXPECT_EQ(gateQuad, nullptr);
    EXPECT_FALSE(InWorld(sectionQuad));
    // Put back before the body ends, so that the release in Run works with the group enabled as it
    // does for the other tests.
    nearRowGroupDisabled = 0;
  });
}

TEST_F(ViewModels, SecondPlayerWithTheSameCharacterSharesTheFirstOnesModel) {
  Run([] {
    cubist_v3d_player_new(0, 3);
    cubist_v3d_player_new(1, 3);
    cubist_v3d_player_new(2, 4);
    v3dModel* const* m = viewModels.playerModel;
    ASSERT_TRUE(m[0] && m[1] && m[2]);
    EXPECT_NE(m[0], m[1]);
    EXPECT_EQ(m[0]->Data(), m[1]->Data()) << "shared model data";
    EXPECT_EQ(m[0]->Control()->set_, m[1]->Control()->set_) << "shared motions";
    EXPECT_NE(m[0]->Data(), m[2]->Data());
    // The table holds the owning player's index plus one, with 0 for nobody: character 3 belongs
    // to player 0, who loaded it first, and gives 1, and character 4 belongs to player 2 and gives
    // 3.
    EXPECT_EQ(viewModels.characterOwner[3], 1);
    EXPECT_EQ(viewModels.characterOwner[4], 3);
    EXPECT_EQ(m[0]->Control()->GetMotionCount(), 7);

    cubist_v3d_player_new(0, 5);
    EXPECT_EQ(viewModels.playerModel[0], m[0]) << "an existing model stays";
    EXPECT_EQ(viewModels.characterOwner[5], 0);

    std::uint32_t frames = frameCounter;
    cubist_v3d_player_term(1);
    EXPECT_EQ(frameCounter, frames) << "no frame steps asked for";
    for (int c = 0; c < kViewCharacters; ++c) EXPECT_EQ(viewModels.characterOwner[c], 0);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(viewModels.playerModel[p], nullptr);

    // Player 0 always loads its character itself, even when player 1 holds it already.
    cubist_v3d_player_new(1, 6);
    // Player 1 is the first to load character 6 and gives 2. Player 0's own load then takes the
    // ownership over, which gives 1.
    EXPECT_EQ(viewModels.characterOwner[6], 2);
    cubist_v3d_player_new(0, 6);
    EXPECT_EQ(viewModels.characterOwner[6], 1);
    frames = frameCounter;
    cubist_v3d_player_term();
    EXPECT_EQ(frameCounter, frames + 2) << "two frame steps let the released data leave the lists";

    // The release above has emptied slot 0. Without that, the rule that an existing model stays
    // would leave a figure there and the check for null would fail.
    for (int bad : {-1, 9, 1000}) {
      cubist_v3d_player_new(0, bad);
      EXPECT_EQ(viewModels.playerModel[0], nullptr) << "character " << bad;
    }
    cubist_v3d_player_new(3, 0);
    cubist_v3d_player_pos(3, 0, 0, 0);
  });
}

// The motion time after n frames of a pose.
float PoseTime(int pose, int frames) {
  // Player 0 must have a figure. Asking for the pose that is already playing does not restart it,
  // so a second call with the same pose would go on from the time reached before.
  cubist_v3d_player_pose(0, pose);
  auto* control = viewModels.playerModel[0]->Control();
  for (int i = 0; i < frames; ++i) control->Advance();
  EXPECT_EQ(control->GetCurrent(), pose);
  return control->GetTime();
}

// A figure whose model or one of whose motions is damaged: no model, the setters do nothing, the
// next figure still loads.
TEST_F(ViewModels, DamagedModelOrMotionLeavesTheSlotEmpty) {
  Run([this] {
    StageOf(0, 5, 3);
    static std::uint8_t damaged[2][256];
    // The filling is fixed (11, 48, 85 and so on), so a failure repeats in the same way on every
    // run.
    for (auto& bytes : damaged)
      for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = std::uint8_t(i * 37 + 11);
    // A record of that very name is found before the character archives' entries.
    const char* const names[2] = {cubist::kCharacterFiles[1].model, cubist::kCharacterFiles[2].motions[2]};
    // The first record spoils the model of character 1, the second spoils one motion of character
    // 2 and leaves its model intact. Together they show that a fault in either kind of data leaves
    // the slot empty.
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(vlibDataRegister(names[k], damaged[k], sizeof damaged[k])) << names[k];
    for (int character : {1, 2}) {
      cubist_v3d_player_new(0, character);
      EXPECT_EQ(viewModels.playerModel[0], nullptr) << character;
      EXPECT_EQ(viewModels.characterOwner[character], 0) << character;
      EXPECT_FALSE(nearRowMember[0][kNearRowPlayer]) << character;
      cubist_v3d_player_pos(0, 10, 0, 20);
      cubist_v3d_player_rot(0, 1.0f);
      cubist_v3d_player_pose(0, 2);
      float at[3];
      EXPECT_FALSE(cubist_v3d_player_translation(0, at)) << "nothing placed";
    }
    cubist_v3d_player_new(0, 3);
    EXPECT_NE(viewModels.playerModel[0], nullptr) << "an intact figure loads";
    EXPECT_TRUE(InWorld(viewModels.playerModel[0]));
    // The records are removed again, because as long as they exist they would be found before the
    // intact archive entries of the same names.
    for (const char* name : names) vlibDataUnload(vlibDataFind(name, 0));
  });
}

TEST_F(ViewModels, PosesPlayByTheTable) {
  Run([] {
    cubist_v3d_player_new(0, 1);
    ASSERT_NE(viewModels.playerModel[0], nullptr);
    EXPECT_EQ(viewModels.playerPose[0], 0);
    // 8.0 long motions: a long run wraps, a fall stops at its end, the press holds 1.0.
    EXPECT_LT(PoseTime(1, 2000), 8.0f) << "run loops";
    EXPECT_FLOAT_EQ(PoseTime(2, 2000), 8.0f) << "fall plays once";
    EXPECT_FLOAT_EQ(PoseTime(3, 200), 1.0f) << "press holds one posture";
    auto* control = viewModels.playerModel[0]->Control();
    const float before = control->GetTime();
    cubist_v3d_player_pose(0, 3);
    EXPECT_EQ(control->GetTime(), before) << "the same pose again does not restart";
    cubist_v3d_player_pose(0, 7);
    EXPECT_EQ(viewModels.playerPose[0], 7) << "stored";
    EXPECT_EQ(control->GetCurrent(), 3) << "but only poses 0..6 play";
  });
}

TEST_F(ViewModels, MarksScaleSpinParkAndIgnoreHighInstances) {
  Run([this] {
    Stage* s = StageOf(0, 5, 3);
    gApp->playMode = 0;
    // A fixed frame count makes the spin predictable: 10 frames at 1 degree give 10 degrees for
    // the blue symbol, and at 2 degrees they give 20 for the red and green ones.
    frameCounter = 10;
    const struct {
      int kind;
      float scale;
    } kinds[] = {{4, 0.5f}, {5, 0.6f}};
    for (const auto& k : kinds) {
      s->stageKind = std::uint8_t(k.kind);
      cubist_v3d_mark_blue(0, -100, 1500);
      EXPECT_FLOAT_EQ(viewModels.blueSymbol[0]->state_->scale.x, k.scale) << "kind " << k.kind;
    }
    ExpectAt(viewModels.bluePanel[0], -50, 0, 1500, "blue panel");
    ExpectAt(viewModels.blueSymbol[0], -50, -130, 1500, "blue symbol");
    EXPECT_NEAR(viewModels.blueSymbol[0]->state_->rotation.y, 10 * kDegree, 1e-5f) << "1 degree a frame";
    EXPECT_TRUE(InWorld(viewModels.bluePanel[0]) && InWorld(viewModels.blueSymbol[0]));

    saveRecord.guideMark = 0;
    cubist_v3d_mark_blue(0, -100, 1400);
    ExpectAt(viewModels.blueSymbol[0], 999999, 999999, 999999, "Guide Mark off");
    ExpectAt(viewModels.bluePanel[0], -50, 0, 1400, "the panel still moves");

    // guideMark is still 0 here. The red symbol nevertheless stands at its normal height of -130
    // below, so the setting parks the blue symbol and not the red one. Instance 49 is the last one
    // accepted.
    cubist_v3d_mark_red(0, 49, 0, 1300);
    cubist_v3d_mark_green(0, 0, 100, 1200);
    ExpectAt(viewModels.redPanel[0][49], 50, 0, 1300, "red panel");
    ExpectAt(viewModels.redSymbol[0][49], 50, -130, 1300, "red symbol");
    EXPECT_NEAR(viewModels.redSymbol[0][49]->state_->rotation.y, 20 * kDegree, 1e-5f) << "2 degrees a frame";
    EXPECT_NEAR(viewModels.greenSymbol[0][0]->state_->rotation.y, 20 * kDegree, 1e-5f);
    // The world's object count is taken after the accepted marks, so any model added by the
    // instances 50 and 149 would show as a difference.
    const int added = gWorld->count_;
    cubist_v3d_mark_red(0, 50, 0, 1300);
    cubist_v3d_mark_green(0, 149, 0, 1300);
    cubist_v3d_mark_red_hide(0, 50);
    EXPECT_EQ(gWorld->count_, added) << "instances from 50 on are ignored";

    cubist_v3d_marks_hide(0, 1, 0, 0);
    EXPECT_FALSE(InWorld(viewModels.bluePanel[0]) || InWorld(viewModels.redPanel[0][49]) ||
                 InWorld(viewModels.greenSymbol[0][0]));
  });
}

TEST_F(ViewModels, CubeFallingOffWhileTheStageEndsLeavesInThatFrame) {
  Run([this] {
    Stage* s = WaveOf(0, 4, 1)->stage;
    ASSERT_TRUE(InWorld(viewModels.cubeModel[0][2]));
    Cube& c = s->wave->cubes[2];
    c.state = 2;
    // At 48 this cube has barely begun to fall; the test of the near row uses 4990 for cubes about
    // to leave. It is the game result set below that makes it leave in this very step.
    c.y = 48;
    gameResult = 1;
    CubeWaveStep(s->wave);
    // Reset before the first check, since the result is a global that would otherwise reach later
    // tests.
    gameResult = 0;
    EXPECT_EQ(c.present, 0);
    EXPECT_FALSE(InWorld(viewModels.cubeModel[0][2]));
    EXPECT_FALSE(viewModels.cubeInWorld[0][2]);
    EXPECT_TRUE(InWorld(viewModels.cubeModel[0][1])) << "the others stay";
  });
}

// When the nearest cube of a column leaves the wave, the cubes beside and behind it join the
// group; cubes already out of the world never do.
TEST_F(ViewModels, CubesLeavingTheNearRowLetTheirNeighboursJoin) {
  Run([this] {
    CubeWave* w = WaveOf(0, 4, 3);
    const auto& cube = viewModels.cubeModel[0];
    ASSERT_EQ(GroupMembers(), (std::vector<vlib::graphics::vlibObject*>{cube[11], cube[10], cube[9], cube[8]}))
        << "the near row, made from the right";

    // Captured: 9 of the near row and 1 of the back row.
    w->cubes[9].state = 3;
    w->cubes[1].state = 3;
    // With these values a single step ends the capture, and both cubes in state 3 leave the wave
    // together.
    w->capturing = 1;
    w->counter = 101;
    CubeWaveStep(w);
    ASSERT_EQ(w->cubes[9].present, 0);
    ASSERT_EQ(w->cubes[1].present, 0);
    // The removal of 9 puts the members left into slot order, 8, 10, 11, and then 9 - 4 = 5 is
    // appended. The neighbours 8 and 10 were members already and are not added twice.
    EXPECT_EQ(GroupMembers(), (std::vector<vlib::graphics::vlibObject*>{cube[8], cube[10], cube[11], cube[5]}))
        << "5 behind 9 joins; 0 and 2 beside 1 do not (1 was not the nearest)";

    // The rest of the near row falls off the front and leaves the wave in one frame.
    for (int n : {8, 10, 11}) {
      w->cubes[n].state = 2;
      w->cubes[n].y = 4990;
    }
    CubeWaveStep(w);
    for (int n : {8, 10, 11}) ASSERT_EQ(w->cubes[n].present, 0) << n;
    // The order fits three removals that come first and leave 5 alone, followed by the cubes
    // behind them: 8 - 4 = 4, 10 - 4 = 6 and 11 - 4 = 7. If each removal were followed at once by
    // its own join, the rebuilds would have put 4 before 5.
    EXPECT_EQ(GroupMembers(), (std::vector<vlib::graphics::vlibObject*>{cube[5], cube[4], cube[6], cube[7]}))
        << "the row behind is the nearest now; the fallen ones beside each other stay out";
    for (int n : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_FALSE(nearRowMember[0][n]) << n;
  });
}

TEST_F(ViewModels, RowLossShowsItsEffectUntilTheLostRowHasFallen) {
  Run([this] {
    Stage* s = StageOf(0, 5, 3);
    v3dModel* effect = viewModels.dropEffect[0];
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(InWorld(effect));
    // Two losses in a row show that the one effect model, made by Run, can be shown again after it
    // has left the world.
    for (int loss = 0; loss < 2; ++loss) {
      s->falldown->Drop();
      ASSERT_TRUE(InWorld(effect)) << loss;
      // Over the middle of the lost row (x 0 for an odd width), at the old front edge.
      ExpectAt(effect, 0, 0, s->zFront + 100 - 4, "drop effect");
      int frames = 0;
      // The limit of 1000 turns a row that never stops falling into a failed check instead of a
      // hang. The effect is looked at before each step, so the last step may clear both the
      // falling flag and the effect.
      for (; s->falling && frames < 1000; ++frames) {
        EXPECT_TRUE(InWorld(effect)) << "while the row falls, frame " << frames;
        s->falldown->Step();
      }
      EXPECT_EQ(s->falling, 0) << "the row has fallen";
      EXPECT_GT(frames, 60) << "the 1.0-long burst has played";
      EXPECT_FALSE(InWorld(effect)) << "out of the world after row loss " << loss;
    }
  });
}

// ---- Scenery --------------------------------------------------------------------------------

// The registry index the first layer naming a texture points at, -2 when none names it.
std::int32_t LayerTexture(const v3dModel* model, const char* name) {
  const qmxModelFile* file = model->Data()->File();
  for (int g = 0; g < qmxModel::MaterialCount(file); ++g) {
    const auto* material = static_cast<const qmxChunkMaterial*>(qmxModel::Root(file)->Materials(g));
    for (std::uint32_t l = 0; l < material->LayersCount(); ++l) {
      const std::uint8_t* record = material->Layers(l)->Payload();
      // A layer record holds the console address of its texture name at byte 24 and the registry
      // index at byte 28. The address has to be translated before it can be read, and layers
      // without a name are passed over.
      std::uint32_t at, index;
      std::memcpy(&at, record + 24, 4);
      const char* layerName = static_cast<const char*>(platform::memory::fromConsole(at));
      if (!layerName || std::strcmp(layerName, name) != 0) continue;
      std::memcpy(&index, record + 28, 4);
      return std::int32_t(index);
    }
  }
  return -2;
}

TEST_F(StageScenery, ThemeFivePutsItsPicturesOnEveryCubeAndFloor) {
  Run([this] {
    playerCount = 2;
    gApp->playMode = 0;
    StageOf(0, 4, 3);
    StageOf(1, 4, 3);
    cubist_v3d_stage_change(10);  // stage mod 10 = 0: texture index 5
    EXPECT_EQ(camera.cameraMode, 108);
    cubist_v3d_cube_new(0, 0, 1);
    cubist_v3d_cube_new(1, 0, 1);
    // Picture names count from 1, so texture index 5 means cube6 and fl06. The theme changes the
    // index a layer points at and not the name it carries, which is why the layers are still
    // looked up as cube1 and fl01. Requiring results above 0 keeps a missing picture from matching
    // by accident.
    const int cube = vlibPictureManager::Find("CUBIST_cube6"), floor = vlibPictureManager::Find("CUBIST_fl06");
    ASSERT_GT(cube, 0);
    ASSERT_GT(floor, 0);
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(LayerTexture(viewModels.cubeModel[p][1], "CUBIST_cube1"), cube) << "player " << p;
      for (int mesh = 0; mesh < 4; ++mesh) {
        ASSERT_NE(scenery.stageMesh[p][mesh], nullptr);
        EXPECT_EQ(LayerTexture(scenery.stageMesh[p][mesh], "CUBIST_fl01"), floor) << p << "," << mesh;
        EXPECT_EQ(scenery.stageMesh[p][mesh]->priority_, 4);
      }
      // StageOf made these stages 4 wide, so a mesh 5 wide shows that the width comes from the
      // stage kind and not from the Stage object.
      EXPECT_NE(std::strstr(scenery.stageMesh[p][0]->GetName(), "fl05_base"), nullptr) << "kind 10 is 5 wide";
    }
    EXPECT_EQ(scenery.stageMesh[2][0], nullptr) << "no stage for a third player";

    // 100ATTACK stage 3 takes texture index 0: the first pictures come back.
    gApp->playMode = 1;
    cubist_v3d_stage_change(3);
    cubist_v3d_cube_new(0, 0, 1);
    EXPECT_EQ(LayerTexture(viewModels.cubeModel[0][1], "CUBIST_cube1"), vlibPictureManager::Find("CUBIST_cube1"));
    EXPECT_EQ(LayerTexture(scenery.stageMesh[1][0], "CUBIST_fl01"), vlibPictureManager::Find("CUBIST_fl01"));
  });
}

TEST_F(StageScenery, KindsOutsideTheirWidthTableMakeNoMesh) {
  Run([] {
    // Each mode is tried on both sides of its table's end: kind 33 still has a mesh in mode 0 and
    // 34 has none, and in mode 1 the step lies between 9 and 10. Kind -1 covers the lower side.
    const struct {
      int mode, kind;
      const char* file;
    } cases[] = {{0, 33, "fl09_base"}, {0, 34, nullptr}, {0, -1, nullptr}, {1, 9, "fl08_base"}, {1, 10, nullptr}};
    for (const auto& c : cases) {
      gApp->playMode = c.mode;
      cubist_v3d_stage_new(0, c.kind);
      v3dModel* base = scenery.stageMesh[0][0];
      if (c.file) {
        ASSERT_NE(base, nullptr) << c.kind;
        EXPECT_NE(std::strstr(base->GetName(), c.file), nullptr) << c.kind;
      } else {
        EXPECT_EQ(base, nullptr) << "mode " << c.mode << " kind " << c.kind;
      }
      // Each case must start with empty mesh slots, or a mesh from the case before could stand in
      // for the null that is expected.
      cubist_v3d_stage_term();
    }
  });
}

// The choice of music depends on globals and the play mode alone, so this test needs neither Run
// nor the disc and points gApp at a local object.
TEST_F(StageScenery, MusicByPlayMode) {
  DUZAZOVIZav app;
  gApp = &app;
  // Stage 9 shows how the settings interact: it gives 22, 11 or 2 by play mode, and in mode 2 with
  // net play on, the shared level decides between 12, 6 and 8.
  const struct {
    int mode, net, level, stage, music;
  } cases[] = {{0, 0, 0, 0, 3},  {0, 0, 0, 15, 15}, {0, 0, 0, 9, 22},  {1, 0, 0, 3, 16}, {1, 0, 0, 9, 11},
               {1, 0, 0, 19, 11}, {2, 0, 0, 9, 2},  {2, 0, 0, 14, 7}, {2, 0, 0, 15, 11}, {2, 0, 0, 20, 11},
               {2, 1, 0, 9, 12}, {2, 1, 1, 9, 6},  {2, 1, 2, 9, 8}};
  for (const auto& c : cases) {
    app.playMode = c.mode;
    netPlay = c.net;
    sharedLevel = c.level;
    EXPECT_EQ(cubist_v3d_stage_music_number(c.stage), c.music) << "mode " << c.mode << " net " << c.net << " stage " << c.stage;
  }
  // Run does not reset netPlay, and gApp would be left pointing at a local object that is gone.
  // The checks above are all EXPECT, so these lines are reached even after a failure.
  netPlay = 0;
  gApp = nullptr;
}

// Has to stay four plain floats, 16 bytes, because Strips copies the payload straight into it.
struct Vertex {
  float x, y, z, w;
};

// The strips of a quad frame, four vertices each, in order.
std::vector<std::vector<Vertex>> Strips(const vlib::graphics::vlibPrimitiveTank* quad) {
  // Commands and payload are separate buffers read side by side. A command word has its kind in
  // the low 16 bits and its vertex count in the high 16. Only strips move the payload position:
  // four vertices take 4 * 16 bytes and their colours as much again, 128 in all. A new command
  // kind with a payload of its own would have to be counted here too.
  std::vector<std::vector<Vertex>> strips;
  std::uint32_t at = 0;
  for (std::uint32_t c = 0; c + 4 <= quad->commands.used; c += 4) {
    std::uint32_t command;
    std::memcpy(&command, quad->commands.data + c, 4);
    if ((command & 0xFFFF) != vlib::graphics::vlibPrimitiveTank::kStrip) continue;
    const std::uint32_t count = command >> 16;
    std::vector<Vertex> strip(count);
    std::memcpy(strip.data(), quad->payload.data + at, count * 16);
    at += count * 32;  // the vertices, then their colours
    strips.push_back(strip);
  }
  return strips;
}

TEST_F(StageScenery, FloorBorderOfWidthFive) {
  Run([] {
    cubist_v3d_floor_border(5, 3);
    ASSERT_NE(gateQuad, nullptr);
    EXPECT_TRUE(InWorld(gateQuad));
    std::uint32_t first;
    std::memcpy(&first, gateQuad->commands.data, 4);
    EXPECT_EQ(first, std::uint32_t(vlib::graphics::vlibPrimitiveTank::kReset));
    const auto strips = Strips(gateQuad);
    // Five left and right pairs, then one strip at the back. The size is asserted because the code
    // below indexes up to 10.
    ASSERT_EQ(strips.size(), 11u);
    for (int i = 0; i < 5; ++i) {
      // The pieces are 1000 long and run from 2150 downwards: piece 0 covers 1150 to 2150, piece 4
      // covers -2850 to -1850. Across, a floor 5 wide ends at 250 on each side and the bands add
      // 200 more, up to 450.
      const float z0 = 2150 - float(i + 1) * 1000, z1 = 2150 - float(i) * 1000;
      const std::vector<Vertex>& left = strips[std::size_t(2 * i)];
      const std::vector<Vertex>& right = strips[std::size_t(2 * i + 1)];
      EXPECT_EQ(left[0].x, -450);
      EXPECT_EQ(left[1].x, -250);
      EXPECT_EQ(right[0].x, 250);
      EXPECT_EQ(right[1].x, 450);
      for (const auto* band : {&left, &right}) {
        EXPECT_EQ((*band)[0].z, z0);
        EXPECT_EQ((*band)[2].z, z1);
        for (const Vertex& v : *band) EXPECT_TRUE(v.y == 0 && v.w == 1);
      }
    }
    // The edge of the back strip follows the second argument: 3 gives 250 and 4 gives 350, so one
    // more row moves it by 100. The strip reaches 400 back from there.
    const std::vector<Vertex>& back = strips[10];
    EXPECT_EQ(back[0].x, -450);
    EXPECT_EQ(back[3].x, 450);
    EXPECT_EQ(back[0].z, 250 - 400);
    EXPECT_EQ(back[3].z, 250);
    cubist_v3d_floor_border(5, 4);
    EXPECT_EQ(Strips(gateQuad).size(), 11u) << "a redraw starts the lists again";
    EXPECT_EQ(Strips(gateQuad)[10][3].z, 350);
  });
}

TEST_F(StageScenery, BackdropExtensionShownTwiceAppendsTwoStrips) {
  Run([] {
    ASSERT_NE(sectionQuad, nullptr);
    EXPECT_FALSE(InWorld(sectionQuad));
    cubist_v3d_backdrop_extension(1);
    // Unlike the floor border, showing this again does not clear the lists first, so the second
    // strip checked below comes from this call.
    cubist_v3d_backdrop_extension(1);
    EXPECT_TRUE(InWorld(sectionQuad));
    const auto strips = Strips(sectionQuad);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[1][0].x, 1500);
    EXPECT_EQ(strips[1][3].x, 4500);
    EXPECT_EQ(strips[1][3].y, 500);
    cubist_v3d_backdrop_extension(0);
    EXPECT_FALSE(InWorld(sectionQuad));
    EXPECT_EQ(Strips(sectionQuad).size(), 2u) << "hiding only takes it out of the world";
  });
}

// The 100ATTACK block grid's boxes: a move closes the box left (0.15 to 1.0) and opens the box
// reached (0.0 to 0.15), the others stay held; held LEFT or RIGHT plays the two again, held UP does
// not; a move onto the OPTIONS row opens no box, held RIGHT there plays nothing, and UP from it
// opens the box above.
TEST_F(StageScenery, BlockGridMovesPlayTheBoxSections) {
  Run([] {
    menuScene = 6;
    cubist_v3d_menu_boxes();
    using Section = std::pair<float, float>;
    // Reads which part of the motion a box was last told to play, from the tween now current in
    // its control.
    const auto section = [](int box) {
      const vlibTween* t = scenery.menuBox[box]->Control()->blend_.current;
      return Section(t->start, t->end);
    };
    // Sets all the boxes to the same neutral section, so whatever differs after the next input was
    // started by that input.
    const auto hold = [] {
      for (v3dModel* box : scenery.menuBox) box->Control()->PlaySection(0, 0, 1.0f, 1.0f, 1.0f);
    };
    // Boxes not held at time 1.0.
    const auto moved = [&section] {
      int n = 0;
      for (int b = 0; b < 10; ++b) n += section(b) != Section(1.0f, 1.0f) ? 1 : 0;
      return n;
    };
    const int kBlockGrid = 22;
    menuRow[kBlockGrid] = menuColumn[kBlockGrid] = 0;
    hold();
    // The first argument holds the buttons kept down, the second those newly pressed. This press
    // moves the cursor from column 0 to 1; the held RIGHT below plays the same two boxes again
    // without moving it.
    CubistAttackBlockInput(0, kPadRight);
    EXPECT_EQ(section(0), Section(0.15f, 1.0f)) << "the box left";
    EXPECT_EQ(section(1), Section(0.0f, 0.15f)) << "the box reached";
    EXPECT_EQ(moved(), 2);
    hold();
    CubistAttackBlockInput(kPadRight, 0);
    EXPECT_EQ(section(0), Section(0.15f, 1.0f)) << "RIGHT held";
    EXPECT_EQ(section(1), Section(0.0f, 0.15f));
    hold();
    CubistAttackBlockInput(kPadUp, 0);
    EXPECT_EQ(moved(), 0) << "UP held";
    // LEFT returns to column 0 and DOWN reaches box 5. The boxes these two moves start are of no
    // interest, so the hold comes after them.
    CubistAttackBlockInput(0, kPadLeft);
    CubistAttackBlockInput(0, kPadDown);
    hold();
    CubistAttackBlockInput(0, kPadDown);
    // Row 2 and column 0 give 2 * 10 + 0 = 20, while in the grid's count of five to a row the same
    // place is 2 * 5 + 0 = 10. There is no box with that number, hence the single move below.
    EXPECT_EQ(menuRow[kBlockGrid] * 10 + menuColumn[kBlockGrid], 20) << "on OPTIONS (position 10)";
    EXPECT_EQ(section(5), Section(0.15f, 1.0f)) << "box 5 closes";
    EXPECT_EQ(moved(), 1) << "no box opens";
    hold();
    CubistAttackBlockInput(kPadRight, 0);
    EXPECT_EQ(moved(), 0) << "RIGHT held on OPTIONS";
    CubistAttackBlockInput(0, kPadUp);
    EXPECT_EQ(section(5), Section(0.0f, 0.15f)) << "UP opens box 5 again";
    EXPECT_EQ(moved(), 1);
    // The menu position is global and outlives the test, so it is put back to the first block.
    menuRow[kBlockGrid] = menuColumn[kBlockGrid] = 0;
  });
}

TEST_F(StageScenery, MenuBoxesByMenuState) {
  Run([] {
    menuScene = 6;
    cubist_v3d_menu_boxes();
    static const float kTurns[10][3] = {{18, 16, 8}, {18, 20, 5}, {18, 24, 2}, {18, 28, -1}, {18, 32, -2},
                                        {10, 16, 4}, {10, 20, 2}, {10, 24, 0}, {10, 28, -2}, {10, 32, -4}};
    for (int i = 0; i < 10; ++i) {
      v3dModel* box = scenery.menuBox[i];
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(InWorld(box));
      // Five boxes to a row, 550 apart: box 0 stands at x -1100, box 4 at 1100, and box 5 begins
      // the lower row at -1100 again.
      ExpectAt(box, float(-1100 + 550 * (i % 5)), i < 5 ? -200.0f : 300.0f, 800, "grid box");
      EXPECT_FLOAT_EQ(box->state_->scale.y, 0.8f);
      EXPECT_NEAR(box->state_->rotation.x, kTurns[i][0] * kDegree, 1e-5f) << i;
      EXPECT_NEAR(box->state_->rotation.y, kTurns[i][1] * kDegree, 1e-5f) << i;
      EXPECT_NEAR(box->state_->rotation.z, kTurns[i][2] * kDegree, 1e-5f) << i;
    }
    EXPECT_EQ(scenery.menuBox[3]->Data(), scenery.menuBox[0]->Data()) << "copies of box 0";
    menuScene = 5;
    // Row 1 and column 2 choose box 1 * 5 + 2 = 7. The others are parked side by side, 200 apart
    // from x 20000. Once the state changes again, box 7 joins them at 20000 + 7 * 200 = 21400.
    attackBlockColumn = 2;
    attackBlockRow = 1;
    cubist_v3d_menu_boxes();
    for (int i = 0; i < 10; ++i) {
      if (i == 7) ExpectAt(scenery.menuBox[i], 1050, -100, 400, "the chosen block's box");
      else ExpectAt(scenery.menuBox[i], float(20000 + 200 * i), 20000, 400, "parked");
    }
    EXPECT_NEAR(scenery.menuBox[7]->state_->rotation.y, 40 * kDegree, 1e-5f);
    menuScene = 1;
    cubist_v3d_menu_boxes();
    ExpectAt(scenery.menuBox[7], 21400, 20000, 400, "every box parked in other states");
    // The chosen block is global state, so it is cleared for the tests that follow.
    attackBlockColumn = attackBlockRow = 0;
  });
}

}  // namespace
