/*
 * Gathers 2D drawing into primitive lists and queues those lists when Draw is called. The sprite
 * and rectangle calls reduce their arguments to a centre, a size and a packed colour and meet in
 * AddSprite, while DrawLine goes straight to its list. Both paths ask FindEntry for the list whose
 * layer, texture and kind match. The slots in entries_ and the position in current_ carry over
 * between calls: drawing fills the lists, Draw queues them without emptying them, and ClearSprites
 * has to run before a fresh set is built.
 */
#include "engine/graphics/v2dbase.h"

#include <algorithm>
#include <cstdio>

#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"

namespace vlib::graphics {

namespace {

// Sub-layer of each priority -8..8: the negative ones below the 2D layers, 0 on top with 8.
constexpr int kSubLayers[17] = {0, 1, 2, 3, 4, 5, 6, 7, 15, 8, 9, 10, 11, 12, 13, 14, 15};

// Truncates rather than rounds and clamps afterwards: 0.5 gives 127, while 1.5 gives 382 and ends
// as 255.
std::uint32_t Byte(float value) {
  return static_cast<std::uint32_t>(std::clamp(static_cast<int>(value * 255.0f), 0, 255));
}

// The first component goes into the lowest byte and the scaled alpha into the highest, so {1, 0.5,
// 0, 1} with alphaScale 1 packs to 0xFF007FFF. A null colour means opaque white, whatever
// alphaScale is.
std::uint32_t Pack(const float* colour, float alphaScale) {
  if (colour == nullptr) return 0xFFFFFFFFu;
  return Byte(colour[0]) | Byte(colour[1]) << 8 | Byte(colour[2]) << 16 |
         Byte(colour[3] * alphaScale) << 24;
}

// A textured sprite waits until its picture has arrived and is ready.
bool PictureReady(int texture) {
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  vlibPicture* picture = registry != nullptr ? registry->GetPicture(texture) : nullptr;
  return picture != nullptr && picture->fileData != nullptr && picture->status == 0;
}

}  // namespace

v2dBase::v2dBase() {
  SetName("v2dBase");
  SetDrawType(2);
  state_->renderFlags &= ~0x2u;
  state_->depthFlags |= 0x18;
  // The translation is reset and marked dirty only if it is not zero already, which spares an
  // unchanged matrix the update.
  if (state_->matrix.m[12] != 0.0f || state_->matrix.m[13] != 0.0f ||
      state_->matrix.m[14] != 0.0f) {
    state_->matrix.m[12] = state_->matrix.m[13] = state_->matrix.m[14] = 0.0f;
    state_->dirty |= vx::gu::VisibleState::kDirtyTranslation;
  }
  priority_ = -1;
}

v2dBase::~v2dBase() {
  // The frame owns its lists. Apart from this loop, only FindEntry deletes one, when it recycles a
  // slot.
  for (Entry& entry : entries_) {
    delete entry.list;
    entry.list = nullptr;
  }
}

// Negative priorities land on layers 20 to 27, the others on 65455 to 65462. So -8 gives 20, -1
// gives 27, 1 gives 65455, and 0 and 8 share 65462. Clamping first keeps the table index within 0
// to 16.
std::uint16_t v2dBase::LayerOf(int priority) {
  int sub = kSubLayers[std::clamp(priority, -8, 8) + 8];
  return static_cast<std::uint16_t>(sub < 8 ? 20 + sub : 65447 + sub);
}

std::uint32_t v2dBase::SpriteColour(const float* colour) { return Pack(colour, 1.0f); }
// Alpha is doubled before the clamp, so a line with alpha 0.25 packs 127 and one with 0.5 or more
// is fully opaque.
std::uint32_t v2dBase::LineColour(const float* colour) { return Pack(colour, 2.0f); }

// The lists stay allocated. With current_ at -1 the next search starts at slot 0, so drawing in
// the same order as before finds the same lists again without allocating.
void v2dBase::ClearSprites() {
  for (Entry& entry : entries_) {
    if (entry.list != nullptr) entry.list->Clear();
  }
  current_ = -1;
}

// Kind has to be part of the key because lines and flat rectangles both look for texture -1. The
// index must already be in range.
bool v2dBase::Matches(int index, std::uint16_t layer, int texture, int kind) const {
  const Entry& entry = entries_[index];
  return entry.list != nullptr && entry.list->layer == layer && entry.list->texture == texture &&
         entry.kind == kind;
}

// Overwrites the slot's pointer without deleting it, so the slot must be null on entry.
int v2dBase::MakeList(int index, std::uint16_t layer, int texture, int kind) {
  char name[48];
  std::snprintf(name, sizeof name, "%p:%d:%d", static_cast<void*>(this), index, texture);
  auto tex = static_cast<std::int16_t>(texture);
  Entry& entry = entries_[index];
  if (kind == kLines) {
    entry.list = new vx::gu::d2::Lines(name, layer);
  } else if (kind == kTriangles) {
    entry.list = new vx::gu::d2::Triangles(name, layer, tex);
  } else {
    entry.list = new vx::gu::d2::Sprites(name, layer, tex);
  }
  entry.kind = kind;
  current_ = index;
  return index;
}

// Searches forward from the list used last, so a run of draws with one key hits at once. A changed
// key moves on to a later slot even if an earlier one matches: draws with keys A, B, A on a new
// frame fill slots 0, 1 and 2. As Draw queues in slot order, this keeps the order of the calls.
int v2dBase::FindEntry(int texture, int priority, int kind) {
  std::uint16_t layer = LayerOf(priority);
  if (current_ >= 0 && Matches(current_, layer, texture, kind)) return current_;
  int next = current_ + 1;
  if (next < kEntries && Matches(next, layer, texture, kind)) return current_ = next;
  for (int d = next; d < kEntries; ++d) {
    Entry& entry = entries_[d];
    // Slots fill from the front, so no list lies beyond the first null one and the search can end
    // here.
    if (entry.list == nullptr) return MakeList(d, layer, texture, kind);
    if (Matches(d, layer, texture, kind)) return current_ = d;
    // An empty list with another key is rebuilt, since layer and texture are given at
    // construction. The match test comes first so that a fitting empty list is kept.
    if (entry.list->IsEmpty()) {
      delete entry.list;
      entry.list = nullptr;
      return MakeList(d, layer, texture, kind);
    }
  }
  // Nothing ahead was usable, so an earlier match is accepted at the cost of call order. Without
  // one the result is -1 and the caller drops its primitive.
  for (int d = 0; d < kEntries; ++d) {
    if (Matches(d, layer, texture, kind)) return current_ = d;
  }
  return -1;
}

void v2dBase::AddSprite(int priority, const float centre[2], const float size[2],
                        const std::uint16_t* source, int texture, std::uint32_t colour,
                        float angle) {
  int index = FindEntry(texture, priority, kSprites);
  if (index < 0) return;
  auto* sprites = static_cast<vx::gu::d2::Sprites*>(entries_[index].list);
  // Texture -1 stands for a flat rectangle, which needs neither a source area nor a loaded
  // picture.
  if (texture == -1) {
    sprites->Add(centre, size, nullptr, colour, angle);
    return;
  }
  if (source == nullptr || !PictureReady(texture)) return;
  sprites->Add(centre, size, source, colour, angle);
}

// The rect holds the centre, then the size. Only the size is scaled, so the sprite grows around
// its centre. Source values lose their fraction on the way to texels.
void v2dBase::DrawSprite(const float rect[4], const float* source, int texture,
                         const float* colour, int priority, float scale, float angle) {
  const float centre[2] = {rect[0], rect[1]};
  const float size[2] = {rect[2] * scale, rect[3] * scale};
  std::uint16_t texels[4];
  const std::uint16_t* sourceTexels = nullptr;
  if (source != nullptr) {
    for (int i = 0; i < 4; ++i) texels[i] = static_cast<std::uint16_t>(source[i]);
    sourceTexels = texels;
  }
  AddSprite(priority, centre, size, sourceTexels, texture, SpriteColour(colour), angle);
}

// Here rect starts with a corner, which stays put while the sprite scales. For {100, 50, 40, 20}
// at scale 2 the centre becomes (140, 70), and the sprite covers x 100 to 180 and y 50 to 90 at
// angle 0. The size is passed on unscaled because DrawSprite applies the scale itself.
void v2dBase::DrawSpriteScaled(const float rect[4], const float* source, int texture,
                               const float* colour, int priority, float scale, float angle) {
  const float centred[4] = {rect[0] + rect[2] * scale * 0.5f, rect[1] + rect[3] * scale * 0.5f,
                            rect[2], rect[3]};
  DrawSprite(centred, source, texture, colour, priority, scale, angle);
}

void v2dBase::DrawSpriteScaledUpright(const float rect[4], const float* source, int texture,
                                      const float* colour, int priority, float scale) {
  DrawSpriteScaled(rect, source, texture, colour, priority, scale, 0.0f);
}

void v2dBase::DrawSpriteAt(const float rect[4], const float* source, int texture,
                           const float* colour, int priority) {
  const float centred[4] = {rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * 0.5f, rect[2],
                            rect[3]};
  DrawSprite(centred, source, texture, colour, priority, 1.0f, 0.0f);
}

void v2dBase::DrawRectScaled(const float* colour, int priority, float left, float top,
                             float width, float height, float scale, float angle) {
  const float rect[4] = {left + width * scale * 0.5f, top + height * scale * 0.5f, width, height};
  DrawSprite(rect, nullptr, -1, colour, priority, scale, angle);
}

void v2dBase::FillRect(const float* colour, int priority, float left, float top, float width,
                       float height) {
  const float rect[4] = {left + width * 0.5f, top + height * 0.5f, width, height};
  DrawSprite(rect, nullptr, -1, colour, priority, 1.0f, 0.0f);
}

// The raw calls expect a colour that is already packed and integer texels, and they apply no
// scale.
void v2dBase::DrawSpriteRaw(int priority, const float* centre, const float* size,
                            const std::uint16_t* source, int texture, std::uint32_t colour,
                            float angle) {
  if (centre == nullptr || size == nullptr) return;
  AddSprite(priority, centre, size, source, texture, colour, angle);
}

void v2dBase::DrawSpriteRawAt(int priority, const float* corner, const float* size,
                              const std::uint16_t* source, int texture, std::uint32_t colour,
                              float angle) {
  if (corner == nullptr || size == nullptr) return;
  const float centre[2] = {corner[0] + size[0] * 0.5f, corner[1] + size[1] * 0.5f};
  AddSprite(priority, centre, size, source, texture, colour, angle);
}

void v2dBase::DrawLine(const float* colour, int priority, float x0, float y0, float x1,
                       float y1) {
  std::uint32_t packed = LineColour(colour);
  int index = FindEntry(-1, priority, kLines);
  if (index < 0) return;
  const float from[2] = {x0, y0}, to[2] = {x1, y1};
  static_cast<vx::gu::d2::Lines*>(entries_[index].list)->Add(from, to, packed);
}

// Contents stay in the lists, so the same primitives are queued again next time unless
// ClearSprites runs in between.
void v2dBase::Draw() {
  for (Entry& entry : entries_) {
    if (entry.list != nullptr && !entry.list->IsEmpty() && entry.list->visible) {
      vlibGuQueueVisible(entry.list);
    }
  }
}

void v2dBase::DebugDump(int column, int value) {
  v3dFrame::DebugDump(column, value);
  for (Entry& entry : entries_) {
    if (entry.list != nullptr) entry.list->Dump(column + 2, value);
  }
}

}  // namespace vlib::graphics
