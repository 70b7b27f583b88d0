// The scene graph's 2D frame: sprites, flat rectangles and lines in screen pixels, kept in up to
// 512 primitive lists, one per drawing layer, texture and list kind, queued when the world draws.
#pragma once

#include <cstdint>

#include "engine/graphics/v3dframe.h"
#include "engine/gu/vxprimitives.h"

namespace vlib::graphics {

// Collecting and drawing are separate steps: clear the lists, make the drawing calls, and let Draw
// queue what has gathered.
class v2dBase : public v3dFrame {
 public:
  static constexpr int kEntries = 512;
  enum Kind : std::int32_t { kSprites = 0, kLines = 1, kTriangles = 2 };

  // The list pointer is null until the slot is first used. The kind records which Primitives
  // subclass was created, and the casts in AddSprite and DrawLine rely on it.
  struct Entry {
    vx::gu::Primitives* list;
    std::int32_t kind;
  };

  v2dBase();
  ~v2dBase() override;

  const char* GetClassName() const override { return "v2dBase"; }
  void DebugDump(int column, int value) override;
  void Draw() override;

  static std::uint16_t LayerOf(int priority);
  static std::uint32_t SpriteColour(const float* colour);
  static std::uint32_t LineColour(const float* colour);

  void ClearSprites();
  // May delete an empty list to reuse its slot, so a list pointer read from entries_ earlier can
  // be stale after this call. It also moves current_ when it succeeds.
  int FindEntry(int texture, int priority, int kind);
  // The rect begins with the centre here, but with a corner in DrawSpriteScaled,
  // DrawSpriteScaledUpright and DrawSpriteAt.
  void DrawSprite(const float rect[4], const float* source, int texture, const float* colour,
                  int priority, float scale, float angle);
  void DrawSpriteScaled(const float rect[4], const float* source, int texture,
                        const float* colour, int priority, float scale, float angle);
  void DrawSpriteScaledUpright(const float rect[4], const float* source, int texture,
                               const float* colour, int priority, float scale);
  void DrawSpriteAt(const float rect[4], const float* source, int texture, const float* colour,
                    int priority);
  void DrawRectScaled(const float* colour, int priority, float left, float top, float width,
                      float height, float scale, float angle);
  void FillRect(const float* colour, int priority, float left, float top, float width,
                float height);
  void DrawSpriteRaw(int priority, const float* centre, const float* size,
                     const std::uint16_t* source, int texture, std::uint32_t colour, float angle);
  void DrawSpriteRawAt(int priority, const float* corner, const float* size,
                       const std::uint16_t* source, int texture, std::uint32_t colour,
                       float angle);
  // Goes through LineColour, so the same colour array gives a line twice the alpha of a sprite, up
  // to opaque.
  void DrawLine(const float* colour, int priority, float x0, float y0, float x1, float y1);

  // Used slots form an unbroken run from index 0, which FindEntry depends on when it stops at the
  // first null.
  Entry entries_[kEntries] = {};
  // Slot of the last successful lookup, or -1 when the search should begin at slot 0. A slot named
  // here holds a list.
  std::int32_t current_ = -1;

 private:
  bool Matches(int index, std::uint16_t layer, int texture, int kind) const;
  int MakeList(int index, std::uint16_t layer, int texture, int kind);
  void AddSprite(int priority, const float centre[2], const float size[2],
                 const std::uint16_t* source, int texture, std::uint32_t colour, float angle);
};

}  // namespace vlib::graphics
