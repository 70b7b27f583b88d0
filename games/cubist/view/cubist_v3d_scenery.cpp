// The 3D view's scenery: each player's floor meshes, the stage themes (textures and music), the
// floor border and backdrop extension drawn as flat quads, and the menus' demonstration cube and
// ten menu boxes.
#include <cstdio>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vlibdebug.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"
#include "games/cubist/view/primitive_tank.h"

using vlib::graphics::v3dModel;

// The one shared record behind this view: the mesh functions, the demonstration cube and the menu
// boxes keep their model pointers here, and the floor meshes and the cube also keep an in-world
// flag beside the pointer.
CubistScenery scenery;

const std::int8_t stageModeWidths[34] = {4, 5, 5, 6, 6, 7, 7, 8, 9, 4, 5, 6, 7, 8, 9, 4, 4,
                                         4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 9};
const std::int8_t attackWidths[10] = {4, 5, 5, 5, 6, 6, 6, 7, 7, 8};
// Picked by stage modulo 10. The music member is used as it stands, while the texture member is
// reduced modulo 10 before it becomes a picture number.
const CubistStageTheme stageThemes[10] = {{5, 3},  {1, 4},  {4, 16}, {2, 11}, {3, 13},
                                          {9, 15}, {5, 12}, {8, 17}, {2, 18}, {9, 22}};
// A permutation of 0 to 9, so ten stages in a row get ten different textures.
const std::int8_t attackTextures[10] = {5, 1, 4, 0, 3, 9, 6, 8, 7, 2};
// The box picked in the menu, as a cell of a grid five columns wide.
std::int32_t attackBlockColumn = 0, attackBlockRow = 0;
std::int32_t sharedLevel = 0;
// Decides what cubist_v3d_menu_boxes shows: 6 the whole grid, 5 the chosen box alone, other values
// none.
std::int32_t menuScene = 0;

namespace {

constexpr float kDegree = 0.0174533f;
constexpr int kBoxes = 10;

bool ValidMesh(int mesh, int p) { return mesh >= 0 && mesh < 4 && p >= 0 && p < 3; }

// The width of a stage kind in the current play mode; 0 outside its table.
int KindWidth(int kind) {
  // Play mode 1 has its own, shorter table. Without an application object the 34-entry table is
  // used.
  if (gApp && gApp->playMode == 1) return kind >= 0 && kind < 10 ? attackWidths[kind] : 0;
  return kind >= 0 && kind < 34 ? stageModeWidths[kind] : 0;
}

// The remainder of a negative number is negative in C++, so ten is added before the second
// remainder: -3 gives -3, then 7. A stage of 13 gives 3.
int Mod10(int stage) { return ((stage % 10) + 10) % 10; }

// The registry index of a picture, loading it when no one has yet.
int PictureIndex(const char* name) {
  // An index of 0 counts as not found, just like a negative one; cubist_v3d_stage_change applies
  // the same test to the result.
  const int found = vlibPictureManager::Find(name);
  return found > 0 ? found : vlibTextureRegistryGet()->Load(name, nullptr);
}

const float kWhite[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// A white floor strip at y 0: (x0, z0), (x1, z0), (x0, z1), (x1, z1).
void Strip(vlib::graphics::vlibPrimitiveTank* quad, float x0, float x1, float z0, float z1) {
  // The corners run in zigzag order, as a triangle strip needs; listing them around the edge would
  // fold the quad. The fourth number of each corner is w.
  const float vertices[16] = {x0, 0, z0, 1, x1, 0, z0, 1, x0, 0, z1, 1, x1, 0, z1, 1};
  quad->AddStrip({4, vertices, kWhite});
}

}  // namespace

// Makes no release call of its own: models still held should first go through the term functions,
// which take them out of the world.
void cubist_v3d_scenery_clear() { scenery = CubistScenery{}; }

// ---- Stage meshes -----------------------------------------------------------------------------

void cubist_v3d_stage_new(int p, int stage) {
  vlibLog(1, "cubist_v3d", __LINE__, "cubist_v3d_stage_new", "stage_new pl=%d st=%d \n", p, stage);
  // The width picks the mesh files, and the range check lets through 4 to 9. An unknown kind has
  // width 0 and so stops here too.
  const int width = KindWidth(stage);
  if (p < 0 || p > 2 || width < 4 || width > 9) return;
  v3dModel** meshes = scenery.stageMesh[p];
  static const char* const kParts[3] = {"base", "add", "top"};
  for (int mesh = 0; mesh < 4; ++mesh) {
    // A filled slot is kept whatever its width, so changing the stage needs cubist_v3d_stage_term
    // first.
    if (meshes[mesh]) continue;
    // Players 1 and 2 copy player 0's meshes, so player 0 has to be built before them; otherwise
    // their slots stay null. For player 0, slot 3 is a second copy of slot 2, which the rising
    // loop has already filled.
    if (p > 0) {
      meshes[mesh] = scenery.stageMesh[0][mesh] ? scenery.stageMesh[0][mesh]->Clone() : nullptr;
    } else if (mesh == 3) {
      meshes[mesh] = meshes[2] ? meshes[2]->Clone() : nullptr;
    } else {
      char file[32];
      // Width 4 and slot 0 give fl04_base.psp.qmr.
      std::snprintf(file, sizeof file, "fl%02d_%s.psp.qmr", width, kParts[mesh]);
      meshes[mesh] = cubist_v3d_load(file);
    }
    if (meshes[mesh]) meshes[mesh]->SetPriority(4);
  }
}

void cubist_v3d_stage_term() {
  for (int p = 0; p < 3; ++p) {
    vlibLog(1, "cubist_v3d", __LINE__, "cubist_v3d_stage_term", "stage_term i=%d  \n", p);
    for (int mesh = 0; mesh < 4; ++mesh) {
      // Out of the world first, then released, so that the world is not left drawing a model that
      // has been given up.
      cubist_v3d_remove(scenery.stageMesh[p][mesh], scenery.stageMeshInWorld[p][mesh]);
      cubist_v3d_release(scenery.stageMesh[p][mesh]);
    }
  }
  // Two frame calls run before control returns, so cubist_v3d_stage_change starts building new
  // meshes only after them.
  cubist_v3d_frame();
  cubist_v3d_frame();
}

void cubist_v3d_stage_mesh_pos(int mesh, int p, float x, float y, float z) {
  // A mesh enters the world when it is first positioned, not when it is loaded. The x given is
  // relative to the player's own field, which cubist_v3d_shift moves sideways.
  if (!ValidMesh(mesh, p) || !scenery.stageMesh[p][mesh]) return;
  cubist_v3d_add(scenery.stageMesh[p][mesh], scenery.stageMeshInWorld[p][mesh]);
  cubist_v3d_set_translation(scenery.stageMesh[p][mesh], x + cubist_v3d_shift(p), y, z);
}

void cubist_v3d_stage_mesh_scale(int mesh, int p, float sx) {
  if (ValidMesh(mesh, p)) cubist_v3d_set_scale(scenery.stageMesh[p][mesh], sx, 1.0f, 1.0f);
}

void cubist_v3d_stage_mesh_hide(int mesh, int p) {
  // The model stays loaded, so the next call of cubist_v3d_stage_mesh_pos brings it back.
  if (ValidMesh(mesh, p)) cubist_v3d_remove(scenery.stageMesh[p][mesh], scenery.stageMeshInWorld[p][mesh]);
}

// ---- Themes -----------------------------------------------------------------------------------

int cubist_v3d_stage_music_number(int stage) {
  const int mode = gApp ? gApp->playMode : 0;
  if (mode == 0) return stageThemes[Mod10(stage)].music;
  // Stages map to 13 up to 21, and the tenth, which would be 22, takes 11 instead: stage 4 gives
  // 17, stage 9 gives 11.
  if (mode == 1) {
    const int music = Mod10(stage) + 13;
    return music == 22 ? 11 : music;
  }
  // In the remaining modes a net game goes by the shared level. Otherwise the number follows the
  // stage up to 14, so 10 gives 3 and 14 gives 7, and from 15 on it stays at 11.
  if (netPlay) return sharedLevel == 0 ? 12 : sharedLevel == 1 ? 6 : 8;
  return stage < 15 ? stage - 7 : 11;
}

void cubist_v3d_stage_music(int stage) { title_bgm_play01(cubist_v3d_stage_music_number(stage)); }

void cubist_v3d_stage_change(int stage) {
  cubist_v3d_set_camera_mode(108);
  cubist_v3d_cube_termZZZ();
  // The old meshes must go before the loop below, because cubist_v3d_stage_new skips filled slots.
  // The loop counts up so that player 0 is there to be cloned.
  cubist_v3d_stage_term();
  for (int p = 0; p < playerCount && p < 3; ++p) cubist_v3d_stage_new(p, stage);
  // The texture is 0 to 9 and the picture names count from 1. In mode 1, stage 13 reads entry 3,
  // which is 0, and so uses CUBIST_cube1 and CUBIST_fl01.
  const int texture = gApp && gApp->playMode == 1 ? attackTextures[Mod10(stage)] : stageThemes[Mod10(stage)].texture % 10;
  if (texture < 0 || texture > 9) return;
  char cube[24], floor[24];
  std::snprintf(cube, sizeof cube, "CUBIST_cube%d", texture + 1);
  std::snprintf(floor, sizeof floor, "CUBIST_fl%02d", texture + 1);
  const int cubeIndex = PictureIndex(cube), floorIndex = PictureIndex(floor);
  if (viewModels.cubeMaster[0] && cubeIndex > 0) viewModels.cubeMaster[0]->SetMaterialTexture("CUBIST_cube1", cubeIndex, 0);
  for (int mesh = 0; mesh < 3 && floorIndex > 0; ++mesh)
    if (scenery.stageMesh[0][mesh]) scenery.stageMesh[0][mesh]->SetMaterialTexture("CUBIST_fl01", floorIndex, 0);
}

// ---- Flat quads -------------------------------------------------------------------------------

void cubist_v3d_floor_border(int width, int rows) {
  if (nearRowGroupDisabled) return;
  const double h = width * 0.5;
  // Columns are 100 units wide and the field is centred on x 0, so the edges are 50 times the
  // width to either side: width 5 gives -250 and 250.
  const float left = float((0.5 - h) * 100 - 50), right = float((h + 0.5) * 100 - 50);
  const float farZ = 22 * 100 - 50, backZ = float(rows * 100 - 50);
  if (!gateQuad) {
    gateQuad = cubist_v3d_new_quad(4);
    if (!gateQuad) return;
    if (gWorld) gWorld->AddFrame(gateQuad);
  } else {
    // The quad is kept between calls, so the old strips are dropped first; without this they would
    // pile up with each call.
    gateQuad->Reset();
  }
  gateQuad->AddReset();
  // Five pieces of 1000 units run down both sides, from z 2150 to z -2850. Each is 200 wide and
  // lies outside the field.
  for (int i = 0; i < 5; ++i) {
    const float z0 = farZ - float(i + 1) * 1000, z1 = farZ - float(i) * 1000;
    Strip(gateQuad, left - 200, left, z0, z1);
    Strip(gateQuad, right, right + 200, z0, z1);
  }
  Strip(gateQuad, left - 200, right + 200, backZ - 400, backZ);
}

void cubist_v3d_backdrop_extension(int show) {
  if (nearRowGroupDisabled || !sectionQuad) return;
  if (show == 0) {
    if (gWorld) gWorld->RemoveFrame(sectionQuad);
    return;
  }
  // The world keeps a frame once however often it is added.
  if (gWorld) gWorld->AddFrame(sectionQuad);
  // An upright quad at z 2040, 3000 wide and 1500 high, with its corners in the same zigzag order
  // as in Strip.
  static const float kVertices[16] = {1500, -1000, 2040, 1, 4500, -1000, 2040, 1,
                                      1500, 500,   2040, 1, 4500, 500,   2040, 1};
  sectionQuad->AddStrip({4, kVertices, kWhite});
}

// ---- Menu props -------------------------------------------------------------------------------

void cubist_v3d_demo_cube(float x, float y, float z, float lift) {
  v3dModel* symbol = viewModels.blueSymbol[0];
  cubist_v3d_mark_blue_show(0);
  cubist_v3d_set_translation(symbol, x, y + lift, z);
  // Two degrees a count, so a full turn takes 180 counts of frameCounter. The angle comes from the
  // counter, so this has to be called again for the symbol to turn.
  cubist_v3d_set_rotation(symbol, 0, float(frameCounter) * 2 * kDegree, 0);
  // Cloned on the first call that finds a master cube; until then each call tries again.
  if (!scenery.demoCube && viewModels.cubeMaster[0]) scenery.demoCube = viewModels.cubeMaster[0]->Clone();
  cubist_v3d_add(scenery.demoCube, scenery.demoCubeInWorld);
  cubist_v3d_set_translation(scenery.demoCube, x, y, z);
}

void cubist_v3d_demo_cube_term() {
  cubist_v3d_remove(scenery.demoCube, scenery.demoCubeInWorld);
  cubist_v3d_release(scenery.demoCube);
}

namespace {

void PlaceBox(int i, float x, float y, float z, float scale, const float (&degrees)[3]) {
  v3dModel* box = scenery.menuBox[i];
  cubist_v3d_set_translation(box, x, y, z);
  cubist_v3d_set_scale(box, scale, scale, scale);
  cubist_v3d_set_rotation(box, degrees[0] * kDegree, degrees[1] * kDegree, degrees[2] * kDegree);
}

}  // namespace

void cubist_v3d_menu_boxes() {
  for (int i = 0; i < kBoxes; ++i) {
    // Later calls load nothing for filled slots and go on to the placing below. Box 0 comes first
    // because the other nine are cloned from it; if its load fails, they stay null and the next
    // call tries again.
    if (scenery.menuBox[i]) continue;
    if (i == 0) {
      scenery.menuBox[0] = cubist_v3d_load("cubistbx01.psp.qmr");
      if (scenery.menuBox[0]) {
        scenery.menuBox[0]->LoadMotion("cubistbx01.qmm", 0);
        if (scenery.menuBox[0]->Control()) scenery.menuBox[0]->Control()->Play(0, 1, 0.0f);
      }
    } else if (scenery.menuBox[0]) {
      scenery.menuBox[i] = scenery.menuBox[0]->Clone();
    }
    if (scenery.menuBox[i] && gWorld) gWorld->AddFrame(scenery.menuBox[i]);
  }
  static const float kGridTurns[kBoxes][3] = {{18, 16, 8}, {18, 20, 5}, {18, 24, 2}, {18, 28, -1}, {18, 32, -2},
                                              {10, 16, 4}, {10, 20, 2}, {10, 24, 0}, {10, 28, -2}, {10, 32, -4}};
  static const float kChosenTurn[3] = {20, 40, -4};
  bool placed[kBoxes] = {};
  if (menuScene == 6) {
    for (int i = 0; i < kBoxes; ++i) {
      // Five columns 550 apart in two rows: box 7 is in column 2 of the second row, at x 0, y 300.
      PlaceBox(i, float(-1100 + 550 * (i % 5)), i < 5 ? -200.0f : 300.0f, 800, 0.8f, kGridTurns[i]);
      placed[i] = true;
    }
  } else if (menuScene == 5) {
    // Column 2 and row 1 give box 7. A choice outside the ten boxes places none.
    const int chosen = attackBlockColumn + attackBlockRow * 5;
    if (chosen >= 0 && chosen < kBoxes) {
      PlaceBox(chosen, 1050, -100, 400, 0.8f, kChosenTurn);
      placed[chosen] = true;
    }
  }
  // Boxes not in use stay in the world and are parked far outside the scene, 200 apart, so showing
  // them again needs only a new position.
  for (int i = 0; i < kBoxes; ++i)
    if (!placed[i]) cubist_v3d_set_translation(scenery.menuBox[i], float(20000 + 200 * i), 20000, 400);
}

void cubist_v3d_menu_boxes_term() {
  cubist_hud_clear();
  // Taken by reference, so the release call gets the slot itself and not a copy of the pointer.
  for (v3dModel*& box : scenery.menuBox) {
    if (box && gWorld) gWorld->RemoveFrame(box);
    cubist_v3d_release(box);
  }
}
