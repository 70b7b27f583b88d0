// The models of the story's menus under datasrc/menuStage/: the area select's two panels (the
// second one locked or open) and their items, each with a motion whose frames (60 a second) the
// screen poses: 0-34 the entrance, 36 the chosen side, 45 the other.
#include "games/krakel/data/krakel_story_models.h"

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
  c.TextCentred(0, 0, 128, 128, 28, Rgba(255, 255, 255), label);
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

}  // namespace

std::vector<Member> StoryMenuModels() {
  const struct {
    const char* stem;
    const char* label;
    std::uint32_t colour;
    float x;
  } panels[3] = {{"m05_area01", "AREA 1", Rgba(220, 110, 30), -kAreaX},
                 {"m05_area02", "？", Rgba(80, 80, 90), kAreaX},
                 {"m05_area03", "AREA 2", Rgba(40, 110, 220), kAreaX}};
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
  return out;
}

}  // namespace krakel::data
