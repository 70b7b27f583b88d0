// The run's 3D side over the built disc's models on the real engine and a bare world: where panels,
// cursor and marks stand, how long marks last, the pause, and a disc without the models. Each case
// starts the engine on a console of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dframe.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/qmx/qmxmath.h"
#include "engine/system/vlibsystem.h"
#include "games/digito/tests/digito_fixture.h"
#include "games/digito/world/digito_layout.h"
#include "games/digito/world/digito_world.h"
#include "games/framework/sound/se.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/scheduler.h"

namespace {

using vlib::graphics::v3dFrame;

// Runs the body on a console thread with the engine started over the given disc and a bare world.
void OnConsole(const std::string& disc, const std::function<void()>& body) {
  platform::hostOptions().headless = true;
  platform::hostOptions().disc = disc;
  platform::kernel::runConsole([&] {
    vlibSystemState.started = 0;
    vlibInitialize();
    fwWorld = new vlib::graphics::v3dWorld();
    body();
    vlibObjectRelease(fwWorld);
    fwWorld = nullptr;
    vlibShutdown();
    return 0;
  });
}
void OnDisc(const std::function<void()>& body) { OnConsole(DIGITO_DISC, body); }

// The world's frames that are not hidden.
std::vector<const v3dFrame*> Shown() {
  std::vector<const v3dFrame*> out;
  const vlib::graphics::vlib3dFrameList& list = *fwWorld;
  for (int i = 0; i < list.extent_; ++i)
    if (const auto* f = dynamic_cast<const v3dFrame*>(list.slots_[i]); f != nullptr && !f->hidden_) out.push_back(f);
  return out;
}
int FrameCount() {
  int n = 0;
  for (int i = 0; i < fwWorld->extent_; ++i) n += fwWorld->slots_[i] != nullptr;
  return n;
}
int ModelCount() {
  int n = 0;
  for (int i = 0; i < fwWorld->extent_; ++i) n += dynamic_cast<const vlib::graphics::v3dModel*>(fwWorld->slots_[i]) != nullptr;
  return n;
}
// The shown frames standing at a world point.
int ShownAt(digito::WorldPoint p) {
  int n = 0;
  for (const v3dFrame* f : Shown()) {
    const float* t = &f->state_->matrix.m[12];
    n += std::fabs(t[0] - p.x) < 0.01f && std::fabs(t[1] - p.y) < 0.01f && std::fabs(t[2] - p.z) < 0.01f;
  }
  return n;
}
digito::WorldPoint Above(digito::WorldPoint p, float lift) { return {p.x, p.y - lift, p.z}; }

// One frame of the module: the world follows the game, then steps (posing the motions).
void Frame(DigitoWorld& world, const TDigitoGame& game, int frames = 1) {
  for (int f = 0; f < frames; ++f) {
    world.Follow(game);
    stepWorldFrame();
  }
}
// A level-0 game whose operator column has faded in.
struct Settled : Game {
  explicit Settled(int mode) : Game(mode, 0) { Frames(30); }
};

constexpr float kFaceLift = 0.32f;   // world units: the face's node over its frame
constexpr float kSelectLift = 0.8f;  // world units: the frame's lift when selected

TEST(World, PanelsStandAtTheirNodesWithTheirFacesAndLeaveWithThem) {
  OnDisc([] {
    DigitoWorld world;
    const int fixed = FrameCount();  // the world's own, the turning frame, board, node models, cursor
    Settled g(kEndless);
    g.Write("3+4-7=");
    Frame(world, g.game);
    EXPECT_EQ(FrameCount(), fixed + 2 * 9) << "a frame and a face for each of 6 + 3 panels";
    // Each place: the frame at the node, the face just above it.
    for (int slot = 0; slot < 5; ++slot) {
      EXPECT_EQ(ShownAt(digito::exprPlace(slot, false)), 1) << "frame of slot " << slot;
      EXPECT_EQ(ShownAt(Above(digito::exprPlace(slot, false), kFaceLift)), 1) << "face of slot " << slot;
    }
    // The equals panel on the second row, not the first.
    EXPECT_EQ(ShownAt(digito::exprPlace(5, true)), 1);
    EXPECT_EQ(ShownAt(digito::exprPlace(5, false)), 0);
    for (int entry : {0, 1, 6}) EXPECT_EQ(ShownAt(digito::opPlace(entry)), 1) << "operator " << entry;
    EXPECT_EQ(ShownAt(digito::opPlace(2)), 0) << "no times panel at level 0";
    g.game.FreePanels();
    Frame(world, g.game);
    EXPECT_EQ(FrameCount(), fixed);
  });
}

// A flying panel's frame drifts from its place by its own velocity each frame.
TEST(World, FlyingPanelsDriftAlongTheirOwnVelocity) {
  OnDisc([] {
    DigitoWorld world;
    Settled g(kEndless);
    DigitoPanel& plus = g.game.panels[g.game.ops[0]];
    DigitoPanel& minus = g.game.panels[g.game.ops[1]];
    scriptedRand.assign({0, 0, 60, 90});
    g.game.StartFly(plus, kAnimFlyEnd);
    g.game.StartFly(minus, kAnimFlyEnd);
    scriptedRand.clear();
    g.Frames(5);
    Frame(world, g.game);
    const digito::WorldPoint a = digito::opPlace(0), b = digito::opPlace(1);
    EXPECT_EQ(ShownAt({a.x, a.y - 0.8f * 5, a.z}), 1) << "straight along -y";
    const float side = -0.8f * std::sin(60 * 3.14159265f / 180) * 5, down = -0.8f * std::cos(60 * 3.14159265f / 180) * 5;
    EXPECT_EQ(ShownAt({b.x + side, b.y + down, b.z}), 1) << "tipped 60 degrees, turned a quarter";
    EXPECT_EQ(ShownAt(a), 0);
  });
}

TEST(World, CursorRidesTheLiftedPanelOrStandsOnAnEmptyPlace) {
  OnDisc([] {
    DigitoWorld world;
    Settled g(kEndless);
    TDigitoGame& game = g.game;
    game.cursorShown = 1, game.cursorGrid = kGridOps, game.opRow = 0, game.opColumn = 0;
    game.panels[game.ops[0]].selected = 1;
    Frame(world, game, 2);
    EXPECT_EQ(ShownAt(digito::opPlace(0)), 1) << "the frame on its node";
    EXPECT_EQ(ShownAt(Above(digito::opPlace(0), kSelectLift + kFaceLift)), 2) << "its lifted face and the cursor on it";
    EXPECT_EQ(ShownAt(Above(digito::opPlace(1), kFaceLift)), 1) << "the unselected minus lies flat";
    game.opRow = 1, game.opColumn = 0;  // entry 2: empty at level 0
    Frame(world, game);
    EXPECT_EQ(ShownAt(digito::opPlace(2)), 1) << "the cursor on the node";
    game.cursorShown = 0;
    Frame(world, game);
    EXPECT_EQ(ShownAt(digito::opPlace(2)), 0) << "a hidden cursor";
  });
}

TEST(World, AnswerMarkStandsFifteenFramesAndWaitsOutThePause) {
  OnDisc([] {
    DigitoWorld world;
    Settled g(kEndless);
    Frame(world, g.game);
    const int before = FrameCount();
    world.AnswerMark(0, 3);
    Frame(world, g.game);
    EXPECT_EQ(ShownAt(digito::exprPlace(3, true)), 1) << "on the second row of its slot";
    Frame(world, g.game, 9);
    g.game.menuOpen = true, g.game.menu.kind = 0;
    Frame(world, g.game, 30);
    EXPECT_EQ(FrameCount(), before + 1) << "paused";
    g.game.menuOpen = false;
    Frame(world, g.game, kMarkFrames - 10);
    EXPECT_EQ(FrameCount(), before + 1) << "its 15th frame";
    Frame(world, g.game);
    EXPECT_EQ(FrameCount(), before);
  });
}

TEST(World, LifeMarkersFadeInThenCrackFromTheLastAndGo) {
  OnDisc([] {
    DigitoWorld world;
    Settled g(kChallenge);
    g.game.lives = 5;
    const std::uint32_t fadeIn[5] = {51, 102, 153, 204, 255};  // alpha bytes of frames 1..5
    for (std::uint32_t alpha : fadeIn) {
      Frame(world, g.game);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(ShownAt(digito::missPlace(i)), 1) << "marker " << i;
      for (const v3dFrame* f : Shown()) {
        if (std::fabs(f->state_->matrix.m[14] - digito::missPlace(0).z) >= 0.01f) continue;
        EXPECT_NEAR(f->GetAlphaByte(), alpha, 1);
      }
    }
    g.game.lives = 4;
    Frame(world, g.game, 9);
    EXPECT_EQ(ShownAt(digito::missPlace(4)), 1) << "the fifth still cracking";
    Frame(world, g.game);
    EXPECT_EQ(ShownAt(digito::missPlace(4)), 0);
    EXPECT_EQ(ShownAt(digito::missPlace(3)), 1);
  });
}

// The intro moves the eye from preset 0 to preset 1 over 45 frames; the view matrix takes the eye
// to the origin.
TEST(World, IntroCameraMovesBetweenThePresets) {
  OnDisc([] {
    DigitoWorld world;
    Settled g(kEndless);
    g.game.state = 3;
    for (int frame : {0, 15, 45}) {
      g.game.stateFrames = frame;
      Frame(world, g.game);
      const float t = float(frame) / 45;
      const float* a = digito::kCameraPresets[0].eye;
      const float* b = digito::kCameraPresets[1].eye;
      const qmxVector eye{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, 1};
      qmxVector seen;
      qmxVectorTransform(&seen, fwWorld->GetCamera()->GetViewMatrix(), &eye);
      EXPECT_NEAR(seen.x, 0, 0.01f) << "frame " << frame;
      EXPECT_NEAR(seen.y, 0, 0.01f) << "frame " << frame;
      EXPECT_NEAR(seen.z, 0, 0.01f) << "frame " << frame;
    }
  });
}

// The board change turns the layout away with the turning frame and back from its frame 35.
TEST(World, BoardChangeTurnsTheLayoutAwayAndBack) {
  OnDisc([] {
    DigitoWorld world;
    Settled g(kEndless);
    g.game.state = 9;
    Frame(world, g.game, 15);
    EXPECT_EQ(ShownAt(digito::opPlace(0)), 0) << "turned away";
    Frame(world, g.game, 50);
    EXPECT_EQ(ShownAt(digito::opPlace(0)), 1) << "back at rest";
  });
}

TEST(World, ADiscWithoutTheModelsLeavesTheWorldEmptyAndPlayGoingOn) {
  const std::filesystem::path empty = std::filesystem::path(testing::TempDir()) / "digito_empty_disc";
  std::filesystem::create_directories(empty / "PSP_GAME" / "USRDIR");
  OnConsole(empty.string(), [] {
    DigitoWorld world;
    Settled g(kChallenge);
    g.game.lives = 5, g.game.cursorShown = 1;
    g.Write("3+4-7=");
    world.AnswerMark(1, 5);
    Frame(world, g.game, 20);
    EXPECT_EQ(ModelCount(), 0);
  });
}

}  // namespace
