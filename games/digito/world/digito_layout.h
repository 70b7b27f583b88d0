// Where the play scene's places stand in the world (world units; y is down, the board lies in the
// plane y 0, the expression row beyond it) and the two camera presets that look at them. The disc
// generator writes these places as the nodes of the layout models, the module reads them back from
// the models, and the end-to-end check projects them to find the panels on screen.
#pragma once

#include <cstdio>

namespace digito {

// Node names of the places: a board cell (column c, row r) "null_p1" + c + 1 in two digits + the
// row's letter; an operator entry "null_p2" likewise over its two columns; an expression slot
// "null_p3" + slot + 1 + "a", or "b" on the second row; a life marker "null_miss01".."05".
enum : int { kNodesBoard = 0, kNodesOps = 1, kNodesExpr = 2, kNodesMiss = 3 };
constexpr int kNodeNameBytes = 32;  // bytes, room for any int position
inline void placeNodeName(int nodes, int position, bool second, char out[kNodeNameBytes]) {
  if (nodes == kNodesMiss) {
    std::snprintf(out, kNodeNameBytes, "null_miss%02d", position + 1);
    return;
  }
  const int columns = nodes == kNodesBoard ? 9 : nodes == kNodesOps ? 2 : 14;
  const char row = nodes == kNodesExpr ? (second ? 'b' : 'a') : char('a' + position / columns);
  std::snprintf(out, kNodeNameBytes, "null_p%d%02d%c", nodes + 1, position % columns + 1, row);
}

struct WorldPoint {
  float x, y, z;
};

constexpr float kPlacePitch = 2.2f;    // world units between neighbouring places
constexpr float kPanelHalf = 0.95f;    // world units: half the side of a panel
constexpr float kSecondRowLift = 0.8f; // world units the equals row stands above the expression row
constexpr float kExprDepth = 7.0f;     // world units: the expression row's z

// The operator column's two columns, a gap, then the board's nine, centred on x 0; the rows run
// towards the camera from z 1.6.
inline float ColumnX(int column) { return kPlacePitch * (float(column) - 5.5f); }
inline float RowZ(int row) { return 1.6f - kPlacePitch * float(row); }

// Board cell 0..35 (row-major, 9 columns).
inline WorldPoint boardPlace(int cell) { return {ColumnX(cell % 9 + 3), 0, RowZ(cell / 9)}; }
// Operator entry 0..7 (two columns) left of the board, row by row beside the board's rows.
inline WorldPoint opPlace(int entry) { return {ColumnX(entry % 2), 0, RowZ(entry / 2)}; }
// Expression slot 0..13 beyond the board; the second row (equals panel, answer mark) is lifted.
inline WorldPoint exprPlace(int slot, bool second) {
  return {kPlacePitch * (float(slot) - 6.5f), second ? -kSecondRowLift : 0, kExprDepth};
}
// CHALLENGE life marker 0..4 in front of the board's first columns.
inline WorldPoint missPlace(int index) { return {ColumnX(index + 3), 0, RowZ(4) + 0.4f}; }

// Eye (world units) and the view's turn about x (radians) applied to (0, 0, 1): preset 0 the
// intro's start, preset 1 play.
struct CameraPreset {
  float eye[3];
  float angle;
};
constexpr CameraPreset kCameraPresets[2] = {{{0, -57, -40}, -0.959931f}, {{0, -47, -17.2f}, -1.22173f}};
constexpr float kFieldOfView = 0.701448f;  // radians, vertical
constexpr float kNearClip = 1, kFarClip = 100;  // world units

}  // namespace digito
