// Tile sprites (the cell, sheet and colour of every kind of tile entry) and the wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "table/engine/tests/display_list.h"
#include "table/mahjong/game/hai_sprite.h"
#include "table/mahjong/game/tests/tile_entry.h"

namespace {

// The source rectangle one draw covers (a wide cell is drawn in strips).
IRect DrawnSource(HaiSpriteBase& sprite, const HaiEntry& tile, uint32_t* colour = nullptr) {
  // The tile is drawn at (40, 60), away from the origin, so the dest checks below would catch a
  // sprite that ignored its position.
  RecordedList list = RecordList([&] { sprite.Draw(tile, 40, 60); });
  EXPECT_FALSE(list.sprites.empty());
  // EXPECT_FALSE records a failure but does not leave the function, and front() and back() need at
  // least one sprite.
  if (list.sprites.empty()) return {};
  IRect src = list.sprites.front().src;
  // The strips run left to right along one row of the sheet, so the covered width is the right
  // edge of the last strip less the left edge of the first. With a single strip this is its own
  // width.
  src.width = list.sprites.back().src.x + list.sprites.back().src.width - src.x;
  EXPECT_EQ(list.sprites.front().dest.x, 40);
  EXPECT_EQ(list.sprites.front().dest.y, 60);
  if (colour) *colour = list.sprites.front().colour;
  return src;
}

TEST(TileSprites, FaceUpCellsAndRedFives) {
  HaiSprite sprite;
  struct Case { const char* name; int code, look; IRect cell; };
  // Bit 0x80 of the code shows the face, 0x40 marks a red five and the low bits are the kind. The
  // sheet holds kinds 0-17 in row 0 and the rest in row 1, so kind 33 lies in column 33 - 18 = 15,
  // at x 15 * 16 = 240. The red fives take the columns after it, 16 to 18.
  const Case cases[] = {
      {"1 man", 0x80, 0, {0, 0, 16, 25}},
      {"red 5 man from column 16 row 1", 0x80 | 0x40 | 4, 0, {256, 25, 16, 25}},
      {"red 5 pin", 0x80 | 0x40 | 13, 0, {272, 25, 16, 25}},
      {"red 5 sou", 0x80 | 0x40 | 22, 0, {288, 25, 16, 25}},
      {"red bit on kind 5 ignored", 0x80 | 0x40 | 5, 0, {80, 0, 16, 25}},
      {"1 sou in row 1", 0x80 | 18, 0, {0, 25, 16, 25}},
      {"red dragon", 0x80 | 33, 0, {240, 25, 16, 25}},
      {"facing 2 lower half", 0x80 | 3, 2, {48, 100, 16, 25}},
      {"facing 1 sideways", 0x80 | 3, 1, {60, 0, 20, 20}},
      {"facing 3 second set", 0x80 | 20, 3 | 0x20, {40, 140, 20, 20}},
      {"standing face up takes the face cell", 0x80 | 1, 4, {16, 0, 16, 25}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sprite.CellRect(Tile(c.code, c.look)), c.cell) << c.name;
    // CellRect only computes the cell; drawing the tile as well shows that the strips together
    // cover the same rectangle.
    EXPECT_EQ(DrawnSource(sprite, Tile(c.code, c.look)), c.cell) << c.name;
  }
}

TEST(TileSprites, BacksOfBothSizes) {
  HaiSprite big;
  HaiSpriteMini mini;
  struct Case { const char* name; HaiSpriteBase* sprite; int look; IRect cell; };
  // Apart from the narrow standing cells of the odd facings, a back takes column 18 of its grid: x
  // is 18 * 16 = 288 at full size and 18 * 15 = 270 for a mini tile on its side. Opposite facings
  // share that cell, so facing 3 of the second set is at y 40, without the origin of 80 that its
  // faces have.
  const Case cases[] = {
      {"lying facing 0", &big, 0, {288, 0, 16, 25}},
      {"lying facing 2 shares facing 0", &big, 2, {288, 0, 16, 25}},
      {"lying facing 3", &big, 3 | 0x20, {360, 40, 20, 20}},
      {"standing facing 1", &big, 1 | 4, {312, 0, 8, 32}},
      {"standing facing 3 second set", &big, 3 | 4 | 0x20, {304, 50, 8, 32}},
      {"standing facing 2 second set", &big, 2 | 4 | 0x20, {288, 50, 16, 25}},
      {"mini lying facing 1", &mini, 1, {270, 0, 15, 15}},
      {"mini lying facing 0 second set", &mini, 0x20, {216, 38, 12, 19}},
      {"mini standing facing 1 second set", &mini, 1 | 4 | 0x20, {234, 48, 6, 24}},
      {"mini standing facing 3", &mini, 3 | 4, {228, 0, 6, 24}},
  };
  // Code 7 lacks the face-up bit 0x80, so the back is chosen whatever the kind.
  for (const Case& c : cases) EXPECT_EQ(c.sprite->CellRect(Tile(7, c.look)), c.cell) << c.name;
}

// Every face-up cell of both geometry tables: size, step and origin per facing and set.
TEST(TileSprites, EveryCellOfBothGeometries) {
  struct Geometry { HaiSpriteBase* sprite; int width[4], height[4], origin[4], set[4]; };
  HaiSprite big;
  HaiSpriteMini mini;
  const Geometry tables[] = {
      {&big, {16, 20, 16, 20}, {25, 20, 25, 20}, {0, 0, 100, 80}, {50, 40, 50, 40}},
      {&mini, {12, 15, 12, 15}, {19, 15, 19, 15}, {0, 0, 76, 60}, {38, 30, 38, 30}},
  };
  for (const Geometry& g : tables) {
    for (int facing = 0; facing < 4; ++facing) {
      for (int set = 0; set < 2; ++set) {
        for (int kind = 0; kind < 34; ++kind) {
          const int column = kind < 18 ? kind : kind - 18, row = kind < 18 ? 0 : 1;
          // For facing 3, set 1 and kind 20 at full size, the column is 2 and the row 1, so x is 2
          // * 20 = 40 and y is 80 + 40 + 20 = 140, the same cell as in the face-up cases above.
          const IRect want{column * g.width[facing], g.origin[facing] + set * g.set[facing] + row * g.height[facing],
                           g.width[facing], g.height[facing]};
          // The shift binds tighter than the or: the facing fills bits 0-1 of the look and the set
          // is bit 5.
          EXPECT_EQ(g.sprite->CellRect(Tile(0x80 | kind, facing | set << 5)), want)
              << "facing " << facing << " set " << set << " kind " << kind;
        }
      }
    }
  }
}

TEST(TileSprites, TintAndColour) {
  HaiSprite sprite;
  uint32_t colour = 0;
  // The tint index sits in bits 6-7 of the look. Nothing has been set on the sprite yet, so this
  // draw also pins its defaults: colour -1 and tinting on.
  DrawnSource(sprite, Tile(0x80, 2 << 6), &colour);
  EXPECT_EQ(colour, 0xFFAAAAFFu) << "tint index 2 with colour -1";
  sprite.colour = 0x7F7F7F7F;
  DrawnSource(sprite, Tile(0x80, 2 << 6), &colour);
  EXPECT_EQ(colour, 0x7F7F7F7Fu) << "a set colour ignores the tint";
  // All ones is the colour that lets a tint through, so tintEnabled alone holds it back in the
  // next draw.
  sprite.colour = 0xFFFFFFFF;
  sprite.tintEnabled = 0;
  DrawnSource(sprite, Tile(0x80, 3 << 6), &colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu) << "tint off";
}

// These sizes equal those SizeOf in hai_list.cpp uses to place tiles; if the two drift apart,
// pictures and positions no longer fit. A step is often shorter than its picture, such as 16 for a
// 20 high tile, so neighbours overlap.
TEST(TileSprites, FootprintSizes) {
  EXPECT_EQ(HaiSprite::CellSize(Tile(0, 2 | 4)).x, 16);
  EXPECT_EQ(HaiSprite::CellSize(Tile(0, 1 | 4)).y, 32);
  EXPECT_EQ(HaiSprite::StepSize(Tile(0, 3)).y, 16);
  EXPECT_EQ(HaiSprite::StepSize(Tile(0, 1 | 4)).y, 14);
  EXPECT_EQ(HaiSpriteMini::StepSize(Tile(0, 0)).y, 16);
  EXPECT_EQ(HaiSpriteMini::StepSize(Tile(0, 3 | 4)).x, 6);
}

class Wall : public ::testing::Test {
 protected:
  // One FontLib serves the whole suite. It is created before the first fixture object, so it
  // exists when each test constructs its face_, and it is deleted after the last face_ is gone.
  static void SetUpTestSuite() { lib_ = new FontLib; }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  static FontLib* lib_;
  FontFace face_{0};
};
FontLib* Wall::lib_ = nullptr;

// Returns tile numbers, which index wall.tiles, and not positions in the wall, which go through
// order.
std::vector<int> RedEntries(const YamaHai& wall) {
  std::vector<int> red;
  for (int i = 0; i < YamaHai::kTiles; ++i) {
    if (wall.tiles[i].code & kHaiRed) red.push_back(i);
  }
  return red;
}

TEST_F(Wall, RedFiveCountsAndTheLabel) {
  YamaHai wall;
  wall.Init(0x15, face_);
  EXPECT_EQ(RedEntries(wall), (std::vector<int>{4, 13, 22}));
  wall.Init(0x03, face_);
  // Kind 4 has the tile numbers 4, 4 + 34 = 38 and 4 + 68 = 72, so this setting reddens three
  // copies of one five, while the setting before it reddened one five in each suit. The second
  // Init must also clear the marks on 13 and 22.
  EXPECT_EQ(RedEntries(wall), (std::vector<int>{4, 38, 72}));
  for (int i = 0; i < YamaHai::kTiles; ++i) ASSERT_EQ(wall.tiles[i].Kind(), i % 34);
  const fontTexture& label = wall.RemainingLabel();
  ASSERT_NE(label.GetDrawable(), nullptr);
  EXPECT_EQ(label.GetDest().x, 169) << "left in its box";
  // The two bounds together allow one pixel either way around 62 % of the extent, since the
  // integer division drops the fraction.
  EXPECT_LE(label.GetDest().width, label.GetExtent().width * 62 / 100 + 1);
  EXPECT_GE(label.GetDest().width, label.GetExtent().width * 62 / 100 - 1);
  EXPECT_TRUE(wall.Digits().IsRendered());
}

// The texel's 4-bit alpha in the strip.
int StripAlpha(const numTexture& strip, int u, int v) {
  // Two texels share a byte, the even column in the low four bits and the odd one in the high
  // four. For u = 5 in row 0 this reads byte 2 and takes its high half.
  const uint8_t byte = strip.GetTexture()[v * numTexture::kTextureWidth / 2 + u / 2];
  return u % 2 ? byte >> 4 : byte & 15;
}

// Each character of the strip is inked inside its own 18 x 24 cell, nowhere else, and no two
// characters look alike: a number picks its characters by cell.
TEST_F(Wall, DigitStripKeepsEachCharacterInItsCell) {
  numTexture strip;
  strip.Render(face_);
  ASSERT_TRUE(strip.IsRendered());
  EXPECT_EQ(strip.GetRect(), (IRect{0, 0, 14 * 18, 24}));
  std::set<std::vector<int>> looks;
  std::vector<int> inks;
  for (int cell = 0; cell < numTexture::kCells; ++cell) {
    std::vector<int> look;
    int ink = 0;
    for (int v = 0; v < numTexture::kCellHeight; ++v) {
      for (int u = 0; u < numTexture::kCellWidth; ++u) {
        look.push_back(StripAlpha(strip, cell * 18 + u, v));
        ink += look.back() > 0;
      }
    }
    EXPECT_GT(ink, 4) << "cell " << cell << " is blank";
    inks.push_back(ink);
    // Centred: the columns at both edges of the cell stay clear.
    for (int v = 0; v < numTexture::kCellHeight; ++v) {
      EXPECT_EQ(StripAlpha(strip, cell * 18, v), 0) << "cell " << cell << " row " << v;
    }
    // A set drops equal vectors, so its size matches the cell count only when every cell's alpha
    // pattern is different.
    looks.insert(look);
  }
  EXPECT_EQ(looks.size(), size_t(numTexture::kCells)) << "two characters look alike";
  // The comma and the minus, in cells 10 and 11, are the lightest characters: the order holds.
  const int lightestDigit = *std::min_element(inks.begin(), inks.begin() + 10);
  EXPECT_LT(inks[10], lightestDigit);
  EXPECT_LT(inks[11], lightestDigit);
  int outside = 0;
  for (int v = 0; v < numTexture::kTextureHeight; ++v) {
    for (int u = 0; u < numTexture::kTextureWidth; ++u) {
      // The texture is larger than the 252 x 24 texels in use; ink in the rest would mean that a
      // character had spilled out of its cell.
      if (u >= 14 * 18 || v >= 24) outside += StripAlpha(strip, u, v) > 0;
    }
  }
  EXPECT_EQ(outside, 0);
  // Drawn, the cell of a character is the source of the sprite.
  const RecordedList list = RecordList([&] { strip.Draw(10, 20, 7, 17, 3 * 18, 0, 18, 24); });
  // An ASSERT, because the next lines read sprites[0]. The source starts at 3 * 18 = 54, the cell
  // of the digit 3, and is scaled down to the 7 x 17 destination.
  ASSERT_EQ(list.sprites.size(), 1u);
  EXPECT_EQ(list.sprites[0].src, (IRect{54, 0, 18, 24}));
  EXPECT_EQ(list.sprites[0].dest, (IRect{10, 20, 7, 17}));
}

// Without a font the strip stays empty and draws nothing.
TEST(DigitStrip, WithoutAFontDrawsNothing) {
  FontFace none{-1};
  numTexture strip;
  strip.Render(none);
  EXPECT_FALSE(strip.IsRendered());
  EXPECT_TRUE(RecordList([&] { strip.Draw(0, 0, 7, 17, 0, 0, 18, 24); }).sprites.empty());
}

TEST_F(Wall, ShuffleBuildsAFreshHand) {
  YamaHai wall;
  wall.Init(0x15, face_);
  // Every tile is left face up, standing and sideways, and the counters are moved, so anything
  // Shuffle fails to reset shows up below.
  for (HaiEntry& t : wall.tiles) t.code |= kHaiFaceUp, t.look = 1 | 4;
  wall.doraCount = 3;
  wall.next = 40;
  srand(7);
  wall.Shuffle(7);
  EXPECT_EQ(wall.Remaining(), 122);
  EXPECT_EQ(wall.doraCount, 0);
  // Sorting a copy leaves the wall's order alone; the sorted copy equals 0 to 135 only if no tile
  // number is missing or repeated.
  std::vector<int> sorted = wall.order;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < YamaHai::kTiles; ++i) ASSERT_EQ(sorted[i], i) << "a permutation";
  for (int p = 0; p < YamaHai::kTiles; ++p) {
    const HaiEntry& t = wall.At(p);
    EXPECT_FALSE(t.FaceUp());
    EXPECT_EQ(t.look >> 5 & 1, 1) << "hand counter 7 takes the second set";
    if (p >= YamaHai::kDeadStart) {
      EXPECT_EQ(t.look & 7, 0) << "the dead wall lies face down, facing 0";
    }
  }
  HaiSprite sprite;
  // A copy is turned, so the wall's own entry stays as shuffled. With kind 20, for example, the
  // expected y is 50 + 25 = 75.
  HaiEntry up = wall.At(0);
  up.SetFaceUp(true);
  up.SetFacing(0);
  up.SetStanding(false);
  EXPECT_EQ(sprite.CellRect(up).y, 50 + (up.Kind() < 18 ? 0 : 25)) << "full-size upright cells 50 lower";
}

TEST_F(Wall, OrderFromTheHost) {
  YamaHai wall;
  wall.Init(0, face_);
  srand(3);
  wall.Shuffle(0);
  const std::vector<int> before = wall.order;
  uint8_t dealt[YamaHai::kDealt], dead[YamaHai::kDeadTiles];
  // The deal takes tiles 135 down to 83 and the dead wall 0 to 13, so 70 is free to be the last
  // live tile.
  for (int p = 0; p < YamaHai::kDealt; ++p) dealt[p] = static_cast<uint8_t>(135 - p);
  for (int p = 0; p < YamaHai::kDeadTiles; ++p) dead[p] = static_cast<uint8_t>(p);
  constexpr uint8_t kLastLive = 70;
  ASSERT_TRUE(wall.SetOrder(1, dealt, dead, kLastLive));
  EXPECT_EQ(wall.order[0], 135);
  EXPECT_EQ(wall.order[52], 83);
  EXPECT_EQ(wall.order[122], 0);
  EXPECT_EQ(wall.order[135], 13);
  EXPECT_EQ(wall.order[YamaHai::kLiveEnd], kLastLive);
  // The host names 53 dealt, 14 dead and one last live tile, 68 of the 136; the positions between
  // keep the numbers of the earlier shuffle.
  for (int p = YamaHai::kDealt; p < YamaHai::kLiveEnd; ++p) ASSERT_EQ(wall.order[p], before[p]) << p;
  EXPECT_EQ(wall.handCounter, 1);

  // Positions 0-52 of the deal, then 53-66 of the dead wall, then 67 the last live one.
  struct Bad { const char* name; int at; uint8_t value; };
  // Each case spoils one value of a valid order: 136 is the first number out of range, 135 is
  // already dealt[0], and 0 is already dead[0].
  const Bad bad[] = {{"index 136", 5, 136}, {"index 255", 60, 255}, {"repeated in the deal", 1, 135},
                     {"repeated across", 53 + 2, 135}, {"last live repeated", 67, 0}, {"last live 136", 67, 136}};
  for (const Bad& b : bad) {
    uint8_t d[YamaHai::kDealt], w[YamaHai::kDeadTiles];
    uint8_t last = kLastLive;
    std::copy(dealt, dealt + YamaHai::kDealt, d);
    std::copy(dead, dead + YamaHai::kDeadTiles, w);
    (b.at < YamaHai::kDealt ? d[b.at] : b.at < 67 ? w[b.at - YamaHai::kDealt] : last) = b.value;
    // A refused order must leave no trace, so both the old numbers and the hand counter, still 1
    // and not the 2 passed in, are compared.
    const std::vector<int> kept = wall.order;
    EXPECT_FALSE(wall.SetOrder(2, d, w, last)) << b.name;
    EXPECT_EQ(wall.order, kept) << b.name;
    EXPECT_EQ(wall.handCounter, 1) << b.name;
  }
}

}  // namespace

// A client learns each live tile as it is drawn: it takes a tile of that code that no dealt, drawn
// or dead-wall position holds, and refuses a code the wall has no tile of left.
TEST_F(Wall, DrawnTileFromTheHost) {
  YamaHai wall;
  wall.Init(0x15, face_);  // tile i is kind i % 34; the red fives are tiles 4, 13 and 22
  uint8_t dealt[YamaHai::kDealt], dead[YamaHai::kDeadTiles];
  for (int p = 0; p < YamaHai::kDealt; ++p) dealt[p] = static_cast<uint8_t>(p);
  for (int p = 0; p < YamaHai::kDeadTiles; ++p) dead[p] = static_cast<uint8_t>(YamaHai::kDealt + p);
  ASSERT_TRUE(wall.SetOrder(0, dealt, dead, 67));  // kind 33 lies at the last live position
  struct Case { const char* what; int position; int code; int tile; };
  // The cases run in sequence on one wall. Kind 0 has tiles 0, 34, 68 and 102; the first two were
  // dealt, so two draws succeed and the third is refused. That refusal leaves position 55 free for
  // the plain five, which takes 72 because 4 and 38 were dealt.
  const Case cases[] = {
      {"the first free east", 53, 0, 68}, {"the last east", 54, 0, 102}, {"a fifth east", 55, 0, -1},
      {"the red five was dealt", 55, 4 | kHaiRed, -1}, {"a plain five", 55, 4, 72},
      {"the last live tile", YamaHai::kLiveEnd, 33, 67}, {"not the last live tile", YamaHai::kLiveEnd, 32, -1},
      {"a dealt position", 52, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wall.PlaceDrawn(c.position, c.code), c.tile >= 0) << c.what;
    if (c.tile >= 0) {
      EXPECT_EQ(wall.order[c.position], c.tile) << c.what;
    }
  }
}
