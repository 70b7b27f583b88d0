// Writes the card module's demo disc data under its folder: "data/" (the menu sheet's ten pictures
// on the layout it shares with the ninja module, "commonpsp.arc" and "card_psp.arc"), "datasrc/" (table,
// background, anchor holder, opening model and motion, the 24 cards and the twelve faces they show,
// three camera motions and the parts sheet "m06_parts.gim") and "datasrc/sound/" (twelve effect
// tones and the music). The cards show their printed faces and the table the word for the points
// beside each points plate; the rest is boxes in distinct colours and pictures labelled in the
// font.
//   card_disc FONT.ttf DIR
//
// The battle archive "card_psp.arc" holds no member the game reads: it is a valid archive with one
// text member saying so.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"
#include "tools/tnxd/tnxdtone.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

bool gOk = true;

void Write(const std::filesystem::path& path, const Bytes& data) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  if (!out) {
    std::fprintf(stderr, "card_disc: cannot write %s\n", path.c_str());
    gOk = false;
  }
}

std::uint32_t Colour(std::uint32_t rgb) { return Rgba(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }
bool Light(std::uint32_t rgb) { return int(rgb >> 16 & 0xFF) * 3 + int(rgb >> 8 & 0xFF) * 6 + int(rgb & 0xFF) > 1280; }
qmxtool::Vec4 Float(std::uint32_t rgb) {
  return {float(rgb >> 16 & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb & 0xFF) / 255, 1};
}

// A labelled rectangle from its corners (left, top, right, bottom).
void Label(Canvas& c, int left, int top, int right, int bottom, std::uint32_t rgb, const std::string& text) {
  const int w = right - left, h = bottom - top;
  c.Fill(left, top, w, h, Colour(rgb));
  if (!text.empty())
    c.TextCentred(left, top, w, h, std::min(h * 3 / 4, 28), Light(rgb) ? Rgba(0, 0, 0) : Rgba(255, 255, 255), text);
}

// ---- The menu sheet (the ninja module's layout and numbering) ---------------------------------

// The setup pages' picture: two cards laid out against each other, a red rock and blue scissors
// on their white faces.
std::optional<std::uint32_t> SetupPicture(int cell, int u, int v, int, int) {
  if (cell != tools::fwsheet::kVeilSetupPictureCell) return std::nullopt;
  const auto face = [](int x, int y) -> std::optional<std::uint32_t> {  // a 20 x 30 card
    if (x < 0 || y < 0 || x >= 20 || y >= 30) return std::nullopt;
    if (x == 0 || y == 0 || x == 19 || y == 29) return 0x404040;
    return 0xF8F8F0;
  };
  // Scissors: two blades opening upward from a joint, two finger rings below it.
  const int sx = u - 40, sy = v - 19;
  const bool blade = sy >= -10 && sy <= 2 && (std::abs(sx - sy / 2) <= 1 || std::abs(sx + sy / 2) <= 1);
  const bool ring = (sx + 3) * (sx + 3) + (sy - 6) * (sy - 6) <= 7 || (sx - 3) * (sx - 3) + (sy - 6) * (sy - 6) <= 7;
  if (face(u - 30, v - 4) && (blade || ring)) return 0x3060D0;
  if (auto c = face(u - 30, v - 4)) return c;
  const int rx = u - 16, ry = v - 26;  // the rock: a round fist
  if (face(u - 6, v - 11) && rx * rx + ry * ry <= 36) return ry < -3 && (rx + 6) % 4 == 0 ? 0x901818 : 0xD83030;
  if (auto c = face(u - 6, v - 11)) return c;
  return 0x23406A;
}

// The menu sheet in the numbering the ninja and card modules share, with this game's name.
void WriteSheet(const std::filesystem::path& dir, const char* font) {
  const std::vector<Bytes> pictures = tools::fwsheet::writeVeilSheet(font, "カード", "じゃんけん", SetupPicture);
  for (std::size_t i = 0; i < pictures.size(); ++i) Write(dir / ("sheet" + std::to_string(i) + ".gim"), pictures[i]);
}

// ---- The parts sheet ----------------------------------------------------------------------------

// A timer glyph: the seconds left with their unit, "5秒", so the number reads as time; turned
// with the glyph for player 2 in two-player play.
void TimerGlyph(Canvas& c, int d) {
  const int left = 48 * d;
  const std::uint32_t fill = 0x203060 + std::uint32_t(d) * 0x100C00;
  c.Fill(left, 0, 48, 40, Colour(fill));
  c.TextCentred(left + 2, 2, 28, 36, 30, Rgba(255, 255, 255), std::to_string(d));
  c.TextCentred(left + 29, 18, 17, 18, 15, Rgba(255, 255, 255), "秒");
}

// Every overlay piece where the battle cuts it (left, top, right, bottom texels).
void WriteParts(const std::filesystem::path& dir) {
  Canvas parts(512, 256);
  for (int d = 0; d < 10; ++d) {
    TimerGlyph(parts, d);
    // The points' digits fill their cells, so the two of a score read as one number.
    parts.Fill(16 * d, 229, 16, 18, Colour(0x602030 + std::uint32_t(d) * 0x0C1000));
    parts.Digit(16 * d + 1, 230, 14, 16, Rgba(255, 255, 255), d);
  }
  Label(parts, 0, 42, 336, 90, 0x2080C0, "カードを選んでください");
  Label(parts, 0, 92, 336, 140, 0xC06020, "勝負あり");
  Label(parts, 0, 142, 184, 190, 0x808080, "引き分け");
  Label(parts, 289, 142, 337, 190, 0x40A040, "決定");
  Label(parts, 162, 227, 242, 251, 0x304050, "ポーズ");
  Label(parts, 244, 227, 324, 251, 0xE06040, "やめる");
  Label(parts, 424, 160, 504, 184, 0x40A0E0, "つづける");
  Label(parts, 337, 41, 377, 81, 0xE070C0, "□");
  Label(parts, 377, 41, 417, 81, 0xE04040, "○");
  Label(parts, 417, 41, 457, 81, 0x4060E0, "×");
  Label(parts, 337, 81, 377, 121, 0xC0C0C0, "←");
  Label(parts, 377, 81, 417, 121, 0xA0A0A0, "↑");
  Label(parts, 417, 81, 457, 121, 0xD0D0D0, "→");
  // The points plate: a frame round the two digits, which cover its middle; the table names it.
  Label(parts, 459, 42, 507, 66, 0x605020, "");
  // The gauge frame: an outline open on the right (its middle is cut from inside it), the bars
  // showing through.
  parts.Fill(464, 72, 8, 2, Colour(0xF0F0F0));
  parts.Fill(464, 78, 8, 2, Colour(0xF0F0F0));
  parts.Fill(464, 72, 2, 8, Colour(0xF0F0F0));
  Label(parts, 466, 82, 470, 86, 0xE02020, "");   // player 1's bar
  Label(parts, 474, 82, 478, 86, 0x2040E0, "");   // player 2's bar
  Label(parts, 337, 122, 417, 154, 0xE02020, "１Ｐ");
  Label(parts, 418, 122, 498, 154, 0x2040E0, "２Ｐ");
  Label(parts, 326, 189, 462, 221, 0xF0C020, "かち");
  Label(parts, 326, 223, 462, 255, 0x8020A0, "まけ");
  Write(dir / "m06_parts.gim", parts.Gim());
}

// ---- Models -------------------------------------------------------------------------------------

// The table lies in the plane y = 0 (the world is y-down: "up" is -y); the play camera looks down
// on it from y -130. Player 1 sits at -z, player 2 at +z.
constexpr float kCardY = -1;

Bytes Box(const char* name, qmxtool::Vec3 half, std::uint32_t rgb, float y) {
  qmxtool::Model m;
  const int material = m.AddMaterial(name, Float(rgb));
  m.Attach(m.AddNode(name, -1, qmxtool::Translation(0, y, 0)), m.AddBox(name, half, material));
  return m.Write();
}

struct Anchor {
  int number;
  float x, y, z;
};

// The play camera sees x from -44 to 44 and z from -25 to 25 on the table: the hands and decks
// along the two long edges, the played cards in the middle, the win piles beside them and the
// draw pile at the left.
std::vector<Anchor> Anchors() {
  std::vector<Anchor> a;
  for (int p = 0; p < 2; ++p) {
    const float side = p == 0 ? -1.0f : 1.0f;
    const int base = (p + 1) * 100;
    a.push_back({base, 36 * side, kCardY, 16.5f * side});
    for (int s = 0; s < 3; ++s) {
      const float x = (float(s) - 1) * 11;
      a.push_back({base + 1 + s, x, kCardY, 16.5f * side});
      a.push_back({base + 51 + s, x, kCardY, 7 * side});
    }
    // The win pile: pairs stacked upward, the two cards side by side.
    for (int k = 0; k < 24; ++k) {
      const int pair = p == 0 ? k / 2 : (23 - k) / 2;
      const bool first = k % 2 == 0;
      a.push_back({base + 4 + k, -(first ? 26.0f : 35.0f) * side, kCardY - 0.3f * float(pair), 15 * side});
    }
  }
  static constexpr int kDrawOrder[12] = {301, 305, 309, 303, 307, 311, 313, 317, 321, 315, 319, 323};
  for (int j = 0; j < 12; ++j)
    for (int k = 0; k < 2; ++k) a.push_back({kDrawOrder[j] + k, k == 0 ? -35.5f : -26.5f, kCardY - 0.3f * float(j), 0});
  return a;
}

Bytes AnchorHolder() {
  qmxtool::Model m;
  const int root = m.AddNode("null_card", -1, qmxtool::Identity());
  for (const Anchor& a : Anchors())
    m.AddNode("null_card" + std::to_string(a.number), root, qmxtool::Translation(a.x, a.y, a.z));
  return m.Write();
}

// ---- Card faces ---------------------------------------------------------------------------------

// A face is drawn on a fine grid over the card (9 x 13 units) and averaged down into its 64 x 64
// texture, so the shapes keep their proportions and soft edges on the stretched texels.
constexpr int kFaceTexels = 64, kFineX = 3, kFineY = 4;
constexpr float kCardWidth = 9, kCardDepth = 13;
constexpr std::uint32_t kKindColours[3] = {0xD04030, 0xE0C020, 0x3060D0};
constexpr std::uint32_t kInk = 0x402018, kSkin = 0xF8C898, kPanel = 0xFFF8E8, kStar = 0xFFE040;
constexpr const char* kKindNames[3] = {"グー", "チョキ", "パー"};

struct Point {
  float x, y;
};

// Signed distances (negative inside) in the hand picture's unit square, y down.
float Capsule(Point p, Point a, Point b, float r) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy) - r;
}
float RoundBox(Point p, Point centre, Point half, float r) {
  const float qx = std::abs(p.x - centre.x) - half.x + r, qy = std::abs(p.y - centre.y) - half.y + r;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A hand is drawn in layers, back to front, each a union of shapes with an ink outline.
using Layer = std::vector<float (*)(Point)>;

float Wrist(Point p) { return RoundBox(p, {0.5f, 0.92f}, {0.17f, 0.1f}, 0.04f); }
// Rock: four curled fingers along the top of a closed fist, the thumb folded across them.
float FistBody(Point p) { return RoundBox(p, {0.5f, 0.56f}, {0.3f, 0.24f}, 0.12f); }
float FistFinger(Point p, int i) { return Capsule(p, {0.3f + 0.133f * float(i), 0.36f}, {0.3f + 0.133f * float(i), 0.5f}, 0.075f); }
float FistFingers(Point p) {
  float d = 1;
  for (int i = 0; i < 4; ++i) d = std::min(d, FistFinger(p, i));
  return d;
}
float FistThumb(Point p) { return Capsule(p, {0.22f, 0.7f}, {0.62f, 0.62f}, 0.075f); }
// Scissors: the index and middle fingers up in a V, the others curled under the thumb.
float VPalm(Point p) {
  return std::min({RoundBox(p, {0.5f, 0.68f}, {0.22f, 0.17f}, 0.09f), Capsule(p, {0.44f, 0.6f}, {0.27f, 0.1f}, 0.07f),
                   Capsule(p, {0.56f, 0.6f}, {0.73f, 0.1f}, 0.07f)});
}
float VCurled(Point p) { return std::min(Capsule(p, {0.56f, 0.6f}, {0.6f, 0.7f}, 0.065f), Capsule(p, {0.68f, 0.62f}, {0.7f, 0.7f}, 0.06f)); }
float VThumb(Point p) { return Capsule(p, {0.3f, 0.78f}, {0.56f, 0.72f}, 0.065f); }
// Paper: the open hand, five fingers spread.
float OpenHand(Point p) {
  return std::min({RoundBox(p, {0.5f, 0.7f}, {0.22f, 0.17f}, 0.1f), Capsule(p, {0.32f, 0.74f}, {0.1f, 0.45f}, 0.065f),
                   Capsule(p, {0.37f, 0.56f}, {0.3f, 0.14f}, 0.06f), Capsule(p, {0.48f, 0.54f}, {0.49f, 0.06f}, 0.06f),
                   Capsule(p, {0.59f, 0.56f}, {0.67f, 0.12f}, 0.06f), Capsule(p, {0.67f, 0.62f}, {0.85f, 0.3f}, 0.055f)});
}

std::vector<Layer> HandLayers(int kind) {
  if (kind == 0) return {{Wrist, FistBody}, {FistFingers}, {FistThumb}};
  if (kind == 1) return {{Wrist, VPalm}, {VCurled}, {VThumb}};
  return {{Wrist, OpenHand}};
}

// Inside a five-pointed star of outer radius 1 about the origin, point up.
bool InStar(float x, float y) {
  const float angle = std::atan2(x, -y), r = std::hypot(x, y);
  const float sector = 2 * 3.14159265f / 5;
  float a = std::fmod(angle + sector * 10, sector) - sector / 2;  // -36..36 degrees from a point
  // The edge from a point (radius 1) to the neighbouring dent (radius 0.45).
  const float inner = 0.45f, half = sector / 2;
  const float px = 1, py = 0, qx = inner * std::cos(half), qy = inner * std::sin(half);
  const float sx = r * std::cos(std::abs(a)), sy = r * std::sin(std::abs(a));
  return (qx - px) * (sy - py) - (qy - py) * (sx - px) >= 0;
}

// The colour of the face at a point in card units (x from the left, y from the top).
std::uint32_t FacePoint(int kind, int stars, float x, float y) {
  // The hand's picture on a light panel in the middle, framed in ink.
  const float panelLeft = 0.8f, panelTop = 2.6f, panelSize = 7.4f;
  const Point h{(x - panelLeft) / panelSize, (y - panelTop) / panelSize};
  const float frame = RoundBox(h, {0.5f, 0.5f}, {0.5f, 0.5f}, 0.1f);
  // The stars on a dark band along the foot: gold on the kind's ground would vanish on the
  // yellow scissors, and on one band they read alike on every card.
  if (RoundBox({x, y}, {4.5f, 11.5f}, {4.05f, 1.25f}, 0.5f) < 0) {
    for (int s = 0; s < stars; ++s) {
      const float cx = 4.5f + (float(s) - float(stars - 1) / 2) * 2.6f, cy = 11.6f;
      if (InStar((x - cx) / 1.1f, (y - cy) / 1.1f)) return kStar;
    }
    return kInk;
  }
  if (frame > 0.02f) return kKindColours[kind];
  if (frame > 0) return kInk;
  std::uint32_t colour = kPanel;
  const float outline = 0.025f;
  for (const Layer& layer : HandLayers(kind)) {
    float d = 1;
    for (auto shape : layer) d = std::min(d, shape(h));
    if (d < 0) colour = kSkin;
    else if (d < outline) colour = kInk;
  }
  // The curled fingers of the fist show the gaps between them.
  if (kind == 0 && colour == kSkin && FistThumb(h) > outline && h.y > 0.36f && h.y < 0.55f)
    for (int i = 1; i < 4; ++i)
      if (std::abs(h.x - (0.233f + 0.133f * float(i))) < 0.012f) colour = kInk;
  return colour;
}

// The face's texture: kind name on top, hand in the middle, one star per star on the band below.
Canvas FaceTexture(int kind, int stars) {
  Canvas fine(kFaceTexels * kFineX, kFaceTexels * kFineY);
  for (int v = 0; v < fine.height(); ++v)
    for (int u = 0; u < fine.width(); ++u) {
      const float x = (float(u) + 0.5f) * kCardWidth / float(fine.width());
      const float y = (float(v) + 0.5f) * kCardDepth / float(fine.height());
      fine.Fill(u, v, 1, 1, Colour(FacePoint(kind, stars, x, y)));
    }
  const int band = int(2.5f / kCardDepth * float(fine.height()));
  fine.TextCentred(0, 0, fine.width(), band, band * 4 / 5, Light(kKindColours[kind]) ? Colour(kInk) : Rgba(255, 255, 255),
                   kKindNames[kind]);
  Canvas face(kFaceTexels, kFaceTexels);
  for (int ty = 0; ty < kFaceTexels; ++ty)
    for (int tx = 0; tx < kFaceTexels; ++tx) {
      int sum[3] = {0, 0, 0};
      for (int j = 0; j < kFineY; ++j)
        for (int i = 0; i < kFineX; ++i) {
          const std::uint32_t p = fine.at(tx * kFineX + i, ty * kFineY + j);
          for (int c = 0; c < 3; ++c) sum[c] += int(p >> (8 * c) & 0xFF);
        }
      const int n = kFineX * kFineY;
      // Stored turned by a half turn: the placement's half turn about X sets the plane's picture
      // upside down, and this sets it upright again for the player facing it.
      face.Fill(kFaceTexels - 1 - tx, kFaceTexels - 1 - ty, 1, 1, Rgba(sum[0] / n, sum[1] / n, sum[2] / n));
    }
  return face;
}

std::string FaceName(int kind, int stars) {
  char name[24];
  std::snprintf(name, sizeof name, "m06_cardface%02d", kind * 4 + stars + 1);
  return name;
}

// A card: a slab in its kind's colour with the printed face on its upper side (+y before the
// placement's turn).
Bytes Card(int kind, int stars) {
  qmxtool::Model m;
  const int slab = m.AddMaterial("slab", Float(kKindColours[kind]));
  const std::string name = FaceName(kind, stars);
  const int face = m.AddMaterial(name, {1, 1, 1, 1}, name);
  const int root = m.AddNode("card", -1, qmxtool::Identity());
  m.Attach(m.AddNode("slab", root, qmxtool::Identity()), m.AddBox("slab", {kCardWidth / 2, 0.25f, kCardDepth / 2}, slab));
  m.Attach(m.AddNode("face", root, qmxtool::Translation(0, 0.3f, 0)), m.AddPlane("face", kCardWidth, kCardDepth, face));
  return m.Write();
}

// A camera pose over the table: eye at (0, -height, z) looking down; the motion files keep y and z
// turned (the engine turns them back).
void CameraKey(qmxtool::Track& track, float t, float height, float z) {
  track.Key(t, {0, height, -z}, qmxtool::QuatX(-1.5690f));
}

Bytes CameraMotion(float seconds, const std::vector<std::array<float, 3>>& keys) {
  qmxtool::Motion motion(seconds);
  qmxtool::Track& track = motion.AddTrack("camera");
  for (const auto& k : keys) CameraKey(track, k[0], k[1], k[2]);
  return motion.Write();
}

// ---- The table ----------------------------------------------------------------------------------

// The table is printed with the word "得点" beside each points plate: under player 1's (bottom
// left) and over player 2's (top right), both upright for the player at the bottom, where no card
// lies (the decks are further out, the hands further in). Its top faces the camera at y 0.5.
constexpr std::uint32_t kTableColour = 0x206030;
constexpr const char* kPointsWordTexture = "m06_table_points";
constexpr float kWordWidth = 9, kWordDepth = 2.9f, kWordX = 22, kWordZ = 16.5f;

Canvas PointsWord() {
  Canvas c(64, 16, Colour(kTableColour));
  c.TextCentred(0, 0, 64, 16, 15, Colour(0xE8F0D8), "得点");
  return c;
}

Bytes Table() {
  qmxtool::Model m;
  const int slab = m.AddMaterial("table", Float(kTableColour));
  const int word = m.AddMaterial(kPointsWordTexture, {1, 1, 1, 1}, kPointsWordTexture);
  const int root = m.AddNode("table", -1, qmxtool::Identity());
  m.Attach(m.AddNode("slab", root, qmxtool::Translation(0, 1.5f, 0)), m.AddBox("slab", {60, 1, 40}, slab));
  const int plane = m.AddPlane("points", kWordWidth, kWordDepth, word);
  for (int p = 0; p < 2; ++p) {
    // A half turn about z faces the plane up (-y) with its picture upright from the bottom edge.
    qmxtool::Mat4 local = qmxtool::Scale(-1, -1, 1);
    local[12] = p == 0 ? -kWordX : kWordX, local[13] = 0.45f, local[14] = p == 0 ? -kWordZ : kWordZ;
    m.Attach(m.AddNode(p == 0 ? "points1" : "points2", root, local), plane);
  }
  return m.Write();
}

void WriteModels(const std::filesystem::path& dir) {
  Write(dir / "m06_table01.qms.psp.qmr", Table());
  Write(dir / (std::string(kPointsWordTexture) + ".gim"), PointsWord().Gim());
  Write(dir / "m06_bg01.qms.psp.qmr", Box("floor", {600, 1, 600}, 0x302018, 20));
  Write(dir / "m06_card_p01.qms.psp.qmr", AnchorHolder());
  Write(dir / "m06_card_m01.qms.psp.qmr", Box("opening", {10, 10, 10}, 0xF0A020, -12));
  qmxtool::Motion opening(6.66667f);
  opening.AddTrack("opening")
      .Key(0, {0, -12, 0}, qmxtool::QuatY(0))
      .Key(3.3f, {0, -12, 0}, qmxtool::QuatY(3.1f))
      .Key(6.66667f, {0, -12, 0}, qmxtool::QuatY(6.2f));
  Write(dir / "m06_card_m01.qms.qmm", opening.Write());
  for (int p = 1; p <= 2; ++p)
    for (int kind = 0; kind < 3; ++kind)
      for (int stars = 0; stars < 4; ++stars) {
        char file[40];
        std::snprintf(file, sizeof file, "m06_card%d%02d.qms.psp.qmr", p, kind * 4 + stars + 1);
        Write(dir / file, Card(kind, stars));
        if (p == 1) Write(dir / (FaceName(kind, stars) + ".gim"), FaceTexture(kind, stars).Gim());
      }
  // Opening: down from high above to the play height; pause: a slow rise and back; play: still.
  Write(dir / "m06_ca01.qms.qmm", CameraMotion(6.66667f, {{0, 400, 0}, {6.66667f, 130, 0}}));
  Write(dir / "m06_ca02.qms.qmm", CameraMotion(10, {{0, 130, 0}, {5, 170, 0}, {10, 130, 0}}));
  Write(dir / "m06_ca03.qms.qmm", CameraMotion(1, {{0, 130, 0}, {1, 130, 0}}));
}

// ---- Sounds -------------------------------------------------------------------------------------

Bytes Tune(double base) {
  const double notes[4] = {base, base * 1.25, base * 1.5, base * 1.25};
  return tools::fwsheet::writeTune(notes);
}

void WriteSounds(const std::filesystem::path& dir) {
  Write(dir / "Card_BGM.tnd", Tune(294));
  for (int i = 1; i <= 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "zkse%02d.tnd", i);
    Write(dir / name, tools::fwsheet::writeTone(i));
  }
}

Bytes BattleArchive() {
  const std::string text = "card battle archive: no members are read\n";
  return tools::writeArchive({{"contents.txt", Bytes(text.begin(), text.end()), false}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: card_disc FONT.ttf DIR\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "card_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path root = argv[2];
  WriteSheet(root / "data", argv[1]);
  Write(root / "data" / "commonpsp.arc", tools::fwsheet::writeCommonArchive("card"));
  Write(root / "data" / "card_psp.arc", BattleArchive());
  WriteModels(root / "datasrc");
  WriteParts(root / "datasrc");
  WriteSounds(root / "datasrc" / "sound");
  return gOk ? 0 : 1;
}
