// The daifugo and reversi application object and its frame table.
#include "table/engine/app/app.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/gu.h"
#include "platform/system/ctrl.h"
#include "table/engine/draw/frame.h"
#include "table/engine/system/module_manager.h"
#include "table/engine/system/platform_modules.h"

// Runs a table game as a state machine: CardGameMain sets up the platform, then calls Frame until
// it returns 0. A state either updates its scene or is a one-pass change that frees the old scene,
// builds the next under the loading screen and stores the state that updates it. SetState only
// stores a number, so a change asked for during Update waits for the next Frame and no scene is
// freed inside its own Update.
App* gApplication = nullptr;

// Keeps a reference to scenes, which must outlive the application. The package opens first because
// the sound bank and the save identity are read from it.
App::App(const CardGameScenes& scenes) : scenes_(scenes) {
  package_.Open(scenes.packageStart, scenes.packageEnd);
  fontLib_ = std::make_unique<FontLib>();
  soundManager_ = std::make_unique<SoundManager>(2);
  soundManager_->GetPlayer(1)->LoadBank(package_, "sound/se.tnd");
  saveData_ = std::make_unique<SaveData>();
  ApplySaveIdentity(saveData_.get(), *scenes.save, package_);
  bootScene_ = std::make_unique<SaveHiScore>(saveData_.get(), &totalScore_);
  sceneState_ = scenes.firstState ? scenes.firstState : kBootLoad;
}

// The boot scene goes before the save data it points to, and package_, a member, is destroyed only
// after this body.
App::~App() {
  bootScene_.reset();
  saveData_.reset();
  title_.reset();
  help_.reset();
  config_.reset();
  play_.reset();
  loadingScreen_.reset();
  soundManager_.reset();
  fontLib_.reset();
  adhoc_.reset();
}

void App::BeginFrame(bool clear) { table_frame::BeginFrame(clear); }
void App::EndFrame() { table_frame::EndFrame(); }
void App::WaitVblankAndSwap() { table_frame::WaitVblankAndSwap(); }

void App::SetEntry(int i, const void* record) { std::memcpy(players_[i], record, kEntryBytes); }

// Clamped on reading too, because bootScene_ was given the address of totalScore_ and can bypass
// SetScore: 123456 reads as 99999, -5 as 0.
int App::GetScore() const { return std::clamp<int32_t>(totalScore_, 0, kMaxScore); }
void App::SetScore(int score) { totalScore_ = std::clamp(score, 0, kMaxScore); }

int App::StartLoad() { return saveData_->StartAutoLoad(); }

int App::StartSave() {
  const uint32_t v = static_cast<uint32_t>(totalScore_);
  // Low byte first: 99999 is 0x1869F and becomes 9F 86 01 00.
  const uint8_t record[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  saveData_->SetData(record, sizeof record);
  return saveData_->StartAutoSave();
}

void App::OnSuspend() {
  if (play_ && scenes_.onSuspend) scenes_.onSuspend(play_.get());
}

template <typename Build>
void App::Load(Build build, int next) {
  loadingScreen_ = std::make_unique<LoadingScreen>(package_);
  loadingScreen_->Start();
  build();
  loadingScreen_->SetRunning(0);
  loadingScreen_.reset();
  // Set last, so a state set while build runs is overwritten.
  sceneState_ = next;
}

void App::GoToTitle() {
  Load([this] { title_.reset(scenes_.newTitle(this)); }, kTitle);
}

int App::Frame() {
  switch (sceneState_) {
    case kBootLoad:
      table_frame::BootSaveStart(*bootScene_);
      sceneState_ = kBootWait;
      break;
    case kBootWait:
      if (table_frame::BootSaveFrame(*bootScene_)) sceneState_ = kGoTitle;
      break;
    case kGoTitle: GoToTitle(); break;
    case kTitle: title_->Update(); break;
    case kGoHelp:
      title_.reset();
      adhoc_.reset();
      Load([this] { help_.reset(scenes_.newHelp(this)); }, kHelp);
      break;
    case kHelp: help_->Update(); break;
    case kHelpEnded:
      help_.reset();
      GoToTitle();
      break;
    case kGoSingle:
      title_.reset();
      Load([this] { config_.reset(scenes_.newConfig(this, 0)); }, kConfigSingle);
      break;
    case kGoNetwork:
      title_.reset();
      // Freed first, as the assignment alone would construct the new object while the old one
      // still lives.
      adhoc_.reset();
      adhoc_ = std::make_unique<AdhocManager>();
      Load([this] { config_.reset(scenes_.newConfig(this, 1)); }, kConfigNetwork);
      break;
    case kConfigSingle:
    case kConfigNetwork: config_->Update(); break;
    case kStartSingle:
    case kStartNetwork:
      // Must come before the reset, which frees the scene the settings are copied from.
      scenes_.copyRuleSettings(settings_, config_.get());
      config_.reset();
      Load([this] { play_.reset(scenes_.newPlay(this)); }, kPlay);
      break;
    case kConfigCancelled:
      config_.reset();
      GoToTitle();
      break;
    case kPlay: play_->Update(); break;
    case kPlayEnded:
      play_.reset();
      adhoc_.reset();
      GoToTitle();
      break;
    case kToLauncher:
      table_frame::EmptyFrame(false);
      table_frame::ReturnToLauncher();
      return 0;
    default:
      if (scenes_.extraState && scenes_.extraState(this, sceneState_)) break;
      table_frame::EmptyFrame(false);
      break;
  }
  return 1;
}

void ReversiPowerCallback::OnSuspend(int) {
  // The power callback is registered before the application exists and outlives it in
  // CardGameMain, so the pointer can be null here.
  if (gApplication) gApplication->OnSuspend();
}

int CardGameMain(const CardGameScenes& scenes) {
  sceCtrlSetSamplingCycle(0);
  ModuleManager modules;
  if (!LoadPlatformModules(&modules)) return 0;
  std::unique_ptr<PowerCallback> power(scenes.newPowerCallback ? scenes.newPowerCallback() : nullptr);
  auto exitCallback = std::make_unique<Exit_cb>();
  SystemParam::SetLanguageMode(0, 0);
  table_frame::SetupDisplay(true);
  gApplication = new App(scenes);
  while (gApplication->Frame()) {
  }
  delete gApplication;
  gApplication = nullptr;
  sceGuTerm();
  exitCallback.reset();
  UnloadNetModules();
  return 0;
}
