// A headless engine module that draws the dice puzzle's 2D face from the built disc's sheets on
// black, one screen a second: 0 the pause panel, 1 the Memory Stick notice while saving, 2 a
// two-player TRIAL HUD with popups and timers, 3 a three-player member list with the kick
// question, 4 the WARS match winner's CONGRATULATIONS! over its fireworks. Each screen's frame 30 is written as hud_view_K.png in the host folder and probed at
// named pixels; the exit status is the number of failed probes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/play/end_effects.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/windows.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"
#include "tools/headless/probes.h"

namespace {

constexpr int kScreens = 5;
constexpr int kScreenFrames = 60;  // vertical blanks a screen shows
constexpr int kProbeAt = 30;       // its frame that is probed

ModeRecord trialRecord;

void TrialSetUp() {
  ModeRecordFill(&trialRecord, 7, 7, 2, 52, 0);
  trialRecord.sheetBKind = 4;
  trialRecord.sheetB = SheetLoad(4);
  hudMode.trialRule = 2;
  for (int i = 0; i < 3; ++i) diceRecords[i].cellX = 2 + 2 * i, diceRecords[i].cellY = 3;
}

void RoomSetUp() {
  versusRoom.count = 3;
  const char* const names[3] = {"HOST", "GUEST ONE", "GUEST TWO"};
  for (int p = 0; p < 3; ++p) {
    versusRoom.present[p] = 1;
    std::strcpy(versusRoom.names[p], names[p]);
  }
}

// The WARS match screen as the match's end leaves it: player 1 the winner, the caption at its
// brightest on the probed frame, fireworks already launched behind it.
void MatchSetUp() {
  constexpr int kFireworksUnder = 90;  // frames of the celebration before the screen shows
  WRinitMode();
  endEffectOutput.random = [](int n) { return int(vlibRand(n)); };
  roundPhase = kWarsPhaseMatch;
  warsFlow.matchWinner = 1;
  warsFlow.screenLeft = false;
  warsFlow.phaseFrames = 20 - kProbeAt;
  EndEffectStart(2);
  for (int i = 0; i < kFireworksUnder; ++i) EndEffectUpdate(kModeWars);
  endEffectOutput.draw = [](int cell, const float* colour, float x, float y, float w, float h, float scale, float angle) {
    vlibPictureSheet::DrawCellScaledBack(commonSheets[2], cell, colour, x, y, w, h, scale, angle);
  };
}

// The screen's drawing for one frame; `first` on its first frame.
void DrawScreen(int screen, bool first) {
  modeRecord = nullptr;
  modeKind = kModeMenu;
  switch (screen) {
    case 0: DrawPauseMenu(); break;
    case 1: DrawMemoryStickNotice(1); break;
    case 2: {
      modeRecord = &trialRecord;
      modeKind = kModeTrial;
      if (first) {
        // Without a camera the popups take screen places of their own.
        for (int i = 0; i < 3; ++i) {
          ScorePopupStart(i, 3 + i, 4 + i, i % 2);
          scorePopups[i].screen[0] = 140.0f + 100.0f * float(i);
          scorePopups[i].screen[1] = 150.0f;
        }
      }
      HudShow();
      HudDraw();
      HudPopupsDraw();
      const ColorF white{1, 1, 1, 1};
      DrawTimer(white, 225, 200, 230, 12, 10, 2);
      DrawTimeHourMinSec(white, 108000, 200, 250, 12, 10, 2);
      break;
    }
    case 4:
      modeKind = kModeWars;
      if (first) MatchSetUp();
      modeRecord = &modeRecords[kModeWars];
      modeRecord->screenDraw(kitLayerBack);
      WRaddPrintGame(kitLayerFront);
      ++warsFlow.phaseFrames;
      break;
    default:
      MemberListShow(1, 0.0f);
      KickDialogSetName(2, 180.0f, 0.0f);
      DialogsUpdate();
      break;
  }
}

// ---- Probes ---------------------------------------------------------------------------------------

using Image = std::vector<std::uint8_t>;

int Distance(const Image& shot, int x, int y, std::uint32_t rgb) {
  return headless::SumDistance(&shot[(std::size_t(y) * 480 + x) * 4], rgb);
}

int Probe(const Image& shot, const char* what, int x, int y, std::uint32_t rgb) {
  const bool ok = Distance(shot, x, y, rgb) <= 9;
  const std::uint8_t* p = &shot[(std::size_t(y) * 480 + x) * 4];
  std::printf("%-34s (%3d, %3d) want %06X got %02X%02X%02X %s\n", what, x, y, rgb, p[0], p[1], p[2], ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

// Pixels of a band that are not black.
int Lit(const Image& shot, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Distance(shot, x, y, 0) > 90 ? 1 : 0;
  return n;
}

int Check(bool ok, const char* what, int value) {
  std::printf("%-48s %d %s\n", what, value, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

int ProbeScreen(int screen, const Image& shot) {
  switch (screen) {
    case 0:
      return Probe(shot, "pause panel body", 185, 100, 0xBFBFBF) + Probe(shot, "cursor box", 185, 122, 0xEFEFEF) +
             Probe(shot, "next box", 185, 146, 0x9F9F9F) + Check(Lit(shot, 200, 92, 280, 103) > 40, "PAUSE glyphs", Lit(shot, 200, 92, 280, 103)) +
             Probe(shot, "black beside the panel", 160, 100, 0x000000);
    case 1: {
      int f = Probe(shot, "notice blue", 30, 130, 0x0000B2);
      int white = 0;
      for (int y = 106; y < 122; ++y)
        for (int x = 36; x < 300; ++x) white += Distance(shot, x, y, 0xFFFFFF) <= 60 ? 1 : 0;
      return f + Check(white > 100, "white text from (36, 106)", white) + Probe(shot, "black outside", 10, 90, 0x000000);
    }
    case 2:
      return Check(Lit(shot, 13, 9, 40, 30) > 200, "player 0's panel", Lit(shot, 13, 9, 40, 30)) +
             Check(Lit(shot, 405, 9, 440, 30) > 200, "player 1's panel", Lit(shot, 405, 9, 440, 30)) +
             Check(Lit(shot, 200, 230, 270, 240) > 30, "the timer", Lit(shot, 200, 230, 270, 240)) +
             Check(Lit(shot, 200, 250, 330, 260) > 60, "the play time", Lit(shot, 200, 250, 330, 260)) +
             Check(Lit(shot, 80, 90, 400, 160) > 100, "the popups", Lit(shot, 80, 90, 400, 160)) +
             Check(Lit(shot, 80, 0, 400, 80) == 0, "nothing else above them", Lit(shot, 80, 0, 400, 80));
    case 4: {
      // The fireworks: anything lit off the caption's, the winner's label's and the message's places.
      const int around = Lit(shot, 0, 0, 480, 118) + Lit(shot, 0, 170, 480, 240) + Lit(shot, 0, 146, 200, 170) +
                         Lit(shot, 260, 146, 480, 170);
      return Check(Lit(shot, 100, 118, 380, 146) > 400, "CONGRATULATIONS!", Lit(shot, 100, 118, 380, 146)) +
             Check(Lit(shot, 200, 146, 260, 170) > 40, "the winner's 2P", Lit(shot, 200, 146, 260, 170)) +
             Check(around > 20, "the fireworks behind", around);
    }
    default:
      return Probe(shot, "member list window", 240, 66, 0xCFCFCF) + Probe(shot, "kick box", 236, 205, 0x1717CF) +
             Check(Lit(shot, 232, 80, 400, 96) > 60, "the first guest's name", Lit(shot, 232, 80, 400, 96));
  }
}

}  // namespace

int AppMain(int, char**) {
  platform::display::readsShownFrames();  // it probes its own screen
  vlibInitialize();
  auto* world = new vlib::graphics::v3dWorld();
  world->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  kitSetWorld(world);
  initv2d();
  attachDefaultText();
  CommonSheetsLoad();
  TrialSetUp();
  RoomSetUp();
  gameState = kStatePlay;
  roundPhase = 1;

  int failures = 0;
  for (int frame = 0; frame < kScreens * kScreenFrames; ++frame) {
    const int screen = frame / kScreenFrames;
    kitClear2dLayers();
    v3dTextAreaReset();
    DrawScreen(screen, frame % kScreenFrames == 0);
    world->IsSkipped();
    world->Step();
    if (frame % kScreenFrames == kProbeAt) {
      const Image shot = platform::display::frameRgba(platform::display::shownFrame());
      platform::display::writePng(platform::hostOptions().host + "/hud_view_" + std::to_string(screen) + ".png", shot,
                                  480, 272);
      std::printf("screen %d\n", screen);
      failures += ProbeScreen(screen, shot);
    }
  }
  SheetFree(trialRecord.sheetB, 4);
  CommonSheetsFree();
  kitRemove2dLayers();
  vlibObjectRelease(world);
  platform::logf("dicer_hud_view: %d failed probes", failures);
  std::exit(failures);
}

const platform::ModuleRecord platformModule = {"dicer_hud_view", 64, 0x4000, 256 * 1024, vlibMain};
