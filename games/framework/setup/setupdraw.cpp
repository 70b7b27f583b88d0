// The setup screens' frame, lists, panel rows, start confirmation and help line.
#include "games/framework/setup/setupdraw.h"

#include "engine/kit/kittext.h"
#include "games/framework/setup/setup.h"
#include "games/framework/text/numtext.h"

// Places cells, boxes and text on the one layer kSetupLayer from fixed pixel coordinates. Lists
// share one path: an FwListPlace gives the geometry, Entry finds a row's y from the pitch, Box
// picks the box style and setupText writes the label. Labels arrive as UTF-8 and pass through
// fwSjis here, but setupText, setupFitText, a panel row's value and a dialog's question take
// Shift-JIS already. The start confirmation reads its choice from setupState, and nothing here
// writes that state.
const FwListPlace kSetupTopList{{24, 113, 48, 94}, 4, 88, 125, 24, 48, 3, 14, -1};
// The item, value and sub-value columns are one layout moved right by 128 pixels. labelX is the
// middle of the box, here 96 + 123 / 2 = 157.5, so it must move with boxX and boxWidth.
const FwListPlace kSetupItemList{{116, 40, 84, 198}, 96, 123, 48, 37, 157.5f, 10, 14, 0};
const FwListPlace kSetupValueList{{244, 40, 84, 198}, 224, 123, 48, 37, 285.5f, 10, 14, 1};
const FwListPlace kSetupSubValueList{{372, 40, 84, 198}, 352, 123, 48, 37, 413.5f, 10, 14, 2};
// Four entries start below the picture's frame (which ends at y 112) like three do, and end above
// the help line's band.
const FwListPlace kSetupTopList4{{24, 113, 48, 118}, 4, 88, 125, 24, 48, 3, 11, -1};
const FwPanelBar kSetupPanelBar{146, 244, 364};

namespace {

constexpr float kPanelText = 14.0f;     // pixels: panel characters
constexpr float kBarMargin = 8.0f;      // pixels of a bar part kept clear of its words
constexpr float kFrameCorner = 8.0f;    // pixels
constexpr float kArrowY = 213.0f;
constexpr float kArrowLeftX = 308.0f, kArrowRightX = 460.0f;
constexpr float kChoiceY = 208.0f, kChoiceWidth = 64.0f;
// The boxes span x 320 to 384 and 388 to 452, so the arrows' x positions, 308 and 460, lie outside
// both.
constexpr float kChoiceX[2] = {320.0f, 388.0f};
const char* const kChoices[2] = {"はい", "いいえ"};

void Cell(int cell, float x, float y) { vlibPictureSheet::DrawCell(kitSheet, cell, kSetupLayer, x, y); }
void Stretch(int cell, float x, float y, float width, float height) {
  vlibPictureSheet::DrawCellSized(kitSheet, cell, kitWhite, kSetupLayer, x, y, width, height);
}
const float* Colour(bool highlighted) { return highlighted ? fwMenuNormal : fwMenuGrey; }

void Box(const FwMenuCells& cells, const FwListPlace& place, float y, bool highlighted) {
  const kitRect box{place.boxX, y, place.boxWidth, 0};
  if (place.boxKind < 0) fwDrawBoxFlag(cells, &box, highlighted, kSetupLayer);
  else fwDrawBox40(cells, place.boxKind, &box, highlighted, kSetupLayer);
}

// Row 2 of kSetupItemList has its box at y 48 + 37 * 2 = 122 and its label 10 pixels lower, at
// 132.
void Entry(const FwMenuCells& cells, const FwListPlace& place, int row, const char* label, bool highlighted) {
  const float y = place.firstY + place.pitch * float(row);
  Box(cells, place, y, highlighted);
  setupText(fwSjis(label), Colour(highlighted), place.labelX, y + place.labelDy, place.labelCell, true);
}

}  // namespace

// The label's fourth field is an integer, so a fitted size such as 13.3 is cut to 13 there while
// the third field keeps the fraction.
void setupText(const char* sjis, const float* colour, float x, float y, float cell, bool centred) {
  const kitLabel label{x, y, cell, std::int32_t(cell)};
  if (centred) kitDrawLabel(&label, colour, sjis, 0);
  else kitDrawLabel2(&label, colour, sjis, 0);
}

void setupDrawFrame(const FwFrameCells& f) {
  const float k = kFrameCorner;
  Cell(f.full, 0, 0);
  Stretch(f.band, 0, 240, 480, 32);
  Cell(f.title, 8, 0);
  Cell(f.title + 2, 6, 48);
  Cell(f.title + 3, 66, 48);
  Cell(f.title + 4, 6, 104);
  Cell(f.title + 5, 66, 104);
  // Each edge is stretched over the gap between two corners: from x 14 for 52 pixels, up to the
  // right corner at 66, and from y 56 for 48 pixels, down to the lower corner at 104.
  Stretch(f.title + 6, 6 + k, 48, 60 - k, k);
  Stretch(f.title + 7, 6 + k, 104, 60 - k, k);
  Stretch(f.title + 8, 6, 48 + k, k, 56 - k);
  Stretch(f.title + 9, 66, 48 + k, k, 56 - k);
  Cell(f.title + 1, 11, 53);
}

void setupDrawList(const FwMenuCells& cells, const FwListPlace& place, const char* const* labels, int count,
                   int highlight) {
  fwDrawWindow(cells, &place.window, kSetupLayer);
  for (int i = 0; i < count; ++i) Entry(cells, place, i, labels[i], i == highlight);
}

// Row `row` gives the cursor's own entry and the other rows count from it. With cursor 7, row 0
// and n 8, the five rows show entries 7, 0, 1, 2, 3.
int setupRingLabel(int cursor, int row, int i, int n) { return setupWrap(cursor - row + i, 0, n); }

void setupDrawScrollList(const FwMenuCells& cells, const FwListPlace& place, int cursor, int row, int count,
                         const char* const* labels) {
  // A list that fits is drawn whole with the cursor as its highlight, and `row` is ignored.
  if (count <= kSetupRingRows) {
    setupDrawList(cells, place, labels, count, cursor);
    return;
  }
  fwDrawWindow(cells, &place.window, kSetupLayer);
  for (int i = 0; i < kSetupRingRows; ++i) Entry(cells, place, i, labels[setupRingLabel(cursor, row, i, count)], i == row);
  // kSetupScrollMarkX belongs to the value column, so a list in another column shifts the marks by
  // the distance between the windows.
  const float markX = kSetupScrollMarkX + (place.window.x - kSetupValueList.window.x);
  fwDrawMarkTop(cells, kSetupLayer, markX);
  fwDrawMarkBottom(cells, kSetupLayer, markX);
}

float setupFitText(const char* sjis, float cell, float room) {
  int halves = 0;  // half-width columns: a Shift-JIS lead byte starts a full-width character
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(sjis); *p != 0; ++halves) {
    const bool lead = (*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC);
    if (lead) ++halves;
    // A lead byte right before the terminator advances one byte only, so the loop can't step over
    // the end of the text.
    p += lead && p[1] != 0 ? 2 : 1;
  }
  const float width = cell * float(halves) * 0.5f;
  // Nine full-width characters at cell 14 count 18 halves and 126 pixels; in a room of 90 the cell
  // becomes 90 * 2 / 18 = 10. Empty text has width 0 and returns `cell` before the division, as
  // long as room isn't negative.
  return width <= room ? cell : room * 2.0f / float(halves);
}

void setupDrawPanelRow(const FwMenuCells& cells, const FwPanelBar& bar, float y, const char* label, const char* value,
                       float offset) {
  const float x1 = bar.x1 + offset, x2 = bar.x2 + offset, x3 = bar.x3 + offset;
  // A heading starts at x1 instead of being centred, and isn't fitted to a width.
  if (value == nullptr) {
    setupText(fwSjis(label), fwMenuNormal, x1, y + 5, kPanelText, false);
    return;
  }
  fwDrawBar(cells, kSetupLayer, x1, x2, x3, y);
  // A word longer than its part of the bar is written smaller, so it stays within the bar's caps.
  const auto text = [&](const char* sjis, float centre, float room) {
    const float cell = setupFitText(sjis, kPanelText, room);
    // Half of the height lost by shrinking is added to y, so small words stay on the bar's middle
    // line: cell 10 moves down by 2.
    setupText(sjis, fwMenuNormal, centre, y + 5 + (kPanelText - cell) * 0.5f, cell, true);
  };
  text(fwSjis(label), (x1 + x2) * 0.5f, x2 - x1 - kBarMargin);
  // For kSetupPanelBar the value is centred at 308 with 104 pixels of room, so it keeps to x 256
  // to 360 between the joint at 244 and the end at 364.
  text(value, (x2 + x3) * 0.5f + 4, x3 - x2 - kBarMargin - 8);
}

void setupDrawStartConfirm(const FwMenuCells& cells, int dialogCell) {
  setupDrawQuestion(cells, dialogCell, fwSjis("この設定で開始しますか？"), setupState.startChoice);
}

void setupDrawQuestion(const FwMenuCells& cells, int dialogCell, const char* question, int choice) {
  Cell(dialogCell, 0, kSetupDialogTop);
  setupText(question, fwMenuNormal, 240, kSetupDialogTop + 6, 16, true);
  for (int i = 0; i < 2; ++i) {
    // A choice other than 0 or 1 leaves both answers grey.
    const bool chosen = i == choice;
    const kitRect box{kChoiceX[i], kChoiceY, kChoiceWidth, 0};
    fwDrawBoxFlag(cells, &box, chosen, kSetupLayer);
    setupText(fwSjis(kChoices[i]), Colour(chosen), kChoiceX[i] + kChoiceWidth * 0.5f, kChoiceY + 4, 14, true);
  }
  fwDrawFreeMark(cells, 0, kSetupLayer, kArrowLeftX, kArrowY);
  fwDrawFreeMark(cells, 1, kSetupLayer, kArrowRightX, kArrowY);
}

void setupDrawStripBackground(int back, int strip) {
  Cell(back, 0, 0);
  if (strip < 0) {
    Stretch(back + 1, 0, 256, 480, 16);
    return;
  }
  // Fifteen cells 32 pixels apart cover the 480 pixel width.
  for (int i = 0; i < 15; ++i) Cell(strip + i, 32.0f * float(i), 256);
}

