// The battle's characters: who takes part and where they start (the network corners, player 0's
// fixed cell, the enemy placement table of the single-player stages), their objects with models,
// shadows and lights, and their release.
#pragma once

struct SprObj;
namespace vlib::graphics {
class v3dLight;
class v3dModel;
}

constexpr int kBtlModelSlots = 31;   // character model slots
constexpr int kBtlModelCache = 20;   // characters whose model a battle keeps loaded
constexpr int kBtlEnemiesMax = 10;   // slots 1..10

// What BtlStageGetEnemy answers.
constexpr int kEnemyCell = 0;
constexpr int kEnemyChara = 1;
constexpr int kEnemyCount = 2;

// A packed cell: row in the high 16 bits, column in the low 16 bits.
constexpr int BtlPackCell(int col, int row) { return (row << 16) | (col & 0xffff); }
constexpr int BtlCellCol(int cell) { return cell & 0xffff; }
constexpr int BtlCellRow(int cell) { return cell >> 16; }

// From the placement table of the battle's game type and player 0's hero: the packed cell of slot
// a (1..10), storing its character in the setup record; its character; or the number of enemies
// (0 in the versus stages).
int BtlStageGetEnemy(int slot, int what);
int BtlGetStartCell(int slot);

// Places every character of the battle; 0, or -1 when one cannot be made.
int BtlPlaceCharas();
// Creates the character of a player slot at its start cell with its starting items.
int BtlCharaSetup(int slot);

// A character object registered for the slot at a cell, with its model loaded into a free model
// slot; null when the slot is out of range, no model slot or pool element is free, or the model
// does not load (nothing of it is then left registered).
SprObj* BtlCharaEntry(int slot, int chara, int col, int row);
// An extra computer character in the slot at a cell during the battle (the bombed door's): 0, or
// -1 when it cannot be made.
int BtlCharaSpawnAt(int slot, int col, int row);
// Releases a character object (kind 0..10) with its models; other kinds are ignored.
void BtlCharaRelease(SprObj* obj);
void BtlCharaRemove(int slot);
// Releases every character object (kinds 0..10) but the one of kind `slot`.
void BtlCharaRemoveOthers(int slot);
// The character's models (model, shadow, light) out of the world and released; the object and its
// model slot stay (a character becoming its revenant).
void BtlCharaDropModels(const SprObj* obj);
// An object of a slot made its character again on a cell: placed there with its cell bit, its
// character's model loaded into its model slot (or a free one) and put in place. Without the
// battle's world no model is loaded (the logic tests); false when a world has no model for it.
bool BtlCharaRebuild(SprObj* obj, int col, int row);

// Takes a model out of the battle's world and releases it; null afterwards.
void BtlDropModel(vlib::graphics::v3dModel*& model);
// Puts a model at a world position (world units), scaled and turned (radians) about the vertical.
void BtlPlaceFrame(vlib::graphics::v3dModel* model, const float at[3], float scale = 1.0f, float turn = 0.0f);

// The character model of an object (by its model slot); null without one.
vlib::graphics::v3dModel* BtlCharaModelOf(const SprObj* obj);
// The shadow model of an object, a copy of the battle's one; null without one.
vlib::graphics::v3dModel* BtlCharaShadowOf(const SprObj* obj);
// Puts the object's model at its position on the field and its shadow on the floor under it,
// sized by the object's shadow size.
void BtlCharaPlaceModel(const SprObj* obj);
// World position of a sub-cell position: the field is centred on the origin, up is -y.
void BtlCharaWorldOf(const SprObj* obj, float out[3]);

// Gives the models of a model slot (the character's and its accessory) the light of the
// character's class: a new light, or the slot's own made afresh in place.
void BtlCharaSetLight(int modelSlot, int chara, bool newLight);
// The looks a character's light gives its model and accessory: its class's own, darkened by a
// disease, or the flash of a hit.
constexpr int kBtlLookOwn = 0;
constexpr int kBtlLookDark = 1;
constexpr int kBtlLookFlash = 2;
// Sets the look of the models of a model slot; a slot without models is left alone.
void BtlCharaSetLook(int modelSlot, int look);
// The light of an object's models; null without one.
const vlib::graphics::v3dLight* BtlCharaLightOf(const SprObj* obj);

// A custom hero's head accessory, hung on a node of its model; null when it wears none.
vlib::graphics::v3dModel* BtlCharaPartOf(const SprObj* obj);
// Once a frame: every character's accessory follows the node of its model it hangs on.
void BtlUpdateCustomParts();

// The model file stem of a character number (0..32; others read as 32).
const char* BtlCharaModelName(int chara);

// Installs the characters' steps of the stage set-up and the judge's opponent count.
void BtlCharaInstall();
// Releases every character model, the cache and the shadow (the battle's end).
void BtlCharaReleaseModels();
