// The game kit's picture sheet, 2D layers, rectangles and window frames.
#include "engine/kit/kitsheet.h"

#include <initializer_list>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/qmx/qmxcontext.h"

using vlib::graphics::v2dBase;

// Draws a game's pictures as numbered cells cut from loaded textures, on a back and a front 2D
// layer that belong to the kit's world. Loading turns the game's picture table into a sheet of
// texture handles; a cell draw then checks the cell number, finds its texture, skips it when it
// lies off screen and hands the rest to the layer. Windows, bars and boxes are put together from
// fixed cell numbers of the shared sheet. Layers and sheet must exist before cells are drawn,
// since a null one makes the draw do nothing.
vlib::graphics::v2dBase* kitLayerBack = nullptr;
vlib::graphics::v2dBase* kitLayerFront = nullptr;
vlibPictureSheet* kitSheet = nullptr;
const float kitWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kitGrey[4] = {0.7f, 0.7f, 0.7f, 1.0f};
const float kitBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// Read at the moment a cell is drawn, so it has to be set before the draws it should affect.
float kitFadeAlpha = 1.0f;

namespace {

#if KIT_BUILD_DICER
constexpr bool kDicer = true;
#else
constexpr bool kDicer = false;
#endif

// One world frame while pictures load, so that the screen keeps moving.
void StepWorld() {
  if (vlib::graphics::v3dWorld* world = kitWorld()) {
    world->IsSkipped();
    world->Step();
  }
}

// Checks the cell number against the cell table and then the cell's picture number against the
// loaded textures, so a bad number draws nothing instead of reading past an array. The texture is
// written only on success; test the returned pointer before using it.
const kitCell* CellOf(const vlibPictureSheet* sheet, int cell, int* texture) {
  if (sheet == nullptr || sheet->cells == nullptr || cell < 0 || cell >= sheet->cellCount) return nullptr;
  const kitCell& c = sheet->cells[cell];
  if (c.picture < 0 || c.picture >= sheet->count) return nullptr;
  *texture = sheet->textures[c.picture];
  return &c;
}

// The comparisons are strict, so a rectangle that just touches an edge still counts as on screen.
// Width and height must not be negative, which is why callers test before they apply a flip.
bool OffScreen(float x, float y, float width, float height) {
  return x + width < 0.0f || x > kKitScreenWidth || y + height < 0.0f || y > kKitScreenHeight;
}

// The colour a cell is drawn in: the default build replaces its alpha by the fade alpha while a
// fade runs.
void CellColour(const float* colour, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = colour[i];
  // The fade alpha replaces the colour's own and is not multiplied with it: alpha 0.5 at a fade of
  // 0.3 is drawn at 0.3. Only at exactly 1.0 does the colour keep its alpha.
  if (!kDicer && kitFadeAlpha != 1.0f) out[3] = kitFadeAlpha;
}

// A cell drawn into width by height pixels: all of it stretched, or (part) its top-left width by
// height texels unscaled. The cell's flips mirror it in place.
void DrawRegion(v2dBase* layer, const vlibPictureSheet* sheet, int cell, const float* colour, int value,
                float x, float y, float width, float height, bool part) {
  int texture = 0;
  const kitCell* c = CellOf(sheet, cell, &texture);
  if (layer == nullptr || c == nullptr || OffScreen(x, y, width, height)) return;
  float dest[4] = {x, y, width, height};
  // A flip starts at the far edge and runs backwards over the same pixels: x 100 with width 32
  // becomes x 132 with width -32.
  if (c->flip & 1) dest[0] = x + width, dest[2] = -width;
  if (c->flip & 2) dest[1] = y + height, dest[3] = -height;
  // With part set, a width of 20 reads 20 texels from the cell's left edge, so nothing is
  // stretched. The caller must keep the size within the cell, or neighbouring texels are read too.
  const float source[4] = {c->left, c->top, c->left + (part ? width : c->width), c->top + (part ? height : c->height)};
  float tint[4];
  CellColour(colour != nullptr ? colour : kitWhite, tint);
  layer->DrawSpriteScaled(dest, source, texture, tint, kDicer ? 1 : value, 1.0f, 0.0f);
}

void DrawSized(v2dBase* layer, const vlibPictureSheet* sheet, int cell, const float* colour, int value,
               float x, float y, float width, float height) {
  DrawRegion(layer, sheet, cell, colour, value, x, y, width, height, false);
}

// The cell is looked up here only for its size; DrawRegion looks it up again for the texture and
// the flips.
void DrawOwnSize(v2dBase* layer, const vlibPictureSheet* sheet, int cell, const float* colour, int value,
                 float x, float y) {
  int texture = 0;
  if (const kitCell* c = CellOf(sheet, cell, &texture))
    DrawSized(layer, sheet, cell, colour, value, x, y, c->width, c->height);
}

#if KIT_BUILD_DICER
// The off-screen test takes x and y as the centre, unlike the other cell draws: x 100 with width
// 40 and scale 2 covers 60 to 140. The colour goes to the layer as given, without the fade alpha.
void DrawScaled(v2dBase* layer, int value, const vlibPictureSheet* sheet, int cell, const float* colour,
                float x, float y, float width, float height, float scale, float angle) {
  int texture = 0;
  const kitCell* c = CellOf(sheet, cell, &texture);
  const float w = width * scale, h = height * scale;
  if (layer == nullptr || c == nullptr || OffScreen(x - w * 0.5f, y - h * 0.5f, w, h)) return;
  // The size is left unscaled because the layer gets the scale as its own argument. A flip only
  // negates the size here, as a centre does not have to move.
  const float rect[4] = {x, y, (c->flip & 1) ? -width : width, (c->flip & 2) ? -height : height};
  const float source[4] = {c->left, c->top, c->left + c->width, c->top + c->height};
  layer->DrawSprite(rect, source, texture, colour != nullptr ? colour : kitWhite, value, scale, angle);
}
#endif

}  // namespace

// The caller owns the sheet and ends it with Free. Texture slots follow the order of the game's
// picture table, so a cell's picture number is also its index into the textures.
vlibPictureSheet* vlibPictureSheet::Load() {
  auto* sheet = new vlibPictureSheet{0, nullptr, nullptr, 0};
  const kitGameTables& game = kitGame();
  // Takes at least one slot, so a game without pictures still gets a valid array.
  auto* textures = new std::int32_t[game.pictureCount > 0 ? game.pictureCount : 1]();
  for (int i = 0; i < game.pictureCount; ++i) {
    const kitPictureEntry& entry = game.pictures[i];
    // Set again for each picture, because every entry carries its own directory.
    vlibSetDataDir(entry.directory);
    textures[i] = vlibTextureRegistryGet()->Load(entry.name, entry.file);
    StepWorld();
  }
  Init(sheet, game.pictureCount, textures, game.cells, game.cellCount);
  return sheet;
}

// Gives the textures back to the registry before deleting the array that holds their handles. The
// cells are left alone, since Load took them from the game's tables.
void vlibPictureSheet::Free(vlibPictureSheet* sheet) {
  if (sheet == nullptr) return;
  for (int i = 0; i < sheet->count; ++i) vlibTextureRegistryGet()->Release(sheet->textures[i]);
  delete[] sheet->textures;
  delete sheet;
}

// Stores the pointers without copying, so both arrays must stay alive as long as the sheet is
// drawn from. The two counts are the limits that CellOf checks against.
void vlibPictureSheet::Init(vlibPictureSheet* sheet, int count, std::int32_t* textures, const kitCell* cells,
                            int cellCount) {
  sheet->count = count;
  sheet->textures = textures;
  sheet->cells = cells;
  sheet->cellCount = cellCount;
}

// The layer argument is a value passed on with the sprite, not a choice between the two 2D layers;
// that choice lies in the method, with the names ending in Back using kitLayerBack.
void vlibPictureSheet::DrawCell(const vlibPictureSheet* sheet, int cell, int layer, float x, float y) {
  DrawOwnSize(kitLayerFront, sheet, cell, kitWhite, layer, x, y);
}
void vlibPictureSheet::DrawCellColored(const vlibPictureSheet* sheet, int cell, const float* colour, int layer,
                                       float x, float y) {
  DrawOwnSize(kitLayerFront, sheet, cell, colour, layer, x, y);
}
void vlibPictureSheet::DrawCellSized(const vlibPictureSheet* sheet, int cell, const float* colour, int layer,
                                     float x, float y, float width, float height) {
  DrawSized(kitLayerFront, sheet, cell, colour, layer, x, y, width, height);
}
// Crops where DrawCellSized stretches: half the cell's width shows its left half at full size, not
// the whole cell squeezed.
void vlibPictureSheet::DrawCellPart(const vlibPictureSheet* sheet, int cell, const float* colour, int layer,
                                    float x, float y, float width, float height) {
  DrawRegion(kitLayerFront, sheet, cell, colour, layer, x, y, width, height, true);
}
void vlibPictureSheet::DrawCellBack(const vlibPictureSheet* sheet, int cell, int layer, float x, float y) {
  DrawOwnSize(kitLayerBack, sheet, cell, kitWhite, layer, x, y);
}
void vlibPictureSheet::DrawCellColoredBack(const vlibPictureSheet* sheet, int cell, const float* colour,
                                           int layer, float x, float y) {
  DrawOwnSize(kitLayerBack, sheet, cell, colour, layer, x, y);
}
void vlibPictureSheet::DrawCellSizedBack(const vlibPictureSheet* sheet, int cell, const float* colour,
                                         int layer, float x, float y, float width, float height) {
  DrawSized(kitLayerBack, sheet, cell, colour, layer, x, y, width, height);
}

#if KIT_BUILD_DICER
void vlibPictureSheet::DrawCellScaled(const vlibPictureSheet* sheet, int cell, const float* colour, float x,
                                      float y, float width, float height, float scale, float angle) {
  DrawScaled(kitLayerFront, 1, sheet, cell, colour, x, y, width, height, scale, angle);
}
void vlibPictureSheet::DrawCellScaledBack(const vlibPictureSheet* sheet, int cell, const float* colour,
                                          float x, float y, float width, float height, float scale,
                                          float angle) {
  DrawScaled(kitLayerBack, -1, sheet, cell, colour, x, y, width, height, scale, angle);
}
#endif

// Replaces the pointer without looking at the old one, so free a loaded sheet with
// kitFreePictureSheet before calling this again.
void loadTexture() { kitSheet = vlibPictureSheet::Load(); }

void kitFreePictureSheet() {
  vlibPictureSheet::Free(kitSheet);
  // With null here, later cell draws do nothing and a second call has nothing left to free.
  kitSheet = nullptr;
}

// Without a world the layer is still created, but it is not added to one later by this code.
v2dBase* kitCreate2dLayer() {
  auto* layer = new v2dBase();
  if (vlib::graphics::v3dWorld* world = kitWorld()) world->AddFrame(layer);
  layer->ClearSprites();
  return layer;
}

void initv2d() {
  kitLayerBack = kitCreate2dLayer();
  kitLayerFront = kitCreate2dLayer();
}

void kitRemove2dLayers() {
  for (v2dBase** layer : {&kitLayerBack, &kitLayerFront}) {
    if (*layer == nullptr) continue;
    // Taken out of the world before the release, so that the world does not keep a layer the kit
    // has let go.
    if (vlib::graphics::v3dWorld* world = kitWorld()) world->RemoveFrame(*layer);
    vlibObjectRelease(*layer);
    *layer = nullptr;
  }
}

void kitClear2dLayers() {
  if (kitLayerBack != nullptr) kitLayerBack->ClearSprites();
  if (kitLayerFront != nullptr) kitLayerFront->ClearSprites();
}

// Draws on the front layer only and passes the colour on as it is, so kitFadeAlpha does not change
// a rectangle the way it changes a cell.
void kitDrawRect(const float* colour, int layer, float x, float y, float width, float height) {
  if (kitLayerFront != nullptr) kitLayerFront->DrawRectScaled(colour, layer, x, y, width, height, 1.0f, 0.0f);
}

#if KIT_BUILD_DICER
void kitDrawFadeRect(float x, float y, float width, float height, float alpha) {
  const float colour[4] = {0.0f, 0.0f, 0.0f, alpha};
  kitDrawRect(colour, 1, x, y, width, height);
}

// Only red, green and blue come from the record; the opacity is the argument's.
void DrawRectAlpha(const kitColorRect* rect, float alpha) {
  const float colour[4] = {rect->colour[0], rect->colour[1], rect->colour[2], alpha};
  kitDrawRect(colour, 1, rect->x, rect->y, rect->width, rect->height);
}

void SetClearColor(const float* colour) {
  if (vlib::graphics::v3dWorld* world = kitWorld()) world->SetClearColor(colour[0], colour[1], colour[2], colour[3]);
}
#else
void kitDrawFadeRect(int layer, float x, float y, float width, float height, float alpha) {
  const float colour[4] = {0.0f, 0.0f, 0.0f, alpha};
  kitDrawRect(colour, layer, x, y, width, height);
}

void kitDrawFade(int layer, float alpha) { kitDrawFadeRect(layer, 0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight, alpha); }
#endif

// Leaves screen untouched when there is no front layer, so callers should give it a value first.
// The fourth component of 1 marks the input as a position, not a direction.
void kitProjectToScreen(const float point[3], float screen[2]) {
  if (kitLayerFront == nullptr) return;
  const qmxVector in = {point[0], point[1], point[2], 1.0f};
  qmxVector out = {};
  kitLayerFront->ProjectPoint(&out, &in);
  screen[0] = out.x;
  screen[1] = out.y;
}

// Corners are cells 36 to 39, edges 40 to 43 and the middle 44, with a border of 8 pixels. A
// window of 100 by 60 at x 10 has its right corners at x 102, a top edge 84 wide and sides 44
// high. Below 16 in either direction the stretched sizes turn negative.
void kitDrawWindow(const kitRect* r, int layer) {
  const float x = r->x, y = r->y, w = r->width, h = r->height;
  vlibPictureSheet::DrawCell(kitSheet, 36, layer, x, y);
  vlibPictureSheet::DrawCell(kitSheet, 37, layer, x + w - 8, y);
  vlibPictureSheet::DrawCell(kitSheet, 38, layer, x, y + h - 8);
  vlibPictureSheet::DrawCell(kitSheet, 39, layer, x + w - 8, y + h - 8);
  vlibPictureSheet::DrawCellSized(kitSheet, 40, kitWhite, layer, x + 8, y, w - 16, 8);
  vlibPictureSheet::DrawCellSized(kitSheet, 42, kitWhite, layer, x, y + 8, 8, h - 16);
  vlibPictureSheet::DrawCellSized(kitSheet, 44, kitWhite, layer, x + 8, y + 8, w - 16, h - 16);
  vlibPictureSheet::DrawCellSized(kitSheet, 43, kitWhite, layer, x + w - 8, y + 8, 8, h - 16);
  vlibPictureSheet::DrawCellSized(kitSheet, 41, kitWhite, layer, x + 8, y + h - 8, w - 16, 8);
}

// Two stretched runs joined by cell 47 at x1. With x0 10, x1 100 and x2 200, cell 46 fills 26 to
// 100 and cell 48 fills 108 to 200. Cell 49 starts at x2, so the bar reaches past it. Keep x1 at
// least 16 above x0 and x2 at least 8 above x1.
void kitDrawBar(int layer, float x0, float x1, float x2, float y) {
  vlibPictureSheet::DrawCell(kitSheet, 45, layer, x0, y);
  vlibPictureSheet::DrawCellSized(kitSheet, 46, kitWhite, layer, x0 + 16, y, x1 - x0 - 16, 24);
  vlibPictureSheet::DrawCell(kitSheet, 47, layer, x1, y);
  vlibPictureSheet::DrawCellSized(kitSheet, 48, kitWhite, layer, x1 + 8, y, x2 - x1 - 8, 24);
  vlibPictureSheet::DrawCell(kitSheet, 49, layer, x2, y);
}

namespace {
// A three-part box: left cap at x, the middle stretched from x + cap to x + width - cap, the
// right cap at x + width - cap.
void DrawBox(const kitRect* r, int first, const float* colour, int layer, float cap, float height) {
  vlibPictureSheet::DrawCellColored(kitSheet, first, colour, layer, r->x, r->y);
  // The height stretches only this middle part, as the caps keep their cells' own size; the
  // rectangle's own height is not read. A width of 100 with caps of 16 leaves 68 here.
  vlibPictureSheet::DrawCellSized(kitSheet, first + 1, colour, layer, r->x + cap, r->y, r->width - 2 * cap, height);
  vlibPictureSheet::DrawCellColored(kitSheet, first + 2, colour, layer, r->x + r->width - cap, r->y);
}
const float* Selected(int selected) { return selected ? kitWhite : kitGrey; }
}  // namespace

// Each frame uses three cells in a row from its first number, so A takes 50 to 52 and E 62 to 64;
// moving one in the sheet means moving all three.
void kitDrawFrameA(const kitRect* r, int selected, int layer) { DrawBox(r, 50, Selected(selected), layer, 16, 24); }
void kitDrawFrameB(const kitRect* r, int layer) { DrawBox(r, 53, kitWhite, layer, 16, 24); }
void kitDrawFrameC(const kitRect* r, int selected, int layer) { DrawBox(r, 56, Selected(selected), layer, 8, 40); }
void kitDrawFrameD(const kitRect* r, int selected, int layer) { DrawBox(r, 59, Selected(selected), layer, 8, 40); }
void kitDrawFrameE(const kitRect* r, int selected, int layer) { DrawBox(r, 62, Selected(selected), layer, 8, 40); }

void kitDrawCell65(int layer, float x) { vlibPictureSheet::DrawCell(kitSheet, 65, layer, x, 36); }
void kitDrawCell66(int layer, float x) { vlibPictureSheet::DrawCell(kitSheet, 66, layer, x, 231); }
void kitDrawCell67(int layer, float x, float y) { vlibPictureSheet::DrawCell(kitSheet, 67, layer, x, y); }
void kitDrawCell68(int layer, float x, float y) { vlibPictureSheet::DrawCell(kitSheet, 68, layer, x, y); }

// Answers 0 for a missing table or a number out of range, which a caller cannot tell from a stored
// 0.
float kitLayoutValueA(int n) {
  const float* table = kitGame().layoutA;
  return table != nullptr && n >= 0 && n < kKitLayoutACount ? table[n] : 0.0f;
}

float kitLayoutValueB(int n) {
  const float* table = kitGame().layoutB;
  return table != nullptr && n >= 0 && n < kKitLayoutBCount ? table[n] : 0.0f;
}

// Takes a texture handle directly instead of a cell, so the off-screen test, the flips and the
// fade alpha of the cell draws are not applied, and a null colour is not turned into white.
void drawPictureRect(v2dBase* layer, const float destination[4], const float source[4], int texture,
                     const float* colour, int layerValue) {
  if (layer != nullptr) layer->DrawSpriteAt(destination, source, texture, colour, layerValue);
}
