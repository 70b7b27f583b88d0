// Placeholders of the battle's opening:
// - camera flights: the camera starts high above one far corner of the field looking steeply
//   down, sweeps across the field and ends near the follow camera's view of the top rows, each
//   flight sweeping from its own corner and height; each lasts as long as its stages' intro;
// - title voices: a short run of tones of their own, rising from a pitch of the voice's number;
// - story banners: each title plate its own colour (TitlePlateColour) with the stage's number in
//   the font, at the place of the sheet the intro draws it from;
// - the start, stage-clear and game-over effects: a wide sign in its own colour with its word,
//   standing in front of the camera (the battle places the model where the camera is).
#include "games/krakel/data/krakel_direct_data.h"

#include <cmath>

#include "games/krakel/battle/btl_intro.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"
#include "tools/tnxd/tnxdtone.h"

namespace krakel::data {

namespace {

using qmxtool::Model;
using qmxtool::Motion;
using qmxtool::Translation;
using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr float kMotionRate = 60.0f;  // the camera's motion time a second is 60 frames' steps
constexpr float kEffectAhead = 900.0f;  // world units in front of the camera

// Flight n of the ten: its start corner alternates sides, its height grows with n.
Bytes Flight(int n, int frames) {
  const float length = float(frames) / kMotionRate + 0.5f;
  const float side = n % 2 ? 1.0f : -1.0f, high = 2600.0f + 150.0f * float(n);
  Motion motion(length);
  motion.AddTrack("camera")
      .Key(0, {side * 1400.0f, high, 1800.0f}, qmxtool::QuatX(-1.1f))
      .Key(length * 0.5f, {-side * 1000.0f, high * 0.8f, 600.0f}, qmxtool::QuatX(-1.0f))
      .Key(length, {0, 1700.0f, -200.0f}, qmxtool::QuatX(-0.83f));
  return motion.Write();
}

// Five to eight rising tones, a tenth of a second each, from the voice's own pitch.
Bytes Voice(int number) {
  std::vector<std::int16_t> pcm;
  const double root = 180.0 * std::pow(2.0, double(number % 12) / 12.0);
  const int notes = 5 + number % 4, step = tnxd::kToneRate / 10;
  for (int i = 0; i < notes; ++i)
    tnxd::addTone(pcm, i * step, step, root * std::pow(2.0, double(2 * i) / 12.0), 3000, 0.3);
  return tnxd::writeToneBank(pcm, false);
}

Bytes EffectSign(const std::string& stem) {
  Model m;
  const int face = m.AddMaterial(stem, {1, 1, 1, 1}, stem);
  m.AddTexture(stem);
  const int root = m.AddNode("root", -1, Translation(0, 0, 0));
  // A plane lies in x and z: stood up across the view, kEffectAhead in front of the camera.
  const qmxtool::Mat4 facing = {-1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, kEffectAhead, 1};
  m.Attach(m.AddNode("sign", root, facing), m.AddPlane("sign", 480, 120, face));
  return m.Write();
}

Bytes EffectPicture(const std::string& word, std::uint32_t colour) {
  Canvas c(256, 64, colour);
  c.Outline(0, 0, 256, 64, 3, Rgba(255, 255, 255));
  c.TextCentred(0, 0, 256, 64, 36, Rgba(255, 255, 255), word);
  return c.Gim();
}

std::uint32_t Colour(PlateColour c) { return Rgba(c.r, c.g, c.b); }

void Plate(Canvas& c, int y, int w, int h, PlateColour colour, const std::string& label) {
  c.Fill(1, y, w, h, Colour(colour));
  c.Outline(1, y, w, h, 2, Rgba(255, 255, 255));
  c.TextCentred(1, y, w, h, h - 12, Rgba(255, 255, 255), label);
}

// The single plates of stages 0..4, one row of 41 pixels each.
Bytes SinglePlates() {
  Canvas c(256, 256, 0);
  for (int t = 0; t <= 4; ++t) Plate(c, 41 * t + 1, 232, 40, TitlePlateColour(0, t), "STAGE " + std::to_string(t + 1));
  return c.Gim();
}

// Plate `plate` (1..3) of stage `stage` (5..14; any for the common plate).
Bytes StagePlate(int plate, int stage) {
  static constexpr int kWidth[4] = {0, 264, 448, 368}, kHeight[4] = {0, 40, 40, 36};
  Canvas c(512, 64, 0);
  const std::string label = plate == 2 ? "STORY" : plate == 1 ? "AREA " + std::to_string(stage - 4) : "STAGE " + std::to_string(stage + 1);
  Plate(c, 1, kWidth[plate], kHeight[plate], TitlePlateColour(plate, stage), label);
  return c.Gim();
}

void AddBanners(std::vector<Member>& out) {
  out.push_back({"bt_odai_a01.gim", SinglePlates});
  out.push_back({"bt_odai_b02.gim", [] { return StagePlate(2, 5); }});
  for (int stage = 5; stage <= 14; ++stage) {
    const std::string letter(1, char('a' + stage - 5));
    out.push_back({"bt_odai_b01_" + letter + ".gim", [stage] { return StagePlate(1, stage); }});
    out.push_back({"bt_odai_b02_" + letter + ".gim", [stage] { return StagePlate(3, stage); }});
  }
}

Bytes Grow() {
  Motion motion(0.5f);
  motion.AddTrack("root").Key(0, {0, 0, 0}, {0, 0, 0, 1}, {0.3f, 0.3f, 0.3f}).Key(0.5f, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1});
  return motion.Write();
}

}  // namespace

std::vector<Member> DirectFiles() {
  std::vector<Member> out;
  AddBanners(out);
  static const char* const kFlights[10] = {"man1_cam", "man2_cam", "man3_cam", "man4_cam", "man5_cam",
                                           "men1_cam", "men2_cam", "men3_cam", "men4_cam", "ca_kr"};
  static const int kFirstType[10] = {0, 1, 2, 3, 4, 5, 8, 11, 14, 35};
  for (int n = 0; n < 10; ++n) {
    const int frames = BtlIntroMotionOf(kFirstType[n]).frames;
    out.push_back({std::string("map/") + kFlights[n] + ".qms.qmm", [n, frames] { return Flight(n, frames); }});
  }
  for (int type : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 37}) {
    const std::string name = BtlTitleVoiceOf(0, type);
    const int number = std::stoi(name.substr(4));
    out.push_back({"sound/" + name + ".tnd", [number] { return Voice(number); }});
  }
  struct Effect {
    const char* stem;
    const char* word;
    std::uint32_t colour;
  };
  for (const Effect& e : {Effect{"ef_start", "START!", Rgba(230, 120, 20)}, Effect{"ef_stage", "STAGE CLEAR", Rgba(30, 150, 60)},
                          Effect{"ef_game", "GAME OVER", Rgba(120, 20, 140)}}) {
    const std::string stem = e.stem, word = e.word;
    const std::uint32_t colour = e.colour;
    out.push_back({"font/" + stem + ".qms.psp.qmr", [stem] { return EffectSign(stem); }});
    out.push_back({"font/" + stem + ".gim", [word, colour] { return EffectPicture(word, colour); }});
    out.push_back({"font/" + stem + ".qms.qmm", Grow});
  }
  return out;
}

}  // namespace krakel::data
