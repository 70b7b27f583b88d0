// The application object of the daifugo and reversi modules (a plain object): it owns the package,
// the font library, the sound manager, the save data with the boot save scene, and the scene
// objects, and switches scenes once per frame. The scenes draw their own frames.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/app/callbacks.h"
#include "table/engine/app/table_scene.h"
#include "table/engine/io/package.h"
#include "table/engine/net/adhoc_manager.h"
#include "table/engine/save/save_data.h"
#include "table/engine/save/save_hi_score.h"
#include "table/engine/save/save_identity.h"
#include "table/engine/screens/nowloading.h"
#include "table/engine/sound/sound_manager.h"
#include "table/engine/text/text_sprite.h"

class App;

// What a game gives the application: its package image, its save identity and its scenes.
struct CardGameScenes {
  const uint8_t* packageStart;
  const uint8_t* packageEnd;
  const SaveIdentity* save;
  TableScene* (*newTitle)(App* app);
  TableScene* (*newHelp)(App* app);
  TableScene* (*newConfig)(App* app, int mode);  // mode 0 single player, 1 network
  TableScene* (*newPlay)(App* app);
  // Copies the configuration scene's settings block (at most kSettingsBytes) into the buffer.
  void (*copyRuleSettings)(void* buffer, TableScene* config);
  // The game's own states beyond the frame table: 1 when it ran the state. Null: none.
  int (*extraState)(App* app, int state);
  // The suspend hook: passes input 1 to the play scene. Null: nothing.
  void (*onSuspend)(TableScene* play);
  // The module's power callback, built at start-up. Null: none.
  PowerCallback* (*newPowerCallback)();
  // The first scene state (0: the boot save load).
  int firstState;
};

class App {
 public:
  static constexpr int kMaxScore = 99999;
  static constexpr int kSettingsBytes = 68;
  static constexpr int kEntryBytes = 16;
  // Scene states of the frame table.
  enum State {
    kGoTitle = 1, kTitle = 2, kGoHelp = 3, kHelp = 4, kHelpEnded = 5, kGoSingle = 6, kGoNetwork = 7,
    kConfigSingle = 8, kConfigNetwork = 9, kStartSingle = 10, kStartNetwork = 11, kConfigCancelled = 12,
    kPlay = 13, kPlayEnded = 14, kToLauncher = 15, kBootLoad = 16, kBootWait = 17
  };

  explicit App(const CardGameScenes& scenes);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // One frame: 0 once the hand-over to the launcher has returned, else 1.
  int Frame();

  static void BeginFrame(bool clear);
  static void EndFrame();
  static void WaitVblankAndSwap();

  Package& GetPackage() { return package_; }
  SoundManager* GetSoundManager() { return soundManager_.get(); }
  SoundPlayer* GetSoundPlayer(int index) { return soundManager_->GetPlayer(index); }
  uint8_t* GetSettings() { return settings_; }
  SaveData* GetSaveData() { return saveData_.get(); }
  SaveHiScore* GetSaveHiScore() { return bootScene_.get(); }
  int GetMode() const { return mode_; }
  AdhocManager* GetAdhocManager() { return adhoc_.get(); }
  TableScene* GetPlayScene() { return play_.get(); }
  uint8_t* GetEntry(int i) { return players_[i]; }
  void SetEntry(int i, const void* record);
  void SetState(int state) { sceneState_ = state; }
  int GetState() const { return sceneState_; }

  // totalScore, kept within 0..99999.
  int GetScore() const;
  void SetScore(int score);
  // An automatic load of the save data: 1 when the dialog started.
  int StartLoad();
  // totalScore as the 4-byte record, saved automatically: 1 when the dialog started.
  int StartSave();
  int GetSaveStatus() const { return saveData_->GetStatus(); }
  int UpdateSaveData() { return saveData_->Update(1); }
  void OnStart() {}
  // The power callback's suspend hook.
  void OnSuspend();

 private:
  // Builds a scene under the loading screen, then moves to `next`.
  template <typename Build>
  void Load(Build build, int next);
  void GoToTitle();

  const CardGameScenes& scenes_;
  int sceneState_ = kBootLoad;
  int32_t totalScore_ = 0;
  int mode_ = 0;
  std::unique_ptr<TableScene> title_, play_, config_, help_;
  std::unique_ptr<FontLib> fontLib_;
  std::unique_ptr<SoundManager> soundManager_;
  std::unique_ptr<LoadingScreen> loadingScreen_;
  std::unique_ptr<SaveData> saveData_;
  std::unique_ptr<SaveHiScore> bootScene_;
  Package package_;
  std::unique_ptr<AdhocManager> adhoc_;
  uint8_t settings_[kSettingsBytes] = {};
  uint8_t players_[4][kEntryBytes] = {};
};

// The running application (null before its construction and after its deletion).
extern App* gApplication;

// The module's main function: the platform modules, the exit (and power) callback, the language
// and the display, then the application's frames until the hand-over; 0.
int CardGameMain(const CardGameScenes& scenes);

// The reversi power callback: suspending passes input 1 to the play scene.
class ReversiPowerCallback : public PowerCallback {
 public:
  void OnSuspend(int flags) override;
};
