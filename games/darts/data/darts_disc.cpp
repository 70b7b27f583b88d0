// Writes the darts module's demo disc data into its data directory: the ten sheet pictures
// (the menu cells of the title, setup and controls screens, and the head-up display's cells,
// turned because darts is played with the console held upright),
// "commonpsp.arc" with the board, background, dart and gauge models and the opening camera
// motion, and the sound banks (short tones, a looping tune).
//   darts_disc FONT.ttf DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "games/darts/darts_sheet.h"
#include "tools/file_writer.h"
#include "tools/archive_writer.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

constexpr float kPi = 3.14159265358979f;
constexpr float kCentreY = -173.0f;  // world y of the board centre

std::uint32_t CanvasColour(std::uint32_t rgb) { return Rgba(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

bool Light(std::uint32_t rgb) { return int(rgb >> 16 & 0xFF) * 3 + int(rgb >> 8 & 0xFF) * 6 + int(rgb & 0xFF) > 1280; }

// The largest text size (pixels) at which `label` fits `width`: wide characters take a full em,
// the others about six tenths.
int FittingSize(const std::string& label, int width, int height) {
  double ems = 0;
  for (unsigned char c : label)
    if ((c & 0xC0) != 0x80) ems += c >= 0xE0 ? 1.0 : 0.6;
  const int fit = ems > 0 ? int(width * 0.9 / ems) : height;
  return std::min({height * 3 / 4, 32, fit});
}

// A menu cell's picture: its colour and what it means to the player. The screen frame (34) is
// drawn over the background and so keeps only its rim; the start confirmation's dialog is a
// translucent band; the setup page's small picture is a dart board.
void PaintMenuCell(Canvas& sheet, const darts::SheetPlace& p, int cell) {
  const std::uint32_t rgb = darts::sheetMenuColour(cell);
  if (cell == 34) {
    sheet.Outline(p.x, p.y, p.width, p.height, 4, CanvasColour(rgb));
    return;
  }
  if (cell == darts::kSheetDialogCell) {
    sheet.Fill(p.x, p.y, p.width, p.height, Rgba(0, 0, 0, 170));
    return;
  }
  sheet.Fill(p.x, p.y, p.width, p.height, CanvasColour(rgb));
  if (cell == 7) {
    const std::uint32_t rings[] = {Rgba(230, 220, 190), Rgba(30, 140, 60), Rgba(200, 30, 30)};
    for (int i = 0; i < 3; ++i) sheet.Fill(p.x + 8 + 6 * i, p.y + 6 + 6 * i, p.width - 16 - 12 * i, p.height - 12 - 12 * i, rings[i]);
    return;
  }
  const std::string label = cell >= 69 && cell <= 78 ? tools::fwsheet::cellLabel(cell) : darts::sheetMenuLabel(cell);
  const std::uint32_t ink = Light(rgb) ? Rgba(0, 0, 0) : Rgba(255, 255, 255);
  if (!label.empty()) sheet.TextCentred(p.x, p.y, p.width, p.height, FittingSize(label, p.width, p.height), ink, label);
}

// A display cell's picture: drawn upright on a canvas of the turned size, then turned a quarter
// clockwise into place.
void PaintCell(Canvas& sheet, const darts::SheetPlace& p, int cell) {
  if (!darts::sheetTurned(cell)) {
    PaintMenuCell(sheet, p, cell);
    return;
  }
  const std::uint32_t rgb = tools::fwsheet::cellColour(cell);
  const std::uint32_t ink = Light(rgb) ? Rgba(0, 0, 0) : Rgba(255, 255, 255);
  // Upright, the cell is height wide and width high.
  Canvas upright(p.height, p.width, CanvasColour(rgb));
  const std::string label = darts::sheetHudLabel(cell);
  if (!label.empty() && p.width >= 8)
    upright.TextCentred(0, 0, p.height, p.width, std::min(p.width - 2, 14), ink, label);
  for (int dy = 0; dy < p.height; ++dy)
    for (int dx = 0; dx < p.width; ++dx) sheet.Fill(p.x + dx, p.y + dy, 1, 1, upright.at(dy, p.width - 1 - dx));
}

bool WriteSheet(const std::string& dir) {
  std::vector<Canvas> pictures;
  for (int i = 0; i < darts::kSheetPictures; ++i) {
    const int side = i < darts::kSheetPictures / 2 ? darts::kBigSide : darts::kSmallSide;
    pictures.emplace_back(side, side);
  }
  const std::vector<darts::SheetPlace> places = darts::sheetLayout();
  for (int cell = 0; cell < darts::kSheetCells; ++cell)
    PaintCell(pictures[std::size_t(places[std::size_t(cell)].picture)], places[std::size_t(cell)], cell);
  for (int i = 0; i < darts::kSheetPictures; ++i)
    if (!tools::writeFile(dir + "/sheet" + std::to_string(i) + ".gim", pictures[std::size_t(i)].Gim())) return false;
  return true;
}

// ---- Models --------------------------------------------------------------------------------------

// Sectors clockwise from the top as the hit test numbers them.
constexpr int kOrder[20] = {20, 1, 18, 4, 13, 6, 10, 15, 2, 17, 3, 19, 7, 16, 8, 11, 14, 9, 12, 5};

// A point of the board at radius r and hit angle a (radians from +hitX toward +hitY), in world
// units: hitX is world x, hitY runs toward world -y.
qmxtool::Vertex BoardVertex(float r, float a) {
  qmxtool::Vertex v;
  v.position = {r * std::cos(a), -r * std::sin(a), 0};
  v.normal = {0, 0, -1};
  return v;
}

// The board's parts, one mesh per colour.
class Board {
 public:
  void Quad(std::uint32_t rgb, float r0, float r1, float a0, float a1) {
    qmxtool::Mesh& mesh = MeshOf(rgb);
    const qmxtool::Vertex q[4] = {BoardVertex(r0, a0), BoardVertex(r1, a0), BoardVertex(r1, a1), BoardVertex(r0, a1)};
    for (int i : {0, 1, 2, 0, 2, 3}) mesh.vertices.push_back(q[i]);
  }
  Bytes Write() {
    const int node = model_.AddNode("board", -1, qmxtool::Translation(0, kCentreY, 0));
    for (qmxtool::Mesh& mesh : meshes_) model_.Attach(node, model_.AddMesh(mesh));
    return model_.Write();
  }

 private:
  qmxtool::Mesh& MeshOf(std::uint32_t rgb) {
    for (std::size_t i = 0; i < colours_.size(); ++i)
      if (colours_[i] == rgb) return meshes_[i];
    qmxtool::Mesh mesh;
    mesh.name = "colour" + std::to_string(meshes_.size());
    mesh.material = model_.AddMaterial(mesh.name, {float(rgb >> 16 & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255,
                                                   float(rgb & 0xFF) / 255, 1});
    mesh.primitives.push_back({});  // triangles over the vertices in order
    mesh.boxMin = {-28, -28, -1};
    mesh.boxMax = {28, 28, 1};
    colours_.push_back(rgb);
    meshes_.push_back(mesh);
    return meshes_.back();
  }
  qmxtool::Model model_;
  std::vector<std::uint32_t> colours_;
  std::vector<qmxtool::Mesh> meshes_;
};

// Rings at radii 2, 3, 12, 14, 20 and 24 around (0, -173, 0) in z = 0, sector 20 toward +hitY;
// each sector has its own colour, its treble and double darker; a black rim outside.
Bytes BoardModel() {
  Board board;
  constexpr int kSteps = 4;  // segments per sector edge
  for (int s = 0; s < 20; ++s) {
    const std::uint32_t rgb = tools::fwsheet::cellColour(200 + kOrder[s]);
    const std::uint32_t dark = (rgb >> 1) & 0x7F7F7F;
    const float centre = kPi / 2 - float(s) * kPi / 10;
    for (int k = 0; k < kSteps; ++k) {
      const float a0 = centre - kPi / 20 + float(k) * kPi / 10 / kSteps, a1 = a0 + kPi / 10 / kSteps;
      board.Quad(rgb, 3, 12, a0, a1);
      board.Quad(dark, 12, 14, a0, a1);
      board.Quad(rgb, 14, 20, a0, a1);
      board.Quad(dark, 20, 24, a0, a1);
      board.Quad(0xE02020, 0, 2, a0, a1);
      board.Quad(0x20A040, 2, 3, a0, a1);
      board.Quad(0x101010, 24, 28, a0, a1);
    }
  }
  return board.Write();
}

// A wall behind the board.
Bytes BackgroundModel() {
  qmxtool::Model m;
  const int wall = m.AddMaterial("wall", {0.25f, 0.3f, 0.45f, 1});
  const int box = m.AddBox("wall", {400, 400, 1}, wall);
  m.Attach(m.AddNode("wall", -1, qmxtool::Translation(0, kCentreY, 6)), box);
  return m.Write();
}

// A dart with its tip at the origin, its barrel toward the thrower (-z) and a flight.
Bytes DartModel(std::uint32_t rgb) {
  qmxtool::Model m;
  const float c[4] = {float(rgb >> 16 & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb & 0xFF) / 255, 1};
  const int colour = m.AddMaterial("dart", {c[0], c[1], c[2], c[3]});
  const int root = m.AddNode("dart", -1, qmxtool::Identity());
  m.Attach(m.AddNode("barrel", root, qmxtool::Translation(0, 0, -5)), m.AddBox("barrel", {0.5f, 0.5f, 5}, colour));
  m.Attach(m.AddNode("flight", root, qmxtool::Translation(0, 0, -10)), m.AddBox("flight", {2, 0.2f, 1.5f}, colour));
  return m.Write();
}

Bytes FlatModel(const char* name, float halfX, float halfY, qmxtool::Vec4 colour) {
  qmxtool::Model m;
  const int material = m.AddMaterial(name, colour);
  m.Attach(m.AddNode(name, -1, qmxtool::Identity()), m.AddBox(name, {halfX, halfY, 0.2f}, material));
  return m.Write();
}

// The opening flight: from far back in front of the board up to the throwing position, 2.5 time
// units (the camera steps 1/60 a frame, so it lasts 150 frames).
Bytes CameraMotion() {
  qmxtool::Motion motion(2.5f);
  // The camera turns the motion's y and z into the world's: the eye is (x, -y, -z).
  motion.AddTrack("camera")
      .Key(0, {0, 173, 700}, qmxtool::QuatZ(0))
      .Key(2.5f, {0, 180, 170}, qmxtool::QuatZ(0));
  return motion.Write();
}

bool WriteArchive(const std::string& dir) {
  std::vector<tools::ArchiveFile> files;
  files.push_back({"m07_board01.qms.psp.qmr", BoardModel(), false});
  files.push_back({"m07_bg01.qms.psp.qmr", BackgroundModel(), false});
  // Player p throws "m07_darts0(4 - p)": red, blue, yellow, green for players 1 to 4.
  const std::uint32_t dartColours[4] = {0x30C040, 0xF0D020, 0x3060F0, 0xF03030};
  for (int i = 0; i < 4; ++i)
    files.push_back({"m07_darts0" + std::to_string(i + 1) + ".qms.psp.qmr", DartModel(dartColours[i]), false});
  files.push_back({"meter01.qms.psp.qmr", FlatModel("meter01", 2, 32, {1, 1, 1, 1}), false});
  files.push_back({"meter02.qms.psp.qmr", FlatModel("meter02", 1.5f, 1.5f, {1, 0.9f, 0.1f, 1}), false});
  files.push_back({"meter03.qms.psp.qmr", FlatModel("meter03", 1.5f, 1.5f, {0.1f, 1, 1, 1}), false});
  files.push_back({"darts_cam01.qms.qmm", CameraMotion(), false});
  return tools::writeFile(dir + "/commonpsp.arc", tools::writeArchive(files));
}

// ---- Sounds ----------------------------------------------------------------------------------------

bool WriteSounds(const std::string& dir) {
  for (int i = 1; i <= 18; ++i) {
    const std::string name = std::string("dtse") + (i < 10 ? "0" : "") + std::to_string(i);
    if (!tools::writeFile(dir + "/" + name + ".tnd", tools::fwsheet::writeTone(i))) return false;
  }
  const double tune[4] = {262, 330, 392, 330};  // hertz
  return tools::writeFile(dir + "/dtbgm01.tnd", tools::fwsheet::writeTune(tune));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: darts_disc FONT.ttf DIR\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "darts_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::string dir = argv[2];
  return WriteSheet(dir) && WriteArchive(dir) && WriteSounds(dir) ? 0 : 1;
}
