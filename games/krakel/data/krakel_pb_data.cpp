// The pressure blocks: a grey box a cell wide, darker than the hard blocks, falling from high
// above; a ring model is the same box on every cell of one ring of a field, drawn at the field's
// centre.
#include "games/krakel/data/krakel_pb_data.h"

#include <algorithm>
#include <string>

#include "games/krakel/battle/btl_pb_look.h"
#include "tools/qmx/qmxwriter.h"

namespace krakel::data {

namespace {

using qmxtool::Model;
using qmxtool::Motion;
using qmxtool::Translation;

constexpr float kCell = 200.0f;                   // world units a cell
constexpr qmxtool::Vec3 kHalf = {95, 95, 95};      // world units
constexpr qmxtool::Vec4 kGrey = {0.45f, 0.45f, 0.48f, 1};
constexpr float kFrame = 1.0f / 30.0f;            // seconds

Bytes Block() {
  Model m;
  const int grey = m.AddMaterial("pblock", kGrey);
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  m.Attach(m.AddNode("box", root, Translation(0, -kHalf[1], 0)), m.AddBox("box", kHalf, grey));
  return m.Write();
}

// Down from high above onto the floor in its first 24 frames, then still to frame 40.
Bytes Fall() {
  Motion motion(kPbFallFrames * kFrame);
  motion.AddTrack("root")
      .Key(0, {0, kPbDropHeight, 0}, {0, 0, 0, 1})
      .Key(kPbLandFrames * kFrame, {0, 0, 0}, {0, 0, 0, 1})
      .Key(kPbFallFrames * kFrame, {0, 0, 0}, {0, 0, 0, 1});
  return motion.Write();
}

// Every cell of ring `ring` (its distance from the border) of a w x h field, as one model.
Bytes Ring(int w, int h, int ring) {
  Model m;
  const int grey = m.AddMaterial("pblock", kGrey);
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      if (std::min(std::min(col, w - 1 - col), std::min(row, h - 1 - row)) != ring) continue;
      const std::string id = "pb" + std::to_string(row * w + col);
      const float x = float(col - w / 2) * kCell, z = float(h / 2 - row) * kCell;
      m.Attach(m.AddNode(id, root, Translation(x, -kHalf[1], z)), m.AddBox(id, kHalf, grey));
    }
  return m.Write();
}

}  // namespace

std::vector<Member> PressureBlockModels() {
  const std::string dir = kPbModelDir;
  std::vector<Member> out = {{dir + kPbBlockModel, Block}, {dir + kPbBlockMotion, Fall}};
  for (const auto& size : kPbFieldSizes)
    for (int ring = 1; ring <= 2; ++ring)
      out.push_back({dir + BtlPbRingModel(size[0], size[1], ring), [w = size[0], h = size[1], ring] {
                       return Ring(w, h, ring);
                     }});
  return out;
}

}  // namespace krakel::data
