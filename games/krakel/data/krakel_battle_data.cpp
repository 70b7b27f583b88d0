// The battle's archives. Placeholders, each telling itself apart:
// - stage models: a floor plate as large as the field (200 units a cell, centred on the origin,
//   top at y 0, "up" is -y) with the hard blocks of the stage's layout as boxes on it, in a colour
//   of the stage's own; the second model a wider plate below the floor; the sky a large box
//   round the field; the soft block a box a little smaller than a cell; the soft block's burn a
//   bright orange box that grows and flattens over its one-second motion;
// - bombs: a dark ball, each model entry in its own dark shade, with a bright yellow fuse; their
//   three motions a swell (the fuse's pulse), a squash and a lean; the special bombs' models go
//   in their heroes' archives and the super bomb's;
// - the fuse spark's, the blasts' and the door glow's pictures: a round glow in a clear square
//   (the ignition near white, the flame yellow to red, the long burn violet);
// - sound banks: effects are 0.1 s tones, each bank at its own pitch; tunes loop a one-second
//   chord, each bank in its own key;
// - every other member: a picture with the archive's name on it.
#include "games/krakel/data/krakel_battle_data.h"
#include "games/krakel/data/krakel_custom_data.h"
#include "games/krakel/data/krakel_gimmick_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "games/krakel/battle/btl_ante.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_draw.h"
#include "games/krakel/battle/btl_font.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_look.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/btl_menu.h"
#include "games/krakel/battle/btl_motion.h"
#include "games/krakel/battle/btl_revenant.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_stagedef.h"
#include "games/krakel/battle/field_map.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"
#include "tools/tnxd/tnxdtone.h"

namespace krakel::data {

namespace {

using qmxtool::Model;
using qmxtool::Motion;
using qmxtool::Scale;
using qmxtool::Translation;
using qmxtool::Vec3;
using qmxtool::Vec4;
using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr float kCell = 200.0f;  // world units a cell

// The ground of the overlay's labels, which the digits share: a number reads as one panel with
// its label.
constexpr std::uint32_t kLabelGround = Rgba(40, 70, 160);
constexpr std::uint32_t kDigitInk = Rgba(255, 250, 230);


// A colour of its own for a name: the hue follows the name's characters.
Vec4 ColourOf(const std::string& name, float value) {
  unsigned hash = 7;
  for (char ch : name) hash = hash * 31 + unsigned(ch);
  const float h = float(hash % 360) / 60.0f, c = value * 0.7f;
  const float x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = value - c;
  const int sector = int(h) % 6;
  const float rgb[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
  return {rgb[sector][0] + m, rgb[sector][1] + m, rgb[sector][2] + m, 1};
}

std::uint32_t Rgba8(Vec4 c) { return Rgba(int(c[0] * 255), int(c[1] * 255), int(c[2] * 255)); }

Bytes Picture(const std::string& label) {
  Canvas c(128, 64, Rgba8(ColourOf(label, 0.6f)));
  c.Outline(0, 0, 128, 64, 2, Rgba(255, 255, 255));
  c.TextCentred(0, 0, 128, 64, 12, Rgba(255, 255, 255), label);
  return c.Gim();
}

// Boxes of one material as one mesh (one draw for a whole field of them): each box at its centre
// with its half size.
struct PlacedBox {
  Vec3 at, half;
};
int MergedBoxes(Model& m, const std::string& name, const std::vector<PlacedBox>& boxes, int material) {
  qmxtool::Mesh out;
  out.name = name;
  out.material = material;
  qmxtool::Primitive prim;
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  Model scratch;
  for (const PlacedBox& b : boxes) {
    const qmxtool::Mesh& box = scratch.Meshes()[std::size_t(scratch.AddBox(name, b.half, material))];
    out.vertexType = box.vertexType;
    const std::uint16_t first = std::uint16_t(out.vertices.size());
    for (qmxtool::Vertex v : box.vertices) {
      for (int k = 0; k < 3; ++k) {
        v.position[k] += b.at[k];
        lo[k] = std::min(lo[k], v.position[k]);
        hi[k] = std::max(hi[k], v.position[k]);
      }
      out.vertices.push_back(v);
    }
    for (std::uint16_t index : box.primitives[0].indices) prim.indices.push_back(std::uint16_t(first + index));
  }
  out.primitives.push_back(prim);
  out.boxMin = lo;
  out.boxMax = hi;
  return m.AddMesh(out);
}

void AttachBoxes(Model& m, int node, const std::string& name, const std::vector<PlacedBox>& boxes, int material) {
  if (!boxes.empty()) m.Attach(node, MergedBoxes(m, name, boxes, material));
}

// The field's look: a calm floor in two close shades of sage, one per cell in a checker so the
// cells can be counted; hard blocks tall and stone grey with a lighter top; soft blocks warm
// brick with dark mortar.
const Vec4 kFloorLight = {0.80f, 0.84f, 0.66f, 1}, kFloorDark = {0.71f, 0.76f, 0.58f, 1};
const Vec4 kHardSide = {0.60f, 0.61f, 0.64f, 1}, kHardTop = {0.86f, 0.87f, 0.90f, 1};
const Vec4 kBrick = {0.78f, 0.40f, 0.16f, 1}, kMortar = {0.42f, 0.20f, 0.08f, 1};

// The floor of a field of w x h cells with a block on every hard cell of the type's layout, and
// the marks of the gimmicks the stage model carries.
Bytes StageModel(int type) {
  const StageCellLayout& layout = FieldMapLayout(type);
  Model m;
  const int floor = m.AddMaterial("floor", kFloorLight), checker = m.AddMaterial("checker", kFloorDark);
  const int side = m.AddMaterial("hard", kHardSide), top = m.AddMaterial("hardtop", kHardTop);
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  const float halfW = layout.width * kCell / 2, halfH = layout.height * kCell / 2;
  m.Attach(m.AddNode("floor", root, Translation(0, 10, 0)), m.AddBox("floor", {halfW, 10, halfH}, floor));
  std::vector<PlacedBox> dark, blocks, caps;
  for (int r = 0; r < layout.height; ++r)
    for (int c = 0; c < layout.width; ++c) {
      const float x = (c - (layout.width - 1) / 2.0f) * kCell, z = ((layout.height - 1) / 2.0f - r) * kCell;
      if (FieldMapFlagsOfCode(layout.codes[r * layout.width + c]) & CELL_HARD) {
        blocks.push_back({{x, -kCell / 2, z}, {95, 100, 95}});
        caps.push_back({{x, -kCell - 4, z}, {90, 4, 90}});
      } else if ((r + c) % 2) {
        dark.push_back({{x, -0.5f, z}, {kCell / 2, 0.5f, kCell / 2}});
      }
    }
  AttachBoxes(m, root, "checker", dark, checker);
  AttachBoxes(m, root, "hard", blocks, side);
  AttachBoxes(m, root, "hardtop", caps, top);
  AddGimmickFloorMarks(m, type);
  return m.Write();
}

// A soft block: a brick box of three courses, the mortar between them and the joints of each
// course, the middle course's joints offset from the others'.
Bytes SoftBlockModel() {
  Model m;
  const int brick = m.AddMaterial("brick", kBrick), mortar = m.AddMaterial("mortar", kMortar);
  const int root = m.AddNode("root", -1, Translation(0, -90, 0));
  m.Attach(root, m.AddBox("brick", {90, 90, 90}, brick));
  std::vector<PlacedBox> joints;
  for (float y : {-30.0f, 30.0f}) joints.push_back({{0, y, 0}, {92, 3, 92}});
  for (float y : {-60.0f, 60.0f}) {
    joints.push_back({{0, y, 0}, {3, 27, 92}});
    joints.push_back({{0, y, 0}, {92, 27, 3}});
  }
  for (float off : {-45.0f, 45.0f}) {
    joints.push_back({{off, 0, 0}, {3, 27, 92}});
    joints.push_back({{0, 0, off}, {92, 27, 3}});
  }
  joints.push_back({{0, -91, 0}, {3, 1, 60}});
  joints.push_back({{0, -91, 0}, {60, 1, 3}});
  AttachBoxes(m, root, "mortar", joints, mortar);
  return m.Write();
}

Bytes Box(const std::string& name, Vec3 half, float y, float value) {
  Model m;
  const int material = m.AddMaterial("face", ColourOf(name, value));
  m.Attach(m.AddNode("root", -1, Translation(0, y, 0)), m.AddBox("box", half, material));
  return m.Write();
}

// A burn: a flat, bright flame, far lighter than anything else on the field.
const Vec4 kBurnColour = {1.0f, 0.62f, 0.1f, 1};
Bytes BurnBox(Vec3 half, float y) {
  Model m;
  const int material = m.AddMaterial("flame", kBurnColour);
  m.Attach(m.AddNode("root", -1, Translation(0, y, 0)), m.AddBox("box", half, material));
  return m.Write();
}

Bytes BurnMotion() {
  Motion motion(1.0f);
  motion.AddTrack("root")
      .Key(0, {0, -90, 0}, {0, 0, 0, 1}, {1, 1, 1})
      .Key(1.0f, {0, -10, 0}, qmxtool::QuatY(1.0f), {1.4f, 0.1f, 1.4f});
  return motion.Write();
}

// The models of a type's stage, by model index.
// The soft blocks' wobble on the stages that have one: a squash and stretch over 1.3 s.
Bytes WobbleMotion() {
  Motion motion(1.3f);
  motion.AddTrack("root")
      .Key(0, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1})
      .Key(0.4f, {0, 0, 0}, {0, 0, 0, 1}, {1.1f, 0.85f, 1.1f})
      .Key(0.9f, {0, 0, 0}, {0, 0, 0, 1}, {0.95f, 1.1f, 0.95f})
      .Key(1.3f, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1});
  return motion.Write();
}

std::vector<Member> StageMembers(int type) {
  const StageDef* def = BtlStageDefGet(type);
  std::vector<Member> out;
  auto add = [&](int index, std::function<Bytes()> write) {
    if (def->models[index][0]) out.push_back({def->models[index], std::move(write)});
  };
  add(kStageModelMain, [type] { return StageModel(type); });
  const float wide = def->width * kCell;
  add(kStageModelSecond, [name = std::string(def->models[kStageModelSecond]), wide] {
    return Box(name, {wide, 10, wide}, 400, 0.35f);
  });
  add(kStageModelSky, [name = std::string(def->models[kStageModelSky])] {
    return Box(name, {20000, 8000, 20000}, 0, 0.9f);
  });
  add(kStageModelSoft, SoftBlockModel);
  add(kStageModelSoftBurn, [] { return BurnBox({90, 90, 90}, 0); });
  add(kStageModelSoftBurnMotion, BurnMotion);
  if (BtlSoftBlockWobbles(type)) out.push_back({kSoftBlockIdleMotion, WobbleMotion});
  return out;
}

// Every member once, in the order first met.
void AddUnique(std::vector<Member>& list, std::set<std::string>& seen, const std::vector<Member>& more) {
  for (const Member& m : more)
    if (seen.insert(m.name).second) list.push_back(m);
}

std::vector<Member> MapMembers(int number) {
  std::vector<Member> out;
  std::set<std::string> seen;
  for (int t = 0; t < kStageTypes; ++t)
    if (BtlArcMapNumber(t) == number) AddUnique(out, seen, StageMembers(t));
  return out;
}

// A one-second major chord on the key of tune n.
Bytes Tune(int n) {
  const double root = 220.0 * std::pow(2.0, n / 12.0);
  std::vector<std::int16_t> pcm;
  for (double step : {0.0, 4.0, 7.0}) tnxd::addTone(pcm, 0, tnxd::kToneRate, root * std::pow(2.0, step / 12), 3000, 1.0);
  return tnxd::writeToneBank(pcm, true);
}

std::vector<Member> Banks(const std::vector<const char*>& names, bool music, int& number) {
  std::vector<Member> out;
  for (const char* name : names) {
    const int n = number++;
    out.push_back({std::string(name) + ".tnd", [music, n] { return music ? Tune(n) : tools::fwsheet::writeTone(n); }});
  }
  return out;
}

ArchiveTable Placeholder(const std::string& name) {
  return {name + ".arc", {{name + ".gim", [name] { return Picture(name); }}}};
}

// The music archives with their banks, then the four effect archives: the banks of every battle
// (se01), those left out of network versus (se02), the boss battles' (se03) and the super bombs'
// (se04).
std::vector<ArchiveTable> SoundArchives() {
  int tune = 0, cue = 0;
  return {
      {"menuSoundCl.arc", Banks({"krbg05", "green", "pink"}, true, tune)},
      {"menuSound06.arc", Banks({"krbg06"}, true, tune)},
      {"menuSound07.arc", Banks({"krbg07"}, true, tune)},
      {"menuSound08.arc", Banks({"krbg08"}, true, tune)},
      {"menuSound14.arc", Banks({"krbg14"}, true, tune)},
      {"menuSound16.arc", Banks({"krbg16"}, true, tune)},
      {"se01.arc", Banks({"krse09", "krse11", "krse12", "krse18", "krse19", "krse20", "krse21", "krse24",
                          "krse25", "krse26", "krse27", "krse29", "krse30", "krse31", "krse34", "krse35",
                          "krse33", "krse32", "krse100", "krse103", "krse104", "krse102", "krse101", "krse47",
                          "krse51", "krse52", "krse50", "krse49", "krse36", "krse39", "krse40", "krse38",
                          "krse37", "krse105", "krse108", "krse109", "krse107", "krse106", "krse48", "krse66",
                          "MGSE041", "MGSE040"},
                         false, cue)},
      {"se02.arc", Banks({"krse62", "krse63", "krse07", "krse01", "krse03", "krse04", "krse16", "MGSE080",
                          "krse46a"},
                         false, cue)},
      {"se03.arc", Banks({"krse67", "krse70", "MGSE016", "MGSE039", "krse14", "krse23"}, false, cue)},
      {"se04.arc", Banks({"krse122", "krse123", "krse121", "krse120", "krse133", "krse132", "krse135",
                          "krse134", "krse136", "krse139", "krse138", "krse137", "krse130", "krse128",
                          "krse129", "krse131", "krse124", "krse126", "krse127", "krse125"},
                         false, cue)},
  };
}

}  // namespace

Bytes SwayMotion(float angle, float seconds) {
  qmxtool::Motion motion(seconds);
  motion.AddTrack("spin")
      .Key(0, {0, 0, 0}, qmxtool::QuatY(-angle))
      .Key(seconds / 2, {0, 0, 0}, qmxtool::QuatY(angle))
      .Key(seconds, {0, 0, 0}, qmxtool::QuatY(-angle));
  return motion.Write();
}

// The special bombs' models in their heroes' archives (with the other bomb assets, below).
void AddSpecialBombs(std::vector<ArchiveTable>& archives);

std::vector<ArchiveTable> BattleArchives() {
  std::vector<ArchiveTable> out = SoundArchives();
  for (const char* name : {"battleMenupsp", "battleParts1psp", "battleParts2psp", "battleParts3psp", "charManpsp",
                           "charClpsp", "charArpsp", "superbombpsp"})
    out.push_back(Placeholder(name));
  for (const char* prefix : {"charMen", "charBoss"})
    for (const char colour : std::string("RBYGP")) out.push_back(Placeholder(prefix + std::string(1, colour) + "psp"));
  for (const char colour : std::string("RBYGP")) out.push_back(Placeholder("charMen" + std::string(1, colour) + "lanpsp"));
  char name[16];
  for (int n = 1; n <= 40; ++n) {
    std::snprintf(name, sizeof name, "cus%02dpsp", n);
    out.push_back(Placeholder(name));
  }
  AddSpecialBombs(out);
  std::set<int> maps;
  for (int t = 0; t < kStageTypes; ++t) maps.insert(BtlArcMapNumber(t));
  for (int n : maps) {
    std::snprintf(name, sizeof name, "map%02dpsp.arc", n);
    out.push_back({name, MapMembers(n)});
  }
  return out;
}

std::vector<Member> SoundBanks() {
  std::vector<Member> out;
  for (const ArchiveTable& a : SoundArchives()) out.insert(out.end(), a.members.begin(), a.members.end());
  return out;
}

// The overlay's regions of a sheet: frame pieces in grey blue, highlight pieces in orange, labels
// as white text on blue and their dimmed variants as grey text on dark blue.
void DrawRegions(Canvas& c, int sheet) {
  std::vector<BtlMenuRegion> regions = BtlMenuRegions();
  for (const BtlMenuRegion& r : BtlAnteRegions()) regions.push_back(r);
  for (const BtlMenuRegion& r : regions) {
    if (r.sheet != sheet) continue;
    const int x = int(r.x), y = int(r.y), w = int(r.w), h = int(r.h);
    switch (r.kind) {
      case kRegionFrame: c.Fill(x, y, w, h, Rgba(120, 140, 170)); break;
      case kRegionHighlight: c.Fill(x, y, w, h, Rgba(250, 150, 30)); break;
      case kRegionLabel:
        c.Fill(x, y, w, h, kLabelGround);
        c.TextCentred(x, y, w, h, h - 5, Rgba(255, 255, 255), r.name);
        break;
      default:
        c.Fill(x, y, w, h, Rgba(30, 40, 70));
        c.TextCentred(x, y, w, h, h - 8, Rgba(130, 130, 130), r.name);
    }
  }
}

// A digit as the lit segments of its seven-segment figure in a cell at (x, y).
void SegmentDigit(Canvas& c, int x, int y, int digit) {
  c.Fill(x, y, kBtlDigitCellW, kBtlDigitCellH, kLabelGround);
  for (int n = 0; n < 7; ++n) {
    if (!(kBtlDigitMasks[digit] >> n & 1)) continue;
    const BtlDigitSegment& s = kBtlDigitSegments[n];
    c.Fill(x + s.x, y + s.y, s.w, s.h, kDigitInk);
  }
}

// The status display's sheet: the digits 0..9 and the colon at their cells (one style on one
// ground), above them the sheet's name and the overlay's regions.
Bytes DigitSheet() {
  Canvas c(256, 256, Rgba(30, 30, 40));
  c.TextCentred(0, 0, 256, 40, 20, Rgba(255, 255, 255), "bt_menu01");
  DrawRegions(c, 1);
  for (int d = 0; d < 10; ++d) SegmentDigit(c, kBtlDigitCellX + kBtlDigitPitch * d, kBtlDigitCellY, d);
  c.Fill(kBtlColonCellX, kBtlDigitCellY, kBtlColonCellW, kBtlDigitCellH, kLabelGround);
  for (int y : {6, 13}) c.Fill(kBtlColonCellX + 4, kBtlDigitCellY + y, 3, 3, kDigitInk);
  return c.Gim();
}

Canvas SheetCanvas(const std::string& name, int regions) {
  Canvas c(256, 256, Rgba8(ColourOf(name, 0.4f)));
  c.Outline(0, 0, 256, 256, 2, Rgba(255, 255, 255));
  c.TextCentred(0, 0, 256, 256, 24, Rgba(255, 255, 255), name);
  if (regions) DrawRegions(c, regions);
  return c;
}
Bytes Sheet(const std::string& name, int regions = 0) { return SheetCanvas(name, regions).Gim(); }

// The gauge's sheet: its regions, and the stock's counts 0..3 as digits of the status display.
Bytes GaugeSheet() {
  Canvas c = SheetCanvas("menu_p08", 3);
  for (int k = 0; k < 4; ++k) {
    const int x = kBtlGaugeStockX + kBtlGaugeStockW * k;
    c.Fill(x, kBtlGaugeStockY, kBtlGaugeStockW, kBtlGaugeStockH, kLabelGround);
    SegmentDigit(c, x + (kBtlGaugeStockW - kBtlDigitCellW) / 2, kBtlGaugeStockY + (kBtlGaugeStockH - kBtlDigitCellH) / 2, k);
  }
  return c.Gim();
}

std::vector<Member> SourcePictures() {
  std::vector<Member> out = {{"bt_menu01.gim", DigitSheet},
                             {"bt_menu02.gim", [] { return Sheet("bt_menu02", 2); }},
                             {"menu_p08.gim", GaugeSheet}};
  // The story banners are the opening's (DirectFiles).
  return out;
}

// The two bosses carry the points their particle emitters follow: "null_ef01".."null_ef08" in a
// ring round the body at three heights.
void AddBossPoints(Model& m, int root, const std::string& name) {
  if (name != BtlCharaModelName(30) && name != BtlCharaModelName(31)) return;
  for (int i = 0; i < 8; ++i) {
    char node[16];
    std::snprintf(node, sizeof node, "null_ef%02d", i + 1);
    const float a = 0.785398f * float(i);
    m.AddNode(node, root, Translation(90.0f * std::cos(a), -60.0f - 40.0f * float(i % 3), 90.0f * std::sin(a)));
  }
}

// The heroes' colours by the colour word in their model names; the bosses wear their hero's.
Vec4 HeroColour(const std::string& name) {
  static const std::pair<const char*, Vec4> kColours[] = {
      {"_rd", {0.90f, 0.15f, 0.12f, 1}}, {"_red", {0.90f, 0.15f, 0.12f, 1}}, {"_bl", {0.15f, 0.35f, 0.95f, 1}},
      {"_blu", {0.15f, 0.35f, 0.95f, 1}}, {"_bru", {0.15f, 0.35f, 0.95f, 1}}, {"_yw", {1.0f, 0.95f, 0.25f, 1}},
      {"_yel", {1.0f, 0.95f, 0.25f, 1}}, {"_yer", {1.0f, 0.95f, 0.25f, 1}}, {"_gr", {0.15f, 0.75f, 0.25f, 1}},
      {"_gre", {0.15f, 0.75f, 0.25f, 1}}, {"_pk", {1.0f, 0.45f, 0.75f, 1}}, {"_pin", {1.0f, 0.45f, 0.75f, 1}}};
  const std::string padded = name + "_";
  for (const auto& [word, colour] : kColours)
    if (padded.find(std::string(word) + "_") != std::string::npos) return colour;
  return {0.9f, 0.9f, 0.9f, 1};
}

bool IsHero(const std::string& name) {
  return name.rfind("man_", 0) == 0 || (name.rfind("men_", 0) == 0 && name.rfind("men_ene", 0) != 0);
}

void AddHeroFigure(Model& m, int body, int head, Vec4 suit, Vec4 helmet, const std::string& suitName) {
  const int suitMaterial = m.AddMaterial(suitName, suit), boots = m.AddMaterial("boots", {0.72f, 0.72f, 0.78f, 1});
  const int helmetMaterial = suit == helmet && suitName == "suit" ? suitMaterial : m.AddMaterial("helmet", helmet);
  const int white = m.AddMaterial("white", {0.98f, 0.98f, 0.96f, 1});
  m.Attach(body, MergedBoxes(m, "limbs", {{{-15, -22, 0}, {15, 22, 14}}, {{15, -22, 0}, {15, 22, 14}}}, boots));
  m.Attach(body, MergedBoxes(m, "suit",
                             {{{0, -78, 0}, {40, 34, 30}}, {{-54, -84, 0}, {12, 28, 12}}, {{54, -84, 0}, {12, 28, 12}}},
                             suitMaterial));
  m.Attach(head, m.AddSphere("helmet", 46, 6, 10, helmetMaterial));
  m.Attach(head, MergedBoxes(m, "eyes", {{{-16, 0, -42}, {7, 10, 4}}, {{16, 0, -42}, {7, 10, 4}}}, white));
  const int ball = m.AddNode("knob", head, Translation(0, -50, 0));
  m.Attach(ball, m.AddSphere("knob", 12, 4, 8, white));
}

void AddMenuFigure(Model& m, int spin, Vec4 suit, Vec4 helmet, const std::string& suitName) {
  constexpr float kFeetY = 170, kSize = 1.8f;  // menu units; times the battle's figure
  const int feet = m.AddNode("feet", spin, Translation(0, kFeetY, 0));
  const int body = m.AddNode("body", feet, Scale(kSize, kSize, kSize));
  AddHeroFigure(m, body, m.AddNode("head", body, Translation(0, -160, 0)), suit, helmet, suitName);
}

// A hero: its figure in the hero's colour (the helmet is what the battle camera sees most of).
// A boss is a hero's figure half as large again with a gold crown.
void HeroFigure(Model& m, int root, int top, const std::string& name, bool boss) {
  const Vec4 colour = HeroColour(name);
  AddHeroFigure(m, m.AddNode("body", root, Translation(0, 0, 0)), top, colour, colour);
  if (boss) {
    const int gold = m.AddMaterial("crown", {1.0f, 0.8f, 0.1f, 1});
    m.Attach(top, MergedBoxes(m, "crown", {{{-28, -44, 0}, {6, 14, 6}}, {{0, -48, -20}, {6, 14, 6}},
                                           {{28, -44, 0}, {6, 14, 6}}, {{0, -40, 0}, {36, 4, 36}}},
                              gold));
  }
}

// An enemy's colour: a violet of its own (between blue violet and purple by its name), far from
// every hero's.
Vec4 EnemyColour(const std::string& name) {
  unsigned hash = 7;
  for (char ch : name) hash = hash * 31 + unsigned(ch);
  const float t = float(hash % 100) / 100.0f;
  return {0.35f + 0.15f * t, 0.18f + 0.08f * t, 0.62f - 0.04f * t, 1};
}

// An enemy: no arms, a round belly and a round head with two horns and one large eye, in a dull
// colour of its own.
void EnemyFigure(Model& m, int root, int top, const std::string& name) {
  const int skin = m.AddMaterial("skin", EnemyColour(name)), horn = m.AddMaterial("horn", {0.2f, 0.1f, 0.1f, 1});
  const int white = m.AddMaterial("eye", {1, 1, 1, 1}), pupil = m.AddMaterial("pupil", {0.05f, 0.05f, 0.05f, 1});
  const int body = m.AddNode("body", root, Translation(0, -62, 0));
  m.Attach(body, m.AddSphere("belly", 58, 6, 10, skin));
  m.Attach(body, MergedBoxes(m, "feet", {{{-30, 54, -8}, {18, 8, 24}}, {{30, 54, -8}, {18, 8, 24}}}, horn));
  m.Attach(top, m.AddSphere("head", 40, 6, 10, skin));
  m.Attach(top, MergedBoxes(m, "horns", {{{-26, -38, 0}, {7, 16, 7}}, {{26, -38, 0}, {7, 16, 7}}}, horn));
  m.Attach(top, MergedBoxes(m, "eye", {{{0, -2, -36}, {16, 14, 5}}}, white));
  m.Attach(top, MergedBoxes(m, "pupil", {{{0, 0, -40}, {7, 7, 4}}}, pupil));
}

// A character standing on its cell, up being -y: a hero's or an enemy's figure, the head a node of
// its own that the poses move.
Bytes CharacterModel(const std::string& name) {
  Model m;
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  const bool boss = name.rfind("men_bos", 0) == 0;
  const int top = m.AddNode("head", root, Translation(0, -160, 0));
  if (boss) m.Nodes()[std::size_t(root)].local = Scale(1.5f, 1.5f, 1.5f);
  if (IsHero(name)) HeroFigure(m, root, top, name, boss);
  else EnemyFigure(m, root, top, name);
  // The heroes carry the nodes the customization's head accessories hang on, on top of the head.
  if (name.rfind("men_", 0) == 0 && name.size() == 7)
    for (const char* bone : kHeroBoneNodes) m.AddNode(bone, top, Translation(0, -40, 0));
  AddBossPoints(m, root, name);
  return m.Write();
}

// Motion slot n of a character holds one pose of its own: the body leans and squats by n and the
// head shifts sideways, so that a screenshot tells the motions apart. The pose is held for the
// whole file. The heroes' last slot ("_m13"), which the customization's preview plays too, stands
// upright instead, turned a little towards the viewer's left with its head raised.
constexpr int kUprightSlot = 12;
constexpr float kUprightTurn = 0.6f;  // radians about the vertical

Bytes PoseMotion(int slot, float frames) {
  const bool upright = slot == kUprightSlot;
  const float seconds = frames / kBtlMotionFps, lean = upright ? 0.0f : 0.12f * float(slot);
  const float squat = upright ? 1.0f : 1.0f - 0.03f * float(slot);
  const Vec4 turn = upright ? qmxtool::QuatY(kUprightTurn) : qmxtool::QuatZ(lean);
  Motion motion(seconds);
  motion.AddTrack("root").Key(0, {0, 0, 0}, turn, {1, squat, 1}).Key(seconds, {0, 0, 0}, turn, {1, squat, 1});
  const Vec3 head = upright ? Vec3{0, -175, 0} : Vec3{6.0f * float(slot), -160, 0};
  motion.AddTrack("head").Key(0, head, {0, 0, 0, 1}).Key(seconds, head, {0, 0, 0, 1});
  return motion.Write();
}

// Every motion file once, as long as the longest play of it by any character that loads it.
std::vector<Member> CharacterMotions() {
  std::map<std::string, std::pair<int, float>> files;  // name: slot, frames
  for (int c = 0; c <= 32; ++c) {
    const std::vector<std::string> names = BtlMotionFiles(c);
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
      auto& entry = files.try_emplace(names[slot], int(slot), 0.0f).first->second;
      entry.second = std::max(entry.second, BtlMotionFrames(c, int(slot)));
    }
  }
  std::vector<Member> out;
  for (const auto& [name, play] : files)
    out.push_back({name, [slot = play.first, frames = play.second] { return PoseMotion(slot, frames); }});
  return out;
}

std::vector<Member> CharacterModels() {
  std::vector<Member> out = {{"kage.qms.psp.qmr", [] { return Box("kage", {80, 1, 80}, -1, 0.15f); }}};
  std::set<std::string> seen;
  for (int c = 0; c <= 32; ++c) {
    const std::string name = BtlCharaModelName(c);
    if (seen.insert(name).second) out.push_back({name + ".qms.psp.qmr", [name] { return CharacterModel(name); }});
  }
  const std::vector<Member> motions = CharacterMotions();
  out.insert(out.end(), motions.begin(), motions.end());
  return out;
}

Bytes EmptyModel() {
  Model m;
  m.AddNode("root", -1, Translation(0, 0, 0));
  return m.Write();
}

// A one-second turn of the model's root: what every asset motion plays.
Bytes TurnMotion() {
  Motion motion(1.0f);
  motion.AddTrack("root").Key(0, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}).Key(1.0f, {0, 0, 0}, qmxtool::QuatY(1.0f), {1, 1, 1});
  return motion.Write();
}

// A pop-up message's sign: an upright plate, its face towards the battle camera, showing the
// message; the model stands it up from a flat plane.
Bytes Sign(const std::string& stem) {
  Model m;
  const int face = m.AddMaterial(stem, {1, 1, 1, 1}, stem);
  m.AddTexture(stem);
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  const qmxtool::Mat4 upright = {-1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
  m.Attach(m.AddNode("sign", root, upright), m.AddPlane("sign", 300, 120, face));
  return m.Write();
}

// The sign's face: what happened, in large white letters with a dark rim on a plate of its kind's
// colour.
Bytes SignPicture(const std::string& stem) {
  const BtlFontSign* sign = BtlFontSignOf(std::stoi(stem.substr(3)) + 2);
  if (!sign) return Picture(stem);
  Canvas c(128, 64, Rgba(sign->r, sign->g, sign->b));
  c.Outline(0, 0, 128, 64, 4, Rgba(255, 255, 255));
  const int size = tools::pictures::FittingSize(sign->word, 112, 30);
  for (int dx : {-1, 1})
    for (int dy : {-1, 1}) c.TextCentred(dx, dy, 128, 64, size, Rgba(40, 20, 10), sign->word);
  c.TextCentred(0, 0, 128, 64, size, Rgba(255, 255, 255), sign->word);
  return c.Gim();
}

// The sign pops up: it grows to its size in a few frames.
Bytes PopMotion() {
  Motion motion(0.15f);
  motion.AddTrack("root").Key(0, {0, 0, 0}, {0, 0, 0, 1}, {0.6f, 0.6f, 0.6f}).Key(0.15f, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1});
  return motion.Write();
}

// A bomb: a dark ball, each entry in a dark shade of its own, with a bright yellow fuse on top.
Bytes BombModel(int entry) {
  Model m;
  const Vec4 tint = ColourOf(BtlBombModelFile(entry), 0.28f);
  const int body = m.AddMaterial("body", {tint[0] * 0.6f, tint[1] * 0.6f, tint[2] * 0.6f, 1});
  const int fuse = m.AddMaterial("fuse", {1.0f, 0.95f, 0.35f, 1});
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  m.Attach(m.AddNode("body", root, Translation(0, -70, 0)), m.AddSphere("body", 70, 8, 12, body));
  m.Attach(m.AddNode("fuse", root, Translation(0, -160, 0)), m.AddBox("fuse", {14, 24, 14}, fuse));
  return m.Write();
}

// The bomb's three motions, told apart by their shapes: 0 the fuse's pulse (a swell and back in
// half a second, played in a loop), 1 a squash, 2 a lean.
Bytes BombMotion(int m) {
  Motion motion(0.5f);
  const Vec3 peak = m == 0 ? Vec3{1.15f, 1.15f, 1.15f} : m == 1 ? Vec3{1.2f, 0.8f, 1.2f} : Vec3{1, 1, 1};
  const Vec4 lean = m == 2 ? qmxtool::QuatZ(0.3f) : Vec4{0, 0, 0, 1};
  motion.AddTrack("root")
      .Key(0, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1})
      .Key(0.25f, {0, 0, 0}, lean, peak)
      .Key(0.5f, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1});
  return motion.Write();
}

// The revenant's screen frame: the two overlays stretch the area (8, 0)..(248, 128) over the
// screen, so they are clear but for their rims: a violet band round the first, bright corner marks
// on the second; the label's area (0, 0)..(64, 32) of the third reads "REVENANT".
Bytes RevenantFramePicture(int n) {
  if (n == 2) {
    Canvas c(128, 64, 0);
    c.Fill(0, 0, 64, 32, Rgba(90, 30, 140));
    c.Outline(0, 0, 64, 32, 2, Rgba(255, 255, 255));
    c.TextCentred(0, 0, 64, 32, 11, Rgba(255, 255, 255), "REVENANT");
    return c.Gim();
  }
  Canvas c(256, 128, 0);
  if (n == 0) {
    c.Outline(8, 0, 240, 128, 6, Rgba(120, 40, 180));
  } else {
    for (const int x : {8, 218})
      for (const int y : {0, 112}) c.Fill(x, y, 30, 16, Rgba(230, 200, 255));
  }
  return c.Gim();
}

bool IsRevenantFrame(const std::string& name, int* n) {
  for (int i = 0; i < 3; ++i)
    if (name == kRvFramePictures[i]) return *n = i, true;
  return false;
}

// A particle's picture: a round glow of its colour with a brighter core, fading out at its rim,
// over the middle 60 % of a clear square (the billboards are twice a cell wide, so the glow keeps
// to about a cell).
Bytes ParticlePicture(std::uint32_t fill, std::uint32_t core, int size) {
  Canvas c(size, size, 0);
  const float r = float(size) * 0.3f, mid = float(size) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(float(x) + 0.5f - mid, float(y) + 0.5f - mid) / r;
      if (d >= 1) continue;
      const std::uint32_t colour = d < 0.45f ? core : fill;
      c.Fill(x, y, 1, 1, (colour & 0xffffff) | std::uint32_t(255 * std::min(1.0f, 5.0f * (1 - d))) << 24);
    }
  return c.Gim();
}

// The versus players' markers "p01".."p05": the member's number, large and white, on a square of
// the member's colour (red, blue, yellow, green, violet) with a clear rim.
Bytes MarkerPicture(int member) {
  static const std::uint32_t kFill[5] = {Rgba(220, 40, 40), Rgba(40, 90, 230), Rgba(235, 200, 30),
                                         Rgba(40, 170, 60), Rgba(150, 60, 200)};
  Canvas c(64, 64, 0);
  c.Fill(8, 8, 48, 48, kFill[member]);
  c.Outline(8, 8, 48, 48, 3, Rgba(255, 255, 255));
  c.TextCentred(8, 8, 48, 48, 32, Rgba(255, 255, 255), std::to_string(member + 1));
  return c.Gim();
}

// The own player's mark: a bright yellow arrow pointing down, rimmed in dark brown, on a clear
// ground.
Bytes OwnMarkPicture() {
  Canvas c(64, 64, 0);
  for (int y = 6; y < 58; ++y) {
    const int half = y < 30 ? 9 : (58 - y);  // the shaft, then the head narrowing to its tip
    const int outer = y < 30 ? 12 : half + 3;
    c.Fill(32 - outer, y, 2 * outer, 1, Rgba(70, 40, 0));
    if (y > 8 && y < 56) c.Fill(32 - half, y, 2 * half, 1, Rgba(255, 210, 20));
  }
  return c.Gim();
}

// The fuse spark white-yellow; the blast's ignition white, its flame yellow to red by picture;
// the long burn's in violet; the door's glow white, tinted by its particles.
std::uint32_t BlastFill(int set, int n) {
  if (n < kBlastIgnitionPictures) return set ? Rgba(240, 200, 255) : Rgba(255, 250, 220);
  const int k = n - kBlastIgnitionPictures;  // 0..6
  return set ? Rgba(200 - 10 * k, 60, 255) : Rgba(255, 220 - 20 * k, 40);
}

// A bomb entry's model and motions, by file name.
std::vector<Member> BombMembers(int e) {
  std::vector<Member> out = {{BtlBombModelFile(e), [e] { return BombModel(e); }}};
  for (int m = 0; m < kBombMotions; ++m) out.push_back({BtlBombMotionFile(e, m), [m] { return BombMotion(m); }});
  return out;
}

// The special bombs' models in the archives of their heroes and all of them in the super bomb's.
void AddSpecialBombs(std::vector<ArchiveTable>& archives) {
  for (ArchiveTable& a : archives)
    for (int e = kSpecialBombFirstEntry; e < kBombEntryFirst + kBombEntries; ++e) {
      const std::string colour(1, kHeroColours[e - kSpecialBombFirstEntry]);
      if (a.name == std::string(kSpecialBombArchive) + ".arc" || a.name == "charMen" + colour + "psp.arc" ||
          a.name == "charMen" + colour + "lanpsp.arc") {
        const std::vector<Member> more = BombMembers(e);
        a.members.insert(a.members.end(), more.begin(), more.end());
      }
    }
}

void BombAssets(const std::function<void(const std::string&, std::function<Bytes()>)>& add) {
  const std::string dir = kBombModelDir;
  for (int e = kBombEntryFirst; e < kSpecialBombFirstEntry; ++e)
    for (const Member& m : BombMembers(e)) add(dir + m.name, m.write);
  for (int i = 0; i < kSparkPictures; ++i)
    add(dir + BtlSparkPicture(i) + ".gim",
        [] { return ParticlePicture(Rgba(255, 255, 170), Rgba(255, 255, 255), 64); });
  for (int set = 0; set < 2; ++set)
    for (int i = 0; i < kBlastPictures; ++i)
      add("fire/" + BtlBlastPicture(set, i) + ".gim",
          [set, i] { return ParticlePicture(BlastFill(set, i), set ? Rgba(250, 220, 255) : Rgba(255, 225, 60), 128); });
  add(std::string("item/") + kDoorGlowPicture + ".gim",
      [] { return ParticlePicture(Rgba(255, 255, 255), Rgba(255, 255, 255), 64); });
}

// The items' pictures, each kind on a ground of its own colour with a white rim: what it gives,
// drawn. Kinds 0..11: fire up, bomb up, speed up, kick, glove, punch, line bomb, bouncing bomb,
// piercing bomb, skull, network item, custom part.
const std::uint32_t kItemGrounds[12] = {
    Rgba(225, 50, 30),  Rgba(40, 90, 220),  Rgba(70, 185, 40),  Rgba(240, 140, 20), Rgba(230, 90, 160), Rgba(100, 80, 220),
    Rgba(30, 160, 160), Rgba(120, 210, 80), Rgba(190, 40, 120), Rgba(70, 25, 90),   Rgba(90, 110, 150), Rgba(190, 120, 230)};

void Disc(Canvas& c, int cx, int cy, int r, std::uint32_t colour) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r) c.Fill(cx + x, cy + y, 1, 1, colour);
}

void SmallBomb(Canvas& c, int cx, int cy, int r) {
  Disc(c, cx, cy, r, Rgba(25, 25, 30));
  c.Fill(cx + r / 2, cy - r - 4, 3, 6, Rgba(255, 220, 60));
}

void ItemIcon(Canvas& c, int kind) {
  const std::uint32_t white = Rgba(255, 255, 255), dark = Rgba(25, 25, 30);
  switch (kind) {
    case 0:  // a flame
      for (int y = 10; y < 44; ++y) c.Fill(32 - (y - 10) / 3, y, 2 * ((y - 10) / 3) + 1, 1, Rgba(255, 160, 20));
      Disc(c, 32, 42, 13, Rgba(255, 160, 20));
      Disc(c, 32, 44, 7, Rgba(255, 240, 120));
      break;
    case 1:  // a bomb and a plus
      SmallBomb(c, 26, 38, 14);
      c.Fill(44, 14, 12, 4, white);
      c.Fill(48, 10, 4, 12, white);
      break;
    case 2:  // two chevrons forwards
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 14; ++i) {
          c.Fill(14 + 18 * k + i, 18 + i, 5, 2, white);
          c.Fill(14 + 18 * k + i, 45 - i, 5, 2, white);
        }
      break;
    case 3:  // a boot
      c.Fill(20, 12, 14, 30, Rgba(110, 60, 20));
      c.Fill(20, 36, 30, 12, Rgba(110, 60, 20));
      c.Fill(20, 46, 32, 4, dark);
      break;
    case 4:  // an open hand
      Disc(c, 32, 40, 13, white);
      for (int f = 0; f < 4; ++f) c.Fill(20 + 7 * f, 14, 5, 20, white);
      c.Fill(44, 30, 10, 5, white);
      break;
    case 5:  // a fist
      c.Fill(16, 20, 32, 24, white);
      for (int f = 1; f < 4; ++f) c.Fill(16 + 8 * f, 20, 1, 12, dark);
      c.Fill(12, 30, 6, 12, white);
      break;
    case 6:  // bombs in a line
      for (int k = 0; k < 3; ++k) SmallBomb(c, 14 + 18 * k, 36, 7);
      break;
    case 7:  // a bomb with its bounces
      SmallBomb(c, 32, 44, 10);
      for (int k = 0; k < 5; ++k) Disc(c, 12 + 10 * k, 22 - (k == 2 ? 8 : k % 2 ? 4 : 0), 2, white);
      break;
    case 8:  // a bomb pierced by an arrow
      SmallBomb(c, 32, 34, 13);
      c.Fill(8, 33, 44, 3, white);
      for (int i = 0; i < 6; ++i) c.Fill(50 + i, 29 + i, 2, 11 - 2 * i, white);
      break;
    case 9:  // a skull
      Disc(c, 32, 28, 17, white);
      c.Fill(23, 38, 18, 12, white);
      Disc(c, 25, 28, 5, dark);
      Disc(c, 39, 28, 5, dark);
      for (int t = 0; t < 3; ++t) c.Fill(26 + 5 * t, 44, 2, 6, dark);
      break;
    case 10:  // something unknown
      c.TextCentred(0, 0, 64, 64, 40, white, "?");
      break;
    default:  // a gear: the custom part
      Disc(c, 32, 32, 15, white);
      c.Fill(28, 10, 8, 44, white);
      c.Fill(10, 28, 44, 8, white);
      Disc(c, 32, 32, 6, kItemGrounds[11]);
  }
}

// The items' pictures share one sheet (one load for them all): kind k in the 64 x 64 cell of
// column k mod 4, row k / 4. A picture lies on its tile's top, the underside of its box, which
// shows it upside down to the battle camera: each is drawn flipped top to bottom so that it reads
// from there.
constexpr char kItemSheet[] = "itm_icons";
constexpr int kItemCell = 64, kItemSheetColumns = 4;

Bytes ItemSheet() {
  Canvas sheet(kItemCell * kItemSheetColumns, kItemCell * kItemSheetColumns, 0);
  for (int kind = 0; kind < 12; ++kind) {
    Canvas c(kItemCell, kItemCell, kItemGrounds[kind]);
    c.Outline(0, 0, kItemCell, kItemCell, 4, Rgba(255, 255, 255));
    ItemIcon(c, kind);
    const int x0 = kind % kItemSheetColumns * kItemCell, y0 = kind / kItemSheetColumns * kItemCell;
    for (int y = 0; y < kItemCell; ++y)
      for (int x = 0; x < kItemCell; ++x) sheet.Fill(x0 + x, y0 + y, 1, 1, c.at(x, kItemCell - 1 - y));
  }
  return sheet.Gim();
}

Vec4 Unit(std::uint32_t rgba) {
  return {float(rgba & 255) / 255, float(rgba >> 8 & 255) / 255, float(rgba >> 16 & 255) / 255, 1};
}

// An item: a block a little over half a cell wide in its kind's colour, its picture on the top.
Bytes ItemModel(int kind) {
  Model m;
  const int side = m.AddMaterial("side", Unit(kItemGrounds[kind]));
  const int face = m.AddMaterial(kItemSheet, {1, 1, 1, 1}, kItemSheet);
  m.AddTexture(kItemSheet);
  // The root is the box's centre, as the items' motion (which turns the root about the origin)
  // shows it: half a block above the floor.
  const int root = m.AddNode("root", -1, Translation(0, -60, 0));
  m.Attach(root, m.AddBox("tile", {60, 60, 60}, side));
  const int picture = m.AddBox("face", {57, 1, 57}, face);
  const float column = float(kind % kItemSheetColumns), row = float(kind / kItemSheetColumns);
  for (qmxtool::Vertex& v : m.Meshes()[std::size_t(picture)].vertices) {
    v.u = (column + v.u) / kItemSheetColumns;
    v.v = (row + v.v) / kItemSheetColumns;
  }
  m.Attach(m.AddNode("face", root, Translation(0, -61, 0)), picture);
  return m.Write();
}

std::vector<Member> AssetFiles() {
  std::vector<Member> out;
  std::set<std::string> seen;
  for (const Member& m : MapModels()) seen.insert("map/" + m.name);
  auto add = [&](const std::string& path, std::function<Bytes()> write) {
    if (seen.insert(path).second) out.push_back({path, std::move(write)});
  };
  BombAssets(add);
  for (int m = 0; m < 5; ++m) add("char/p0" + std::to_string(m + 1) + ".gim", [m] { return MarkerPicture(m); });
  add(std::string("char/") + kOwnMarkPicture + ".gim", OwnMarkPicture);
  for (int t = 0; t < kStageTypes; ++t) {
    if (BtlStageMotionOf(t)[0]) add(std::string("map/") + BtlStageMotionOf(t), GimmickMarksMotion);
    for (int mode = 0; mode <= 2; ++mode)
      for (int chara : {0, 5, 6, 7, 8, 9})
        for (const BtlStageAsset& a : BtlStageAssetsOf(t, mode, chara)) {
          const std::string dir = a.dir, file = a.file;
          const std::string stem = file.substr(0, file.find('.'));
          int frame = 0;
          if (!a.name.empty()) {
            if (IsRevenantFrame(a.name, &frame)) add(dir + file, [frame] { return RevenantFramePicture(frame); });
            else if (IsGimmickParticle(a.name)) add(dir + file, [name = a.name] { return GimmickParticlePicture(name); });
            else add(dir + file, [name = a.name] { return Picture(name); });
          } else if (dir == "font/") {
            add(dir + file, [stem] { return Sign(stem); });
            add(dir + stem + ".gim", [stem] { return SignPicture(stem); });
          } else if (dir == "char/") {
            add(dir + file, [stem] { return CharacterModel(stem); });
          } else if (dir == "map/") {
            // The versus stages' block and ground layers: the stage model itself carries its
            // blocks and floor, so these hold nothing that would stand in the field.
            add(dir + file, EmptyModel);
          } else {
            add(dir + file, [file] { return Box(file, {60, 40, 60}, -40, 0.8f); });
          }
          for (const std::string& m : a.motions) add(dir + m, dir == "font/" ? PopMotion : TurnMotion);
        }
  }
  add("map/bg15_sky.qms.qmm", TurnMotion);
  // The items: a small bright block per kind with its picture; the door a taller box, its closing
  // effect a wide flat one; the burn a flat box like the soft blocks'.
  add(std::string("item/") + kItemSheet + ".gim", ItemSheet);
  for (int n = 0; n < kItemTemplates; ++n) {
    const std::string file = BtlItemModelFile(n);
    const Vec3 half = n == kItemDoor ? Vec3{80, 120, 80} : n == kItemTemplateClosing ? Vec3{100, 10, 100}
                      : n == kItemTemplateBurn                                      ? Vec3{90, 20, 90}
                                                                                    : Vec3{60, 60, 60};
    if (n == kItemTemplateBurn) {
      add("item/" + file, [half] { return BurnBox(half, -half[1]); });
    } else if (n < kItemDoor) {
      add("item/" + file, [n] { return ItemModel(n); });
    } else {
      add("item/" + file, [file, half] { return Box(file, half, -half[1], 0.9f); });
    }
    if (BtlItemMotionFile(n)[0]) add(std::string("item/") + BtlItemMotionFile(n), TurnMotion);
  }
  return out;
}

std::vector<Member> MapModels() {
  std::vector<Member> out;
  std::set<std::string> seen;
  for (int t = 0; t < kStageTypes; ++t) AddUnique(out, seen, StageMembers(t));
  return out;
}

}  // namespace krakel::data
