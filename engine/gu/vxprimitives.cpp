/*
 * Collects 2D shapes as fixed-size vertex records and hands each list to the GE in one draw call.
 * An Add call takes one record from Reserve, which counts it at once, and then fills in its
 * vertices. Draw copies the counted records into the display list and leaves the count alone, so
 * the same shapes are drawn again until Clear is called. The shape classes differ in record size,
 * primitive type and vertices per record, and a negative texture index selects the vertex layout
 * without texture coordinates.
 */
#include "engine/gu/vxprimitives.h"

#include <cmath>
#include <cstring>

#include "engine/gu/vlibgu.h"
#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vxheap.h"
#include "platform/graphics/gu.h"
#include "platform/kernel/log.h"

namespace vx::gu {

namespace {

// The record count and the capacity are 16-bit fields, so a larger list would wrap them.
constexpr std::uint32_t kMaxRecords = 0xFFFF;
constexpr float kStraight = 0.017453292f;  // one degree: closer angles draw axis-aligned

// Visible::SetName ignores a null or empty text, so without the fallback such a list would show no
// name in the log messages.
const char* NameOr(const char* name, const char* fallback) { return name && *name ? name : fallback; }

}  // namespace

// The record size must equal the vertices per record times the vertex size, as with 4 * 20 = 80
// for a textured sprite. No array is allocated until the first Reserve.
Primitives::Primitives(const char* name, std::uint16_t layer, std::int16_t textureIndex, std::uint16_t bytes,
                       std::int32_t kind, std::uint32_t type, std::int32_t vertices)
    : Visible(name, layer),
      texture(textureIndex),
      recordBytes(bytes),
      primitiveKind(kind),
      vertexType(type),
      verticesPerRecord(vertices) {}

Primitives::~Primitives() { vlibFree(buffer); }

// The list keeps an index and looks the picture up on each call, so the result is null while there
// is no registry.
vlibPicture* Primitives::GetPicture() const {
  if (texture < 0) return nullptr;
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  return registry ? registry->GetPicture(texture) : nullptr;
}

// The returned memory is not initialised but already counted, so the caller must fill it before
// the next Draw. The pointer holds only until a later Reserve grows the array.
void* Primitives::Reserve(std::uint32_t n) {
  std::uint32_t need = std::uint32_t(count) + n;
  if (need > kMaxRecords) {
    platform::logf("vx::gu::Primitives %s: %u records do not fit a list", name.CStr(), need);
    return nullptr;
  }
  if (capacityRecords < need) {
    // Growth by doubling keeps copies rare: adding one record at a time gives capacities of 2, 6
    // and 14. The clamp below still leaves room, because the needed count was checked against the
    // same limit.
    std::uint32_t grown = (std::uint32_t(capacityRecords) + n) * 2;
    if (grown > kMaxRecords) grown = kMaxRecords;
    auto* array = static_cast<std::uint8_t*>(vlibAlloc(std::size_t(grown) * recordBytes));
    if (!array) {
      platform::logf("vx::gu::Primitives %s: no memory for %u records", name.CStr(), grown);
      return nullptr;
    }
    if (buffer) std::memcpy(array, buffer, std::size_t(count) * recordBytes);
    // The old array is released only after the copy, so a failed allocation above leaves the list
    // as it was.
    vlibFree(buffer);
    buffer = array;
    capacityRecords = static_cast<std::uint16_t>(grown);
  }
  void* first = buffer + std::size_t(count) * recordBytes;
  count = static_cast<std::uint16_t>(need);
  return first;
}

void Primitives::Draw() {
  if (IsEmpty()) return;
  vlibPicture* picture = GetPicture();
  vlibGuBindPicture(picture);
  sceGuEnable(sce::kGuAlphaTest);
  // Pixels with zero alpha are dropped; the others are blended over the picture by their source
  // alpha.
  sceGuAlphaFunc(sce::kGuGreater, 0, 0xFF);
  sceGuEnable(sce::kGuBlend);
  sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
  std::uint32_t bytes = std::uint32_t(count) * recordBytes;
  // The 64 bytes on top of the vertex data keep some room in the list for the commands around it.
  if (bytes + 64 > vlibGuListRoom()) {
    platform::logf("vx::gu::Primitives %s: %u bytes do not fit the display list; not drawn", name.CStr(), bytes);
    return;
  }
  // The GE reads vertices after this call returns, so it gets a copy in the display list; the
  // record array may then be cleared or regrown at once.
  void* copy = sceGuGetMemory(int(bytes));
  std::memcpy(copy, buffer, bytes);
  // Each record is drawn as a primitive of its own, so neighbouring sprite strips are not joined.
  sceGuDrawArrayN(primitiveKind, int(vertexType), verticesPerRecord, count, nullptr, copy);
}

namespace d2 {

Sprites::Sprites(const char* name, std::uint16_t layer, std::int16_t textureIndex)
    : Primitives(NameOr(name, "sprites"), layer, textureIndex, textureIndex >= 0 ? 80 : 64, sce::kGuTriangleStrip,
                 textureIndex >= 0 ? kVertexTextured : kVertexPlain, 4) {}

// A null rect means the whole picture, measured now and not at Draw, or 16 by 16 when there is no
// picture. The angle is in radians.
void Sprites::Add(const float* centre, const float* size, const std::uint16_t* rect, std::uint32_t colour,
                  float angle) {
  if (!centre || !size) return;
  std::uint16_t whole[4] = {0, 0, 16, 16};
  if (!rect) {
    if (vlibPicture* picture = GetPicture()) {
      whole[2] = static_cast<std::uint16_t>(vlibPictureGetWidth(picture, 0));
      whole[3] = static_cast<std::uint16_t>(vlibPictureGetHeight(picture, 0));
    }
    rect = whole;
  }
  void* record = Reserve(1);
  if (!record) return;
  float hw = size[0] * 0.5f, hh = size[1] * 0.5f, cx = centre[0], cy = centre[1];
  // The corners go left to right in strip order, with the +hh one first: centre (100, 50) and size
  // (20, 10) give (90, 55), (90, 45), (110, 55), (110, 45). The texture coordinates below follow
  // the same order.
  const float offsets[4][2] = {{-hw, hh}, {-hw, -hh}, {hw, hh}, {hw, -hh}};
  const std::uint16_t uv[4][2] = {{rect[0], rect[3]}, {rect[0], rect[1]}, {rect[2], rect[3]}, {rect[2], rect[1]}};
  float xy[4][2];
  bool straight = std::fabs(angle) <= kStraight;
  float s = straight ? 0.0f : std::sin(angle), c = straight ? 1.0f : std::cos(angle);
  for (int i = 0; i < 4; ++i) {
    float dx = offsets[i][0], dy = offsets[i][1];
    xy[i][0] = straight ? cx + dx : cx + dx * c - dy * s;
    xy[i][1] = straight ? cy + dy : cy + dx * s + dy * c;
  }
  float z = float(layer);
  if (Textured()) {
    auto* v = static_cast<TexturedVertex*>(record);
    for (int i = 0; i < 4; ++i) v[i] = {uv[i][0], uv[i][1], colour, xy[i][0], xy[i][1], z};
  } else {
    auto* v = static_cast<PlainVertex*>(record);
    for (int i = 0; i < 4; ++i) v[i] = {colour, xy[i][0], xy[i][1], z};
  }
}

Triangles::Triangles(const char* name, std::uint16_t layer, std::int16_t textureIndex)
    : Primitives(NameOr(name, "triangles"), layer, textureIndex, textureIndex >= 0 ? 60 : 48, sce::kGuTriangles,
                 textureIndex >= 0 ? kVertexTextured : kVertexPlain, 3) {}

void Triangles::Add(const float (*points)[2], const std::uint16_t (*uv)[2], std::uint32_t colour) {
  // Arguments are checked before Reserve, since a reserved record is counted and would be drawn
  // unfilled. A plain list ignores uv.
  if (!points || (Textured() && !uv)) return;
  void* record = Reserve(1);
  if (!record) return;
  float z = float(layer);
  for (int i = 0; i < 3; ++i) {
    if (Textured())
      static_cast<TexturedVertex*>(record)[i] = {uv[i][0], uv[i][1], colour, points[i][0], points[i][1], z};
    else
      static_cast<PlainVertex*>(record)[i] = {colour, points[i][0], points[i][1], z};
  }
}

Lines::Lines(const char* name, std::uint16_t layer)
    : Primitives(NameOr(name, "lines"), layer, -1, 32, sce::kGuLines, kVertexPlain, 2) {}

void Lines::Add(const float* from, const float* to, std::uint32_t colour) {
  if (!from || !to) return;
  auto* v = static_cast<PlainVertex*>(Reserve(1));
  if (!v) return;
  float z = float(layer);
  v[0] = {colour, from[0], from[1], z};
  v[1] = {colour, to[0], to[1], z};
}

}  // namespace d2
}  // namespace vx::gu
