// The options and records screens' shared pieces; see menu_screen.h.
#include "games/krakel/menu/menu_screen.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/qmx/qmxmath.h"
#include "games/krakel/cutscene/cutscene.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitsheet.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_text.h"
#include "engine/system/vlibtext.h"
#include "engine/io/vlibfile.h"
#include "platform/kernel/log.h"

namespace {

constexpr float kSlowDown = 18.0f;  // pixels before the end where the slides decelerate
// The flat background takes this priority and the fallback bar and guide plate the next two (-7,
// -6), so each lies over the one before.
constexpr int kBackPriority = -8;
constexpr char kStageDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/";
constexpr float kBackdropFieldOfView = 0.949983f;  // radians

}  // namespace

// Speed counts per vertical blank, but the halving happens once a call. From 0 to 30 at speed 12,
// one blank a call: pos 12 leaves 18, so speed 6; pos 18, speed 3; pos 21, speed 1.5; pos 22.5,
// speed 1; then a pixel a call until the end. The floor of 1 keeps the slide from stalling short
// of its target.
bool MenuSlide(float& pos, float& speed, float to, int elapsed) {
  const float direction = to < pos ? -1.0f : 1.0f;
  pos += direction * speed * float(elapsed);
  const float left = (to - pos) * direction;  // pixels still to go; negative past the end
  if (left <= kSlowDown) speed = std::max(1.0f, speed * 0.5f);
  if (left > 0.0f) return false;
  // A step may run past the end, so the position is snapped to it. The speed is restored here so
  // that the caller's next slide starts at full pace.
  pos = to;
  speed = kMenuSlideSpeed;
  return true;
}

const char* MenuSjis(const char* utf8) {
  static std::map<std::string, std::string> copies;
  // Keyed by the text's content, so a text is converted once however often a screen asks for it
  // each frame. Map nodes do not move when others are added, which keeps the returned pointers
  // valid.
  auto [at, added] = copies.try_emplace(utf8);
  if (added) {
    char sjis[512];
    vlibUtf8ToSjis(utf8, sjis, sizeof sjis);
    at->second = sjis;
  }
  return at->second.c_str();
}

void MenuCaptionStart(const char* utf8) { MenuTickerReset(MenuSjis(utf8)); }

void MenuCaptionDrawVisible() {
  // Drawing also advances the ticker, so call one of the two caption draws once a frame; a second
  // call would double the scroll speed.
  TelopUpdate();
  MenuTickerDraw();
}

void MenuCaptionSet(const char* utf8) { TelopSetText(MenuSjis(utf8)); }

void MenuCaptionDraw(float brightness) {
  TelopUpdate();
  // The alpha of 1 holds while MenuTextAlpha is 1; any other value there replaces it when the text
  // is written.
  const float colour[4] = {brightness, brightness, brightness, 1.0f};
  TelopDraw(colour);
}

vlib::graphics::v2dBase* MenuScreenLayer(vlib::graphics::v3dWorld* world) {
  if (world == nullptr) return nullptr;
  auto* layer = new vlib::graphics::v2dBase();
  world->AddFrame(layer);
  layer->ClearSprites();
  return layer;
}

void MenuRenderFrames4(void (*frame)(void*), void* frameContext) {
  for (int f = 0; f < 4 && frame != nullptr; ++f) frame(frameContext);
}

void MenuScreenLayerRelease(vlib::graphics::v3dWorld* world, vlib::graphics::v2dBase*& layer) {
  if (layer == nullptr) return;
  // The layer leaves the world before its release, so that the world does not go on drawing a
  // released object. Clearing the caller's pointer makes a second call do nothing.
  world->RemoveFrame(layer);
  vlibObjectRelease(layer);
  layer = nullptr;
}

namespace {
// Borrowed, not copied: the table must stay valid for as long as screens draw from it.
const std::int32_t* gMenuTextures = nullptr;  // the running menu context's table
bool Loaded(const std::int32_t* textureIds, int texture) {
  // Texture numbers start at 1 and table slots at 0; a negative id counts as not loaded.
  return textureIds != nullptr && textureIds[texture - 1] >= 0;
}
}  // namespace

void MenuScreenTexturesSet(const std::int32_t* textureIds) { gMenuTextures = textureIds; }
const std::int32_t* MenuScreenTextures() { return gMenuTextures; }

void MenuScreenBack(vlib::graphics::v2dBase* layer, float slide) {
  static const float kBack[4] = {0.2f, 0.0f, 0.3f, 1.0f}, kBar[4] = {0.1f, 0.1f, 0.1f, 1.0f};
  static const float kGuide[4] = {0.9f, 0.8f, 0.3f, 1.0f};
  layer->FillRect(kBack, kBackPriority, 0.0f, 0.0f, 480.0f, 272.0f);
  if (Loaded(gMenuTextures, kMenuGuideBarTexture)) return MenuDrawGuideBar(layer, gMenuTextures);
  layer->FillRect(kBar, kBackPriority + 1, 0.0f, 248.0f, 480.0f, 24.0f);
  // At a slide of 216 (kMenuGuideOut) the plate starts at x 516, fully off the 480 pixel screen.
  layer->FillRect(kGuide, kBackPriority + 2, 300.0f + slide, 228.0f, 172.0f, 16.0f);
}

// One screen draws at a time: the header's animation steps with its draws, a frame of two
// vertical blanks each.
void MenuScreenBack(vlib::graphics::v2dBase* layer, float slide, int kind) {
  // Shared by the screens that use this overload, so the header's animation carries on from one
  // screen to the next instead of restarting.
  static int acc = 0, frame = 0;
  MenuScreenBack(layer, slide);
  if (!Loaded(gMenuTextures, kMenuGuideBarTexture)) return;
  MenuAnimStep(acc, frame, 2);
  MenuDrawGuideItems(layer, gMenuTextures, kind, frame, slide);
}

// No plate of its own: the backdrop model shows behind the layer.
void MenuScreenBack(vlib::graphics::v2dBase* layer, float slide, const std::int32_t* textureIds, int kind, int frame) {
  // The fallback looks at the table set by MenuScreenTexturesSet, not at the one passed in.
  if (textureIds == nullptr || textureIds[0] < 0) return MenuScreenBack(layer, slide);
  MenuDrawGuideBar(layer, textureIds);
  MenuDrawGuideItems(layer, textureIds, kind, frame, slide);
}

vlib::graphics::v3dModel* MenuModel(const char* dir, const char* file, const char* motion, void (*frame)(void*),
                                    void* frameContext) {
  // The directory is set first because the model and motion are named without it; it stays set
  // after the return.
  vlibSetDataDir(dir);
  auto* model = new vlib::graphics::v3dModel(file);
  if (motion != nullptr) model->LoadMotion(motion, 0);
  while (model->GetLoadStatus() == 2 && frame != nullptr) frame(frameContext);
  if (model->GetLoadStatus() == 1 || !model->HasContent()) platform::logf("krakel: no model %s%s", dir, file);
  return model;
}

MenuBackdrop MenuBackdropCreate(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext) {
  MenuBackdrop backdrop;
  // The empty backdrop returned here can still be passed to MenuBackdropRelease, which skips null
  // members.
  if (world == nullptr || frame == nullptr) return backdrop;
  backdrop.light = new vlib::graphics::v3dLight(0);
  backdrop.light->Init();
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  backdrop.light->SetPreset(kWhite);
  backdrop.model = MenuModel(kStageDir, "b_menu_bg1.qms.psp.qmr", "b_menu_bg1.qms.qmm", frame, frameContext);
  // Added once loading has ended, so the frames rendered during the load do not include the model.
  world->AddFrame(backdrop.model);
  backdrop.model->SetLight(backdrop.light);
  if (vlib::graphics::v3dMotionControl* control = backdrop.model->Control()) control->Play(0, 1, 0.0f);
  frame(frameContext);
  static const qmxVector kEye = {0.0f, 0.0f, -100.0f, 1.0f};
  MenuCameraSet(world->GetCamera(), world, &kEye, nullptr, nullptr, kBackdropFieldOfView);
  world->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  MenuCameraInit(world);
  return backdrop;
}

void MenuBackdropRelease(vlib::graphics::v3dWorld* world, MenuBackdrop& backdrop) {
  if (backdrop.model != nullptr) {
    world->RemoveFrame(backdrop.model);
    vlibObjectRelease(backdrop.model);
  }
  if (backdrop.light != nullptr) vlibObjectRelease(backdrop.light);
  backdrop = {};
}

void MenuSceneRelease(vlib::graphics::v3dWorld* world, vlib::graphics::v3dModel*& back,
                      vlib::graphics::v3dLight* (&lights)[3], vlib::graphics::v2dBase*& layer) {
  // The release clears this local copy, so the caller's own pointers are cleared by hand below.
  MenuBackdrop backdrop{back, lights[2]};
  MenuBackdropRelease(world, backdrop);
  back = nullptr, lights[2] = nullptr;
  for (int set = 0; set < 2; ++set)
    if (lights[set] != nullptr) vlibObjectRelease(lights[set]), lights[set] = nullptr;
  MenuScreenLayerRelease(world, layer);
}

// HeroPiece orders its pictures differently (yellow before blue, pink before green), so a base id
// cannot index both.
const float kMenuCharaColour[5][4] = {
    {0.9f, 0.15f, 0.15f, 1}, {0.2f, 0.4f, 0.95f, 1}, {0.95f, 0.85f, 0.15f, 1}, {0.2f, 0.8f, 0.3f, 1}, {1.0f, 0.5f, 0.75f, 1}};

void MenuFigure(vlib::graphics::v2dBase* layer, const float colour[4], float x, float base, float scale, int priority) {
  // At scale 1 the body is 56 by 90 and the head 40 by 36 with a 4 pixel gap between, 130 pixels
  // in all above `base`.
  layer->FillRect(colour, priority, x - 28.0f * scale, base - 90.0f * scale, 56.0f * scale, 90.0f * scale);
  layer->FillRect(colour, priority, x - 20.0f * scale, base - 130.0f * scale, 40.0f * scale, 36.0f * scale);
}

void MenuPicture(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds, int texture, const SheetPiece& piece,
                 float x, float y, float w, float h, const float colour[4]) {
  const int id = textureIds != nullptr ? textureIds[texture - 1] : -1;
  if (id < 0 || layer == nullptr) return;
  const float destination[4] = {x, y, w, h};
  // The source is given as two corners, the destination as a corner and a size: a piece {240, 190,
  // 34, 34} becomes 240, 190, 274, 224.
  const float source[4] = {float(piece.x), float(piece.y), float(piece.x + piece.w), float(piece.y + piece.h)};
  drawPictureRect(layer, destination, source, id, colour, 0);
}

void MenuDrawChoiceBox(vlib::graphics::v2dBase* layer, const char* question) {
  constexpr float kBox[4] = {0.05f, 0.05f, 0.15f, 0.85f}, kFrame[4] = {0.9f, 0.8f, 0.3f, 1}, kText[4] = {1, 1, 1, 1};
  constexpr float kCell = 12.0f;  // pixels of a full-width character
  int characters = 0;
  // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). The centring takes each as
  // full width: 8 characters are 96 pixels, starting at x 192. Up to 16 fit the 200 pixel box.
  for (const char* c = question; *c; ++c) characters += (*c & 0xC0) != 0x80 ? 1 : 0;
  layer->FillRect(kFrame, 20, 136.0f, 92.0f, 208.0f, 72.0f);
  layer->FillRect(kBox, 21, 140.0f, 96.0f, 200.0f, 64.0f);
  MenuTextPutColor(kText, MenuSjis(question), 240.0f - kCell * float(characters) / 2.0f, 106.0f, kCell, kCell, 0.0f);
  // Nine full-width characters of 12 pixels are 108 wide, so x 186 centres them on 240; a changed
  // text needs a new x.
  MenuTextPutColor(kText, MenuSjis("○はい　　×いいえ"), 186.0f, 132.0f, kCell, kCell, 0.0f);
}
