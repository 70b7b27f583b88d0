// Writes the dice module's demo disc data into its data directory: the ten sheet pictures (the
// framework's menu cells, the table overlay's cells in distinct colours with their words and
// digits, the window cells), "commonpsp.arc" with the bowl, the die and the two camera motions,
// and the sound banks (short tones, two looping tunes).
//   pebblo_disc FONT.ttf DIR [--without-table-models]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "games/pebblo/hud/pebblo_hud.h"
#include "games/pebblo/hud/pebblo_sheet.h"
#include "games/pebblo/play/pebblo_dice.h"
#include "games/pebblo/world/pebblo_world.h"
#include "tools/archive_writer.h"
#include "tools/file_writer.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

constexpr float kPi = 3.14159265358979f;

std::uint32_t CanvasColour(std::uint32_t rgb) { return Rgba(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }
bool Light(std::uint32_t rgb) { return int(rgb >> 16 & 0xFF) * 3 + int(rgb >> 8 & 0xFF) * 6 + int(rgb & 0xFF) > 1280; }

// ---- Sheet -------------------------------------------------------------------------------------

// What a menu cell says to the player: the game's name on the title's and the setup pages'
// pictures, the framework's words elsewhere; backgrounds, the strip and the boxes say nothing.
std::string MenuWords(int cell) {
  switch (cell) {
    case 2: case 3: case 6: return "サイコロ勝負";
    case 4: return "サイコロ";
    case 5: return "勝負";
    default: return tools::fwsheet::frameworkWords(cell);
  }
}

// The table's green: the backgrounds, and the title's name written large on it. The strip under
// the title and the setup pages and the help line's band are one darker green.
constexpr std::uint32_t kTableGreen = 0x144628, kBand = 0x0C2A18, kWood = 0x8A5A2A;
// The numbers a player reads (the dice's faces in the readout, points and stakes) in one style:
// dark digits on one pale gold ground, which no dice's ivory is mistaken for.
constexpr std::uint32_t kNumberGround = 0xF0D060;
bool NumberCell(int cell) {
  return (cell >= kCellFace && cell < kCellChildMarker) || cell == kCellPanelExtension;
}
std::uint32_t SheetColour(int cell) {
  if (NumberCell(cell)) return kNumberGround;
  if (cell == 4 || cell == 5) return kTableGreen;
  if (cell == 2 || cell == 32 || (cell >= 17 && cell <= 31)) return kBand;  // and the help line's band
  if (cell == 6) return 0x1E6A40;                                            // the setup pages' name plate
  return tools::fwsheet::frameworkColour(cell);
}

// The setup frame's picture (cell 7): a white die showing five on the table's green.
constexpr int kCellSetupPicture = 7;
void PaintDie(Canvas& sheet, const pebblo::SheetPlace& p) {
  sheet.Fill(p.x, p.y, p.width, p.height, CanvasColour(kTableGreen));
  const int side = std::min(p.width, p.height) * 3 / 4, x = p.x + (p.width - side) / 2, y = p.y + (p.height - side) / 2;
  sheet.Fill(x, y, side, side, Rgba(245, 245, 240));
  sheet.Outline(x, y, side, side, 1, Rgba(120, 120, 120));
  const int pip = std::max(2, side / 7), a = side / 4, b = side / 2, c = side * 3 / 4;
  const int pips[5][2] = {{a, a}, {c, a}, {b, b}, {a, c}, {c, c}};
  for (const auto& q : pips) sheet.Fill(x + q[0] - pip / 2, y + q[1] - pip / 2, pip, pip, Rgba(200, 20, 20));
}

// A piece of the table's message windows, stretched along its edge or over the centre.
void PaintWindowPiece(Canvas& sheet, const pebblo::SheetPlace& p, int piece) {
  for (int v = 0; v < p.height; ++v)
    for (int u = 0; u < p.width; ++u) {
      const std::uint32_t rgb = pebblo::sheetWindowTexel(piece, u, v);
      sheet.Fill(p.x + u, p.y + v, 1, 1, rgb == 0 ? Rgba(0, 0, 0, 0) : CanvasColour(rgb));
    }
}

void PaintCell(Canvas& sheet, const pebblo::SheetPlace& p, int cell) {
  if (cell == kCellSetupPicture) return PaintDie(sheet, p);
  if (cell >= pebblo::kSheetWindow && cell < pebblo::kSheetWindow + pebblo::kSheetWindowPieces * pebblo::kSheetWindows)
    return PaintWindowPiece(sheet, p, (cell - pebblo::kSheetWindow) % pebblo::kSheetWindowPieces);
  const std::uint32_t rgb = SheetColour(cell);
  if (p.width >= 480) {  // full-screen backgrounds: a dark table green with the cell's colour rim
    sheet.Fill(p.x, p.y, p.width, p.height, cell == 35 ? Rgba(0, 0, 0, 170) : Rgba(20, 70, 40));
    if (cell != 35) sheet.Outline(p.x, p.y, p.width, p.height, 6, CanvasColour(kWood));
    return;
  }
  if (cell == kCellBlinkFrame) {  // a blinking rim around the key to press
    sheet.Outline(p.x, p.y, p.width, p.height, 2, Rgba(200, 20, 20));
    return;
  }
  if (pebblo::sheetWindowWord(cell)) {  // dark (a lit menu line red) on the window's light ground
    const std::string words = pebblo::sheetOverlayLabel(cell);
    const std::uint32_t ink = pebblo::sheetLitWord(cell) ? Rgba(200, 20, 20) : Rgba(16, 16, 32);
    if (!words.empty()) sheet.TextCentred(p.x, p.y, p.width, p.height, tools::pictures::FittingSize(words, p.width - 2, 16), ink, words);
    return;
  }
  sheet.Fill(p.x, p.y, p.width, p.height, CanvasColour(rgb));
  const std::string label = pebblo::sheetOverlayCell(cell) ? pebblo::sheetOverlayLabel(cell) : MenuWords(cell);
  const int size = tools::pictures::FittingSize(label, p.width - p.width / 10, std::min(p.height * 3 / 4, p.height >= 48 ? 32 : 16));
  if (label.empty() || size < 6) return;
  sheet.TextCentred(p.x, p.y, p.width, p.height, size, Light(rgb) ? Rgba(0, 0, 0) : Rgba(255, 255, 255), label);
}

bool WriteSheet(const std::string& dir) {
  std::vector<Canvas> pictures;
  for (int i = 0; i < pebblo::kSheetPictures; ++i) {
    const int side = i < pebblo::kSheetPictures / 2 ? pebblo::kBigSide : pebblo::kSmallSide;
    pictures.emplace_back(side, side);
  }
  const std::vector<pebblo::SheetPlace> places = pebblo::sheetLayout();
  for (int cell = 0; cell < pebblo::kSheetCells; ++cell)
    PaintCell(pictures[std::size_t(places[std::size_t(cell)].picture)], places[std::size_t(cell)], cell);
  // A stretched cell's filtered edge reads the texels around it: its own edge, not a neighbour.
  for (int cell = 0; cell < pebblo::kSheetCells; ++cell) {
    const pebblo::SheetPlace& p = places[std::size_t(cell)];
    if (p.picture < pebblo::kSheetPictures / 2) continue;  // the full-screen pictures are drawn at their size
    Canvas& c = pictures[std::size_t(p.picture)];
    fwPadCellEdges(p, pebblo::sheetGutter(cell), c.width(), [&c](int x, int y) { return c.at(x, y); },
                   [&c](int x, int y, std::uint32_t texel) { c.Fill(x, y, 1, 1, texel); });
  }
  for (int i = 0; i < pebblo::kSheetPictures; ++i)
    if (!tools::writeFile(dir + "/sheet" + std::to_string(i) + ".gim", pictures[std::size_t(i)].Gim())) return false;
  return true;
}

// ---- Models ------------------------------------------------------------------------------------

// The bowl: the surface of revolution of the throw's profile, lowered by half a die so that a die
// resting on the profile sits on the drawn surface; rings alternate two wood colours; both sides
// drawn. A table plane under it at the dice's table height.
Bytes BowlModel() {
  qmxtool::Model m;
  constexpr int kRings = 28, kSteps = 32;
  const int root = m.AddNode("bowl", -1, qmxtool::Identity());
  for (int shade = 0; shade < 2; ++shade) {
    qmxtool::Mesh mesh;
    mesh.name = "wood" + std::to_string(shade);
    mesh.material = m.AddMaterial(mesh.name, shade == 0 ? qmxtool::Vec4{0.55f, 0.32f, 0.15f, 1} : qmxtool::Vec4{0.75f, 0.5f, 0.25f, 1});
    mesh.primitives.push_back({});
    mesh.boxMin = {-kBowlOutside, -400, -kBowlOutside};
    mesh.boxMax = {kBowlOutside, 0, kBowlOutside};
    for (int ring = shade; ring < kRings; ring += 2) {
      const float r0 = kBowlOutside * float(ring) / kRings, r1 = kBowlOutside * float(ring + 1) / kRings - 0.01f;
      float h0 = 0, h1 = 0;
      bowlSurface(r0, &h0), bowlSurface(r1, &h1);
      for (int k = 0; k < kSteps; ++k) {
        const float a0 = 2 * kPi * float(k) / kSteps, a1 = 2 * kPi * float(k + 1) / kSteps;
        auto at = [](float r, float h, float a) {
          qmxtool::Vertex v;
          v.position = {r * std::cos(a), h - kDieRest + kDieHalf, r * std::sin(a)};
          v.normal = {0, -1, 0};
          return v;
        };
        const qmxtool::Vertex q[4] = {at(r0, h0, a0), at(r1, h1, a0), at(r1, h1, a1), at(r0, h0, a1)};
        for (int i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}) mesh.vertices.push_back(q[i]);
      }
    }
    m.Attach(root, m.AddMesh(mesh));
  }
  const int felt = m.AddMaterial("table", {0.1f, 0.35f, 0.2f, 1});
  m.Attach(m.AddNode("table", root, qmxtool::Translation(0, kTableY + kDieHalf + 5, 0)),
           m.AddBox("table", {1500, 5, 1500}, felt));
  return m.Write();
}

// A pip's place on a face, in grid steps from the face's centre (u along the first other axis,
// v along the second).
const std::vector<std::pair<int, int>>& Pips(int value) {
  static const std::vector<std::pair<int, int>> pips[6] = {
      {{0, 0}}, {{-1, -1}, {1, 1}}, {{-1, -1}, {0, 0}, {1, 1}}, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
      {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}}, {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}}};
  return pips[value - 1];
}

// The die: an ivory cube with its pips, face v on the local axis kDieFaceAxes[v - 1]; the one is red.
Bytes DieModel() {
  qmxtool::Model m;
  const int root = m.AddNode("die", -1, qmxtool::Identity());
  m.Attach(root, m.AddBox("body", {kDieHalf, kDieHalf, kDieHalf}, m.AddMaterial("ivory", {0.95f, 0.93f, 0.85f, 1})));
  const int black = m.AddMaterial("pip", {0.05f, 0.05f, 0.1f, 1}), red = m.AddMaterial("one", {0.85f, 0.1f, 0.1f, 1});
  constexpr float kGrid = 20, kPip = 6;
  for (int v = 1; v <= 6; ++v) {
    const DieFaceAxis f = kDieFaceAxes[v - 1];
    const int u = (f.axis + 1) % 3, w = (f.axis + 2) % 3;
    int n = 0;
    for (const auto& [pu, pw] : Pips(v)) {
      float c[3] = {};
      c[f.axis] = float(f.sign) * kDieHalf;
      c[u] = kGrid * float(pu), c[w] = kGrid * float(pw);
      qmxtool::Vec3 half{kPip, kPip, kPip};
      half[std::size_t(f.axis)] = 1.5f;
      const std::string name = "pip" + std::to_string(v) + "_" + std::to_string(n++);
      m.Attach(m.AddNode(name, root, qmxtool::Translation(c[0], c[1], c[2])), m.AddBox(name, half, v == 1 ? red : black));
    }
  }
  return m.Write();
}

// A camera pose: the eye straight in front of the bowl's axis at a height and distance (world
// units), pitched down onto the bowl's centre. The motion's y and z are the world's turned over.
struct Pose {
  float time, height, distance;  // time in twelfths of the motion's time unit
};
constexpr float kReach = 1.8f;  // the poses below scaled to frame the whole bowl and its dice
void AddPoses(qmxtool::Track& track, const std::vector<Pose>& poses, float unit) {
  for (const Pose& p : poses)
    track.Key(p.time * unit, {0, kReach * p.height, kReach * p.distance}, qmxtool::QuatX(-std::atan2(p.height, p.distance)));
}

// The table views' stretches: 0 overview, 1 and 2 the throws, 3 to 8 the results (each stretch
// moves in closer, so the views differ).
Bytes TableCamera() {
  qmxtool::Motion motion(53.0f / 12.0f);
  AddPoses(motion.AddTrack("camera"),
           {{0, 700, 600}, {7, 500, 800}, {13, 450, 500}, {15, 900, 300}, {21, 700, 250}, {23, 800, 700},
            {29, 600, 450}, {31, 400, 900}, {37, 350, 650}, {39, 1000, 100}, {45, 800, 80}, {47, 300, 1000},
            {53, 250, 700}},
           1.0f / 12.0f);
  return motion.Write();
}

// The pause view: a slow rise and fall above the table over 8 time units.
Bytes PauseCamera() {
  qmxtool::Motion motion(8.0f);
  AddPoses(motion.AddTrack("camera"), {{0, 900, 900}, {4, 1300, 500}, {8, 900, 900}}, 1.0f);
  return motion.Write();
}

// Without the table models (a test's damaged disc) the archive holds the camera motions only.
bool WriteArchive(const std::string& dir, bool tableModels) {
  std::vector<tools::ArchiveFile> files;
  files.push_back({kPebbloTableCamera, TableCamera(), false});
  files.push_back({kPebbloPauseCamera, PauseCamera(), false});
  if (tableModels) {
    files.push_back({kPebbloBowlFile, BowlModel(), false});
    files.push_back({kPebbloDieFile, DieModel(), false});
  }
  return tools::writeFile(dir + "/commonpsp.arc", tools::writeArchive(files));
}

// ---- Sounds ------------------------------------------------------------------------------------

// A looping tune of four notes on a root pitch (hertz).
Bytes Tune(double root) {
  const double notes[4] = {root, root * 1.25, root * 1.5, root * 1.25};
  return tools::fwsheet::writeTune(notes);
}

bool WriteSounds(const std::string& dir) {
  const char* const names[35] = {"mgse023", "mgse028", "mgse018", "mgse006", "mgse014", "mgse044", "mgse045",
                                 "mgse056", "mgse073", "mgse074", "mgse075", "mgse083", "mgse232", "11401",
                                 "11402",   "11403",   "11404",   "11405",   "11406",   "11407",   "11408",
                                 "11409",   "11410",   "11411",   "11412",   "11413",   "11414",   "11415",
                                 "11416",   "11417",   "11418",   "11421",   "11422",   "11419",   "11420"};
  // Each cue its own pitch, the hand announcements (13..34) among them.
  for (int i = 0; i < 35; ++i)
    if (!tools::writeFile(dir + "/" + names[i] + ".tnd", tools::fwsheet::writeTone(i + 1))) return false;
  return tools::writeFile(dir + "/mgbg05.tnd", Tune(262)) && tools::writeFile(dir + "/mgbg06.tnd", Tune(196));
}

}  // namespace

int main(int argc, char** argv) {
  const bool withoutModels = argc == 4 && std::string(argv[3]) == "--without-table-models";
  if (argc != 3 && !withoutModels) {
    std::fprintf(stderr, "usage: pebblo_disc FONT.ttf DIR [--without-table-models]\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "pebblo_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::string dir = argv[2];
  return WriteSheet(dir) && WriteArchive(dir, !withoutModels) && WriteSounds(dir) ? 0 : 1;
}
