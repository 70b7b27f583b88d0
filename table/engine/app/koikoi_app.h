// The koi-koi application object: a thread object whose own thread draws the loading picture while
// the main thread builds a scene. It owns the platform modules, the package, the sound manager with
// the effects bank, the font library, the save data with the boot save scene, the pad and the scene
// objects, and switches scenes once per frame.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/app/j_thread.h"
#include "table/engine/app/table_scene.h"
#include "table/engine/io/package.h"
#include "table/engine/net/adhoc_manager.h"
#include "table/engine/save/save_data.h"
#include "table/engine/save/save_hi_score.h"
#include "table/engine/screens/msg_dialog.h"
#include "table/engine/screens/nowloading.h"
#include "table/engine/sound/sound_manager.h"
#include "table/engine/system/module_manager.h"
#include "table/engine/system/pad.h"
#include "table/engine/text/text_sprite.h"

class App;
class Title;
class gameInfo;

// What the koi-koi game gives the application: its package image and its own scenes.
struct KoikoiScenes {
  const uint8_t* packageStart;
  const uint8_t* packageEnd;
  TableScene* (*newConfig)(App* app, int mode);  // mode 0 against the computer, 1 network
  TableScene* (*newSingleMatch)(App* app);
  // The network match; its Update is the per-frame entry.
  TableScene* (*newNetMatch)(App* app);
  // Optional: the logo shown between the boot save and the title (states 3 to 5).
  TableScene* (*newLogo)(App* app) = nullptr;
};

class App : public J_Thread {
 public:
  static constexpr int kPriority = 64;
  static constexpr int kSettingsBytes = 68;
  // Scene states of the frame table.
  enum State {
    kBootLoad = 0, kBootWait = 1, kGoTitle = 2, kGoLogo = 3, kLogo = 4, kLogoEnded = 5, kTitle = 6, kGoSingle = 7, kGoNetwork = 8, kGoInfo = 9, kInfo = 10,
    kInfoEnded = 11, kConfigSingle = 12, kStartSingle = 13, kSingleMatch = 14, kConfigNetwork = 15,
    kStartNetwork = 16, kNetMatch = 17, kConfigCancelled = 18, kMatchEnded = 19, kToLauncher = 20
  };

  explicit App(const KoikoiScenes& scenes);
  ~App() override;

  // The loading-picture loop of the object's own thread.
  void ThreadProc() override;

  // Init, the frames until the hand-over, Term.
  void Run();
  void Init();
  void Setup();
  void Term();
  // One frame: 0 once the hand-over to the launcher has returned, else 1.
  int Frame();

  void BeginFrame(bool clear);
  void EndFrame();

  // Plays a request of the effects bank (player 1): 0 without a sound manager.
  int PlaySe(int request);
  void SetState(int state) { sceneState_ = state; }
  int GetState() const { return sceneState_; }
  void OnExitRequest() {}

  Package& GetPackage() { return package_; }
  SoundManager* GetSoundManager() { return soundManager_.get(); }
  Pad& GetPad() { return pad_; }
  SaveData* GetSaveData() { return saveData_.get(); }
  SaveHiScore* GetSaveHiScore() { return bootScene_.get(); }
  AdhocManager* GetAdhocManager() { return adhoc_.get(); }
  int32_t GetTotalScore() const { return totalScore_; }
  void SetTotalScore(int32_t score) { totalScore_ = score; }
  uint8_t* GetSettings() { return gameSettings_; }
  void SetListOpen(uint8_t open) { listOpen_ = open; }
  uint8_t GetListOpen() const { return listOpen_; }
  const tg_Nowloading& GetNowLoading() const { return nowLoading_; }
  Title* GetTitle() { return title_.get(); }
  gameInfo* GetInfo() { return info_.get(); }

  // A network match's settings word and seating, written by the configuration scene and the lobby.
  int32_t netRuleWord = 0;
  uint8_t netSeat[2] = {};   // character of each seat
  char netName[2][14] = {};  // the players' names
  uint8_t netOwnIndex = 0;   // this console's seat

 private:
  // Builds a scene on this thread while the object's thread draws the loading picture.
  template <typename Build>
  void Load(Build build, int next);
  void GoToTitle();
  void SceneFrame(TableScene* scene);
  void SceneFrameOwnEnd(TableScene* scene);
  void VblankSwap();

  const KoikoiScenes& scenes_;
  ModuleManager modules_;
  std::unique_ptr<SoundManager> soundManager_;
  std::unique_ptr<FontLib> fontLib_;
  std::unique_ptr<SaveData> saveData_;
  Package package_;
  SystemParam systemParam_;
  Pad pad_;
  int32_t totalScore_ = 0;
  volatile uint8_t listOpen_ = 0;
  volatile uint8_t loading_ = 0;
  int sceneState_ = kBootLoad;
  std::unique_ptr<SaveHiScore> bootScene_;
  tg_Nowloading nowLoading_;
  std::unique_ptr<Title> title_;
  std::unique_ptr<gameInfo> info_;
  std::unique_ptr<TableScene> logo_, config_, singleMatch_, netMatch_;
  uint8_t gameSettings_[kSettingsBytes] = {};
  std::unique_ptr<AdhocManager> adhoc_;
};

// The running application (null before its construction and after its deletion).
extern App* gApplication;

// The module's main function: the exit callback, the application run to its end; 0.
int KoikoiMain(const KoikoiScenes& scenes);
