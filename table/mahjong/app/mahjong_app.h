// The mahjong application object: a thread object whose own thread draws the loading picture while
// the main thread builds a scene. It owns the platform modules, the package, the eight sound
// players, the font library, the save data with the boot save scene, the pad, the scenes and (from
// the choice of ad-hoc play to the return to the title) the ad-hoc manager, and runs the frame
// table of the nineteen application states.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/app/callbacks.h"
#include "table/engine/app/j_thread.h"
#include "table/engine/io/package.h"
#include "table/engine/net/adhoc_manager.h"
#include "table/engine/save/save_data.h"
#include "table/engine/save/save_hi_score.h"
#include "table/engine/save/save_identity.h"
#include "table/engine/screens/msg_dialog.h"
#include "table/engine/screens/nowloading.h"
#include "table/engine/sound/sound_manager.h"
#include "table/engine/system/module_manager.h"
#include "table/engine/system/pad.h"
#include "table/engine/text/text_sprite.h"

class scene_base;

extern const SaveIdentity kMahjongSave;

// What the module gives the application: its package image and the scene factories, so that a
// test can run the frame table over scenes of its own.
struct MahjongScenes {
  const uint8_t* packageStart;
  const uint8_t* packageEnd;
  scene_base* (*newTitle)(class tg_App* app);
  scene_base* (*newHelp)(tg_App* app);
  scene_base* (*newConfig)(tg_App* app, int mode);  // mode 0 single play, 1 ad-hoc
  scene_base* (*newSingle)(tg_App* app);
  scene_base* (*newAdhocPlay)(tg_App* app);  // null: no ad-hoc table yet
};

class tg_App : public J_Thread {
 public:
  static constexpr int kPriority = 64;
  static constexpr int kSoundPlayers = 8;
  static constexpr int kBgmPlayer = 0, kSePlayer = 1, kSe2Player = 2, kVoicePlayer = 3;
  static constexpr int kStopRequest = 14, kPauseRequest = 15;
  static constexpr int kMaxShownScore = 9999999;
  enum State {
    kBootLoad = 0, kBootWait = 1, kTitle = 4, kGoSingle = 5, kGoAdhoc = 6, kGoHelp = 7, kConfigSingle = 8,
    kConfigAdhoc = 9, kStartSingle = 10, kStartAdhoc = 11, kConfigCancelled = 12, kSingle = 13, kAdhocPlay = 14,
    kGameEnded = 15, kHelp = 16, kHelpEnded = 17, kToLauncher = 18
  };

  explicit tg_App(const MahjongScenes& scenes);
  ~tg_App() override;

  // The loading-picture loop of the object's own thread.
  void ThreadProc() override;

  // Init, the frames until one returns false, the shut-down.
  void Run();
  void Init();
  void Setup();
  // One frame: false once a quit was requested.
  bool Frame();
  void RequestQuit() { quit = 1; }

  // Sound operations; none does anything without a sound manager.
  int PlaySE(int id);
  int PlaySound2(int id);
  int PlayBGM();
  bool LoadBGM(const char* member);
  void FadeBGM();
  int PlaySeatVoice(int seat, int id);
  bool LoadSeatVoice(int seat, int character);

  Package& GetPackage() { return package; }
  SoundManager* GetSoundManager() { return sound.get(); }
  AdhocManager* GetAdhocManager() { return adhoc.get(); }
  scene_base* GetScene(int state) const;
  // The best score as the title shows it: 0 to 9,999,999 whatever a damaged save held.
  int ShownHighScore() const;
  SaveHiScore* GetSaveHiScore() { return saveHiScore.get(); }

  Pad pad;
  uint8_t rules[4] = {};
  uint8_t highScoreOn = 0;
  int32_t seatCharacter[4] = {-1, -1, -1, -1};
  uint8_t member[4] = {};
  char memberName[4][14] = {};
  int8_t ownSeat = 0;
  uint8_t syncBlock[4][96] = {};
  int32_t highScore = 0;  // points
  volatile uint8_t listOpen = 0;
  volatile uint8_t loading = 0;
  uint8_t quit = 0;
  int32_t state = kBootLoad;

 private:
  // Builds a scene on this thread while the object's thread draws the loading picture.
  void LoadScene(std::unique_ptr<scene_base>& slot, scene_base* (*build)(tg_App*), int next);
  void LoadScene(std::unique_ptr<scene_base>& slot, scene_base* scene, int next);
  void GoToTitle();
  void SceneFrame(scene_base* scene, bool ownEnd);

  const MahjongScenes& scenes_;
  ModuleManager modules_;
  Package package;
  std::unique_ptr<tg_Nowloading> nowLoading_;
  std::unique_ptr<SaveData> saveData_;
  std::unique_ptr<SaveHiScore> saveHiScore;
  std::unique_ptr<scene_base> title_, help_, config_, single_, adhocPlay_;
  std::unique_ptr<SoundManager> sound;
  std::unique_ptr<FontLib> fontLib_;
  SystemParam systemParam_;
  std::unique_ptr<AdhocManager> adhoc;
};

// The running application (null before its construction and after its deletion).
extern tg_App* gMahjongApp;

// The module thread: the exit callback, the application run to its end; 0.
int MahjongModuleMain(const MahjongScenes& scenes);
