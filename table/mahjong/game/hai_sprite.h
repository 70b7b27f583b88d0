// The two tile sprites (full-size and small tiles, each over three picture sheets) and the wall:
// the 136 tiles of a hand, their draw order and the centre panel's two text pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "table/engine/draw/drawable.h"
#include "table/engine/draw/point_rect.h"
#include "table/engine/text/labels.h"
#include "table/mahjong/game/num_texture.h"
#include "table/mahjong/hai_list.h"

// Where one size of tile lies in its sheets, by facing 0-3 (pixels of the sheet).
struct HaiSheetGeometry {
  struct Facing {
    int cellWidth, cellHeight;
    int columnStep, rowStep;
    int faceOrigin;     // v of the first face-up row
    int setOffset;      // v offset of the second tile set
    IRect lyingBack;    // first set; the second set adds setOffset to v
    IRect standingBack;
    int standingBackSetOffset;
  };
  Facing facing[4];
  const char* sheetNames[3];  // upright, sideways, standing
};

extern const HaiSheetGeometry kHaiGeometry;
extern const HaiSheetGeometry kHaiMiniGeometry;

// The cell of a geometry's sheets that a tile entry is drawn from (u, v, width, height in texels).
IRect HaiCellRect(const HaiSheetGeometry& geometry, const HaiEntry& tile);

// Tint colours (ABGR) by the entry's tint index.
extern const uint32_t kHaiTints[4];

class HaiSpriteBase {
 public:
  explicit HaiSpriteBase(const HaiSheetGeometry& geometry) : geometry_(geometry) {}
  virtual ~HaiSpriteBase() = default;
  HaiSpriteBase(const HaiSpriteBase&) = delete;
  HaiSpriteBase& operator=(const HaiSpriteBase&) = delete;

  // The three sheets from the package; a sheet that fails to load draws untextured.
  void Load(const Package& package);
  // One tile with its cell's top-left corner at screen (x, y), pixels.
  void Draw(const HaiEntry& tile, int x, int y);
  // The cell of the sheet that Draw takes for the tile (u, v, width, height in texels).
  IRect CellRect(const HaiEntry& tile) const { return HaiCellRect(geometry_, tile); }
  // The colour the tile is drawn in (ABGR).
  uint32_t ColourOf(const HaiEntry& tile) const;

  uint8_t tintEnabled = 1;
  uint32_t colour = 0xFFFFFFFF;  // ABGR; the draw list writes it before each tile

 private:
  TextureSprite& SheetOf(const HaiEntry& tile);

  const HaiSheetGeometry& geometry_;
  TextureSprite upright_, sideways_, standing_;
};

// Full-size tiles: the hands, the dead wall and the result windows.
class HaiSprite : public HaiSpriteBase {
 public:
  HaiSprite() : HaiSpriteBase(kHaiGeometry) {}
  // Sizes in pixels that tile rows lay out with.
  static IPoint CellSize(const HaiEntry& tile);
  static IPoint StepSize(const HaiEntry& tile);
};

// Small tiles: discard rows and melds.
class HaiSpriteMini : public HaiSpriteBase {
 public:
  HaiSpriteMini() : HaiSpriteBase(kHaiMiniGeometry) {}
  static IPoint StepSize(const HaiEntry& tile);
};

class YamaHai {
 public:
  static constexpr int kTiles = 136;
  static constexpr int kLiveEnd = 121;     // last live-wall position
  static constexpr int kDeadStart = 122;   // first dead-wall position
  static constexpr int kDealt = 53;        // positions an ad-hoc client receives before the dead wall
  static constexpr int kDeadTiles = kTiles - kDeadStart;

  virtual ~YamaHai() = default;

  // Kinds and red fives (counts per suit in 2-bit fields: kind 4, 13, 22) and the two texts.
  void Init(int redFiveCounts, const FontFace& face);
  void Shuffle(int handCounter);
  // The order received from the host: 53 indexes for positions 0-52, 14 for 122-135 and the last
  // live position's (its tile turns the fifth ura indicator). False, with the wall untouched, when
  // an index lies outside 0-135 or two of them name the same tile.
  bool SetOrder(int handCounter, const uint8_t* dealt, const uint8_t* deadWall, uint8_t lastLive);
  // A client's live position takes a tile of the code (kind and red bit) that no dealt, drawn or
  // dead-wall position holds; the last live position must already hold one. False when none is left.
  bool PlaceDrawn(int position, int code);
  int Remaining() const { return last - next + 1; }
  // The tile at wall position p.
  HaiEntry& At(int position) { return tiles[order[position]]; }

  fontTexture& RemainingLabel() { return label_; }
  numTexture& Digits() { return digits_; }

  HaiEntry tiles[kTiles] = {};
  std::vector<int> order;
  int next = 0;
  int last = kLiveEnd;
  int replacementDraws = 0;
  int doraCount = 0;
  HaiEntry doraIndicators[5] = {};
  HaiEntry uraDoraIndicators[5] = {};
  int handCounter = 0;

 private:
  // Steps 1, 3, 4 and 5 of every rebuild; the order is the caller's.
  void Rebuild(int counter);
  void ResetDeadWall();

  fontTexture label_;
  numTexture digits_;
};
