// The message window's pieces on the menus' window sheet (menu texture 24, "prof_skil"). The
// menus' nine-cell window, the link's connection window and the disc writer that draws the sheet
// all cut them from here. Source rectangles in texels: left, top, width, height.
#pragma once

constexpr int kNetWindowSheet = 24;  // menu texture number (the menus' table holds it at 23)

// The corner as the top-right cell shows it (the others mirror it), the top edge, the side as the
// right cell shows it (the left one mirrors it) in its full and its 7-texel form, and the centre.
constexpr float kNetWindowCorner[4] = {24, 24, 8, 8};
constexpr float kNetWindowTop[4] = {17, 24, 6, 8};
constexpr float kNetWindowSide[4] = {0, 25, 8, 6};
constexpr float kNetWindowRightSide[4] = {1, 25, 7, 6};
constexpr float kNetWindowCentre[4] = {10, 25, 4, 6};
