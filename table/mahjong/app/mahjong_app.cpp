// The mahjong application object: start-up, the loading thread, the sound operations, the best
// score and the frame table.
#include "table/mahjong/app/mahjong_app.h"

#include <algorithm>
#include <string>

#include "platform/graphics/gu.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/system/ctrl.h"
#include "table/engine/draw/frame.h"
#include "table/engine/system/platform_modules.h"
#include "table/mahjong/app/scene_base.h"

// Runs the application as a state machine: Run calls Init, then Frame until it returns false.
// Frame acts on `state`, which scenes change to ask for the next step; it then deletes the old
// scene and builds the new one through LoadScene. During a build the object's own thread draws the
// loading picture, with `loading` as the flag between the two threads. The sound methods pass
// their requests to numbered players of one sound manager.
tg_App* gMahjongApp = nullptr;

// mahjong: "麻雀" and its detail text, Shift-JIS as the module keeps them.
const SaveIdentity kMahjongSave = {
    "-13", "\x96\x83\x90\x9D",
    "\x92\x86\x8D\x91\x82\xA9\x82\xE7\x93\x60\x97\x88\x82\xB5\x82\xBD\x81\x41\x8E\x76\x8D\x6C\x83\x51\x81\x5B\x83"
    "\x80\x82\xCC\x8D\xC5\x8D\x82\x95\xF4\x81\x42\x8F\xF3\x8B\xB5\x82\xC9\x89\x9E\x82\xB6\x82\xBD\x90\xED\x8F\x70"
    "\x82\xC6\x81\x41\x82\xB1\x82\xB1\x82\xBC\x82\xC6\x82\xA2\x82\xA4\x82\xC6\x82\xAB\x82\xCC\x93\x78\x8B\xB9\x82"
    "\xAA\x8B\x81\x82\xDF\x82\xE7\x82\xEA\x82\xE9\x81\x42\x8D\x82\x94\x7A\x93\x96\x82\xF0\x91\x5F\x82\xA6\x81\x49",
    "public/image/saveicon.png", "public/image/backgraund.png",
    {0x4D, 0x61, 0x6A, 0x79, 0x3B, 0xE4, 0x17, 0x8C, 0x52, 0xA9, 0x06, 0xDF, 0x71, 0x2C, 0xB8, 0x45}};

namespace {

constexpr SceUInt kLoadingSleep = 10000;  // microseconds between two loading frames and two polls
constexpr float kBgmFadeFactor = 0.96f;
const char* const kVoiceBanks[8] = {"char1_se.tnd", "char2_se.tnd", "char3_se.tnd", "char4_se.tnd",
                                    "char5_se.tnd", "char6_se.tnd", "char7_se.tnd", "char8_se.tnd"};

}  // namespace

// scenes_ is a reference, so the caller's MahjongScenes must outlive the application.
tg_App::tg_App(const MahjongScenes& scenes) : pad(0, 0), scenes_(scenes) { SetPriority(kPriority); }

// The resets after a finished Run find some pointers already empty, which is harmless for
// unique_ptr.
tg_App::~tg_App() {
  help_.reset();
  adhocPlay_.reset();
  adhoc.reset();
  // It was built on a pointer to the save data, so it goes before saveData_.
  saveHiScore.reset();
  saveData_.reset();
  single_.reset();
  config_.reset();
  title_.reset();
  nowLoading_.reset();
  fontLib_.reset();
  sound.reset();
  TerminateDelete();
}

void tg_App::Run() {
  Init();
  while (Frame()) {
  }
  sceGuTerm();
  nowLoading_.reset();
  fontLib_.reset();
  sound.reset();
  UnloadNetModules();
}

void tg_App::Init() {
  sceCtrlSetSamplingCycle(0);
  SystemParam::SetLanguageMode(0, 0);
  // Setup opens the package, which the save identity and the loading picture below read from.
  Setup();
  table_frame::SetupDisplay(false);
  saveData_ = std::make_unique<SaveData>();
  ApplySaveIdentity(saveData_.get(), kMahjongSave, package);
  saveHiScore = std::make_unique<SaveHiScore>(saveData_.get(), &highScore);
  nowLoading_ = std::make_unique<tg_Nowloading>();
  nowLoading_->Load(package);
}

void tg_App::Setup() {
  if (!LoadPlatformModules(&modules_)) sceKernelExitGame();
  package.Open(scenes_.packageStart, scenes_.packageEnd);
  sound = std::make_unique<SoundManager>(kSoundPlayers);
  fontLib_ = std::make_unique<FontLib>();
  // The same bank twice, so that two effects can overlap.
  for (int p : {kSePlayer, kSe2Player}) sound->GetPlayer(p)->LoadBank(package, "private/sound/se.tnd");
}

void tg_App::ThreadProc() {
  // `loading` is polled once per picture, so after LoadScene clears it the thread still finishes
  // the picture in hand.
  while (loading == 1) {
    table_frame::BeginFrame(true);
    nowLoading_->Draw();
    table_frame::EndFrame();
    table_frame::WaitVblankAndSwap();
    sceKernelDelayThreadCB(kLoadingSleep);
  }
}

namespace {

// An effect request on one player: 14 stops its playing request, 15 pauses or resumes it.
int PlayOn(SoundManager* sound, int player, int id) {
  if (!sound) return 0;
  SoundPlayer* p = sound->GetPlayer(player);
  // The two request numbers are taken out before Play, so effects 14 and 15 of a bank cannot be
  // started through here.
  if (id == tg_App::kStopRequest) return p->Stop();
  if (id == tg_App::kPauseRequest) return p->TogglePause();
  return p->Play(id, 0);
}

}  // namespace

int tg_App::PlaySE(int id) { return PlayOn(sound.get(), kSePlayer, id); }
int tg_App::PlaySound2(int id) { return PlayOn(sound.get(), kSe2Player, id); }
int tg_App::PlayBGM() { return sound ? sound->GetPlayer(kBgmPlayer)->Play(0, 0) : 0; }

bool tg_App::LoadBGM(const char* member) {
  return sound && sound->GetPlayer(kBgmPlayer)->LoadBank(package, member) > 0;
}

void tg_App::FadeBGM() {
  if (sound) sound->GetPlayer(kBgmPlayer)->Fade(0, kBgmFadeFactor);
}

int tg_App::PlaySeatVoice(int seat, int id) {
  // Seat 0 speaks on player 3 and seat 3 on player 6; the caller must pass a valid seat.
  return sound ? sound->GetPlayer(kVoicePlayer + seat)->Play(id, 0) : 0;
}

bool tg_App::LoadSeatVoice(int seat, int character) {
  // The character indexes kVoiceBanks. The value -1 of an unfilled seat gives false and loads
  // nothing.
  if (!sound || character < 0 || character > 7) return false;
  const std::string name = std::string("private/sound/") + kVoiceBanks[character];
  return sound->GetPlayer(kVoicePlayer + seat)->LoadBank(package, name.c_str()) > 0;
}

// A stored 12,000,000 is shown as 9,999,999 and -5 as 0; highScore itself keeps its value.
int tg_App::ShownHighScore() const { return std::clamp(highScore, 0, kMaxShownScore); }

// Both settings states share one slot. The loading and transition states have no scene and give
// null, so SceneFrame must be called for scene states only.
scene_base* tg_App::GetScene(int s) const {
  switch (s) {
    case kTitle: return title_.get();
    case kConfigSingle:
    case kConfigAdhoc: return config_.get();
    case kSingle: return single_.get();
    case kAdhocPlay: return adhocPlay_.get();
    case kHelp: return help_.get();
    default: return nullptr;
  }
}

void tg_App::LoadScene(std::unique_ptr<scene_base>& slot, scene_base* (*build)(tg_App*), int next) {
  // Must be 1 before Start, or ThreadProc could find 0 and end without drawing.
  loading = 1;
  Create();
  Start();
  // The old scene is deleted first; the next line alone would build the new one while the old
  // still held its memory.
  slot.reset();
  slot.reset(build(this));
  slot->Load();
  loading = 0;
  while (!IsFinished()) sceKernelDelayThreadCB(kLoadingSleep);
  // The wait above keeps the next scene frame from starting while the loading thread still draws.
  state = next;
}

void tg_App::GoToTitle() {
  LoadScene(title_, scenes_.newTitle, kTitle);
  platform::logf("mahjong title\n");
}

// ownEnd marks scenes that may end the display list themselves. They clear listOpen when they do,
// as tg_Config::RoomFrame does, and the list is not ended twice.
void tg_App::SceneFrame(scene_base* scene, bool ownEnd) {
  table_frame::BeginFrame(true);
  scene->Frame();
  // A scene that showed a system dialog has finished the list itself.
  if (!ownEnd || listOpen == 1) table_frame::EndFrame();
  table_frame::WaitVblankAndSwap();
}

bool tg_App::Frame() {
  if (quit) return false;
  listOpen = 1;
  switch (state) {
    case kBootLoad:
      table_frame::BootSaveStart(*saveHiScore);
      state = kBootWait;
      break;
    case kBootWait:
      if (table_frame::BootSaveFrame(*saveHiScore)) GoToTitle();
      break;
    case kGoSingle:
      title_.reset();
      // LoadScene takes a plain function of the application alone, so a lambda without captures
      // supplies the mode.
      LoadScene(config_, [](tg_App* app) { return app->scenes_.newConfig(app, 0); }, kConfigSingle);
      break;
    case kGoAdhoc:
      title_.reset();
      // The old manager is destroyed before the new one is constructed; the assignment alone would
      // do it the other way round.
      adhoc.reset();
      adhoc = std::make_unique<AdhocManager>();
      LoadScene(config_, [](tg_App* app) { return app->scenes_.newConfig(app, 1); }, kConfigAdhoc);
      break;
    case kGoHelp:
      title_.reset();
      LoadScene(help_, scenes_.newHelp, kHelp);
      break;
    case kTitle:
    case kConfigSingle:
    case kHelp: SceneFrame(GetScene(state), false); break;
    case kConfigAdhoc:
    case kSingle:
    case kAdhocPlay: SceneFrame(GetScene(state), true); break;
    case kStartSingle:
      config_.reset();
      LoadScene(single_, scenes_.newSingle, kSingle);
      break;
    case kStartAdhoc:
      // The ad-hoc manager is left alive here, so that the play scene can go on with it.
      config_.reset();
      if (scenes_.newAdhocPlay) {
        LoadScene(adhocPlay_, scenes_.newAdhocPlay, kAdhocPlay);
      } else {
        adhoc.reset();
        GoToTitle();
      }
      break;
    case kConfigCancelled:
      // The scene's matching object was built on the ad-hoc manager, so the scene goes first.
      config_.reset();
      adhoc.reset();
      GoToTitle();
      break;
    case kGameEnded:
      // Single and ad-hoc games both end here; the slot that was not in use is already empty.
      single_.reset();
      adhocPlay_.reset();
      adhoc.reset();
      GoToTitle();
      break;
    case kHelpEnded:
      help_.reset();
      GoToTitle();
      break;
    case kToLauncher:
      table_frame::EmptyFrame(true);
      table_frame::ReturnToLauncher();
      quit = 1;
      break;
    // A state number without a case, such as 2 or 3, still gives a complete frame.
    default: table_frame::EmptyFrame(true); break;
  }
  if (sound) {
    sound->Update();
    if (quit) sound->StopAll();
  }
  return !quit;
}

int MahjongModuleMain(const MahjongScenes& scenes) {
  // Installed before the application exists, hence the null test. It just sets `quit`; Run does
  // the shut-down once Frame returns false.
  Exit_cb exitCallback([] {
    if (gMahjongApp) gMahjongApp->RequestQuit();
  });
  gMahjongApp = new tg_App(scenes);
  gMahjongApp->Run();
  delete gMahjongApp;
  gMahjongApp = nullptr;
  return 0;
}
