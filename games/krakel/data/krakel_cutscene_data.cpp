// The cutscenes' placeholders. The credit picture lies in its archive alone: the menu system
// loads the archive before it creates the texture. The credit is a 480 x 272 picture with its
// words on a blue ground and a gold band that the tests probe, in the top-left corner of a
// 512 x 512 texture (texture sides are powers of two). The area-clear pictures are 512 x 256, one
// per hero in the hero's colour. The opening and the ending are short scenes of ours (below). Both
// keep the writer's frame-number blocks readable along the top and play its PCM sound; they
// differ in length.
#include "games/krakel/data/krakel_cutscene_data.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "games/krakel/data/krakel_story_pictures.h"
#include "tools/movie/movie_writer.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"

namespace krakel::data {
namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr int kWidth = 480, kHeight = 272;     // pixels, the whole screen

Bytes CreditPicture() {
  Canvas c(512, 512);
  c.Fill(0, 0, kWidth, kHeight, Rgba(20, 40, 110));
  c.Outline(12, 12, kWidth - 24, kHeight - 24, 4, Rgba(240, 200, 60));
  c.TextCentred(0, 50, kWidth, 60, 40, Rgba(255, 255, 255), "KRAKEL RUSH");
  c.Fill(60, 130, kWidth - 120, 36, Rgba(240, 200, 60));
  c.TextCentred(60, 130, kWidth - 120, 36, 22, Rgba(20, 40, 110), "CREDIT");
  c.TextCentred(0, 190, kWidth, 40, 18, Rgba(255, 255, 255), "A HANDHELD COLLECTION FOR LINUX");
  return c.Gim();
}

// The opening: under a sky that reddens, a lit fuse runs along a row of eight lamps (picture n
// lights the lamps of n's binary digits, which tells the pictures apart), the five characters
// run in from the right across a green field while a bomb ticks and bursts behind them, and the
// game's name drops in over the field and stays.
constexpr int kLampTop = 8, kLampSize = 24, kLampStep = 28, kLampLeft = 8;  // the movie writer's blocks
constexpr int kFieldTop = 96;
constexpr int kOpeningPictures = 150;

// The lamps of picture n's binary digits along the top, where the movie writer puts its frame
// number blocks, on a dark strip.
void FrameLamps(Canvas& c, int n) {
  c.Fill(0, 0, kWidth, 40, Rgba(20, 16, 30));
  for (int bit = 0; bit < 8; ++bit) {
    const bool lit = (n >> (7 - bit) & 1) != 0;
    const int x = kLampLeft + bit * kLampStep;
    c.Fill(x, kLampTop, kLampSize, kLampSize, lit ? Rgba(255, 236, 150) : Rgba(60, 40, 30));
    c.Outline(x, kLampTop, kLampSize, kLampSize, 2, Rgba(120, 90, 40));
  }
}

void OpeningScene(Canvas& c, int n) {
  for (int y = 0; y < kFieldTop; ++y) c.Fill(0, y, kWidth, 1, Rgba(40 + y + n / 3, 70 + y / 2, 160 - y / 2));
  FrameLamps(c, n);
  c.Fill(kLampLeft + 8 * kLampStep, 19, kWidth - kLampLeft - 8 * kLampStep - 8, 2, Rgba(200, 170, 120));
  const int spark = kWidth - 8 - (n * 2) % (kWidth - 8 * kLampStep - 24);
  DrawDisc(c, spark, 20, 5 + n % 3, Rgba(255, 210, 80));
  // The field in bands that scroll by as the runners go.
  c.Fill(0, kFieldTop, kWidth, kHeight - kFieldTop, Rgba(30, 120, 60));
  for (int band = 0; band < 6; ++band) {
    const int x = (band * 97 - n * 6) % (kWidth + 80);
    c.Fill(x < -80 ? x + kWidth + 80 : x, 196 + (band % 3) * 22, 60, 6, Rgba(40, 150, 75));
  }
  // The bomb: it ticks on the far side of the field, then bursts and ticks again.
  const int tick = n % 50;
  if (tick < 38) {
    DrawDisc(c, 400, 168, 18, Rgba(30, 30, 40));
    DrawDisc(c, 394, 162, 5, Rgba(140, 140, 160));
    DrawDisc(c, 404, 146, 3 + tick % 4, Rgba(255, 220, 90));
  } else {
    const int r = 12 + 5 * (tick - 38);
    DrawDisc(c, 400, 168, r, Rgba(255, 150, 40));
    DrawDisc(c, 400, 168, r * 2 / 3, Rgba(255, 240, 160));
  }
  const std::uint32_t colours[5] = {Rgba(210, 50, 50), Rgba(50, 80, 210), Rgba(210, 190, 40), Rgba(50, 160, 70),
                                    Rgba(220, 110, 170)};
  for (int i = 0; i < 5; ++i) {
    const int x = kWidth + 20 + 70 * i - n * 5;
    DrawFigure(c, {x, 176, 60, 86}, colours[i], 2 + (n / 4 + i) % 2);
  }
  // The name falls in over the first half second, with a dark ring and shadow.
  const int drop = std::max(0, 60 - 4 * n), top = 108 - drop;
  c.Text(130, top + 6, 56, Rgba(10, 30, 10), "KRAKEL", 220);
  for (int dx = -3; dx <= 3; dx += 3)
    for (int dy = -3; dy <= 3; dy += 3) c.Text(124 + dx, top + dy, 56, Rgba(70, 25, 10), "KRAKEL", 220);
  c.Text(124, top, 56, Rgba(255, 236, 90), "KRAKEL", 220);
}

// A scene drawn picture by picture into a movie of `pictures` frames with the writer's sound.
Bytes SceneMovie(int pictures, void (*scene)(Canvas&, int)) {
  tools::movie::MovieOptions o;
  o.frames = pictures;
  o.sound = true;
  return tools::movie::writeMovie(
      o,
      [scene](int n) {
        Canvas c(kWidth, kHeight, Rgba(0, 0, 0));
        scene(c, n);
        Bytes rgba(std::size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x)
            for (int k = 0; k < 4; ++k) rgba[(std::size_t(y) * kWidth + x) * 4 + k] = std::uint8_t(c.at(x, y) >> (8 * k));
        return rgba;
      },
      tools::movie::testSound);
}

Bytes OpeningMovie() { return SceneMovie(kOpeningPictures, OpeningScene); }

// The ending: the five characters stand side by side on a hill under a violet evening sky and
// cheer, in turn, as fireworks burst over them, each a ring of sparks that spreads and fades.
constexpr int kEndingPictures = 120;
constexpr int kHillTop = 196;  // pixels

void Firework(Canvas& c, int cx, int cy, int age, std::uint32_t colour) {
  if (age < 0 || age >= 30) return;
  if (age < 8) {  // the rocket climbing to its burst
    c.Fill(cx - 1, cy + 8 * (8 - age), 3, 10, Rgba(255, 230, 170));
    return;
  }
  const int r = 4 + 2 * (age - 8), spark = age < 22 ? 4 : 3;
  for (int k = 0; k < 12; ++k) {
    const double a = k * 3.14159265 / 6;
    DrawDisc(c, cx + int(r * std::cos(a)), cy + int(r * std::sin(a)), spark, colour);
  }
  if (age < 14) DrawDisc(c, cx, cy, 6, Rgba(255, 250, 220));
}

void EndingScene(Canvas& c, int n) {
  FrameLamps(c, n);
  for (int y = 40; y < kHillTop; ++y) c.Fill(0, y, kWidth, 1, Rgba(110 - (y - 40) / 12, 30, 120 - (y - 40) / 10));
  for (int k = 0; k < 14; ++k) {  // stars, twinkling
    const int x = 60 + (k * 131) % 400, y = 48 + (k * 53) % 70;
    if ((n / 6 + k) % 3 != 0) c.Fill(x, y, 2, 2, Rgba(250, 240, 200));
  }
  const std::uint32_t fire[5] = {Rgba(255, 90, 90), Rgba(120, 170, 255), Rgba(255, 230, 90), Rgba(110, 240, 130),
                                 Rgba(255, 150, 210)};
  for (int k = 0; k < 5; ++k) Firework(c, 110 + 70 * k, 80 + 22 * (k % 2), n - 22 * k, fire[k]);
  for (int k = 0; k < 5; ++k) Firework(c, 140 + 60 * k, 96 - 18 * (k % 2), n - 22 * k - 60, fire[(k + 2) % 5]);
  c.Fill(0, kHillTop, kWidth, kHeight - kHillTop, Rgba(30, 70, 45));
  c.Fill(0, kHillTop, kWidth, 4, Rgba(50, 100, 60));
  const std::uint32_t colours[5] = {Rgba(210, 50, 50), Rgba(50, 80, 210), Rgba(210, 190, 40), Rgba(50, 160, 70),
                                    Rgba(220, 110, 170)};
  for (int i = 0; i < 5; ++i) {
    const bool cheering = (n / 12 + i) % 5 < 2;
    DrawFigure(c, {90 + 64 * i, kHillTop + 8, 52, 64}, colours[i], cheering ? 1 : 0);
  }
}

// An area-clear scene's picture: 512 x 256 in the hero's colour, the hero's name in white.
Bytes HeroPicture(std::uint32_t colour, const std::string& name) {
  Canvas c(512, 256, colour);
  c.Outline(8, 8, 496, 240, 4, Rgba(255, 255, 255));
  c.TextCentred(0, 180, 512, 60, 36, Rgba(255, 255, 255), kHeroWord + name + " クリア");
  return c.Gim();
}

// The area-clear models stand in front of the picture: the hero on the left, the sign on the right
// (world units, about 2.3 a pixel; y grows downwards on screen). Their motions move the "spin" node below the
// placed root, so that a motion does not undo the placing.
constexpr float kHeroX = -330, kSignX = 330;

Bytes Placed(float x, const std::function<void(qmxtool::Model&, int)>& build) {
  qmxtool::Model m;
  const int root = m.AddNode("root", -1, qmxtool::Translation(x, 0, 0));
  build(m, m.AddNode("spin", root, qmxtool::Translation(0, 0, 0)));
  return m.Write();
}

// A figure at x in a suit and a helmet of these colours; `suitName` names the suit's material.
Bytes Figure(float x, qmxtool::Vec4 suit, qmxtool::Vec4 helmet, const std::string& suitName = "suit") {
  return Placed(x, [=](qmxtool::Model& m, int spin) { AddMenuFigure(m, spin, suit, helmet, suitName); });
}

// An area-clear hero: its colour in a darker shade (it stands on the hero's picture).
Bytes HeroModel(qmxtool::Vec4 colour) {
  const qmxtool::Vec4 dark = {colour[0] * 0.5f, colour[1] * 0.5f, colour[2] * 0.5f, 1};
  return Figure(kHeroX, dark, dark);
}

// A sign: a plate on a post, grey for "next", gold for "job".
Bytes SignModel(qmxtool::Vec4 colour) {
  return Placed(kSignX, [colour](qmxtool::Model& m, int spin) {
    const int plate = m.AddMaterial("plate", colour), post = m.AddMaterial("post", {0.3f, 0.3f, 0.3f, 1});
    m.Attach(m.AddNode("plate", spin, qmxtool::Translation(0, -90, 0)), m.AddBox("plate", {130, 70, 20}, plate));
    m.Attach(m.AddNode("post", spin, qmxtool::Translation(0, 100, 0)), m.AddBox("post", {16, 120, 16}, post));
  });
}

}  // namespace

std::vector<Member> ClearModels() {
  std::vector<Member> out;
  const struct {
    const char* stem;
    qmxtool::Vec4 colour;
  } heroes[] = {{"end_r", {0.9f, 0.15f, 0.15f, 1}}, {"end_b", {0.2f, 0.4f, 0.95f, 1}}, {"end_y", {0.95f, 0.85f, 0.15f, 1}},
                {"end_g", {0.2f, 0.8f, 0.3f, 1}},   {"end_p", {1.0f, 0.5f, 0.75f, 1}}};
  for (const auto& h : heroes) out.push_back({std::string(h.stem) + ".qms.psp.qmr", [h] { return HeroModel(h.colour); }});
  out.push_back({"end_r.qms.qmm", [] { return SwayMotion(0.6f, 2.0f); }});
  out.push_back({"end_next.qms.psp.qmr", [] { return SignModel({0.8f, 0.8f, 0.8f, 1}); }});
  out.push_back({"end_next.qms.qmm", [] { return SwayMotion(0.3f, 1.0f); }});
  out.push_back({"end_job.qms.psp.qmr", [] { return SignModel({0.95f, 0.75f, 0.2f, 1}); }});
  out.push_back({"end_job.qms.qmm", [] { return SwayMotion(0.3f, 1.5f); }});
  return out;
}

// The prologue's models: a sky far behind, the five heroes' changed shapes (white, with a helmet in
// the hero's colour; the scene places them in a row) and the red hero, whose body material
// "men_red" the scene gives the picture "men_red_g".
std::vector<Member> TransformModels() {
  std::vector<Member> out;
  out.push_back({"bg15_sky.qms.psp.qmr", [] {
                   qmxtool::Model m;
                   const int sky = m.AddMaterial("sky", {0.35f, 0.55f, 0.95f, 1});
                   m.Attach(m.AddNode("spin", -1, qmxtool::Translation(0, 0, 4000)), m.AddBox("sky", {6000, 4000, 10}, sky));
                   return m.Write();
                 }});
  out.push_back({"bg15_sky.qms.qmm", [] { return SwayMotion(0.05f, 4.0f); }});
  const struct {
    const char* stem;
    qmxtool::Vec4 colour;
  } shapes[] = {{"man_rd_m", {0.9f, 0.15f, 0.15f, 1}}, {"man_bl_m", {0.2f, 0.4f, 0.95f, 1}}, {"man_yw_m", {0.95f, 0.85f, 0.15f, 1}},
                {"man_gr_m", {0.2f, 0.8f, 0.3f, 1}},   {"man_pk_m", {1.0f, 0.5f, 0.75f, 1}}};
  for (const auto& h : shapes)
    out.push_back({std::string(h.stem) + ".qms.psp.qmr", [h] { return Figure(0, {1, 1, 1, 1}, h.colour); }});
  out.push_back({"man_white_damage.qms.qmm", [] { return SwayMotion(0.4f, 1.0f); }});
  out.push_back({"men_red.qms.psp.qmr", [] { return Figure(0, {0.9f, 0.15f, 0.15f, 1}, {0.9f, 0.15f, 0.15f, 1}, "men_red"); }});
  out.push_back({"men_red_m01.qms.qmm", [] { return SwayMotion(0.3f, 2.0f); }});
  out.push_back({"men_red_m10.qms.qmm", [] { return SwayMotion(0.6f, 1.0f); }});
  out.push_back({"men_red_g.gim", [] { return Canvas(64, 64, Rgba(230, 40, 40)).Gim(); }});
  return out;
}

// The return to form's scene, in front of the white plate: speed lines in the hero's changed
// shape's first moments, a gold burst behind the real form, a pale-blue stage rising behind the
// five, and a marker that the hero's camera motion carries (the camera's own node, never in
// view). Each hero's camera motion swings in from a side of its own to the front of the real
// form; the group's moves in on the five. The camera reads a key's translation as the eye
// (x, -y, -z); the keys keep the line of sight along +z.
std::vector<Member> ReturnModels() {
  std::vector<Member> out;
  out.push_back({"line_efe.qms.psp.qmr", [] {
                   qmxtool::Model m;
                   const int line = m.AddMaterial("line", {0.55f, 0.8f, 1.0f, 1});
                   const int spin = m.AddNode("spin", -1, qmxtool::Translation(0, -100, 200));
                   for (int i = 0; i < 6; ++i) {
                     const float a = 3.14159265f * float(i) / 6.0f;
                     qmxtool::Mat4 turn = qmxtool::Identity();
                     turn[0] = std::cos(a), turn[1] = std::sin(a), turn[4] = -std::sin(a), turn[5] = std::cos(a);
                     m.Attach(m.AddNode("line" + std::to_string(i), spin, turn), m.AddBox("line", {240, 3, 3}, line));
                   }
                   return m.Write();
                 }});
  out.push_back({"line_efe.qms.qmm", [] {
                   qmxtool::Motion motion(2.0f);
                   motion.AddTrack("spin")
                       .Key(0, {0, -100, 200}, qmxtool::QuatZ(0))
                       .Key(1.0f, {0, -100, 200}, qmxtool::QuatZ(1.5707963f))
                       .Key(2.0f, {0, -100, 200}, qmxtool::QuatZ(3.14159265f));
                   return motion.Write();
                 }});
  out.push_back({"kime_bg.qms.psp.qmr", [] {
                   qmxtool::Model m;
                   const int gold = m.AddMaterial("burst", {0.95f, 0.75f, 0.2f, 1});
                   const int root = m.AddNode("root", -1, qmxtool::Translation(0, -100, 400));
                   const int spin = m.AddNode("spin", root, qmxtool::Translation(0, 0, 0));
                   for (int i = 0; i < 4; ++i) {
                     const float a = 3.14159265f * float(i) / 4.0f;
                     qmxtool::Mat4 turn = qmxtool::Identity();
                     turn[0] = std::cos(a), turn[1] = std::sin(a), turn[4] = -std::sin(a), turn[5] = std::cos(a);
                     m.Attach(m.AddNode("ray" + std::to_string(i), spin, turn), m.AddBox("ray", {330, 26, 4}, gold));
                   }
                   return m.Write();
                 }});
  out.push_back({"kime_bg.qms.qmm", [] { return SwayMotion(0.15f, 4.0f); }});
  out.push_back({"cha_up.qms.psp.qmr", [] {
                   qmxtool::Model m;
                   const int stage = m.AddMaterial("stage", {0.55f, 0.75f, 0.95f, 1});
                   m.Attach(m.AddNode("spin", -1, qmxtool::Translation(0, -150, 500)), m.AddBox("stage", {700, 120, 4}, stage));
                   return m.Write();
                 }});
  out.push_back({"cha_up.qms.qmm", [] {
                   qmxtool::Motion motion(1.0f);
                   motion.AddTrack("spin").Key(0, {0, 200, 500}, {0, 0, 0, 1}).Key(1.0f, {0, -150, 500}, {0, 0, 0, 1});
                   return motion.Write();
                 }});
  out.push_back({"cam_red.qms.psp.qmr", [] {
                   qmxtool::Model m;
                   const int mark = m.AddMaterial("mark", {1, 1, 1, 1});
                   m.Attach(m.AddNode("camera", -1, qmxtool::Translation(0, 0, 0)), m.AddBox("mark", {1, 1, 1}, mark));
                   return m.Write();
                 }});
  const struct {
    const char* file;
    float fromX, fromY;  // the eye's start, world units
  } cameras[] = {{"cam_red", -260, -60}, {"cam_blu", 260, -60}, {"cam_yel", -200, -260},
                 {"cam_gle", 200, -260}, {"cam_pin", 0, -320}};
  for (const auto& c : cameras)
    out.push_back({std::string(c.file) + ".qms.qmm", [c] {
                     qmxtool::Motion motion(6.0f);
                     motion.AddTrack("camera").Key(0, {c.fromX, -c.fromY, 420}, {0, 0, 0, 1}).Key(6.0f, {0, 110, 620}, {0, 0, 0, 1});
                     return motion.Write();
                   }});
  out.push_back({"kime_cam.qms.qmm", [] {
                   qmxtool::Motion motion(1.5f);
                   motion.AddTrack("camera").Key(0, {0, 190, 900}, {0, 0, 0, 1}).Key(1.5f, {0, 190, 755}, {0, 0, 0, 1});
                   return motion.Write();
                 }});
  return out;
}

// The heroes' motions of the return to form, for the battle's models of the changed shapes and
// the real forms (a root with a body and a head): the changed shape shakes, the real form's pose
// turns it once round, its second motion bobs it.
std::vector<Member> ReturnCharacterMotions() {
  std::vector<Member> out;
  out.push_back({"man_hen.qms.qmm", [] {
                   qmxtool::Motion motion(0.5f);
                   motion.AddTrack("root")
                       .Key(0, {0, 0, 0}, qmxtool::QuatZ(-0.2f))
                       .Key(0.25f, {0, 0, 0}, qmxtool::QuatZ(0.2f))
                       .Key(0.5f, {0, 0, 0}, qmxtool::QuatZ(-0.2f));
                   return motion.Write();
                 }});
  for (const char* hero : {"red", "blu", "yel", "gre", "pin"}) {
    out.push_back({std::string("kime_") + hero + ".qms.qmm", [] {
                     qmxtool::Motion motion(2.0f);
                     motion.AddTrack("root")
                         .Key(0, {0, 0, 0}, qmxtool::QuatY(0))
                         .Key(1.0f, {0, 0, 0}, qmxtool::QuatY(3.14159265f))
                         .Key(2.0f, {0, 0, 0}, qmxtool::QuatY(6.2831853f));
                     return motion.Write();
                   }});
    out.push_back({std::string("men_") + hero + "_m14.qms.qmm", [] {
                     qmxtool::Motion motion(1.0f);
                     motion.AddTrack("root").Key(0, {0, 0, 0}, {0, 0, 0, 1}).Key(0.5f, {0, -30, 0}, {0, 0, 0, 1}).Key(1.0f, {0, 0, 0}, {0, 0, 0, 1});
                     return motion.Write();
                   }});
  }
  return out;
}

ArchiveTable CreditArchive() { return {"credit.arc", {{"psp.s.screen.gim", CreditPicture}}}; }

namespace {

// The area-clear scene's pictures, one per hero, by file name.
std::vector<Member> HeroPictures() {
  const struct {
    const char* file;
    std::uint32_t colour;
    const char* name;
  } heroes[] = {{"endR", Rgba(230, 40, 40), kCharaNames[0]},   {"endB", Rgba(50, 100, 240), kCharaNames[1]},
                {"endY", Rgba(240, 215, 40), kCharaNames[2]}, {"endG", Rgba(50, 200, 80), kCharaNames[3]},
                {"endP", Rgba(255, 130, 190), kCharaNames[4]}};
  std::vector<Member> out;
  for (const auto& h : heroes) out.push_back({std::string(h.file) + ".gim", [h] { return HeroPicture(h.colour, h.name); }});
  return out;
}

void Append(std::vector<Member>& to, std::vector<Member> from, const std::string& dir = "") {
  for (Member& m : from) to.push_back({dir + m.name, std::move(m.write)});
}

}  // namespace

std::vector<ArchiveTable> CutsceneArchives() {
  ArchiveTable transform{"transformDirectionpsp.arc", ReturnModels()}, init{"initpsp.arc", {}},
      clear{"clearDirectionpsp.arc", ClearModels()};
  Append(transform.members, ReturnCharacterMotions());
  // The sky stays the stage's of the map archive the prologue loads beside this one.
  for (Member& m : TransformModels())
    if (m.name.rfind("bg15_sky", 0) != 0) init.members.push_back(std::move(m));
  Append(clear.members, HeroPictures());
  return {transform, init, clear};
}

std::vector<Member> CutsceneSourceFiles() {
  std::vector<Member> out;
  Append(out, ClearModels(), "menuStage/");
  Append(out, TransformModels(), "menuStage/");
  Append(out, ReturnModels(), "menuStage/");
  Append(out, ReturnCharacterMotions(), "char/");
  Append(out, HeroPictures(), "menuStage/");
  return out;
}

std::vector<Member> CutsceneMovies() {
  return {{"movie/kr_open.pmf", OpeningMovie},
          {"movie/kr_end.pmf", [] { return SceneMovie(kEndingPictures, EndingScene); }}};
}

}  // namespace krakel::data
