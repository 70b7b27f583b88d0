// Boss 31's rose: a bright pink bloom of five petals round a yellow heart, half a cell across,
// that turns once a second above the boss.
#include "games/krakel/data/krakel_boss_data.h"

#include <cmath>
#include <string>

#include "games/krakel/battle/btl_boss.h"
#include "tools/qmx/qmxwriter.h"

namespace krakel::data {

namespace {

using qmxtool::Model;
using qmxtool::Motion;
using qmxtool::Translation;

constexpr int kPetals = 5;
constexpr float kPetalRing = 60.0f, kLift = -260.0f;  // world units; up is negative

Bytes Rose() {
  Model m;
  const int petal = m.AddMaterial("petal", {1.0f, 0.35f, 0.7f, 1});
  const int heart = m.AddMaterial("heart", {1.0f, 0.9f, 0.2f, 1});
  const int root = m.AddNode("root", -1, Translation(0, kLift, 0));
  m.Attach(m.AddNode("heart", root, Translation(0, 0, 0)), m.AddBox("heart", {22, 22, 22}, heart));
  for (int i = 0; i < kPetals; ++i) {
    const float a = 2.0f * 3.14159265f * float(i) / kPetals;
    const std::string id = "petal" + std::to_string(i);
    m.Attach(m.AddNode(id, root, Translation(kPetalRing * std::cos(a), 0, kPetalRing * std::sin(a))),
             m.AddBox(id, {34, 8, 34}, petal));
  }
  return m.Write();
}

Bytes Turn() {
  Motion motion(1.0f);
  motion.AddTrack("root")
      .Key(0, {0, kLift, 0}, {0, 0, 0, 1})
      .Key(0.5f, {0, kLift, 0}, qmxtool::QuatY(3.14159265f))
      .Key(1.0f, {0, kLift, 0}, qmxtool::QuatY(2 * 3.14159265f));
  return motion.Write();
}

}  // namespace

std::vector<Member> BossEffectModels() { return {{kBossRoseModel, Rose}, {kBossRoseMotion, Turn}}; }

}  // namespace krakel::data
