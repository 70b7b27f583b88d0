// A koi-koi build test module: the engine's koi-koi application with its real title and
// information scenes, and stand-in configuration and match scenes. The configuration takes a
// second to load, holding the media lock as a long read would, and probes the loading letters
// half-way; its first shown frame is probed for their absence. The module's main loop probes the
// title (score digits, menu strips) and every information page, and logs what happens.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"
#include "table/engine/app/callbacks.h"
#include "table/engine/app/koikoi_app.h"
#include "table/engine/data/engine_members.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/screens/title.h"
#include "table/engine/tests/smoke_probe.h"

// The package is linked in as a byte array and its length; kScenes turns the two into a start
// pointer and an end pointer.
extern "C" const unsigned char kKoikoiSmokePackage[];
extern "C" const unsigned int kKoikoiSmokePackage_size;

namespace {

constexpr const char* kModule = "koikoi_smoke";
constexpr SceUInt kLoadMicroseconds = 1000000;  // virtual time the configuration takes to load

// A stand-in scene inside the application's frame: one colour, input from the application's pad.
// With `ownEnd` it closes the display list itself, as the lobby page does.
class StandIn : public TableScene {
 public:
  StandIn(App* app, const char* name, uint32_t colour, bool ownEnd)
      : app_(app), name_(name), colour_(colour), ownEnd_(ownEnd) {
    platform::logf("%s: %s built at vcount %d", kModule, name, sceDisplayGetVcount());
  }
  // The pad is read first because OnInput only looks at what that read left behind. The box must
  // be drawn before EndFrame, and SetListOpen(0) then marks the list as closed, so that the
  // application does not close it again in the same frame. frames_ grows last, so OnInput sees the
  // number of updates completed before this one.
  void Update() override {
    app_->GetPad().Read();
    OnInput();
    box_.SetColor(colour_);
    box_.FillRect(0, 0, 480, 272);
    if (ownEnd_) {
      app_->EndFrame();
      app_->SetListOpen(0);
    }
    ++frames_;
  }
  virtual void OnInput() = 0;

 protected:
  bool Pressed(int button) { return app_->GetPad()[button].IsPressed(); }
  // Only the application's state changes here; the scene object stays, so the Update that called
  // OnInput still draws its box and closes its list afterwards.
  void Leave(int state, const char* why) {
    platform::logf("%s: %s ends (%s) at vcount %d", kModule, name_, why, sceDisplayGetVcount());
    app_->SetState(state);
  }
  App* app_;
  const char* name_;
  uint32_t colour_;
  bool ownEnd_;
  RectSprite box_;
  int frames_ = 0;
};

class Config : public StandIn {
 public:
  Config(App* app, int mode)
      : StandIn(app, mode ? "network configuration" : "configuration", 0xFF404080, true), mode_(mode) {
    platform::logf("%s: ad-hoc manager %s", kModule, app->GetAdhocManager() ? "present" : "absent");
  }
  // The lock is held across both halves of the wait, so another user of it is kept out for the
  // whole load. The screen is read after 500000 of the 1000000 microseconds, while Load is still
  // in progress.
  void Load() override {
    MediaIoLock lock;
    lock.Wait();
    sceKernelDelayThread(kLoadMicroseconds / 2);
    const smoke::Image shot = smoke::Shown();
    smoke::Save(shot, "koikoi_smoke_loading.png");
    smoke::Check(kModule, smoke::LettersSeen(shot) == 10, "ten loading letters during the load");
    sceKernelDelayThread(kLoadMicroseconds / 2);
    lock.Signal();
  }
  void OnInput() override {
    // frames_ is still 2 during the third update, so two frames of this scene have been drawn
    // before the screen is read.
    if (frames_ == 2) smoke::Check(kModule, smoke::LettersSeen(smoke::Shown()) == 0, "no loading letters after the load");
    if (Pressed(Pad::kCircle)) Leave(mode_ ? App::kStartNetwork : App::kStartSingle, "start");
    else if (Pressed(Pad::kCross)) Leave(App::kConfigCancelled, "cancel");
  }

 private:
  int mode_;
};

class Match : public StandIn {
 public:
  Match(App* app, const char* name) : StandIn(app, name, 0xFF606060, true) {}
  void OnInput() override {
    if (Pressed(Pad::kCircle)) Leave(App::kMatchEnded, "end");
  }
};

const KoikoiScenes kScenes = {
    kKoikoiSmokePackage,
    kKoikoiSmokePackage + kKoikoiSmokePackage_size,
    [](App* app, int mode) -> TableScene* { return new Config(app, mode); },
    [](App* app) -> TableScene* { return new Match(app, "single match"); },
    [](App* app) -> TableScene* { return new Match(app, "network match"); },
};

// Probes of the engine's own scenes after each frame.
class Observer {
 public:
  // Runs after a Frame call and looks at the state that frame left. The title counter moves only
  // while the title is in state 2, because the && otherwise stops before the increment. It passes
  // 3 once and runs on, so a visit is probed a single time; leaving kTitle sets it back to 0.
  void After(App& app) {
    Title* title = app.GetState() == App::kTitle ? app.GetTitle() : nullptr;
    if (!title) titleFrames_ = 0;
    else if (title->GetState() == 2 && ++titleFrames_ == 3) ProbeTitle(app, *title);
    gameInfo* info = app.GetState() == App::kInfo ? app.GetInfo() : nullptr;
    if (info && info->GetState() == 2 && !leaving_)
      platform::logf("%s: information fade-out begins at vcount %d", kModule, sceDisplayGetVcount());
    // Kept for the next call, so that the fade-out is logged only on the first frame in state 2;
    // it must be updated after that test.
    leaving_ = info && info->GetState() == 2;
    // A new page sets the counter to 0 on its first frame and the next two raise it to 1 and 2, so
    // the probe falls on the page's third frame and is not repeated. The -1 set outside state 1
    // makes even the same page count as new when it returns.
    if (!info || info->GetState() != 1) {
      page_ = -1;
    } else if (info->GetPage() != page_) {
      page_ = info->GetPage();
      pageFrames_ = 0;
    } else if (++pageFrames_ == 2) {
      const smoke::Image shot = smoke::Shown();
      const uint32_t colour = table_members::kPageColours[page_];
      smoke::Check(kModule, smoke::Count(shot, 40, 200, 400, 60, colour) >= 400 * 60 * 9 / 10,
                   "information page " + std::to_string(page_ + 1) + " shown");
    }
  }

 private:
  void ProbeTitle(App& app, const Title& title) {
    const smoke::Image shot = smoke::Shown();
    ++visits_;
    smoke::Save(shot, "koikoi_smoke_title" + std::to_string(visits_) + ".png");
    char digits[8];
    // The clamp keeps the text at five digits, which the loop below relies on: a score of 123
    // becomes "00123", and its 1 is looked for in the cell at x = 256.
    std::snprintf(digits, sizeof digits, "%05d", std::clamp(app.GetTotalScore(), 0, 99999));
    bool digitsOk = true;
    for (int i = 0; i < 5; ++i)
      digitsOk &= smoke::Count(shot, 240 + 8 * i, 5, 8, 9, table_members::kDigitColours[digits[i] - '0']) >= 20;
    bool rowsOk = true;
    for (int row = 0; row < Title::kRows; ++row) {
      // The cursor's row is expected in the selected colour instead of its own. Row 1, for
      // example, is sampled from y = 186, and 150 of the 220 pixels must match.
      const uint32_t colour = row == title.GetCursor() ? table_members::kRowSelected : table_members::kRowStrips[row];
      rowsOk &= smoke::Count(shot, 167, 159 + 24 * row + 3, 20, 11, colour) >= 150;
    }
    smoke::Check(kModule, digitsOk && rowsOk,
                 "title visit " + std::to_string(visits_) + ": cursor " + std::to_string(title.GetCursor()) +
                     ", score " + digits + ", strips");
  }
  int visits_ = 0;
  bool leaving_ = false;
  int titleFrames_ = 0;
  int page_ = -1;
  int pageFrames_ = 0;
};

int SmokeMain(int, char**) {
  platform::display::readsShownFrames();  // it probes its own screen
  // The callback object is made before the application and outlives it, which is why it tests the
  // pointer before using it.
  Exit_cb exitCallback([] {
    if (gApplication) gApplication->OnExitRequest();
  });
  gApplication = new App(kScenes);
  gApplication->Init();
  Observer observer;
  bool bootDoneLogged = false;
  while (gApplication->Frame()) {
    if (!bootDoneLogged && gApplication->GetSaveHiScore()->IsDone()) {
      platform::logf("%s: boot save done at vcount %d, score %d", kModule, sceDisplayGetVcount(),
                     gApplication->GetTotalScore());
      bootDoneLogged = true;
    }
    // Check is called only when the rule is broken; a good run passes here silently.
    if (gApplication->GetTitle() && !gApplication->GetSaveHiScore()->IsDone())
      smoke::Check(kModule, false, "no title before the boot save is done");
    observer.After(*gApplication);
  }
  gApplication->Term();
  delete gApplication;
  gApplication = nullptr;
  platform::logf("%s: the hand-over returned; the module ends", kModule);
  return 0;
}

}  // namespace

const platform::ModuleRecord platformModule = {"koikoi_smoke", 32, 0, 256 * 1024, SmokeMain};
