// The koi-koi application object: start-up, shut-down, the loading thread and the frame table.
#include "table/engine/app/koikoi_app.h"

#include "platform/graphics/gu.h"
#include "platform/kernel/kernel.h"
#include "platform/system/ctrl.h"
#include "table/engine/app/callbacks.h"
#include "table/engine/draw/frame.h"
#include "table/engine/save/save_identity.h"
#include "table/engine/screens/title.h"
#include "table/engine/system/platform_modules.h"

App* gApplication = nullptr;

namespace {

constexpr SceUInt kLoadingSleep = 10000;  // microseconds between two loading frames and two polls

}  // namespace

// The factory record is kept by reference and must outlive the application. The priority has to be
// set before the first Load, whose Create reads it.
App::App(const KoikoiScenes& scenes) : scenes_(scenes), pad_(0, 0) { SetPriority(kPriority); }

App::~App() {
  title_.reset();
  info_.reset();
  config_.reset();
  singleMatch_.reset();
  netMatch_.reset();
  soundManager_.reset();
  fontLib_.reset();
  bootScene_.reset();
  saveData_.reset();
  adhoc_.reset();
  // Ends the loading thread while this class's ThreadProc and the loading picture still exist; the
  // base destructor would come too late.
  TerminateDelete();
}

void App::Run() {
  Init();
  while (Frame()) {
  }
  Term();
}

void App::Init() {
  sceCtrlSetSamplingCycle(0);
  SystemParam::SetLanguageMode(0, 0);
  for (int b : {Pad::kUp, Pad::kDown, Pad::kLeft, Pad::kRight}) {
    pad_[b].SetRepeatDelay(15);
    pad_[b].SetRepeatInterval(3);
  }
  Setup();
  table_frame::SetupDisplay(false);
}

void App::Setup() {
  if (!LoadPlatformModules(&modules_)) sceKernelExitGame();
  // The package is opened first because the effects bank, the save identity and the loading
  // picture are all taken from it.
  package_.Open(scenes_.packageStart, scenes_.packageEnd);
  soundManager_ = std::make_unique<SoundManager>(8);
  fontLib_ = std::make_unique<FontLib>();
  soundManager_->GetPlayer(1)->LoadBank(package_, "private/sound/se.tnd");
  saveData_ = std::make_unique<SaveData>();
  ApplySaveIdentity(saveData_.get(), kKoikoiSave, package_);
  bootScene_ = std::make_unique<SaveHiScore>(saveData_.get(), &totalScore_);
  nowLoading_.Load(package_);
}

void App::Term() {
  sceGuTerm();
  UnloadNetModules();
  soundManager_.reset();
  fontLib_.reset();
  title_.reset();
  config_.reset();
  singleMatch_.reset();
  netMatch_.reset();
  adhoc_.reset();
  // The boot scene was built on the save data's raw pointer, so it goes before the save data.
  bootScene_.reset();
  saveData_.reset();
}

int App::PlaySe(int request) { return soundManager_ ? soundManager_->GetPlayer(1)->Play(request, 0) : 0; }

void App::BeginFrame(bool clear) { table_frame::BeginFrame(clear); }
void App::EndFrame() { table_frame::EndFrame(); }
void App::VblankSwap() { table_frame::WaitVblankAndSwap(); }

void App::ThreadProc() {
  while (loading_ == 1) {
    BeginFrame(true);
    nowLoading_.Draw();
    EndFrame();
    VblankSwap();
    // Tested again after the swap, so that a build finished meanwhile does not cost another 10 ms
    // sleep.
    if (loading_ == 1) sceKernelDelayThreadCB(kLoadingSleep);
  }
}

template <typename Build>
void App::Load(Build build, int next) {
  // Raised before the start, or the thread would find 0 and return without drawing.
  loading_ = 1;
  Create();
  Start();
  build();
  // Ends the picture loop after its current frame. The wait that follows keeps the two threads
  // from drawing at the same time, and the next state is written last, replacing any state set
  // during the build.
  loading_ = 0;
  while (!IsFinished()) sceKernelDelayThreadCB(kLoadingSleep);
  sceneState_ = next;
}

void App::GoToTitle() {
  Load(
      [this] {
        title_ = std::make_unique<Title>(this);
        title_->Load();
      },
      kTitle);
}

void App::SceneFrame(TableScene* scene) {
  BeginFrame(true);
  scene->Update();
  EndFrame();
  VblankSwap();
}

void App::SceneFrameOwnEnd(TableScene* scene) {
  BeginFrame(true);
  scene->Update();
  // A scene that has already closed its display list clears the flag through SetListOpen, and the
  // list is then not ended a second time; the swap happens either way.
  if (listOpen_ == 1) EndFrame();
  VblankSwap();
}

int App::Frame() {
  // Set again for every frame, so a scene that closed its list last time starts with it open.
  // Scenes only write the next state during Update; the object is deleted by a later call, never
  // inside its own Update.
  listOpen_ = 1;
  switch (sceneState_) {
    case kBootLoad:
      table_frame::BootSaveStart(*bootScene_);
      sceneState_ = kBootWait;
      break;
    case kBootWait:
      if (table_frame::BootSaveFrame(*bootScene_)) sceneState_ = scenes_.newLogo ? kGoLogo : kGoTitle;
      break;
    case kGoTitle: GoToTitle(); break;
    case kGoLogo:
      // The logo is built directly on this thread without the loading picture, so the next state
      // is set by hand.
      logo_.reset(scenes_.newLogo(this));
      logo_->Load();
      sceneState_ = kLogo;
      break;
    case kLogo: SceneFrame(logo_.get()); break;
    case kLogoEnded:
      logo_.reset();
      GoToTitle();
      break;
    case kTitle: SceneFrame(title_.get()); break;
    case kGoSingle:
      // The old scene is freed before the next is built, so the two are not in memory together.
      title_.reset();
      Load(
          [this] {
            config_.reset(scenes_.newConfig(this, 0));
            config_->Load();
          },
          kConfigSingle);
      break;
    case kGoNetwork:
      title_.reset();
      Load(
          [this] {
            // Emptied first because plain assignment would construct the new manager while the old
            // one still existed. It is made before the configuration scene, which can then reach
            // it through the application, and it stays for the match.
            adhoc_.reset();
            adhoc_ = std::make_unique<AdhocManager>();
            config_.reset(scenes_.newConfig(this, 1));
            config_->Load();
          },
          kConfigNetwork);
      break;
    case kGoInfo:
      title_.reset();
      Load(
          [this] {
            info_.reset();
            info_ = std::make_unique<gameInfo>(this);
          },
          kInfo);
      break;
    case kInfo: SceneFrame(info_.get()); break;
    case kInfoEnded:
      info_.reset();
      GoToTitle();
      break;
    case kConfigSingle:
    case kConfigNetwork: SceneFrameOwnEnd(config_.get()); break;
    case kStartSingle:
      config_.reset();
      Load(
          [this] {
            singleMatch_.reset(scenes_.newSingleMatch(this));
            singleMatch_->Load();
          },
          kSingleMatch);
      break;
    case kSingleMatch: SceneFrameOwnEnd(singleMatch_.get()); break;
    case kStartNetwork:
      config_.reset();
      Load(
          [this] {
            netMatch_.reset(scenes_.newNetMatch(this));
            netMatch_->Load();
          },
          kNetMatch);
      break;
    case kNetMatch: SceneFrameOwnEnd(netMatch_.get()); break;
    case kConfigCancelled:
      config_.reset();
      GoToTitle();
      break;
    case kMatchEnded:
      // Serves both kinds of match: resetting the pointer that is empty does nothing. The network
      // match goes before the manager it ran on.
      singleMatch_.reset();
      netMatch_.reset();
      adhoc_.reset();
      GoToTitle();
      break;
    case kToLauncher:
      table_frame::EmptyFrame(true);
      table_frame::ReturnToLauncher();
      // Leaves before the sound update and ends the loop in Run, which goes on to Term.
      return 0;
    default: break;
  }
  // Reached in every state but the hand-over. A Load in the switch delays it until the scene is
  // complete.
  soundManager_->Update();
  return 1;
}

int KoikoiMain(const KoikoiScenes& scenes) {
  // Registered before the application exists, hence the null test inside.
  Exit_cb exitCallback([] {
    if (gApplication) gApplication->OnExitRequest();
  });
  gApplication = new App(scenes);
  gApplication->Run();
  delete gApplication;
  gApplication = nullptr;
  return 0;
}
