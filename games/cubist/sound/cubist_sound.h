// The cube puzzle's sound: the 24 effect cues of menus and game, the numbered voice of 100ATTACK,
// the chosen character's three voices, the four jingles, the nine stage voices, the stage music
// and the movies (opening, character endings, staff roll). Banks are loaded by name from the
// sound directory "cubist_bgm/" of the data directory and played by handle; a handle of -1 (not
// loaded) plays nothing. At most one effect cue starts per frame.
#pragma once

#include <cstdint>

#include "engine/io/vlibfile.h"

inline constexpr int kCubistCues = 24;
inline constexpr int kCubistJingles = 4;
inline constexpr int kCubistStageVoices = 9;       // stage voices 1..9
inline constexpr int kCubistCharacters = 9;        // characterIndex 0..8
inline constexpr int kCubistVoices = 3;            // voices of a character
inline constexpr int kCubistNumberedStages = 100;  // numbered voices of stages 0..99

// Movie numbers of title_movie: 0..8 the character endings, 10 the opening, 111 the staff roll.
inline constexpr int kCubistMovieOpening = 10;
inline constexpr int kCubistMovieStaffRoll = 111;

// Bank handles of the engine (-1 when nothing is loaded) and archive handles (0 none).
struct CubistSoundState {
  std::int32_t seHandle[kCubistCues];
  std::int32_t noHandle;
  std::int32_t bgmNumber;  // 0 none; -1 after the option reset, which no request matches
  std::int32_t bgmHandle;
  vlibDataHandle bgmArchive;
  std::int32_t voiceHandle[kCubistVoices];
  vlibDataHandle voiceArchive[kCubistVoices];
  std::int32_t voiceCharacter;  // -1 none
  std::int32_t jingleHandle[kCubistJingles];
  vlibDataHandle jingleArchive[kCubistJingles];
  std::int32_t stageVoiceHandle[kCubistStageVoices];
  vlibDataHandle stageVoiceArchive[kCubistStageVoices];
  std::int32_t cueStarted;  // 1 once an effect cue started in this frame
};
extern CubistSoundState cubistSound;

// Forgets every handle (nothing loaded) and sets the music number to 0.
void title_sound_reset();

// 0 loads the 24 cue banks, 1 releases them.
void title_se_banks(int release);
// Plays a cue (0..23) for a player index: only the local player's, and one cue a frame.
void title_se_play(int cue, int player = 0);
// Clears the once-a-frame guard of the effect cues (called by the frame step).
void title_se_frame();
// The numbered voice of a stage 0..99: kind 0 releases it, 1 plays it, 2 loads "NO_%03d" of
// stage + 1 when none is loaded.
void title_se_no(int kind, int stage);
// Plays stage voice n (1..9) as an effect.
void title_stage_voice_play(int n);
void title_bgm_banks_init();
void title_bgm_banks_term();
// Plays jingle n (0..3) as music.
void title_jingle_play(int n);
// Loads music n (1..22) and plays it; title_bgm_play01 loads it without playing.
void title_bgm_play(int n);
void title_bgm_play01(int n);
void title_bgm_replay();
void title_bgm_end();
void title_player_se_init();
void title_player_se_play(int voice, int player);
void title_player_se_term();
// Plays a movie to its end or until CIRCLE.
void title_movie(int movie);
