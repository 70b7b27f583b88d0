// Writes the shooting module's demo disc data under its folder: the placeholder sheet pictures,
// "commonpsp.arc" and the play backdrop (pspdata/); the 16 effect banks and the looping BGM
// (datasrc/sound/); the ship, shot, enemy and formation models with their motions and the
// explosion frames (datasrc/game/); the HUD's parts sheet with every cell labelled
// (datasrc/menu/).
//   shooting_disc FONT.ttf DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "games/shooting/data/shooting_colours.h"
#include "games/shooting/hud/stg_parts.h"
#include "tools/file_writer.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"
#include "tools/tnxd/tnxdtone.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// ---- pspdata ------------------------------------------------------------------------------------

// The field seen from above: a dark sea with a lighter band where the ships fly; the picture is
// 512 square (textures have sides of powers of two), the cell its top-left 480 x 272.
Bytes Backdrop() {
  Canvas c(512, 512, Rgba(10, 20, 60));
  c.Fill(0, 200, 480, 40, Rgba(20, 40, 90));
  for (int i = 0; i < 60; ++i) c.Fill((i * 97) % 480, (i * 53) % 200, 2, 2, Rgba(200, 200, 255));
  return c.Gim();
}

// What the sheet's cells say to the player: the game's name and its kind as lettering on the
// title's ground, the name on the setup pages with their picture of a ship, the framework's words
// elsewhere; backgrounds, the band and the frames carry no words.
std::string SheetWords(int cell) {
  switch (cell) {
    case 4: case 6: return "シューティング";
    case 5: return "スコアアタック";
    case 7: return "▲";
    case 1: case 2: case 3: return "";
    default: return tools::fwsheet::frameworkWords(cell);
  }
}

// The title and the setup pages on the night sea's navy with a darker band along the bottom, the
// picture's frame grey; the framework's colours elsewhere.
std::uint32_t SheetColour(int cell) {
  if (cell == 4 || cell == 5 || cell == 16 || cell == 34) return 0x101C46;
  if (cell == 2 || cell == 6 || cell == 32 || (cell >= 17 && cell <= 31)) return 0x0A1230;
  if (cell == 7) return 0x1B2F6B;
  if (cell >= 8 && cell <= 15) return shooting_data::kSetupFrame;
  return tools::fwsheet::frameworkColour(cell);
}

bool WritePspData(const std::filesystem::path& dir, const char* font) {
  const auto sheet = tools::fwsheet::writeSheet(font, SheetWords, SheetColour);
  for (std::size_t p = 0; p < sheet.size(); ++p)
    if (!tools::writeFile(dir / ("sheet" + std::to_string(p) + ".gim"), sheet[p])) return false;
  return tools::writeFile(dir / "commonpsp.arc", tools::fwsheet::writeCommonArchive("shooting")) &&
         tools::writeFile(dir / "backdrop.gim", Backdrop());
}

// ---- Sounds -------------------------------------------------------------------------------------

// Two bars of a rising and falling line in a square wave, looping.
Bytes Tune() {
  constexpr int kNote = tnxd::kToneRate / 4;
  const double notes[8] = {392, 440, 494, 587, 494, 440, 392, 330};
  std::vector<std::int16_t> pcm(std::size_t(kNote) * 8);
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    const double phase = std::fmod(notes[i / kNote] * double(i) / tnxd::kToneRate, 1.0);
    pcm[i] = std::int16_t(phase < 0.5 ? 3000 : -3000);
  }
  return tnxd::writeToneBank(pcm, true);
}

bool WriteSounds(const std::filesystem::path& dir) {
  for (int i = 1; i <= 15; ++i)
    if (!tools::writeFile(dir / ("qase" + Two(i) + ".tnd"), tools::fwsheet::writeTone(i))) return false;
  return tools::writeFile(dir / "egse042.tnd", tools::fwsheet::writeTone(16)) && tools::writeFile(dir / "qabgm01.tnd", Tune());
}

// ---- Models -------------------------------------------------------------------------------------

qmxtool::Vec4 Colour(std::uint32_t rgb) {
  return {float(rgb >> 16 & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb & 0xFF) / 255, 1};
}

// A box on one node: the shots.
Bytes BoxModel(const std::string& name, qmxtool::Vec3 half, std::uint32_t rgb) {
  qmxtool::Model m;
  const int material = m.AddMaterial(name, Colour(rgb));
  m.Attach(m.AddNode(name, -1, qmxtool::Identity()), m.AddBox(name, half, material));
  return m.Write();
}

// A ship: a hull and a nose toward +z, the nose rocking in its looping motion.
Bytes ShipModel(std::uint32_t rgb) {
  qmxtool::Model m;
  const int hull = m.AddMaterial("hull", Colour(rgb)), nose = m.AddMaterial("nose", {1, 1, 1, 1});
  const int root = m.AddNode("ship", -1, qmxtool::Identity());
  m.Attach(root, m.AddBox("hull", {0.6f, 0.3f, 0.5f}, hull));
  m.Attach(m.AddNode("nose", root, qmxtool::Translation(0, 0, 0.7f)), m.AddBox("nose", {0.2f, 0.2f, 0.3f}, nose));
  return m.Write();
}

Bytes ShipMotion() {
  qmxtool::Motion motion(0.5f);
  motion.AddTrack("nose")
      .Key(0, {0, 0, 0.7f}, qmxtool::QuatZ(0))
      .Key(0.25f, {0, 0, 0.8f}, qmxtool::QuatZ(0.3f))
      .Key(0.5f, {0, 0, 0.7f}, qmxtool::QuatZ(0));
  return motion.Write();
}

constexpr int kPathLength[15] = {120, 200, 210, 180, 200, 120, 100, 120, 120, 120, 90, 75, 120, 150, 150};
constexpr int kPerGroup[15] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 6, 12, 3, 3, 3};

// A formation: a root and one node per enemy of a group, no mesh; the enemies ride the nodes.
Bytes FormationModel(int f) {
  qmxtool::Model m;
  const int root = m.AddNode("path", -1, qmxtool::Identity());
  for (int i = 1; i <= kPerGroup[f]; ++i) m.AddNode("e" + std::to_string(i), root, qmxtool::Identity());
  return m.Write();
}

// Each enemy of the group crosses the field from one side to the other, dipping toward the ships'
// line and back, its neighbours 1.2 behind it; the depth and the side differ by formation.
Bytes FormationMotion(int f) {
  const float length = kPathLength[f] / 60.0f;  // motion time runs 1/60 a frame
  const float side = f % 2 ? -1.0f : 1.0f;
  const float top = 6.0f - float(f % 3), dip = -2.5f + float(f % 4);
  qmxtool::Motion motion(length);
  for (int i = 1; i <= kPerGroup[f]; ++i) {
    const float lag = 1.2f * float(i - 1);
    motion.AddTrack("e" + std::to_string(i))
        .Key(0, {side * (-12.0f - lag), 0, top}, qmxtool::QuatY(0))
        .Key(length / 2, {side * (0.0f - lag), 0, dip}, qmxtool::QuatY(0))
        .Key(length, {side * (12.0f - lag), 0, top - 1}, qmxtool::QuatY(0));
  }
  return motion.Write();
}

// The explosion's frames: a fiery ring that grows and thins out, its core burning away.
Bytes ExplosionFrame(int n) {
  Canvas c(32, 32, Rgba(0, 0, 0, 0));
  const float outer = 3.0f + float(n) * 0.8f, inner = outer * float(n) / 18.0f;
  const int alpha = 255 - 10 * n;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const float d = std::hypot(float(x) - 15.5f, float(y) - 15.5f);
      if (d > outer || d < inner) continue;
      const bool rim = d > outer - 2.0f;
      c.Fill(x, y, 1, 1, rim ? Rgba(230, 60, 20, alpha) : Rgba(255, 170 - 6 * n, 40, alpha));
    }
  return c.Gim();
}

// The enemies: hostile craft in warm and poisonous colours, each with glowing yellow eyes, in
// three silhouettes (fighter, saucer, crab) seen from above; their front (-z) faces the ships.
constexpr std::uint32_t kEnemyHulls[5] = {0xC82828, 0xB030B0, 0x70B030, 0x8040E0, 0x30A0A0};
constexpr std::uint32_t kEnemyEye = 0xFFE040;

Bytes EnemyModel(const std::string& name, int f) {
  qmxtool::Model m;
  const int hull = m.AddMaterial(name, Colour(kEnemyHulls[f % 5]));
  const int dark = m.AddMaterial(name + "_dark", Colour((kEnemyHulls[f % 5] >> 1) & 0x7F7F7F));
  const int eye = m.AddMaterial(name + "_eye", Colour(kEnemyEye));
  const int root = m.AddNode(name, -1, qmxtool::Identity());
  int part = 0;
  const auto box = [&](qmxtool::Vec3 at, qmxtool::Vec3 half, int material) {
    const std::string piece = name + "_" + std::to_string(part++);
    m.Attach(m.AddNode(piece, root, qmxtool::Translation(at[0], at[1], at[2])), m.AddBox(piece, half, material));
  };
  switch (f % 3) {
    case 0:  // fighter: a long body, swept wings behind, a single eye in the nose
      box({0, 0, 0}, {0.18f, 0.18f, 0.5f}, hull);
      box({0, 0, 0.2f}, {0.6f, 0.06f, 0.16f}, dark);
      box({0, 0.12f, -0.3f}, {0.1f, 0.1f, 0.1f}, eye);
      break;
    case 1:  // saucer: a round-looking cross with a bright dome
      box({0, 0, 0}, {0.5f, 0.1f, 0.28f}, hull);
      box({0, 0, 0}, {0.28f, 0.1f, 0.5f}, hull);
      box({0, 0.05f, 0}, {0.42f, 0.06f, 0.1f}, dark);
      box({0, 0.15f, 0}, {0.16f, 0.12f, 0.16f}, eye);
      break;
    default:  // crab: a broad shell, two claws reaching forward, two eyes
      box({0, 0, 0.05f}, {0.34f, 0.18f, 0.28f}, hull);
      box({-0.42f, 0, -0.25f}, {0.1f, 0.08f, 0.22f}, dark);
      box({0.42f, 0, -0.25f}, {0.1f, 0.08f, 0.22f}, dark);
      box({-0.13f, 0.15f, -0.2f}, {0.07f, 0.07f, 0.07f}, eye);
      box({0.13f, 0.15f, -0.2f}, {0.07f, 0.07f, 0.07f}, eye);
  }
  return m.Write();
}

bool WriteGame(const std::filesystem::path& dir) {
  bool ok = tools::writeFile(dir / "m09_p201.qms.psp.qmr", ShipModel(0x3080FF)) && tools::writeFile(dir / "m09_p201.qms.qmm", ShipMotion()) &&
            tools::writeFile(dir / "m09_p101.qms.psp.qmr", ShipModel(0xFF8030)) && tools::writeFile(dir / "m09_p101.qms.qmm", ShipMotion()) &&
            tools::writeFile(dir / "m09_shell201.qms.psp.qmr", BoxModel("shell201", {0.1f, 0.1f, 0.3f}, 0x80D0FF)) &&
            tools::writeFile(dir / "m09_shell101.qms.psp.qmr", BoxModel("shell101", {0.1f, 0.1f, 0.3f}, 0xFFD080)) &&
            tools::writeFile(dir / "m09_shell301.qms.psp.qmr", BoxModel("shell301", {0.15f, 0.15f, 0.15f}, 0xFF40FF));
  for (int f = 0; f < 15 && ok; ++f) {
    const std::string stem = "m09_ene" + Two(f + 1);
    ok = tools::writeFile(dir / (stem + ".qms.psp.qmr"), EnemyModel(stem, f)) &&
         tools::writeFile(dir / (stem + "m01.qms.psp.qmr"), FormationModel(f)) &&
         tools::writeFile(dir / (stem + "m01.qms.qmm"), FormationMotion(f));
  }
  for (int n = 1; n <= 16 && ok; ++n) ok = tools::writeFile(dir / ("m09_e01_" + Two(n) + ".gim"), ExplosionFrame(n));
  return ok;
}

// ---- The parts sheet ----------------------------------------------------------------------------

bool WriteMenu(const std::filesystem::path& dir) {
  Canvas sheet(512, 256, Rgba(0, 0, 0, 0));
  int n = 0;
  for (const StgPart& p : stgParts()) {
    const std::uint32_t rgb = stgPartColour(n++);
    sheet.Fill(p.x, p.y, p.w, p.h, Rgba(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)));
    // The score boxes' labels keep to the box's left 40 texels: the score's digits run over the
    // rest of the box.
    const bool scoreBox = n <= 2;
    sheet.TextCentred(p.x, p.y, scoreBox ? 40 : p.w, p.h, p.h * 3 / 4, Rgba(255, 255, 255), p.label);
  }
  return tools::writeFile(dir / "m09_parts.gim", sheet.Gim());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: shooting_disc FONT.ttf DIR\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "shooting_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path dir = argv[2];
  return WritePspData(dir / "pspdata", argv[1]) && WriteSounds(dir / "datasrc/sound") &&
                 WriteGame(dir / "datasrc/game") && WriteMenu(dir / "datasrc/menu")
             ? 0
             : 1;
}
