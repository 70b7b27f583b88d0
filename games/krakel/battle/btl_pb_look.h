// How the pressure blocks look: the falling block's model and motion and the two ring models of
// each field size that stand for the blocks of the outer rings once they are filled. One table,
// read by the battle that draws them and by the disc's writer that makes them (a grey box a cell
// wide, falling from high above in the first 24 of its motion's 40 frames; rings of such boxes).
#pragma once

#include <cstdio>
#include <string>

constexpr char kPbModelDir[] = "pblock/";  // under the source data directory
constexpr char kPbBlockModel[] = "pblock.qms.psp.qmr";
constexpr char kPbBlockMotion[] = "pblock_fall.qms.qmm";
constexpr float kPbFallFrames = 40.0f;     // frames at 30/s of the block's motion
constexpr float kPbLandFrames = 24.0f;     // it lands on the cell after these
constexpr float kPbDropHeight = -1600.0f;  // world units above the floor where it starts
constexpr int kPbFieldSizes[3][2] = {{15, 11}, {21, 15}, {27, 11}};  // cells

// The model of ring 1 or 2 of a field of w x h cells: "pbring15x11_1.qms.psp.qmr".
inline std::string BtlPbRingModel(int w, int h, int ring) {
  char name[40];
  std::snprintf(name, sizeof name, "pbring%dx%d_%d.qms.psp.qmr", w, h, ring);
  return name;
}
