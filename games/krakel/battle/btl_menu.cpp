// The in-battle menu and the status panels. The picture regions are this game's own layout of
// its three battle pictures (the screen rectangles are the display's layout); a label's dimmed
// variant lies right below it, 24 pixels lower on "bt_menu01" and 26 on "bt_menu02".
#include "games/krakel/battle/btl_menu.h"

#include <utility>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/player_status.h"

using vlib::graphics::v2dBase;
using vlib::graphics::v3dWorld;

namespace {

constexpr char kSourceDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/";
constexpr int kPriority = 0;
// Corners and caps have this size both on the sheet and on the screen, so just the pieces between
// them are stretched.
constexpr float kPiece = 24.0f;        // frame corners and highlight caps, pixels
// The label tables below must keep this step in their screen y values (124, 152, 180 for the pause
// items): the labels are drawn from the tables, but the highlight from the cursor times this
// pitch.
constexpr float kItemPitch = 28.0f;    // pixels between items
constexpr int kSoundCursor = 18, kSoundDecide = 16, kSoundCancel = 17;

struct Region {
  float x, y, w, h;
};
struct Label {
  int sheet;     // 1 "bt_menu01", 2 "bt_menu02"
  Region source;
  Region screen;
};

const float kWhite[4] = {1, 1, 1, 1};

// Sheet "bt_menu01": digits and colon (fixed by the sheet), frame and highlight pieces, panel
// labels.
constexpr Region kDigitCell = {kBtlDigitCellX, kBtlDigitCellY, kBtlDigitCellW, kBtlDigitCellH};
constexpr float kDigitPitch = kBtlDigitPitch;
constexpr Region kColonCell = {kBtlColonCellX, kBtlDigitCellY, kBtlColonCellW, kBtlDigitCellH};
constexpr Region kFrameCorner = {0, 168, 24, 24}, kFrameEdge = {24, 168, 24, 24}, kFrameCentre = {48, 168, 24, 24};
constexpr Region kHighCap = {72, 168, 24, 24}, kHighMiddle = {96, 168, 24, 24};
constexpr Region kTimeLabel = {120, 168, 33, 16}, kScoreLabel = {160, 168, 45, 16};
constexpr Region kChallengePiece = {0, 0, 32, 32};  // on "menu_p08"
constexpr Region kHurryBanner = {0, 192, 190, 32}, kTimeUpBanner = {0, 224, 190, 32};
// Sheet "menu_p08": the gauge's frame, bar, icon, label, flash and the strip of four stocks.
constexpr Region kGaugeFrame = {32, 0, 114, 18}, kGaugeBar = {32, 20, 72, 8}, kGaugeIcon = {0, 32, 32, 32};
constexpr Region kGaugeLabel = {32, 32, 84, 16}, kGaugeFlash = {32, 64, 96, 24}, kGaugeStock = {kBtlGaugeStockX, kBtlGaugeStockY, kBtlGaugeStockW, kBtlGaugeStockH};
constexpr float kHurryY = 100, kTimeUpX = 145;  // pixels

// Each entry holds the sheet, the place of the bright variant on it and the place on the screen.
// The order is the cursor order, and the same index picks the name in BtlMenuRegions, so the lists
// have to change together.
const Label kPauseItems[3] = {{1, {80, 40, 96, 24}, {192, 124, 96, 24}},
                              {1, {176, 40, 80, 24}, {200, 152, 80, 24}},
                              {1, {0, 88, 64, 24}, {210, 180, 64, 24}}};
const Label kPauseHeading = {1, {0, 40, 80, 24}, {168, 96, 80, 24}};
const Label kClearedItems[5] = {{2, {0, 0, 152, 22}, {164, 79, 152, 22}},
                                {2, {0, 52, 208, 22}, {136, 107, 208, 22}},
                                {2, {0, 104, 96, 22}, {193, 135, 96, 22}},
                                {2, {104, 104, 64, 22}, {209, 163, 64, 22}},
                                {1, {64, 88, 62, 22}, {209, 191, 62, 22}}};
const Label kLostItems[3] = {{2, {0, 156, 112, 24}, {188, 125, 112, 24}},
                             {2, {112, 156, 64, 24}, {208, 153, 64, 24}},
                             {1, {126, 88, 64, 24}, {208, 181, 64, 24}}};
const Label kChallengeLabels[2] = {{2, {0, 208, 45, 16}, {149, 112, 45, 16}},
                                   {2, {48, 208, 33, 16}, {155, 152, 33, 16}}};

// A column of items: up from the first wraps to the last, down from the last to the first.
const vlib::vmenuLink kColumn3[3] = {{0, 0, 2, 1}, {1, 1, 0, 2}, {2, 2, 1, 0}};
const vlib::vmenuLink kColumn5[5] = {{0, 0, 4, 1}, {1, 1, 0, 2}, {2, 2, 1, 3}, {3, 3, 2, 4}, {4, 4, 3, 0}};

// DrawSpriteAt takes the screen place as position and size but the source as two opposite corners.
// Swapping a pair of corners mirrors the picture, which lets one corner or cap piece serve both
// sides.
void Sprite(v2dBase* layer, int texture, Region screen, Region source, const float* colour, bool flipX = false,
            bool flipY = false) {
  const float rect[4] = {screen.x, screen.y, screen.w, screen.h};
  float corners[4] = {source.x, source.y, source.x + source.w, source.y + source.h};
  if (flipX) std::swap(corners[0], corners[2]);
  if (flipY) std::swap(corners[1], corners[3]);
  layer->DrawSpriteAt(rect, corners, texture, colour, kPriority);
}

// Expects d in 0..9, because the cells lie side by side and a larger value would read whatever is
// next to them on the sheet. BtlTimeDigits and BtlScoreDigits keep to that range.
Region DigitSource(int d) { return {kDigitCell.x + kDigitPitch * float(d), kDigitCell.y, kDigitCell.w, kDigitCell.h}; }

// Digits of 16 pixels' pitch at the given x positions.
void Digits(v2dBase* layer, int texture, const int* digits, const float* xs, int n, float y, const float* colour) {
  for (int i = 0; i < n; ++i) Sprite(layer, texture, {xs[i], y, 16, kDigitCell.h}, DigitSource(digits[i]), colour);
}

// The time left as mm:ss with its first digit at x (minutes at x, x + 16, colon x + 32, seconds
// x + 42 and x + 58).
void TimeLeft(v2dBase* layer, int texture, float x, float y, const float* colour) {
  int d[4];
  BtlTimeDigits(BtlGetTimeLeft(), d);
  const float minutes[2] = {x, x + 16}, seconds[2] = {x + 42, x + 58};
  Digits(layer, texture, d, minutes, 2, y, colour);
  Sprite(layer, texture, {x + 32, y, kColonCell.w, kColonCell.h}, kColonCell, colour);
  Digits(layer, texture, d + 2, seconds, 2, y, colour);
}

void Score(v2dBase* layer, int texture, float x, float y, const float* colour) {
  int d[6];
  BtlScoreDigits(BtlSetupGetScore(), d);
  const float xs[6] = {x, x + 16, x + 32, x + 48, x + 64, x + 80};
  Digits(layer, texture, d, xs, 6, y, colour);
}

// The window frame from (x0, y0) to (x1, y1): corners, stretched edges and centre; the right and
// bottom pieces are the left and top ones mirrored.
void Frame(v2dBase* layer, int texture, float x0, float y0, float x1, float y1, const float* colour) {
  const float w = x1 - x0 - 2 * kPiece, h = y1 - y0 - 2 * kPiece;
  const float xs[3] = {x0, x0 + kPiece, x1 - kPiece}, ws[3] = {kPiece, w, kPiece};
  const float ys[3] = {y0, y0 + kPiece, y1 - kPiece}, hs[3] = {kPiece, h, kPiece};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // The centre is tested first because it also meets the edge condition. What is left after
      // both tests are the four corners.
      const Region source = r == 1 && c == 1 ? kFrameCentre : r == 1 || c == 1 ? kFrameEdge : kFrameCorner;
      Sprite(layer, texture, {xs[c], ys[r], ws[c], hs[r]}, source, colour, c == 2, r == 2);
    }
}

// Caps and a stretched middle, 5 pixels wider than the item on each side.
void Highlight(v2dBase* layer, int texture, const Region& item, float y, const float* colour) {
  // For an item at x 164 and 152 wide, the left cap starts at 135, the middle runs from 159 to 321
  // and the right cap from 321 to 345, so the pieces meet without a gap.
  const float x0 = item.x - 5 - kPiece, x1 = item.x + item.w + 5;
  Sprite(layer, texture, {x0, y, kPiece, kPiece}, kHighCap, colour);
  Sprite(layer, texture, {x0 + kPiece, y, x1 - x0 - kPiece, kPiece}, kHighMiddle, colour);
  Sprite(layer, texture, {x1, y, kPiece, kPiece}, kHighCap, colour, true);
}

// A null frame means that the panel does not exist: drawing then returns at once and destroying
// does nothing. The texture is borrowed from the menu and is not released here.
struct Panel {
  v2dBase* frame = nullptr;
  int texture = -1;
  int mode = 0;
};
Panel gTime, gScore, gGauge;
BtlGaugeState gGaugeState{};

// The flash rises for 4 frames (alpha 0.4, 0.6, 0.8, 1.0), stays full up to frame 8 and then loses
// 0.05 a frame, so it fades out in about twenty more.
constexpr int kFlashRise = 4, kFlashHold = 8;  // frames
constexpr float kFlashFall = 0.05f;
// Entry i is the frame on which step i begins. Step 6 begins on frame 7 and step 7 on frame 9, so
// step 6 lasts two frames; the widening gaps slow the movement towards its end.
const int kZoomFrames[] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 14, 18};
const int kPulseFrames[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 17, 21, 26};

template <std::size_t N>
void Pulse(BtlGaugeState& g, const int (&frames)[N]) {
  ++g.pulseCount;
  for (std::size_t i = 0; i < N; ++i)
    if (frames[i] == g.pulseCount) g.pulseStep = int(i);
  if (g.pulseCount <= frames[N - 1]) return;
  if (g.pulsePhase == 1) {
    g.pulsePhase = 2;
    g.pulseCount = 0;
    g.pulseStep = 0;
  } else {
    g.pulsePhase = g.pulseStep = g.pulseCount = 0;
  }
}

void DrawGaugePanel() {
  if (!gGauge.frame) return;
  v2dBase* f = gGauge.frame;
  const int t = gGauge.texture, slot = BtlGetOwnSlot();
  const BtlGaugeState& g = gGaugeState;
  f->ClearSprites();
  Sprite(f, t, {351, 3, kGaugeFrame.w, kGaugeFrame.h}, kGaugeFrame, kWhite);
  // Each gauge unit is 8 pixels, so 9 units fill the 72 pixels of the bar. The source is cut to
  // the same width as the screen rectangle, which uncovers the bar instead of stretching it.
  const float bar = 8.0f * float(BtlPsGetSuperGauge(slot));
  if (bar > 0) Sprite(f, t, {380, 8, bar, kGaugeBar.h}, {kGaugeBar.x, kGaugeBar.y, bar, kGaugeBar.h}, kWhite);
  Region icon = {340, 2, 32, 32};
  if (g.pulsePhase == 2) {
    // The size goes from 34 at step 0 up to 46 at step 6 and back to 34 at step 12. Subtracting
    // half of it from (356, 18), the centre of the resting 32 pixel icon, keeps the icon in place
    // while it swells.
    const float size = 34.0f + 2.0f * float(g.pulseStep <= 6 ? g.pulseStep : 12 - g.pulseStep);
    icon = {356 - size / 2, 18 - size / 2, size, size};
  }
  Sprite(f, t, icon, kGaugeIcon, kWhite);
  // The stock count picks a cell of the strip, 24 pixels apart; the strip has four, so the count
  // must be 0..3.
  Region stock = {kGaugeStock.x + 24.0f * float(BtlPsGetSuperBomb(slot)), kGaugeStock.y, kGaugeStock.w, kGaugeStock.h};
  if (g.pulsePhase == 1) {
    // The zoom changes the source, not the screen rectangle: a larger source makes the number look
    // smaller. At step 0 it starts 20 pixels further up and left and is 40 larger each way, so it
    // stays centred; at step 10 both values are 0 and the number has its normal size.
    const float off = 2.0f * float(g.pulseStep) - 20, grow = 4.0f * float(10 - g.pulseStep);
    stock = {stock.x + off, stock.y + off, stock.w + grow, stock.h + grow};
  }
  Sprite(f, t, {344, 5, kGaugeStock.w, kGaugeStock.h}, stock, kWhite);
  Sprite(f, t, {378, 15, kGaugeLabel.w, kGaugeLabel.h}, kGaugeLabel, kWhite);
  const float flash[4] = {1, 1, 1, g.flashAlpha};
  if (g.trigger == 1) Sprite(f, t, {372, 0, kGaugeFlash.w, kGaugeFlash.h}, kGaugeFlash, flash);
}

// Overwrites p.frame without releasing an earlier one, so a panel has to be destroyed before it is
// created again.
void PanelCreate(Panel& p, v3dWorld* world) {
  p.frame = new v2dBase();
  if (!p.frame) return;
  world->AddFrame(p.frame);
  p.frame->ClearSprites();
}

// The world lets go of the frame before the reference is released. Clearing the pointer makes a
// second call harmless and stops the draw functions from using the frame.
void PanelDestroy(Panel& p, v3dWorld* world) {
  if (!p.frame) return;
  world->RemoveFrame(p.frame);
  vlibObjectRelease(p.frame);
  p.frame = nullptr;
}

void DrawTimePanel() {
  if (!gTime.frame) return;
  gTime.frame->ClearSprites();
  const float shift = gTime.mode == kBtlModeVersus ? kBtlTimePanelVersusShift : 0;
  Sprite(gTime.frame, gTime.texture, {186 + shift, 3, kTimeLabel.w, kTimeLabel.h}, kTimeLabel, kWhite);
  TimeLeft(gTime.frame, gTime.texture, 214 + shift, 3, kWhite);
}

void DrawScorePanel() {
  if (!gScore.frame) return;
  gScore.frame->ClearSprites();
  Sprite(gScore.frame, gScore.texture, {15, 3, kScoreLabel.w, kScoreLabel.h}, kScoreLabel, kWhite);
  Score(gScore.frame, gScore.texture, 55, 3, kWhite);
}

v3dWorld* gHudWorld = nullptr;

}  // namespace

btl_menu::btl_menu(v3dWorld* battleWorld) : world(battleWorld) {
  // Has to come before the loads, which give bare file names.
  vlibSetDataDir(kSourceDir);
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  picMenu01 = registry->Load("bt_menu01", "bt_menu01.gim");
  picMenu02 = registry->Load("bt_menu02", "bt_menu02.gim");
  picMenuP08 = registry->Load("menu_p08", "menu_p08.gim");
}

btl_menu::~btl_menu() {
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  // A negative number stands for a picture that did not load, so there is nothing to give back for
  // it.
  for (int picture : {picMenu01, picMenu02, picMenuP08})
    if (picture >= 0) registry->Release(picture);
  Close();
}

// Any kind other than cleared and challenge counts as a three-item menu. The link table in Open
// and the item list in DrawKind make the same choice and must agree with this count.
int BtlMenuItemCount(int kind) { return kind == kBtlMenuCleared ? 5 : kind == kBtlMenuChallenge ? 0 : 3; }

void btl_menu::Open(int menuKind) {
  // Opening an open menu drops its old layer first, so the world does not keep two of them.
  Close();
  layer = new v2dBase();
  if (layer) {
    world->AddFrame(layer);
    layer->ClearSprites();
  }
  kind = menuKind;
  count = 0;
  phase = 0;
  m_ItemNum = BtlMenuItemCount(kind);
  m_Link = kind == kBtlMenuCleared ? kColumn5 : kind == kBtlMenuChallenge ? nullptr : kColumn3;
  m_Cursor = 0;
  // No item is decided yet; 0 would mean the first one.
  m_DecideItem = -1;
  m_State = 1;
}

// Runs the fade in (phase 0), the input (phase 1) and the fade out (phase 2). Input is read in
// phase 1 alone, so presses during a fade have no effect. It returns 0 on the one frame the fade
// out ends and 1 on every other, so the caller must act on that 0 when it comes.
int btl_menu::Update() {
  if (phase == 0) {
    if (++count >= kBtlMenuFadeFrames) phase = 1;
    return 1;
  }
  if (phase == 2) {
    if (count >= kBtlMenuFadeFrames) return 1;  // finished: waits for its caller
    return ++count == kBtlMenuFadeFrames ? 0 : 1;
  }
  // Kept from before the base class moves the cursor, to tell whether the sound is due.
  const int cursor = m_Cursor;
  vmenu::Update();
  if (kind != kBtlMenuChallenge && m_Cursor != cursor) BtlPlaySe(kSoundCursor);
  if (m_DecideTrig) BtlPlaySe(kSoundDecide);
  if (m_CancelTrig) BtlPlaySe(kSoundCancel);
  // The battle's result menu returns to input after a save with the saved item still decided; a
  // cancel then must not decide it again.
  if (m_Cancel) m_DecideItem = -1;
  if (m_Decide || m_Cancel) {
    phase = 2;
    // Alpha counts this down from full, so it must restart at 0; the fade in left it at its end
    // value.
    count = 0;
  }
  return 1;
}

float btl_menu::Alpha() const {
  if (phase == 0) return float(count) * alphaStep;
  if (phase == 2) return float(kBtlMenuFadeFrames - count) * alphaStep;
  return 1.0f;
}

int btl_menu::Draw() {
  if (!layer) return 1;
  layer->ClearSprites();
  const float colour[4] = {1, 1, 1, Alpha()};
  DrawKind(colour);
  return 1;
}

void btl_menu::DrawKind(const float* colour) {
  // The challenge panel has no items or cursor, so it leaves before the item list is chosen and
  // indexed by m_Cursor.
  if (kind == kBtlMenuChallenge) {
    DrawChallengePanel(colour);
    return;
  }
  const Label* items = kind == kBtlMenuPause ? kPauseItems : kind == kBtlMenuCleared ? kClearedItems : kLostItems;
  if (kind == kBtlMenuCleared) Frame(layer, picMenu01, 128, 61, 352, 232, colour);
  else Frame(layer, picMenu01, 160, 112, 320, 216, colour);
  const float cursorY = float(m_Cursor) * kItemPitch;
  // The pause menu's highlight has one width for all its items, from 176 to 304, while the other
  // menus fit it to the label under the cursor.
  if (kind == kBtlMenuPause) {
    Sprite(layer, picMenu01, {176, 124 + cursorY, kPiece, kPiece}, kHighCap, colour);
    Sprite(layer, picMenu01, {200, 124 + cursorY, 80, kPiece}, kHighMiddle, colour);
    Sprite(layer, picMenu01, {280, 124 + cursorY, kPiece, kPiece}, kHighCap, colour, true);
  } else {
    Highlight(layer, picMenu01, items[m_Cursor].screen, (kind == kBtlMenuCleared ? 78 : 126) + cursorY, colour);
  }
  for (int i = 0; i < m_ItemNum; ++i) {
    const Label& l = items[i];
    Region source = l.source;
    // The tables hold the bright variant, so every item but the one under the cursor moves down to
    // its dimmed copy. BtlMenuRegions uses the same two offsets.
    if (i != m_Cursor) source.y += l.sheet == 1 ? 24 : 26;
    Sprite(layer, l.sheet == 1 ? picMenu01 : picMenu02, l.screen, source, colour);
  }
  if (kind == kBtlMenuPause) Sprite(layer, picMenu01, kPauseHeading.screen, kPauseHeading.source, colour);
}

void btl_menu::DrawChallengePanel(const float* colour) {
  for (float y : {104.0f, 144.0f})
    for (float x = 136; x < 344; x += 32) Sprite(layer, picMenuP08, {x, y, 32, 32}, kChallengePiece, colour);
  for (const Label& l : kChallengeLabels) Sprite(layer, picMenu02, l.screen, l.source, colour);
  Score(layer, picMenu01, 233, 109, colour);
  TimeLeft(layer, picMenu01, 244, 149, colour);
}

void btl_menu::Close() {
  if (!layer) return;
  world->RemoveFrame(layer);
  vlibObjectRelease(layer);
  layer = nullptr;
}

// Lists the sheet areas that the drawing code above reads, with the text each one shows, built
// from the same tables so that the two cannot drift apart. Sheet 3 is "menu_p08". The digit and
// colon cells are not in the list.
std::vector<BtlMenuRegion> BtlMenuRegions() {
  auto region = [](int sheet, Region r, const char* name, int kind) {
    return BtlMenuRegion{sheet, r.x, r.y, r.w, r.h, name, kind};
  };
  std::vector<BtlMenuRegion> out = {
      region(1, kFrameCorner, "", kRegionFrame),   region(1, kFrameEdge, "", kRegionFrame),
      region(1, kFrameCentre, "", kRegionFrame),   region(1, kHighCap, "", kRegionHighlight),
      region(1, kHighMiddle, "", kRegionHighlight), region(1, kTimeLabel, "TIME", kRegionLabel),
      region(1, kScoreLabel, "SCORE", kRegionLabel), region(3, kChallengePiece, "", kRegionFrame),
      region(1, kHurryBanner, "HURRY UP!", kRegionLabel), region(1, kTimeUpBanner, "TIME UP", kRegionLabel),
      region(3, kGaugeFrame, "", kRegionFrame),    region(3, kGaugeBar, "", kRegionHighlight),
      region(3, kGaugeIcon, "B", kRegionLabel),    region(3, kGaugeLabel, "SUPER", kRegionLabel),
      region(3, kGaugeFlash, "", kRegionHighlight),
      region(3, {kGaugeStock.x, kGaugeStock.y, kGaugeStock.w * 4, kGaugeStock.h}, "0 1 2 3", kRegionLabel),
  };
  // Adds each label and, if dims is set, its dimmed copy. The pause heading and the challenge
  // labels go without, as they are not selectable and are drawn bright only.
  auto labels = [&](const Label* list, int n, const char* const* names, bool dims) {
    for (int i = 0; i < n; ++i) {
      out.push_back(region(list[i].sheet, list[i].source, names[i], kRegionLabel));
      Region dim = list[i].source;
      dim.y += list[i].sheet == 1 ? 24 : 26;
      if (dims) out.push_back(region(list[i].sheet, dim, names[i], kRegionDimmed));
    }
  };
  static const char* const kPause[3] = {"CONTINUE", "RETRY", "GIVE UP"};
  static const char* const kCleared[5] = {"NEXT STAGE", "CHARACTER SELECT", "RETRY", "SAVE", "TITLE"};
  static const char* const kLost[3] = {"RETRY", "SAVE", "TITLE"};
  static const char* const kHeading[1] = {"PAUSE"};
  static const char* const kChallenge[2] = {"SCORE", "TIME"};
  labels(kPauseItems, 3, kPause, true);
  labels(kClearedItems, 5, kCleared, true);
  labels(kLostItems, 3, kLost, true);
  labels(&kPauseHeading, 1, kHeading, false);
  labels(kChallengeLabels, 2, kChallenge, false);
  return out;
}

void BtlTimeDigits(std::uint32_t left, int out[4]) {
  // The time counts 3600 to the minute and 60 to the second. 5430 gives m = 1 and s = 1830, then
  // the digits 0, 1, 3, 0, shown as 01:30. Parts of a second are dropped, so 59 shows 00:00.
  const std::uint32_t m = left / 3600, s = left - m * 3600;
  // The remainder keeps this a single digit: 100 minutes show as 00 instead of reading past the
  // digit cells.
  out[0] = int(m / 10 % 10);
  out[1] = int(m % 10);
  out[2] = int(s / 600);
  out[3] = int(s / 60 - 10 * (s / 600));
}

void BtlScoreDigits(std::int32_t score, int out[6]) {
  // A negative score shows as 000000. One above 999999 loses its leading digits: 1234567 shows as
  // 234567.
  std::int32_t v = score < 0 ? 0 : score;
  for (int i = 5; i >= 0; --i, v /= 10) out[i] = int(v % 10);
}

bool BtlHudHasScore(int mode) { return mode != kBtlModeVersus; }

// Borrows the menu's world and picture numbers without taking references of its own, so the menu
// must outlive the panels. It creates no panel; BtlHudInit does, and does nothing before this
// call.
void BtlHudCreate(const btl_menu* menu) {
  gHudWorld = menu->world;
  gTime.texture = gScore.texture = menu->picMenu01;
  gGauge.texture = menu->picMenuP08;
}

// One frame of the gauge's effects: setting trigger to 1 starts the flash, whose end starts the
// number's zoom, which leads on to the icon's pulse. It has to run once a frame, as its timing is
// counted in calls.
void BtlGaugeStep(BtlGaugeState& g) {
  if (g.trigger == 1) {
    ++g.flashCount;
    if (g.flashCount <= kFlashRise) {
      g.flashAlpha = 0.2f + 0.2f * float(g.flashCount);
    } else if (g.flashCount > kFlashHold) {
      // Tested before subtracting, so the alpha cannot go below 0.
      if (g.flashAlpha - kFlashFall < 0) {
        g.trigger = g.flashCount = 0;
        g.flashAlpha = 0.2f;
        g.pulsePhase = 1;
        g.pulseCount = g.pulseStep = 0;
        return;  // the zoom starts with the next frame
      } else {
        g.flashAlpha -= kFlashFall;
      }
    }
  }
  if (g.pulsePhase == 1) Pulse(g, kZoomFrames);
  else if (g.pulsePhase == 2) Pulse(g, kPulseFrames);
}

bool BtlHudHasGauge(int chara, int gameType) { return chara >= 5 && chara <= 9 && gameType != 37 && gameType != 38; }

// Null when the battle has no gauge panel, so callers have to check before they set the trigger.
BtlGaugeState* BtlHudGauge() { return gGauge.frame ? &gGaugeState : nullptr; }

void BtlHudUpdate() {
  if (gGauge.frame) BtlGaugeStep(gGaugeState);
}

void BtlHudInit() {
  if (!gHudWorld) return;
  const int mode = BtlSetupGetMode();
  gTime.mode = gScore.mode = mode;
  PanelCreate(gTime, gHudWorld);
  if (BtlHudHasGauge(BtlSetupGetChara(BtlGetOwnSlot()), BtlSetupGetGameType())) {
    // The state outlives the panel, so it is reset here; otherwise a flash cut off by the end of
    // one battle would go on in the next.
    gGaugeState = BtlGaugeState{0, 0, 0.2f, 0, 0, 0};
    PanelCreate(gGauge, gHudWorld);
  }
  if (BtlHudHasScore(mode)) PanelCreate(gScore, gHudWorld);
}

void BtlHudDraw() {
  DrawTimePanel();
  DrawGaugePanel();
  DrawScorePanel();
}

// Draws on the caller's layer and does not clear it, so the caller has to. The picture comes from
// the time panel, which gets it in BtlHudCreate.
void BtlHudDrawBanners(v2dBase* layer, const BtlBanners& banners) {
  if (!layer) return;
  // At -190 the banner's right edge is at 0, so from there on leftwards nothing of it would be
  // visible.
  if (banners.hurry && banners.hurryX > -kHurryBanner.w)
    Sprite(layer, gTime.texture, {float(banners.hurryX), kHurryY, kHurryBanner.w, kHurryBanner.h}, kHurryBanner, kWhite);
  if (banners.timeUp)
    Sprite(layer, gTime.texture, {kTimeUpX, float(banners.timeUpY), kTimeUpBanner.w, kTimeUpBanner.h}, kTimeUpBanner,
           kWhite);
}

void BtlHudRelease() {
  if (!gHudWorld) return;
  PanelDestroy(gTime, gHudWorld);
  PanelDestroy(gGauge, gHudWorld);
  PanelDestroy(gScore, gHudWorld);
  // After this BtlHudInit does nothing until BtlHudCreate has set the world again.
  gHudWorld = nullptr;
}
