// The cube puzzle's entry: the start-up, the title / game / result cycle, and the way out to the
// launcher or the online viewer.
#include <cmath>
#include <cstring>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/cubist/app/cubist_app.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_display.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/modes/cubist_attack.h"
#include "games/cubist/modes/cubist_options.h"
#include "games/cubist/modes/cubist_pause.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/net/cubist_versus.h"
#include "games/cubist/save/cubist_save.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"
#include "games/cubist/view/cubist_v3d_files.h"
#include "platform/io/loadexec.h"
#include "platform/kernel/log.h"
#include "platform/system/utility.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

const char kDataDir[] = "disc0:/PSP_GAME/USRDIR/cubist/data/";
const char kCommonDir[] = "disc0:/PSP_GAME/USRDIR/data/";
const char kViewerPath[] = "disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx";
const char kOwnPath[] = "disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx";
const char kDefaultName[] = "\x96\xbc\x96\xb3\x82\xb5";  // "名無し" in Shift-JIS

// Leave unloads by these names, so an archive that CubistStartUp loads outside the character list
// has to be named here too.
const char* const kArchives[] = {"cubist_menu.arc", "cubist_2d.arc",  "cubist_main.arc",
                                 "cubist_f_all.arc", "cubist_se.arc", "cubist_quest.arc"};
using cubist::kCharacterArchives;

vlib::graphics::v3dText* Text() { return vlibTextGetDefault(); }

// The player's name from the system nickname, cut to 20 bytes (or 18 and an ellipsis).
void ReadPlayerName() {
  char nickname[128] = {};
  char converted[kVlibNicknameBytes] = {};
  // A non-zero return means the nickname could not be read, and the default name stands in for it.
  if (sceUtilityGetSystemParamString(SCE_SYSTEMPARAM_ID_STRING_NICKNAME, nickname, sizeof nickname) != 0) {
    std::strcpy(playerName, kDefaultName);
    return;
  }
  vlibConvertNickname(nickname, converted);
  // The forced zero at the end bounds the strlen and the cuts that follow, whatever the conversion
  // wrote.
  converted[sizeof converted - 1] = 0;
  if (std::strlen(converted) < 21) {
    CubistTruncateName(converted, 20);
  } else {
    // The text held at least 21 bytes, so the cut leaves room for the two-byte ellipsis: 18 + 2 =
    // 20. If a two-byte character would cross byte 18, the cut falls at 17 and the name has 19
    // bytes.
    CubistTruncateName(converted, 18);
    std::strcat(converted, "\x81\x63");  // "…"
  }
  // Twenty bytes are copied whatever the length, so playerName must hold 21 with the closing zero.
  // A shorter name ends at its own zero.
  std::memcpy(playerName, converted, 20);
  playerName[20] = 0;
  if (!playerName[0]) std::strcpy(playerName, kDefaultName);
}

void Steps(int n) {
  for (int i = 0; i < n; ++i) cubist_v3d_frame();
}

// Loads the character voices of the chosen character and parks the camera for a game.
void SetUpMode() {
  gameResult = 0;
  startStage = saveRecord.stageChoice;
  title_player_se_init();
  cubist_v3d_set_camera_mode(108);
  // The menu's number is not the play mode: choice 0 plays mode 1 (100ATTACK) and choice 1 plays
  // mode 0 (stage mode). The other choices are a net game or, without a link, play mode 2.
  const int mode = chosenMode();
  gApp->startFlag = 1;
  gApp->localPlayer = 0;
  if (mode == 0) {
    gApp->playMode = 1;
    resultScreen = 0;
  } else if (mode == 1) {
    gApp->playMode = 0;
    resultScreen = 10;
  } else if (netPlay == 1) {
    // A net game leaves here, so its players are not set up by the single cubist_v3d_player_new
    // call at the end.
    CubistVersusSetUp();
    return;
  } else {
    resultScreen = 20;
    playerCount = 1;
    gApp->playMode = 2;
    gApp->commonQuestionDone = 1;
    stageOverride = -5;
    // Replaces the stage taken from stageChoice above; a cpuStage of 0 starts stage 9.
    startStage = saveRecord.cpuStage + 9;
    finishWait = 0;
    std::memset(playerFinished, 0, sizeof playerFinished);
    // CubistGameFrame ends play mode 2 once the sum of these words reaches playerCount - 1, which
    // is 0 for one player. Starting at -1 keeps the sum below that; a 0 here would end the game
    // after 60 frames.
    playerFinished[0] = -1;
    cubist_v3d_set_player_slots(0, 1);
  }
  cubist_v3d_player_new(0, saveRecord.characterIndex);
}

// The game's speed and key type; the saved words come back after the game.
// A replay requested by the stage grid (demoMode 11) starts with the stage's first frame; its
// recorded pad was made with key type 0 and speed 0, whatever the player's own settings are.
void SetKeysAndSpeed() {
  const bool replay = demoMode == 1 || demoMode == 11;
  if (netPlay == 1) CubistVersusKeys();
  else CubistSetKeyType(0, replay ? 0 : saveRecord.keyType);
  int speed = 0;
  if (netPlay == 1 || replay || gApp->playMode == 1) speed = 0;
  else if (gApp->playMode == 2) speed = saveRecord.versusSpeed;
  else speed = saveRecord.speedSetting;
  speedSetting = speed;
  // The speed is written into waves that already exist, so the stages must have been created
  // before this runs.
  for (int i = 0; i < playerCount; ++i)
    if (gApp->stages[i]) CubeWaveSetSpeed(gApp->stages[i]->wave, speed);
}

// Two things end the loop: a gameResult other than 0, or running cleared by the finish count of
// play mode 2. In the second case gameResult may still be 0, and CubistGameEnd then makes it 1.
void GameLoop() {
  while (gameResult == 0 && gApp->running == 1) CubistGameFrame();
}

}  // namespace

void CubistGameFrame() {
  Stage** stages = gApp->stages;
  cubist_v3d_frame();
  if (gApp->playMode == 2) {
    int sum = 0;
    for (int i = 0; i < playerCount; ++i) sum += playerFinished[i];
    // The wait counts only frames on which enough players have finished: with three players the
    // sum must reach 2. The 60th such frame clears running, and the rest of that frame is still
    // played.
    if (sum >= playerCount - 1 && ++finishWait >= 60) gApp->running = 0;
  }
  cubist_hud_display(gApp->playMode);
  CubistPauseToggle();
  // While paused no stage task runs, neither update nor draw, so the stages stand still under the
  // pause screen.
  if (pauseActive) {
    cubist_pause_draw();
  } else {
    for (int i = 0; i < playerCount; ++i) {
      if (!stages[i]) continue;
      stages[i]->RunUpdateTasks();
      stages[i]->RunDrawTasks();
    }
  }
  if (gApp->playMode == 2) {
    // Finds the questionDone value shared by the stages still playing: -2 means none seen yet, -1
    // means they differ. Values 3 and 3 give 3, while 3 and 4 give -1. With no stage left to count
    // the result is 1.
    int common = -2;
    for (int i = 0; i < playerCount; ++i) {
      if (!stages[i] || playerFinished[i] == 1) continue;
      const int done = stages[i]->questionDone;
      common = common == -2 ? done : common == done ? common : -1;
    }
    gApp->commonQuestionDone = common == -2 ? 1 : common;
  }
}

bool CubistGameBegin() {
  gGame = new Game();
  GameCreateStages(gGame);
  gApp->running = 1;
  captionCode = 0;
  captionFrames = 0;
  gameResult = 0;
  // On a failed start PlayGame goes to CubistVersusStartFailed and runs neither the loop nor
  // CubistGameEnd.
  if (netPlay == 1 && !cubist_pad_vnet_check_connect()) return false;
  SetKeysAndSpeed();
  return true;
}

namespace {

// The result of a game: the 100ATTACK turn count and its record, or the end caption. True when
// a 100ATTACK answer was no better than its record (nothing stored, nothing to save).
bool ShowResult() {
  bool noRecord = false;
  int wait = 0;
  if (gApp->playMode == 1) {
    Stage* stage = gApp->stages[0];
    if (attackGiveUp) {
      platform::logf("cubist: 100ATTACK stage %d given up", chosenAttackStage + 1);
      // The caption's life and the wait are the same 144 frames, so the function returns as the
      // caption runs out.
      captionCode = 15;
      captionFrames = 144;
      wait = 144;
    } else if (stage) {
      platform::logf("cubist: 100ATTACK stage %d answered in %d turns%s", stage->attackQuestion + 1,
                     stage->wave->turns, demoMode == 1 ? " (answer replay)" : "");
      // The turn count is read from the live stage, so this has to happen before ReleaseGame.
      const int answer = CubistAttackRecord(stage->attackQuestion, stage->wave->turns);
      if (answer == kAttackNewRecord) resultScreen = 1;
      noRecord = answer == kAttackNoRecord;
      wait = 120;
    }
  } else {
    // The wait stays 0 here: the caption is set, but no frame is stepped for it in this function.
    captionCode = 12;
  }
  for (int i = 0; i < wait; ++i) {
    cubist_hud_display(gApp->playMode);
    cubist_v3d_frame();
    if (demoMode == 1 && gameResult == 5) {
      captionCode = 12;
      break;
    }
  }
  return noRecord;
}

void ReleaseGame() {
  // Starts at 1 because slot 0 was set up once in CubistStartUp and lasts until Leave.
  for (int i = 1; i < playerCount; ++i) cubist_v3d_etc_term(i);
  for (int i = 0; i < playerCount; ++i) {
    cubist_v3d_marks_hide(i, 1, 0, 0);
    cubist_v3d_cube_effects_release(i);
  }
  cubist_v3d_cube_termZZZ();
  cubist_v3d_stage_term();
  cubist_v3d_player_hide_all();
  cubist_v3d_player_term();
  delete gGame;
  gGame = nullptr;
  // The frame and speed loops take a non-null entry as a live stage, so no pointer may outlive the
  // game.
  for (Stage*& s : gApp->stages) s = nullptr;
}

// The game-over screen of stage mode: the banner in 16 steps and the intelligence value.
void GameOverScreen() {
  title_jingle_play(2);
  for (int frame = 1; frame <= 198; ++frame) {
    cubist_v3d_frame();
    cubist_hud_clear();
    // The step is frame / 4 held at 15: frames 1 to 3 show 0, frame 4 shows 1, and frame 60
    // onwards shows 15.
    cubist_hud_number(136, 116, 0, 10, frame < 64 ? frame / 4 : 15, 0, 0);
    if (frame >= 79) cubist_hud_number(240, 117, 0, 2, gameOverValue, 3, 0);
  }
  cubist_v3d_frame();
  cubist_hud_clear();
  vlibSoundBgmStop();
}

}  // namespace

void CubistGameEnd(int savedKeyType) {
  // A game can end while a row falls: its effect goes out of sight before the menus.
  for (int i = 0; i < playerCount; ++i) cubist_v3d_drop_efe_pos(i, 1, 999999.0f, 999999.0f);
  title_se_no(0, 0);
  if (stageOverride == -5) vlibSoundBgmStop();
  cubist_v3d_set_camera_mode(108);
  captionCode = 99;
  captionFrames = 0;
  for (int i = 0; i < 2; ++i) {
    cubist_v3d_frame();
    cubist_hud_display(gApp->playMode);
  }
  randomSeedWord = -1;
  // Put back before the autosave below, so that a key type used just for this game is not stored
  // as the player's own.
  saveRecord.keyType = savedKeyType;
  const bool net = netPlay == 1;
  if (net) {
    cubist_v3d_frame();
    CubistNetGameEnd();
    cubist_pad_vnet_Terminate();
    cubist_v3d_frame();
  }
  const bool quit = gameResult == 5;
  // A quit (gameResult 5) skips the result display altogether, and noRecord is then false.
  const bool noRecord = !quit && ShowResult();
  if (gameResult == 0) gameResult = 1;
  // Comes after ShowResult, which still reads stage 0 and its wave.
  ReleaseGame();
  // A net game ends here, so the movies, the game-over screen and the autosave below belong to
  // local games.
  if (net) {
    if (!quit) CubistVersusResult();
    return;
  }
  if (gameResult == 10 && launchMode == 0) {
    platform::logf("cubist: all stages cleared: the ending of character %d and the staff roll",
                   saveRecord.characterIndex);
    fadeOverlay = 0;
    fadeLevel = 0;
    cubist_hud_clear_only();
    title_movie(saveRecord.characterIndex);
    title_movie(kCubistMovieStaffRoll);
  }
  if (gApp->playMode == 0 && !quit) GameOverScreen();
  CubistAttackReplayEnd();
  // Nothing is saved after a quit, a give-up, an answer replay or an attack that did not beat its
  // record. With launchMode 2 the start-up did not load the record, and it is not written here
  // either.
  if (!quit && !noRecord && !attackGiveUp && demoMode != 1 && launchMode != 2) CubistSave(1);
}

namespace {

// One game from its set-up to its autosave.
void PlayGame() {
  SetUpMode();
  // Read before CubistGameBegin, which sets the key type for the game; CubistGameEnd gets it to
  // restore.
  const int savedKeyType = saveRecord.keyType;
  if (!CubistGameBegin()) return CubistVersusStartFailed();
  GameLoop();
  CubistGameEnd(savedKeyType);
}

void HandOverToViewer() {
  vlibSetDataDir(kCommonDir);
  const vlibDataHandle archive = vlibDataLoad("siteloadingpsp.arc", 1);
  // ReadNowLoading searches the loaded archives, so the load comes first, and the unload waits
  // until the picture has been handed to vlibHoldPicture.
  const void* picture = ReadNowLoading();
  if (picture) vlibHoldPicture(picture);
  else platform::logf("cubist: no loading picture for the online viewer");
  vlibDataUnload(archive);
  static char argument[sizeof kOwnPath];
  std::memcpy(argument, kOwnPath, sizeof kOwnPath);
  // The argument is this module's own path, and its length counts the closing zero. On success
  // sceKernelLoadExec replaces the running program and does not return.
  SceKernelLoadExecParam param{16, sizeof kOwnPath, argument, nullptr};
  sceKernelLoadExec(kViewerPath, &param);
}

void Leave() {
  title_player_se_term();
  vlibSoundBgmStop();
  vlibSoundSeStopAll();
  vlibSoundStopAll();
  // Slot 0's effects, which ReleaseGame leaves alone after each game, are released here.
  cubist_v3d_etc_term(0);
  cubist_v3d_drop_efe_delete(0);
  title_bgm_banks_term();
  title_se_banks(1);
  for (const char* name : kArchives) vlibDataUnload(vlibDataFind(name, 0));
  for (const char* name : kCharacterArchives) vlibDataUnload(vlibDataFind(name, 0));
  cubist_hud_term();
  cubist_v3d_term();
  if (gWorld) vlibObjectRelease(gWorld);
  gWorld = nullptr;
  delete gApp;
  gApp = nullptr;
  // The world and gApp are gone by now, so the wait uses the engine's plain frame wait, not
  // cubist_v3d_frame.
  for (int i = 0; i < 120; ++i) vlibWaitFrame();
  if (exitTarget == 2) {
    HandOverToViewer();
    return;
  }
  vlibSoundTerminate();
  vlibReturnToLauncher();
}

}  // namespace

void* ReadNowLoading() {
  const vlibDataHandle entry = vlibDataFind("nowloading.dat", 0);
  return entry ? vlibDataGetPointer(entry, nullptr) : nullptr;
}

vlibDataHandle CubistLoadArchive(int stepFlag, const char* name) {
  for (;;) {
    const vlibDataHandle handle = vlibDataLoad(name, 0);
    // Status 2 is a load in progress and 0 a finished one; any other value counts as a failure and
    // leads to another try.
    while (vlibDataGetStatus(handle) == 2) {
      cubist_v3d_frame();
      if (stepFlag == 1) {
        cubist_hud_clear_only();
        cubist_hud_part(0, 0, 0, 33);
      }
    }
    if (vlibDataGetStatus(handle) == 0) return handle;
    platform::logf("cubist: the archive %s did not load; asking again", name);
    vlibDataUnload(handle);
    // Quit is tested only after a failed try; the caller then gets 0 in place of a handle.
    if (vlibIsQuit()) return 0;
    cubist_v3d_frame();
  }
}

void CubistTruncateName(char* text, int limit) {
  int at = 0;
  while (text[at]) {
    // A byte with the high bit set takes its follower along. If that follower is the closing zero
    // it counts as one byte, so the scan cannot step past the end.
    const int size = (static_cast<unsigned char>(text[at]) & 0x80) && text[at + 1] ? 2 : 1;
    if (at + size > limit) break;
    at += size;
  }
  text[at] = 0;
}

void CubistStartUp(int argc, char** argv) {
  camera = CubistCamera{};
  const char* word = argc >= 1 && argv[0] ? argv[0] : "";
  // The first launch argument picks the mode: 2 for MULTI PLAY, 3 for RETURN, 0 for anything else
  // or no argument.
  launchMode = std::strcmp(word, "MULTI PLAY") == 0 ? 2 : std::strcmp(word, "RETURN") == 0 ? 3 : 0;
  vlibInitialize();
  gApp = new DUZAZOVIZav();
  gApp->startFlag = 0;
  gWorld = new vlib::graphics::v3dWorld();
  Steps(2);
  ReadPlayerName();
  Text()->SetLine(1, 0, 32, 60, 15);
  Text()->SetCellSize(1, 8, 16, 0, 0);
  // A vertical view angle of 40.33 degrees; the camera takes radians.
  if (gWorld->GetCamera()) gWorld->GetCamera()->SetFieldOfView(40.33f * 3.14159265f / 180.0f);
  CubistResetOptions();
  stageOverride = -5;
  gameResult = 0;
  vlibRandSeed(0);
  cubist_v3d_init();
  vlibSetDataDir(kDataDir);
  vlibDataLoad("cubist_menu.arc", 1);
  if (launchMode != 2) cubist_load(1);
  CubistApplyVolumes();
  cubist_hud_init();
  vlibPadRead(&localPad);
  gWorld->Step();
  randomSeedWord = -1;
  frameCounter = 0;
  // These loads draw a 2D part on each waiting frame, so cubist_hud_init has to come before them.
  CubistLoadArchive(1, "cubist_2d.arc");
  CubistLoadArchive(1, "cubist_main.arc");
  CubistLoadArchive(1, "cubist_f_all.arc");
  title_bgm_banks_init();
  CubistLoadArchive(1, "cubist_se.arc");
  CubistLoadArchive(1, "cubist_quest.arc");
  for (const char* name : kCharacterArchives) CubistLoadArchive(1, name);
  StageTablesPrepare();
  QuestionFilesLoad();
  title_se_banks(0);
  cubist_v3d_etc_init(0);
  cubist_v3d_drop_efe_new(0);
  cubist_hud_load_common();
  // A return launch skips the opening movie and then counts as a normal one; CubistGameEnd shows
  // the ending only when launchMode is 0.
  if (launchMode == 3) launchMode = 0;
  else title_movie(10);
}

int CubistAppMain(int argc, char** argv) {
  CubistStartUp(argc, argv);
  for (;;) {
    // Each round starts from the local one-player state, since the game before may have changed
    // the mode, the link and the player count.
    gApp->playMode = 0;
    cubist_v3d_set_player_slots(0, 1);
    netPlay = 0;
    playerCount = 1;
    resultScreen = 0;
    title_start_menu();
    cubist_hud_release_plates();
    if (titleResult == 1) {
      if (launchMode != 2) {
        resultScreen = 99;
        CubistSave(1);
      }
      break;
    }
    PlayGame();
    // A system quit after a game goes straight to Leave, without the save made when leaving from
    // the title menu.
    if (vlibIsQuit()) break;
  }
  Leave();
  return 0;
}
