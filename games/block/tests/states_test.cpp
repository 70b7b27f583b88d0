// Play states: fade-in, build, camera, opening, end check by mode, result panels and menus,
// retry and next stage.
#include "games/block/tests/block_fixture.h"

namespace {

// Runs whole games frame by frame and checks which state follows which, after how many frames, and
// what each one shows or plays. Start begins at the fade-in, while Playing goes straight to play
// with an empty board. Outside versus an empty board counts as cleared on the next frame, so tests
// that need play to go on add a block first, and the clear tests leave it out. Results then lead
// through a message panel and, except after the last stage, to a menu.
class States : public BlockTest {
 protected:
  // Lets the result panel slide in and its state's frames pass until the menu is up.
  void ToMenu() {
    // The bound of 1000 frames turns a menu that never comes into a failed assertion instead of an
    // endless loop.
    for (int k = 0; k < 1000 && game->menu == nullptr; ++k) Press(0, 0);
    ASSERT_NE(game->menu, nullptr);
    Frames(6);
  }
};

TEST_F(States, FadeInThenAColumnEverySixFramesThenCamera) {
  Start(0);
  host.fades.clear();
  // Fifteen frames set a fade, from 1 down to 1/15, and the sixteenth enters the build without
  // setting one.
  EXPECT_EQ(StepUntil(KD_BUILD), 16);
  ASSERT_EQ(host.fades.size(), 15u);
  for (int k = 0; k < 15; ++k) EXPECT_FLOAT_EQ(host.fades[k], 1.0f - k / 15.0f);
  std::vector<int> columnFrames;
  int frame = 0;
  int known = 0;
  while (game->state == KD_BUILD && frame < 200) {
    game->Step();
    ++frame;
    int blocks = 0;
    for (TBlock* b : game->blocks) blocks += b != nullptr;
    // A frame is noted only when the block count has changed, so the list holds the frames in
    // which a column appeared.
    if (blocks != known) columnFrames.push_back(frame), known = blocks;
  }
  EXPECT_EQ(columnFrames, (std::vector<int>{6, 12, 18, 24, 30, 36})) << "columns 12 down to 7";
  EXPECT_EQ(known, 56);
  EXPECT_EQ(frame, 42 + 30);
  EXPECT_EQ(game->state, KD_CAMERA);
  EXPECT_EQ(StepUntil(KD_OPENING), 76);
  EXPECT_EQ(host.se.back(), 0);
  EXPECT_FLOAT_EQ(host.eye[1], -52.2f);
}

TEST_F(States, CameraHalfWay) {
  Start(0);
  // Called directly with half the way, so the middle of the path is checked without stepping
  // through the 76 camera frames.
  moveKdCamera(game.get(), 0.5f);
  EXPECT_FLOAT_EQ(host.eye[0], -21.5f);
  EXPECT_FLOAT_EQ(host.eye[1], -30.1f);
  EXPECT_FLOAT_EQ(host.eye[2], -12.75f);
  EXPECT_NEAR(host.rx, -40.6625f, 1e-4);
  EXPECT_NEAR(host.ry, 37.8255f, 1e-4);
}

TEST_F(States, OpeningPanelsThenCountThenPlay) {
  Start(2);
  // The same 16 frames as from the fade-in to the build in mode 0: versus goes straight to the
  // opening, with no build or camera states between.
  EXPECT_EQ(StepUntil(KD_OPENING), 16);
  EXPECT_EQ(host.se.back(), 1);
  ASSERT_NE(game->message, nullptr);
  EXPECT_EQ(game->message->kind, 0);
  StepUntil(KD_COUNT);
  EXPECT_EQ(host.bgm.back(), 1);
  EXPECT_EQ(StepUntil(KD_PLAY), 93);
  EXPECT_EQ(game->balls[0]->state, 3) << "both balls leave at the end of the count";
  EXPECT_EQ(game->balls[1]->state, 3);
}

TEST_F(States, FreeStageNeverAdvances) {
  KdSettings s;
  s.freeStage = 4;
  Playing(1, s);
  Frames(1);
  EXPECT_EQ(game->state, KD_FREE_CLEAR);
  EXPECT_EQ(host.se.back(), 4);
  ToMenu();
  EXPECT_EQ(game->menu->kind, 1);
  // The first row of menu kind 1 is retry, so circle alone chooses it.
  Press(kKdCircle);
  StepUntil(KD_RETRY);
  StepUntil(KD_FADE_IN);
  EXPECT_EQ(game->stage, 4);
}

TEST_F(States, LastStageClearWaitsThenClosesWithoutMenu) {
  Playing(0);
  game->stage = 29;
  // A score of 0 never enters the ranking, so some points are needed for the save checked at the
  // end.
  game->score = 10;
  Frames(1);
  ASSERT_EQ(game->state, KD_ALL_CLEAR);
  EXPECT_EQ(game->message->kind, 3);
  while (game->message->state != 1) Frames(1);
  for (int k = 0; k < 149; ++k) Press(0, kKdCircle);
  EXPECT_EQ(game->message->state, 1) << "no button before 150 frames";
  Press(0, kKdCircle);
  Press(0, kKdCircle);
  EXPECT_EQ(game->message->state, 2);
  StepUntil(KD_FADE_OUT);
  EXPECT_EQ(game->menu, nullptr);
  EXPECT_EQ(host.saves, 1) << "an all clear enters the ranking";
}

TEST_F(States, LastStageClearClosesItselfAt450) {
  Playing(0);
  game->stage = 29;
  Frames(1);
  while (game->message->state != 1) Frames(1);
  // With no button the panel stays for 449 frames after it has arrived and starts to close on the
  // 450th.
  Frames(449);
  EXPECT_EQ(game->message->state, 1);
  Frames(1);
  EXPECT_EQ(game->message->state, 2);
}

TEST_F(States, RandomVersusStageDrawsTheGenerator) {
  KdSettings s;
  s.vsStage = -1;
  // The scripted generator gives 7, which becomes the stage. Versus layouts follow the 30 stage
  // layouts, so stage 7 uses layout 30 + 7 = 37.
  host.rand = {7};
  Start(2, s);
  EXPECT_EQ(game->stage, 7);
  int blocks = 0;
  for (TBlock* b : game->blocks) blocks += b != nullptr;
  EXPECT_EQ(blocks, kdLayout(37).count);
}

TEST_F(States, VersusItemsOffTurnsItemBlocksNormal) {
  for (int items : {0, 1}) {
    KdSettings s;
    // 0 leaves items on and 1 turns them off. The two blocks of kind 2 must then turn up as kind 0
    // and not vanish.
    s.items = items;
    Start(2, s);
    int kinds[3] = {};
    for (TBlock* b : game->blocks)
      if (b != nullptr) ++kinds[b->kind];
    EXPECT_EQ(kinds[2], items == 1 ? 0 : 2);
    EXPECT_EQ(kinds[0], items == 1 ? 2 : 0);
    game.reset();
  }
}

TEST_F(States, VersusEndsOnlyByLives) {
  Playing(2);
  Frames(3);
  EXPECT_EQ(game->state, KD_PLAY) << "no blocks changes nothing";
  game->lives[1] = 0;
  Frames(1);
  EXPECT_EQ(game->state, KD_WIN_1P);
  EXPECT_EQ(game->message->kind, 5);
  game.reset();
  Playing(2);
  game->lives[0] = 0;
  Frames(1);
  EXPECT_EQ(game->state, KD_WIN_2P);
  EXPECT_EQ(game->message->kind, 6);
}

TEST_F(States, RetryResetsNextStageKeeps) {
  for (int next : {0, 1}) {
    Playing(0);
    Block(0, 10, 3);
    game->score = 500, game->seconds = 20, game->lives[0] = 2;
    game->paddles[0]->SetEffect(3);
    // The effect has to be applied first, so that the paddle is 6000 wide before the change of
    // state. Next stage must keep that width and retry must go back to 4000.
    game->paddles[0]->Update();
    game->state = next ? KD_NEXT : KD_RETRY;
    StepUntil(KD_FADE_IN);
    EXPECT_EQ(game->stage, next);
    EXPECT_EQ(game->score, next ? 500 : 0);
    EXPECT_EQ(game->seconds, next ? 20 : 0);
    EXPECT_EQ(game->lives[0], next ? 2 : 5);
    EXPECT_EQ(game->paddles[0]->effect, next ? 3 : 0);
    EXPECT_EQ(game->paddles[0]->width, next ? 6000 : 4000);
    game.reset();
  }
}

TEST_F(States, TheFrameAfterTheLastHitEntersTheResult) {
  Playing(0);
  Block(0, 10, 3);
  for (TBar* p : game->paddles) p->heldBall = nullptr;
  game->balls[1]->state = 0;
  TBall& b = *game->balls[0];
  b.state = 3, b.x = -1000, b.z = 0, b.vx = 800, b.vz = 0;
  // The ball breaks the last block in this frame, yet the state is still play; the end check sees
  // the empty board one frame later.
  Frames(1);
  EXPECT_EQ(game->state, KD_PLAY);
  const std::size_t se = host.se.size();
  Frames(1);
  EXPECT_EQ(game->state, KD_CLEAR);
  EXPECT_TRUE(host.SeSince(se, 3));
}

// Both balls out on the last life in one frame: the count stops at 0 and the game ends.
TEST_F(States, TwoBallsLostOnTheLastLife) {
  Playing(0);
  Block(0, 10, 3);
  game->lives[0] = 1;
  for (TBar* p : game->paddles) p->heldBall = nullptr;
  for (TBall* b : game->balls) b->state = 3, b->vx = b->vz = 0;
  // One ball is out at each end. In mode 0 both cost a life from lives[0], so without the stop at
  // 0 the count would go from 1 to -1.
  game->balls[0]->x = -24500;
  game->balls[1]->x = 24500;
  Frames(1);
  EXPECT_EQ(game->lives[0], 0);
  Frames(1);
  EXPECT_EQ(game->state, KD_GAME_OVER);
}

TEST_F(States, PauseStopsMotionsAndResumes) {
  Playing(0);
  Block(0, 10, 3);
  Press(kKdStart);
  ASSERT_EQ(game->state, KD_PAUSE);
  EXPECT_TRUE(host.models[game->paddles[0]->model].paused);
  ToMenu();
  Press(kKdCross);
  StepUntil(KD_PLAY);
  EXPECT_FALSE(host.models[game->paddles[0]->model].paused);
}

TEST_F(States, PlayTimeCountsSecondsUpToItsCap) {
  Playing(0);
  Block(0, 10, 3);
  Frames(60);
  // Sixty frames make 2 seconds, so the clock runs at 30 frames a second and the 30 frames below
  // would add one more without the cap.
  EXPECT_EQ(game->seconds, 2);
  game->seconds = kKdMaxSeconds;
  Frames(30);
  EXPECT_EQ(game->seconds, kKdMaxSeconds);
}

TEST_F(States, MissingModelsStillPlay) {
  // Every model id is reported missing before the game starts, so building, camera and play all
  // have to get by without models.
  for (int id = 0; id < kMdCount; ++id) host.missing.push_back(id);
  Start(0);
  StepUntil(KD_PLAY, 1000);
  Frames(100);
  EXPECT_NE(game->state, KD_END);
}

}  // namespace
