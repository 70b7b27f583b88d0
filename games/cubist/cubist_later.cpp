// The cube puzzle's save record, mode screens, lobby and model placement at their least: the
// save record keeps its defaults in memory, the mode screens start a game straight from the mode
// choice, and the model calls keep only the positions the camera follows. Their full screens and
// models come with the later sets.
#include <cstring>

#include "games/cubist/cubist_game.h"
#include "games/cubist/cubist_save.h"
#include "games/cubist/cubist_title.h"
#include "games/cubist/cubist_v3d.h"

namespace {
struct PlayerModel {
  bool present;
  float x, y, z;
} gPlayers[4];
}  // namespace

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

void cubist_v3d_player_new(int player, int) {
  if (player >= 0 && player < 4) gPlayers[player].present = true;
}
void cubist_v3d_player_pos(int player, float x, float y, float z) {
  if (player < 0 || player >= 4) return;
  gPlayers[player].x = x;
  gPlayers[player].y = y;
  gPlayers[player].z = z;
}
bool cubist_v3d_player_translation(int player, float out[3]) {
  if (player < 0 || player >= 4 || !gPlayers[player].present) return false;
  const int slot = player < 3 && gApp ? gApp->viewSlot[player] : 0;
  out[0] = gPlayers[player].x + float(slot) * stageSpacing;
  out[1] = gPlayers[player].y;
  out[2] = gPlayers[player].z;
  return true;
}
void cubist_v3d_player_hide_all() {}
void cubist_v3d_player_term() {
  for (PlayerModel& p : gPlayers) p = PlayerModel{};
}
void cubist_v3d_player_rot(int, float) {}
void cubist_v3d_player_pose(int, int) {}
void cubist_v3d_near_row_remove(int, int) {}
void cubist_v3d_cube_termZZZ(int) {}
void cubist_v3d_cube_effects_release(int) {}
void cubist_v3d_etc_init(int) {}
void cubist_v3d_etc_term(int) {}
void cubist_v3d_drop_efe_place(int, float, float, float) {}
void cubist_v3d_stage_change(int, int) {}
void cubist_v3d_stage_music(int) {}
void cubist_v3d_stage_term(int) {}
void cubist_v3d_floor_border(int, int) {}
void cubist_v3d_floor_mesh(int, int, float, float, float) {}
void cubist_v3d_floor_mesh_hide(int, int) {}
void cubist_v3d_backdrop_extension(int) {}
void cubist_v3d_mark_blue(int, float, float) {}
void cubist_v3d_mark_red(int, int, float, float) {}
void cubist_v3d_mark_green(int, int, float, float) {}
void cubist_v3d_marks_hide(int, int, int, int) {}
void cubist_v3d_menu_boxes() {}
void cubist_v3d_menu_boxes_term() {}
void cubist_v3d_demo_cube(float, float, float, float) {}
void cubist_v3d_demo_cube_term() {}
void cubist_v3d_title_player(int) {}
void cubist_v3d_title_player_pos(float, float, float) {}
