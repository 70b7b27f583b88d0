// 2D primitive lists: sprites, triangles and lines in screen pixels, collected in a growable record
// array and drawn with one GE draw call per frame, bound to at most one texture of the texture
// registry. The depth of every vertex is the list's layer.
#pragma once

#include <cstdint>

#include "engine/gu/vxvisible.h"

struct vlibPicture;

namespace vx::gu {

struct PlainVertex {
  std::uint32_t colour;
  float x, y, z;
};
struct TexturedVertex {
  std::uint16_t u, v;
  std::uint32_t colour;
  float x, y, z;
};
static_assert(sizeof(PlainVertex) == 16 && sizeof(TexturedVertex) == 20);

constexpr std::uint32_t kVertexPlain = 0x80019C;
constexpr std::uint32_t kVertexTextured = 0x80019E;

class Primitives : public Visible {
 public:
  Primitives(const char* name, std::uint16_t layer, std::int16_t texture, std::uint16_t recordBytes,
             std::int32_t primitiveKind, std::uint32_t vertexType, std::int32_t verticesPerRecord);
  ~Primitives() override;

  void Draw() override;
  virtual bool IsEmpty() const { return count == 0; }
  virtual void Clear() { count = 0; }

  vlibPicture* GetPicture() const;
  // Room for n more records, counted in; null (and nothing counted) when the list cannot hold them.
  void* Reserve(std::uint32_t n);
  bool Textured() const { return vertexType == kVertexTextured; }

  std::int16_t texture;
  std::uint16_t recordBytes;
  std::uint16_t count = 0;
  std::uint16_t capacityRecords = 0;
  std::uint8_t* buffer = nullptr;
  std::int32_t primitiveKind;
  std::uint32_t vertexType;
  std::int32_t verticesPerRecord;
};

namespace d2 {

class Sprites : public Primitives {
 public:
  Sprites(const char* name, std::uint16_t layer, std::int16_t texture);
  void Add(const float* centre, const float* size, const std::uint16_t* rect, std::uint32_t colour, float angle);
};

class Triangles : public Primitives {
 public:
  Triangles(const char* name, std::uint16_t layer, std::int16_t texture);
  void Add(const float (*points)[2], const std::uint16_t (*uv)[2], std::uint32_t colour);
};

class Lines : public Primitives {
 public:
  Lines(const char* name, std::uint16_t layer);
  void Add(const float* from, const float* to, std::uint32_t colour);
};

}  // namespace d2
}  // namespace vx::gu
