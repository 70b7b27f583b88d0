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

// The score panel, upright: a heading over the digits and each player's number in front of its
// row (player i's digits run along row 16 + 34 i, from 14 texels in).
void PaintScorePanel(Canvas& upright, std::uint32_t ink) {
  upright.TextCentred(14, 1, 34, 13, 10, ink, darts::sheetHudLabel(darts::kSheetScorePanel));
  for (int i = 0; i < 4; ++i) upright.TextCentred(0, 16 + 34 * i, 14, 16, 10, ink, std::to_string(i + 1) + "P");
}

// A word that is also drawn over a score column: the word fills the first part and the rest is a
// translucent tint, so the digits under it stay readable.
void PaintColumnMark(Canvas& upright, std::uint32_t rgb, std::uint32_t ink, const std::string& word) {
  const int wordLength = upright.width() * darts::kSheetMarkWordPercent / 100;
  upright.Fill(wordLength, 0, upright.width() - wordLength, upright.height(),
               Rgba(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF), darts::kSheetMarkTintAlpha));
  upright.TextCentred(0, 0, wordLength, upright.height(), std::min(upright.height() - 2, 14), ink, word);
}

// A dart still in hand, upright with its tip at the top: steel tip, dark barrel, shaft and the
// flight in the player's dart colour (the colours of the dart models).
void PaintDartInHand(Canvas& upright, int player) {
  const std::uint32_t flights[4] = {Rgba(240, 48, 48), Rgba(48, 96, 240), Rgba(240, 208, 32), Rgba(48, 192, 64)};
  const int cx = upright.width() / 2;
  upright.Fill(cx - 1, 3, 2, 8, Rgba(200, 200, 210));
  upright.Fill(cx - 2, 11, 4, 14, Rgba(40, 40, 48));
  upright.Fill(cx - 1, 25, 2, 8, Rgba(230, 230, 230));
  upright.Fill(cx - 6, 33, 12, 11, flights[player & 3]);
  upright.Fill(cx - 1, 33, 2, 11, Rgba(255, 255, 255));
}

// Cricket's seven targets, each centred over its mark column.
void PaintCricketTargets(Canvas& upright, std::uint32_t ink) {
  const char* const targets[7] = {"20", "19", "18", "17", "16", "15", "BULL"};
  const int step = darts::kSheetCricketTargetStep;
  for (int c = 0; c < 7; ++c)
    upright.TextCentred(step * c, 0, step - 2, upright.height(), c == 6 ? 8 : 11, ink, targets[c]);
}

void PaintHudUpright(Canvas& upright, int cell, std::uint32_t rgb, std::uint32_t ink) {
  const std::string label = darts::sheetHudLabel(cell);
  if (cell == darts::kSheetCricketTargets) return PaintCricketTargets(upright, ink);
  if (cell >= darts::kSheetDartIcon && cell < darts::kSheetDartIcon + 4) return PaintDartInHand(upright, cell - darts::kSheetDartIcon);
  if (cell == darts::kSheetScorePanel) return PaintScorePanel(upright, ink);
  if (darts::sheetColumnMark(cell)) return PaintColumnMark(upright, rgb, ink, label);
  if (cell == darts::kSheetCountUpGoal) {  // two lines: what ends a count-up game
    upright.TextCentred(0, 1, upright.width(), upright.height() / 2, 12, ink, label);
    upright.TextCentred(0, upright.height() / 2, upright.width(), upright.height() / 2 - 1, 12, ink,
                        darts::sheetCountUpSecondLine());
    return;
  }
  if (!label.empty() && upright.height() >= 8)
    upright.TextCentred(0, 0, upright.width(), upright.height(), std::min(upright.height() - 2, 14), ink, label);
}

// A display cell's picture: drawn upright on a canvas of the turned size, then turned a quarter
// clockwise into place.
void PaintCell(Canvas& sheet, const darts::SheetPlace& p, int cell) {
  if (!darts::sheetTurned(cell)) {
    PaintMenuCell(sheet, p, cell);
    return;
  }
  // The targets' names lie on the score panel: its ground.
  const std::uint32_t rgb =
      tools::fwsheet::cellColour(cell == darts::kSheetCricketTargets ? darts::kSheetScorePanel : cell);
  const std::uint32_t ink = Light(rgb) ? Rgba(0, 0, 0) : Rgba(255, 255, 255);
  // Upright, the cell is height wide and width high.
  Canvas upright(p.height, p.width, CanvasColour(rgb));
  PaintHudUpright(upright, cell, rgb, ink);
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
  // A stretched cell's filtered edge reads the texels around it: its own edge, not a neighbour.
  for (int cell = 0; cell < darts::kSheetCells; ++cell) {
    const darts::SheetPlace& p = places[std::size_t(cell)];
    if (p.picture < darts::kSheetPictures / 2) continue;  // the full-screen pictures are drawn at their size
    Canvas& c = pictures[std::size_t(p.picture)];
    fwPadCellEdges(p, darts::sheetGutter(cell), c.width(), [&c](int x, int y) { return c.at(x, y); },
                   [&c](int x, int y, std::uint32_t texel) { c.Fill(x, y, 1, 1, texel); });
  }
  for (int i = 0; i < darts::kSheetPictures; ++i)
    if (!tools::writeFile(dir + "/sheet" + std::to_string(i) + ".gim", pictures[std::size_t(i)].Gim())) return false;
  return true;
}

// ---- Models --------------------------------------------------------------------------------------

// Colours of a real board: singles alternate black and cream from 20 (black), their treble and
// double rings red on black and green on cream; the bull green around red; a black rim carrying
// the white sector numbers.
constexpr std::uint32_t kBoardBlack = 0x1A1A1A, kBoardCream = 0xE8DCB4, kBoardRed = 0xB41C1C, kBoardGreen = 0x1E8A3C;
constexpr std::uint32_t kInnerBull = 0xE02020, kRim = 0x101010, kNumberInk = 0xF4F4F4;
constexpr float kRimOuter = 33.0f, kNumberRadius = 28.5f;  // world units

// Sectors clockwise from the top as the hit test numbers them.
constexpr int kOrder[20] = {20, 1, 18, 4, 13, 6, 10, 15, 2, 17, 3, 19, 7, 16, 8, 11, 14, 9, 12, 5};

// A point of the board's face in hit coordinates, in world units: hitX is world x, hitY runs
// toward world -y; z toward the thrower is negative.
qmxtool::Vertex Point(float hitX, float hitY, float z = -0.1f) {
  qmxtool::Vertex v;
  v.position = {hitX, -hitY, z};
  v.normal = {0, 0, -1};
  return v;
}
// The point at radius r and hit angle a (radians from +hitX toward +hitY).
qmxtool::Vertex BoardVertex(float r, float a) { return Point(r * std::cos(a), r * std::sin(a), 0); }

// The board's parts, one mesh per colour.
class Board {
 public:
  void Quad(std::uint32_t rgb, float r0, float r1, float a0, float a1) {
    qmxtool::Mesh& mesh = MeshOf(rgb);
    const qmxtool::Vertex q[4] = {BoardVertex(r0, a0), BoardVertex(r1, a0), BoardVertex(r1, a1), BoardVertex(r0, a1)};
    for (int i : {0, 1, 2, 0, 2, 3}) mesh.vertices.push_back(q[i]);
  }
  // A rectangle in hit coordinates (x toward +hitX, y toward +hitY), a little in front of the face
  // so it covers what lies under it, wound as the quads.
  void Rect(std::uint32_t rgb, float x0, float y0, float x1, float y1) {
    qmxtool::Mesh& mesh = MeshOf(rgb);
    const qmxtool::Vertex q[4] = {Point(x0, y0), Point(x1, y0), Point(x1, y1), Point(x0, y1)};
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
    mesh.boxMin = {-kRimOuter, -kRimOuter, -1};
    mesh.boxMax = {kRimOuter, kRimOuter, 1};
    colours_.push_back(rgb);
    meshes_.push_back(mesh);
    return meshes_.back();
  }
  qmxtool::Model model_;
  std::vector<std::uint32_t> colours_;
  std::vector<qmxtool::Mesh> meshes_;
};

// Segments a..g of a seven-segment digit, bit 0 = a (top), clockwise, g the middle bar.
constexpr int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A digit of width 2.4 and height 4.4 with its lower left corner at (x, y) on the board's face
// (x toward the player's right, y up), as quads of the number ink.
void Digit(Board& board, int digit, float x, float y) {
  constexpr float w = 2.4f, h = 4.4f, t = 0.65f;
  const float mid = y + h / 2;
  const float bars[7][4] = {
      {x, y + h - t, x + w, y + h}, {x + w - t, mid, x + w, y + h}, {x + w - t, y, x + w, mid},
      {x, y, x + w, y + t},         {x, y, x + t, mid},             {x, mid, x + t, y + h},
      {x, mid - t / 2, x + w, mid + t / 2}};
  for (int s = 0; s < 7; ++s)
    if (kSegments[digit] >> s & 1) board.Rect(kNumberInk, bars[s][0], bars[s][1], bars[s][2], bars[s][3]);
}

// The sector's number upright around its centre point on the rim.
void SectorNumber(Board& board, int number, float angle) {
  const float cx = kNumberRadius * std::cos(angle), cy = kNumberRadius * std::sin(angle);
  if (number < 10) {
    Digit(board, number, cx - 1.2f, cy - 2.2f);
    return;
  }
  Digit(board, number / 10, cx - 2.8f, cy - 2.2f);
  Digit(board, number % 10, cx + 0.4f, cy - 2.2f);
}

// Rings at radii 2, 3, 12, 14, 20 and 24 around (0, -173, 0) in z = 0, sector 20 toward +hitY,
// the rim out to 33 with the numbers drawn last, over it.
Bytes BoardModel() {
  Board board;
  constexpr int kSteps = 4;  // segments per sector edge
  for (int s = 0; s < 20; ++s) {
    const bool black = s % 2 == 0;
    const std::uint32_t single = black ? kBoardBlack : kBoardCream, ring = black ? kBoardRed : kBoardGreen;
    const float centre = kPi / 2 - float(s) * kPi / 10;
    for (int k = 0; k < kSteps; ++k) {
      const float a0 = centre - kPi / 20 + float(k) * kPi / 10 / kSteps, a1 = a0 + kPi / 10 / kSteps;
      board.Quad(single, 3, 12, a0, a1);
      board.Quad(ring, 12, 14, a0, a1);
      board.Quad(single, 14, 20, a0, a1);
      board.Quad(ring, 20, 24, a0, a1);
      board.Quad(kInnerBull, 0, 2, a0, a1);
      board.Quad(kBoardGreen, 2, 3, a0, a1);
      board.Quad(kRim, 24, kRimOuter, a0, a1);
    }
  }
  for (int s = 0; s < 20; ++s) SectorNumber(board, kOrder[s], kPi / 2 - float(s) * kPi / 10);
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
