// 2D drawables over the GU library: render state and sprites of at most 16 texels' width.
#include "table/engine/draw/drawable.h"

#include "platform/graphics/gu.h"

namespace {

// A sprite vertex: 16-bit texture coordinates and positions in screen pixels.
struct SpriteVertex {
  // The GE expects texture coordinates ahead of the position, so the field order and types must
  // match kSpriteVertexType.
  uint16_t u, v;
  int16_t x, y, z;
};

// The 2D transform flag skips the matrices: positions are screen pixels and u, v are texels.
constexpr int kSpriteVertexType = sce::kGuTexture16Bit | sce::kGuVertex16Bit | sce::kGuTransform2D;
constexpr int kStripWidth = 16;  // pixels: no sprite spans more texels than this

}  // namespace

Drawable::Drawable() { Drawable::ResetState(); }

// Defaults are ordinary alpha blending with the texture multiplied by the colour. Repeat and
// linear are off, which means clamped edges and nearest filtering. The colour is not touched.
void Drawable::ResetState() {
  flags_ = kBlend | kTexture;
  textureFunction_ = sce::kGuTfxModulate;
  blendOperation_ = sce::kGuAdd;
  blendSource_ = sce::kGuSrcAlpha;
  blendDestination_ = sce::kGuOneMinusSrcAlpha;
}

// GU state is global and another drawable may have changed it, so the draw methods send the full
// set before their vertices.
void Drawable::ApplyState() const {
  sceGuBlendFunc(blendOperation_, blendSource_, blendDestination_, 0, 0);
  sceGuTexFunc(textureFunction_, sce::kGuTccRgba);
  (flags_ & kBlend ? sceGuEnable : sceGuDisable)(sce::kGuBlend);
  (flags_ & kTexture ? sceGuEnable : sceGuDisable)(sce::kGuTexture2D);
  const int wrap = flags_ & kRepeat ? sce::kGuRepeat : sce::kGuClamp;
  sceGuTexWrap(wrap, wrap);
  const int filter = flags_ & kLinear ? sce::kGuLinear : sce::kGuNearest;
  sceGuTexFilter(filter, filter);
}

// A GU sprite is given by two opposite corners. The vertices come from the display list's own
// memory, so a list must be open, and nothing is freed here.
void Drawable::Sprite(int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1) const {
  auto* vertices = static_cast<SpriteVertex*>(sceGuGetMemory(2 * sizeof(SpriteVertex)));
  vertices[0] = {static_cast<uint16_t>(u0), static_cast<uint16_t>(v0), static_cast<int16_t>(x0),
                 static_cast<int16_t>(y0), 0};
  vertices[1] = {static_cast<uint16_t>(u1), static_cast<uint16_t>(v1), static_cast<int16_t>(x1),
                 static_cast<int16_t>(y1), 0};
  sceGuDrawArray(sce::kGuSprites, kSpriteVertexType, 2, nullptr, vertices);
}

void Drawable::DrawSprite(int x, int y, int dw, int dh, int u, int v) {
  ApplyState();
  sceGuColor(colour_);
  const int count = (dw + kStripWidth - 1) / kStripWidth;  // truncates toward zero: none for dw <= 0
  for (int i = 0; i < count; ++i) {
    const int offset = kStripWidth * i;
    // The last strip takes what is left: a width of 40 gives three strips of 16, 16 and 8. Texels
    // advance with the pixels, so the picture keeps its scale.
    const int width = i == count - 1 ? dw - offset : kStripWidth;
    Sprite(x + offset, y, x + offset + width, y + dh, u + offset, v, u + offset + width, v + dh);
  }
}

// Equal sizes go through the strip path. A resized sprite is sent as a single quad whatever its
// width.
void Drawable::DrawSpriteScaled(int x, int y, int dw, int dh, int u, int v, int sw, int sh) {
  if (dw == sw && dh == sh) {
    DrawSprite(x, y, dw, dh, u, v);
    return;
  }
  ApplyState();
  sceGuColor(colour_);
  Sprite(x, y, x + dw, y + dh, u, v, u + sw, v + sh);
}

void Drawable::Draw(int x, int y, int dw, int dh, int u, int v, int sw, int sh) {
  DrawSpriteScaled(x, y, dw, dh, u, v, sw, sh);
}

void Drawable::DrawRect(const IRect& d, const IRect& s) {
  DrawSpriteScaled(d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height);
}

void Drawable::DrawSpriteRect(const IRect& d, const IRect& s) {
  DrawSpriteScaled(d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height);
}

// The picture library keeps its images in the user partition, which the GE reads.
TextureSprite::TextureSprite() : picture_(sceGimPictureCreate()) { ResetState(); }

// The picture object lives from constructor to destructor, whereas pending_ is set just while Load
// runs and is otherwise null.
TextureSprite::~TextureSprite() {
  if (picture_) sceGimPictureDelete(picture_);
  delete pending_;
}

// The bound texture is global too, so this sprite's picture is bound before the base class draws.
void TextureSprite::DrawSprite(int x, int y, int dw, int dh, int u, int v) {
  BindTexture();
  Drawable::DrawSprite(x, y, dw, dh, u, v);
}

void TextureSprite::DrawSpriteScaled(int x, int y, int dw, int dh, int u, int v, int sw, int sh) {
  BindTexture();
  Drawable::DrawSpriteScaled(x, y, dw, dh, u, v, sw, sh);
}

void TextureSprite::DrawRect(const IRect& d, const IRect& s) {
  Draw(d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height);
}

// Returns 1 when the file was read and the picture library accepted it, otherwise 0.
int TextureSprite::Load(const Package& package, const char* name) {
  pending_ = new PackageFile;
  int loaded = 0;
  if (pending_->Load(package, name) && picture_) {
    // The old image is dropped only after the new file has been read, so a failed read leaves the
    // earlier picture in place. A file the library refuses does not.
    Release();
    loaded = sceGimPictureLoad(picture_, pending_->GetData(), pending_->GetSize()) == 0;
  }
  delete pending_;
  pending_ = nullptr;
  return loaded;
}

void TextureSprite::BindTexture() const {
  if (picture_) sceGimPictureSetTexture(picture_);
}

// Frees the image but keeps the picture object, so Load can fill it again.
void TextureSprite::Release() {
  if (picture_) sceGimPictureRelease(picture_);
}
