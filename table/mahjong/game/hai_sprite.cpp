/*
 * Maps a tile's state to a sheet, a cell and a colour, and keeps the wall from which those tiles
 * come. The wall stores tiles in a fixed array and reaches them by position through a separate
 * order of indexes, so shuffling moves indexes and not tiles. Init must run first to give the
 * tiles their codes; after that each hand starts with Shuffle, or with SetOrder followed by
 * PlaceDrawn as live tiles become known.
 */
#include "table/mahjong/game/hai_sprite.h"

#include <algorithm>
#include <numeric>

#include "table/engine/system/random_below.h"

namespace {

// The place in this array is the suit: Init indexes it by suit, and HaiCellRect turns it into a
// column.
constexpr int kRedFiveKinds[3] = {4, 13, 22};

// Bit 5 of look selects the second tile set; YamaHai::Rebuild sets it from the parity of the hand
// counter.
int BackSet(const HaiEntry& tile) { return tile.look >> 5 & 1; }

}  // namespace

// Facings 0 and 2 are upright, 1 and 3 sideways; 2 and 3 take the lower half of their sheet.
const HaiSheetGeometry kHaiGeometry = {
    {{16, 25, 16, 25, 0, 50, {288, 0, 16, 25}, {288, 0, 16, 25}, 50},
     {20, 20, 20, 20, 0, 40, {360, 0, 20, 20}, {312, 0, 8, 32}, 50},
     {16, 25, 16, 25, 100, 50, {288, 0, 16, 25}, {288, 0, 16, 25}, 50},
     {20, 20, 20, 20, 80, 40, {360, 0, 20, 20}, {304, 0, 8, 32}, 50}},
    {"private/image/hai_open1.gim", "private/image/hai_open2.gim", "private/image/hai_secret.gim"},
};

const HaiSheetGeometry kHaiMiniGeometry = {
    {{12, 19, 12, 19, 0, 38, {216, 0, 12, 19}, {216, 0, 12, 19}, 38},
     {15, 15, 15, 15, 0, 30, {270, 0, 15, 15}, {234, 0, 6, 24}, 48},
     {12, 19, 12, 19, 76, 38, {216, 0, 12, 19}, {216, 0, 12, 19}, 38},
     {15, 15, 15, 15, 60, 30, {270, 0, 15, 15}, {228, 0, 6, 24}, 48}},
    {"private/image/mini_open1.gim", "private/image/mini_open2.gim", "private/image/mini_secret.gim"},
};

const uint32_t kHaiTints[4] = {0xFFFFFFFF, 0xFFAAAAAA, 0xFFAAAAFF, 0xFFFFFFAA};

void HaiSpriteBase::Load(const Package& package) {
  upright_.Load(package, geometry_.sheetNames[0]);
  sideways_.Load(package, geometry_.sheetNames[1]);
  standing_.Load(package, geometry_.sheetNames[2]);
}

TextureSprite& HaiSpriteBase::SheetOf(const HaiEntry& tile) {
  if (tile.Standing()) return standing_;
  return tile.Facing() % 2 == 0 ? upright_ : sideways_;
}

// Kinds 0-17 fill row 0 and 18-33 fill columns 0-15 of row 1, which leaves columns 16-18 there for
// the red fives. A red 13 upright in the full-size first set is column 17, row 1: u = 17 * 16 =
// 272, v = 25. The red bit on another kind is ignored.
IRect HaiCellRect(const HaiSheetGeometry& geometry, const HaiEntry& tile) {
  const HaiSheetGeometry::Facing& g = geometry.facing[tile.Facing()];
  const int set = BackSet(tile);
  if (tile.FaceUp()) {
    const int kind = tile.Kind();
    int column = kind < 18 ? kind : kind - 18;
    int row = kind < 18 ? 0 : 1;
    const int* red = std::find(std::begin(kRedFiveKinds), std::end(kRedFiveKinds), kind);
    if ((tile.code & kHaiRed) && red != std::end(kRedFiveKinds)) {
      column = 16 + static_cast<int>(red - kRedFiveKinds);
      row = 1;
    }
    return {column * g.columnStep, g.faceOrigin + set * g.setOffset + row * g.rowStep, g.cellWidth, g.cellHeight};
  }
  IRect back = tile.Standing() ? g.standingBack : g.lyingBack;
  // Standing backs have their own set offset: at full-size facing 1 the second set lies 50 down
  // for a standing back but 40 for a lying one.
  back.y += set * (tile.Standing() ? g.standingBackSetOffset : g.setOffset);
  return back;
}

// A tint shows only while colour is 0xFFFFFFFF; another value replaces the tint instead of mixing
// with it.
uint32_t HaiSpriteBase::ColourOf(const HaiEntry& tile) const {
  return tintEnabled && colour == 0xFFFFFFFF ? kHaiTints[tile.Shade()] : colour;
}

void HaiSpriteBase::Draw(const HaiEntry& tile, int x, int y) {
  const IRect cell = CellRect(tile);
  TextureSprite& sheet = SheetOf(tile);
  sheet.SetColor(ColourOf(tile));
  sheet.DrawRect({x, y, cell.width, cell.height}, cell);
}

IPoint HaiSprite::CellSize(const HaiEntry& tile) {
  if (tile.Facing() % 2 == 0) return {16, 25};
  return tile.Standing() ? IPoint{8, 32} : IPoint{20, 20};
}

// Shorter than CellSize in height: an upright tile steps 21 of its 25 pixels, so rows placed by it
// overlap by 4.
IPoint HaiSprite::StepSize(const HaiEntry& tile) {
  if (tile.Facing() % 2 == 0) return {16, 21};
  return tile.Standing() ? IPoint{8, 14} : IPoint{20, 16};
}

IPoint HaiSpriteMini::StepSize(const HaiEntry& tile) {
  if (tile.Facing() % 2 == 0) return {12, 16};
  return tile.Standing() ? IPoint{6, 10} : IPoint{15, 12};
}

void YamaHai::Init(int redFiveCounts, const FontFace& face) {
  order.resize(kTiles);
  for (int i = 0; i < kTiles; ++i) {
    tiles[i] = HaiEntry{};
    tiles[i].code = static_cast<HaiCode>(i % 34);
    order[i] = i;
  }
  for (int suit = 0; suit < 3; ++suit) {
    // For example 37 (binary 10 01 01) gives one red in suits 0 and 1 and two in suit 2, at tiles
    // 4, 13, 22 and 56. Copies of a kind lie 34 apart, and a field holds at most 3, so one copy
    // stays plain.
    const int count = redFiveCounts >> (2 * suit) & 3;
    for (int n = 0; n < count; ++n) tiles[kRedFiveKinds[suit] + 34 * n].code |= kHaiRed;
  }
  label_.SetText(face, "\x8e\x63\x82\xe8\x81\x40\x81\x40\x94\x76");  // "残り　　牌"
  label_.SetAlign(fontTexture::kLeft);
  label_.SetPercent(62);
  label_.SetBox({169, 141, 63, 16});
  digits_.Render(face);
}

void YamaHai::Rebuild(int counter) {
  handCounter = counter;
  for (HaiEntry& tile : tiles) {
    tile.SetFaceUp(false);
    tile.look = static_cast<uint8_t>((tile.look & ~0x20) | (counter & 1) << 5);
  }
  next = 0;
  last = kLiveEnd;
}

// Reaches the tiles through the order, so the order must be final before this runs.
void YamaHai::ResetDeadWall() {
  for (int p = kDeadStart; p < kTiles; ++p) {
    HaiEntry& tile = At(p);
    tile.SetFaceUp(false);
    tile.SetFacing(0);
    tile.SetStanding(false);
  }
  replacementDraws = 0;
  doraCount = 0;
  std::fill(std::begin(doraIndicators), std::end(doraIndicators), HaiEntry{});
  std::fill(std::begin(uraDoraIndicators), std::end(uraDoraIndicators), HaiEntry{});
}

void YamaHai::Shuffle(int counter) {
  Rebuild(counter);
  order.resize(kTiles);
  std::iota(order.begin(), order.end(), 0);
  // Each position swaps with one from itself onwards, so settled positions stay put and the order
  // keeps naming every tile once.
  for (int k = 0; k < kTiles - 1; ++k) std::swap(order[k], order[k + RandomBelow(kTiles - k)]);
  ResetDeadWall();
}

bool YamaHai::SetOrder(int counter, const uint8_t* dealt, const uint8_t* deadWall, uint8_t lastLive) {
  bool seen[kTiles] = {};
  auto fresh = [&](uint8_t index) {
    if (index >= kTiles || seen[index]) return false;
    // The assignment marks the index and yields true; the marks are shared by all three checks, so
    // a repeat between ranges is refused too.
    return seen[index] = true;
  };
  if (!std::all_of(dealt, dealt + kDealt, fresh) || !std::all_of(deadWall, deadWall + kDeadTiles, fresh) ||
      !fresh(lastLive)) {
    return false;
  }
  Rebuild(counter);
  // Positions 53-120 keep whatever index stood there until PlaceDrawn fills them.
  order.resize(kTiles);
  std::copy(dealt, dealt + kDealt, order.begin());
  order[kLiveEnd] = lastLive;
  std::copy(deadWall, deadWall + kDeadTiles, order.begin() + kDeadStart);
  ResetDeadWall();
  return true;
}

// Counts every position below this one as taken, so live positions must be filled in ascending
// order or leftover indexes would block free tiles. The lowest free index wins, as tiles of one
// code are interchangeable.
bool YamaHai::PlaceDrawn(int position, int code) {
  auto matches = [&](int index) { return (tiles[index].code & 0x7f) == code; };
  // SetOrder already fixed this tile, so it is compared and not replaced.
  if (position == kLiveEnd) return matches(order[position]);
  if (position < kDealt || position > kLiveEnd) return false;
  bool held[kTiles] = {};
  for (int p = 0; p < position; ++p) held[order[p]] = true;
  for (int p = kLiveEnd; p < kTiles; ++p) held[order[p]] = true;
  for (int index = 0; index < kTiles; ++index) {
    if (!held[index] && matches(index)) {
      order[position] = index;
      return true;
    }
  }
  return false;
}
