// The 3D view's models: the shared masters of the cubes, marks and effects, one instance per
// visible thing in fixed slot tables, the players' figures and the near-row group's members.
// Every setter compares with what it wrote last and touches the engine only on a change.
#include <cstring>
#include <vector>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibdebug.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"
#include "games/cubist/view/cubist_v3d_files.h"

using vlib::graphics::v3dModel;
using vx::gu::VisibleState;

// Owns the view's models through raw pointers: a filled slot holds a reference that must be
// dropped with cubist_v3d_release. Static storage starts at zero, so the -1 "nothing written"
// markers in the caches exist once cubist_v3d_tables_clear has run.
CubistViewModels viewModels;

// Indexed by pose number, which is also the motion slot. Pose 2 runs to its end once, and pose 3
// starts and ends at 1.0, so its section has no length and the figure holds one posture.
const CubistPosePlay posePlay[7] = {{0.0f, 8.0f, 1}, {0.0f, 8.0f, 1}, {0.0f, 8.0f, 0}, {1.0f, 1.0f, 0},
                                    {0.0f, 8.0f, 1}, {0.0f, 8.0f, 1}, {0.0f, 8.0f, 1}};

namespace {

// Radians per degree: 90 * kDegree is about 1.5708, a quarter turn.
constexpr float kDegree = 0.0174533f;
// A coordinate far outside the stage, where the blue symbol is put when it must not be seen while
// its panel stays.
constexpr float kParked = 999999.0f;
CubistViewModels& V = viewModels;

// Guards the first index of the tables, which have three players.
bool ValidPlayer(int p) { return p >= 0 && p < 3; }
bool ValidCube(int p, int s) { return ValidPlayer(p) && s >= 0 && s < kViewCubeSlots; }
bool ValidMark(int p, int n) { return ValidPlayer(p) && n >= 0 && n < kViewMarkSlots; }
bool IsLocal(int p) { return gApp && p == gApp->localPlayer; }

// Null before the application exists and for a player out of range, so callers test one pointer
// instead of both conditions.
Stage* StageOf(int p) { return gApp && ValidPlayer(p) ? gApp->stages[p] : nullptr; }

// The logged line number is the one of this helper, so the function name passed in is what tells
// the callers apart.
void Log(const char* function, const char* format, int a = 0, int b = 0, int c = 0) {
  vlibLog(1, "cubist_v3d", __LINE__, function, format, a, b, c);
}

// A model with its motions in slots 0..; null when the model or a motion does not load.
v3dModel* LoadWithMotions(const char* file, const char* const* motions, int count) {
  v3dModel* model = cubist_v3d_load(file);
  if (!model) return nullptr;
  // The slot number equals the pose number for the figures, which lets PlayPose pass a pose
  // straight on as a motion.
  for (int i = 0; i < count; ++i) model->LoadMotion(motions[i], i);
  // The model's status does not cover its motions: a damaged motion shows in the motion set's.
  const auto* control = model->Control();
  // Status 1 means a failed load. A model with one bad motion is given up as a whole, so callers
  // get either a complete model or null.
  if (model->GetLoadStatus() == 1 || (control && control->set_ && control->set_->GetLoadStatus() == 1)) {
    vlibLog(1, "cubist_v3d", __LINE__, "LoadWithMotions", "no motion for %s\n", file);
    vlibObjectRelease(model);
    return nullptr;
  }
  return model;
}

// A master that failed to load gives null here, and the instance is then left out instead of
// failing later.
v3dModel* Copy(const v3dModel* master) { return master ? master->Clone() : nullptr; }

// Marks a cache as "nothing written", so that the next placement differs from it and reaches the
// model. A real place must therefore not have -1 in all its components.
void ResetCache(std::int32_t (&cache)[2]) { cache[0] = cache[1] = -1; }
void ResetCache(float (&cache)[3]) { cache[0] = cache[1] = cache[2] = -1.0f; }

}  // namespace

// ---- Shared helpers of the view's models -----------------------------------------------------

float cubist_v3d_shift(int p) { return gApp && ValidPlayer(p) ? float(gApp->viewSlot[p]) * stageSpacing : 0.0f; }

v3dModel* cubist_v3d_load(const char* file) {
  auto* model = new v3dModel(file);
  if (!model) return nullptr;
  if (model->GetLoadStatus() == 1) {
    vlibLog(1, "cubist_v3d", __LINE__, "cubist_v3d_load", "no model %s\n", file);
    vlibObjectRelease(model);
    return nullptr;
  }
  return model;
}

// The flag keeps a model from entering the world twice. Without a world the flag stays 0, so a
// later call can still add the model.
void cubist_v3d_add(v3dModel* model, std::uint8_t& inWorld) {
  if (!model || inWorld || !gWorld) return;
  gWorld->AddFrame(model);
  inWorld = 1;
}

// A null model returns before the flag is cleared, so take a model out of the world while its slot
// still points to it and release it afterwards. Without a world the flag is cleared all the same.
void cubist_v3d_remove(v3dModel* model, std::uint8_t& inWorld) {
  if (!model || !inWorld) return;
  if (gWorld) gWorld->RemoveFrame(model);
  inWorld = 0;
}

// Takes the slot by reference and empties it, since the functions that create models treat a
// filled slot as already made.
void cubist_v3d_release(v3dModel*& model) {
  if (model) vlibObjectRelease(model);
  model = nullptr;
}

// ---- Transform writes with the change test -------------------------------------------------------

void cubist_v3d_set_translation(v3dModel* model, float x, float y, float z) {
  if (!model) return;
  // Elements 12 to 14 of the matrix are the translation. Comparing with the model's own matrix
  // means that this test needs no separate cache, and it holds for values written by other callers
  // too.
  float* m = model->state_->matrix.m;
  if (m[12] == x && m[13] == y && m[14] == z) return;
  m[12] = x;
  m[13] = y;
  m[14] = z;
  m[15] = 1.0f;
  model->state_->dirty |= VisibleState::kDirtyTranslation;
}

void cubist_v3d_set_scale(v3dModel* model, float x, float y, float z) {
  if (!model) return;
  vlibVec3& s = model->state_->scale;
  // An exact comparison is enough, because it asks whether the same value is being written again,
  // not whether two results are close.
  if (s.x == x && s.y == y && s.z == z) return;
  s = {x, y, z};
  model->state_->dirty |= VisibleState::kDirtyScale;
}

void cubist_v3d_set_rotation(v3dModel* model, float x, float y, float z) {
  if (!model) return;
  vlibVec3& r = model->state_->rotation;
  if (r.x == x && r.y == y && r.z == z) return;
  r = {x, y, z};
  model->state_->dirty |= VisibleState::kDirtyRotation;
}

void cubist_v3d_tables_clear() {
  // Overwrites the pointers without releasing them, so models still held must be released before
  // this call. The struct holds plain pointers, numbers and arrays, which is why it can be filled
  // by bytes; the caches then need their -1 markers put back.
  std::memset(&viewModels, 0, sizeof viewModels);
  for (int p = 0; p < 3; ++p) {
    for (int s = 0; s < kViewCubeSlots; ++s) {
      ResetCache(V.cubePos[p][s]);
      ResetCache(V.cubeEffectPos[p][s]);
    }
    ResetCache(V.bluePos[p]);
    for (int n = 0; n < kViewMarkSlots; ++n) {
      ResetCache(V.redPos[p][n]);
      ResetCache(V.greenPos[p][n]);
    }
    ResetCache(V.playerPos[p]);
    V.playerRot[p] = -1.0f;
  }
  cubist_v3d_scenery_clear();
}

// ---- Masters ----------------------------------------------------------------------------------

void cubist_v3d_etc_init(int p) {
  if (!ValidPlayer(p)) return;
  Log("cubist_v3d_etc_init", "cubist_v3d_etc_init 001 pl=%d\n", p);
  // Player 0 must be set up before the others: this branch loads the shared masters, and the other
  // players copy their blue pair from slot 0. The tests on empty slots make a repeated call load
  // just what is still absent.
  if (p == 0) {
    static const char* const kCubes[3] = {"c_nml1.psp.qmr", "cube_adv.psp.qmr", "cube_fob.psp.qmr"};
    for (int k = 0; k < 3; ++k)
      if (!V.cubeMaster[k]) V.cubeMaster[k] = cubist_v3d_load(kCubes[k]);
    if (!V.bluePanel[0]) V.bluePanel[0] = cubist_v3d_load("c_blue.psp.qmr");
    if (!V.blueSymbol[0]) V.blueSymbol[0] = cubist_v3d_load("b_mark.psp.qmr");
    if (!V.redPanelMaster) V.redPanelMaster = cubist_v3d_load("c_red.psp.qmr");
    if (!V.redSymbolMaster) V.redSymbolMaster = cubist_v3d_load("r_mark.psp.qmr");
    if (!V.greenPanelMaster) V.greenPanelMaster = cubist_v3d_load("c_green.psp.qmr");
    if (!V.greenSymbolMaster) V.greenSymbolMaster = cubist_v3d_load("g_mark.psp.qmr");
    for (v3dModel* symbol : {V.blueSymbol[0], V.redSymbolMaster, V.greenSymbolMaster})
      cubist_v3d_set_scale(symbol, 0.65f, 0.65f, 0.65f);
    // Starting tilt of the symbols. The mark calls later replace it with a spin about y.
    cubist_v3d_set_rotation(V.blueSymbol[0], 90 * kDegree, 0, 90 * kDegree);
    cubist_v3d_set_rotation(V.redSymbolMaster, 90 * kDegree, 0, 0);
    cubist_v3d_set_rotation(V.greenSymbolMaster, 90 * kDegree, 0, 0);
    return;
  }
  if (!V.bluePanel[p]) V.bluePanel[p] = Copy(V.bluePanel[0]);
  if (!V.blueSymbol[p]) V.blueSymbol[p] = Copy(V.blueSymbol[0]);
}

void cubist_v3d_etc_term(int p) {
  if (!ValidPlayer(p)) return;
  Log("cubist_v3d_etc_term", "01 efe etc_term %d \n", p);
  // Everything leaves the world before anything is released. The later deletes call remove again,
  // which does nothing once the flag is 0.
  for (int s = 0; s < kViewCubeSlots; ++s) cubist_v3d_remove(V.cubeEffect[p][s], V.cubeEffectInWorld[p][s]);
  cubist_v3d_mark_blue_hide(p);
  for (int n = 0; n < kViewMarkSlots; ++n) {
    cubist_v3d_mark_red_hide(p, n);
    cubist_v3d_mark_green_hide(p, n);
  }
  for (int s = 0; s < kViewCubeSlots; ++s) cubist_v3d_cube_efe_delete(p, s);
  // The cube masters are shared by the three players and go with player 0, so after that
  // cubist_v3d_cube_new makes no cubes until cubist_v3d_etc_init(0) has loaded them again.
  if (p == 0)
    for (v3dModel*& master : V.cubeMaster) cubist_v3d_release(master);
  cubist_v3d_release(V.bluePanel[p]);
  cubist_v3d_release(V.blueSymbol[p]);
  ResetCache(V.bluePos[p]);
  for (int n = 0; n < kViewMarkSlots; ++n) {
    cubist_v3d_release(V.redPanel[p][n]);
    cubist_v3d_release(V.redSymbol[p][n]);
    cubist_v3d_release(V.greenPanel[p][n]);
    cubist_v3d_release(V.greenSymbol[p][n]);
    ResetCache(V.redPos[p][n]);
    ResetCache(V.greenPos[p][n]);
  }
}

// ---- Near-row group ---------------------------------------------------------------------------

namespace {

// The group belongs to the local player's stage alone. For another player, or with the group
// disabled or not yet made, the group functions do nothing.
bool GroupOpen(int p) { return !nearRowGroupDisabled && nearRowGroup && ValidPlayer(p) && IsLocal(p); }

// Maps a member number to its model: 0 to 89 are cube slots, 90 is the player's figure, and other
// numbers or empty slots give null.
v3dModel* Member(int p, int member) {
  return member == kNearRowPlayer ? V.playerModel[p] : member >= 0 && member < kViewCubeSlots ? V.cubeModel[p][member] : nullptr;
}

// The caller must have checked GroupOpen and that the member is not in the group yet; neither is
// tested here.
void Join(int p, int member) {
  v3dModel* model = Member(p, member);
  if (!model) return;
  nearRowGroup->AddFrame(model);
  nearRowMember[p][member] = 1;
}

}  // namespace

// Empties the group but keeps the member flags, so cubist_v3d_near_row_rebuild can fill it again
// from them.
void cubist_v3d_near_row_clear(int p) {
  if (GroupOpen(p)) nearRowGroup->ClearFrames();
}

void cubist_v3d_near_row_rebuild(int p) {
  if (!GroupOpen(p)) return;
  // Adds the flagged members without looking at what the group already holds, so it must be empty
  // at this point. A flag whose model slot is empty is passed over.
  for (int s = 0; s < kViewCubeSlots; ++s)
    if (nearRowMember[p][s] && V.cubeModel[p][s]) nearRowGroup->AddFrame(V.cubeModel[p][s]);
  if (nearRowMember[p][kNearRowPlayer] && V.playerModel[p]) nearRowGroup->AddFrame(V.playerModel[p]);
}

void cubist_v3d_near_row_remove(int p, int member) {
  if (!GroupOpen(p) || member < 0 || member > kNearRowPlayer || !nearRowMember[p][member]) return;
  // The flag must be cleared before the rebuild, which would otherwise put the member straight
  // back. Removal works by emptying the group and adding the remaining members again.
  nearRowMember[p][member] = 0;
  if (v3dModel* model = Member(p, member)) model->SetPriority(4);
  nearRowGroup->ClearFrames();
  cubist_v3d_near_row_rebuild(p);
}

void cubist_v3d_near_row_add_neighbours(int s, int p) {
  Stage* stage = StageOf(p);
  // The width test also protects the remainder operations below from a division by zero.
  if (!GroupOpen(p) || !stage || stage->width <= 0 || s < 0) return;
  const int width = stage->width;
  // The neighbours in the same row and the cube one row further back; -1 stands for none at a
  // row's end. With width 4, slot 5 gives 6, 4 and 1, slot 7 gives none, 6 and 3, and slot 0 gives
  // 1, none and -4, which the range test drops.
  const int around[3] = {s % width != width - 1 ? s + 1 : -1, s % width != 0 ? s - 1 : -1, s - width};
  // A cube already taken out of the world (fallen or captured) stays out of the group too.
  for (int n : around)
    if (n >= 0 && n < kViewCubeSlots && V.cubeInWorld[p][n] && !nearRowMember[p][n]) Join(p, n);
}

// ---- Cubes ------------------------------------------------------------------------------------

void cubist_v3d_cube_new(int p, int kind, int s) {
  // A filled slot is left alone, so the wave can call this every frame. It also means that a cube
  // taken out by cubist_v3d_cube_hide stays hidden, and that a new kind takes effect only after
  // cubist_v3d_cube_delete.
  if (!ValidCube(p, s) || kind < 0 || kind > 2 || V.cubeModel[p][s]) return;
  v3dModel* model = Copy(V.cubeMaster[kind]);
  if (!model) return;
  V.cubeModel[p][s] = model;
  ResetCache(V.cubePos[p][s]);
  cubist_v3d_add(model, V.cubeInWorld[p][s]);
  Stage* stage = StageOf(p);
  if (!GroupOpen(p) || !stage || !stage->section) return;
  // Slots count from the back row, so the last row is the nearest one. With width 4 and depth 5,
  // slots 16 to 19 join the group.
  if (s >= stage->width * (stage->section->depth - 1)) Join(p, s);
}

void cubist_v3d_cube_pos(int p, int s, float x, float y, float z) {
  if (!ValidCube(p, s) || !V.cubeModel[p][s]) return;
  // The cache holds the arguments before the side shift is added. If the stage moves to another
  // side slot, the cache must be reset before the same x is written again.
  float* cache = V.cubePos[p][s];
  if (cache[0] == x && cache[1] == y && cache[2] == z) return;
  cache[0] = x;
  cache[1] = y;
  cache[2] = z;
  // Half a cube in x and, with y growing downwards, half a cube up in y. In z it is 50 to the
  // cube's middle and 50 more for the model's off-centre origin. Without a shift, (100, 0, 200)
  // becomes (150, -50, 300).
  cubist_v3d_set_translation(V.cubeModel[p][s], x + 50 + cubist_v3d_shift(p), y - 50, z + 100);
}

void cubist_v3d_cube_rot(int p, int s, float rx, float ry, float rz) {
  // Needs no table cache, because the setter compares with the model's own state, and an empty
  // slot passes null, which the setter ignores.
  if (ValidCube(p, s)) cubist_v3d_set_rotation(V.cubeModel[p][s], rx, ry, rz);
}

void cubist_v3d_cube_scale(int p, int s, float sx, float sy, float sz) {
  if (ValidCube(p, s)) cubist_v3d_set_scale(V.cubeModel[p][s], sx, sy, sz);
}

void cubist_v3d_cube_hide(int p, int s) {
  if (!ValidCube(p, s)) return;
  // The group is left first, while the slot still leads to the model. The model itself is kept, so
  // the slot counts as filled until it is deleted.
  cubist_v3d_near_row_remove(p, s);
  cubist_v3d_remove(V.cubeModel[p][s], V.cubeInWorld[p][s]);
  ResetCache(V.cubePos[p][s]);
}

void cubist_v3d_cube_remove(int p, int s) {
  if (!ValidCube(p, s)) return;
  // Unlike cubist_v3d_cube_hide, this clears just the flag and does not refill the group, which
  // goes on holding the model until it is cleared and rebuilt.
  nearRowMember[p][s] = 0;
  cubist_v3d_remove(V.cubeModel[p][s], V.cubeInWorld[p][s]);
  ResetCache(V.cubePos[p][s]);
}

// A model released while the world still holds it would stay on screen for good: it leaves the
// world first.
void cubist_v3d_cube_delete(int p, int s) {
  if (!ValidCube(p, s)) return;
  cubist_v3d_remove(V.cubeModel[p][s], V.cubeInWorld[p][s]);
  cubist_v3d_release(V.cubeModel[p][s]);
  ResetCache(V.cubePos[p][s]);
}

void cubist_v3d_cube_termZZZ() {
  Log("cubist_v3d_cube_termZZZ", "cube test \n");
  // Two passes, so that the cubes of all three players are out of the group and the world before
  // the first one is released.
  for (int p = 0; p < 3; ++p)
    for (int s = 0; s < kViewCubeSlots; ++s) cubist_v3d_cube_hide(p, s);
  for (int p = 0; p < 3; ++p)
    for (int s = 0; s < kViewCubeSlots; ++s) cubist_v3d_release(V.cubeModel[p][s]);
  // These are full view steps, so a call to this function moves the view on by two frames.
  cubist_v3d_frame();
  cubist_v3d_frame();
}

// ---- Cube effects -----------------------------------------------------------------------------

void cubist_v3d_cube_efe_newZZZ(int p, int s) {
  if (!ValidCube(p, s) || V.cubeEffect[p][s]) return;
  vlibLog(1, "cubist_v3d", __LINE__, "cubist_v3d_cube_efe_newZZZ", "(%d)efe new %d,%d %x\n", 0, p, s,
          unsigned(V.cubeEffectMaster != nullptr));
  // The master is loaded by cubist_v3d_drop_efe_new(0). Until then the copy is null and no effect
  // appears.
  v3dModel* effect = Copy(V.cubeEffectMaster);
  if (!effect) return;
  V.cubeEffect[p][s] = effect;
  Log("cubist_v3d_cube_efe_newZZZ", "efe add %d,%d\n", p, s);
  cubist_v3d_add(effect, V.cubeEffectInWorld[p][s]);
  Log("cubist_v3d_cube_efe_newZZZ", "safe add_end %d,%d\n", p, s);
  if (effect->Control()) {
    effect->Control()->Play(0, 1, 0.0f);
    // Plays motion 0 once, from 0 to 2, without looping.
    effect->Control()->PlaySection(0, 0, 0.0f, 2.0f, 1.0f);
  }
}

void cubist_v3d_cube_efe_pos(int p, int s, int x, int z) {
  if (!ValidCube(p, s) || !V.cubeEffect[p][s]) return;
  std::int32_t* cache = V.cubeEffectPos[p][s];
  if (cache[0] == x && cache[1] == z) return;
  cache[0] = x;
  cache[1] = z;
  // Effects lie at floor height, y 0. Without a shift, grid place (200, 300) becomes (251, 0,
  // 399).
  cubist_v3d_set_translation(V.cubeEffect[p][s], float(x) + 50 + cubist_v3d_shift(p) + 1.0f, 0, float(z) + 100 - 1.0f);
}

void cubist_v3d_cube_efe_remove(int p, int s) {
  if (!ValidCube(p, s)) return;
  // The model stays in its slot, so cubist_v3d_cube_efe_newZZZ will not start the effect again
  // before cubist_v3d_cube_efe_delete has emptied it.
  cubist_v3d_remove(V.cubeEffect[p][s], V.cubeEffectInWorld[p][s]);
  ResetCache(V.cubeEffectPos[p][s]);
}

void cubist_v3d_cube_efe_delete(int p, int s) {
  if (!ValidCube(p, s)) return;
  cubist_v3d_remove(V.cubeEffect[p][s], V.cubeEffectInWorld[p][s]);
  cubist_v3d_release(V.cubeEffect[p][s]);
  ResetCache(V.cubeEffectPos[p][s]);
}

void cubist_v3d_cube_effects_release(int p) {
  for (int s = 0; s < kViewCubeSlots; ++s) cubist_v3d_cube_efe_delete(p, s);
}

// ---- Marks ------------------------------------------------------------------------------------

namespace {

// Adds a panel and its symbol (resetting the grid cache) and places the panel when (x, z) moved;
// true when the place changed.
// One in-world flag covers a panel and its symbol.
void ShowPair(v3dModel* panel, v3dModel* symbol, std::uint8_t& inWorld, std::int32_t (&cache)[2]) {
  if (inWorld) return;
  // The shared flag has just shown that the pair is out of the world, so the symbol's temporary
  // flag can start at 0.
  std::uint8_t symbolShown = 0;
  cubist_v3d_add(symbol, symbolShown);
  cubist_v3d_add(panel, inWorld);
  // If the panel is null but the symbol went in, the pair must still count as shown; otherwise the
  // symbol would be added again on the next call.
  inWorld = inWorld || symbolShown;
  ResetCache(cache);
}

bool PlacePanel(int p, v3dModel* panel, v3dModel* symbol, std::uint8_t& inWorld, std::int32_t (&cache)[2], int x, int z) {
  // Showing comes before the comparison because it resets the cache: a mark that reappears at its
  // old place then counts as moved and is written again.
  ShowPair(panel, symbol, inWorld, cache);
  if (cache[0] == x && cache[1] == z) return false;
  cache[0] = x;
  cache[1] = z;
  cubist_v3d_set_translation(panel, float(x) + 50 + cubist_v3d_shift(p), 0, float(z));
  // Tells the caller to move the symbol as well, which this function does not place.
  return true;
}

void HidePair(v3dModel* panel, v3dModel* symbol, std::uint8_t& inWorld) {
  if (!inWorld) return;
  std::uint8_t symbolShown = 1;
  cubist_v3d_remove(symbol, symbolShown);
  cubist_v3d_remove(panel, inWorld);
  // cubist_v3d_remove leaves the flag alone when the panel is null, so the flag is cleared here
  // for a pair that has just a symbol.
  inWorld = 0;
}

void PlaceColoured(int p, int n, int x, int z, v3dModel* (&panels)[3][kViewMarkSlots],
                   v3dModel* (&symbols)[3][kViewMarkSlots], std::uint8_t (&inWorld)[3][kViewMarkSlots],
                   std::int32_t (&cache)[3][kViewMarkSlots][2], const v3dModel* panelMaster,
                   const v3dModel* symbolMaster) {
  if (!ValidMark(p, n)) return;
  // Instances are copied from the masters on first use and then kept, so hiding and showing a mark
  // makes no new models.
  if (!panels[p][n]) panels[p][n] = Copy(panelMaster);
  if (!symbols[p][n]) {
    symbols[p][n] = Copy(symbolMaster);
    cubist_v3d_set_rotation(symbols[p][n], 90 * kDegree, 0, 0);
  }
  // One model is enough to go on, since the calls below ignore a null one.
  if (!panels[p][n] && !symbols[p][n]) return;
  // The symbol is moved only when the panel was. It floats at y -130, above the panel at 0.
  if (PlacePanel(p, panels[p][n], symbols[p][n], inWorld[p][n], cache[p][n], x, z))
    cubist_v3d_set_translation(symbols[p][n], float(x) + 50 + cubist_v3d_shift(p), -130, float(z));
  // Two degrees a frame, a full turn in 180 frames. The angle comes from the shared frame counter,
  // so the red and green symbols turn in step.
  cubist_v3d_set_rotation(symbols[p][n], 0, float(frameCounter) * 2 * kDegree, 0);
}

}  // namespace

void cubist_v3d_mark_blue_show(int p) {
  if (ValidPlayer(p)) ShowPair(V.bluePanel[p], V.blueSymbol[p], V.blueInWorld[p], V.bluePos[p]);
}

void cubist_v3d_mark_blue(int p, int x, int z) {
  // The player number indexes the tables directly, so the caller must pass 0 to 2.
  v3dModel* symbol = V.blueSymbol[p];
  const bool moved = PlacePanel(p, V.bluePanel[p], symbol, V.blueInWorld[p], V.bluePos[p], x, z);
  if (gApp && gApp->playMode == 0 && StageOf(0)) {
    // The size follows player 0's stage, whichever player the mark belongs to.
    const float scale = StageOf(0)->stageKind < 5 ? 0.5f : 0.6f;
    cubist_v3d_set_scale(symbol, scale, scale, scale);
  }
  if (saveRecord.guideMark == 1) {
    if (moved) cubist_v3d_set_translation(symbol, float(x) + 50 + cubist_v3d_shift(p), -130, float(z));
    // One degree a frame, half the speed of the red and green symbols.
    cubist_v3d_set_rotation(symbol, 0, float(frameCounter) * kDegree, 0);
  } else {
    // The symbol is moved away rather than removed because it shares one in-world flag with the
    // panel, which stays visible. Writing the same place again on later frames leaves the model
    // untouched.
    cubist_v3d_set_translation(symbol, kParked, kParked, kParked);
  }
}

void cubist_v3d_mark_red(int p, int n, int x, int z) {
  PlaceColoured(p, n, x, z, V.redPanel, V.redSymbol, V.redInWorld, V.redPos, V.redPanelMaster, V.redSymbolMaster);
}

void cubist_v3d_mark_green(int p, int n, int x, int z) {
  PlaceColoured(p, n, x, z, V.greenPanel, V.greenSymbol, V.greenInWorld, V.greenPos, V.greenPanelMaster,
                V.greenSymbolMaster);
}

void cubist_v3d_mark_blue_hide(int p) {
  if (ValidPlayer(p)) HidePair(V.bluePanel[p], V.blueSymbol[p], V.blueInWorld[p]);
}

void cubist_v3d_mark_red_hide(int p, int n) {
  if (ValidMark(p, n)) HidePair(V.redPanel[p][n], V.redSymbol[p][n], V.redInWorld[p][n]);
}

void cubist_v3d_mark_green_hide(int p, int n) {
  if (ValidMark(p, n)) HidePair(V.greenPanel[p][n], V.greenSymbol[p][n], V.greenInWorld[p][n]);
}

void cubist_v3d_marks_hide(int p, int blue, int redFrom, int greenFrom) {
  if (blue) cubist_v3d_mark_blue_hide(p);
  // Marks must be numbered from 0 without gaps: with redFrom 3, numbers 3 to 49 are hidden. A
  // negative start hides the whole range, and 50 or more hides none.
  for (int n = redFrom < 0 ? 0 : redFrom; n < kViewMarkSlots; ++n) cubist_v3d_mark_red_hide(p, n);
  for (int n = greenFrom < 0 ? 0 : greenFrom; n < kViewMarkSlots; ++n) cubist_v3d_mark_green_hide(p, n);
}

// ---- Players ----------------------------------------------------------------------------------

namespace {

void PlayPose(v3dModel* model, int pose) {
  // A pose outside 0 to 6 has no entry in posePlay and no motion slot, so the current motion goes
  // on.
  if (!model || !model->Control() || pose < 0 || pose > 6) return;
  const CubistPosePlay& play = posePlay[pose];
  model->Control()->PlaySection(pose, play.loop, play.start, play.end, 1.0f);
}

}  // namespace

void cubist_v3d_player_new(int p, int character) {
  if (!ValidPlayer(p) || character < 0 || character >= kViewCharacters) {
    Log("cubist_v3d_player_new", "player new bad p_no=%d char_no=%d \n", p, character);
    return;
  }
  // A filled slot keeps its figure, so changing the character needs cubist_v3d_player_term first.
  if (V.playerModel[p]) {
    Log("cubist_v3d_player_new", "player new err p_no=%d \n", p);
    return;
  }
  Log("cubist_v3d_player_new", "player new p_no=%d char_no=%d \n", p, character);
  // The table stores the player number plus one, so 0 (not loaded) becomes -1, which ValidPlayer
  // rejects, and a stored 2 means player 1.
  const int owner = V.characterOwner[character] - 1;
  v3dModel* model = nullptr;
  // Players 1 and 2 copy a figure that is already loaded, provided its owner still has it. Player
  // 0 loads from the files each time and becomes the owner.
  if (p > 0 && ValidPlayer(owner) && V.playerModel[owner]) {
    model = Copy(V.playerModel[owner]);
    Log("cubist_v3d_player_new", "player new003 p_no=%d char_no=%d \n", p, character);
  } else {
    const cubist::CharacterFiles& files = cubist::kCharacterFiles[character];
    model = LoadWithMotions(files.model, files.motions, 7);
    if (model) V.characterOwner[character] = p + 1;
    Log("cubist_v3d_player_new", "player new002 p_no=%d char_no=%d \n", p, character);
  }
  if (!model) return;
  V.playerModel[p] = model;
  // Two view steps pass with the figure in its slot but not yet in the world.
  cubist_v3d_frame();
  cubist_v3d_frame();
  cubist_v3d_add(model, V.playerInWorld[p]);
  // Must match the motion started below, since cubist_v3d_player_pose ignores a request for the
  // pose it has on record.
  V.playerPose[p] = 0;
  if (model->Control()) model->Control()->Play(0, 1, 0.0f);
  ResetCache(V.playerPos[p]);
  V.playerRot[p] = -1.0f;
  if (GroupOpen(p)) Join(p, kNearRowPlayer);
}

void cubist_v3d_title_player(int character) {
  cubist_v3d_player_new(0, character);
  // cubist_v3d_player_new puts the local player's figure into the near-row group; the title's
  // figure is taken out again.
  cubist_v3d_near_row_remove(0, kNearRowPlayer);
  // Recorded together with motion 1 started below, so a later request for pose 1 does not restart
  // it.
  V.playerPose[0] = 1;
  if (V.playerModel[0] && V.playerModel[0]->Control()) V.playerModel[0]->Control()->Play(1, 1, 0.0f);
}

// Takes world coordinates as they are: no side shift, height offset or half cube is added, and the
// position cache is not touched.
void cubist_v3d_title_player_pos(float x, float y, float z) { cubist_v3d_set_translation(V.playerModel[0], x, y, z); }

void cubist_v3d_player_pos(int p, float x, float y, float z) {
  if (!ValidPlayer(p) || !V.playerModel[p]) return;
  Stage* stage = StageOf(p);
  // The player's own height offset is part of the cached height, so a change of the offset alone
  // moves the figure too.
  const float h = stage && stage->player ? stage->player->heightOffset : 0.0f;
  float* cache = V.playerPos[p];
  // Here x gets the side shift but no half cube, while z gets 50.
  const float shown[3] = {x + cubist_v3d_shift(p), y + h, z + 50};
  if (cache[0] == x && cache[1] == y + h && cache[2] == z) return;
  cache[0] = x;
  cache[1] = y + h;
  cache[2] = z;
  cubist_v3d_set_translation(V.playerModel[p], shown[0], shown[1], shown[2]);
}

void cubist_v3d_player_rot(int p, float angleY) {
  if (!ValidPlayer(p) || !V.playerModel[p] || V.playerRot[p] == angleY) return;
  V.playerRot[p] = angleY;
  cubist_v3d_set_rotation(V.playerModel[p], 0, angleY, 0);
}

void cubist_v3d_player_pose(int p, int pose) {
  // Asking for the same pose on each frame must not restart its motion, so only a change goes
  // through.
  if (!ValidPlayer(p) || pose == V.playerPose[p]) return;
  V.playerPose[p] = pose;
  PlayPose(V.playerModel[p], pose);
}

void cubist_v3d_player_hide_all() {
  for (int p = 0; p < 3; ++p) {
    if (!V.playerInWorld[p]) continue;
    // The figure leaves the group before the world, and its model is kept.
    cubist_v3d_near_row_remove(p, kNearRowPlayer);
    cubist_v3d_remove(V.playerModel[p], V.playerInWorld[p]);
  }
}

void cubist_v3d_player_term(int noStep) {
  for (int p = 0; p < 3; ++p) {
    // The order is group, world, release: the first two steps still need the model in its slot.
    cubist_v3d_near_row_remove(p, kNearRowPlayer);
    cubist_v3d_remove(V.playerModel[p], V.playerInWorld[p]);
    cubist_v3d_release(V.playerModel[p]);
    ResetCache(V.playerPos[p]);
    V.playerRot[p] = -1.0f;
    V.playerPose[p] = 0;
  }
  // With the figures released nobody owns a character any more, so the next player to ask for one
  // loads it from the files.
  for (std::int32_t& owner : V.characterOwner) owner = 0;
  // With noStep set to 1 the caller is spared the two view steps below.
  if (noStep == 1) return;
  cubist_v3d_frame();
  cubist_v3d_frame();
}

bool cubist_v3d_player_translation(int p, float out[3]) {
  if (!ValidPlayer(p) || !V.playerModel[p]) return false;
  // Read from the model itself, so the result includes the side shift, the height offset and the
  // 50 added to z, unlike the arguments of cubist_v3d_player_pos.
  const float* m = V.playerModel[p]->state_->matrix.m;
  out[0] = m[12];
  out[1] = m[13];
  out[2] = m[14];
  return true;
}

// ---- Drop effects -----------------------------------------------------------------------------

void cubist_v3d_drop_efe_new(int p) {
  if (!ValidPlayer(p) || V.dropEffect[p]) return;
  if (p > 0) {
    // Player 0's effect must exist first. If it does not, the slot stays empty and a later call
    // can try again.
    V.dropEffect[p] = Copy(V.dropEffect[0]);
    return;
  }
  static const char* const kDrop[1] = {"c_effe.qms.qmm"};
  static const char* const kCube[1] = {"c_effe2.qms.qmm"};
  V.dropEffect[0] = LoadWithMotions("c_effe.qms.psp.qmr", kDrop, 1);
  // The master of the cube effects is loaded along with player 0's drop effect, so cubes have no
  // effects before this call.
  if (!V.cubeEffectMaster) V.cubeEffectMaster = LoadWithMotions("c_effe2.qms.psp.qmr", kCube, 1);
  cubist_v3d_set_scale(V.cubeEffectMaster, 0.95f, 1.0f, 0.95f);
}

void cubist_v3d_drop_efe_pos(int p, int scaleX, float x, float z) {
  if (!ValidPlayer(p) || !V.dropEffect[p]) return;
  cubist_v3d_add(V.dropEffect[p], V.dropInWorld[p]);
  cubist_v3d_set_scale(V.dropEffect[p], float(scaleX), 1.0f, 1.0f);
  Stage* stage = StageOf(p);
  const int k = stage ? stage->width : 0;
  // The two subtracted terms add up to 50 times the stage width, half the stage, which centres the
  // effect. With width 5 they are 200 and 50, so x 400 becomes 200 before the side shift.
  cubist_v3d_set_translation(V.dropEffect[p], x + 50 - float(100 * (k / 2)) - float(50 * (k % 2)) + cubist_v3d_shift(p), 0, z - 4.0f);
}

void cubist_v3d_drop_efe_play(int p) {
  // Plays motion 0 from its start once, so each call shows the effect anew.
  if (ValidPlayer(p) && V.dropEffect[p] && V.dropEffect[p]->Control())
    V.dropEffect[p]->Control()->PlaySection(0, 0, 0.0f, 1.0f, 1.0f);
}

void cubist_v3d_drop_efe_remove(int p) {
  if (!ValidPlayer(p)) return;
  Log("cubist_v3d_drop_efe_remove", "test00=%d \n", p);
  cubist_v3d_remove(V.dropEffect[p], V.dropInWorld[p]);
}

void cubist_v3d_drop_efe_delete(int p) {
  if (!ValidPlayer(p)) return;
  cubist_v3d_remove(V.dropEffect[p], V.dropInWorld[p]);
  cubist_v3d_release(V.dropEffect[p]);
  // Deleting player 0's effect also drops the cube-effect master, so new cube effects need
  // cubist_v3d_drop_efe_new(0) again.
  if (p != 0) return;
  Log("cubist_v3d_drop_efe_delete", "term efe_base=%x \n", int(V.cubeEffectMaster != nullptr));
  cubist_v3d_release(V.cubeEffectMaster);
}

// ---- The wave's cubes ---------------------------------------------------------------------------

namespace {

// A cube of the wave turned by `angle` about x: the model's origin lies on its back edge line,
// 50 behind its middle, so the translation that keeps the middle at (x + 50, y - 50, z + 50)
// (the rest place moved by the roll) is that middle less the turned origin offset.
void PlaceTurnedCube(int p, int s, float x, float y, float z, float angle) {
  // Starts as the identity, so after the call below it holds the turn alone. At angle 0, m[9] is 0
  // and m[10] is 1, and the cube lands at the plain (x, y, z). After a quarter turn m[10] is about
  // 0, so z goes back by 50 and y shifts by 50.
  vlibMatrix turn = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  const vlibVec3 angles = {angle, 0, 0};
  vlibMatRotateXYZ(&turn, &angles);
  // The turned offset (0, 0, -50) is -50 times the matrix's third column.
  cubist_v3d_cube_pos(p, s, x, y + 50 * turn.m[9], z - 50 + 50 * turn.m[10]);
  cubist_v3d_cube_rot(p, s, angle, 0, 0);
}

}  // namespace

// Rows from the back, columns from the right: falling cubes at their place; captured ones, from
// the capture-finish frame, with their effect and sinking for 20 frames before they vanish;
// the others rolling about their front bottom edge (the wave's rollY is the forward move, rollZ
// the lift) and turned by the quarter turns made.
void cubist_v3d_wave_draw(CubeWave* w) {
  if (!w || !w->stage || w->width <= 0) return;
  const int p = w->stage->playerIndex;
  for (int row = 0; row < w->depth; ++row) {
    for (int column = w->width - 1; column >= 0; --column) {
      // The slot number follows from row and column: with width 4, row 2, column 1 is slot 9.
      const int s = row * w->width + column;
      // Skips rather than stops, because the columns run downwards and a lower slot of the same
      // row can still be in range.
      if (s >= w->cubeCount || s >= kViewCubeSlots) continue;
      const Cube& c = w->cubes[s];
      if (c.present != 2) continue;
      // Makes the model the first time the cube is drawn and does nothing on later frames.
      cubist_v3d_cube_new(p, c.kind, s);
      if (c.state == 2) {
        cubist_v3d_cube_pos(p, s, c.x, c.y, c.z);
        // A falling cube leaves the near-row group on its first frame here; afterwards its flag is
        // 0 and the call returns at once.
        cubist_v3d_near_row_remove(p, s);
      } else if (c.state == 3) {
        // Frames since the capture-finish frame, negative while the capture is still under way.
        const int after = c.counter - captureFinishFrame;
        // Tested for exactly 0, so the effect starts on one value of the counter. A wave of
        // forbidden cubes alone gets none.
        if (after == 0 && !w->onlyForbidden) {
          cubist_v3d_cube_efe_newZZZ(p, s);
          cubist_v3d_cube_efe_pos(p, s, int(c.x), int(c.z));
        }
        if (after >= 20) {
          cubist_v3d_cube_hide(p, s);
        } else if (after >= 0) {
          // Sinks by 5 units a frame for ten frames: 4 frames after the finish t is 0.4 and the
          // cube is 20 lower. From the tenth frame it stays 50 down until it is hidden at 20.
          const float t = after >= 10 ? 1.0f : 0.1f * float(after);
          cubist_v3d_cube_pos(p, s, c.x, c.y + 50 * t, c.z);
          cubist_v3d_cube_scale(p, s, 0.9f, 0.9f, 0.9f);
        } else {
          cubist_v3d_cube_pos(p, s, c.x, c.y, c.z);
          // Before the finish frame just the height follows the cube's own scale.
          cubist_v3d_cube_scale(p, s, 1.0f, c.scale[1], 1.0f);
        }
      } else {
        // Only state 0 takes part in the current roll. A cube in another state that gets here
        // stands at its place with the quarter turns already made. The lift is subtracted because
        // smaller y is higher.
        const bool rolling = c.state == 0;
        PlaceTurnedCube(p, s, c.x, c.y - (rolling ? w->rollZ : 0), c.z - (rolling ? w->rollY : 0),
                        w->turnAngle + (rolling ? w->angle : 0.0f));
      }
    }
  }
}

// ---- Pause ------------------------------------------------------------------------------------------

// One world step with the figures' and effects' motions held where they stand, so that the scene
// behind the pause screen stands still; they play on from there when the game goes on.
void cubist_v3d_step_held(vlib::graphics::v3dWorld* world) {
  // What must be put back after the step: the blend weight, and the tweens that this function
  // itself paused.
  struct Held {
    vlibTweenBlend* blend;
    float weight;
    std::vector<vlibTween*> tweens;
  };
  std::vector<Held> held;
  auto hold = [&held](v3dModel* model) {
    if (!model || !model->Control()) return;
    vlibTweenBlend& blend = model->Control()->blend_;
    Held h{&blend, blend.weight, {}};
    // Tweens that were paused already are not noted, so they stay paused afterwards. If current
    // and next are the same tween, the second pass finds it paused and it is noted once.
    for (vlibTween* t : {blend.current, blend.next})
      if (!t->paused) t->paused = 1, h.tweens.push_back(t);
    held.push_back(h);
  };
  for (int p = 0; p < 3; ++p) {
    hold(V.playerModel[p]);
    hold(V.dropEffect[p]);
    for (int s = 0; s < kViewCubeSlots; ++s) hold(V.cubeEffect[p][s]);
  }
  // The world still takes a full step; just the noted motions are held, so the world pointer must
  // be valid.
  world->Step();
  for (Held& h : held) {
    // The weight is restored as well, so that a blend between two motions goes on from where it
    // stood before the step.
    h.blend->weight = h.weight;
    for (vlibTween* t : h.tweens) t->paused = 0;
  }
}
