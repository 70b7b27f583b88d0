// Writes the bowling module's demo disc data into its data directory: the eleven sheet pictures
// (the framework's menu cells, and the play display's cells at their rectangles, each in its
// colour and labelled), "commonpsp.arc" with the lane, ball, five characters, the pin and the
// aiming arrow and their motions, and the sound banks (short tones, a looping tune).
//   bowling_disc FONT.ttf DIR [--without-pin]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "games/bowling/hud/bowling_hud.h"
#include "games/bowling/hud/bowling_sheet.h"
#include "tools/archive_writer.h"
#include "tools/file_writer.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

constexpr float kPi = 3.14159265f;
constexpr int kFrameMarkerCell = 161;

std::uint32_t CanvasColour(std::uint32_t rgb) { return Rgba(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }
bool Light(std::uint32_t rgb) { return int(rgb >> 16 & 0xFF) * 3 + int(rgb >> 8 & 0xFF) * 6 + int(rgb & 0xFF) > 1280; }
std::uint32_t Ink(std::uint32_t rgb) { return Light(rgb) ? Rgba(0, 0, 0) : Rgba(255, 255, 255); }

// The largest text size (pixels) at which `label` fits the cell: wide characters take a full em.
int FittingSize(const std::string& label, int width, int height) {
  double ems = 0;
  for (unsigned char c : label)
    if ((c & 0xC0) != 0x80) ems += c >= 0xE0 ? 1.0 : 0.6;
  const int fit = ems > 0 ? int(width * 0.9 / ems) : height;
  return std::min({height * 3 / 4, 32, fit});
}

void Paint(Canvas& sheet, const bowling::SheetPlace& p, std::uint32_t rgb, const std::string& label) {
  sheet.Fill(p.x, p.y, p.width, p.height, CanvasColour(rgb));
  const int size = FittingSize(label, p.width, p.height);
  if (!label.empty() && size >= 6) sheet.TextCentred(p.x, p.y, p.width, p.height, size, Ink(rgb), label);
}

// The full score sheet (picture 9): a name column, nine frame columns of 34, the tenth of 52 and
// the total column, five player rows of 50 with the frame numbers on top; the frame and total
// columns are slices of it.
void PaintScoreSheet(Canvas& sheet) {
  const std::uint32_t paper = Rgba(240, 240, 232), line = Rgba(40, 60, 110), head = Rgba(200, 215, 240);
  sheet.Fill(0, 0, 459, 250, paper);
  for (int row = 0; row < 5; ++row) {
    const int y = row * 50;
    sheet.Fill(0, y, 459, 14, head);
    sheet.Outline(0, y, 459, 48, 1, line);
    sheet.TextCentred(0, y + 14, 48, 34, 16, line, "P" + std::to_string(row + 1));
    for (int f = 0; f < 10; ++f) {
      const int x = 48 + 34 * f;
      sheet.Fill(x, y, 1, 48, line);
      sheet.TextCentred(x, y, f == 9 ? 52 : 34, 14, 11, line, std::to_string(f + 1));
      sheet.Fill(x, y + 14, f == 9 ? 52 : 34, 1, line);
    }
    sheet.Fill(406, y, 1, 48, line);
    sheet.TextCentred(406, y, 53, 14, 11, line, "TOTAL");
  }
}

// What a menu cell says to the player: the game's name on the title's and the setup pages'
// pictures, the framework's words elsewhere; backgrounds, frames and boxes say nothing.
std::string MenuWords(int cell) {
  switch (cell) {
    case 1: case 2: case 3: case 5: return "ボウリング";
    case 4: return "ＢＯＷＬＩＮＧ";
    case 6: return "";  // the setup frame's picture: a plain panel
    default: return tools::fwsheet::frameworkWords(bowling::frameworkCellOf(cell));
  }
}

// The title's name written large on the background's blue, one darker band for the strip; the
// framework's calm colours for the shapes of the same role.
std::uint32_t MenuColour(int cell) {
  if (cell == 3 || cell == 4 || cell == 15 || cell == 33) return 0x1E3A6E;
  if (cell == 2 || cell == 31 || (cell >= 16 && cell <= 30)) return 0x122448;
  if (cell == 5 || cell == 6) return 0x2A4A7A;
  return tools::fwsheet::frameworkColour(bowling::frameworkCellOf(cell));
}

// The setup frame's picture: a white pin with its red neck stripes, standing in the middle.
constexpr int kSetupPictureCell = 6;
void PaintPin(Canvas& sheet, const bowling::SheetPlace& p) {
  const int cx = p.x + p.width / 2, top = p.y + p.height / 8, h = p.height * 3 / 4;
  const std::uint32_t white = Rgba(245, 245, 240), red = Rgba(200, 30, 30);
  const int rows[][2] = {{0, 3}, {1, 4}, {2, 4}, {3, 3}, {4, 2}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 6},
                         {10, 6}, {11, 6}, {12, 6}, {13, 5}, {14, 5}, {15, 4}};
  const int step = std::max(1, h / 16);
  for (const auto& r : rows) sheet.Fill(cx - r[1] * step / 2 - 1, top + r[0] * step, r[1] * step + 2, step, white);
  sheet.Fill(cx - 2 * step / 2 - 1, top + 4 * step, 2 * step + 2, step / 2 + 1, red);
  sheet.Fill(cx - 2 * step / 2 - 1, top + 5 * step + step / 2, 2 * step + 2, step / 2 + 1, red);
}

bool WriteSheet(const std::string& dir) {
  std::vector<Canvas> pictures;
  for (int i = 0; i < bowling::kSheetPictures; ++i)
    pictures.emplace_back(bowling::sheetPictureWidth(i), bowling::sheetPictureHeight(i));
  PaintScoreSheet(pictures[9]);
  const std::vector<bowling::SheetPlace> places = bowling::sheetLayout();
  for (int cell = 0; cell < bowling::kSheetCells; ++cell) {
    const bowling::SheetPlace& p = places[std::size_t(cell)];
    if (p.picture == 9) continue;
    if (cell == kFrameMarkerCell) {  // a frame round the current column, clear inside
      pictures[std::size_t(p.picture)].Outline(p.x, p.y, p.width, p.height, 3, CanvasColour(bowling::sheetHudColour(cell)));
      continue;
    }
    if (cell == kSetupPictureCell) {
      Paint(pictures[std::size_t(p.picture)], p, MenuColour(cell), "");
      PaintPin(pictures[std::size_t(p.picture)], p);
      continue;
    }
    if (cell == kCellLives) {  // the lives counter's icon: the ball, in its blue
      Paint(pictures[std::size_t(p.picture)], p, bowling::sheetHudColour(cell), "");
      pictures[std::size_t(p.picture)].TextCentred(p.x, p.y, p.width, p.height, p.height - 2, Rgba(70, 110, 240),
                                                     bowling::sheetHudLabel(cell));
      continue;
    }
    if (cell < bowling::kMenuCells) Paint(pictures[std::size_t(p.picture)], p, MenuColour(cell), MenuWords(cell));
    else Paint(pictures[std::size_t(p.picture)], p, bowling::sheetHudColour(cell), bowling::sheetHudLabel(cell));
  }
  // A stretched cell's filtered edge reads the texels around it: its own edge, not a neighbour.
  for (int cell = 0; cell < bowling::kMenuCells; ++cell) {
    const bowling::SheetPlace& p = places[std::size_t(cell)];
    Canvas& c = pictures[std::size_t(p.picture)];
    fwPadCellEdges(FwSheetPlace{p.picture, p.x, p.y, p.width, p.height}, bowling::sheetGutter(cell), c.width(),
                   [&c](int x, int y) { return c.at(x, y); },
                   [&c](int x, int y, std::uint32_t texel) { c.Fill(x, y, 1, 1, texel); });
  }
  for (int i = 0; i < bowling::kSheetPictures; ++i)
    if (!tools::writeFile(dir + "/" + bowling::sheetPictureFile(i), pictures[std::size_t(i)].Gim())) return false;
  return true;
}

// ---- Models --------------------------------------------------------------------------------------
// Lane units: x across, z along the lane toward the pins, -y up (the lane's surface is y = 0).

qmxtool::Vec4 Colour(std::uint32_t rgb) {
  return {float(rgb >> 16 & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb & 0xFF) / 255, 1};
}

void AddBox(qmxtool::Model& m, int parent, const char* name, qmxtool::Vec3 centre, qmxtool::Vec3 half, std::uint32_t rgb) {
  const int material = m.AddMaterial(name, Colour(rgb));
  m.Attach(m.AddNode(name, parent, qmxtool::Translation(centre[0], centre[1], centre[2])), m.AddBox(name, half, material));
}

// The lane between its gutters (past x +-55), the pin deck from z 900 to 1200, a wall behind.
Bytes LaneModel() {
  qmxtool::Model m;
  const int root = m.AddNode("lane", -1, qmxtool::Identity());
  AddBox(m, root, "boards", {0, 1, -150}, {55, 1, 1050}, 0xD8B070);
  AddBox(m, root, "deck", {0, 0.5f, 1050}, {55, 1, 150}, 0xF0DCA8);
  AddBox(m, root, "gutter_l", {-70, 4, 0}, {15, 1, 1200}, 0x404850);
  AddBox(m, root, "gutter_r", {70, 4, 0}, {15, 1, 1200}, 0x404850);
  AddBox(m, root, "side_l", {-95, -10, 0}, {10, 12, 1200}, 0x6A4028);
  AddBox(m, root, "side_r", {95, -10, 0}, {10, 12, 1200}, 0x6A4028);
  AddBox(m, root, "back", {0, -60, 1230}, {120, 70, 10}, 0x202030);
  for (int i = -2; i <= 2; ++i) AddBox(m, root, "mark", {float(i) * 15, 0, -600}, {2, 0.2f, 6}, 0x8A4A20);
  return m.Write();
}

Bytes BallModel() {
  qmxtool::Model m;
  const int material = m.AddMaterial("ball", Colour(0x2040C0));
  m.Attach(m.AddNode("ball", -1, qmxtool::Identity()), m.AddSphere("ball", 15, 8, 12, material));
  AddBox(m, 0, "finger", {0, -12, -6}, {3, 3, 3}, 0x101010);
  return m.Write();
}

// A bowler facing -z in its own space (the game turns it half round): body, head, and the hand
// node "z_ball_null" that carries the ball 33 to the right of the feet.
Bytes CharacterModel(std::uint32_t rgb) {
  qmxtool::Model m;
  const int root = m.AddNode("dazi", -1, qmxtool::Identity());
  AddBox(m, root, "legs", {0, -25, 0}, {9, 25, 6}, 0x303040);
  AddBox(m, root, "body", {0, -75, 0}, {14, 25, 8}, rgb);
  AddBox(m, root, "head", {0, -112, 0}, {9, 10, 9}, 0xF0C8A0);
  const int hand = m.AddNode("z_ball_null", root, qmxtool::Translation(-33, -15, -120));
  AddBox(m, hand, "arm", {0, -30, 0}, {3, 30, 3}, rgb);
  return m.Write();
}

// Stand: the ball held at the side, a slight bob. Throw: the hand swings back, then forward to
// the release point by frame 38 (1.27 s) and stays there.
Bytes StandMotion() {
  qmxtool::Motion motion(2.0f);
  motion.AddTrack("z_ball_null").Key(0, {-33, -15, -120}, qmxtool::QuatX(0)).Key(1, {-33, -17, -120}, qmxtool::QuatX(0))
      .Key(2, {-33, -15, -120}, qmxtool::QuatX(0));
  return motion.Write();
}

Bytes ThrowMotion() {
  qmxtool::Motion motion(3.0f);
  motion.AddTrack("z_ball_null")
      .Key(0, {-33, -15, -120}, qmxtool::QuatX(0))
      .Key(0.6f, {-33, -40, -60}, qmxtool::QuatX(0))
      .Key(1.2f, {-33, -15, -220}, qmxtool::QuatX(0))
      .Key(3.0f, {-33, -15, -220}, qmxtool::QuatX(0));
  motion.AddTrack("dazi").Key(0, {0, 0, 0}, qmxtool::QuatX(0)).Key(1.2f, {0, 0, -40}, qmxtool::QuatX(0))
      .Key(3.0f, {0, 0, -40}, qmxtool::QuatX(0));
  return motion.Write();
}

// A pin about its centre (15 above the lane): white with a red neck.
Bytes PinModel() {
  qmxtool::Model m;
  const int root = m.AddNode("pin", -1, qmxtool::Identity());
  AddBox(m, root, "body", {0, 2, 0}, {4.5f, 13, 4.5f}, 0xF4F4F4);
  AddBox(m, root, "neck", {0, -8, 0}, {3.2f, 1.5f, 3.2f}, 0xD02020);
  return m.Write();
}

// Standing (still), four falls (forward, left, right, back) and a fifth like the first, and the
// wobble (3 s of small tilts).
Bytes PinMotion(int kind) {
  if (kind == 0) {
    qmxtool::Motion motion(1.0f);
    motion.AddTrack("pin").Key(0, {0, 0, 0}, qmxtool::QuatX(0)).Key(1, {0, 0, 0}, qmxtool::QuatX(0));
    return motion.Write();
  }
  if (kind == 6) {
    qmxtool::Motion motion(3.0f);
    qmxtool::Track& t = motion.AddTrack("pin");
    for (int k = 0; k <= 6; ++k) t.Key(float(k) * 0.5f, {0, 0, 0}, qmxtool::QuatZ(k % 2 == 0 ? 0.0f : (k % 4 == 1 ? 0.2f : -0.2f)));
    return motion.Write();
  }
  const qmxtool::Vec4 lying[4] = {qmxtool::QuatX(kPi / 2), qmxtool::QuatZ(kPi / 2), qmxtool::QuatZ(-kPi / 2), qmxtool::QuatX(-kPi / 2)};
  qmxtool::Motion motion(1.0f);
  motion.AddTrack("pin").Key(0, {0, 0, 0}, qmxtool::QuatX(0)).Key(0.5f, {0, 10, 0}, lying[(kind - 1) % 4])
      .Key(1.0f, {0, 10, 0}, lying[(kind - 1) % 4]);
  return motion.Write();
}

// The aiming arrow on the lane, pointing along +z; its motion slides it forward over 2 s.
Bytes ArrowModel() {
  qmxtool::Model m;
  const int root = m.AddNode("arrow", -1, qmxtool::Identity());
  AddBox(m, root, "shaft", {0, 0, 30}, {3, 0.5f, 30}, 0xFFD020);
  AddBox(m, root, "head", {0, 0, 66}, {9, 0.5f, 6}, 0xFF8010);
  return m.Write();
}

Bytes ArrowMotion() {
  qmxtool::Motion motion(2.0f);
  motion.AddTrack("arrow").Key(0, {0, 0, 0}, qmxtool::QuatY(0)).Key(2, {0, 0, 80}, qmxtool::QuatY(0));
  return motion.Write();
}

bool WriteArchive(const std::string& dir, bool withPin) {
  std::vector<tools::ArchiveFile> files;
  files.push_back({"m08_bg01.qms.psp.qmr", LaneModel(), false});
  files.push_back({"m08_ball01.qms.psp.qmr", BallModel(), false});
  const std::uint32_t colours[5] = {0xE03030, 0x3070F0, 0x30B040, 0xE0C020, 0xA040C0};
  for (int i = 0; i < 5; ++i)
    files.push_back({"m08_dazi0" + std::to_string(i + 1) + ".qms.psp.qmr", CharacterModel(colours[i]), false});
  files.push_back({"m08_dazi01_01.qms.qmm", StandMotion(), false});
  files.push_back({"m08_dazi01_02.qms.qmm", ThrowMotion(), false});
  if (withPin) files.push_back({"m08_pin_a.qms.psp.qmr", PinModel(), false});
  for (int k = 0; k <= 5; ++k) files.push_back({"m08_pin_a_m0" + std::to_string(k) + ".qms.qmm", PinMotion(k), false});
  files.push_back({"m08_pin_a_e01.qms.qmm", PinMotion(6), false});
  files.push_back({"m08_yajirusi.qms.psp.qmr", ArrowModel(), false});
  files.push_back({"m08_yajirusi.qms.qmm", ArrowMotion(), false});
  return tools::writeFile(dir + "/commonpsp.arc", tools::writeArchive(files));
}

// ---- Sounds ----------------------------------------------------------------------------------------

bool WriteSounds(const std::string& dir) {
  const char* const names[13] = {"xbse01", "xbse02", "xbse03", "xbse03b", "xbse04", "xbse05", "xbse06",
                                 "xbse07", "xbse08", "xbse09", "xbse10", "xbse11", "xbse12"};
  for (int i = 0; i < 13; ++i)
    if (!tools::writeFile(dir + "/" + names[i] + ".tnd", tools::fwsheet::writeTone(i + 1))) return false;
  return tools::writeFile(dir + "/Bowl_BGM.tnd", tools::fwsheet::writeTune(bowling::kTuneNotes));
}

}  // namespace

int main(int argc, char** argv) {
  const bool withoutPin = argc == 4 && std::strcmp(argv[3], "--without-pin") == 0;
  if (argc != 3 && !withoutPin) {
    std::fprintf(stderr, "usage: bowling_disc FONT.ttf DIR [--without-pin]\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "bowling_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::string dir = argv[2];
  return WriteSheet(dir) && WriteArchive(dir, !withoutPin) && WriteSounds(dir) ? 0 : 1;
}
