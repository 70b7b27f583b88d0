// The models of the story's menus under datasrc/menuStage/, each with a motion whose frames (60 a
// second) the screens pose: the area select's two panels (the second one locked or open) and
// their items (0-34 the entrance, 36 the chosen side, 45 the other); the stage plates and titles
// of every stage, in one table that the versus screens' stage choice shares, with the clear mark
// and the deck's two arrows.
#include "games/krakel/data/krakel_story_models.h"

#include <cstdio>
#include <string>

#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"

namespace krakel::data {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr float kFrames = 60.0f;  // motion frames a second
constexpr float kBoardZ = 300.0f;  // world units beyond the origin: 400 from the camera, before the backdrop's wheel

// A panel's picture: its label on a colour of its own, framed.
Bytes PanelPicture(const char* label, std::uint32_t colour) {
  Canvas c(128, 128, colour);
  c.Outline(0, 0, 128, 128, 4, Rgba(255, 255, 255));
  c.TextCentred(0, 0, 128, 128, tools::pictures::FittingSize(label, 116, 28), Rgba(255, 255, 255), label);
  return c.Gim();
}

// An upright board showing its picture to the menus' camera at (0, 0, -100), whose view has +x to
// the right and +y downwards (so the board turns half a turn about z to stand upright), at (x, y)
// under a node "pose" that the motion moves.
Bytes Board(const std::string& texture, qmxtool::Vec4 colour, float x, float y, qmxtool::Vec3 half) {
  qmxtool::Model m;
  const int material = texture.empty() ? m.AddMaterial("face", colour) : m.AddMaterial("face", colour, texture);
  if (!texture.empty()) m.AddTexture(texture);
  const int root = m.AddNode("root", -1, qmxtool::Translation(x, y, kBoardZ));
  const int pose = m.AddNode("pose", root, qmxtool::Translation(0, 0, 0));
  const qmxtool::Mat4 halfTurn = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  m.Attach(m.AddNode("board", pose, halfTurn), m.AddBox("board", half, material));
  return m.Write();
}

// The area motion: it grows in with a half turn (0 to 34), then stands larger as the chosen side
// (36) and smaller as the other (45).
Bytes AreaMotion() {
  qmxtool::Motion motion(45.0f / kFrames);
  motion.AddTrack("pose")
      .Key(0, {0, 0, 0}, qmxtool::QuatY(3.1415927f), {0.05f, 0.05f, 0.05f})
      .Key(17 / kFrames, {0, 0, 0}, qmxtool::QuatY(1.5707964f), {0.5f, 0.5f, 0.5f})
      .Key(34 / kFrames, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1})
      .Key(36 / kFrames, {0, 0, 0}, {0, 0, 0, 1}, {1.08f, 1.08f, 1.08f})
      .Key(45 / kFrames, {0, 0, 0}, {0, 0, 0, 1}, {0.85f, 0.85f, 0.85f});
  return motion.Write();
}

constexpr float kAreaX = 83.0f;  // world units either side of the middle
constexpr qmxtool::Vec3 kPanelHalf = {63, 47, 3}, kItemHalf = {12, 12, 12};

// Where a plate of the stage deck stands, by the deck motion's frame: off to the left (0, 1), in
// front (30, 181), second (100, 210, 211) and third (170, 240, 241) from the front, away behind
// the third (269); second and third grow from nothing at 61 and 121 (the entrance).
struct DeckKey {
  int frame;
  qmxtool::Vec3 at;
  float scale;
};
// The plates behind the front one stand clear of it and of the right arrow, the second right of
// the arrow and the third above the second, both smaller, and neither under the score panels.
constexpr qmxtool::Vec3 kDeckOff = {-300, -20, 300}, kDeckFront = {-130, -20, 300}, kDeckSecond = {-20, -40, 420},
                        kDeckThird = {-20, -111, 540}, kDeckAway = {-20, -200, 660};
constexpr float kSecondScale = 0.8f, kThirdScale = 0.7f;
constexpr DeckKey kDeck[] = {{0, kDeckOff, 1},
                             {1, kDeckOff, 1},
                             {30, kDeckFront, 1},
                             {61, kDeckSecond, 0},
                             {100, kDeckSecond, kSecondScale},
                             {121, kDeckThird, 0},
                             {170, kDeckThird, kThirdScale},
                             {181, kDeckFront, 1},
                             {210, kDeckSecond, kSecondScale},
                             {211, kDeckSecond, kSecondScale},
                             {240, kDeckThird, kThirdScale},
                             {241, kDeckThird, kThirdScale},
                             {269, kDeckAway, 0},
                             {300, kDeckAway, 0}};

// The deck motion: five seconds of the plate's places (the screen poses it; it never plays through).
Bytes DeckMotion() {
  qmxtool::Motion motion(300 / kFrames);
  qmxtool::Track& track = motion.AddTrack("pose");
  for (const DeckKey& k : kDeck) track.Key(float(k.frame) / kFrames, k.at, {0, 0, 0, 1}, {k.scale, k.scale, k.scale});
  return motion.Write();
}

// A board whose "pose" node the motions place (root at the origin).
Bytes PosedBoard(const std::string& texture, qmxtool::Vec4 colour, qmxtool::Vec3 offset, qmxtool::Vec3 half) {
  qmxtool::Model m;
  const int material = texture.empty() ? m.AddMaterial("face", colour) : m.AddMaterial("face", colour, texture);
  if (!texture.empty()) m.AddTexture(texture);
  const int root = m.AddNode("root", -1, qmxtool::Translation(0, 0, 0));
  const int pose = m.AddNode("pose", root, qmxtool::Translation(0, 0, 0));
  const qmxtool::Mat4 halfTurn = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, offset[0], offset[1], offset[2], 1};
  m.Attach(m.AddNode("board", pose, halfTurn), m.AddBox("board", half, material));
  return m.Write();
}

// A stage title: out of sight above the screen at frame 0, dropped in over the deck at 14.
Bytes TitleMotion() {
  qmxtool::Motion motion(30 / kFrames);
  motion.AddTrack("pose")
      .Key(0, {-100, -400, 300}, {0, 0, 0, 1}, {1, 1, 1})
      .Key(14 / kFrames, {-100, -72, 300}, {0, 0, 0, 1}, {1, 1, 1})
      .Key(30 / kFrames, {-100, -72, 300}, {0, 0, 0, 1}, {1, 1, 1});
  return motion.Write();
}

// The deck's arrows: up from below the screen (0 to 24), bobbing outwards and back (25 to 54), a
// push and away below when a stage is taken (55 to 79); 1.35 seconds in all.
Bytes ArrowMotion(float x, float outwards) {
  qmxtool::Motion motion(81 / kFrames);
  const qmxtool::Vec3 at = {x, -20, 280}, out = {x + outwards, -20, 280}, below = {x, 300, 280};
  motion.AddTrack("pose")
      .Key(0, below, {0, 0, 0, 1}, {1, 1, 1})
      .Key(24 / kFrames, at, {0, 0, 0, 1}, {1, 1, 1})
      .Key(25 / kFrames, at, {0, 0, 0, 1}, {1, 1, 1})
      .Key(40 / kFrames, out, {0, 0, 0, 1}, {1, 1, 1})
      .Key(54 / kFrames, at, {0, 0, 0, 1}, {1, 1, 1})
      .Key(55 / kFrames, at, {0, 0, 0, 1}, {1, 1, 1})
      .Key(65 / kFrames, at, {0, 0, 0, 1}, {1.6f, 1.6f, 1.6f})
      .Key(79 / kFrames, below, {0, 0, 0, 1}, {1, 1, 1})
      .Key(81 / kFrames, below, {0, 0, 0, 1}, {1, 1, 1});
  return motion.Write();
}

// Plate n's picture: stage n on a colour of its own; plate 0 (a locked stage, or the versus
// screens' random stage) a question mark.
Bytes PlatePicture(int n) {
  const std::uint32_t colour = n == 0 ? Rgba(80, 80, 90) : Rgba(40 + 53 * n % 180, 70 + 37 * n % 150, 200 - 29 * n % 150);
  return PanelPicture(n == 0 ? "？" : ("ステージ" + std::to_string(n)).c_str(), colour);
}
Bytes TitlePicture(int n) {
  Canvas c(128, 32, Rgba(30, 30, 60));
  c.Outline(0, 0, 128, 32, 2, Rgba(255, 220, 80));
  c.TextCentred(0, 0, 128, 32, 16, Rgba(255, 220, 80), n == 0 ? "？？？" : "ステージ" + std::to_string(n));
  return c.Gim();
}

constexpr qmxtool::Vec3 kPlateHalf = {45, 34, 3}, kTitleHalf = {60, 15, 2}, kArrowHalf = {9, 14, 4};

}  // namespace

std::vector<Member> StoryMenuModels() {
  const struct {
    const char* stem;
    const char* label;
    std::uint32_t colour;
    float x;
  } panels[3] = {{"m05_area01", "エリア1", Rgba(220, 110, 30), -kAreaX},
                 {"m05_area02", "？", Rgba(80, 80, 90), kAreaX},
                 {"m05_area03", "エリア2", Rgba(40, 110, 220), kAreaX}};
  std::vector<Member> out;
  for (const auto& p : panels) {
    const std::string stem = "menuStage/" + std::string(p.stem);
    const std::string texture = p.stem;
    const float x = p.x;
    out.push_back({stem + ".qms.psp.qmr", [texture, x] { return Board(texture, {1, 1, 1, 1}, x, -10, kPanelHalf); }});
    out.push_back({stem + ".qms.qmm", AreaMotion});
    const char* label = p.label;
    const std::uint32_t colour = p.colour;
    out.push_back({stem + ".gim", [label, colour] { return PanelPicture(label, colour); }});
  }
  const struct {
    const char* stem;
    qmxtool::Vec4 colour;
    float x;
  } items[2] = {{"m05_item01", {1.0f, 0.8f, 0.2f, 1}, -kAreaX}, {"m05_item02", {0.3f, 0.9f, 0.9f, 1}, kAreaX}};
  for (const auto& i : items) {
    const std::string stem = "menuStage/" + std::string(i.stem);
    const qmxtool::Vec4 colour = i.colour;
    const float x = i.x;
    out.push_back({stem + ".qms.psp.qmr", [colour, x] { return Board("", colour, x - 50, 70, kItemHalf); }});
    out.push_back({stem + ".qms.qmm", AreaMotion});
  }
  char name[32];
  for (int n = 0; n < 16; ++n) {
    for (const char* kind : {"m10_panel", "m10_title"}) {
      std::snprintf(name, sizeof name, "%s%02d", kind, n);
      const std::string texture = name, stem = "menuStage/" + texture;
      const bool plate = kind[4] == 'p';
      out.push_back({stem + ".qms.psp.qmr", [texture, plate] {
                       return PosedBoard(texture, {1, 1, 1, 1}, {0, 0, 0}, plate ? kPlateHalf : kTitleHalf);
                     }});
      out.push_back({stem + ".qms.qmm", plate ? DeckMotion : TitleMotion});
      out.push_back({stem + ".gim", [n, plate] { return plate ? PlatePicture(n) : TitlePicture(n); }});
    }
  }
  // The clear mark sits on a plate's upper right corner and moves with it.
  out.push_back({"menuStage/m10_clear.qms.psp.qmr", [] { return PosedBoard("", {0.2f, 0.9f, 0.3f, 1}, {38, -28, -6}, {10, 10, 2}); }});
  out.push_back({"menuStage/m10_clear.qms.qmm", DeckMotion});
  out.push_back({"menuStage/m10_cur00L.qms.psp.qmr", [] { return PosedBoard("", {1, 0.85f, 0.2f, 1}, {0, 0, 0}, kArrowHalf); }});
  out.push_back({"menuStage/m10_cur00L.qms.qmm", [] { return ArrowMotion(-180, -12); }});
  out.push_back({"menuStage/m10_cur00R.qms.psp.qmr", [] { return PosedBoard("", {1, 0.85f, 0.2f, 1}, {0, 0, 0}, kArrowHalf); }});
  out.push_back({"menuStage/m10_cur00R.qms.qmm", [] { return ArrowMotion(-60, 8); }});
  return out;
}

}  // namespace krakel::data
