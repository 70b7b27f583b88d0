// The logo picture and the title select: the START screen, its fade to the list, the main and
// multi lists with their help line, and the slide back out to the START screen.
#include "games/dicer/modes/title_mode.h"

#include <cmath>

#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/menu_keys.h"
#include "games/dicer/app/se.h"
#include "games/dicer/net/link.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/screens/font.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/screens/windows.h"
#include "platform/kernel/log.h"

// Runs the logo picture and the title screen as two menu modes, each hooked into its mode record
// with an init, a per-frame step and an overlay that draws. The title is a small state machine in
// selectState: 1 is the START screen, 2 its fade, 0 the list, 3 the list sliding out, which ends
// in state 1 again. The step function moves the state and the frame counters, and the overlay
// derives positions and alphas from them. Choosing an entry either switches between the main and
// multi lists in place or requests another mode.
SelectState selectState;
int logoFrames = 0;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kLogoFadeFrames = 15, kLogoHoldEnd = 104, kLogoFrames = 120;
constexpr int kInputLockFrames = 15;
constexpr int kPreDelayFrames = 60;
constexpr int kStartAcceptFrame = 60;  // timeline frame from which START is taken
constexpr int kTimelineEnd = 90;
constexpr int kFadeFrames = 8;
constexpr int kSlideOutFrames = 33;
constexpr int kHelpFirstFrame = 34;  // list frames before the help line shows (the list has settled)
constexpr int kMainEntries = 5;
// These values also tell apart which cursor is live: cursor for the main list, subCursor for the
// multi list.
enum { kMainList = 0, kMultiList = 2 };
enum { kSingle = 0, kMulti = 1, kSite = 2, kExtra = 3, kBack = 4 };
enum { kHost = 0, kSearch = 1, kMultiBack = 3 };
// Title sheet cells: the logo, two banners, and three words of ten frames each.
constexpr int kCellLogo = 0, kCellBanner1 = 1, kCellBanner2 = 2, kCellWords = 3, kWordFrames = 10;
constexpr int kWordFlipFrames = 15;
constexpr float kWordY = 219, kWordHeight = 19;  // pixels
constexpr float kWordX[3] = {153, 209, 265}, kWordWidth[3] = {56, 56, 63};
// Counts within the 115-frame flip cycle; the end is exclusive. The starts lie 6 frames apart, so
// the flips run from left to right and overlap.
constexpr int kWordFlipStart[3] = {90, 96, 102}, kWordFlipEnd[3] = {105, 111, 114};
constexpr int kWordCycle = 42, kWordStill = 16, kFlipCycle = 115;

const char* const kMainLabels[4] = {"SINGLE MODE", "MULTI MODE", "OFFICIAL SITE", "EXTRA"};
const char* const kMultiLabels[4] = {"HOST", "SEARCH", "", ""};
const char* const kMainHelp[kMainEntries] = {
    "\x88\xea\x90l\x82\xc5\x83Q\x81[\x83\x80\x82\xb5\x82\xdc\x82\xb7\x81" "B",
    "\x92\xca\x90M\x82\xc5\x83Q\x81[\x83\x80\x82\xb5\x82\xdc\x82\xb7\x81" "B",
    "\x82n\x82" "e\x82" "e\x82h\x82" "b\x82h\x82`\x82k\x81@\x82r\x82h\x82s\x82" "d\x82\xf0\x89{\x97\x97\x82\xb5\x82\xdc\x82\xb7\x81" "B",
    "\x82" "d\x82w\x82s\x82q\x82`\x82\xc9\x90i\x82\xdd\x82\xdc\x82\xb7\x81" "B",
    "\x82r\x82s\x82`\x82q\x82s\x89\xe6\x96\xca\x82\xc9\x96\xdf\x82\xe8\x82\xdc\x82\xb7\x81" "B",
};
const char* const kMultiHelp[4] = {
    "\x92\xca\x90M\x82\xc5\x82g\x82n\x82r\x82s\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb7\x81" "B",
    "\x92\xca\x90M\x82\xc5\x82g\x82n\x82r\x82s\x82\xf0\x92T\x82\xb5\x82\xdc\x82\xb7\x81" "B",
    nullptr,
    "\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83\x81\x83" "C\x83\x93\x89\xe6\x96\xca\x82\xc9\x96\xdf\x82\xe8\x82\xdc\x82\xb7\x81" "B",
};

void ChangeTo(int kind) {
  nextModeKind = kind;
  MODEchange();
}

void StopMusic() { bgmStop(); }

// Both modes share this record setup, including the exit hook that stops the music on leaving. The
// caller then adds its own init, step and overlay.
ModeRecord& FillMenuRecord(int kind) {
  ModeRecord& r = modeRecords[kind];
  ModeRecordFill(&r, 7, 7, 1, 1, 0);
  r.cameraPreset = 0;
  r.exit = StopMusic;
  return r;
}

vlibPictureSheet* TitleSheet() { return modeRecord != nullptr ? modeRecord->sheetA : nullptr; }

void Cell(int cell, float x, float y, float w, float h, float alpha) {
  const float white[4] = {1, 1, 1, alpha};
  if (TitleSheet() != nullptr) vlibPictureSheet::DrawCellSized(TitleSheet(), cell, white, 0, x, y, w, h);
}

// A fade-in over ten frames from `from`, scaled by m.
float Ramp(int t, int from, float m) { return t - from < 10 ? m * float(t - from) / 10.0f : m; }

// Used when the list has slid out. The pre-delay starts already full, so the timeline runs at
// once, whereas SEinitSubMenu starts it at 0 and makes the screen wait 60 frames first.
void StartScreenStart() {
  selectState.state = 1;
  selectState.preDelay = kPreDelayFrames;
  selectState.timeline = 0;
  selectState.cycle = 0;
}

void SlideOut() {
  selectState.state = 3;
  // 33 is one below kHelpFirstFrame, so the help line disappears on the first frame of the slide.
  // The counter then runs down to 0 and plays the entrance backwards.
  selectState.menuFrames = kSlideOutFrames;
}

void StartScreenStep(std::uint32_t pressed) {
  SelectState& s = selectState;
  if (s.timeline >= kStartAcceptFrame && (pressed & kPadStart) && s.inputLock == 0) {
    sePlay(0);
    s.state = 2;
    s.cursor = 0;
    s.fade = kFadeFrames;
    s.subMenu = kMainList;
    // Must follow the cursor and subMenu resets, because the help line is chosen from them.
    SEsetHelp();
    trialArchiveSplit = 1;
    platform::logf("TRIAL ARC \xe5\x88\x86\xe5\x89\xb2\xe3\x83\xad\xe3\x83\xbc\xe3\x83\x89\xe3\x83\xa2\xe3\x83\xbc\xe3\x83\x89");
  }
  // Three counters run one after another: the pre-delay to 60, the timeline to 90, then the
  // endless cycle that animates the words. In state 2 none of them advances, so the picture stands
  // still while it fades.
  if (s.preDelay < kPreDelayFrames) ++s.preDelay;
  else if (s.timeline < kTimelineEnd) ++s.timeline;
  else ++s.cycle;
}

void Move(int key) {
  SelectState& s = selectState;
  if (s.subMenu == kMultiList) {
    // Row 2 of the multi list is blank, so the tables step over it: down from SEARCH goes to EXIT
    // at 3, and up from EXIT goes back to SEARCH.
    static const int kUp[4] = {kMultiBack, kHost, 0, kSearch}, kDown[4] = {kSearch, kMultiBack, 0, kHost};
    s.subCursor = (key == kMenuKeyUp ? kUp : kDown)[s.subCursor];
  } else {
    // Adding 4 modulo 5 steps up without going negative: from 0 it gives 4, the EXIT row.
    s.cursor = (s.cursor + (key == kMenuKeyUp ? kMainEntries - 1 : 1)) % kMainEntries;
  }
  sePlay(3);
  SEsetHelp();
}

// The link's roles start from a fresh link and carry this console's name as player 0.
void JoinLink(int role, int next) {
  netRole = role;
  endTuusin();
  SjisCopy(versusRoom.names[0], kRoomNameBytes, nickname);
  platform::logf("SErunSubMenu set username=%s", versusRoom.names[0]);
  ChangeTo(next);
}

void ConfirmMulti() {
  switch (selectState.subCursor) {
    case kHost: JoinLink(kNetHost, kModeMenu); break;
    case kSearch: JoinLink(kNetClient, kModeSearch); break;
    // The main cursor was not touched while the multi list was open, so the player lands on MULTI
    // MODE again.
    default: selectState.subMenu = kMainList; SEsetHelp(); break;
  }
}

void ConfirmMain() {
  switch (selectState.cursor) {
    // Sets the role explicitly, so one left by an earlier HOST or SEARCH does not carry over into
    // single play.
    case kSingle: netRole = kNetAlone; ChangeTo(kModeMenu); break;
    case kMulti:
      selectState.subMenu = kMultiList;
      selectState.subCursor = kHost;
      SEsetHelp();
      break;
    case kSite: ChangeTo(kModeSite); break;
    case kExtra: ChangeTo(kModeExit); break;
    default: SlideOut(); break;
  }
}

// Cursor movement takes precedence: a button pressed on a frame where up or down fires is ignored.
// The input lock holds back only CIRCLE and CROSS, not the cursor.
void ListStep(std::uint32_t pressed) {
  SelectState& s = selectState;
  ++s.menuFrames;
  const int key = MenuKeyRepeatV();
  if (key == kMenuKeyUp || key == kMenuKeyDown) {
    Move(key);
  } else if ((pressed & kPadCircle) && s.inputLock == 0) {
    sePlay(0);
    s.subMenu == kMultiList ? ConfirmMulti() : ConfirmMain();
  } else if ((pressed & kPadCross) && s.inputLock == 0) {
    sePlay(1);
    if (s.subMenu == kMultiList) {
      s.subMenu = kMainList;
      SEsetHelp();
    } else {
      SlideOut();
    }
  }
}

void DrawWords(float m) {
  const int t = selectState.timeline, cycle = selectState.cycle;
  const float alpha = Ramp(t, kStartAcceptFrame, m);
  const int f = TitleWordFrame(cycle);
  for (int w = 0; w < 3; ++w) {
    // The flip applies only once the timeline is full; the cycle counter stays at 0 until then.
    // The shrunken word is centred on its row by half the missing height.
    const float h = t >= kTimelineEnd ? TitleWordHeight(w, cycle) : kWordHeight;
    Cell(kCellWords + kWordFrames * w + f, kWordX[w], kWordY + (kWordHeight - h) / 2, kWordWidth[w], h, alpha);
  }
}

void DrawStartScreen() {
  const float m = selectState.state == 1 ? 1.0f : float(selectState.fade) / kFadeFrames;
  const int t = selectState.timeline;
  // The logo ignores the fade and is drawn at the same place by DrawList, so it stands still while
  // the rest gives way to the list.
  Cell(kCellLogo, 144, 16, 191, 177, 1.0f);
  if (t >= 30) Cell(kCellBanner1, 89, 164, 313, 47, Ramp(t, 30, m));
  Cell(kCellBanner2, 12, 244, 453, 24, Ramp(t, 0, m));
  if (t >= kStartAcceptFrame) DrawWords(m);
}

bool BoxUnderCursor(int box) {
  const SelectState& s = selectState;
  // EXIT is drawn as text below the boxes, not as a box. The multi list's EXIT has the number 3,
  // so without the box < 2 test the blank fourth box would light up; the main list's EXIT is 4 and
  // matches no box.
  return s.subMenu == kMultiList ? s.subCursor == box && box < 2 : s.cursor == box;
}

void DrawBox(int box, float offset) {
  const SelectState& s = selectState;
  const bool multi = s.subMenu == kMultiList;
  const bool current = BoxUnderCursor(box);
  const float y = 39.0f * float(box);
  // One sound per box, at frames 10, 15, 20 and 25. The slide-out counts down through the same
  // frames and plays them again.
  if (s.menuFrames == 10 + 5 * box) sePlay(70);
  const float grey = multi && box >= 2 ? 0.3125f : current ? 0.9375f : 0.625f;
  DrawWindowFrame(RectF{78, 60 + y + offset, 324, 35}, ColorF{grey, grey, grey, 1}, 4);
  ColorF c{0, 0, 0, 1};
  if (current) ColorSetPreset(c, 0, true, 1, 1);
  DrawFontStringCentered(RectF{0, 70 + y + offset, 26, 17}, c, (multi ? kMultiLabels : kMainLabels)[box], current, 2);
}

void DrawList() {
  const SelectState& s = selectState;
  float o[5];
  // Offset 0 moves the window and offsets 1 to 4 the boxes. The caption borrows offset 3 with its
  // sign turned, so it moves against the boxes, and EXIT travels with the last box.
  MenuSlideOffsets(5, s.menuFrames, o);
  Cell(kCellLogo, 144, 16, 191, 177, 1.0f);
  DrawCaption("SELECT", 304, -o[3]);
  DrawWindowFrame(RectF{70, 52 + o[0], 340, 168}, ColorF{0.8125f, 0.8125f, 0.8125f, 1}, 4);
  DrawWindowFrame(RectF{74, 56 + o[0], 332, 160}, ColorF{0, 0, 0, 1}, 4);
  for (int box = 0; box < 4; ++box) DrawBox(box, o[box + 1]);
  const bool current = s.subMenu == kMultiList ? s.subCursor == kMultiBack : s.cursor == kBack;
  ColorF c{1, 1, 1, 1};
  if (current) ColorSetPreset(c, 0, true, 1, 1);
  DrawFontStringCentered(RectF{0, 228 + o[4], 17, 12}, c, "EXIT", current, 2);
  if (s.menuFrames >= kHelpFirstFrame) {
    MessageUpdate();
    MessageDraw();
  }
}

}  // namespace

int TitleWordFrame(int cycle) {
  const int q = cycle % kWordCycle;
  // Frame 0 stands for 16 counts, then frames 1 to 9 follow. Count 16 gives 1 / 3 + 1 = 1, count
  // 18 gives 2 and count 41 gives 26 / 3 + 1 = 9, the last of the word's ten cells.
  return q < kWordStill ? 0 : (q - (kWordStill - 1)) / 3 + 1;
}

float TitleWordHeight(int word, int cycle) {
  const int r = cycle % kFlipCycle;
  if (word < 0 || word > 2 || r < kWordFlipStart[word] || r >= kWordFlipEnd[word]) return kWordHeight;
  const float k = float(r - kWordFlipStart[word]);
  // A full cosine period over 15 frames makes the word look as if it turned about its horizontal
  // axis. Word 0 has its full 19 pixels at count 90 and about 0.2 at count 97, then grows again.
  return kWordHeight * (1.0f + std::cos(2.0f * kPi * k / kWordFlipFrames)) / 2.0f;
}

void SEresetSubMenu() {
  selectState.state = 1;
  selectState.cursor = 0;
  selectState.subMenu = kMainList;
}

void SEinitMode() {
  ModeRecord& r = FillMenuRecord(kModeTitle);
  r.subMenuInit = SEinitSubMenu;
  r.subMenu = SErunSubMenu;
  r.overlay = SEdraw;
  bgmPlay(0);
  selectState.inputLock = kInputLockFrames;
  MessageInit("", kMainHelp[0]);
  // A start that returns from elsewhere in the collection opens on the list.
  if (titleStepWord == 0) selectState.state = 0;
  // On the START screen the lists go back to their first row. Opening on the list restarts only
  // its slide-in and keeps cursor and subMenu, so the player finds the row last used.
  if (selectState.state != 0) {
    selectState.cursor = 0;
    selectState.subMenu = kMainList;
  } else {
    selectState.menuFrames = 0;
  }
}

void SEinitSubMenu() {
  // SEinitMode loaded the first main entry's help; this replaces it with the line for the row the
  // kept cursor is on.
  if (selectState.state == 0) return SEsetHelp();
  selectState.preDelay = 0;
  selectState.timeline = 0;
  selectState.cycle = 0;
}

void SEsetHelp() {
  const bool multi = selectState.subMenu == kMultiList;
  const int at = multi ? selectState.subCursor : selectState.cursor;
  const char* help = nullptr;
  if (at >= 0 && at < (multi ? 4 : kMainEntries)) help = (multi ? kMultiHelp : kMainHelp)[at];
  // A row without help, such as the multi list's blank one, leaves the previous message in place.
  if (help != nullptr) MessageSet("", help);
}

void SErunSubMenu() {
  SelectState& s = selectState;
  const std::uint32_t pressed = playerPads[0].pressed;
  if (s.inputLock > 0) --s.inputLock;
  switch (s.state) {
    case 3:
      if (--s.menuFrames <= 0) StartScreenStart();
      break;
    case 2:
      // Resetting menuFrames makes the list slide in from its first frame.
      if (--s.fade <= 0) s.state = 0, s.menuFrames = 0;
      break;
    case 1: StartScreenStep(pressed); break;
    default: ListStep(pressed); break;
  }
}

void SEdraw(vlib::graphics::v2dBase*) {
  if (selectState.state == 1 || selectState.state == 2) DrawStartScreen();
  else DrawList();
}

float LogoAlpha(int n) {
  if (n < kLogoFadeFrames) return float(n) / kLogoFadeFrames;
  if (n <= kLogoHoldEnd) return 1.0f;
  // Frame 105 still gives 15 / 15, frame 112 gives 8 / 15 and frame 119 gives 1 / 15, so the fade
  // joins the hold without a jump.
  if (n < kLogoFrames) return float(kLogoFrames - n) / kLogoFadeFrames;
  return 0.0f;
}

void LogoInitMode() {
  ModeRecord& r = FillMenuRecord(kModeLogo);
  r.subMenuInit = LogoInitSubMenu;
  r.subMenu = LogoRunSubMenu;
  r.overlay = LogoDraw;
}

void LogoInitSubMenu() {
  bgmStop();
  logoFrames = 0;
}

void LogoRunSubMenu() {
  // The equality test requests the movie once, even if this step runs again before the mode has
  // changed.
  if (++logoFrames == kLogoFrames) ChangeTo(kModeMovie);
}

void LogoDraw(vlib::graphics::v2dBase*) {
  if (logoFrames > 0) Cell(0, 0, 0, 480, 272, LogoAlpha(logoFrames));
}
