// The cube puzzle's sound banks and movies: effect cues, numbered and stage voices, character
// voices, jingles, stage music, and the movie player calls of the opening, endings and staff roll.
#include "games/cubist/sound/cubist_sound.h"

#include <cstdio>

#include "engine/graphics/v3dtext.h"
#include "engine/gu/vlibgu.h"
#include "engine/movie/vlibmpeg.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/view/cubist_v3d.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

const char kDataDir[] = "disc0:/PSP_GAME/USRDIR/cubist/data/";
const char kSoundDir[] = "disc0:/PSP_GAME/USRDIR/cubist/data/cubist_bgm/";

// A cue's number is its position here: the cube wave asks for 6 when a row lands and 7 or 8 for a
// capture. title_se_play also looks its bank up by this name, so the order and spelling both
// count.
const char* const kCueNames[kCubistCues] = {
    "Decis1", "Decis2",     "Cancel", "Move",     "Mark",  "MarkXB",    "Rotate1A",  "Captr1",
    "Captr2", "AdvA",       "Fall1",  "Fall2",    "SetQ",  "Brake",     "Excellent", "Perfect",
    "Grate",  "PerfectCho", "TryFin", "CuRotate", "QbriP", "QrotateEQ", "100_ok",    "QubriM"};
const char* const kJingleNames[kCubistJingles] = {"CUBIST_10", "CUBIST_22", "CUBIST_23",
                                                  "CUBIST_24"};
const char* const kStageVoiceNames[kCubistStageVoices] = {"1stStage", "2ndStage", "3rdStage",
                                                          "4thStage", "5thStage", "6thStage",
                                                          "7thStage", "8thStage", "FinStage"};
const char* const kCharacterNames[kCubistCharacters] = {"ORIN", "BRAM", "CLEO", "DORN", "ESME",
                                                        "FITZ", "GALE", "HALE", "IVO"};
const char* const kEndingMovies[kCubistCharacters] = {
    "cubistend_orin.pmf", "cubistend_bram.pmf", "cubistend_cleo.pmf",
    "cubistend_dorn.pmf", "cubistend_esme.pmf", "cubistend_fitz.pmf",
    "cubistend_gale.pmf", "cubistend_hale.pmf", "cubistend_ivo.pmf"};

constexpr int kMusicNumbers = 22;  // music 1..22

// The movie display records: picture size, place, format and strips, filters.
const vlibGuBackground kStaffRollDisplay{480, 272, 0, 0, 480, 272, 1, 8, 1, 1, 0, nullptr};
// The smaller picture is centred on the 480 by 272 screen: (480 - 320) / 2 = 80 and (272 - 240) /
// 2 = 16.
const vlibGuBackground kEndingDisplay{320, 240, 80, 16, 320, 240, 1, 8, 1, 1, 0, nullptr};

// Bank handles need -1 because 0 counts as a playable handle, while archives use 0 for none;
// zeroing the struct alone would make every bank look loaded.
CubistSoundState NothingLoaded() {
  CubistSoundState s{};
  for (std::int32_t& h : s.seHandle) h = -1;
  s.noHandle = -1;
  s.bgmNumber = 0;
  s.bgmHandle = -1;
  s.bgmArchive = 0;
  for (int k = 0; k < kCubistVoices; ++k) {
    s.voiceHandle[k] = -1;
    s.voiceArchive[k] = 0;
  }
  s.voiceCharacter = -1;
  for (int k = 0; k < kCubistJingles; ++k) {
    s.jingleHandle[k] = -1;
    s.jingleArchive[k] = 0;
  }
  for (int k = 0; k < kCubistStageVoices; ++k) {
    s.stageVoiceHandle[k] = -1;
    s.stageVoiceArchive[k] = 0;
  }
  s.cueStarted = 0;
  return s;
}

CubistSoundState& S() { return cubistSound; }

// Changes the general data directory as well as the wave directory, so whoever calls this has to
// follow its loads with UseDataDir, or later data files would be looked for among the sounds.
void UseSoundDir() {
  vlibSoundSetWaveDir(kSoundDir);
  vlibSetDataDir(kSoundDir);
}

void UseDataDir() { vlibSetDataDir(kDataDir); }

void PlayEffect(int handle) {
  if (handle >= 0) vlibSoundPlay(handle, -1, 0, 0);
}

// Takes the handle by reference and resets it, so a second release of the same slot does nothing.
void Release(std::int32_t& handle) {
  if (handle >= 0) vlibSoundReleaseBank(handle);
  handle = -1;
}

// Called after the bank's release. A bank that still sounds (a stop fades out over several
// frames) holds the same data record and keeps reading it: its last release unloads it then.
void Unload(vlibDataHandle& archive) {
  if (archive != 0 && vlibSoundFindBankByHandle(archive) < 0) vlibDataUnload(archive);
  archive = 0;
}

// Before the application object exists, player 0 counts as the local one.
bool IsLocal(int player) { return player == (gApp ? gApp->localPlayer : 0); }

// Loads music n (1..22) as the current music; false when the request is dropped.
bool LoadMusic(int n) {
  CubistSoundState& s = S();
  // The number is noted before the checks below, so a dropped request is remembered too, and
  // asking for it again also returns false. New music loads only after title_bgm_end has released
  // the old bank and archive and set the number back to 0.
  if (n == s.bgmNumber) return false;
  s.bgmNumber = n;
  if (s.bgmHandle >= 0 || s.bgmArchive != 0) return false;
  if (n == 0) return false;
  if (n < 1 || n > kMusicNumbers) {
    platform::logf("cubist: no music %d", n);
    return false;
  }
  char name[16];
  char file[24];
  std::snprintf(name, sizeof name, "CUBIST_%02d", n);
  std::snprintf(file, sizeof file, "%s.tnd", name);
  // When this function returns true the sound directory is still selected; both callers switch
  // back with UseDataDir.
  UseSoundDir();
  s.bgmArchive = vlibDataLoad(file, 1);
  // True means that a load was tried, not that it worked. title_bgm_replay tests the handle before
  // it plays.
  s.bgmHandle = vlibSoundLoadBank(name, 0);
  return true;
}

const char* MovieFile(int movie) {
  if (movie >= 0 && movie < kCubistCharacters) return kEndingMovies[movie];
  if (movie == kCubistMovieOpening) return "cubist_opening.pmf";
  if (movie == kCubistMovieStaffRoll) return "cubistend_stafroll.pmf";
  return nullptr;
}

void Steps(int n) {
  for (int i = 0; i < n; ++i) cubist_v3d_frame();
}

// Steps frames while the movie plays; a movie that ends or fails before its first picture ends
// the wait at once, so a missing file cannot hold the module.
void PlayUntilEnd() {
  while (vlibMpegGetFrameCount() < 1 && vlibMpegGetState() == 2) cubist_v3d_frame();
  // CIRCLE is looked at only in this loop, so it is not polled while the first picture is awaited.
  while (vlibMpegGetState() == 2) {
    cubist_v3d_frame();
    if (CubistPressedCircle()) vlibMpegUpdate();
  }
}

}  // namespace

CubistSoundState cubistSound = NothingLoaded();

// Releases nothing: banks still loaded must be released beforehand, or their handles are lost.
void title_sound_reset() { cubistSound = NothingLoaded(); }

void title_se_banks(int release) {
  for (int cue = 0; cue < kCubistCues; ++cue) {
    std::int32_t& h = S().seHandle[cue];
    if (release == 0) {
      // Only empty slots are loaded, so a repeated call keeps the banks already there and tries
      // the failed ones again.
      if (h < 0) h = vlibSoundLoadBank(kCueNames[cue], 0);
    } else {
      Release(h);
    }
  }
}

// A cue plays only from its own bank. A bank whose file fails to load gives its entry back to the
// sound engine, and a bank loaded later may take that entry: the cue's handle then names another
// bank, which must not sound in its place.
void title_se_play(int cue, int player) {
  if (cue < 0 || cue >= kCubistCues || !IsLocal(player) || S().cueStarted) return;
  // The guard is set before the bank is checked, so the first valid cue of a frame uses up the
  // turn even if its bank turns out to be missing.
  S().cueStarted = 1;
  const int handle = S().seHandle[cue];
  if (handle >= 0 && vlibSoundFindBank(kCueNames[cue]) == handle) PlayEffect(handle);
}

void title_se_frame() { S().cueStarted = 0; }

void title_se_no(int kind, int stage) {
  CubistSoundState& s = S();
  // Handled before the range check, so a release works with any stage number.
  if (kind == 0) {
    Release(s.noHandle);
    return;
  }
  if (stage < 0 || stage >= kCubistNumberedStages) return;
  if (kind == 1) {
    PlayEffect(s.noHandle);
  } else if (kind == 2 && s.noHandle < 0) {
    char name[16];
    // Stage 0 gives NO_001 and stage 99 gives NO_100. A voice already loaded is kept whatever its
    // stage, so a change of stage needs kind 0 first.
    std::snprintf(name, sizeof name, "NO_%03d", stage + 1);
    UseSoundDir();
    s.noHandle = vlibSoundLoadBank(name, 0);
    UseDataDir();
  }
}

void title_stage_voice_play(int n) {
  if (n >= 1 && n <= kCubistStageVoices) PlayEffect(S().stageVoiceHandle[n - 1]);
}

void title_bgm_banks_init() {
  CubistSoundState& s = S();
  UseSoundDir();
  for (int k = 0; k < kCubistJingles; ++k)
    if (s.jingleHandle[k] < 0) s.jingleHandle[k] = vlibSoundLoadBank(kJingleNames[k], 0);
  for (int k = 0; k < kCubistStageVoices; ++k)
    if (s.stageVoiceHandle[k] < 0)
      s.stageVoiceHandle[k] = vlibSoundLoadBank(kStageVoiceNames[k], 0);
  UseDataDir();
}

void title_bgm_banks_term() {
  CubistSoundState& s = S();
  for (int k = 0; k < kCubistJingles; ++k) {
    // The bank goes first, because Unload asks the engine whether a bank still uses the archive.
    Release(s.jingleHandle[k]);
    Unload(s.jingleArchive[k]);
  }
  for (int k = 0; k < kCubistStageVoices; ++k) {
    Release(s.stageVoiceHandle[k]);
    Unload(s.stageVoiceArchive[k]);
  }
}

void title_jingle_play(int n) {
  if (n < 0 || n >= kCubistJingles) return;
  const int handle = S().jingleHandle[n];
  if (handle >= 0) vlibSoundPlay(handle, -1, 1, 0);
}

void title_bgm_play(int n) {
  // A dropped request leaves what is sounding alone and does not start it again.
  if (!LoadMusic(n)) return;
  title_bgm_replay();
  UseDataDir();
}

void title_bgm_play01(int n) {
  if (LoadMusic(n)) UseDataDir();
}

void title_bgm_replay() {
  if (S().bgmHandle >= 0) vlibSoundPlay(S().bgmHandle, -1, 1, 0);
}

void title_bgm_end() {
  CubistSoundState& s = S();
  // Silences everything, effects and voices included, before the music's own bank is released.
  vlibSoundStopAll();
  Release(s.bgmHandle);
  s.bgmNumber = 0;
  Unload(s.bgmArchive);
}

// Follows the character in the save record. The same character returns at once; another has the
// old voices released first, and an index out of range leaves none loaded, with voiceCharacter at
// -1.
void title_player_se_init() {
  CubistSoundState& s = S();
  const int character = saveRecord.characterIndex;
  if (character == s.voiceCharacter) return;
  if (s.voiceCharacter >= 0) title_player_se_term();
  if (character < 0 || character >= kCubistCharacters) {
    platform::logf("cubist: no voices for character %d", character);
    return;
  }
  // Set before the loads, so voices that fail to load are not tried again until
  // title_player_se_term has run.
  s.voiceCharacter = character;
  UseSoundDir();
  for (int k = 0; k < kCubistVoices; ++k) {
    char name[16];
    char file[24];
    // Character 0 loads ORIN_0, ORIN_1 and ORIN_2.
    std::snprintf(name, sizeof name, "%s_%d", kCharacterNames[character], k);
    std::snprintf(file, sizeof file, "%s.tnd", name);
    s.voiceArchive[k] = vlibDataLoad(file, 1);
    s.voiceHandle[k] = vlibSoundLoadBank(name, 0);
  }
  UseDataDir();
}

void title_player_se_play(int voice, int player) {
  if (voice >= 0 && voice < kCubistVoices && IsLocal(player)) PlayEffect(S().voiceHandle[voice]);
}

void title_player_se_term() {
  CubistSoundState& s = S();
  for (int k = 0; k < kCubistVoices; ++k) {
    Release(s.voiceHandle[k]);
    Unload(s.voiceArchive[k]);
  }
  s.voiceCharacter = -1;
}

void title_movie(int movie) {
  // Looked up before anything is stopped, so an unknown number leaves the music and screen as they
  // were.
  const char* file = MovieFile(movie);
  if (file == nullptr) {
    platform::logf("cubist: no movie %d", movie);
    return;
  }
  cubist_v3d_frame();
  // Ends the music for good: nothing here starts it again after the movie, so that is left to the
  // caller.
  title_bgm_end();
  if (movie == kCubistMovieOpening) {
    cubist_hud_clear();
    menuScene = 7;
    fadeOverlay = 0;
    cubist_v3d_menu_boxes();
  } else {
    vlibMpegSetDisplay(movie == kCubistMovieStaffRoll ? &kStaffRollDisplay : &kEndingDisplay);
  }
  char path[96];
  std::snprintf(path, sizeof path, "%s%s", kDataDir, file);
  if (vlibMpegStart(path, 1, 0, 1)) {
    PlayUntilEnd();
  } else {
    platform::logf("cubist: the movie %s did not start", path);
  }
  // Reached after a failed start too, so the display set above is given back either way.
  vlibMpegReleaseDisplay();
  Steps(4);
  vlib::graphics::v3dText* text = vlibTextGetDefault();
  if (movie != kCubistMovieOpening && text) text->ClearLine(2);
}
