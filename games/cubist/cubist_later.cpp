// The cube puzzle's sound cues, save record, mode screens, lobby and model placement at their
// least: the cue guard and the last cue are kept, the save record keeps its defaults in memory,
// and the mode screens start a game straight from the mode choice. Their full screens and banks
// come with the later sets.
#include <cstring>

#include "games/cubist/cubist_game.h"
#include "games/cubist/cubist_save.h"
#include "games/cubist/cubist_sound.h"
#include "games/cubist/cubist_title.h"

namespace {
int gCueThisFrame = -1;  // the effect cue started in this frame, -1 none
int gLastCue = -1;
}  // namespace

void title_se_play(int cue, int) {
  if (cue < 0 || gCueThisFrame >= 0) return;
  gCueThisFrame = cue;
  gLastCue = cue;
}
void title_se_frame() { gCueThisFrame = -1; }
int title_se_last() { return gLastCue; }
void title_player_se_play(int, int) {}
void title_jingle_play(int) {}
void title_bgm_end() {}
void title_bgm_play01(int) {}
void title_bgm_replay() {}
void title_stage_voice_play(int) {}
void title_se_no(int) {}
void title_movie(int) {}
void title_bgm_banks_init() {}
void title_se_banks() {}
void title_player_se_init() {}
void title_sound_release() {}

void cubist_load() {}
void CubistSave(int) {}
void CubistApplyVolumes() {}

int title_stage_mode_menus(int fromModeChoice) {
  return fromModeChoice || stageOverride != -5 ? 0 : -1;
}
int title_survival_menus(int fromModeChoice) {
  return fromModeChoice || stageOverride != -5 ? 0 : -1;
}
int title_attack_menus(int) { return -1; }
int title_host_search_menu() { return 2; }
