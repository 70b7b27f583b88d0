// The customization's part models (and two motions of the challenge menu): a head accessory is a small shape of its own kind above the
// origin (it hangs on the hero's head node), a body costume a figure that stands in for the hero
// and carries the head nodes, and a whole costume a large shape of its kind, sized so that it fills
// about as much of the screen at the distance its preview stands as the hero does at its own (in
// battle it is the hero's size, see Figure).
#include "games/krakel/data/krakel_custom_data.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/data/krakel_story_pictures.h"
#include "games/krakel/menu/glyph_text.h"
#include "games/krakel/menu/kra_menucustom_sheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"

namespace krakel::data {

const char* const kHeroBoneNodes[4] = {"R_Head", "RightFoot1", "RightFoot3", "RightFootEo"};

namespace {

using qmxtool::Vec4;

// The heroes' colours by colour code 1..5 (red, yellow, blue, pink, green); 0 white.
Vec4 HeroColour(int code) {
  static const Vec4 kColours[6] = {{1, 1, 1, 1},          {0.9f, 0.15f, 0.15f, 1}, {0.95f, 0.85f, 0.15f, 1},
                                   {0.2f, 0.4f, 0.95f, 1}, {1.0f, 0.5f, 0.75f, 1},  {0.2f, 0.8f, 0.3f, 1}};
  return kColours[code >= 0 && code <= 5 ? code : 0];
}

// A kind's own second colour, so that two kinds of one hero differ on screen.
Vec4 KindColour(int kind) {
  const float k = float(kind);
  return {0.3f + 0.04f * k, 0.9f - 0.05f * k, 0.4f + 0.035f * k, 1};
}

// How much larger than the hero a whole costume is drawn: its preview stands this much farther off.
float WholeScale(int id) {
  if (id >= 26 && id <= 30) return 5.0f;
  if (id == 35) return 2.5f;
  if (id >= 11 && id <= 20) return 1.5f;
  return 1.0f;
}

Bytes HeadAccessory(int id) {
  qmxtool::Model m;
  const int main = m.AddMaterial("part", HeroColour(CusPartsGetColour(id)));
  const int mark = m.AddMaterial("mark", KindColour(GameDataGetPartsKind(id)));
  const int spin = m.AddNode("spin", -1, qmxtool::Translation(0, 0, 0));
  m.Attach(m.AddNode("part", spin, qmxtool::Translation(0, -30, 0)), m.AddSphere("part", 38, 8, 12, main));
  m.Attach(m.AddNode("mark", spin, qmxtool::Translation(0, -70, 0)), m.AddBox("mark", {22, 22, 22}, mark));
  return m.Write();
}

// A hero's figure in the costume's colours (the suit its kind's, the helmet its hero's) with the
// heroes' head nodes on top of its head, at the hero's size under a first node whose rest pose
// enlarges it for its preview; the battle takes that enlargement out, so that the costume stands
// in the hero's place at the hero's size.
Bytes Figure(int id, float previewScale) {
  qmxtool::Model m;
  const int size = m.AddNode("size", -1, qmxtool::Scale(previewScale, previewScale, previewScale));
  const int spin = m.AddNode("spin", size, qmxtool::Translation(0, 0, 0));
  const int top = m.AddNode("head", spin, qmxtool::Translation(0, -160, 0));
  AddHeroFigure(m, m.AddNode("body", spin, qmxtool::Translation(0, 0, 0)), top, KindColour(GameDataGetPartsKind(id)),
                HeroColour(CusPartsGetColour(id)));
  for (const char* bone : kHeroBoneNodes) m.AddNode(bone, top, qmxtool::Translation(0, -25, 0));
  return m.Write();
}

Bytes PartModel(int id) {
  if (CusPartsGetSlot(id) == 0) return HeadAccessory(id);
  return Figure(id, CusPartsGetSlot(id) == 2 ? WholeScale(id) : 1.0f);
}

// The character select's turntable: a disc turning about the vertical once in five seconds (300
// frames at 60 a second), with the five places "null1" .. "null5" on its rim, each a fifth of a turn
// on, so that place p is in front (towards the camera, at -z) at frame {180, 240, 0, 60, 120}[p].
// The places carry half scale: the characters stand on them at half their size.
constexpr float kTablePi = 3.14159265f, kTableRadius = 330.0f, kTableSeconds = 5.0f;
constexpr int kTableRest[5] = {180, 240, 0, 60, 120};  // frames

Bytes Turntable() {
  qmxtool::Model m;
  const int top = m.AddMaterial("table", {0.55f, 0.5f, 0.65f, 1});
  const int root = m.AddNode("root", -1, qmxtool::Translation(110, -80, 0));
  const int spin = m.AddNode("spin", root, qmxtool::Translation(0, 0, 0));
  // Its top at the characters' feet (85 below a place at half scale).
  m.Attach(m.AddNode("top", spin, qmxtool::Translation(0, 95, 0)), m.AddBox("top", {390, 10, 390}, top));
  for (int p = 0; p < 5; ++p) {
    const float a = -2.0f * kTablePi * float(kTableRest[p]) / 300.0f;
    qmxtool::Mat4 place = qmxtool::Scale(0.5f, 0.5f, 0.5f);
    place[12] = kTableRadius * std::sin(a), place[14] = -kTableRadius * std::cos(a);
    m.AddNode("null" + std::to_string(p + 1), spin, place);
  }
  return m.Write();
}

// Turns "spin" so that the angle grows with the frame: a quarter turn a key.
Bytes TurntableMotion() {
  qmxtool::Motion motion(kTableSeconds);
  qmxtool::Track& spin = motion.AddTrack("spin");
  for (int q = 0; q <= 4; ++q) spin.Key(kTableSeconds * float(q) / 4.0f, {0, 0, 0}, qmxtool::QuatY(-kTablePi * 0.5f * float(q)));
  return motion.Write();
}

// A lamp above the back of the stage, right of the caption boxes: a bright block at its node
// "light_nullN", which the lamp's sway (a turn of "spin", which its motion sets at the origin)
// swings along a short arc.
Bytes Lamp(int n) {
  qmxtool::Model m;
  const int glass = m.AddMaterial("lamp", {1.0f, 0.85f, 0.5f, 1});
  const int root = m.AddNode("root", -1, qmxtool::Translation(-100.0f + 260.0f * float(n), -420, 600));
  const int spin = m.AddNode("spin", root, qmxtool::Translation(0, 0, 0));
  m.Attach(m.AddNode("light_null" + std::to_string(n + 1), spin, qmxtool::Translation(0, 0, -40)),
           m.AddBox("lamp", {28, 18, 28}, glass));
  return m.Write();
}

// A hero's profile plate, in the hero's colour.
Bytes Profile(Vec4 colour) {
  qmxtool::Model m;
  const int plate = m.AddMaterial("plate", colour);
  const int spin = m.AddNode("spin", -1, qmxtool::Translation(0, 0, 0));
  // Up and to the right of where the screen stands it (at a third of its size).
  m.Attach(m.AddNode("plate", spin, qmxtool::Translation(400, -300, 0)), m.AddBox("plate", {45, 60, 2}, plate));
  return m.Write();
}

using tools::pictures::Canvas;
using tools::pictures::Rgba;

void Piece(Canvas& c, const SheetPiece& at, std::uint32_t colour, const char* label, int textHeight) {
  c.Fill(at.x, at.y, at.w, at.h, colour);
  if (label[0] != 0) c.TextCentred(at.x, at.y, at.w, at.h, textHeight, Rgba(255, 255, 255), label);
}

// A plate piece with a light rim along its top and bottom (and its outer side for the caps).
void PlatePiece(Canvas& c, const SheetPiece& at, std::uint32_t colour, std::uint32_t rim, int side) {
  c.Fill(at.x, at.y, at.w, at.h, colour);
  c.Fill(at.x, at.y, at.w, 2, rim);
  c.Fill(at.x, at.y + at.h - 2, at.w, 2, rim);
  if (side < 0) c.Fill(at.x, at.y, 2, at.h, rim);
  if (side > 0) c.Fill(at.x + at.w - 2, at.y, 2, at.h, rim);
}

// "menu_p10": the customization's plates plain and lit, the heroes' icons, the buttons plain and
// lit, the star, the slot marks and the owner labels.
Bytes CustomSheet() {
  Canvas c(kCustomSheetWidth, kCustomSheetHeight, Rgba(0, 0, 0, 0));
  for (int i = 0; i < 3; ++i) {
    SheetPiece lit = kPieceCusPlate[i];
    lit.x += kPieceCusLitShift;
    PlatePiece(c, kPieceCusPlate[i], Rgba(25, 40, 90, 220), Rgba(120, 140, 200), i - 1);
    PlatePiece(c, lit, Rgba(50, 80, 160, 235), Rgba(250, 220, 120), i - 1);
  }
  static const int kIconCode[5] = {1, 3, 5, 2, 4};  // the screen's heroes' colour codes
  static const char* const kIconLetter[5] = {"R", "B", "G", "Y", "P"};
  for (int hero = 0; hero < 5; ++hero) {
    const Vec4 colour = HeroColour(kIconCode[hero]);
    Piece(c, CusIconPiece(hero), Rgba(int(colour[0] * 255), int(colour[1] * 255), int(colour[2] * 255)), kIconLetter[hero], 24);
    c.Outline(CusIconPiece(hero).x, CusIconPiece(hero).y, 34, 34, 2, Rgba(255, 255, 255));
  }
  static const char* const kButtonWord[2] = {"ぬける", "セーブ"};
  for (int button = 0; button < 2; ++button) {
    SheetPiece lit = kPieceCusButton[button];
    lit.y += kPieceCusButtonLitShift;
    Piece(c, kPieceCusButton[button], Rgba(65, 65, 80), kButtonWord[button], 16);
    Piece(c, lit, Rgba(240, 140, 40), kButtonWord[button], 16);
  }
  Piece(c, kPieceCusStar, Rgba(250, 230, 30), "*", 12);
  Piece(c, kPieceCusCursorMark, Rgba(255, 200, 50), "", 0);
  Piece(c, kPieceCusWornMark, Rgba(180, 230, 255), "", 0);
  for (int code = 0; code < 6; ++code) {
    const SheetPiece at = CusOwnerPiece(code);
    c.TextCentred(at.x, at.y, at.w, at.h, 12, Rgba(180, 230, 255), kCusOwnerLabel[code]);
  }
  return c.Gim();
}

// "kra_font2": the name font's glyphs, and the circled digits after them: the special parts'
// names, each a picture of its own (the digit on a plate of a colour of its own).
Bytes CustomNameFont() {
  Canvas c(512, 256, Rgba(0, 0, 0, 0));
  DrawNameGlyphs(c);
  for (int n = 0; n < 10; ++n) {
    const int glyph = kNameGlyphCircled + n;
    const int x = 1 + kNameGlyphPitch * (glyph % kNameGlyphsPerRow), y = 1 + kNameGlyphPitch * (glyph / kNameGlyphsPerRow);
    c.Fill(x, y, kNameGlyphSize, kNameGlyphSize, Rgba(230, 60 + 17 * n, 200 - 15 * n));
    c.Outline(x, y, kNameGlyphSize, kNameGlyphSize, 1, Rgba(255, 255, 255));
    c.TextCentred(x, y, kNameGlyphSize, kNameGlyphSize, 14, Rgba(255, 255, 255), std::to_string(n + 1));
  }
  return c.Gim();
}

}  // namespace

// "cha_glow": the lamps' glow, white fading out from the middle (the glow's colour tints it).
Bytes Glow() {
  constexpr int kSize = 64;  // texels
  Canvas c(kSize, kSize, Rgba(255, 255, 255, 0));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (float(x) + 0.5f) / (kSize / 2) - 1.0f, dy = (float(y) + 0.5f) / (kSize / 2) - 1.0f;
      const float fade = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      c.Fill(x, y, 1, 1, Rgba(255, 255, 255, int(255.0f * fade)));
    }
  return c.Gim();
}

std::vector<Member> CharaSelectFiles() {
  std::vector<Member> out = {{"menuStage/turntable.qms.psp.qmr", Turntable},
                             {"menuStage/cha_glow.gim", Glow},
                             {"menuStage/turntable.qms.qmm", TurntableMotion},
                             {"menuStage/profiles1.qms.qmm", [] { return SwayMotion(0.4f, 1.0f); }},
                             {"menuStage/profiles2.qms.qmm", [] { return SwayMotion(0.8f, 0.5f); }}};
  for (int n = 0; n < 3; ++n) {
    const std::string stem = "menuStage/b_menu_l" + std::to_string(n + 1);
    out.push_back({stem + ".qms.psp.qmr", [n] { return Lamp(n); }});
    out.push_back({stem + ".qms.qmm", [] { return SwayMotion(0.2f, 3.0f); }});
  }
  const struct {
    const char* letter;
    const char* stem;
    int code;
  } heroes[] = {{"G", "men_gre", 5}, {"P", "men_pin", 4}, {"R", "men_red", 1}, {"B", "men_blu", 3}, {"Y", "men_yel", 2}};
  for (const auto& h : heroes) {
    const int code = h.code;
    out.push_back({std::string("menuStage/profile_") + h.letter + ".qms.psp.qmr", [code] { return Profile(HeroColour(code)); }});
    out.push_back({std::string("menuStage/") + h.stem + "_m02.qms.qmm", [] { return SwayMotion(0.5f, 1.0f); }});
  }
  return out;
}

std::vector<Member> CustomPartFiles() {
  std::vector<Member> out;
  std::set<std::string> seen;
  for (int id = 1; id < kGameDataParts; ++id) {
    const std::string file = CusPartsGetModel(id);
    if (seen.insert(file).second) out.push_back({"cus/" + file, [id] { return PartModel(id); }});
  }
  for (const char* motion : {"men_cus_db_m01.qms.qmm", "men_cus_hb_m01.qms.qmm", "men_red_m13.qms.qmm",
                             "men_blu_m13.qms.qmm", "men_yel_m13.qms.qmm", "men_cus_bn_m13.qms.qmm",
                             "men_pin_m01.qms.qmm"})
    out.push_back({std::string("cus/") + motion, [] { return SwayMotion(0.25f, 2.0f); }});
  // The customization's picture sheet and its copy of the name font.
  out.push_back({"menuStage/menu_p10.gim", CustomSheet});
  out.push_back({"menuStage/kra_font2.gim", CustomNameFont});
  // The challenge menu's boss figures' motions that the battle does not load.
  for (const char* motion : {"bos_bru_m02.qms.qmm", "bos_yer_m01.qms.qmm"})
    out.push_back({std::string("char/") + motion, [] { return SwayMotion(0.3f, 2.0f); }});
  return out;
}

}  // namespace krakel::data
