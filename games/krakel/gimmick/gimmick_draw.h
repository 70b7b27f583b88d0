// What the gimmick objects show: the base models a unit's set-up loads, the objects' model nodes by
// slot, their own lights, the particle emitters by effect node, all put on the field's cells. A
// battle without a world (the logic tests) loads nothing; every call on an empty slot does nothing,
// so an object whose model is missing goes on working.
#pragma once

#include <cstdint>

#include "games/krakel/gimmick/gimmick_look.h"

namespace vlib::graphics {
class v3dLight;
class v3dModel;
class v3dparticle;
}  // namespace vlib::graphics

constexpr int kGimmickModelSlots = 54;
constexpr int kGimmickBaseModels = 6;
constexpr int kGimmickEffectNodes = 63;

// Places gimmick model n on a cell: x = (col - width/2)·200, height 0, z = (height/2 - row)·200
// (integer halves, world units); rot 0 none, 1 a quarter turn of +pi/2 about the vertical, 2 a half
// turn, 3 -pi/2.
void BtlStageSetGimmickModelPos(int n, int col, int row, int rot);

namespace gimmick {

// World position of a cell's centre (world units, up is -y), by the same halves as above.
float CellX(int col);
float CellZ(int row);

// Base model k loaded from the gimmick folder with its motion; a missing file or a battle without
// a world leaves the slot empty.
void LoadBase(int k, const GimmickModelFile& file);
vlib::graphics::v3dModel* Base(int k);

// Model n made a copy of base k and added to the world; empty when the base is.
vlib::graphics::v3dModel* MakeModel(int n, int base);
vlib::graphics::v3dModel* Model(int n);
// Puts model n into the world or takes it out (the node stays made).
void ShowModel(int n, bool shown);
// Model n takes the data of base k (a change of look on the same node).
void AssignModel(int n, int base);
// Motion 0 of model n from one time to another (seconds), looped or once; start > end plays it
// backwards. HoldModel keeps one pose.
void PlayModel(int n, bool loop, float start, float end, float speed = 1.0f);
void HoldModel(int n, float at);
float ModelLength(int n);
// True once model n's motion stands at its end; a model without motion is always at its end.
bool ModelAtEnd(int n);
// Model n's own light, made on first use; its ambient set to an RGBA colour.
vlib::graphics::v3dLight* OwnLight(int n);
void SetModelColour(int n, const float rgba[4]);

// A spot light from `at` (world units) along `dir` that fills its cone: full on its axis, faded to
// a hundredth at the outer angle (radians).
void AddConeSpot(vlib::graphics::v3dLight* light, const float at[4], const float dir[4], const float colour[4],
                 float inner, float outer);

// The soft blocks' light, set on the model every block copies, so that the blocks made after take
// it; null without that model.
vlib::graphics::v3dLight* SoftBlockLight();
// The soft blocks lit as the stage's first model: by its light as it is and as the units change it.
void LightSoftBlocksAsStage();

// Effect node i (0..62): empty or an emitter in the world.
bool EffectFree(int i);
void SetEffect(int i, vlib::graphics::v3dparticle* emitter);
void DropEffect(int i);
// The texture index of a picture the stage loader loaded; -1 when missing.
std::int32_t Picture(const char* name);

// The screen smear of the fan stages: alpha 0 switches it off.
void SetFrameFeedback(int alpha, int x, int y, int widen, int heighten);

// Everything above released (the battle's end, after the release pass; and before a new set-up in
// case a battle ended without one).
void ReleaseDrawing();

}  // namespace gimmick
