/*
 * Turns drawing requests in screen pixels into textured sprites on a single 2D frame and manages
 * the textures they use. The init function creates the frame and empties the picture table, and
 * the set functions then swap groups of plate pictures in and out of it. Each drawing function
 * picks a source rectangle, a table slot and a colour and passes them to Sprite, which adds to the
 * frame until the next clear. The glyph size override and the fade overlay are shared switches
 * that affect later draws until the caller resets them.
 */
#include "games/cubist/hud/cubist_hud.h"

#include <cstdio>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibtexture.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_sheets.h"
#include "games/cubist/view/cubist_v3d.h"

using vlib::graphics::v2dBase;
namespace sheets = cubist::sheets;

v2dBase* hudFrame = nullptr;
std::int32_t hudPicture[kHudPictures] = {};
std::int32_t glyphSizeOverride[2] = {};
std::int32_t fadeOverlay = 0;
float fadeLevel = 1.0f;
std::int32_t fadeState = 0;
// Nothing in the upper-right frame until the menus choose a mode: the opening movie and the
// pictures loaded before the title draw no mode animation over them.
std::int32_t menuBackdrop = 99;
std::int32_t confirmState = 0, confirmFrames = 0;
std::int32_t boxFrames[3] = {};
std::int32_t saveBusy = 0;

namespace {

constexpr int kLayer = 2;
constexpr int kSlotFont0 = 0, kSlotParts = 1, kSlotFont2 = 2, kSlotFont3 = 3, kSlotFont4 = 4;
constexpr int kSlotScreen = 5, kSlotCounter = 25, kSlotPlates = 26;
// Four sets of 22 plates follow one another from slot 26 and end at 113, which fills the 114
// entries of hudPicture exactly. Changing a set's size means changing that count as well.
constexpr int kSetB = 26, kSetC = 48, kSetD = 70, kSetE = 92, kSetSize = 22;

// Sprite passes the address of r as an array of four floats, so the order and the lack of other
// members matter.
struct Colour {
  float r, g, b, a;
};

// Text and digit colours; 4.. greys from 0.9 down.
Colour TextColour(int n) {
  static const Colour base[4] = {{1, 1, 1, 1}, {1, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 1},
                                 {0.1f, 0.7f, 1.0f, 1}};
  if (n >= 0 && n < 4) return base[n];
  // Code 6 gives 0.7. The floor of 0.1 keeps codes above 12 from going fully black, and negative
  // codes give white.
  const float grey = n >= 4 ? 0.9f - 0.1f * float(n - 4) : 1.0f;
  return Colour{grey < 0.1f ? 0.1f : grey, grey < 0.1f ? 0.1f : grey, grey < 0.1f ? 0.1f : grey, 1};
}

Colour PartColour(int n) {
  static const Colour base[4] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  if (n >= 0 && n < 4) return base[n];
  // Unknown codes get zero alpha, unlike text colours, where a negative code gives opaque white.
  return Colour{1, 1, 1, 0};
}

// Frame and bar colours; from 4 on the red of the pulse, fading (the pulse tables reach 12).
Colour FrameColour(int n) {
  static const Colour base[4] = {{1, 1, 1, 1}, {1, 0.1f, 0.1f, 1}, {0, 1, 0, 1},
                                 {0.1f, 0.7f, 1.0f, 1}};
  if (n >= 0 && n < 4) return base[n];
  if (n == 4) return Colour{0.9f, 0.09f, 0.09f, 1};
  // Code 5 starts at 0.9 and code 8 gives 0.6; green and blue stay at a tenth of the red.
  float f = 0.9f - 0.1f * float(n - 5);
  if (f < 0.1f) f = 0.1f;
  return Colour{f, 0.1f * f, 0.1f * f, 1};
}

// The fade colour replaces a part's colour while the overlay is drawn.
Colour Faded(Colour c) { return fadeOverlay ? Colour{0.01f, 0.01f, 0.01f, fadeLevel} : c; }

int Texture(int slot) { return hudPicture[slot] < 0 ? -1 : hudPicture[slot]; }

void Sprite(float x, float y, float w, float h, const sheets::Rect& source, int texture,
            const Colour& colour) {
  // Without a frame, before init or after term, drawing requests are dropped here, so the drawing
  // functions need no check of their own.
  if (!hudFrame) return;
  const float rect[4] = {x, y, w, h};
  // The destination is given as position and size, but the source as left, top, right and bottom,
  // hence the sums.
  const float src[4] = {float(source.x), float(source.y), float(source.x + source.w),
                        float(source.y + source.h)};
  hudFrame->DrawSpriteAt(rect, src, texture, &colour.r, kLayer);
}

struct Picture {
  const char* name;
  const char* file;
};

// Maps a slot to its registry name and, for a few slots, a separate file name; otherwise file
// stays null. A slot outside every range, such as 24, leaves the name empty, which tells LoadSlot
// to skip it.
void PictureName(int slot, char* name, std::size_t size, const char** file) {
  static const char* const kCubes[9] = {"CUBIST_cube2", "CUBIST_cube3", "CUBIST_cube4",
                                        "CUBIST_cube5", "CUBIST_cube6", "CUBIST_cube7",
                                        "CUBIST_cube8", "CUBIST_cube9", "CUBIST_cube10"};
  *file = nullptr;
  name[0] = 0;
  if (slot == kSlotFont0) {
    std::snprintf(name, size, "cubist_font01");
    *file = "cubist_font1";
  } else if (slot == kSlotParts) {
    std::snprintf(name, size, "cubist_part01");
    *file = "cubist_part1";
  } else if (slot >= kSlotFont2 && slot <= kSlotFont4) {
    std::snprintf(name, size, "cubist_font0%d", slot);
  } else if (slot == kSlotScreen) {
    // The engine's picture names end at their first dot, so the file carries underscores.
    std::snprintf(name, size, "psp.s.screen");
    *file = "psp_s_screen";
  } else if (slot >= 6 && slot <= 14) {
    std::snprintf(name, size, "%s", kCubes[slot - 6]);
  } else if (slot >= 15 && slot <= 23) {
    std::snprintf(name, size, "CUBIST_fl%02d", slot - 13);
  } else if (slot == kSlotCounter) {
    std::snprintf(name, size, "CUBISTcount");
  } else if (slot >= kSetB && slot < kSetB + 88) {
    static const char* const kPrefix[4] = {"se1_cubistm_", "se2_100_", "se3_sur_", "se1_cubistl_"};
    // Slot 50 is 24 past the first plate, so it is set 1, frame 2, and its name ends in 0005. Only
    // odd numbers occur, from 0001 to 0043.
    const int set = (slot - kSetB) / kSetSize, frame = (slot - kSetB) % kSetSize;
    std::snprintf(name, size, "%s%04d", kPrefix[set], frame * 2 + 1);
  }
}

void LoadSlot(int slot) {
  // Any nonzero entry counts as done, including -1 for a failed load. A failure is therefore not
  // tried again until the slot is released, and overlapping ranges load nothing twice.
  if (hudPicture[slot] != 0) return;
  char name[32];
  const char* file;
  PictureName(slot, name, sizeof name, &file);
  if (!name[0]) return;
  hudPicture[slot] = vlibTextureRegistryGet()->Load(name, file);
}

void ReleaseSlot(int slot) {
  // Only positive entries hold a texture to give back. Resetting to 0 also clears a failure mark,
  // so the next load tries again.
  if (hudPicture[slot] > 0) vlibTextureRegistryGet()->Release(hudPicture[slot]);
  hudPicture[slot] = 0;
}

void ReleaseRange(int first, int last) {
  for (int s = first; s <= last; ++s) ReleaseSlot(s);
}

void LoadRange(int first, int last) {
  for (int s = first; s <= last; ++s) LoadSlot(s);
}

void Steps(int n) {
  for (int i = 0; i < n; ++i) cubist_v3d_frame();
}

// The font picks the sheet and the default size, 16 by 20 unless a case changes it. Fonts 6 to 9
// and 1000 are single pictures that ignore the character code.
void Glyph(float x, float y, int font, int code, const Colour& colour) {
  int slot = kSlotFont0, w = 16, h = 20;
  sheets::Rect source{};
  switch (font) {
    case 2: slot = kSlotFont2; w = 24; h = 28; source = sheets::Glyph(2, code); break;
    case 3: slot = kSlotFont3; w = 32; h = 38; source = sheets::Glyph(3, code); break;
    case 4: slot = kSlotFont4; source = sheets::Glyph(4, code); break;
    case 6: w = 240; h = 16; source = sheets::kBar6; break;
    case 7: w = 240; h = 16; source = sheets::kBar7; break;
    case 8: slot = kSlotFont4; source = sheets::kMark8; break;
    case 9: slot = kSlotFont4; source = sheets::kMark9; break;
    case 1000: slot = kSlotFont4; source = sheets::kMark1000; break;
    case 1: source = sheets::Glyph(1, code); break;
    default: source = sheets::Glyph(0, code); break;
  }
  // Either value being nonzero replaces both sizes, so callers must set the two together; a width
  // alone would give a height of 0. The source rectangle stays the same, so the glyph is
  // stretched.
  if (glyphSizeOverride[0] || glyphSizeOverride[1]) {
    w = glyphSizeOverride[0];
    h = glyphSizeOverride[1];
  }
  Sprite(x, y, float(w), float(h), source, Texture(slot), colour);
}

}  // namespace

// Fonts 2 and 3 have a fixed pitch, and 5 to 9 do not advance at all. In the others, narrow
// characters take 8 pixels. The glyph size override is not considered, so stretched text needs its
// own positions.
int cubist_hud_advance(int font, int code) {
  if (font == 3) return 32;
  if (font == 2) return 24;
  if (font >= 5 && font <= 9) return 0;
  if (code == 'I' || code == 'i' || code == 'l' || code == '.' || code == ':') return 8;
  if (code >= 'a' && code <= '{') return 12;
  return font == 0 ? 16 : 12;
}

void cubist_hud_init() {
  hudFrame = new v2dBase();
  if (gWorld && hudFrame) gWorld->AddFrame(hudFrame);
  if (hudFrame) hudFrame->ClearSprites();
  // Entries are zeroed without being released, so a second init has to follow cubist_hud_term, or
  // the loaded textures and the old frame would be lost.
  for (std::int32_t& slot : hudPicture) slot = 0;
  LoadSlot(kSlotScreen);
}

// Loads the fonts, parts, screen and the first three plate sets; the fourth set waits for
// cubist_hud_plates_large.
void cubist_hud_load_common() { LoadRange(0, kSetE - 1); }

// Swaps the first plate set for the fourth. Releasing comes before loading, with 15 frames run in
// between, so both sets are not held together. Slots of the middle sets that are already loaded
// are left alone.
void cubist_hud_plates_large() {
  ReleaseRange(kSetB, kSetB + kSetSize - 1);
  Steps(15);
  LoadRange(kSetC, kSetE + kSetSize - 1);
}

void cubist_hud_plates_medium() {
  ReleaseRange(kSetE, kSetE + kSetSize - 1);
  Steps(15);
  LoadRange(kSetC, kSetE - 1);
  LoadRange(kSetB, kSetB + kSetSize - 1);
}

void cubist_hud_release_plates() {
  ReleaseRange(kSetB, kHudPictures - 1);
  // The backdrop is redrawn with every clear, so it is switched off here, or it would go on asking
  // for plates that are gone.
  menuBackdrop = 99;
}

// Drops all the plates, including the wanted set if it was loaded, and then loads that set afresh.
static void OnlySet(int first) {
  ReleaseRange(kSetB, kHudPictures - 1);
  Steps(15);
  LoadRange(first, first + kSetSize - 1);
}
void cubist_hud_set_b() { OnlySet(kSetB); }
void cubist_hud_set_c() { OnlySet(kSetC); }
void cubist_hud_set_d() { OnlySet(kSetD); }

void cubist_hud_release_backgrounds() { ReleaseSlot(kSlotScreen); }

void cubist_hud_term() {
  ReleaseRange(0, kHudPictures - 1);
  if (!hudFrame) return;
  // The frame leaves the world first, and two more frames run before its object is released.
  // Clearing the pointer afterwards makes later drawing calls do nothing.
  if (gWorld) gWorld->RemoveFrame(hudFrame);
  Steps(2);
  vlibObjectRelease(hudFrame);
  hudFrame = nullptr;
}

void cubist_hud_clear() {
  cubist_hud_clear_only();
  title_draw_backdrop();
}

void title_draw_backdrop() {
  if (saveBusy == 1) return;
  switch (menuBackdrop) {
    case 0: case 1: case 2:
      // Each mode owns 22 plates, so confirmFrames must stay within 0 to 21 or a plate of another
      // set would show. Mode 2 at frame 5 asks for plate 49, slot 75, in the third set.
      cubist_hud_plate(280, 30, 0, confirmFrames + 22 * menuBackdrop);
      break;
    case 3:
      // Shows one plate from each of the last three sets at once, which cubist_hud_plates_large
      // loads together.
      cubist_hud_plate(120, 22, 0, 66 + boxFrames[1]);
      cubist_hud_plate(48, 172, 0, 22 + boxFrames[0]);
      cubist_hud_plate(272, 172, 0, 44 + boxFrames[2]);
      break;
    default: break;
  }
}

void cubist_hud_clear_only() {
  if (hudFrame) hudFrame->ClearSprites();
}

void cubist_hud_update() {
  if (hudFrame) hudFrame->Update();
}

void cubist_hud_text(int x, int y, int colour, int font, const char* text) {
  if (!text) return;
  const Colour c = TextColour(colour);
  for (const char* p = text; *p; ++p) {
    // The cast keeps bytes above 127 from becoming negative codes.
    const int code = static_cast<unsigned char>(*p);
    Glyph(float(x), float(y), font, code, c);
    x += cubist_hud_advance(font == 1000 ? 4 : font, code);
  }
}

void cubist_hud_number(int x, int y, int colour, int style, int value, int digits,
                       int noLeadingZeros) {
  // Style 10 draws one cell of the counter sheet and ignores the digit settings. The mask wraps
  // the value to 0 to 15.
  if (style == 10) {
    const int n = value & 15;
    Sprite(float(x), float(y), 64, 40, sheets::CounterCell(n), Texture(kSlotCounter),
           PartColour(colour));
    return;
  }
  // Negative values lose their sign and are shown in red instead.
  if (value < 0) {
    value = -value;
    colour = 1;
  }
  if (digits <= 0) {
    digits = 1;
    for (int v = value / 10; v > 0; v /= 10) ++digits;
  }
  static const int kFont[4] = {0, 1, 2, 3};
  static const int kAdvance[4] = {16, 12, 24, 32};
  const int s = style >= 0 && style < 4 ? style : 0;
  const Colour c = TextColour(colour);
  int rest = value;
  // Digits are placed from the right, so a fixed count pads with zeros or cuts off the high
  // digits: 123 in two digits shows 23.
  for (int i = digits - 1; i >= 0; --i) {
    Glyph(float(x + i * kAdvance[s]), float(y), kFont[s], '0' + rest % 10, c);
    rest /= 10;
    // Stops after the highest nonzero digit but keeps the right alignment: 7 in three digits of
    // style 0 lands at x + 32. Zero still shows one digit, because the test follows the draw.
    if (noLeadingZeros && rest == 0) break;
  }
}

void cubist_hud_part(int x, int y, int colour, int kind) {
  if (kind < 0 || kind >= sheets::kParts) return;
  if (kind == 33 && launchMode == 3) return;
  const int slot = kind == 33 ? kSlotScreen : sheets::PartOnSheet2(kind) ? kSlotFont2 : kSlotParts;
  // Parts are the one kind of drawing here that goes through Faded, so the overlay leaves text,
  // plates and frames unchanged.
  Sprite(float(x), float(y), float(sheets::kPartW[kind]), float(sheets::kPartH[kind]),
         sheets::kPart[kind], Texture(slot), Faded(PartColour(colour)));
}

void cubist_hud_plate(int x, int y, int colour, int n) {
  // Plate n lives in slot 26 + n, so this check also keeps the table index in range.
  if (n < 0 || n >= sheets::kPlates) return;
  const sheets::Rect r = sheets::Plate(n);
  Sprite(float(x), float(y), float(r.w), float(r.h), r, Texture(kSlotPlates + n), PartColour(colour));
}

void cubist_hud_frame(int x, int y, int width, int height, int colour, int style) {
  const int s = style >= 0 && style < 3 ? style : 0;
  const Colour c = FrameColour(colour);
  const int tex = Texture(kSlotParts);
  Sprite(float(x), float(y), float(width), 8, sheets::FrameEdgeH(s), tex, c);
  // The bottom and right edges run longer by the style number to close the lower right corner:
  // width 32 in style 1 gives a bottom edge of 33.
  Sprite(float(x), float(y + height), float(width + style), 8, sheets::FrameEdgeH(s), tex, c);
  Sprite(float(x), float(y), 8, float(height), sheets::FrameEdgeV(s), tex, c);
  Sprite(float(x + width), float(y), 8, float(height + style), sheets::FrameEdgeV(s), tex, c);
}

void cubist_hud_bar(int x, int y, int width, int colour, int style) {
  const int s = style >= 0 && style < 3 ? style : 0;
  Sprite(float(x), float(y), float(width), 8, sheets::FrameEdgeH(s), Texture(kSlotParts),
         FrameColour(colour));
}
