// Soft blocks: the destructible blocks of the arena. The battle's set-up spreads them over free
// cells away from the start corners and hides the stage's items under them; a blast sets one on
// fire, it fades and leaves its item. Skills kick them into slides that wrap at the field's edges
// or drop new ones from above onto what stands below.
#pragma once

#include <cstdint>

#include "games/krakel/battle/obj_pool.h"

constexpr int kSoftCapacity = 48;

// Block states.
constexpr int kSoftStanding = 1;
constexpr int kSoftOnFire = 2;
constexpr int kSoftFading = 3;
constexpr int kSoftGone = 4;
constexpr int kSoftSliding = 6;
constexpr int kSoftResting = 7;
constexpr int kSoftFalling = 9;

struct SoftBlock {
  ObjHead head;
  std::uint8_t state;
  bool burnAfterMove;       // burns as soon as it comes to rest
  std::uint8_t col, row;
  std::uint8_t dir;         // sliding direction 0..3
  std::int8_t item;         // hidden item kind, -1 none
  std::int16_t timer;       // ticks: a negative delay before burning, then the fade left
  std::uint8_t kicker;      // player slot of the kick, 255 none
  std::int32_t x, y;        // 1/4096 cell; a centre is cell * 4096 + 2048
  std::int32_t height;      // world units, negative in the air
  std::int32_t fallSpeed;   // world units per frame
  // A kicked block's model stays put for its first half cell of movement on each axis, then
  // follows that far behind until the block is placed again at rest.
  std::int32_t pushRestX, pushRestY;  // 1/4096 cell still to absorb
  std::int32_t lagX, lagY;            // 1/4096 cell the model trails the block by
};

void BtlSoftBlockInit();
// The stage's block model, which every block placed afterwards is drawn with.
void BtlSoftBlockLoadModels();
void BtlSoftBlockTerm();
// Places the battle's blocks with their items on random free cells.
void SetSoftBlock();
// A standing block on the cell unless it holds one; nothing when the pool is full.
void BtlSoftBlockEntry(int col, int row, int item, int height);
// A blast reaches the block on the cell: delay (ticks, 0 or negative) before it burns.
void BtlSoftBlockFire(int col, int row, int delay);
void BtlSoftBlockCrush(int col, int row);
// A standing block starts sliding; 1, or 0 when the cell holds no standing block.
int BtlSoftBlockKick(int col, int row, int dir, int slot);
void BtlSoftBlockDrop(int col, int row);
void BtlSoftBlockStopAll();
int BtlSoftBlockCountBusy();  // live blocks not standing still
void BtlSoftBlockUpdate();
void BtlSoftBlockRemoveAll();
SoftBlock* BtlSoftBlockAt(int col, int row);
// The stages whose standing blocks wobble now and then, and the motion their block model carries
// for it (written into the stage's archive by the data generator).
constexpr char kSoftBlockIdleMotion[] = "map04_sb.qms.qmm";
bool BtlSoftBlockWobbles(int gameType);
// Frames since the standing block's wobble began (types 3 and 24), 0 while it rests.
int BtlSoftBlockIdleCount(const SoftBlock* block);
namespace vlib::graphics {
class v3dModel;
}
// The block's model, or its burn's (in the world only while the block burns); null when none.
vlib::graphics::v3dModel* BtlSoftBlockModelOf(const SoftBlock* b, bool burn);
// The model every soft block copies, its light with it; null before the models are loaded.
vlib::graphics::v3dModel* BtlSoftBlockTemplate();
// Where the block's models stand: x, height and z in world units.
void BtlSoftBlockModelAt(const SoftBlock* b, float at[3]);
// The ambient colour (red, green, blue, alpha) of the blocks' one light: type 0 has its own, the
// other types one for player 0's characters 0..4 and one for 5 and above.
const float* BtlSoftBlockLightPreset(int gameType, int chara);
