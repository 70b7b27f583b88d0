// A daifugo-and-reversi build test module: the engine's application object with stand-in title,
// help, configuration and play scenes. The title opens the help on circle, the configuration on
// triangle (single player) or square (network) and asks for the launcher on cross; the help takes a
// second to build, holding the media lock as a long read would, and probes the loading letters
// half-way; its first shown frame is probed for their absence. Every scene logs what it does.
#include <cstring>
#include <memory>

#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"
#include "table/engine/app/app.h"
#include "table/engine/draw/frame.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/system/pad.h"
#include "table/engine/tests/smoke_probe.h"

extern "C" const unsigned char kTableSmokePackage[];
extern "C" const unsigned int kTableSmokePackage_size;

namespace {

constexpr const char* kModule = "table_smoke";
constexpr SceUInt kBuildMicroseconds = 1000000;  // virtual time the help takes to build

// A stand-in scene: its own frame in one colour, its own pad.
class StandIn : public TableScene {
 public:
  StandIn(App* app, const char* name, uint32_t colour) : app_(app), name_(name), colour_(colour), pad_(0, 0) {
    platform::logf("%s: %s built at vcount %d", kModule, name, sceDisplayGetVcount());
  }
  void Update() override {
    pad_.Read();
    OnInput();
    App::BeginFrame(true);
    box_.SetColor(colour_);
    box_.FillRect(0, 0, 480, 272);
    App::EndFrame();
    App::WaitVblankAndSwap();
    ++frames_;
  }
  virtual void OnInput() = 0;

 protected:
  bool Pressed(int button) { return pad_[button].IsPressed(); }
  void Leave(int state, const char* why) {
    platform::logf("%s: %s ends (%s) at vcount %d", kModule, name_, why, sceDisplayGetVcount());
    app_->SetState(state);
  }
  App* app_;
  const char* name_;
  uint32_t colour_;
  Pad pad_;
  RectSprite box_;
  int frames_ = 0;
};

class TitleScene : public StandIn {
 public:
  explicit TitleScene(App* app) : StandIn(app, "title", 0xFF804020) {
    platform::logf("%s: title sees score %d, boot save done %d", kModule, app->GetScore(),
                   app->GetSaveHiScore()->IsDone() ? 1 : 0);
  }
  void OnInput() override {
    if (Pressed(Pad::kCircle)) Leave(App::kGoHelp, "help");
    else if (Pressed(Pad::kTriangle)) Leave(App::kGoSingle, "single player");
    else if (Pressed(Pad::kSquare)) Leave(App::kGoNetwork, "network");
    else if (Pressed(Pad::kCross)) Leave(App::kToLauncher, "launcher");
  }
};

class HelpScene : public StandIn {
 public:
  explicit HelpScene(App* app) : StandIn(app, "help", 0xFF208040) {
    MediaIoLock lock;
    lock.Wait();
    sceKernelDelayThread(kBuildMicroseconds / 2);
    const smoke::Image shot = smoke::Shown();
    smoke::Save(shot, "table_smoke_loading.png");
    smoke::Check(kModule, smoke::LettersSeen(shot) == 10, "ten loading letters during the load");
    sceKernelDelayThread(kBuildMicroseconds / 2);
    platform::logf("%s: help read done, media lock released", kModule);
    lock.Signal();
  }
  void OnInput() override {
    if (frames_ == 2) {
      const smoke::Image shot = smoke::Shown();
      smoke::Check(kModule, smoke::LettersSeen(shot) == 0, "no loading letters after the load");
    }
    if (Pressed(Pad::kCross)) Leave(App::kHelpEnded, "back");
  }
};

class ConfigScene : public StandIn {
 public:
  ConfigScene(App* app, int mode) : StandIn(app, mode ? "network configuration" : "configuration", 0xFF404080),
                                    mode_(mode) {
    for (int i = 0; i < App::kSettingsBytes; ++i) settings[i] = uint8_t(i + 1);
    platform::logf("%s: ad-hoc manager %s", kModule, app->GetAdhocManager() ? "present" : "absent");
  }
  void OnInput() override {
    if (Pressed(Pad::kCircle)) Leave(mode_ ? App::kStartNetwork : App::kStartSingle, "start");
    else if (Pressed(Pad::kCross)) Leave(App::kConfigCancelled, "cancel");
  }
  uint8_t settings[App::kSettingsBytes];

 private:
  int mode_;
};

class PlayScene : public StandIn {
 public:
  explicit PlayScene(App* app) : StandIn(app, "play", 0xFF606060) {
    const uint8_t* s = app->GetSettings();
    platform::logf("%s: play settings %d %d ... %d", kModule, s[0], s[1], s[App::kSettingsBytes - 1]);
  }
  void OnInput() override {
    if (Pressed(Pad::kCircle)) Leave(App::kPlayEnded, "end");
  }
};

void CopyRuleSettings(void* buffer, TableScene* config) {
  std::memcpy(buffer, static_cast<ConfigScene*>(config)->settings, App::kSettingsBytes);
}

const CardGameScenes kScenes = {
    kTableSmokePackage,
    kTableSmokePackage + kTableSmokePackage_size,
    &kReversiSave,
    [](App* app) -> TableScene* { return new TitleScene(app); },
    [](App* app) -> TableScene* { return new HelpScene(app); },
    [](App* app, int mode) -> TableScene* { return new ConfigScene(app, mode); },
    [](App* app) -> TableScene* { return new PlayScene(app); },
    CopyRuleSettings,
    nullptr,
    nullptr,
    []() -> PowerCallback* { return new ReversiPowerCallback; },
    0,
};

int SmokeMain(int, char**) {
  platform::display::readsShownFrames();  // it probes its own screen
  const int status = CardGameMain(kScenes);
  platform::logf("%s: the hand-over returned; the module ends", kModule);
  return status;
}

}  // namespace

const platform::ModuleRecord platformModule = {"table_smoke", 32, 0, 256 * 1024, SmokeMain};
