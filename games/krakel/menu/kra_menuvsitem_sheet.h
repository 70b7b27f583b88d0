// The versus item settings' pieces, shared by the screen and the disc writer that draws its sheets.
#pragma once

// Where the screen cuts its pieces (texels: left, top, width, height). Menu texture 2 ("menu_p01"):
// count digit d at (22 d, 0) under the cursor, at (22 d, 22) elsewhere, and the kind's mark.
constexpr int kVsItemDigitCell = 22;
constexpr float kVsItemMark[4] = {208, 44, 18, 18};
// Menu texture 3 ("menu_p02"): the caps and stretched parts of the large and the small plate.
constexpr float kVsItemPlateSourceY = 120, kVsItemPlateSourceSize = 32;
constexpr float kVsItemLargeCapX = 88, kVsItemLargePartX = 122, kVsItemSmallCapX = 156, kVsItemSmallPartX = 190;
// Menu texture 13 ("menu_p04"): the panel's three labels by item mode (destination in pixels,
// then source), and the free count's digit d at (24 d, 42, 24, 24).
constexpr float kVsItemLabels[2][3][8] = {
    {{380, 83, 36, 16, 39, 0, 38, 20}, {380, 105, 50, 14, 131, 0, 50, 14}, {366, 158, 102, 28, 0, 21, 90, 20}},
    {{365, 75, 46, 24, 0, 0, 38, 20}, {365, 105, 54, 18, 78, 0, 50, 14}, {383, 162, 90, 20, 92, 21, 90, 20}}};
constexpr int kVsItemRestDigitCell = 24, kVsItemRestDigitY = 42;
