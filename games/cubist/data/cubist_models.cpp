// The cube puzzle's 3D models for the demo disc, written with the package's model and motion
// writers. Shapes (y grows downwards, so "up" is -y). The view places a cell's things at the
// cell's back edge line (its z) and its middle in x, so the models of cells have their origin
// there: x centred, z from -100 (front) to 0 (back):
// - cubes "c_nml1", "cube_adv", "cube_fob": boxes of 100, y from -50 to 50; the normal cube is
//   textured "CUBIST_cube1" (the stage theme swaps it), advantage and forbidden carry a picture
//   of their own with their symbol on every face;
// - panels "c_blue", "c_red", "c_green": 96 by 96 plates one unit above the floor, textured
//   in their colour; symbols "b_mark", "r_mark", "g_mark": small flat boxes in the panel's
//   colour with a white rim, centred on their origin (they spin about it);
// - effects "c_effe.qms" (row drop, a burst 100 wide centred in x over the lost row, 1.0 long)
//   and "c_effe2.qms" (cube capture, a flat frame round the cube's cell, 2.0 long), each with
//   its motion;
// - floors "flWW_base" (WW = width 4..9; W x 100 wide, from z -2550 to 0 behind the front edge
//   the view puts at zFront), "flWW_add" (one row, z -100 to 0) and "flWW_top" (like the base),
//   top face at y 0, 100 thick, textured "CUBIST_fl01";
// - the menu box "cubistbx01" with a lid that opens over its 1.0-long motion, "01" on its face;
// - the theme pictures "CUBIST_cube1".."CUBIST_cube10" and "CUBIST_fl01".."CUBIST_fl10": ten
//   hues each, their number drawn;
// - figures (one archive per character, cubist_v3d_files.h): a jointed figure 70 tall in
//   the character's colour, feet at its origin, with named nodes (root, body, head, arm_l, arm_r,
//   leg_l, leg_r and the limbs' meshes) and seven motions 8.0 long (wait, run, fall, press,
//   stand, balance, roll) under the file names the view loads; every motion has a track for
//   every node, since the package poses only the nodes a motion names.
#include "games/cubist/data/cubist_models.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "games/cubist/view/cubist_v3d_files.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"

namespace cubist::data {

namespace {

using qmxtool::Model;
using qmxtool::Motion;
using qmxtool::Translation;
using qmxtool::Vec3;
using qmxtool::Vec4;
using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

const std::uint32_t kWhite = Rgba(255, 255, 255);

// A colour of a hue (degrees), saturation and value (0..1).
std::uint32_t Hsv(float hue, float s, float v) {
  const float c = v * s, h = std::fmod(hue, 360.0f) / 60.0f;
  const float x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
  float r = 0, g = 0, b = 0;
  if (h < 1) r = c, g = x;
  else if (h < 2) r = x, g = c;
  else if (h < 3) g = c, b = x;
  else if (h < 4) g = x, b = c;
  else if (h < 5) r = x, b = c;
  else r = c, b = x;
  const float m = v - c;
  return Rgba(int((r + m) * 255), int((g + m) * 255), int((b + m) * 255));
}

Vec4 Unit(std::uint32_t rgba) {
  return {float(rgba & 0xFF) / 255, float((rgba >> 8) & 0xFF) / 255, float((rgba >> 16) & 0xFF) / 255, 1};
}

tools::ArchiveFile Entry(const std::string& name, Bytes data) { return {name, std::move(data), false}; }

// A box whose origin is the middle of its back edge line (x and y centred, z from -100 to 0).
Bytes TexturedBox(const std::string& texture, Vec3 half) {
  Model m;
  const int material = m.AddMaterial("face", {1, 1, 1, 1}, texture);
  m.Attach(m.AddNode("root", -1, Translation(0, 0, -half[2])), m.AddBox("box", half, material));
  return m.Write();
}

Bytes Plate(const std::string& texture) {
  Model m;
  const int material = m.AddMaterial("plate", {1, 1, 1, 1}, texture);
  m.Attach(m.AddNode("root", -1, Translation(0, -1, -50)), m.AddBox("plate", {48, 0.5f, 48}, material));
  return m.Write();
}

Bytes Symbol(std::uint32_t colour) {
  Model m;
  const int face = m.AddMaterial("symbol", Unit(colour));
  const int rim = m.AddMaterial("rim", {1, 1, 1, 1});
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  m.Attach(root, m.AddBox("symbol", {30, 30, 6}, face));
  m.Attach(m.AddNode("rim", root, Translation(0, 0, 0)), m.AddBox("rim", {34, 34, 3}, rim));
  return m.Write();
}

// An effect: one node "efe" carrying a flat box, and its motion growing the node to full size
// over its length.
Bytes EffectModel(Vec3 half, float z, std::uint32_t colour) {
  Model m;
  const int material = m.AddMaterial("effect", Unit(colour));
  const int root = m.AddNode("root", -1, Translation(0, 0, z));
  m.Attach(m.AddNode("efe", root, Translation(0, 0, 0)), m.AddBox("burst", half, material));
  return m.Write();
}

// A track that holds a node at its rest place: nodes a motion leaves out are not posed at all.
void Hold(Motion& motion, const char* node, Vec3 rest, float length) {
  motion.AddTrack(node).Key(0, rest, {0, 0, 0, 1}).Key(length, rest, {0, 0, 0, 1});
}

Bytes EffectMotion(float length, float z) {
  Motion motion(length);
  Hold(motion, "root", {0, 0, z}, length);
  motion.AddTrack("efe")
      .Key(0, {0, 0, 0}, {0, 0, 0, 1}, {0.2f, 0.2f, 0.2f})
      .Key(length / 2, {0, -20, 0}, qmxtool::QuatY(0.8f), {1.0f, 1.5f, 1.0f})
      .Key(length, {0, -40, 0}, qmxtool::QuatY(1.6f), {1.2f, 0.1f, 1.2f});
  return motion.Write();
}

Bytes Floor(int width, float zNear, float zFar) {
  Model m;
  const int material = m.AddMaterial("floor", {1, 1, 1, 1}, "CUBIST_fl01");
  const float depth = zFar - zNear;
  m.Attach(m.AddNode("root", -1, Translation(0, 50, zNear + depth / 2)),
           m.AddBox("floor", {width * 50.0f, 50, depth / 2}, material));
  return m.Write();
}

Bytes MenuBox() {
  Model m;
  const int face = m.AddMaterial("face", {1, 1, 1, 1}, "cubistbx01_face");
  const int lid = m.AddMaterial("lid", Unit(Rgba(240, 200, 60)));
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  m.Attach(root, m.AddBox("box", {100, 100, 100}, face));
  // The lid hinges on the box's back top edge.
  const int hinge = m.AddNode("hinge", root, Translation(0, -100, 100));
  m.Attach(m.AddNode("lid", hinge, Translation(0, -8, -100)), m.AddBox("lid", {104, 8, 104}, lid));
  return m.Write();
}

Bytes MenuBoxMotion() {
  Motion motion(1.0f);
  Hold(motion, "root", {0, 0, 0}, 1.0f);
  Hold(motion, "lid", {0, -8, -100}, 1.0f);
  motion.AddTrack("hinge")
      .Key(0, {0, -100, 100}, {0, 0, 0, 1})
      .Key(0.15f, {0, -100, 100}, qmxtool::QuatX(-0.5f))
      .Key(1.0f, {0, -100, 100}, qmxtool::QuatX(0));
  return motion.Write();
}

// ---- Figures ----------------------------------------------------------------------------------

// The figure's measures, model units. The menus stand it at (80, 80, -2350), feet at its origin,
// below the upper-right picture frame: it must be short enough (70 units, under a cube's height)
// for its head to stay in the lower panel.
constexpr float kFigureScale = 0.5f;
constexpr float kBodyY = -70 * kFigureScale, kHeadY = -122 * kFigureScale;
constexpr float kArmMesh = 28 * kFigureScale, kLegMesh = 20 * kFigureScale;

struct Joint {
  const char* name;
  Vec3 rest;  // shoulder or hip, relative to the body's root
};
constexpr Joint kLimbs[4] = {{"arm_l", {-34 * kFigureScale, -100 * kFigureScale, 0}},
                             {"arm_r", {34 * kFigureScale, -100 * kFigureScale, 0}},
                             {"leg_l", {-12 * kFigureScale, -40 * kFigureScale, 0}},
                             {"leg_r", {12 * kFigureScale, -40 * kFigureScale, 0}}};

// Theme picture n (1..10): cubes in ten hues from red, floors in ten darker hues from blue (so
// theme 6 puts cyan cubes on a yellow floor).
std::uint32_t CubeThemeColour(int n) { return Hsv(36.0f * float(n - 1), 0.85f, 0.95f); }
std::uint32_t FloorThemeColour(int n) { return Hsv(36.0f * float(n - 1) + 240, 0.7f, 0.75f); }

std::uint32_t CharacterColour(int character) { return Hsv(40.0f * float(character) + 15, 0.6f, 0.95f); }

Bytes Figure(int character) {
  Model m;
  const int skin = m.AddMaterial("body", Unit(CharacterColour(character)));
  const int head = m.AddMaterial("head", Unit(Rgba(250, 220, 190)));
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  const float s = kFigureScale;
  const int body = m.AddNode("body", root, Translation(0, kBodyY, 0));
  m.Attach(body, m.AddBox("body", {24 * s, 32 * s, 14 * s}, skin));
  m.Attach(m.AddNode("head", root, Translation(0, kHeadY, 0)), m.AddBox("head", {18 * s, 18 * s, 18 * s}, head));
  for (const Joint& j : kLimbs) {
    const int joint = m.AddNode(j.name, root, Translation(j.rest[0], j.rest[1], j.rest[2]));
    const bool arm = j.name[0] == 'a';
    m.Attach(m.AddNode(std::string(j.name) + "_mesh", joint, Translation(0, arm ? kArmMesh : kLegMesh, 0)),
             m.AddBox(std::string(j.name) + "_box", arm ? Vec3{8 * s, kArmMesh, 8 * s} : Vec3{10 * s, kLegMesh, 10 * s},
                      skin));
  }
  return m.Write();
}

// A pose: the swing of arms and legs about x, the arms' spread about z, and the root's turn
// about x (a tumble) and lift, each as an amplitude of a wave over the motion's length.
struct Pose {
  float armSwing, legSwing, armSpread, tumble, lift, cycles;
};
constexpr Pose kPoses[7] = {
    {0.15f, 0.0f, 0.1f, 0.0f, 4, 1},     // wait: a slow breath
    {1.0f, 0.9f, 0.0f, 0.0f, 10, 4},     // run: limbs swinging
    {0.6f, 0.6f, 1.2f, 1.6f, 0, 1},      // fall: arms flung out, tumbling
    {-1.4f, 0.3f, 0.0f, 0.4f, 0, 0.5f},  // press: arms pushed forward
    {0.0f, 0.0f, 2.6f, 0.0f, 0, 0.5f},   // stand: arms raised
    {0.3f, 0.4f, 1.5f, 0.3f, 0, 2},      // balance: arms out, rocking
    {0.2f, 0.2f, 0.3f, 6.28f, 40, 1},    // roll: a full turn
};

Bytes FigureMotion(const Pose& pose) {
  constexpr float kLength = 8.0f;
  // Keys are gathered first: a motion's tracks live in a vector that moves as it grows.
  qmxtool::Track root{"root", {}};
  qmxtool::Track limbs[4];
  for (int k = 0; k <= 16; ++k) {
    const float t = kLength * float(k) / 16, phase = 6.2831853f * pose.cycles * float(k) / 16;
    const float wave = std::sin(phase);
    const float tumble = pose.tumble > 6 ? pose.tumble * float(k) / 16 : pose.tumble * wave;
    root.Key(t, {0, -pose.lift * std::fabs(wave), 0}, qmxtool::QuatX(tumble));
    for (int i = 0; i < 4; ++i) {
      const bool arm = i < 2;
      const float side = i % 2 ? 1.0f : -1.0f;
      // A negative arm swing (press) is a held offset rather than a wave.
      const float swing = arm && pose.armSwing < 0 ? pose.armSwing
                                                  : (arm ? pose.armSwing : pose.legSwing) * (arm ? wave : -wave) * side;
      const float spread = arm ? -side * pose.armSpread : 0.0f;
      const Vec4 qx = qmxtool::QuatX(swing), qz = qmxtool::QuatZ(spread);
      // The spread first, then the swing about the shoulder.
      const Vec4 q = {qx[3] * qz[0] + qx[0] * qz[3] + qx[1] * qz[2] - qx[2] * qz[1],
                      qx[3] * qz[1] - qx[0] * qz[2] + qx[1] * qz[3] + qx[2] * qz[0],
                      qx[3] * qz[2] + qx[0] * qz[1] - qx[1] * qz[0] + qx[2] * qz[3],
                      qx[3] * qz[3] - qx[0] * qz[0] - qx[1] * qz[1] - qx[2] * qz[2]};
      limbs[i].Key(t, kLimbs[i].rest, q);
    }
  }
  Motion motion(kLength);
  Hold(motion, "body", {0, kBodyY, 0}, kLength);
  Hold(motion, "head", {0, kHeadY, 0}, kLength);
  for (const Joint& j : kLimbs)
    Hold(motion, (std::string(j.name) + "_mesh").c_str(), {0, j.name[0] == 'a' ? kArmMesh : kLegMesh, 0}, kLength);
  motion.AddTrack("root").keys = root.keys;
  for (int i = 0; i < 4; ++i) motion.AddTrack(kLimbs[i].name).keys = limbs[i].keys;
  return motion.Write();
}

}  // namespace

std::vector<std::uint8_t> Labelled(const std::string& label, std::uint32_t colour, int side) {
  Canvas c(side, side);
  c.Fill(0, 0, side, side, colour);
  c.Outline(0, 0, side, side, 2, kWhite);
  c.TextCentred(0, 0, side, side, side / 3, kWhite, label);
  return c.Gim();
}

std::vector<std::uint8_t> Tile(std::uint32_t colour, int side) {
  Canvas c(side, side);
  c.Fill(0, 0, side, side, colour);
  const int inset = side / 5;
  c.Outline(inset, inset, side - 2 * inset, side - 2 * inset, 2, kWhite);
  c.Outline(0, 0, side, side, 2, kWhite);
  return c.Gim();
}

std::vector<tools::ArchiveFile> MainModels() {
  std::vector<tools::ArchiveFile> files;
  for (int n = 1; n <= 10; ++n) {
    char floor[24];
    std::snprintf(floor, sizeof floor, "CUBIST_fl%02d.gim", n);
    files.push_back(Entry("CUBIST_cube" + std::to_string(n) + ".gim", Tile(CubeThemeColour(n))));
    files.push_back(Entry(floor, Tile(FloorThemeColour(n))));
  }
  files.push_back(Entry("c_nml1.psp.qmr", TexturedBox("CUBIST_cube1", {50, 50, 50})));
  files.push_back(Entry("cube_adv_face.gim", Labelled("+", Rgba(220, 70, 220))));
  files.push_back(Entry("cube_adv.psp.qmr", TexturedBox("cube_adv_face", {50, 50, 50})));
  files.push_back(Entry("cube_fob_face.gim", Labelled("X", Rgba(60, 20, 30))));
  files.push_back(Entry("cube_fob.psp.qmr", TexturedBox("cube_fob_face", {50, 50, 50})));
  const std::uint32_t blue = Rgba(30, 60, 255), red = Rgba(255, 30, 30), green = Rgba(30, 220, 60);
  files.push_back(Entry("c_blue_face.gim", Tile(blue)));
  files.push_back(Entry("c_red_face.gim", Tile(red)));
  files.push_back(Entry("c_green_face.gim", Tile(green)));
  files.push_back(Entry("c_blue.psp.qmr", Plate("c_blue_face")));
  files.push_back(Entry("c_red.psp.qmr", Plate("c_red_face")));
  files.push_back(Entry("c_green.psp.qmr", Plate("c_green_face")));
  files.push_back(Entry("b_mark.psp.qmr", Symbol(blue)));
  files.push_back(Entry("r_mark.psp.qmr", Symbol(red)));
  files.push_back(Entry("g_mark.psp.qmr", Symbol(green)));
  files.push_back(Entry("c_effe.qms.psp.qmr", EffectModel({50, 30, 20}, -146, Rgba(255, 150, 40))));
  files.push_back(Entry("c_effe.qms.qmm", EffectMotion(1.0f, -146)));
  files.push_back(Entry("c_effe2.qms.psp.qmr", EffectModel({55, 5, 55}, -50, Rgba(255, 255, 160))));
  files.push_back(Entry("c_effe2.qms.qmm", EffectMotion(2.0f, -50)));
  for (int width = 4; width <= 9; ++width) {
    char name[32];
    std::snprintf(name, sizeof name, "fl%02d_base.psp.qmr", width);
    files.push_back(Entry(name, Floor(width, -2550, 0)));
    std::snprintf(name, sizeof name, "fl%02d_add.psp.qmr", width);
    files.push_back(Entry(name, Floor(width, -100, 0)));
    std::snprintf(name, sizeof name, "fl%02d_top.psp.qmr", width);
    files.push_back(Entry(name, Floor(width, -2550, 0)));
  }
  files.push_back(Entry("cubistbx01_face.gim", Tile(Rgba(200, 120, 40))));
  files.push_back(Entry("cubistbx01.psp.qmr", MenuBox()));
  files.push_back(Entry("cubistbx01.qmm", MenuBoxMotion()));
  return files;
}

std::vector<tools::ArchiveFile> CharacterModels(int character) {
  const cubist::CharacterFiles& f = cubist::kCharacterFiles[character];
  std::vector<tools::ArchiveFile> files = {Entry(f.model, Figure(character))};
  for (int pose = 0; pose < 7; ++pose) files.push_back(Entry(f.motions[pose], FigureMotion(kPoses[pose])));
  return files;
}

}  // namespace cubist::data
