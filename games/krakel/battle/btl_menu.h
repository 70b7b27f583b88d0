// The battle's 2D overlay: the menu that pauses or closes a battle, and the status panels drawn
// every frame (time left, score). Everything is cut from three battle pictures and queued on 2D
// frames added to the battle world.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/kit/vmenu.h"

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

// Menu kinds.
constexpr int kBtlMenuPause = 0;
constexpr int kBtlMenuCleared = 1;
constexpr int kBtlMenuLost = 2;
constexpr int kBtlMenuChallenge = 3;

constexpr int kBtlMenuFadeFrames = 5;

// Items of the pause menu.
constexpr int kPauseResume = 0;
constexpr int kPauseRetry = 1;
constexpr int kPauseGiveUp = 2;

class btl_menu : public vlib::vmenu3d {
 public:
  explicit btl_menu(vlib::graphics::v3dWorld* world);
  ~btl_menu() override;
  // Opens the menu of a kind with its items, their links and the cursor on the first.
  void Open(int kind);
  // 1 while the menu runs, 0 on the frame its fade-out ends.
  int Update() override;
  int Draw() override;
  void Close();

  vlib::graphics::v3dWorld* world;
  vlib::graphics::v2dBase* layer = nullptr;
  int picMenu01, picMenu02, picMenuP08;  // texture indices
  int phase = 0;                          // 0 fading in, 1 taking input, 2 fading out
  int count = 0;                          // frames
  float alphaStep = 0.2f;
  int kind = 0;

 private:
  float Alpha() const;
  void DrawKind(const float* colour);
  void DrawChallengePanel(const float* colour);
};

// The picture regions the overlay cuts, for the writer of its pictures: sheet 1 "bt_menu01",
// 2 "bt_menu02", 3 "menu_p08"; the digits and the colon lie at their fixed cells of sheet 1.
constexpr int kRegionFrame = 0;
constexpr int kRegionHighlight = 1;
constexpr int kRegionLabel = 2;
constexpr int kRegionDimmed = 3;
struct BtlMenuRegion {
  int sheet;
  float x, y, w, h;  // texels
  const char* name;  // the label's text
  int kind;
};
std::vector<BtlMenuRegion> BtlMenuRegions();

// The status display's digits on "bt_menu01": 18 x 22 cells 19 pixels apart from (1, 143), the
// colon's 12 x 22 cell at (191, 143). Every digit is drawn in one style, light segments of a
// seven-segment figure on the panels' dark ground, so that a number reads at a glance (and a
// screenshot can be read back by the same segments).
struct BtlDigitSegment {
  int x, y, w, h;  // texels within the cell
};
constexpr BtlDigitSegment kBtlDigitSegments[7] = {
    {4, 2, 10, 3},   // top
    {12, 3, 3, 8},   // upper right
    {12, 11, 3, 8},  // lower right
    {4, 17, 10, 3},  // bottom
    {3, 11, 3, 8},   // lower left
    {3, 3, 3, 8},    // upper left
    {4, 10, 10, 3},  // middle
};
// The segments each digit lights, bit n for segment n.
constexpr unsigned char kBtlDigitMasks[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
constexpr int kBtlDigitCellX = 1, kBtlDigitCellY = 143, kBtlDigitCellW = 18, kBtlDigitCellH = 22, kBtlDigitPitch = 19;
constexpr int kBtlColonCellX = 191, kBtlColonCellW = 12;
// The gauge's stock of super bombs 0..3 on "menu_p08": 24 x 26 pieces side by side from (40, 140),
// each with its count in the digits' style.
constexpr int kBtlGaugeStockX = 40, kBtlGaugeStockY = 140, kBtlGaugeStockW = 24, kBtlGaugeStockH = 26;

// Items of a menu kind (kind 3 has none: a decision or a cancel closes it).
int BtlMenuItemCount(int kind);

// The digits of the time left: minutes tens and units, seconds tens and units.
void BtlTimeDigits(std::uint32_t left, int out[4]);  // left: sixtieths of a second
// Six digits with leading zeros.
void BtlScoreDigits(std::int32_t score, int out[6]);
// The time panel's shift in network versus (pixels).
constexpr float kBtlTimePanelVersusShift = -100.0f;

// The status panels of a battle: created with the battle's menu (which owns the pictures), given
// their 2D frames at the battle's start, drawn every frame, released at its end. Neither animates.
void BtlHudCreate(const btl_menu* menu);
void BtlHudInit();
void BtlHudDraw();
void BtlHudRelease();
// The super-bomb gauge of the custom heroes: a flash when the gauge has just given a new stock,
// then the stock zooms in and the icon pulses.
struct BtlGaugeState {
  int trigger;      // 1: a new stock was given (set by the bombs)
  int flashCount;   // frames
  float flashAlpha;
  int pulsePhase;   // 0 none, 1 stock zoom, 2 icon pulse
  int pulseStep;
  int pulseCount;   // frames
};
void BtlGaugeStep(BtlGaugeState& gauge);
// Whether the gauge is shown: the local player a custom hero outside the introductory battles.
bool BtlHudHasGauge(int chara, int gameType);
// The running battle's gauge (null while it has none), for the bombs to trigger.
BtlGaugeState* BtlHudGauge();
// One frame of the animated panels.
void BtlHudUpdate();

struct BtlBanners;
// The network versus banners on a layer: hurry-up running across, time-up settling.
void BtlHudDrawBanners(vlib::graphics::v2dBase* layer, const BtlBanners& banners);
// Whether the score panel is shown: single and challenge battles.
bool BtlHudHasScore(int mode);
