// The stage gimmicks' models and motions in datasrc/gimmick/, and the marks the stage models draw
// for the gimmicks they carry. Placeholders that show their state: each model in colours of its
// own, up being -y and a cell 200 units wide; models that take a light of their own (switch,
// glowing pad, barrel) in white, so the light's colour is what is seen.
#include "games/krakel/data/krakel_gimmick_data.h"

#include <cmath>
#include <cstdlib>

#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick.h"
#include "games/krakel/gimmick/gimmick_look.h"
#include "tools/pictures/canvas.h"

namespace krakel::data {

namespace {

using qmxtool::Model;
using qmxtool::Motion;
using qmxtool::Translation;
using qmxtool::Vec3;
using qmxtool::Vec4;
using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr float kCell = 200.0f;
constexpr float kPi = 3.14159265f;
constexpr char kDir[] = "gimmick/";

const Vec4 kWhite = {1, 1, 1, 1};

// A model of boxes: name, centre and half size each, in one material each.
struct Part {
  const char* name;
  Vec3 at, half;
  Vec4 colour;
  int parent = 0;  // 0 the root, else 1 + index of an earlier part
};

Bytes Boxes(std::initializer_list<Part> parts) {
  Model m;
  std::vector<int> nodes = {m.AddNode("root", -1, Translation(0, 0, 0))};
  for (const Part& p : parts) {
    const int material = m.AddMaterial(p.name, p.colour);
    const int node = m.AddNode(p.name, nodes[std::size_t(p.parent)], Translation(p.at[0], p.at[1], p.at[2]));
    m.Attach(node, m.AddBox(p.name, p.half, material));
    nodes.push_back(node);
  }
  return m.Write();
}

// A floor panel showing a label in large type on its top.
Bytes LabelPanel(const std::string& stem) {
  Model m;
  const int face = m.AddMaterial(stem, kWhite, stem);
  m.AddTexture(stem);
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  m.Attach(m.AddNode("panel", root, Translation(0, -4, 0)), m.AddBox("panel", {90, 4, 90}, face));
  return m.Write();
}

// The panel's top is the underside of its box, which shows the picture upside down to the battle
// camera: the label is drawn flipped top to bottom so that it reads from there.
Bytes LabelPicture(const std::string& label, std::uint32_t fill) {
  Canvas c(64, 64, fill);
  c.Outline(0, 0, 64, 64, 3, Rgba(255, 255, 255));
  c.TextCentred(0, 0, 64, 64, label.size() > 1 ? 18 : 44, Rgba(255, 255, 255), label);
  Canvas mirrored(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) mirrored.Fill(x, y, 1, 1, c.at(x, 63 - y));
  return mirrored.Gim();
}

// One track, standing at `at`, turned about the vertical through the given angles (radians),
// the keys spread evenly over the motion.
Bytes Turn(const char* track, Vec3 at, float seconds, std::initializer_list<float> angles) {
  Motion motion(seconds);
  auto& t = motion.AddTrack(track);
  const float step = seconds / float(angles.size() - 1);
  float time = 0;
  for (float a : angles) {
    t.Key(time, at, qmxtool::QuatY(a));
    time += step;
  }
  return motion.Write();
}

// A track moved from one place to another and scaled on the way.
Bytes Move(const char* track, float seconds, Vec3 from, Vec3 to, Vec3 scaleMid = {1, 1, 1}) {
  Motion motion(seconds);
  const Vec3 mid = {(from[0] + to[0]) / 2, (from[1] + to[1]) / 2, (from[2] + to[2]) / 2};
  motion.AddTrack(track)
      .Key(0, from, {0, 0, 0, 1})
      .Key(seconds / 2, mid, {0, 0, 0, 1}, scaleMid)
      .Key(seconds, to, {0, 0, 0, 1});
  return motion.Write();
}

// The fan's blades spin about the axis it blows along (z before the model is turned).
Bytes Spin(const char* track, float seconds) {
  Motion motion(seconds);
  auto& t = motion.AddTrack(track);
  for (int k = 0; k <= 4; ++k) t.Key(seconds * float(k) / 4, {0, -100, 0}, qmxtool::QuatZ(kPi / 2 * float(k)));
  return motion.Write();
}

std::string ModelName(const GimmickModelFile& f) { return std::string(kDir) + f.stem + kGimmickModelExt; }
std::string MotionName(const GimmickModelFile& f) { return std::string(kDir) + f.motion + kGimmickMotionExt; }

void Add(std::vector<Member>& out, const GimmickModelFile& f, std::function<Bytes()> model,
         std::function<Bytes()> motion = nullptr) {
  out.push_back({ModelName(f), std::move(model)});
  if (motion) out.push_back({MotionName(f), std::move(motion)});
}

const Vec4 kSpeedColours[6] = {{0.85f, 0.1f, 0.1f, 1}, {0.1f, 0.2f, 0.9f, 1}, {0.1f, 0.7f, 0.9f, 1},
                               {0.1f, 0.75f, 0.2f, 1}, {0.9f, 0.8f, 0.1f, 1}, {1.0f, 0.5f, 0.0f, 1}};

std::uint32_t Rgba8(Vec4 c) { return Rgba(int(c[0] * 255), int(c[1] * 255), int(c[2] * 255)); }

void SpeedPanels(std::vector<Member>& out) {
  for (int k = 0; k < 6; ++k) {
    const std::string stem = kGimmickSpeed[k].stem;
    Add(out, kGimmickSpeed[k], [stem] { return LabelPanel(stem); });
    out.push_back({kDir + stem + ".gim", [k] { return LabelPicture(kGimmickSpeedLabels[k], Rgba8(kSpeedColours[k])); }});
  }
}

void Conveyors(std::vector<Member>& out) {
  Add(out, kGimmickSwitch, [] { return Boxes({{"button", {0, -20, 0}, {50, 20, 50}, kWhite}}); },
      [] { return Move("button", kGimmickSwitch.seconds, {0, -20, 0}, {0, -20, 0}, {1, 0.3f, 1}); });
  Add(out, kGimmickSwitchBase, [] { return Boxes({{"base", {0, -4, 0}, {90, 4, 90}, {0.3f, 0.3f, 0.35f, 1}}}); });
  for (const GimmickModelFile* f : {&kGimmickConveyorWide, &kGimmickConveyorSmall}) {
    const float seconds = f->seconds;
    Add(out, *f,
        [] {
          return Boxes({{"board", {0, -120, 0}, {90, 60, 10}, {0.1f, 0.5f, 0.6f, 1}},
                        {"stripe", {0, 0, -12}, {15, 55, 4}, {1, 1, 1, 1}, 1}});
        },
        [seconds] { return Move("stripe", seconds, {-70, 0, -12}, {70, 0, -12}); });
  }
}

void Panels(std::vector<Member>& out) {
  Add(out, kGimmickPanelWhole, [] { return Boxes({{"panel", {0, -6, 0}, {95, 6, 95}, {0.85f, 0.75f, 0.5f, 1}}}); });
  Add(out, kGimmickPanelCracked, [] {
    return Boxes({{"panel", {0, -6, 0}, {95, 6, 95}, {0.6f, 0.4f, 0.2f, 1}},
                  {"crack1", {0, -13, 0}, {90, 2, 8}, {0.1f, 0.05f, 0.0f, 1}},
                  {"crack2", {0, -13, 0}, {8, 2, 90}, {0.1f, 0.05f, 0.0f, 1}}});
  });
  Add(out, kGimmickTop,
      [] {
        return Boxes({{"spindle", {0, -60, 0}, {25, 60, 25}, {0.8f, 0.2f, 0.6f, 1}},
                      {"disc", {0, -70, 0}, {80, 10, 30}, {1.0f, 0.5f, 0.8f, 1}, 1}});
      },
      [] { return Turn("spindle", {0, -60, 0}, kGimmickTop.seconds, {0, 2 * kPi / 3, 4 * kPi / 3, 2 * kPi}); });
}

void Deflectors(std::vector<Member>& out) {
  const Vec4 cross = {0.55f, 0.3f, 0.85f, 1}, corner = {0.1f, 0.65f, 0.6f, 1};
  Add(out, kGimmickCross, [cross] {
    return Boxes({{"centre", {0, -30, 0}, {60, 30, 60}, cross},
                  {"ns", {0, -8, 0}, {25, 8, 290}, cross},
                  {"ew", {0, -8, 0}, {290, 8, 25}, cross}});
  });
  // Unturned, the arms lead down (towards higher rows, -z) and right (+x).
  Add(out, kGimmickCorner, [corner] {
    return Boxes({{"centre", {0, -40, 0}, {70, 40, 70}, corner},
                  {"down", {0, -8, -150}, {25, 8, 90}, corner},
                  {"right", {150, -8, 0}, {90, 8, 25}, corner}});
  });
}

void Movers(std::vector<Member>& out) {
  // The bar: its arm points left (-x) at 0.0 and turns a quarter a second through up (+z), right
  // and down.
  Add(out, kGimmickBar,
      [] {
        return Boxes({{"pivot", {0, -100, 0}, {60, 100, 60}, {0.6f, 0.6f, 0.65f, 1}},
                      {"arm", {-150, 0, 0}, {100, 30, 25}, {0.95f, 0.35f, 0.1f, 1}, 1}});
      },
      [] { return Turn("pivot", {0, -100, 0}, kGimmickBar.seconds, {0, kPi / 2, kPi, 3 * kPi / 2, 2 * kPi}); });
  Add(out, kGimmickFan,
      [] {
        return Boxes({{"housing", {0, -100, 40}, {90, 90, 30}, {0.4f, 0.45f, 0.5f, 1}},
                      {"blades", {0, -100, 0}, {85, 12, 6}, {0.9f, 0.9f, 0.95f, 1}},
                      {"blades2", {0, 0, 0}, {12, 85, 6}, {0.9f, 0.9f, 0.95f, 1}, 2}});
      },
      [] { return Spin("blades", kGimmickFan.seconds); });
  // The pillar sinks into the floor over its motion.
  Add(out, kGimmickPillar,
      [] {
        return Boxes({{"pillar", {0, -150, 0}, {90, 150, 90}, {0.75f, 0.45f, 0.3f, 1}},
                      {"cap", {0, -150, 0}, {95, 8, 95}, {1.0f, 0.8f, 0.3f, 1}, 1}});
      },
      [] { return Move("pillar", kGimmickPillar.seconds, {0, -150, 0}, {0, 145, 0}); });
}

void Pads(std::vector<Member>& out) {
  const Vec4 gold = {0.85f, 0.7f, 0.2f, 1};
  Add(out, kGimmickDressFrame, [gold] {
    return Boxes({{"n", {0, -10, 90}, {100, 10, 10}, gold}, {"s", {0, -10, -90}, {100, 10, 10}, gold},
                  {"e", {90, -10, 0}, {10, 10, 100}, gold}, {"w", {-90, -10, 0}, {10, 10, 100}, gold}});
  });
  Add(out, kGimmickDressGlow, [] { return Boxes({{"glow", {0, -8, 0}, {75, 8, 75}, kWhite}}); },
      [] { return Move("glow", kGimmickDressGlow.seconds, {0, -8, 0}, {0, -8, 0}, {1.2f, 6.0f, 1.2f}); });
  Add(out, kGimmickBarrel, [] {
    return Boxes({{"barrel", {0, -90, 0}, {70, 90, 70}, kWhite},
                  {"hoop", {0, 0, 0}, {74, 8, 74}, {0.25f, 0.2f, 0.2f, 1}, 1}});
  });
}

}  // namespace

std::vector<Member> GimmickFiles() {
  std::vector<Member> out;
  Conveyors(out);
  Panels(out);
  Deflectors(out);
  SpeedPanels(out);
  Movers(out);
  Pads(out);
  return out;
}

// A floor lit vertex by vertex shows a spot only where its vertices lie close together: the stages
// with moving lights get a fine grid over their floor, `spacing` world units between vertices.
void AddLitFloor(Model& m, int type, float spacing) {
  const float w = float(FieldMapLayout(type).width) * kCell, h = float(FieldMapLayout(type).height) * kCell;
  const int nx = int(w / spacing) + 1, nz = int(h / spacing) + 1;
  qmxtool::Mesh grid;
  grid.name = "litfloor";
  grid.material = m.AddMaterial("litfloor", {0.75f, 0.75f, 0.75f, 1});
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      qmxtool::Vertex v;
      v.normal = {0, -1, 0};
      v.position = {float(i) * spacing - w / 2, -1, float(j) * spacing - h / 2};
      grid.vertices.push_back(v);
    }
  qmxtool::Primitive triangles;
  for (int j = 0; j + 1 < nz; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      const auto at = [&](int di, int dj) { return std::uint16_t((j + dj) * nx + i + di); };
      for (std::uint16_t k : {at(0, 0), at(1, 0), at(0, 1), at(1, 0), at(1, 1), at(0, 1)}) triangles.indices.push_back(k);
    }
  grid.vertexType |= qmxtool::kVtIndex16;
  grid.primitives.push_back(triangles);
  grid.boxMin = {-w / 2, -2, -h / 2};
  grid.boxMax = {w / 2, 0, h / 2};
  m.Attach(m.AddNode("litfloor", -1, Translation(0, 0, 0)), m.AddMesh(grid));
}

void AddGimmickFloorMarks(Model& m, int type) {
  const int family = BtlStageDefGet(type) ? BtlStageDefGet(type)->gimmickFamily : 0;
  if (family == GIMMICK_LIGHT || family == GIMMICK_BOSSLIGHT) AddLitFloor(m, type, type == 7 ? 100.0f : 50.0f);
  const std::vector<GimmickFloorMark> marks = GimmickFloorMarks(type);
  if (marks.empty()) return;
  const int hole = m.AddMaterial("hole", {0.05f, 0.0f, 0.1f, 1});
  const int rim = m.AddMaterial("rim", {0.6f, 0.2f, 0.9f, 1});
  const int belt = m.AddMaterial("belt", {0.25f, 0.25f, 0.3f, 1});
  const int tip = m.AddMaterial("tip", {1.0f, 0.85f, 0.1f, 1});
  // Apart from the stage's root, so that the stage's own motion leaves the marks on their cells.
  const int top = m.AddNode("marks", -1, Translation(0, 0, 0));
  const int width = FieldMapLayout(type).width, height = FieldMapLayout(type).height;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const GimmickFloorMark& k = marks[i];
    const float x = float(k.col - width / 2) * kCell, z = float(height / 2 - k.row) * kCell;
    const std::string id = "mark" + std::to_string(i);
    if (k.kind == kGimmickMarkHole) {
      m.Attach(m.AddNode(id + "r", top, Translation(x, -2, z)), m.AddBox(id + "r", {90, 2, 90}, rim));
      m.Attach(m.AddNode(id, top, Translation(x, -4, z)), m.AddBox(id, {65, 2, 65}, hole));
      continue;
    }
    // A plate with a bright tip towards where it leads (rows grow towards -z).
    m.Attach(m.AddNode(id, top, Translation(x, -2, z)),
             m.AddBox(id, {90, 2, 90}, k.kind == kGimmickMarkBelt ? belt : rim));
    const float tx = x + float(k.dx) * 55, tz = z - float(k.dy) * 55;
    m.Attach(m.AddNode(id + "t", top, Translation(tx, -4, tz)), m.AddBox(id + "t", {30, 2, 30}, tip));
  }
}

bool IsGimmickParticle(const std::string& name) {
  return name.rfind("lf_", 0) == 0 || name.rfind("map05_smoke_", 0) == 0 || name.rfind("map09_smo", 0) == 0;
}

// A leaf is a diamond, dust and smoke a round cloud.
Bytes GimmickParticlePicture(const std::string& name) {
  constexpr int kSize = 64;
  Canvas c(kSize, kSize, 0);
  const bool leaf = name.rfind("lf_", 0) == 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int dx = std::abs(2 * x + 1 - kSize), dy = std::abs(2 * y + 1 - kSize);
      const bool inside = leaf ? dx + 2 * dy < kSize : dx * dx + dy * dy < kSize * kSize * 3 / 4;
      if (inside) c.Fill(x, y, 1, 1, Rgba(235, 240, 255));
    }
  c.TextCentred(0, 0, kSize, kSize, 18, Rgba(40, 40, 90), name.substr(name.size() - 2));
  return c.Gim();
}

Bytes GimmickMarksMotion() {
  Motion motion(1.0f);
  motion.AddTrack("marks")
      .Key(0, {0, 0, 0}, {0, 0, 0, 1})
      .Key(0.5f, {0, -3, 0}, {0, 0, 0, 1}, {1, 1.5f, 1})
      .Key(1.0f, {0, 0, 0}, {0, 0, 0, 1});
  return motion.Write();
}

}  // namespace krakel::data
