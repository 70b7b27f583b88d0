// The cube puzzle's 3D view: the world's furniture (light, backdrop, near-row group), the
// per-frame step every loop calls, the stages' side slots and the camera; and the calls through
// which the game places its models (cubes, marks, players, floors), which keep only the
// positions the camera reads.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v3dLight;
class v3dFrameGroup;
}  // namespace vlib::graphics

struct CubistCamera {
  std::int32_t cameraMode = 108;
  float eye[4] = {};
  float dir[4] = {};
  float followX = 0;
  std::int32_t panActive = 0, panX = 0;
  float kickX = 0, kickY = 0, kickZ = 0;
  std::int32_t pullActive = 0;
  float pullRefZ = 0;
  std::int32_t pull = 0, pullStep = 20;
  std::int32_t liftY = 0, pushZ = 0;
  float depthOffset = -1.0f, height = 250.0f, distance = -1.0f;
  float targetZ = 0;
  float chase[3] = {};
  float chaseSpeedY = 0;
  std::int32_t shakeIndex = 0;
};
extern CubistCamera camera;

extern std::uint32_t frameCounter;  // frames stepped since start
extern std::int32_t playTime;       // 1/60 s, +2 a frame while not paused
extern std::int32_t pauseActive;
extern float stageSpacing;          // world units between neighbouring stages
extern std::int32_t nearRowGroupDisabled;
extern std::int32_t floorGateCount;  // gates of the local player's floor border

// Camera heights and distances by camera row and column.
extern const std::int16_t cameraHeight[3][11];
extern const std::int16_t cameraDistance[3][11];

void cubist_v3d_init();
void cubist_v3d_term();
void cubist_v3d_frame();
void cubist_v3d_set_camera_mode(int mode);
void cubist_v3d_set_camera_loc();
void cubist_v3d_set_player_slots(int localIndex, int count);
// Zeroes the camera words a stage start resets.
void cubist_v3d_camera_stage_reset();

// ---- Model placement (the models themselves come with the 3D model set) ----------------------
void cubist_v3d_player_new(int player, int character);
void cubist_v3d_player_pos(int player, float x, float y, float z);
void cubist_v3d_player_rot(int player, float facing);
void cubist_v3d_player_pose(int player, int pose);
void cubist_v3d_player_hide_all();
void cubist_v3d_player_term();
// The model translation of a player (its position plus the stage slot); false without a model.
bool cubist_v3d_player_translation(int player, float out[3]);
void cubist_v3d_near_row_remove(int player, int member);
void cubist_v3d_cube_termZZZ(int player);
void cubist_v3d_cube_effects_release(int player);
void cubist_v3d_etc_init(int player);
void cubist_v3d_etc_term(int player);
void cubist_v3d_drop_efe_place(int player, float x, float y, float z);
void cubist_v3d_stage_change(int player, int kind);
void cubist_v3d_stage_music(int kind);
void cubist_v3d_stage_term(int player);
void cubist_v3d_floor_border(int width, int gates);
// Floor mesh n of a player's stage at a place (scale 1.0), or hidden.
void cubist_v3d_floor_mesh(int player, int mesh, float x, float y, float z);
void cubist_v3d_floor_mesh_hide(int player, int mesh);
void cubist_v3d_backdrop_extension(int shown);
void cubist_v3d_mark_blue(int player, float x, float z);
void cubist_v3d_mark_red(int player, int n, float x, float z);
void cubist_v3d_mark_green(int player, int n, float x, float z);
void cubist_v3d_marks_hide(int player, int blue, int redFrom, int greenFrom);
void cubist_v3d_menu_boxes();
void cubist_v3d_menu_boxes_term();
void cubist_v3d_demo_cube(float x, float y, float z, float lift);
void cubist_v3d_demo_cube_term();
void cubist_v3d_title_player(int character);
void cubist_v3d_title_player_pos(float x, float y, float z);
