// The loading indicator; see loading_icon.h.
#include "games/krakel/battle/loading_icon.h"

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibtexture.h"

namespace {

constexpr int kSlideLast = 36, kPulseLast = 23;  // the counters wrap past these
constexpr int kPlateOrder = 6, kPartOrder = 7;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f}, kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

struct Part {
  float destination[4], source[4];  // x, y, width, height (pixels, texels)
};
constexpr Part kCaptions[2] = {{{264, 234, 70, 24}, {0, 80, 70, 24}}, {{334, 234, 128, 24}, {0, 104, 128, 24}}};
constexpr float kIcon[4] = {224, 227, 40, 40};  // pixels
constexpr float kIconCells[6][2] = {{0, 0}, {40, 0}, {80, 0}, {0, 40}, {40, 40}, {80, 40}};
// The icon's size in percent by pulse count.
constexpr int kPulseScale[24] = {100, 103, 106, 109, 112, 115, 118, 121, 120, 118, 116, 114,
                                 111, 109, 107, 105, 104, 103, 102, 101, 100, 100, 100, 100};

void Queue(vlib::graphics::v2dBase* layer, int texture, const float destination[4], const float source[4]) {
  const float corners[4] = {source[0], source[1], source[0] + source[2], source[1] + source[3]};
  layer->DrawSpriteScaled(destination, corners, texture, kWhite, kPartOrder, 1.0f, 0.0f);
}

}  // namespace

int LoadingIconCaptionShift(int slide) {
  if (slide <= 9) return slide * 10 / 25;
  if (slide <= 25) return 4 - (slide * 10 - 100) / 40;
  return 0;
}

int LoadingIcon::Initialize(vlib::graphics::v3dWorld* owner) {
  world = owner;
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  const int index = registry != nullptr ? registry->Load("lo_parts01", "lo_parts01.gim") : -1;
  texture = index > 0 ? index : 0;
  layer = new vlib::graphics::v2dBase();
  if (world != nullptr) world->AddFrame(layer);
  slide = pulse = 0;
  return 1;
}

int LoadingIcon::Update() {
  slide += 2;
  if (slide > kSlideLast) slide = 0;
  pulse += 2;
  if (pulse > kPulseLast) pulse = 0;
  return 1;
}

void LoadingIcon::Draw() {
  if (layer == nullptr) return;
  layer->ClearSprites();
  layer->FillRect(kBlack, kPlateOrder, -1.0f, -1.0f, 482.0f, 274.0f);
  // A picture that did not load leaves the plate alone.
  if (texture == 0) return;
  const float shift = float(LoadingIconCaptionShift(slide));
  for (const Part& p : kCaptions) {
    const float at[4] = {p.destination[0] + shift, p.destination[1], p.destination[2], p.destination[3]};
    Queue(layer, texture, at, p.source);
  }
  const int grow = (kPulseScale[pulse] * 40 - 4000) / 100, half = (kPulseScale[pulse] * 40 - 4000) / 200;
  const float icon[4] = {kIcon[0] - float(half), kIcon[1] - float(half), kIcon[2] + float(grow), kIcon[3] + float(grow)};
  const float cell[4] = {kIconCells[pulse / 4][0], kIconCells[pulse / 4][1], 40, 40};
  Queue(layer, texture, icon, cell);
}

// The world holds the layer: it is taken out before it is released.
void LoadingIcon::Terminate() {
  if (texture != 0)
    if (vlibTextureRegistry* registry = vlibTextureRegistryGet()) registry->Release(texture);
  texture = 0;
  if (layer == nullptr) return;
  if (world != nullptr) world->RemoveFrame(layer);
  vlibObjectRelease(layer);
  layer = nullptr;
}

// The same steps: the registry passes over index 0 and a missing layer is not there to release.
void LoadingIcon::Release() { Terminate(); }
