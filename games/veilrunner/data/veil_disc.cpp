// Writes the ninja module's demo disc data under its folder: "data/" (the menu sheet's ten
// pictures, "commonpsp.arc" and "veil_psp.arc"), "datasrc/btl/" (the battle's models and motions,
// the spark pictures and the two display sheets), "datasrc/menu/MG02_BG01.gim" (the prologue's
// picture) and "datasrc/sound/" (three tunes, 22 effect tones). Placeholders: plain boxes in
// distinct colours, pictures labelled in the font.
//   veil_disc FONT.ttf DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "games/veilrunner/data/veil_tunes.h"
#include "tools/archive_writer.h"
#include "tools/file_writer.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"
#include "tools/tnxd/tnxdtone.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

bool gOk = true;

// Every file is tried, so that one failure reports all the files that cannot be written.
void Write(const std::filesystem::path& path, const Bytes& data) {
  if (!tools::writeFile(path, data)) gOk = false;
}

std::uint32_t Colour(std::uint32_t rgb) { return Rgba(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }
bool Light(std::uint32_t rgb) { return int(rgb >> 16 & 0xFF) * 3 + int(rgb >> 8 & 0xFF) * 6 + int(rgb & 0xFF) > 1280; }
qmxtool::Vec4 Float(std::uint32_t rgb) {
  return {float(rgb >> 16 & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb & 0xFF) / 255, 1};
}

// A labelled rectangle of a picture.
void Label(Canvas& c, int x, int y, int w, int h, std::uint32_t rgb, const std::string& text) {
  c.Fill(x, y, w, h, Colour(rgb));
  if (!text.empty()) c.TextCentred(x, y, w, h, std::min(h * 3 / 4, 28), Light(rgb) ? Rgba(0, 0, 0) : Rgba(255, 255, 255), text);
}

// ---- The menu sheet --------------------------------------------------------------------------

// The setup pages' picture: the heroine in her dark garb and red scarf under the moon, her eyes
// showing through the hood, a throwing star in flight.
std::optional<std::uint32_t> SetupPicture(int cell, int u, int v, int, int) {
  if (cell != tools::fwsheet::kVeilSetupPictureCell) return std::nullopt;
  const auto in = [](int x, int y, int cx, int cy, int r2) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2; };
  if (in(u, v, 44, 10, 30) && !in(u, v, 47, 8, 20)) return 0xF4E8A0;            // the crescent moon
  if (std::abs(u - 46) + std::abs(v - 30) <= 3 && (u == 46 || v == 30)) return 0xC8C8D0;  // the star
  if (v >= 14 && v <= 16 && u >= 20 && u <= 29) return (u == 22 || u == 27) && v == 15 ? 0x101010 : 0xF0C8A0;
  if (in(u, v, 24, 15, 36)) return 0x2A2438;                                    // the hood
  if (v >= 21 && v <= 23 && u >= 17 && u <= 31) return 0xD02828;                // the scarf
  if (v >= 22 + (u - 31) / 3 && v <= 24 + (u - 31) / 3 && u > 31 && u <= 40) return 0xD02828;  // its tail
  const int half = 5 + (v - 24) / 4;                                            // the body, widening
  if (v >= 24 && v < 38 && std::abs(u - 24) <= half) return 0x3A2C50;
  if (v >= 38 && v < 46 && (std::abs(u - 20) <= 1 || std::abs(u - 28) <= 1)) return 0x2A2438;  // the legs
  return 0x182048;
}

// The menu sheet in the numbering the ninja and card modules share, with this game's name.
void WriteSheet(const std::filesystem::path& dir, const char* font) {
  const std::vector<Bytes> pictures = tools::fwsheet::writeVeilSheet(font, "くノ一", "護衛伝", SetupPicture);
  for (std::size_t i = 0; i < pictures.size(); ++i) Write(dir / ("sheet" + std::to_string(i) + ".gim"), pictures[i]);
}

// ---- Models ----------------------------------------------------------------------------------

// The holes: four columns, two rows; the heroine stands in front of them. The stage is drawn as
// it is, in the world's y-down space (its ground lies below y 0); the models placed on its nodes
// are turned about x and so are made y-up.
constexpr float kHoleX[8] = {-600, -200, 200, 600, -600, -200, 200, 600};
constexpr float kHoleZ[8] = {300, 300, 300, 300, 700, 700, 700, 700};
constexpr std::uint32_t kCoverColours[8] = {0xE04040, 0x4060E0, 0xE040C0, 0x40C060,
                                            0xE0A020, 0x20C0C0, 0xA060E0, 0xC0C040};

Bytes Stage() {
  qmxtool::Model m;
  const int ground = m.AddMaterial("ground", {0.35f, 0.3f, 0.2f, 1});
  const int root = m.AddNode("stage", -1, qmxtool::Identity());
  m.Attach(m.AddNode("ground", root, qmxtool::Translation(0, 210, 400)), m.AddBox("ground", {1000, 200, 700}, ground));
  for (int i = 0; i < 8; ++i) m.AddNode("cap" + std::to_string(i + 1), root, qmxtool::Translation(kHoleX[i], 0, kHoleZ[i]));
  m.AddNode("c01", root, qmxtool::Translation(0, 0, -200));
  return m.Write();
}

// A cover: a lid in its hole's colour with its button's mark in white boxes on top.
Bytes Cover(int hole) {
  qmxtool::Model m;
  const int lid = m.AddMaterial("lid", Float(kCoverColours[hole]));
  const int mark = m.AddMaterial("mark", {1, 1, 1, 1});
  const int root = m.AddNode("cap", -1, qmxtool::Identity());
  m.Attach(m.AddNode("lid", root, qmxtool::Identity()), m.AddBox("lid", {150, 8, 150}, lid));
  // Circle, cross, square, triangle as outlines; the directions as a bar pointing their way.
  static constexpr float kMarks[8][4] = {{0, 0, 70, 70}, {0, 0, 100, 20}, {0, 0, 90, 90}, {0, -40, 90, 20},
                                         {40, 0, 80, 20}, {0, -40, 20, 80}, {-40, 0, 80, 20}, {0, 40, 20, 80}};
  const float* k = kMarks[hole];
  m.Attach(m.AddNode("mark", root, qmxtool::Translation(k[0], 12, k[1])), m.AddBox("mark", {k[2] / 2, 4, k[3] / 2}, mark));
  return m.Write();
}

// The cover and lift clip, 260 frames: 0-20 the lid slides open, 20-130 the lift raises its
// occupant to the ground, 130-260 carries it out above the hole.
Bytes CoverMotion() {
  qmxtool::Motion motion(260.0f / 60.0f);
  motion.AddTrack("cap")
      .Key(0, {0, 0, 0}, qmxtool::QuatY(0))
      .Key(20.0f / 60, {300, 0, 0}, qmxtool::QuatY(0))
      .Key(260.0f / 60, {300, 0, 0}, qmxtool::QuatY(0));
  return motion.Write();
}

Bytes Lift() {
  qmxtool::Model m;
  const int grey = m.AddMaterial("lift", {0.5f, 0.5f, 0.5f, 1});
  const int root = m.AddNode("lift", -1, qmxtool::Identity());
  m.Attach(m.AddNode("updown", root, qmxtool::Translation(0, -300, 0)), m.AddBox("plate", {100, 5, 100}, grey));
  return m.Write();
}

Bytes LiftMotion() {
  qmxtool::Motion motion(260.0f / 60.0f);
  motion.AddTrack("updown")
      .Key(0, {0, -300, 0}, qmxtool::QuatY(0))
      .Key(20.0f / 60, {0, -300, 0}, qmxtool::QuatY(0))
      .Key(130.0f / 60, {0, 0, 0}, qmxtool::QuatY(0))
      .Key(260.0f / 60, {0, 250, 0}, qmxtool::QuatY(0));
  return motion.Write();
}

// A standing figure: body, head and the node on top that `top` names.
Bytes Figure(std::uint32_t body, std::uint32_t head, float height, const char* top) {
  qmxtool::Model m;
  const int b = m.AddMaterial("body", Float(body)), h = m.AddMaterial("head", Float(head));
  const int root = m.AddNode("body", -1, qmxtool::Identity());
  m.Attach(m.AddNode("trunk", root, qmxtool::Translation(0, height * 0.4f, 0)), m.AddBox("trunk", {50, height * 0.4f, 40}, b));
  m.Attach(m.AddNode("head", root, qmxtool::Translation(0, height * 0.9f, 0)), m.AddBox("head", {40, 40, 40}, h));
  if (top != nullptr) m.AddNode(top, root, qmxtool::Translation(0, height + 20, 0));
  return m.Write();
}

// A motion of the figure's root: from `from` to `to` (position, turn about x) over `seconds`.
Bytes FigureMotion(float seconds, qmxtool::Vec3 from, float fromTurn, qmxtool::Vec3 to, float toTurn) {
  qmxtool::Motion motion(seconds);
  motion.AddTrack("body").Key(0, from, qmxtool::QuatX(fromTurn)).Key(seconds, to, qmxtool::QuatX(toTurn));
  return motion.Write();
}

Bytes Box(const char* name, qmxtool::Vec3 half, std::uint32_t rgb) {
  qmxtool::Model m;
  const int material = m.AddMaterial(name, Float(rgb));
  m.Attach(m.AddNode(name, -1, qmxtool::Identity()), m.AddBox(name, half, material));
  return m.Write();
}

// The start camera: from high behind the stage down to the easy play camera, 4 seconds.
Bytes StartCamera() {
  qmxtool::Motion motion(4.5f);
  motion.AddTrack("camera")
      .Key(0, {0, 2400, 3600}, qmxtool::QuatX(-0.6f))
      .Key(4.0f, {640, 1200, 2640}, qmxtool::QuatX(-0.5f))
      .Key(4.5f, {640, 1200, 2640}, qmxtool::QuatX(-0.5f));
  return motion.Write();
}

void WriteModels(const std::filesystem::path& dir) {
  Write(dir / "mog_bg01.qms.psp.qmr", Stage());
  static const char* const kCovers[8] = {"cap_maru", "cap_batu", "cap_sikaku", "cap_sankaku",
                                         "cap_migi", "cap_sita", "cap_hidari", "cap_ue"};
  for (int i = 0; i < 8; ++i) {
    Write(dir / (std::string(kCovers[i]) + ".qms.psp.qmr"), Cover(i));
    Write(dir / (std::string(kCovers[i]) + ".qms.qmm"), CoverMotion());
  }
  Write(dir / "updown.qms.psp.qmr", Lift());
  Write(dir / "updown.qms.qmm", LiftMotion());
  Write(dir / "c02.qms.psp.qmr", Figure(0x303040, 0xD0B090, 240, "joint51"));
  Write(dir / "c02b.qms.psp.qmr", Figure(0x603030, 0xD0B090, 240, "joint31"));
  // Standing, knocked out (falls back), jumping out (up and toward the road).
  Write(dir / "c02_01.qms.qmm", FigureMotion(1.0f, {0, 0, 0}, 0, {0, 0, 0}, 0));
  Write(dir / "c02_02.qms.qmm", FigureMotion(1.0f, {0, 0, 0}, 0, {0, 0, 0}, 1.2f));
  Write(dir / "c02_03.qms.qmm", FigureMotion(130.0f / 60, {0, 0, 0}, 0, {0, 400, 600}, 0));
  Write(dir / "c00.qms.psp.qmr", Figure(0xE0E0F0, 0x202020, 300, nullptr));
  // Idle, won, lost, swing, second swing, entrance, stunned.
  Write(dir / "c00_00.qms.qmm", FigureMotion(1.0f, {0, 0, 0}, 0, {0, 0, 0}, 0));
  Write(dir / "c00_01a.qms.qmm", FigureMotion(0.666667f, {0, 0, 0}, 0, {0, 120, 0}, 0));
  Write(dir / "c00_02.qms.qmm", FigureMotion(0.666667f, {0, 0, 0}, 0, {0, -40, 0}, 0.4f));
  Write(dir / "c00_03.qms.qmm", FigureMotion(0.3f, {0, 0, 0}, 0, {0, 0, 0}, -0.8f));
  Write(dir / "c00_04.qms.qmm", FigureMotion(0.3f, {0, 0, 0}, -0.8f, {0, 0, 0}, 0));
  Write(dir / "c00_05.qms.qmm", FigureMotion(1.0f, {0, 600, -400}, 0, {0, 0, 0}, 0));
  Write(dir / "c00_06.qms.qmm", FigureMotion(1.0f, {0, 0, 0}, 0.5f, {0, 0, 0}, 0.5f));
  Write(dir / "mg02_hitefct.qms.psp.qmr", Box("effect", {60, 60, 60}, 0xFFF060));
  for (int k = 0; k < 8; ++k) {
    qmxtool::Motion effect(0.5f);
    const qmxtool::Vec3 at{kHoleX[k], 200, kHoleZ[k]};
    effect.AddTrack("effect").Key(0, at, qmxtool::QuatY(0)).Key(0.5f, {at[0], 400, at[2]}, qmxtool::QuatY(3.0f));
    Write(dir / ("mg02_hitefct" + std::to_string(k + 1) + ".qms.qmm"), effect.Write());
  }
  Write(dir / "c_met.qms.psp.qmr", Box("helmet", {55, 25, 55}, 0x808890));
  Write(dir / "mg02_Pnlty.qms.psp.qmr", Box("penalty", {40, 40, 40}, 0xFF2020));
  Write(dir / "mg02_Pnlty.qms.qmm", FigureMotion(1.0f, {0, 400, 0}, 0, {0, 450, 0}, 0));
  Write(dir / "mg02_startcam.qms.qmm", StartCamera());
}

// ---- Pictures --------------------------------------------------------------------------------

// The race's runner icons on the road below the field, 41 by 32 on a clear ground so that the two
// still read when the pursuers close in: the lord in a blue robe under a tall black hat, the
// pursuers as a red-hooded ninja; frames 0 to 3 swing the legs and arms of a running stride.
constexpr std::uint32_t kLordRobe = 0x2060E0, kLordHat = 0x101010, kPursuerRobe = 0xB02020, kPursuerHood = 0x401010;

void Runner(Canvas& c, int x, int y, int frame, std::uint32_t robe, std::uint32_t head) {
  const int stride[4] = {0, 4, 0, -4};  // the legs' spread, pixels
  const int s = stride[frame & 3];
  c.Fill(x, y, 41, 32, Rgba(0, 0, 0, 0));
  c.Fill(x + 16, y + 1, 9, 6, Colour(head));           // hat or hood
  c.Fill(x + 17, y + 7, 7, 6, Colour(0xE8C8A0));       // face
  c.Fill(x + 14, y + 13, 13, 10, Colour(robe));        // body
  c.Fill(x + 9 - s / 2, y + 14, 5, 3, Colour(robe));   // arms swinging against the legs
  c.Fill(x + 27 + s / 2, y + 14, 5, 3, Colour(robe));
  c.Fill(x + 15 - s, y + 23, 4, 8, Colour(0x202020));  // legs
  c.Fill(x + 22 + s, y + 23, 4, 8, Colour(0x202020));
}

// The hammer's hit spark, frame k of 13: a yellow star that spreads and fades to orange.
void Spark(Canvas& c, int k) {
  const int reach = 8 + 2 * k, alpha = 255 - 15 * k;
  const std::uint32_t ink = Rgba(255, 230 - 8 * k, 60, alpha);
  c.Fill(32 - reach, 30, 2 * reach, 4, ink);
  c.Fill(30, 32 - reach, 4, 2 * reach, ink);
  for (int d = -reach * 2 / 3; d < reach * 2 / 3; ++d) {
    c.Fill(32 + d, 32 + d, 2, 2, ink);
    c.Fill(32 + d, 31 - d, 2, 2, ink);
  }
}

void WritePictures(const std::filesystem::path& btl, const std::filesystem::path& menu) {
  for (int k = 0; k < 13; ++k) {
    Canvas spark(64, 64);
    Spark(spark, k);
    Write(btl / ("mg02_hitspk_" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".gim"), spark.Gim());
  }
  Canvas display(512, 512);
  Label(display, 1, 1, 8, 6, 0xC0A060, "");
  for (int f = 0; f < 4; ++f) {
    Runner(display, 3 + 44 * f, 11, f, kLordRobe, kLordHat);
    Runner(display, 3 + 44 * f, 46, f, kPursuerRobe, kPursuerHood);
  }
  Label(display, 292, 0, 72, 52, 0xE04040, "３");
  Label(display, 292, 52, 72, 52, 0xE0A040, "２");
  Label(display, 219, 0, 72, 52, 0x40C040, "１");
  Label(display, 0, 197, 270, 52, 0x2080E0, "開始");
  Label(display, 0, 250, 270, 52, 0xE0E0E0, "終了");
  Label(display, 0, 303, 270, 52, 0xF0C020, "勝ち");
  Label(display, 0, 356, 270, 52, 0x8020A0, "負け");
  Write(btl / "mg02_menu01.gim", display.Gim());
  Canvas pause(256, 256);
  Label(pause, 1, 1, 176, 94, 0x304050, "ポーズ");
  Label(pause, 1, 96, 120, 32, 0x40A0E0, "つづける");
  Label(pause, 126, 96, 120, 32, 0xE06040, "やめる");
  Write(btl / "mg02_pause.gim", pause.Gim());
  Canvas prologue(480, 272);
  Label(prologue, 0, 0, 480, 272, 0x305070, "");
  Label(prologue, 140, 100, 200, 72, 0x604020, "城");
  Write(menu / "MG02_BG01.gim", prologue.Gim());
}

// ---- Sounds ----------------------------------------------------------------------------------

void WriteSounds(const std::filesystem::path& dir) {
  const char* const music[3] = {"MGBG07", "MGBG08", "MGBG09"};
  for (int i = 0; i < 3; ++i) Write(dir / (std::string(music[i]) + ".tnd"), tools::fwsheet::writeTune(kVeilTuneNotes[i]));
  const char* const effects[22] = {"MGSE019", "MGSE024",  "MGSE029",  "MGSE057", "MGSE084", "MGSE085",
                                   "MGSE086", "MGSE114",  "MGSE115",  "MGSE215", "MGSE233", "MGSE234",
                                   "MGSE235", "MGSE259",  "MGSE260",  "mgse044a", "mgse045d", "mgse283",
                                   "mgse284", "mgse287",  "mgse288",  "mgse290"};
  for (int i = 0; i < 22; ++i) Write(dir / (std::string(effects[i]) + ".tnd"), tools::fwsheet::writeTone(i));
}

// The battle archive's members are left open: it holds one text member saying so.
Bytes BattleArchive() {
  const std::string text = "veilrunner battle archive: no members are read\n";
  return tools::writeArchive({{"contents.txt", Bytes(text.begin(), text.end()), false}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: veil_disc FONT.ttf DIR\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "veil_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path root = argv[2];
  WriteSheet(root / "data", argv[1]);
  Write(root / "data" / "commonpsp.arc", tools::fwsheet::writeCommonArchive("veilrunner"));
  Write(root / "data" / "veil_psp.arc", BattleArchive());
  WriteModels(root / "datasrc" / "btl");
  WritePictures(root / "datasrc" / "btl", root / "datasrc" / "menu");
  WriteSounds(root / "datasrc" / "sound");
  return gOk ? 0 : 1;
}
