// The OPTION screen's steps and drawing, and the volumes it sets applied to the engine.
#include "games/dicer/modes/option_mode.h"

#include <algorithm>
#include <cstring>

#include "engine/kit/kitsheet.h"
#include "engine/movie/vlibmpeg.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/menu_keys.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/se.h"
#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/font.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/screens/windows.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"

// Runs a two-page settings screen: page 0 sets two volumes and leads to page 1, which saves,
// loads, deletes and flips the auto save flag. Each frame the step function moves at most one of
// two frame counters and, once the rows have slid in, hands the pads to the page's handler; the
// drawing turns the same counters into slide offsets. Page, cursors and edit state are shared
// through optionState, while settings go straight into optionRecord, so leaving an edit never
// undoes it. The mode init has to run first, since it resets that state and registers the other
// hooks.
OptionState optionState;

namespace {

constexpr int kOpenFrames = 30;
// A closing page counts down from here. At 29 even row 3 is past the slide table (29 - 15 = 14),
// so the panel starts from its settled place.
constexpr int kChangeFrames = 29;
constexpr int kVolumeStep = 10, kVolumeMax = 100, kEngineVolumeMax = 127;
constexpr int kRows[2] = {2, 4};  // rows before EXIT
enum { kRowStick = 0, kRowSound = 1 };
enum { kRowSave = 0, kRowLoad = 1, kRowAutoSave = 2, kRowDelete = 3 };
enum { kSoundSe = 0, kSoundBgm = 1 };
constexpr int kSlideSteps = 14;
constexpr float kSlide[kSlideSteps] = {507, 482, 432, 382, 332, 282, 232, 182, 132, 82, 32, 7, 1, 0};
constexpr float kRowY[2][4] = {{48, 80}, {48, 80, 112, 144}};
// The SOUND frame spans y 80 to 156 because both gauges, at 120 and 140, are drawn inside it.
constexpr float kRowHeight[2][4] = {{28, 76}, {28, 28, 28, 28}};
const char* const kRowNames[2][4] = {{"<MEMORY STICK>", "SOUND"}, {"SAVE", "LOAD", "AUTO SAVE", "DELETE"}};
// The lower line's description of each row, EXIT last.
const char* const kHelp[2][5] = {
    {"\x81w\x83\x81\x83\x82\x83\x8a\x81[\x83X\x83" "e\x83" "B\x83" "b\x83N\x81x\x82\xf0\x91\x80\x8d\xec\x82\xb5\x82\xdc\x82\xb7\x81" "B",
     "\x82r\x82" "d\x82\xc6\x82" "a\x82" "f\x82l\x82\xcc\x89\xb9\x97\xca\x82\xf0\x90\xdd\x92\xe8\x82\xb5\x82\xdc\x82\xb7\x81" "B",
     "\x83\x81\x83" "C\x83\x93\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B"},
    {"\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xf0\x81w\x83\x81\x83\x82\x83\x8a\x81[\x83X\x83" "e\x83" "B\x83" "b\x83N\x81x\x82\xc9\x83Z\x81[\x83u\x82\xb5\x82\xdc\x82\xb7\x81" "B",
     "\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xf0\x81w\x83\x81\x83\x82\x83\x8a\x81[\x83X\x83" "e\x83" "B\x83" "b\x83N\x81x\x82\xa9\x82\xe7\x83\x8d\x81[\x83h\x82\xb5\x82\xdc\x82\xb7\x81" "B",
     "\x83I\x81[\x83g\x83Z\x81[\x83u\x82\xb7\x82\xe9\x82\xa9\x82\xf0\x90\xdd\x92\xe8\x82\xb5\x82\xdc\x82\xb7\x81" "B",
     "\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xf0\x8d\xed\x8f\x9c\x82\xb5\x82\xdc\x82\xb7\x81" "B\x83" "f\x81[\x83^\x82\xf0\x83Z\x81[\x83u\x82\xb7\x82\xe9\x82\xc9\x82\xcd\x82S\x82S\x82W\x82j\x82" "a\x88\xc8\x8f\xe3\x82\xcc\x8b\xf3\x82\xab\x97" "e\x97\xca\x82\xaa\x95K\x97v\x82\xc5\x82\xb7\x81" "B",
     "\x83I\x83v\x83V\x83\x87\x83\x93\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B"}};

OptionState& S() { return optionState; }
int& Cursor() { return S().cursor[S().page]; }
// EXIT comes after the page's rows, so its index equals their count: 2 on page 0, 4 on page 1.
int ExitRow() { return kRows[S().page]; }

void ShowHelp() { MessageSet("", kHelp[S().page][Cursor()]); }

// Only starts the closing slide; the old page stays current until the countdown in
// OptionRunSubMenu ends. Zeroing openFrames shuts out input meanwhile and lets the new page slide
// in from the start.
void PageChange(int page, int cursor) {
  S().changeFrames = kChangeFrames;
  S().targetPage = page;
  S().targetCursor = cursor;
  S().openFrames = 0;
  S().editing = 0;
}

void BackToMainMenu() {
  sePlay(1);
  nextModeKind = kModeMenu;
  MODEchange();
}

void Move(int step) {
  S().editing = 0;
  // Adding the entry count keeps the sum from going negative: up from row 0 on page 0 gives (0 - 1
  // + 3) % 3 = 2, which is EXIT.
  Cursor() = (Cursor() + step + ExitRow() + 1) % (ExitRow() + 1);
  sePlay(3);
  ShowHelp();
}

// A repeat of RIGHT (up) or LEFT (down) on the volume being edited; a step past a limit is
// clamped without a cue, and the volume is applied on every repeat.
void StepVolume(int key) {
  // A reference into the record, so each step is stored at once. From 95, a step up wants 105 and
  // stores 100.
  std::int32_t& v = S().soundCursor == kSoundSe ? optionRecord.seVolume : optionRecord.bgmVolume;
  const int wanted = v + (key == kMenuKeyUp ? kVolumeStep : -kVolumeStep);
  v = std::clamp(wanted, 0, kVolumeMax);
  if (v == wanted) sePlay(4);
  S().soundCursor == kSoundSe ? SeVolumeApply() : BgmVolumeApply();
}

void PageZero(std::uint32_t pressed, int key) {
  const bool sound = S().editing != 0;
  if (pressed & kPadUp) {
    // While editing, up and down first move between SE and BGM; up from SE or down from BGM falls
    // to Move, which ends the edit and leaves the row.
    if (sound && S().soundCursor == kSoundBgm) S().soundCursor = kSoundSe, sePlay(3);
    else Move(-1);
  } else if (pressed & kPadDown) {
    if (sound && S().soundCursor == kSoundSe) S().soundCursor = kSoundBgm, sePlay(3);
    else Move(1);
  } else if (sound) {
    if (pressed & (kPadCircle | kPadCross)) S().editing = 0, sePlay(1);
    else if (key != kMenuKeyNone) StepVolume(key);
  } else if (pressed & kPadCircle) {
    if (Cursor() == kRowStick) sePlay(0), PageChange(1, 0);
    else if (Cursor() == kRowSound) sePlay(0), S().editing = 1, S().soundCursor = kSoundSe;
    else BackToMainMenu();
  } else if (pressed & kPadCross) {
    BackToMainMenu();
  }
}

void ApplyVolumes() {
  SeVolumeApply();
  BgmVolumeApply();
}

void PageOneChoice() {
  switch (Cursor()) {
    case kRowSave: sePlay(0); DicerStartSave(dicerWorld, 0, kSaveSave); break;
    // The volumes are applied again after the load call, so the engine follows what the record
    // holds by then.
    case kRowLoad: sePlay(0); DicerLoad(dicerWorld, 0, kSaveLoad); ApplyVolumes(); break;
    case kRowAutoSave: sePlay(0); S().editing = 1; break;
    case kRowDelete: sePlay(0); DicerDelete(dicerWorld); break;
    default: sePlay(1); PageChange(0, 0); break;
  }
}

void PageOne(std::uint32_t pressed) {
  // Move clears editing, so the block below is skipped on that frame, and a circle pressed
  // together with up or down acts on the newly chosen row.
  if (pressed & (kPadUp | kPadDown)) Move((pressed & kPadUp) ? -1 : 1);
  if (S().editing != 0 && Cursor() == kRowAutoSave) {
    if (pressed & (kPadCircle | kPadCross)) S().editing = 0, sePlay(1);
    else if (pressed & (kPadLeft | kPadRight)) optionRecord.flags ^= kOptionAutoSave, sePlay(4);
    // Returns even without a press, so the circle that ends the edit can't reach PageOneChoice and
    // start it again.
    return;
  }
  if (pressed & kPadCircle) PageOneChoice();
  else if (pressed & kPadCross) sePlay(1), PageChange(0, 0);
}

void DrawRows(const float o[4]) {
  const int page = S().page;
  for (int i = 0; i < kRows[page]; ++i) {
    const bool current = Cursor() == i;
    const float x = o[i] - (current ? 16 : 0), y = kRowY[page][i];
    DrawWindowFrame(RectF{42 + x, y, 400, kRowHeight[page][i]}, ColorF{0.8125f, 0.8125f, 0.8125f, 1}, 8);
    const float w = std::strlen(kRowNames[page][i]) >= 17 ? 15 : 17;
    MenuText(kRowNames[page][i], 51 + x, y + 8, w, 12, MenuChoiceColour(current, 7), 2);
  }
}

void DrawGauge(const char* label, int volume, bool edited, float x, float y) {
  MenuText(label, 168 + x, y - 6, 16, 12, MenuChoiceColour(edited, 7), 2);
  const int filled = volume / kVolumeStep;  // the gauge holds ten marks whatever a stored volume says
  for (int k = 0; k < kVolumeMax / kVolumeStep; ++k) {
    const float mx = 232 + x + 18.0f * float(k);
    DrawMark(k < filled ? 0 : 5, 0, edited && k < filled, mx, y, 16);
    DrawMark(7, 1, false, mx, y, 16);
  }
}

void DrawSound(float o1) {
  // The same 16 shift as in DrawRows, which keeps the gauges inside the frame when the row is
  // current.
  const float x = o1 - (Cursor() == kRowSound ? 16 : 0);
  const bool editing = S().editing != 0;
  DrawGauge("SE", optionRecord.seVolume, editing && S().soundCursor == kSoundSe, x, 120);
  DrawGauge("BGM", optionRecord.bgmVolume, editing && S().soundCursor == kSoundBgm, x, 140);
}

void DrawAutoSave(float o2) {
  const float x = o2 - (Cursor() == kRowAutoSave ? 16 : 0);
  const bool on = (optionRecord.flags & kOptionAutoSave) != 0;
  const bool editing = S().editing != 0 && Cursor() == kRowAutoSave;
  // Moves the highlight from ON to OFF, 78 to the right. The black frame is 2 larger on each side
  // than the grey one over it and so shows as a border.
  const float b = on ? 0 : 78;
  DrawWindowFrame(RectF{274 + b + x, 116, 60, 18}, ColorF{0, 0, 0, 1}, 4);
  DrawWindowFrame(RectF{276 + b + x, 118, 56, 14}, ColorF{0.8125f, 0.8125f, 0.8125f, 1}, 4);
  MenuText("ON", 288 + x, 120, 16, 10, MenuChoiceColour(editing && on, 7), 2);
  MenuText("OFF", 358 + x, 120, 16, 10, MenuChoiceColour(editing && !on, 7), 2);
}

void DrawPanel(int v) {
  float o[4];
  OptionSlideOffsets(v, o);
  for (int i = 0; i < kRows[S().page]; ++i)
    if (v == 5 * (i + 1)) sePlay(70);
  const ColorF white{1, 1, 1, 1};
  if (S().page == 0) MenuText("OPTION", 303, 7 - o[3], 28, 15, white, 3);
  else MenuText("<MEMORY STICK>", 16, 22 - o[3], 21, 13, white, 1);
  // The fourth offset also carries the title down from above, EXIT up from below and the mark cell
  // in from the right, on both pages.
  MenuText("EXIT", 51, 227 + o[3], 14, 10, MenuChoiceColour(Cursor() == ExitRow(), 5), 2);
  DrawMarkCell(400 + o[3], 192, 56);
  DrawRows(o);
  if (S().page == 0) DrawSound(o[1]);
  else DrawAutoSave(o[2]);
}

// A volume of the record as the engine takes it: a stored value outside 0 to 100 is clamped.
int EngineVolume(int volume) { return std::clamp(volume, 0, kVolumeMax) * kEngineVolumeMax / kVolumeMax; }

}  // namespace

ColorF MenuChoiceColour(bool current, int otherPreset) {
  ColorF c;
  if (current) ColorSetPreset(c, 0, true, 1, 1);
  else ColorSetPreset(c, otherPreset, false, 0.875f, 1);
  return c;
}

void MenuText(const char* text, float x, float y, float w, float h, const ColorF& c, float spacing) {
  DrawFontString(RectF{x, y, w, h}, c, text, true, spacing);
}

void SeVolumeApply() {
  const int v = EngineVolume(optionRecord.seVolume);
  vlibSoundSetSeVolume(v);
  platform::logf("dicer: se volume %d", v);
}

void BgmVolumeApply() {
  const int v = EngineVolume(optionRecord.bgmVolume);
  vlibSoundSetBgmVolume(v);
  vlibMpegSetVolume(v);
  platform::logf("dicer: bgm volume %d", v);
}

// Each row trails the one above by five frames. At v = 12, row 0 is at 1, row 1 at 182 (index 7),
// row 2 at 432 (index 2), and row 3 still waits at 507.
float OptionSlideOffset(int v, int row) {
  const int k = v - 5 * row;
  return k < 0 ? kSlide[0] : k < kSlideSteps ? kSlide[k] : 0.0f;
}

void OptionSlideOffsets(int v, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = OptionSlideOffset(v, i);
}

void OptionInitMode() {
  ModeRecord& r = modeRecords[kModeOption];
  ModeRecordFill(&r, 7, 7, 1, 10, 0);
  r.cameraPreset = 0;
  r.subMenuInit = OptionInitSubMenu;
  r.subMenu = OptionRunSubMenu;
  r.overlay = OptionAddPrintMenu;
  r.exit = OptionExit;
  optionState = OptionState{};
  MessageInit("", kHelp[0][0]);
  sceneMask = 0;
}

// Leaves page and editing as OptionInitMode set them; ShowHelp already reads the page here.
void OptionInitSubMenu() {
  sceneMask = 0;
  S().cursor[0] = 0;
  ShowHelp();
  S().openFrames = 0;
  S().changeFrames = 0;
  bgmPlay(5);
}

void OptionRunSubMenu() {
  if (S().changeFrames > 0) {
    if (--S().changeFrames == 0) {
      // The page must be set before the cursor, because Cursor() picks its slot by the current
      // page.
      S().page = S().targetPage;
      Cursor() = S().targetCursor;
      ShowHelp();
    }
  } else if (S().openFrames < kOpenFrames) {
    ++S().openFrames;
  }
  // Keys open at frame 20 on page 0 and 30 on page 1, when the last row has stopped. openFrames
  // stops at 30, so a fifth row (a limit of 34) would lock input out unless kOpenFrames grows too.
  if (S().openFrames <= 5 * kRows[S().page] + 9) return;
  const int key = MenuKeyRepeatH();
  const std::uint32_t pressed = playerPads[0].pressed;
  if (S().page == 0) PageZero(pressed, key);
  else PageOne(pressed);
}

void OptionAddPrintMenu(vlib::graphics::v2dBase*) {
  if (!GameStateIsActive()) return;
  // A closing page replays the slide backwards, since changeFrames falls where openFrames rises.
  const int v = S().changeFrames > 0 ? S().changeFrames : S().openFrames;
  // Below 3 no panel is drawn, which hides the page swap at 0; the message lines still run.
  if (v >= 3) DrawPanel(v);
  MessageUpdate();
  MessageDraw();
}

void OptionExit() {
  bgmStop();
  // Tests the flag as it stands on leaving, so switching auto save on during this visit already
  // saves, and switching it off already prevents it.
  if (optionRecord.flags & kOptionAutoSave) DicerStartSave(dicerWorld, 0, kSaveAutoSave);
}
