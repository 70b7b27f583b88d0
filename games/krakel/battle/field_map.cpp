// The field map: cell words from the stage's layout, flag queries, and danger spreading.
#include "games/krakel/battle/field_map.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/system/vxheap.h"
#include "games/krakel/battle/btl_dir.h"

namespace {

// Keeps one battle grid in a single heap block: a header, a word of flags per cell, and eleven
// byte layers of danger. Creation turns the stage's layout codes into cell flags; after that the
// flags are changed by setting and clearing bits. For danger, a caller first selects a layer,
// which wipes it and fixes the origin cell, then spreads each bomb into it and reads the bytes
// back. The state is the one map pointer, and with no map the cell queries read 0 and the writes
// do nothing.
FieldMap* gMap = nullptr;

// Layout codes: low 6 bits, the nibble at bits 6..9 and the zone field at bits 10..11.
constexpr std::int32_t kCodeHard = 0x10;
constexpr std::int32_t kCodeWall = 0x11;
constexpr std::int32_t kCodeLineFire = 0x22;
constexpr std::int32_t kNibbleNoWalk = 1;
constexpr std::int32_t kNibbleNoBomb = 2;
constexpr std::int32_t kNibbleNoWalkNoBomb = 3;
constexpr std::int32_t kNibbleNoFire = 4;
constexpr std::int32_t kZoneRaised = 1;

// Our stages' layouts: hard blocks on the outer ring and on every cell of even column and even
// row inside it (120 cells on 27 x 11, 122 on 21 x 15, 72 on 15 x 11).
template <int W, int H>
constexpr std::array<std::int32_t, W * H> PillarLayout() {
  // The braces zero the array, since a constant expression could not otherwise leave elements
  // unset before C++20.
  std::array<std::int32_t, W * H> codes{};
  for (int row = 0; row < H; ++row) {
    for (int col = 0; col < W; ++col) {
      const bool ring = col == 0 || row == 0 || col == W - 1 || row == H - 1;
      const bool pillar = col % 2 == 0 && row % 2 == 0;
      codes[col + row * W] = ring || pillar ? kCodeHard : 0;
    }
  }
  return codes;
}

constexpr auto kWide = PillarLayout<27, 11>();
constexpr auto kTall = PillarLayout<21, 15>();
constexpr auto kSmall = PillarLayout<15, 11>();
constexpr StageCellLayout kWideLayout{27, 11, kWide.data()};
constexpr StageCellLayout kTallLayout{21, 15, kTall.data()};
constexpr StageCellLayout kSmallLayout{15, 11, kSmall.data()};
// With both sizes 0, FillFromLayout skips every cell, so the null codes pointer is never read.
constexpr StageCellLayout kNoLayout{0, 0, nullptr};

// The grid size of each game type's stage.
constexpr const StageCellLayout* kStageCellLayout[kGameTypes] = {
    &kWideLayout,  &kWideLayout,  &kWideLayout,  &kWideLayout,  &kWideLayout,   // 0..4
    &kTallLayout,  &kTallLayout,  &kTallLayout,  &kTallLayout,  &kTallLayout,   // 5..9
    &kTallLayout,  &kTallLayout,  &kTallLayout,  &kTallLayout,  &kSmallLayout,  // 10..14
    &kWideLayout,  &kWideLayout,  &kWideLayout,  &kTallLayout,  &kTallLayout,   // 15..19
    &kTallLayout,  &kSmallLayout, &kSmallLayout, &kSmallLayout, &kSmallLayout,  // 20..24
    &kSmallLayout, &kSmallLayout, &kSmallLayout, &kSmallLayout, &kSmallLayout,  // 25..29
    &kSmallLayout, &kSmallLayout, &kSmallLayout, &kSmallLayout, &kSmallLayout,  // 30..34
    &kSmallLayout, &kSmallLayout, &kTallLayout,  &kSmallLayout};                // 35..38

}  // namespace

// The three fields of a code are tested independently, so one code can set several flags. For
// example 0x450 has low bits 0x10, nibble 1 and zone 1, which gives CELL_HARD, CELL_NOWALK and
// CELL_RAISED together.
std::uint32_t FieldMapFlagsOfCode(std::int32_t code) {
  std::uint32_t flags = 0;
  const std::int32_t low = code & 0x3f;
  const std::int32_t nibble = (code >> 6) & 0xf;
  if (low == kCodeHard) flags |= CELL_HARD;
  if (low == kCodeWall) flags |= CELL_WALL;
  if (low == kCodeLineFire) flags |= CELL_LINEFIRE;
  if (nibble == kNibbleNoWalk || nibble == kNibbleNoWalkNoBomb) flags |= CELL_NOWALK;
  if (nibble == kNibbleNoBomb || nibble == kNibbleNoWalkNoBomb) flags |= CELL_NOBOMB;
  if (nibble == kNibbleNoFire) flags |= CELL_NOFIRE;
  if (((code >> 10) & 3) == kZoneRaised) flags |= CELL_RAISED;
  return flags;
}

namespace {

// A map of another size than its layout takes the layout's codes where both have the cell.
void FillFromLayout(int gameType) {
  const StageCellLayout& layout = FieldMapLayout(gameType);
  for (unsigned row = 0; row < gMap->height; ++row) {
    for (unsigned col = 0; col < gMap->width; ++col) {
      if (col >= layout.width || row >= layout.height) continue;
      // The two indices use different strides, the map's width and the layout's width; sharing one
      // would shear the rows whenever the sizes differ.
      gMap->cells[col + row * gMap->width] = FieldMapFlagsOfCode(layout.codes[col + row * layout.width]);
    }
  }
}

// The parameters are unsigned so that a negative coordinate turns into a huge one and fails the
// same single comparison as one past the edge.
bool Inside(unsigned col, unsigned row) { return gMap && col < gMap->width && row < gMap->height; }
// Neither this nor Danger checks its coordinates, so callers must have passed Inside first.
std::uint32_t& Cell(unsigned col, unsigned row) { return gMap->cells[col + row * gMap->width]; }
std::uint8_t& Danger(unsigned col, unsigned row) { return gMap->current[col + row * gMap->width]; }

// Blasts overlap and the soonest one counts, so a cell's value can go down here but not up.
void Lower(std::uint8_t& danger, int value) {
  if (value < danger) danger = static_cast<std::uint8_t>(value < 0 ? 0 : value);
}

int Distance(int col, int row) { return std::abs(col - gMap->originCol) + std::abs(row - gMap->originRow); }

// One cell of a spread: -1 ends the walk, else the direction it goes on in.
int DangerStep(int col, int row, int dir, int kind, int value, std::uint32_t raised) {
  const std::uint32_t attr = Cell(col, row);
  // These tests come before the write: a blocked cell, or one on another level than the bomb,
  // keeps the value it had.
  if (attr & CELL_DANGER_STOP) return -1;
  if ((attr & CELL_RAISED) != raised) return -1;
  Lower(Danger(col, row), value > 255 ? 255 : value);
  // An obstacle is itself hit, so it has been written by now; a piercing blast alone carries on
  // behind it.
  if (attr & CELL_DANGER_OBSTACLE) return kind == kBombKindPierce ? dir : -1;
  return dir;
}

// Each cell further out adds 4 to the value: with base 60 and power 3 the cells get 64, 68 and 72.
// The walk ends at the edge of the grid and does not wrap.
void DangerWalk(int col, int row, int dir, int kind, int power, int base, std::uint32_t raised) {
  for (int i = 0; i < power && dir >= 0; ++i) {
    col += kBtlDirSteps[dir].col;
    row += kBtlDirSteps[dir].row;
    if (!Inside(col, row)) return;
    dir = DangerStep(col, row, dir, kind, base + 4 + 4 * i, raised);
  }
}

// An area bomb burns the 8 cells around it at power 3 and the 5 x 5 square at powers 4..8.
void DangerArea(int col, int row, int power, int base, std::uint32_t raised) {
  if (power < 3 || power > 8) return;
  const int reach = power == 3 ? 1 : 2;
  for (int dr = -reach; dr <= reach; ++dr) {
    for (int dc = -reach; dc <= reach; ++dc) {
      const int c = col + dc, r = row + dr;
      // The centre was already written by FieldMapSpreadDanger, and cells 5 or more steps from the
      // origin are left out.
      if ((dc == 0 && dr == 0) || !Inside(c, r) || Distance(c, r) >= 5) continue;
      // The returned direction is ignored, so each cell is judged alone and a hard block does not
      // shield the cells behind it. With base 40 the corner of the 5 x 5 square gets 40 + 4 * (2 +
      // 2) = 56.
      DangerStep(c, r, kBtlDirNone, kBombKindArea, base + 4 * (std::abs(dc) + std::abs(dr)), raised);
    }
  }
}

}  // namespace

const StageCellLayout& FieldMapLayout(int gameType) {
  return gameType >= 0 && gameType < kGameTypes ? *kStageCellLayout[gameType] : kNoLayout;
}

int FieldMapCreate(std::uint16_t width, std::uint16_t height, int gameType) {
  // An existing map is kept as it is, whatever size or game type is asked for; call FieldMapFree
  // first to change stage.
  if (gMap) return 0;
  const std::size_t cells = std::size_t{width} * height;
  // Rounds up to a multiple of 4: a 15 x 11 grid has 165 cells and gets layers of 168 bytes.
  const std::size_t layerSize = (cells + 3) & ~std::size_t{3};
  const std::size_t bytes = sizeof(FieldMap) + cells * sizeof(std::uint32_t) + layerSize * kFieldLayers;
  // The layer size is a 16-bit field.
  if (layerSize > 0xffff) return -1;
  auto* block = static_cast<std::uint8_t*>(vlibAlloc(bytes));
  if (!block) return -1;
  // Cells the layout does not cover rely on this zeroing to have no flags. The layers also start
  // at 0, the most urgent danger, until FieldMapSelectLayer fills them with kDangerNone.
  std::memset(block, 0, bytes);
  gMap = reinterpret_cast<FieldMap*>(block);
  gMap->width = width;
  gMap->height = height;
  gMap->cells = reinterpret_cast<std::uint32_t*>(block + sizeof(FieldMap));
  gMap->layerSize = static_cast<std::uint16_t>(layerSize);
  std::uint8_t* layer = reinterpret_cast<std::uint8_t*>(gMap->cells + cells);
  for (std::uint8_t*& l : gMap->layers) {
    l = layer;
    layer += layerSize;
  }
  gMap->current = gMap->layers[0];
  FillFromLayout(gameType);
  return 0;
}

void FieldMapFree() {
  // The cell words and layers lie inside the same block, so this one call releases them too, and
  // pointers from FieldMapGet end with it.
  vlibFree(gMap);
  gMap = nullptr;
}

const FieldMap* FieldMapGet() { return gMap; }

std::uint32_t FieldMapGetAttr(unsigned col, unsigned row) {
  // The mask keeps the object index in bits 28..30 out of the answer.
  return Inside(col, row) ? Cell(col, row) & CELL_FLAGS : 0;
}

void FieldMapSetAttr(unsigned col, unsigned row, std::uint32_t bits) {
  if (Inside(col, row)) Cell(col, row) |= bits & CELL_FLAGS;
}

void FieldMapClearAttr(unsigned col, unsigned row, std::uint32_t bits) {
  if (Inside(col, row)) Cell(col, row) &= ~(bits & CELL_FLAGS);
}

void FieldMapSetIndex(unsigned col, unsigned row, int index) {
  if (!Inside(col, row)) return;
  std::uint32_t& cell = Cell(col, row);
  // Replaces the old index without touching the flags. Only three bits are kept, so an index of 9
  // is stored as 1.
  cell = (cell & ~0x70000000u) | (static_cast<std::uint32_t>(index & 7) << 28);
}

int FieldMapGetIndex(unsigned col, unsigned row) {
  return Inside(col, row) ? static_cast<int>((Cell(col, row) >> 28) & 7) : 0;
}

// Reads any layer without changing which one is selected. Outside the grid the answer is 0, not
// kDangerNone.
int FieldMapGetLayer(int layer, unsigned col, unsigned row) {
  if (!Inside(col, row) || layer < 0 || layer >= kFieldLayers) return 0;
  return gMap->layers[layer][col + row * gMap->width];
}

int FieldMapGetCurLayer(unsigned col, unsigned row) { return Inside(col, row) ? Danger(col, row) : 0; }

void FieldMapSetCurLayer(unsigned col, unsigned row, int value) {
  // Overwrites the byte even with a larger value, unlike Lower, and keeps only the low 8 bits.
  if (Inside(col, row)) Danger(col, row) = static_cast<std::uint8_t>(value);
}

// Must run before a round of spreading: it discards the layer's old values, and the distance
// cut-offs are measured from the origin given here.
void FieldMapSelectLayer(int layer, int originCol, int originRow) {
  if (!gMap || layer < 0 || layer >= kFieldLayers) return;
  gMap->current = gMap->layers[layer];
  gMap->originCol = originCol;
  gMap->originRow = originRow;
  std::memset(gMap->current, kDangerNone, gMap->layerSize);
}

void FieldMapSpreadDanger(int col, int row, int kind, int power, int value, int direction) {
  if (!Inside(col, row) || Distance(col, row) > power + 4 || kind == kBombKindHarmless) return;
  const std::uint32_t attr = Cell(col, row);
  // A cell already burning counts as 0 and a warned one as 20, whatever time the bomb itself has
  // left.
  const int start = (attr & CELL_FIRE) ? 0 : (attr & CELL_PBWARN) ? 20 : value;
  std::uint8_t& danger = Danger(col, row);
  Lower(danger, start > 255 ? 255 : start);
  // The base is read back after lowering, so a bomb inside an earlier blast goes off with it: with
  // value 120 on a cell already at 36, its neighbours get 40, not 124. The result therefore
  // depends on the order in which bombs are spread.
  const int base = danger;
  const std::uint32_t raised = attr & CELL_RAISED;
  if (kind == kBombKindOneWay) {
    if (power > 0 && direction >= 0 && direction < 4) DangerWalk(col, row, direction, kind, power, base, raised);
  } else if (kind == kBombKindArea) {
    DangerArea(col, row, power, base, raised);
  } else {
    for (int dir = 0; dir < 4; ++dir) DangerWalk(col, row, dir, kind, power, base, raised);
  }
}

int BtlGetMapWidth() { return gMap ? gMap->width : 0; }
int BtlGetMapHeight() { return gMap ? gMap->height : 0; }
void BtlPbMarkCell(unsigned col, unsigned row) { FieldMapSetAttr(col, row, CELL_PBLOCK); }
