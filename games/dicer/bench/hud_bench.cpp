// One frame of the dice puzzle's 2D face queued onto real 2D layers: 100 score popups and 5 player
// popups, the two-player TRIAL panels, the WARS gauges and time ring, both message lines and the
// pause panel. The budget is 1 ms, 3 % of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/field/field.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/screens/sheets.h"

namespace {

// Sheets of the tables' kinds over made-up texture numbers.
struct Sheet {
  std::int32_t textures[dicer_sheets::kMaxPictures] = {};
  vlibPictureSheet sheet{};
  explicit Sheet(int kind) {
    const dicer_sheets::Kind& k = dicer_sheets::kKindTable[kind];
    for (int p = 0; p < k.pictureCount; ++p) textures[p] = 1 + kind * 20 + p;
    vlibPictureSheet::Init(&sheet, k.pictureCount, textures, k.cells.data(), k.cellCount);
  }
};

void HudFrame(benchmark::State& state) {
  static Sheet common0(0), common1(1), common2(2), trialInfo(4), warsInfo(8);
  commonSheets[0] = &common0.sheet, commonSheets[1] = &common1.sheet, commonSheets[2] = &common2.sheet;
  kitLayerFront = new vlib::graphics::v2dBase();
  kitLayerBack = new vlib::graphics::v2dBase();
  attachDefaultText();
  ModeRecord trial{}, wars{};
  ModeRecordFill(&trial, 7, 7, 2, kScorePopups, 0);
  ModeRecordFill(&wars, 10, 10, 5, kScorePopups, 0);
  trial.sheetB = &trialInfo.sheet;
  wars.sheetB = &warsInfo.sheet;
  hudMode.trialRule = 2;
  gameState = kStatePlay;
  roundPhase = 0x21;
  for (int i = 0; i < kScorePopups; ++i) diceRecords[i].cellX = 1 + i % 10, diceRecords[i].cellY = 1 + i / 10;
  for (int p = 0; p < kWalkers; ++p) walkers[p].life = 40 + p, walkers[p].state = kWalkerNormal;
  MessageInit("TRIAL  TRIAL  TRIAL  TRIAL  TRIAL  TRIAL    ", "HELP LINE OF THE SCREEN");
  int frame = 0;
  for (auto _ : state) {
    // Popups restarted now and then, so that both halves of their life are drawn.
    if (frame++ % 90 == 0) {
      for (int i = 0; i < kScorePopups; ++i) {
        ScorePopupStart(i, 1 + i % 6, 3 + i % 9, i % 2);
        scorePopups[i].timer -= (i * 37) % 180;
        scorePopups[i].screen[0] = float(40 + i * 4), scorePopups[i].screen[1] = float(60 + i);
      }
      for (int p = 0; p < kWalkers; ++p) PlayerPopupStart(p, 10 + p, 0);
    }
    kitClear2dLayers();
    v3dTextAreaReset();
    modeRecord = &trial, modeKind = kModeTrial;
    HudShow();
    HudDraw();
    HudPopupsDraw();
    modeRecord = &wars, modeKind = kModeWars;
    DrawLifeGauges(frame % 5, 48, 48);
    DrawWarsTimeRing(180);
    MessageUpdate();
    MessageDraw();
    DrawPauseMenu();
  }
  modeRecord = nullptr;
}
BENCHMARK(HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
