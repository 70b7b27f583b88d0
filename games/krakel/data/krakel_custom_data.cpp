// The customization's part models (and two motions of the challenge menu): a head accessory is a small shape of its own kind above the
// origin (it hangs on the hero's head node), a body costume a figure that stands in for the hero
// and carries the head nodes, and a whole costume a large shape of its kind, sized so that it fills
// about as much of the screen at the distance its preview stands as the hero does at its own.
#include "games/krakel/data/krakel_custom_data.h"

#include <set>
#include <string>

#include "games/krakel/battle/gamedata.h"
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

// A figure in the costume's colours with the heroes' head nodes on top of its head.
Bytes Figure(int id, float scale) {
  qmxtool::Model m;
  const int body = m.AddMaterial("body", KindColour(GameDataGetPartsKind(id)));
  const int head = m.AddMaterial("head", HeroColour(CusPartsGetColour(id)));
  const int spin = m.AddNode("spin", -1, qmxtool::Translation(0, 0, 0));
  m.Attach(m.AddNode("body", spin, qmxtool::Translation(0, -60 * scale, 0)),
           m.AddBox("body", {75 * scale, 80 * scale, 60 * scale}, body));
  const int top = m.AddNode("head", spin, qmxtool::Translation(0, -160 * scale, 0));
  m.Attach(top, m.AddBox("head", {50 * scale, 45 * scale, 50 * scale}, head));
  for (const char* bone : kHeroBoneNodes) m.AddNode(bone, top, qmxtool::Translation(0, -25 * scale, 0));
  return m.Write();
}

Bytes PartModel(int id) {
  if (CusPartsGetSlot(id) == 0) return HeadAccessory(id);
  return Figure(id, CusPartsGetSlot(id) == 2 ? WholeScale(id) : 1.0f);
}

}  // namespace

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
  // The challenge menu's boss figures' motions that the battle does not load.
  for (const char* motion : {"bos_bru_m02.qms.qmm", "bos_yer_m01.qms.qmm"})
    out.push_back({std::string("char/") + motion, [] { return SwayMotion(0.3f, 2.0f); }});
  return out;
}

}  // namespace krakel::data
