// The daifugo-and-reversi application object: its frame table with stand-in scenes (what each state
// builds and deletes and where it goes), the frames it presents, and the clamped score.
#include "table/engine/app/app.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/display.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/draw/frame.h"
#include "table/engine/tests/counted_calls.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

using platform::kernel::runConsole;

// Drives the application object frame by frame with scenes that only log what happens to them.
// Scenes() hands App the factories, each Recorded scene appends its construction, updates and
// deletion to gEvents, and gNextState tells the current scene which state to set during its next
// update. Both globals are shared by the tests, so a test sets or clears them before the frames it
// checks. Further tests cover the score, the save data, the loading picture and the suspend hook.
std::vector<std::string> gEvents;
int gNextState = -1;  // what the current scene writes on its next update; -1 nothing

class Recorded : public TableScene {
 public:
  // The "+adhoc" suffix records whether the application held an ad hoc manager at the moment this
  // scene was built.
  explicit Recorded(App* app, std::string name) : app_(app), name_(std::move(name)) {
    gEvents.push_back("new " + name_ + (app->GetAdhocManager() ? " +adhoc" : ""));
  }
  ~Recorded() override { gEvents.push_back("delete " + name_); }
  void Update() override {
    gEvents.push_back("update " + name_);
    // The order is used up by one update; otherwise the following frames would set the same state
    // again.
    if (gNextState >= 0) app_->SetState(gNextState);
    gNextState = -1;
  }
  uint8_t settings[App::kSettingsBytes] = {};

 private:
  App* app_;
  std::string name_;
};

std::vector<uint8_t> Image() {
  return ppk::WritePackage({{"img/loading.gim", {0}},
                            {"sound/se.tnd", {0}},
                            {kReversiSave.iconMember, {1}},
                            {kReversiSave.backgroundMember, {2}}});
}

// The static vector keeps one buffer alive for the whole run, so the begin and end pointers taken
// in Scenes() belong to the same storage and stay valid.
const std::vector<uint8_t>& PackageImage() {
  static const std::vector<uint8_t> image = Image();
  return image;
}

int gExtraStates = 0;

CardGameScenes Scenes() {
  return {PackageImage().data(),
          PackageImage().data() + PackageImage().size(),
          &kReversiSave,
          [](App* app) -> TableScene* { return new Recorded(app, "title"); },
          [](App* app) -> TableScene* { return new Recorded(app, "help"); },
          [](App* app, int mode) -> TableScene* { return new Recorded(app, mode ? "netconfig" : "config"); },
          [](App* app) -> TableScene* {
            // The first settings byte becomes part of the name, so "play 7" shows that the config
            // scene's settings reached the application before the play scene was built.
            return new Recorded(app, "play " + std::to_string(app->GetSettings()[0]));
          },
          [](void* buffer, TableScene* config) {
            // The cast holds because the config factory above builds a Recorded. The 7 is written
            // only here, so a play scene named with it proves this copy ran, and ran before the
            // config scene was deleted.
            static_cast<Recorded*>(config)->settings[0] = 7;
            std::memcpy(buffer, static_cast<Recorded*>(config)->settings, App::kSettingsBytes);
          },
          [](App* app, int state) {
            // Only 18 is claimed, by returning 1; other states get 0. Setting state 1 is what the
            // step table checks as kGoTitle.
            if (state != 18) return 0;
            ++gExtraStates;
            app->SetState(1);
            return 1;
          },
          nullptr,
          nullptr,
          0};
}

class CardAppTest : public iotest::DeviceFixture {};

// Each row: the state set (or -1: the state the last frame left), what the current scene writes
// before the frame, the events of the frame and the state after it.
struct Step {
  int state;
  int writes;
  std::vector<std::string> events;
  int next;
};

// The rows form a chain: each starts from the scene and ad hoc manager the previous one left, so
// they cannot be reordered or removed singly. A change of scene takes two frames. In row 1 the
// title's update sets kGoHelp and the frame ends there; in row 2 the title is deleted, help is
// built but not yet updated, and the state becomes kHelp.
TEST_F(CardAppTest, FrameTable) {
  const Step steps[] = {
      {App::kGoTitle, -1, {"new title"}, App::kTitle},
      {-1, App::kGoHelp, {"update title"}, App::kGoHelp},
      {-1, -1, {"delete title", "new help"}, App::kHelp},
      {-1, App::kHelpEnded, {"update help"}, App::kHelpEnded},
      {-1, -1, {"delete help", "new title"}, App::kTitle},
      {-1, App::kGoSingle, {"update title"}, App::kGoSingle},
      {-1, -1, {"delete title", "new config"}, App::kConfigSingle},
      {-1, App::kStartSingle, {"update config"}, App::kStartSingle},
      {-1, -1, {"delete config", "new play 7"}, App::kPlay},
      {-1, App::kPlayEnded, {"update play 7"}, App::kPlayEnded},
      {-1, -1, {"delete play 7", "new title"}, App::kTitle},
      {-1, App::kGoNetwork, {"update title"}, App::kGoNetwork},
      {-1, -1, {"delete title", "new netconfig +adhoc"}, App::kConfigNetwork},
      {-1, App::kConfigCancelled, {"update netconfig"}, App::kConfigCancelled},
      {-1, -1, {"delete netconfig", "new title +adhoc"}, App::kTitle},  // the manager is left over
      {App::kGoNetwork, -1, {"delete title", "new netconfig +adhoc"}, App::kConfigNetwork},
      {-1, App::kStartNetwork, {"update netconfig"}, App::kStartNetwork},
      {-1, -1, {"delete netconfig", "new play 7 +adhoc"}, App::kPlay},
      {-1, App::kPlayEnded, {"update play 7"}, App::kPlayEnded},
      {-1, -1, {"delete play 7", "new title"}, App::kTitle},  // deleted with the match
      {App::kGoNetwork, -1, {"delete title", "new netconfig +adhoc"}, App::kConfigNetwork},
      {App::kConfigCancelled, -1, {"delete netconfig", "new title +adhoc"}, App::kTitle},
      {App::kGoHelp, -1, {"delete title", "new help"}, App::kHelp},  // the help entry deletes it
      {App::kHelpEnded, -1, {"delete help", "new title"}, App::kTitle},
      {18, -1, {}, App::kGoTitle},  // a state the game added
      {App::kTitle, -1, {"update title"}, App::kTitle},
      {40, -1, {}, 40},  // unknown: a plain frame
  };
  std::vector<std::string> failures;
  runConsole([&] {
    table_frame::SetupDisplay(false);
    const CardGameScenes scenes = Scenes();
    App app(scenes);
    EXPECT_EQ(app.GetState(), App::kBootLoad);
    for (size_t i = 0; i < std::size(steps); ++i) {
      const Step& s = steps[i];
      // A row with -1 keeps the state from the frame before, which tests the hand-over between
      // frames.
      if (s.state >= 0) app.SetState(s.state);
      gNextState = s.writes;
      // Events and counts are cleared just before the frame, so the checks see this step alone.
      gEvents.clear();
      counted_calls::counts() = {};
      EXPECT_EQ(app.Frame(), 1) << i;
      EXPECT_EQ(gEvents, s.events) << "step " << i;
      EXPECT_EQ(app.GetState(), s.next) << "step " << i;
      if (s.state == 18) { EXPECT_EQ(counted_calls::counts().swaps, 0); }  // the game's state draws itself
    }
    EXPECT_EQ(gExtraStates, 1);
    // An unknown state still presents a frame each call.
    counted_calls::counts() = {};
    // Two frames must give two buffer swaps and two closed display lists, one of each per frame.
    app.Frame();
    app.Frame();
    EXPECT_EQ(counted_calls::counts().swaps, 2);
    EXPECT_EQ(counted_calls::counts().finishes, 2);
    // The hand-over ends the frames (no launcher is installed).
    app.SetState(App::kToLauncher);
    EXPECT_EQ(app.Frame(), 0);
    // The application is destroyed when this lambda returns, so the one event left after the run
    // is its destructor deleting the title scene, which outlived the unknown state and the
    // hand-over.
    gEvents.clear();
    return 0;
  });
  EXPECT_EQ(gEvents, (std::vector<std::string>{"delete title"}));
}

TEST_F(CardAppTest, ScoreIsClampedBothWays) {
  runConsole([&] {
    const CardGameScenes scenes = Scenes();
    App app(scenes);
    // Scores are held to 0..99999, tested on both sides of each limit. The lowest int is written
    // as -2147483647 - 1 because 2147483648 does not fit an int.
    const struct {
      int set, get;
    } cases[] = {{0, 0}, {123, 123}, {99999, 99999}, {100000, 99999}, {-1, 0}, {-2147483647 - 1, 0}};
    for (const auto& c : cases) {
      app.SetScore(c.set);
      EXPECT_EQ(app.GetScore(), c.get) << c.set;
    }
    return 0;
  });
}

TEST_F(CardAppTest, StartSaveWritesTheScoreAsFourBytes) {
  runConsole([&] {
    const CardGameScenes scenes = Scenes();
    App app(scenes);
    // 0x1234 must be stored low byte first: 34 12 00 00.
    app.SetScore(0x1234);
    app.StartSave();
    const uint8_t* data = app.GetSaveData()->GetData();
    EXPECT_EQ(app.GetSaveData()->GetDataSize(), 4);
    if (data) { EXPECT_EQ(std::vector<int>(data, data + 4), (std::vector<int>{0x34, 0x12, 0, 0})); }
    EXPECT_EQ(app.GetSaveData()->GetParams().mode, 1);
    return 0;
  });
}

// The loading picture is copied to the frame buffer and held; a longer file is cut at 0x88000
// bytes, a missing one leaves a black frame; the hand-over goes on in both cases.
TEST_F(CardAppTest, HandOverShowsTheLoadingPicture) {
  const struct {
    const char* name;
    size_t bytes;  // of nowloading.dat; 0: no file
  } cases[] = {{"exact", 0x88000}, {"longer", 0x90000}, {"shorter", 1000}, {"missing", 0}};
  for (const auto& c : cases) {
    std::string picture;
    // The bytes run from 1 to 251 and are never 0, so picture data cannot be mistaken for the
    // black fill.
    for (size_t i = 0; i < c.bytes; ++i) picture += char(i % 251 + 1);
    // The file of the previous case is removed first; without this the "missing" case would still
    // find the "shorter" picture.
    std::filesystem::remove(disc / "PSP_GAME" / "USRDIR" / "data" / "nowloading.dat");
    if (c.bytes) write(disc / "PSP_GAME" / "USRDIR" / "data" / "nowloading.dat", picture);
    std::string shown, after;
    runConsole([&] {
      auto* vram = static_cast<char*>(sceGeEdramGetAddr());
      // The fill reaches 0x8000 bytes past the picture area, so a copy that runs beyond 0x88000
      // would change the bytes kept in after.
      std::memset(vram, 0x55, 0x90000);
      table_frame::ReturnToLauncher();
      shown.assign(vram, 0x88000);
      after.assign(vram + 0x88000, 0x8000);
      return 0;
    });
    // A long file is cut and a short one is padded with zeros: for 1000 bytes, 556056 zeros
    // follow.
    std::string expected = picture.substr(0, 0x88000);
    expected.resize(0x88000, '\0');
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 557056 bytes each.
    EXPECT_TRUE(shown == expected) << c.name;
    EXPECT_EQ(after, std::string(0x8000, 0x55)) << c.name;
  }
}

TEST_F(CardAppTest, SuspendReachesThePlayScene) {
  // The hook below captures nothing, so the list it appends to has to be static.
  static std::vector<std::string> suspended;
  runConsole([&] {
    CardGameScenes scenes = Scenes();
    scenes.onSuspend = [](TableScene* play) { suspended.push_back(play ? "play" : "none"); };
    App app(scenes);
    gApplication = &app;
    ReversiPowerCallback power;
    PowerCallback::Callback(1, PowerCallback::kSuspending, &power);  // no play scene yet
    gNextState = -1;
    // Two frames are needed: the first builds the config scene, the second replaces it by the play
    // scene that the hook should receive.
    app.SetState(App::kGoSingle);
    app.Frame();
    app.SetState(App::kStartSingle);
    app.Frame();
    PowerCallback::Callback(1, PowerCallback::kSuspending, &power);
    PowerCallback::Callback(1, PowerCallback::kResumeComplete, &power);
    // The global is cleared while app still exists, so the last callback finds no application
    // rather than a pointer to one about to be destroyed.
    gApplication = nullptr;
    PowerCallback::Callback(1, PowerCallback::kSuspending, &power);  // no application
    return 0;
  });
  // One entry is expected from four callbacks: suspending without a play scene, resuming, and
  // suspending without an application must not reach the hook.
  EXPECT_EQ(suspended, std::vector<std::string>{"play"});
}

}  // namespace
