// The cube puzzle's sound cues, voices, jingles and music by table index. At most one effect
// cue starts per frame; the banks and their playing come with the module's sound set.
#pragma once

void title_se_play(int cue, int player = 0);
void title_player_se_play(int voice, int player);
void title_jingle_play(int jingle);
void title_bgm_end();
void title_bgm_play01(int music);
void title_bgm_replay();
void title_stage_voice_play(int voice);
void title_se_no(int number);
void title_movie(int movie);
void title_bgm_banks_init();
void title_se_banks();
void title_player_se_init();
void title_sound_release();
// Clears the once-a-frame guard of the effect cues (called by the frame step).
void title_se_frame();
// The last effect cue started (-1 none), for the menus' tests.
int title_se_last();
