// The ninja and card modules' title menu (scene 0) and controls page (scene 3): the common scenes'
// steps with their own sheet cells, title bars and button pictures.
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/menu/menusheet.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/sheet/veilsheet.h"
#include "games/framework/text/numtext.h"

namespace {

// Draws the two pages from fixed cells and leaves all input to the common steps: fwTitleStep moves
// titleCursor, which TitleDraw reads in the same scene, and fwBackToTitleOnCross ends the controls
// page. Both set-ups share one background as first draw and have empty enter and leave callbacks.
constexpr int kLayer = 1;
constexpr int kBackCell = 14, kControlsBackCell = 17;
constexpr int kTitleStripCell = 19;
constexpr int kRows = veil::kSheetButtons;
constexpr float kInactive[4] = {0.6f, 0.6f, 0.6f, 1.0f};
// The controls rows: the button picture's corner; the text sits 8 right and 20 below it.
constexpr float kRowX[kRows] = {8, 8, 8, 8, 8, 8, 248, 248, 248, 248};
// Six rows left and four right, 38 apart. Both tables need an entry per button: a missing one
// would be zero and put its button in the screen's corner.
constexpr float kRowY[kRows] = {40, 78, 116, 154, 192, 230, 40, 78, 116, 154};

void Cell(int cell, float x, float y) { vlibPictureSheet::DrawCell(kitSheet, cell, kLayer, x, y); }

void Background() { vlibPictureSheet::DrawCellBack(kitSheet, kBackCell, kLayer, 0, 0); }

// Labels are always white, so only the bar's flag marks the selected row. Bars lie at y = 135, 159
// and 183, each label 3 lower.
void TitleDraw() {
  Cell(veil::kSheetTitleLeft, 56, 0);
  Cell(veil::kSheetTitleRight, 312, 0);
  Cell(kTitleStripCell, 0, 256);
  const FwTitle& t = fwModule().title;
  for (int i = 0; i < 3; ++i) {
    const kitRect bar{168, 135.0f + 24.0f * float(i), 133, 0};
    fwDrawBoxFlag(fwMenuCellsVeil, &bar, i == titleCursor ? 1 : 0, kLayer);
    const kitLabel label{234.5f, 138.0f + 24.0f * float(i), 16, 16};
    kitDrawLabel(&label, kitWhite, fwSjis(t.items[i]), 0);
  }
}

void ControlsDraw() {
  Cell(kControlsBackCell, 0, 0);
  Cell(veil::kSheetPageTitle, 328, 0);
  Cell(veil::kSheetControlsHeading, 40, 8);
  // Buttons are drawn before the null test, so they show even without a text table.
  for (int row = 0; row < kRows; ++row) Cell(veil::kSheetFirstButton + row, kRowX[row], kRowY[row]);
  const FwControlPanel* rows = fwModule().controls;
  if (rows == nullptr) return;
  for (int row = 0; row < kRows; ++row) {
    // Only a row's first line is shown; lineCount isn't read.
    const char* text = fwSjis(rows[row].lines[0]);
    const float x = kRowX[row] + 8.0f, y = kRowY[row] + 20.0f;
    if (rows[row].greyed) {
      kitWriteTextColored(kInactive, text, x, y, 16, 16, 0);
      continue;
    }
    // Shadow first, then the white text over it; greyed rows have none.
    kitWriteTextColored(kitBlack, text, x + 1.0f, y + 1.0f, 16, 16, 0);
    kitWriteTextColored(kitWhite, text, x, y, 16, 16, 0);
  }
}

}  // namespace

void enterVeilTitleScene() { fwInstallScene(fwTitleStep, TitleDraw, Background, emptySceneCallback, emptySceneCallback); }
void enterVeilScene3() {
  fwInstallScene(fwBackToTitleOnCross, ControlsDraw, Background, emptySceneCallback, emptySceneCallback);
}
