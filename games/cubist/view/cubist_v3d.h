// The cube puzzle's 3D view: the world's furniture (light, backdrop, near-row group), the
// per-frame step every loop calls, the stages' side slots and the camera; the models of the
// cubes, marks, players and effects; the stage meshes, themes and menu scenery.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v3dLight;
class v3dFrameGroup;
class v3dModel;
class vlibPrimitiveTank;
class v3dWorld;
}  // namespace vlib::graphics
struct CubeWave;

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
// The translucent group of the local player's nearest cube row and model, and its member flags
// per player (0..89 cube slots, 90 the player model).
extern vlib::graphics::v3dFrameGroup* nearRowGroup;
extern std::int32_t nearRowMember[3][92];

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

// ---- Models: cubes, marks, players and effects ---------------------------------------------
// Every x given to these calls is a floor position of the player's own stage; the view adds half
// a cube (the models are centred on their origin) and the stage's side slot x stageSpacing.
// Setters write a transform part only when it changed, so an unchanged model keeps its dirty bits.

constexpr int kViewCubeSlots = 90;   // cube slots per player
constexpr int kViewMarkSlots = 50;   // red and green mark instances per player
constexpr int kViewCharacters = 9;
constexpr int kNearRowPlayer = 90;   // near-row member number of the player model

struct CubistViewModels {
  vlib::graphics::v3dModel* cubeMaster[3];  // normal, advantage, forbidden
  vlib::graphics::v3dModel* redPanelMaster;
  vlib::graphics::v3dModel* redSymbolMaster;
  vlib::graphics::v3dModel* greenPanelMaster;
  vlib::graphics::v3dModel* greenSymbolMaster;
  vlib::graphics::v3dModel* cubeEffectMaster;  // dropEffect[0] is the drop-effect master

  vlib::graphics::v3dModel* cubeModel[3][kViewCubeSlots];
  std::uint8_t cubeInWorld[3][kViewCubeSlots];
  float cubePos[3][kViewCubeSlots][3];  // the last arguments; -1.0 none

  vlib::graphics::v3dModel* cubeEffect[3][kViewCubeSlots];
  std::uint8_t cubeEffectInWorld[3][kViewCubeSlots];
  std::int32_t cubeEffectPos[3][kViewCubeSlots][2];  // grid x, z; -1 none

  vlib::graphics::v3dModel* bluePanel[3];
  vlib::graphics::v3dModel* blueSymbol[3];
  std::uint8_t blueInWorld[3];
  std::int32_t bluePos[3][2];

  vlib::graphics::v3dModel* redPanel[3][kViewMarkSlots];
  vlib::graphics::v3dModel* redSymbol[3][kViewMarkSlots];
  std::uint8_t redInWorld[3][kViewMarkSlots];
  std::int32_t redPos[3][kViewMarkSlots][2];
  vlib::graphics::v3dModel* greenPanel[3][kViewMarkSlots];
  vlib::graphics::v3dModel* greenSymbol[3][kViewMarkSlots];
  std::uint8_t greenInWorld[3][kViewMarkSlots];
  std::int32_t greenPos[3][kViewMarkSlots][2];

  vlib::graphics::v3dModel* dropEffect[3];
  std::uint8_t dropInWorld[3];

  vlib::graphics::v3dModel* playerModel[3];
  std::uint8_t playerInWorld[3];
  float playerPos[3][3];  // the translation last written; -1.0 none
  float playerRot[3];     // radians; -1.0 none
  std::int32_t playerPose[3];
  std::int32_t characterOwner[kViewCharacters];  // 0 not loaded, else 1 + the loading player
};
extern CubistViewModels viewModels;

// Pose play table: start and end time, looped.
struct CubistPosePlay {
  float start, end;
  std::uint8_t loop;
};
extern const CubistPosePlay posePlay[7];

// Empties every model table (slots, in-world flags, caches) without releasing anything.
void cubist_v3d_tables_clear();
void cubist_v3d_scenery_clear();
// The x shift of player p's stage: its side slot x stageSpacing.
float cubist_v3d_shift(int p);
// A model from its file, or null (logged) when it does not load.
vlib::graphics::v3dModel* cubist_v3d_load(const char* file);
// Add to and remove from the world, guarded by an in-world flag; release drops the reference.
void cubist_v3d_add(vlib::graphics::v3dModel* model, std::uint8_t& inWorld);
void cubist_v3d_remove(vlib::graphics::v3dModel* model, std::uint8_t& inWorld);
void cubist_v3d_release(vlib::graphics::v3dModel*& model);
// Transform writes that set the dirty bit only when a component changes; a null model is ignored.
void cubist_v3d_set_translation(vlib::graphics::v3dModel* model, float x, float y, float z);
void cubist_v3d_set_scale(vlib::graphics::v3dModel* model, float x, float y, float z);
void cubist_v3d_set_rotation(vlib::graphics::v3dModel* model, float x, float y, float z);
void cubist_v3d_etc_init(int p);
void cubist_v3d_etc_term(int p);
void cubist_v3d_cube_termZZZ();
void cubist_v3d_cube_new(int p, int kind, int s);
void cubist_v3d_cube_pos(int p, int s, float x, float y, float z);
void cubist_v3d_cube_rot(int p, int s, float rx, float ry, float rz);
void cubist_v3d_cube_scale(int p, int s, float sx, float sy, float sz);
void cubist_v3d_cube_hide(int p, int s);
void cubist_v3d_cube_remove(int p, int s);
void cubist_v3d_cube_delete(int p, int s);
void cubist_v3d_near_row_remove(int p, int member);
void cubist_v3d_near_row_add_neighbours(int s, int p);
void cubist_v3d_near_row_clear(int p);
void cubist_v3d_near_row_rebuild(int p);
void cubist_v3d_cube_efe_newZZZ(int p, int s);
void cubist_v3d_cube_efe_pos(int p, int s, int x, int z);
void cubist_v3d_cube_efe_remove(int p, int s);
void cubist_v3d_cube_efe_delete(int p, int s);
// Removes and releases the effects of a player's 90 cube slots.
void cubist_v3d_cube_effects_release(int p);
void cubist_v3d_mark_blue(int p, int x, int z);
void cubist_v3d_mark_red(int p, int n, int x, int z);
void cubist_v3d_mark_green(int p, int n, int x, int z);
void cubist_v3d_mark_blue_hide(int p);
// Adds player p's blue panel and symbol when they are not shown.
void cubist_v3d_mark_blue_show(int p);
void cubist_v3d_mark_red_hide(int p, int n);
void cubist_v3d_mark_green_hide(int p, int n);
// The field-mark walk's end: the blue mark hidden when `blue` is set, red and green instances
// from the first unused number up to 49.
void cubist_v3d_marks_hide(int p, int blue, int redFrom, int greenFrom);
void cubist_v3d_player_new(int p, int character);
// A world step while paused: the figures and effects keep their poses.
void cubist_v3d_step_held(vlib::graphics::v3dWorld* world);
void cubist_v3d_title_player(int character);
void cubist_v3d_title_player_pos(float x, float y, float z);
void cubist_v3d_player_pos(int p, float x, float y, float z);
void cubist_v3d_player_rot(int p, float angleY);
void cubist_v3d_player_pose(int p, int pose);
void cubist_v3d_player_hide_all();
void cubist_v3d_player_term(int noStep = 0);
// The model translation of a player; false without a model.
bool cubist_v3d_player_translation(int p, float out[3]);
void cubist_v3d_drop_efe_new(int p);
void cubist_v3d_drop_efe_pos(int p, int scaleX, float x, float z);
void cubist_v3d_drop_efe_play(int p);
void cubist_v3d_drop_efe_remove(int p);
void cubist_v3d_drop_efe_delete(int p);
// Places a wave's cubes (the stage's cube draw task).
void cubist_v3d_wave_draw(CubeWave* wave);

// ---- Scenery: stage meshes, themes, the floor border and the menu props ---------------------

struct CubistScenery {
  vlib::graphics::v3dModel* stageMesh[3][4];  // base, add, top, second top
  std::uint8_t stageMeshInWorld[3][4];
  vlib::graphics::v3dModel* demoCube;
  std::uint8_t demoCubeInWorld;
  vlib::graphics::v3dModel* menuBox[10];
};
extern CubistScenery scenery;
// The menus' scene: at 6 the ten menu boxes stand in a grid, at 5 only the chosen one.
extern std::int32_t menuScene;
extern vlib::graphics::vlibPrimitiveTank* backdropQuad;
extern vlib::graphics::vlibPrimitiveTank* sectionQuad;
extern vlib::graphics::vlibPrimitiveTank* gateQuad;
// A new quad frame (priority, segment mode 2, draw-state flags 15, no depth test).
vlib::graphics::vlibPrimitiveTank* cubist_v3d_new_quad(int priority);

// Stage width by stage kind: the 34 kinds of stage mode, the 10 of 100ATTACK.
extern const std::int8_t stageModeWidths[34];
extern const std::int8_t attackWidths[10];
// Stage themes by stage mod 10: texture index and music.
struct CubistStageTheme {
  std::int8_t texture, music;
};
extern const CubistStageTheme stageThemes[10];
extern const std::int8_t attackTextures[10];
// The 100ATTACK block-grid cursor the menu boxes follow.
extern std::int32_t attackBlockColumn, attackBlockRow;
// The versus setting shared by the host (0 Easy, 1 Normal, 2 Hard).
extern std::int32_t sharedLevel;

void cubist_v3d_stage_new(int p, int stage);
void cubist_v3d_stage_term();
void cubist_v3d_stage_mesh_pos(int mesh, int p, float x, float y, float z);
void cubist_v3d_stage_mesh_scale(int mesh, int p, float sx);
void cubist_v3d_stage_mesh_hide(int mesh, int p);
// The music number of a stage in the current play mode.
int cubist_v3d_stage_music_number(int stage);
void cubist_v3d_stage_music(int stage);
void cubist_v3d_stage_change(int stage);
void cubist_v3d_floor_border(int width, int rows);
void cubist_v3d_backdrop_extension(int show);
void cubist_v3d_demo_cube(float x, float y, float z, float lift);
void cubist_v3d_demo_cube_term();
void cubist_v3d_menu_boxes();
void cubist_v3d_menu_boxes_term();
