/*
 * Drives the application one frame at a time and passes from scene to scene. Changing scene means
 * setting state_ to a built (odd) state together with request_; the next Frame only builds that
 * scene, and the one after steps state_ to the running (even) state, then updates and draws it.
 * When the save has loaded, for example, state_ becomes 3 with kBuildTitle, and two frames later
 * it is 4. Results looks for a finished scene after the drawing, destroys it and asks for the next
 * one.
 */
#include "table/shogi/game/shogi_app.h"

#include "platform/graphics/gu.h"
#include "platform/kernel/kernel.h"
#include "table/engine/app/callbacks.h"
#include "table/engine/draw/frame.h"
#include "table/engine/net/adhoc_manager.h"
#include "table/engine/screens/msg_dialog.h"
#include "table/engine/screens/nowloading.h"
#include "table/engine/system/platform_modules.h"
#include "table/shogi/game/match_scene.h"
#include "table/shogi/game/save_backend.h"
#include "table/shogi/game/shogi_link.h"
#include "table/shogi/game/shogi_scenes.h"
#include "table/shogi/game/wait_window.h"

namespace shogi {

namespace {

// Application states: each scene is built (odd), then runs (even).
enum AppState : int {
  // Entry turns a built state into its running one by adding 1, so the two numbers of each pair
  // must stay consecutive.
  kStart = 1, kLoadingSave = 2, kTitleBuilt = 3, kTitle = 4, kSetupBuilt = 5, kSetup = 6, kMatchBuilt = 9,
  kMatch = 10, kHelpBuilt = 11, kHelp = 12,
};

}  // namespace

ShogiApp::ShogiApp(const uint8_t* packageStart, const uint8_t* packageEnd) {
  // The package is opened first because the sound bank and the save backend are given it, and the
  // backend must exist before the save that is built on it.
  package_.Open(packageStart, packageEnd);
  fontLib_ = std::make_unique<FontLib>();
  sound_ = std::make_unique<SoundManager>(8);
  sound_->GetPlayer(1)->LoadBank(package_, "Sound/se.tnd");
  backend_ = std::make_unique<ConsoleSaveBackend>(package_);
  save_ = std::make_unique<ShogiSave>(*backend_, *this);
}

// The scenes go first, since they were built with a reference to this object, whose fonts, sound
// and save are still there at that point. The save goes before the backend it was given.
ShogiApp::~ShogiApp() {
  title_.reset();
  setup_.reset();
  match_.reset();
  help_.reset();
  wait_.reset();
  link_.reset();
  fontLib_.reset();
  sound_.reset();
  resumeRecord_.reset();
  save_.reset();
  backend_.reset();
}

// Without a match the answer is 10, and WriteMatch leaves the record as it was.
int ShogiApp::MatchState() const { return match_ ? match_->MatchState() : 10; }

void ShogiApp::WriteMatch(ShogiRecord& record) const {
  if (match_) match_->WriteMatch(record);
}

void ShogiApp::ResumeMatch() {
  if (match_) match_->Resume();
}

void ShogiApp::Frame() {
  if (request_ != kNoRequest) return Build();
  Entry();
  if (link_) {
    link_->Update();
    // wait_ is created and destroyed together with link_, so testing link_ covers both.
    wait_->Count(link_->State() == AdhocManager::kLeaving);
  }
  UpdateScene();
  Draw();
  Results();
  sound_->Update();
}

// Builds the requested scene while the loading screen's thread draws.
void ShogiApp::Build() {
  auto loading = std::make_unique<LoadingScreen>(package_);
  loading->Start();
  switch (request_) {
    case kBuildTitle:
      wait_.reset();
      link_.reset();
      title_ = std::make_unique<TitleScene>(*this);
      break;
    // Whether a link exists tells the scene which set-up is wanted; only the network item of the
    // title creates one.
    case kBuildSetup: setup_ = std::make_unique<SetupScene>(*this, link_ != nullptr); break;
    case kBuildMatch: match_ = std::make_unique<MatchScene>(*this, matchSetup_); break;
    default: help_ = std::make_unique<HelpScene>(*this); break;
  }
  loading->SetRunning(0);
  loading.reset();
  request_ = kNoRequest;
}

void ShogiApp::Entry() {
  switch (state_) {
    case kStart:
      save_->StartLoad();
      state_ = kLoadingSave;
      return;
    case kTitleBuilt:
    case kSetupBuilt:
    case kMatchBuilt:
    case kHelpBuilt: ++state_; return;
    default: return;
  }
}

void ShogiApp::UpdateScene() {
  switch (state_) {
    case kTitle: return title_->Update();
    case kSetup: return setup_->Update();
    case kMatch:
      // While the save works, the match is drawn but does not take input.
      if (save_->GetState() == ShogiSave::kIdle) match_->Update();
      return;
    case kHelp: return help_->Update();
    default: return;
  }
}

void ShogiApp::Draw() {
  table_frame::BeginFrame(true);
  switch (state_) {
    case kLoadingSave:
      backend_->DrawScreen();
      if (save_->IsDone()) {
        state_ = kTitleBuilt;
        request_ = kBuildTitle;
      }
      break;
    case kTitle: title_->Draw(); break;
    case kSetup: setup_->Draw(); break;
    case kMatch:
      match_->Draw();
      backend_->DrawScreen();
      break;
    case kHelp: help_->Draw(); break;
    default: break;
  }
  if (wait_ && wait_->Due()) wait_->Draw();
  table_frame::EndFrame();
  save_->Update();
  // The step is compared so that a match already at kLeave or beyond is not set back to it.
  if (match_ && save_->IsSuspendSaved() && match_->GetMatchStep() < MatchScene::kLeave) {
    save_->ClearSuspendSaved();
    match_->SetMatchStep(MatchScene::kLeave);
  }
  table_frame::WaitVblankAndSwap();
}

void ShogiApp::Results() {
  if (title_ && title_->GetStep() == ShogiScene::kDone) {
    const int item = title_->GetCursor();
    title_.reset();
    TitleChosen(item);
  }
  if (setup_ && setup_->Finished()) {
    // flow refers into setup_, so the scene is destroyed only after StartMatch has copied the
    // values.
    const SetupFlow& flow = setup_->Flow();
    if (flow.GetResult() == 3) {
      resumed_ = false;
      StartMatch(flow.Values());
    } else {
      state_ = kTitleBuilt;
      request_ = kBuildTitle;
    }
    setup_.reset();
  }
  if (match_ && match_->Finished()) {
    match_.reset();
    state_ = kTitleBuilt;
    request_ = kBuildTitle;
  }
  if (help_ && help_->GetStep() == ShogiScene::kDone) {
    help_.reset();
    state_ = kTitleBuilt;
    request_ = kBuildTitle;
  }
}

void ShogiApp::TitleChosen(int item) {
  switch (item) {
    case TitleScene::kNetwork:
      link_ = std::make_unique<ShogiLink>();
      wait_ = std::make_unique<WaitWindow>();
      state_ = kSetupBuilt;
      request_ = kBuildSetup;
      return;
    case TitleScene::kComputer:
      state_ = kSetupBuilt;
      request_ = kBuildSetup;
      return;
    case TitleScene::kContinue: {
      resumed_ = true;
      // Continuing skips the set-up: the options are read from this copy of the saved record,
      // which is kept until DropResumeRecord.
      resumeRecord_ = std::make_unique<ShogiRecord>(save_->CardRecord());
      MatchOptions options{};
      resumeRecord_->ReadOptions(options);
      StartMatch(options);
      return;
    }
    case TitleScene::kHelp:
      state_ = kHelpBuilt;
      request_ = kBuildHelp;
      return;
    default: return ReturnToLauncher();
  }
}

void ShogiApp::StartMatch(const MatchOptions& options) {
  // The options are copied because the match is built only in the next frame, when the set-up that
  // held them is gone.
  matchSetup_ = options;
  state_ = kMatchBuilt;
  request_ = kBuildMatch;
}

void ShogiApp::ReturnToLauncher() {
  running_ = false;
  table_frame::ReturnToLauncher();
}

int ShogiModuleMain(const uint8_t* packageStart, const uint8_t* packageEnd) {
  ModuleManager modules;
  if (!LoadPlatformModules(&modules)) sceKernelExitGame();
  Exit_cb exitCallback;
  SystemParam::SetLanguageMode(0, 0);
  auto app = std::make_unique<ShogiApp>(packageStart, packageEnd);
  table_frame::SetupDisplay(false);
  while (app->IsRunning()) app->Frame();
  // The application is destroyed before sceGuTerm, so its scenes and fonts go while the graphics
  // library is still up.
  app.reset();
  sceGuTerm();
  UnloadNetModules();
  return 0;
}

}  // namespace shogi
