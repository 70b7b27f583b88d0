// The field scene's models for the mode archives, built from boxes so that a screenshot reads:
// each die face carries its number as pips (face 1's pip red), the die kinds differ in body
// colour, the floor tiles of each level group in colour with a dark rim so the cells stand apart,
// the walker is a red figure with a yellow nose on its front, smoke is a grey puff and the Happy
// One a yellow star with an orange ring. The world's y runs downward: a height h is y = -h.
#include "games/dicer/data/dicer_models.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "games/dicer/play/scene_names.h"
#include "tools/qmx/qmxwriter.h"

namespace {

using qmxtool::Model;
using qmxtool::Motion;
using qmxtool::Translation;
using qmxtool::Vec4;
using Bytes = std::vector<std::uint8_t>;

constexpr float kHalf = 500.0f;      // world units: half a die
constexpr float kPipHalf = 85.0f;    // world units
constexpr float kPipDepth = 12.0f;   // world units the pips stand out of a face
constexpr float kPipSpread = 270.0f;  // world units from a face's centre to a corner pip

// Pip places on a face, in corner steps (u, v from -1 to 1), for the numbers 1 to 6.
struct Pips {
  int count;
  int uv[6][2];
};
constexpr Pips kPips[7] = {{0, {}},
                           {1, {{0, 0}}},
                           {2, {{-1, -1}, {1, 1}}},
                           {3, {{-1, -1}, {0, 0}, {1, 1}}},
                           {4, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}},
                           {5, {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}}},
                           {6, {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}}}};

// The face of each number at rest (code 0x123, no rotation): 1 on top (-y), 2 toward the grid's
// -y (-z), 3 toward +x, and their opposites.
struct FaceAxis {
  int axis;    // 0 x, 1 y, 2 z
  float sign;  // the outward side
};
constexpr FaceAxis kFaceAxes[7] = {{0, 0}, {1, -1}, {2, -1}, {0, 1}, {0, -1}, {2, 1}, {1, 1}};

void AddPips(Model& m, int root, int number, int black, int red) {
  const FaceAxis f = kFaceAxes[number];
  const int u = (f.axis + 1) % 3, v = (f.axis + 2) % 3;
  for (int p = 0; p < kPips[number].count; ++p) {
    float centre[3] = {};
    centre[f.axis] = f.sign * (kHalf + kPipDepth * 0.5f - 2.0f);
    centre[u] = kPipSpread * float(kPips[number].uv[p][0]);
    centre[v] = kPipSpread * float(kPips[number].uv[p][1]);
    qmxtool::Vec3 half{kPipHalf, kPipHalf, kPipHalf};
    half[f.axis] = kPipDepth * 0.5f + 2.0f;
    const std::string name = "pip" + std::to_string(number) + "_" + std::to_string(p);
    m.Attach(m.AddNode(name, root, Translation(centre[0], centre[1], centre[2])),
             m.AddBox(name, half, number == 1 ? red : black));
  }
}

Bytes DieModel(Vec4 body) {
  Model m;
  const int bodyMaterial = m.AddMaterial("body", body);
  const int black = m.AddMaterial("pip", {0.08f, 0.08f, 0.1f, 1});
  const int red = m.AddMaterial("pip1", {0.85f, 0.05f, 0.05f, 1});
  const int root = m.AddNode("dice", -1, qmxtool::Identity());
  m.Attach(m.AddNode("body", root, qmxtool::Identity()), m.AddBox("body", {kHalf, kHalf, kHalf}, bodyMaterial));
  for (int n = 1; n <= 6; ++n) AddPips(m, root, n, black, red);
  return m.Write();
}

// A floor cell: a slab under the floor surface with a lighter inset top.
Bytes FloorTile(Vec4 colour) {
  Model m;
  const int rim = m.AddMaterial("rim", {colour[0] * 0.45f, colour[1] * 0.45f, colour[2] * 0.45f, 1});
  const int top = m.AddMaterial("top", colour);
  const int root = m.AddNode("tile", -1, qmxtool::Identity());
  m.Attach(m.AddNode("slab", root, Translation(0, 60, 0)), m.AddBox("slab", {kHalf, 60, kHalf}, rim));
  m.Attach(m.AddNode("top", root, Translation(0, -2, 0)), m.AddBox("top", {430, 4, 430}, top));
  return m.Write();
}

// The walker: legs, body, head with a nose on its front (+z) and two arms on swing nodes that
// the motions turn about the shoulders.
Bytes Walker(Vec4 colour, int studs = 0) {
  Model m;
  const int body = m.AddMaterial("body", colour);
  const int skin = m.AddMaterial("skin", {0.95f, 0.8f, 0.65f, 1});
  const int nose = m.AddMaterial("nose", {1.0f, 0.85f, 0.1f, 1});
  const int dark = m.AddMaterial("legs", {0.15f, 0.15f, 0.3f, 1});
  const int root = m.AddNode("null1", -1, qmxtool::Identity());
  const int trunk = m.AddNode("trunk", root, qmxtool::Identity());
  m.Attach(m.AddNode("legs", trunk, Translation(0, -150, 0)), m.AddBox("legs", {150, 150, 100}, dark));
  m.Attach(m.AddNode("body", trunk, Translation(0, -450, 0)), m.AddBox("body", {190, 150, 130}, body));
  m.Attach(m.AddNode("head", trunk, Translation(0, -730, 0)), m.AddBox("head", {150, 130, 140}, skin));
  m.Attach(m.AddNode("nose", trunk, Translation(0, -720, 170)), m.AddBox("nose", {40, 40, 40}, nose));
  for (const char* side : {"l", "r"}) {
    const float x = side[0] == 'l' ? -250.0f : 250.0f;
    const int shoulder = m.AddNode(std::string("shoulder_") + side, trunk, Translation(x, -580, 0));
    const int swing = m.AddNode(std::string("arm_") + side, shoulder, qmxtool::Identity());
    m.Attach(m.AddNode(std::string("hand_") + side, swing, Translation(0, 160, 0)),
             m.AddBox(std::string("arm_") + side, {55, 170, 55}, body));
  }
  // A row of studs on the head counts the character's number.
  for (int i = 0; i < studs; ++i) {
    const float x = (float(i) - float(studs - 1) / 2) * 50.0f;
    m.Attach(m.AddNode("stud" + std::to_string(i), trunk, Translation(x, -880, 0)), m.AddBox("stud" + std::to_string(i), {18, 24, 18}, nose));
  }
  return m.Write();
}

// A motion of `seconds`: the arms swing about x by the given angles (radians) and the trunk dips,
// furthest at the middle.
Bytes WalkerMotion(float leftArm, float rightArm, float dip, float seconds = 1.0f) {
  Motion motion(seconds);
  const float half = seconds * 0.5f;
  motion.AddTrack("arm_l").Key(0, {0, 0, 0}, qmxtool::QuatX(0)).Key(half, {0, 0, 0}, qmxtool::QuatX(leftArm))
      .Key(seconds, {0, 0, 0}, qmxtool::QuatX(0));
  motion.AddTrack("arm_r").Key(0, {0, 0, 0}, qmxtool::QuatX(0)).Key(half, {0, 0, 0}, qmxtool::QuatX(rightArm))
      .Key(seconds, {0, 0, 0}, qmxtool::QuatX(0));
  motion.AddTrack("trunk").Key(0, {0, 0, 0}, qmxtool::QuatX(0)).Key(half, {0, dip, 0}, qmxtool::QuatX(0))
      .Key(seconds, {0, 0, 0}, qmxtool::QuatX(0));
  return motion.Write();
}

Bytes Shape(const char* name, Vec4 colour, qmxtool::Vec3 half, float height) {
  Model m;
  const int material = m.AddMaterial(name, colour);
  m.Attach(m.AddNode(name, -1, Translation(0, -height, 0)), m.AddBox(name, half, material));
  return m.Write();
}

// The smoke puff: a white box whose material takes the mode's smoke frame picture through the
// texture named "smoke_008", which the game replaces frame by frame.
Bytes SmokeModel() {
  Model m;
  const int material = m.AddMaterial("smoke", {1, 1, 1, 1}, kSmokeTexture);
  m.Attach(m.AddNode("smoke", -1, qmxtool::Identity()), m.AddBox("smoke", {260, 200, 260}, material));
  return m.Write();
}

// The Happy One's parts turn a full circle about the vertical in a second.
Bytes TurnMotion(const char* node, float height) {
  Motion motion(1.0f);
  qmxtool::Track& t = motion.AddTrack(node);
  for (int k = 0; k <= 4; ++k) t.Key(0.25f * float(k), {0, -height, 0}, qmxtool::QuatY(1.5707964f * float(k)));
  return motion.Write();
}

// The menu model: a pad under each item's floor point on a "pads" node that the phase motions
// raise from below the floor (entries), hold (waiting) or sink (leaving).
Bytes MenuModel() {
  static const float kPads[6][2] = {{-2240, 0}, {0, 0}, {2240, 0}, {4480, 0}, {0, 2240}, {0, -2240}};
  static const Vec4 kColours[6] = {{0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.5f, 0.95f, 1}, {0.95f, 0.75f, 0.2f, 1},
                                   {0.35f, 0.8f, 0.4f, 1}, {0.7f, 0.4f, 0.85f, 1}, {0.6f, 0.6f, 0.6f, 1}};
  Model m;
  const int root = m.AddNode("main", -1, qmxtool::Identity());
  const int pads = m.AddNode("pads", root, qmxtool::Identity());
  for (int k = 0; k < 6; ++k) {
    const std::string name = "pad" + std::to_string(k);
    m.Attach(m.AddNode(name, pads, Translation(kPads[k][0], 30, kPads[k][1])),
             m.AddBox(name, {420, 30, 420}, m.AddMaterial(name, kColours[k])));
  }
  return m.Write();
}

// The pads' height over a phase motion: from `from` to `to` world units below the floor.
Bytes PadsMotion(int frames, float from, float to) {
  const float seconds = float(frames) / 60.0f;
  Motion motion(seconds);
  motion.AddTrack("pads").Key(0, {0, from, 0}, qmxtool::QuatY(0)).Key(seconds, {0, to, 0}, qmxtool::QuatY(0));
  return motion.Write();
}

// The cursor: a yellow frame of four bars around an item's pad.
Bytes MenuCursor() {
  Model m;
  const int yellow = m.AddMaterial("cursor", {1.0f, 0.9f, 0.1f, 1});
  const int root = m.AddNode("cursor", -1, qmxtool::Identity());
  const float kBars[4][4] = {{0, -520, 520, 60}, {0, 520, 520, 60}, {-520, 0, 60, 520}, {520, 0, 60, 520}};
  for (int k = 0; k < 4; ++k) {
    const std::string name = "bar" + std::to_string(k);
    m.Attach(m.AddNode(name, root, Translation(kBars[k][0], -40, kBars[k][1])),
             m.AddBox(name, {kBars[k][2], 40, kBars[k][3]}, yellow));
  }
  return m.Write();
}

Bytes HappySide() {
  Model m;
  const int orange = m.AddMaterial("ring", {1.0f, 0.55f, 0.1f, 1});
  const int root = m.AddNode("side", -1, Translation(0, -300, 0));
  for (int k = 0; k < 8; ++k) {
    const float a = 0.785398f * float(k);
    const std::string name = "petal" + std::to_string(k);
    m.Attach(m.AddNode(name, root, Translation(600.0f * std::cos(a), 0, 600.0f * std::sin(a))),
             m.AddBox(name, {110, 110, 110}, orange));
  }
  return m.Write();
}

}  // namespace

// The menu camera's flight along the menu view's line of sight (the view of camera preset 6): from
// far back in to the view, held, down toward the items, then from a little back in again. The
// camera reads a key's translation as the eye (x, -y, -z) and the rows of its rotation, their x
// turned over, as up and line of sight.
Bytes MenuCameraMotion() {
  const float eye[3] = {5800, -8600, -9100}, sight[3] = {-2500, 4400, 5000};
  const float length = std::sqrt(sight[0] * sight[0] + sight[1] * sight[1] + sight[2] * sight[2]);
  const float d[3] = {sight[0] / length, sight[1] / length, sight[2] / length};
  // Up is the world's y made square to the line of sight.
  float u[3] = {-d[1] * d[0], 1 - d[1] * d[1], -d[1] * d[2]};
  const float ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (float& c : u) c /= ul;
  const float r1[3] = {-u[0], u[1], u[2]}, r2[3] = {-d[0], d[1], d[2]};
  const float r0[3] = {r1[1] * r2[2] - r1[2] * r2[1], r1[2] * r2[0] - r1[0] * r2[2], r1[0] * r2[1] - r1[1] * r2[0]};
  const float w = std::sqrt(1 + r0[0] + r1[1] + r2[2]) / 2;
  const Vec4 turn{(r1[2] - r2[1]) / (4 * w), (r2[0] - r0[2]) / (4 * w), (r0[1] - r1[0]) / (4 * w), w};
  // (seconds, world units along the line of sight from the menu view)
  const float kKeys[6][2] = {{0, -9000}, {1.7333333f, 0}, {2.5166667f, 0}, {4.15f, 2500}, {4.1833334f, -3000},
                             {kMenuCameraSeconds, 0}};
  Motion motion(kMenuCameraSeconds);
  qmxtool::Track& track = motion.AddTrack("camera");
  for (const auto& k : kKeys) {
    const float e[3] = {eye[0] + d[0] * k[1], eye[1] + d[1] * k[1], eye[2] + d[2] * k[1]};
    track.Key(k[0], {e[0], -e[1], -e[2]}, turn);
  }
  return motion.Write();
}

std::vector<tools::ArchiveFile> MenuArchiveModels() {
  std::vector<tools::ArchiveFile> files;
  files.push_back({kMenuModelFile, MenuModel(), true});
  // first entry and later entries rise, waiting holds, the six leaving flights sink.
  for (int k = 0; kMenuModelMotions[k] != nullptr; ++k) {
    const float from = k == 0 ? 600.0f : k == 1 ? 200.0f : 0.0f, to = k >= 3 ? 600.0f : 0.0f;
    files.push_back({kMenuModelMotions[k], PadsMotion(kMenuMotionFrames[k], from, to), true});
  }
  files.push_back({kMenuCameraFile, MenuCameraMotion(), true});
  files.push_back({kMenuCursorFile, MenuCursor(), true});
  files.push_back({kMenuCapFile, Shape("cap", {0.9f, 0.1f, 0.1f, 1}, {300, 120, 300}, 1100), true});
  files.push_back({kMenuLineFile, Shape("line", {0.35f, 0.45f, 0.75f, 1}, {14, 6, 16800}, 0), true});
  files.push_back({kMenuBeamFile, Shape("beam", {0.5f, 1.0f, 1.0f, 1}, {24, 16, 90}, 0), true});
  static const Vec4 kColours[5] = {{0.85f, 0.15f, 0.15f, 1}, {0.2f, 0.4f, 0.9f, 1}, {0.95f, 0.8f, 0.15f, 1},
                                   {0.2f, 0.75f, 0.3f, 1}, {0.75f, 0.3f, 0.8f, 1}};
  for (int a = 0; a < 5; ++a) files.push_back({kMenuCharFiles[a], Walker(kColours[a]), true});
  // Each motion told apart by its arms and dip; the five stop poses raise the arms each its own way.
  for (int k = 0; k < kMenuCharMotionCount; ++k) {
    const float swing = 0.2f + 0.12f * float(k % 21);
    const float left = k >= 21 ? 3.0f - 0.4f * float(k - 21) : swing, right = k >= 21 ? -0.5f * float(k - 21) : -swing;
    files.push_back({kMenuCharMotions[k],
                     WalkerMotion(left, right, float(10 * (k % 7)), float(kMenuCharMotionFrames[k]) / 60.0f), true});
  }
  return files;
}

std::vector<tools::ArchiveFile> PuzzleArchiveModels() {
  static const Vec4 kKinds[kDieKinds] = {
      {0.97f, 0.97f, 0.95f, 1}, {0.72f, 0.5f, 0.28f, 1}, {0.6f, 0.85f, 1.0f, 1}, {0.55f, 0.55f, 0.55f, 1},
      {0.45f, 0.5f, 0.65f, 1}};
  static const Vec4 kLevels[kFloorLevels] = {
      {0.3f, 0.65f, 0.35f, 1}, {0.35f, 0.5f, 0.8f, 1}, {0.8f, 0.6f, 0.3f, 1}, {0.6f, 0.4f, 0.75f, 1},
      {0.75f, 0.35f, 0.4f, 1}, {0.3f, 0.7f, 0.7f, 1}, {0.7f, 0.7f, 0.3f, 1}, {0.5f, 0.5f, 0.5f, 1},
      {0.4f, 0.3f, 0.25f, 1}, {0.25f, 0.3f, 0.5f, 1}};
  std::vector<tools::ArchiveFile> files;
  for (int k = 0; k < kDieKinds; ++k) files.push_back({kDieKindFiles[k], DieModel(kKinds[k]), true});
  for (int n = 0; n < kFloorLevels; ++n) files.push_back({kFloorLevelFiles[n], FloorTile(kLevels[n]), true});
  files.push_back({kPuzzleCharFile, Walker({0.85f, 0.15f, 0.15f, 1}), true});
  // wait, walk, push, down, sit, banzai: told apart by how the arms and trunk move.
  const float kArms[6][3] = {{0.1f, 0.1f, 20}, {0.8f, -0.8f, 40}, {-1.4f, -1.4f, 0},
                             {-0.3f, -0.3f, 150}, {-0.6f, -0.6f, 200}, {3.0f, 3.0f, -60}};
  for (int i = 0; kPuzzleMotions[i] != nullptr; ++i)
    files.push_back({kPuzzleMotions[i], WalkerMotion(kArms[i][0], kArms[i][1], kArms[i][2]), true});
  files.push_back({kHappyTopFile, Shape("top", {1.0f, 0.9f, 0.15f, 1}, {260, 260, 260}, 900), true});
  files.push_back({kHappyTopMotions[0], TurnMotion("top", 900), true});
  files.push_back({kHappySideFile, HappySide(), true});
  files.push_back({kHappySideMotions[0], TurnMotion("side", 300), true});
  files.push_back({kSmokeFile, SmokeModel(), true});
  return files;
}

std::vector<tools::ArchiveFile> ColourWalkerModels() {
  // Body colours near the players' own: blue, green, pink and yellow (red is PUZZLE's walker).
  static const Vec4 kBodies[kColourChars] = {{0.85f, 0.15f, 0.15f, 1}, {0.2f, 0.4f, 0.9f, 1}, {0.2f, 0.75f, 0.3f, 1},
                                             {0.95f, 0.55f, 0.75f, 1}, {0.95f, 0.85f, 0.2f, 1}};
  std::vector<tools::ArchiveFile> files;
  for (int c = 1; c < kColourChars; ++c) files.push_back({kColourCharFiles[c], Walker(kBodies[c]), true});
  std::set<std::string> names;
  for (const char* const* m = kPuzzleMotions; *m != nullptr; ++m) names.insert(*m);
  int k = 0;
  for (const char* const* list : {kVersusMotions, kManualMotions})
    for (const char* const* m = list; *m != nullptr; ++m) {
      if ((*m)[0] == '\0' || !names.insert(*m).second) continue;
      // Each told apart by how far and which way the arms swing and the trunk dips.
      const float swing = 0.3f + 0.15f * float(k % 12);
      files.push_back({*m, WalkerMotion(k % 2 == 0 ? swing : -swing, k % 3 == 0 ? swing : -swing * 0.5f, float(15 * (k % 8))), true});
      ++k;
    }
  return files;
}

std::vector<tools::ArchiveFile> PieceModels() {
  std::vector<tools::ArchiveFile> files;
  for (int i = 0; i < kPieceModels; ++i) {
    // Hues around the circle, bright, so that the pieces read as confetti over any field.
    const float h = float(i) / float(kPieceModels) * 6.0f;
    const float r = std::clamp(std::fabs(h - 3.0f) - 1.0f, 0.0f, 1.0f), g = std::clamp(2.0f - std::fabs(h - 2.0f), 0.0f, 1.0f),
                b = std::clamp(2.0f - std::fabs(h - 4.0f), 0.0f, 1.0f);
    files.push_back({kPieceFiles[i], Shape("paper", {0.3f + 0.7f * r, 0.3f + 0.7f * g, 0.3f + 0.7f * b, 1}, {90, 6, 90}, 0), true});
  }
  return files;
}

namespace {

// The motions of TRIAL's lists, told apart by their arms and dip (the walk swings, the push
// reaches forward, the win raises both arms).
Bytes TrialMotion(int slot) {
  static const float kArms[13][3] = {{0.1f, 0.1f, 20},  {0.8f, -0.8f, 40}, {-1.4f, -1.4f, 0}, {-0.3f, -0.3f, 150},
                                     {-0.6f, -0.6f, 200}, {0, 0, 0},         {-2.0f, -2.0f, 80}, {0, 0, 0},
                                     {0, 0, 0},           {0, 0, 0},         {0, 0, 0},          {0, 0, 0},
                                     {3.0f, 3.0f, -60}};
  const int k = std::clamp(slot, 0, 12);
  return WalkerMotion(kArms[k][0], kArms[k][1], kArms[k][2]);
}

}  // namespace

std::vector<tools::ArchiveFile> TrialCharacterModels(int character, int colour) {
  static const Vec4 kBodies[kColourChars] = {{0.85f, 0.15f, 0.15f, 1}, {0.2f, 0.4f, 0.9f, 1}, {0.2f, 0.75f, 0.3f, 1},
                                             {0.95f, 0.55f, 0.75f, 1}, {0.95f, 0.85f, 0.2f, 1}};
  std::vector<tools::ArchiveFile> files;
  files.push_back({kTrialCharFiles[character * kColourChars + colour], Walker(kBodies[colour], character + 1), true});
  const char* const* motions = character == 0 ? kTrialFirstMotions : kTrialMotions;
  for (int i = 0; motions[i] != nullptr; ++i)
    if (motions[i][0] != '\0') files.push_back({motions[i], TrialMotion(i), true});
  return files;
}

namespace {

// A checkered floor of `cells` x `cells` 1000-unit cells about the model's origin, its top 500
// below the origin's height (the map is placed 500 above the floor, the height axis pointing down).
Bytes FieldMap(int cells, Vec4 light, Vec4 dark) {
  Model m;
  const int a = m.AddMaterial("light", light), b = m.AddMaterial("dark", dark);
  const int root = m.AddNode("map", -1, qmxtool::Identity());
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      const float cx = (float(x) - float(cells - 1) / 2) * 1000.0f, cz = (float(z) - float(cells - 1) / 2) * 1000.0f;
      const std::string name = "cell" + std::to_string(z * cells + x);
      m.Attach(m.AddNode(name, root, Translation(cx, 560, cz)), m.AddBox(name, {490, 60, 490}, (x + z) % 2 == 0 ? a : b));
    }
  return m.Write();
}

}  // namespace

std::vector<tools::ArchiveFile> FieldMapModels(bool manual, int mode) {
  // TRIAL green, BATTLE blue, WARS brown: each floor its own.
  static const Vec4 kLight[kFieldMaps] = {{0.35f, 0.7f, 0.4f, 1}, {0.4f, 0.5f, 0.8f, 1}, {0.75f, 0.6f, 0.4f, 1}};
  static const Vec4 kDark[kFieldMaps] = {{0.2f, 0.5f, 0.25f, 1}, {0.25f, 0.3f, 0.6f, 1}, {0.55f, 0.4f, 0.25f, 1}};
  std::vector<tools::ArchiveFile> files;
  for (int i = 0; i < kFieldMaps; ++i)
    if (manual || i == mode)
      files.push_back({manual ? kManualMapFiles[i] : kFieldMapFiles[i], FieldMap(kFieldMapCells[i], kLight[i], kDark[i]), true});
  return files;
}
