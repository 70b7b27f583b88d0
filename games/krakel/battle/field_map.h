// The field map: the battle's grid of cell words (what occupies each cell, what it forbids) and
// the eleven danger layers in which the computer players read how soon a blast reaches a cell.
#pragma once

#include <cstdint>

// Cell word flags (bits 0..27); bits 28..30 hold a 3-bit object index.
constexpr std::uint32_t CELL_CHARA = 0x7ff;  // bit n: the character of slot n stands here
constexpr std::uint32_t CELL_BOMB = 0x800;
constexpr std::uint32_t CELL_SOFT = 0x1000;
constexpr std::uint32_t CELL_FIRE = 0x2000;
constexpr std::uint32_t CELL_ITEM = 0x4000;
constexpr std::uint32_t CELL_GIMMICK = 0x8000;
constexpr std::uint32_t CELL_HARD = 0x10000;
constexpr std::uint32_t CELL_PBLOCK = 0x20000;
constexpr std::uint32_t CELL_PBWARN = 0x40000;
constexpr std::uint32_t CELL_AREA = 0x80000;
constexpr std::uint32_t CELL_NOWALK = 0x100000;
constexpr std::uint32_t CELL_NOBOMB = 0x200000;
constexpr std::uint32_t CELL_NOFIRE = 0x400000;
constexpr std::uint32_t CELL_NOSOFT = 0x800000;
constexpr std::uint32_t CELL_WALL = 0x1000000;
constexpr std::uint32_t CELL_DOOR = 0x2000000;
constexpr std::uint32_t CELL_LINEFIRE = 0x4000000;
constexpr std::uint32_t CELL_RAISED = 0x8000000;
constexpr std::uint32_t CELL_FLAGS = 0xfffffff;

// Danger stops before these cells and ends on (after writing) the obstacles.
constexpr std::uint32_t CELL_DANGER_STOP = CELL_WALL | CELL_NOFIRE | CELL_PBLOCK | CELL_HARD;
constexpr std::uint32_t CELL_DANGER_OBSTACLE = CELL_ITEM | CELL_SOFT | CELL_BOMB;

constexpr int kFieldLayers = 11;          // one danger layer per player slot
constexpr std::uint8_t kDangerNone = 255; // danger byte of a cell no known blast reaches
constexpr int kGameTypes = 39;

// Bomb kinds the danger spread treats apart.
constexpr int kBombKindArea = 1;
constexpr int kBombKindPierce = 3;
constexpr int kBombKindHarmless = 10;
constexpr int kBombKindOneWay = 13;

struct FieldMap {
  std::uint16_t width;      // cells per row
  std::uint16_t height;     // rows
  std::uint32_t* cells;     // width * height cell words, row-major
  std::uint8_t* layers[kFieldLayers];
  std::uint8_t* current;    // the selected danger layer
  std::uint16_t layerSize;  // bytes per layer: width * height rounded up to a multiple of 4
  std::int32_t originCol, originRow;  // the cell the danger is measured from
};

// A stage's compiled-in cell codes (row-major, width * height signed 32-bit codes).
struct StageCellLayout {
  std::uint16_t width, height;  // cells
  const std::int32_t* codes;
};
// The layout of each game type 0..38; an empty one (no cells) for any other number.
const StageCellLayout& FieldMapLayout(int gameType);
// The cell flags a layout code sets.
std::uint32_t FieldMapFlagsOfCode(std::int32_t code);

// 0 on success (also when a map already exists); non-zero, with no map, when allocation fails.
int FieldMapCreate(std::uint16_t width, std::uint16_t height, int gameType);
void FieldMapFree();
const FieldMap* FieldMapGet();

// Coordinates outside the grid read 0 and drop writes.
std::uint32_t FieldMapGetAttr(unsigned col, unsigned row);
void FieldMapSetAttr(unsigned col, unsigned row, std::uint32_t bits);
void FieldMapClearAttr(unsigned col, unsigned row, std::uint32_t bits);
void FieldMapSetIndex(unsigned col, unsigned row, int index);
int FieldMapGetIndex(unsigned col, unsigned row);
int FieldMapGetLayer(int layer, unsigned col, unsigned row);
int FieldMapGetCurLayer(unsigned col, unsigned row);
void FieldMapSetCurLayer(unsigned col, unsigned row, int value);
void FieldMapSelectLayer(int layer, int originCol, int originRow);
// Spreads one bomb's danger into the current layer; value in frames until it explodes.
void FieldMapSpreadDanger(int col, int row, int kind, int power, int value, int direction);

int BtlGetMapWidth();
int BtlGetMapHeight();
void BtlPbMarkCell(unsigned col, unsigned row);
