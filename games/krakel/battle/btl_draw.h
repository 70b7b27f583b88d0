// What the battle draws of its bombs, blasts and the exit door: each bomb's copy of its entry's
// model with the fuse's pulse and spark, each blast's ignition and flame pictures on its cell and
// on the joint towards the cell it came from, and the open door's glow and sparkle. Without the
// stage's templates and pictures (the logic tests' battles) nothing is drawn and nothing fails.
#pragma once

struct SprObj;
struct BtlFire;
namespace vlib::graphics {
class v3dModel;
class v3dparticle;
}

// Bombs, by their model slot (0..30) and spark slot (0..19). Make copies the type's model (the
// type as set, before the special area bomb turns into an area bomb), starts the pulse when
// asked and lights the spark when the bomb has a spark slot; Place follows the bomb's position
// and fade; Drop takes both out of the world.
void BtlDrawBombMake(const SprObj* bomb, int type, bool pulse);
void BtlDrawBombPlace(const SprObj* bomb);
void BtlDrawBombDrop(const SprObj* bomb);
// Takes a bomb's model and spark out of the world or puts them back (a revenant's bomb stays
// hidden until it is thrown).
void BtlDrawBombShow(const SprObj* bomb, bool shown);
vlib::graphics::v3dModel* BtlDrawBombModel(int modelSlot);
vlib::graphics::v3dparticle* BtlDrawBombSpark(int sparkSlot);
// The scale of an object's model on stages of raised gimmick cells (families 3 and 8): 0.4 up on
// one (area bombs keep their size), shrinking towards that over the half cell before one ahead
// and growing back over the half cell after one behind; otherwise `previous`.
float BtlDrawRaisedScale(const SprObj* obj, float previous);
// World position of a bomb: its box's corner on a cell corner is that cell's place, the field
// centred on the origin, up being -y.
void BtlDrawBombWorld(const SprObj* bomb, float out[3]);

// Blasts, by pool index. Make gives a newly placed blast its pictures (a blast taken over keeps
// its own); Show puts a piece's ignition (1) or flame (2) up, or none (0); Drop releases them.
void BtlDrawFireMake(const BtlFire* fire, int index);
void BtlDrawFireShow(int index, bool joining, int shown);
void BtlDrawFireDrop(int index);
vlib::graphics::v3dparticle* BtlDrawFirePiece(int index, bool joining, bool flame);

// The door of a cell: its glow and sparkle once it opens, the glow's pulse each frame, their end.
void BtlDrawDoorOpen(int col, int row);
void BtlDrawDoorPulse();
void BtlDrawDoorClear();
vlib::graphics::v3dparticle* BtlDrawDoorGlow();
vlib::graphics::v3dparticle* BtlDrawDoorSparkle();
// The bombed door's red light on its model, and the world's light back.
void BtlDrawDoorRed(vlib::graphics::v3dModel* door);
void BtlDrawDoorUnlit(vlib::graphics::v3dModel* door);

// The own player's mark outside network versus (whose members carry their numbered markers): a
// bright arrow over the head of player 0's character, following it every frame, gone while it
// has no character. Without the stage's picture nothing is drawn.
void BtlDrawOwnMarkPlace();
vlib::graphics::v3dparticle* BtlDrawOwnMark();
constexpr char kOwnMarkPicture[] = "own";  // of "char/"
constexpr float kOwnMarkHeight = -330.0f;  // world units over the floor: above every figure's head

// Releases everything above (the battle's end).
void BtlDrawReleaseAll();
