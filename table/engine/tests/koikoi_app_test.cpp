// The koi-koi application object: its frame table with stand-in configuration and match scenes,
// one list close per frame when a scene closes the list itself, the loading thread "App" created
// once and restarted for every load, and the title's and information scene's use of the pad.
#include "table/engine/app/koikoi_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/draw/frame.h"
#include "table/engine/screens/title.h"
#include "table/engine/tests/counted_calls.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

using platform::kernel::runConsole;

std::vector<std::string> gEvents;
int gNextState = -1;  // what the current scene writes on its next update; -1 nothing

class Recorded : public TableScene {
 public:
  Recorded(App* app, std::string name, bool ownEnd) : app_(app), name_(std::move(name)), ownEnd_(ownEnd) {
    gEvents.push_back("new " + name_ + (app->GetAdhocManager() ? " +adhoc" : ""));
  }
  ~Recorded() override { gEvents.push_back("delete " + name_); }
  void Load() override { gEvents.push_back("load " + name_); }
  void Update() override {
    gEvents.push_back("update " + name_);
    if (ownEnd_) {
      app_->EndFrame();
      app_->SetListOpen(0);
    }
    if (gNextState >= 0) app_->SetState(gNextState);
    gNextState = -1;
  }

 private:
  App* app_;
  std::string name_;
  bool ownEnd_;
};

std::vector<uint8_t> Image() {
  std::vector<ppk::Member> members;
  for (const char* name : {"public/image/Loading.gim", "private/sound/se.tnd", "public/image/saveicon.png",
                           "public/image/backgraund.png", "private/image/title.gim", "private/sound/bgm01.tnd",
                           "private/sound/bgm02.tnd", "public/image/info1.gim", "public/image/info2.gim",
                           "public/image/info3.gim", "public/image/info4.gim", "public/image/info5.gim"})
    members.push_back({name, {0}});
  return ppk::WritePackage(members);
}

const std::vector<uint8_t>& PackageImage() {
  static const std::vector<uint8_t> image = Image();
  return image;
}

KoikoiScenes Scenes() {
  return {PackageImage().data(), PackageImage().data() + PackageImage().size(),
          [](App* app, int mode) -> TableScene* { return new Recorded(app, mode ? "netconfig" : "config", true); },
          [](App* app) -> TableScene* { return new Recorded(app, "match", false); },
          [](App* app) -> TableScene* { return new Recorded(app, "netmatch", true); }};
}

class KoikoiAppTest : public iotest::DeviceFixture {};

struct Step {
  int state;   // set before the frame; -1: the state the last frame left
  int writes;  // what the current stand-in writes in the frame
  std::vector<std::string> events;
  int next;
};

TEST_F(KoikoiAppTest, FrameTable) {
  const Step steps[] = {
      {App::kGoSingle, -1, {"new config", "load config"}, App::kConfigSingle},
      {-1, App::kStartSingle, {"update config"}, App::kStartSingle},
      {-1, -1, {"delete config", "new match", "load match"}, App::kSingleMatch},
      {-1, App::kMatchEnded, {"update match"}, App::kMatchEnded},
      {-1, -1, {"delete match"}, App::kTitle},
      {App::kGoNetwork, -1, {"new netconfig +adhoc", "load netconfig"}, App::kConfigNetwork},
      {-1, App::kConfigCancelled, {"update netconfig"}, App::kConfigCancelled},
      {-1, -1, {"delete netconfig"}, App::kTitle},
      {App::kGoNetwork, -1, {"new netconfig +adhoc", "load netconfig"}, App::kConfigNetwork},
      {-1, App::kStartNetwork, {"update netconfig"}, App::kStartNetwork},
      {-1, -1, {"delete netconfig", "new netmatch +adhoc", "load netmatch"}, App::kNetMatch},
      {-1, App::kMatchEnded, {"update netmatch"}, App::kMatchEnded},
      {-1, -1, {"delete netmatch"}, App::kTitle},
      {App::kGoSingle, -1, {"new config", "load config"}, App::kConfigSingle},  // no manager any more
      {App::kConfigCancelled, -1, {"delete config"}, App::kTitle},
      {App::kGoInfo, -1, {}, App::kInfo},
      {App::kInfoEnded, -1, {}, App::kTitle},
      {33, -1, {}, 33},  // unknown: nothing
  };
  std::vector<int> finishes;
  runConsole([&] {
    const KoikoiScenes scenes = Scenes();
    App app(scenes);
    app.Init();
    counted_calls::counts() = {};
    for (size_t i = 0; i < std::size(steps); ++i) {
      const Step& s = steps[i];
      if (s.state >= 0) app.SetState(s.state);
      gNextState = s.writes;
      gEvents.clear();
      EXPECT_EQ(app.Frame(), 1);
      EXPECT_EQ(gEvents, s.events) << "step " << i;
      EXPECT_EQ(app.GetState(), s.next) << "step " << i;
      if (s.next == 33) continue;  // the unknown state keeps whatever exists
      EXPECT_EQ(app.GetTitle() != nullptr, s.next == App::kTitle) << "step " << i;
      EXPECT_EQ(app.GetInfo() != nullptr, s.next == App::kInfo) << "step " << i;
    }
    EXPECT_EQ(counted_calls::counts().creates, 1);
    EXPECT_EQ(counted_calls::counts().lastName, "App");
    EXPECT_EQ(counted_calls::counts().lastPriority, App::kPriority);
    // One list close per frame, whether the scene or the frame function closes it.
    app.SetState(App::kGoSingle);
    app.Frame();
    for (bool ownEnd : {true, false}) {
      counted_calls::counts() = {};
      app.Frame();
      finishes.push_back(counted_calls::counts().finishes);
      if (ownEnd) {
        app.SetState(App::kStartSingle);
        app.Frame();
      }
    }
    app.SetState(App::kToLauncher);
    EXPECT_EQ(app.Frame(), 0);
    app.Term();
    return 0;
  });
  EXPECT_EQ(finishes, (std::vector<int>{1, 1}));
}

}  // namespace
