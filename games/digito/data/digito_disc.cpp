// Writes the number puzzle's demo disc data under its module directory: the ten sheet pictures and
// "commonpsp.arc" in pspdata/, the menu picture in datasrc/menu/ (every rectangle of the play
// screen in its own colour with its word, and the digits), the 17 effects and
// two tunes as short tones in datasrc/sound/, and the play scene's models and motions (panels,
// cursor, board with its turning frame and layout nodes, answer and life marks) under datasrc/.
//   digito_disc FONT.ttf DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "games/digito/hud/digito_sheet.h"
#include "games/digito/world/digito_layout.h"
#include "tools/file_writer.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t Colour(std::uint32_t rgb) { return Rgba(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }
std::uint32_t Ink(std::uint32_t rgb) {
  const bool light = int(rgb >> 16 & 0xFF) * 3 + int(rgb >> 8 & 0xFF) * 6 + int(rgb & 0xFF) > 1280;
  return light ? Rgba(0, 0, 0) : Rgba(255, 255, 255);
}

// What a cell says to the player: the name and the arrows; "" for the backgrounds, frames, bars
// and boxes, which show as their colour.
std::string SheetWords(int cell) {
  switch (cell) {
    case digito::kSheetTitleCell: return "NUMBER PUZZLE";
    case 45: return "▲";  // the scroll marks and the start confirmation's arrows
    case 46: return "▼";
    case 47: case 90: return "◀";  // 90, 91: the controls screen's page arrows
    case 48: case 91: return "▶";
    default: return "";
  }
}

// Calm colours for the grounds, bands, windows, bars, boxes and marks the title and the setup
// pages draw, so that their words read; the cells no screen draws keep colours that tell
// neighbours apart.
std::uint32_t SheetColour(int cell) {
  if (cell == 1 || cell == digito::kSheetTitleCell) return digito::kSheetBlue;  // the title's ground and its name on it
  if (cell == 2 || cell == 17 || cell == digito::kSheetTopBandCell) return digito::kSheetBand;  // the bands
  if (cell == 15) return digito::kSheetPlayGround;
  if (cell == 16) return digito::kSheetPlayBand;
  if (cell >= 7 && cell <= 14) return digito::kSheetFrame;
  if (cell >= 21 && cell <= 29) return digito::kSheetWindow;
  if (cell == 84) return 0xD0D8F0;                // the bar's joint
  if (cell >= 82 && cell <= 86) return 0x406090;  // bars
  if ((cell >= 30 && cell <= 44) || (cell >= 50 && cell <= 55)) return 0x2F6FC0;  // entry boxes, the title's
  if ((cell >= 45 && cell <= 48) || cell == 90 || cell == 91) return 0xF0D040;  // marks and arrows
  return tools::fwsheet::cellColour(cell);
}

// The summary panel's piece k (0..8: corners, header band, bottom edge, sides, centre): the header
// row all blue, below it the dark body inside a thin blue rim along the outer sides.
void PaintPanelPiece(Canvas& c, const digito::SheetPlace& p, int k) {
  const std::uint32_t blue = Colour(digito::kSheetBlue), body = Colour(digito::kSheetPanelBody);
  const int rim = digito::kSheetPanelRim;
  if (k == 0 || k == 1 || k == 4) {
    c.Fill(p.x, p.y, p.width, p.height, blue);
    return;
  }
  c.Fill(p.x, p.y, p.width, p.height, body);
  const bool left = k == 2 || k == 6, right = k == 3 || k == 7, bottom = k == 2 || k == 3 || k == 5;
  if (left) c.Fill(p.x, p.y, rim, p.height, blue);
  if (right) c.Fill(p.x + p.width - rim, p.y, rim, p.height, blue);
  if (bottom) c.Fill(p.x, p.y + p.height - rim, p.width, rim, blue);
}

// The start question's plate: clear at the left, where the top list stands, then the panel's
// body in its rim under the question, the choices and their arrows.
void PaintQuestionPlate(Canvas& c, const digito::SheetPlace& p) {
  const int left = digito::kSheetQuestionLeft, width = p.width - left - 2;
  c.Fill(p.x + left, p.y, width, p.height, Colour(digito::kSheetPanelBody));
  c.Outline(p.x + left, p.y, width, p.height, digito::kSheetPanelRim, Colour(digito::kSheetBlue));
}

// The picture of the game in the setup pages' small frame: a digit panel's cream face with a sum
// that comes to zero, as the puzzle asks.
void PaintSetupPicture(Canvas& c, const digito::SheetPlace& p) {
  c.Fill(p.x, p.y, p.width, p.height, Rgba(232, 224, 200));
  const int half = p.height / 2;
  c.TextCentred(p.x, p.y + 2, p.width, half, tools::pictures::FittingSize("3+4-7", p.width - 6, 20), Rgba(0, 0, 0), "3+4-7");
  c.TextCentred(p.x, p.y + half - 2, p.width, half, 20, Rgba(200, 40, 40), "=0");
}

// The cells the setup pages draw as designed pieces rather than one colour with a word; false for
// the others.
bool PaintSetupPiece(Canvas& c, const digito::SheetPlace& p, int cell) {
  const int panel = cell - digito::kSheetPanelFirst;
  if (panel >= 0 && panel <= 8) {
    PaintPanelPiece(c, p, panel);
  } else if (cell == digito::kSheetQuestionCell) {
    PaintQuestionPlate(c, p);
  } else if (cell == digito::kSheetSetupPictureCell) {
    PaintSetupPicture(c, p);
  } else if (cell == digito::kSheetNamePlateCell) {  // the game's name, as on the title
    c.Fill(p.x, p.y, p.width, p.height, Colour(digito::kSheetBlue));
    c.TextCentred(p.x, p.y, p.width, p.height, tools::pictures::FittingSize("NUMBER PUZZLE", p.width - 16, 18),
                  Rgba(255, 255, 255), "NUMBER PUZZLE");
  } else if (cell == digito::kSheetNewestMark) {  // in the cyan of the newest row
    c.Fill(p.x, p.y, p.width, p.height, Rgba(0, 224, 224));
    c.TextCentred(p.x, p.y, p.width, p.height, tools::pictures::FittingSize("NEW", p.width - 2, 12), Rgba(0, 0, 0), "NEW");
  } else {
    return false;
  }
  return true;
}

bool WriteSheet(const std::filesystem::path& dir) {
  std::vector<Canvas> pictures;
  for (int i = 0; i < digito::kSheetPictures; ++i) pictures.emplace_back(digito::kSheetSide, digito::kSheetSide);
  const std::vector<digito::SheetPlace> places = digito::sheetLayout();
  for (int cell = 0; cell < digito::kSheetCells; ++cell) {
    const digito::SheetPlace& p = places[std::size_t(cell)];
    Canvas& c = pictures[std::size_t(p.picture)];
    if (PaintSetupPiece(c, p, cell)) continue;
    const std::uint32_t rgb = SheetColour(cell);
    c.Fill(p.x, p.y, p.width, p.height, Colour(rgb));
    const std::string words = SheetWords(cell);
    // The game's name large; the other words at most 24 pixels.
    const int most = cell == digito::kSheetTitleCell ? p.height * 3 / 4 : std::min(p.height * 3 / 4, 24);
    const int size = tools::pictures::FittingSize(words, p.width - 2, most);
    if (size >= 6 && !words.empty()) c.TextCentred(p.x, p.y, p.width, p.height, size, Ink(rgb), words);
  }
  // A stretched cell's filtered edge reads the texels around it: its own edge, not a neighbour.
  for (int cell = 0; cell < digito::kSheetCells; ++cell) {
    const digito::SheetPlace& p = places[std::size_t(cell)];
    Canvas& c = pictures[std::size_t(p.picture)];
    fwPadCellEdges(p, digito::sheetGutter(cell), c.width(), [&c](int x, int y) { return c.at(x, y); },
                   [&c](int x, int y, std::uint32_t texel) { c.Fill(x, y, 1, 1, texel); });
  }
  for (int i = 0; i < digito::kSheetPictures; ++i)
    if (!tools::writeFile(dir / ("sheet" + std::to_string(i) + ".gim"), pictures[std::size_t(i)].Gim())) return false;
  return tools::writeFile(dir / "commonpsp.arc", tools::fwsheet::writeCommonArchive("digito"));
}

// Each rectangle in its own colour (the colours of the sheet's cells from 100 on) with its word.
bool WriteMenu(const std::filesystem::path& dir) {
  Canvas menu(digito::kMenuWidth, digito::kMenuHeight, Rgba(0, 0, 0, 0));
  int colour = 100;
  auto paint = [&](const digito::MenuRect& r, const std::string& label) {
    const std::uint32_t rgb = tools::fwsheet::cellColour(colour++);
    menu.Fill(r.x, r.y, r.width, r.height, Colour(rgb));
    const int size = std::min({r.height - 4, 20, std::max(6, r.width * 2 / std::max<int>(1, int(label.size())))});
    if (!label.empty() && size >= 6) menu.TextCentred(r.x, r.y, r.width, r.height, size, Ink(rgb), label);
  };
  for (const digito::MenuRect& r : digito::menuRects()) paint(r, r.label);
  // The gauge: filled green, empty dark grey.
  menu.Fill(171, 20, 10, 12, Rgba(40, 220, 60));
  menu.Fill(185, 20, 10, 12, Rgba(60, 60, 60));
  for (int d = 0; d < 10; ++d) {
    const digito::MenuRect r = digito::menuDigit(d);
    menu.Fill(r.x, r.y, r.width, r.height, Rgba(20, 20, 20));
    menu.TextCentred(r.x, r.y, r.width, r.height, 16, Rgba(255, 255, 255), std::to_string(d));
  }
  return tools::writeFile(dir / "digito_menu01.gim", menu.Gim());
}

bool WriteSounds(const std::filesystem::path& dir) {
  const char* const names[19] = {"MGSE016", "MGSE022", "MGSE027", "MGSE038", "MGSE039", "MGSE054", "MGSE069",
                                 "MGSE070", "MGSE071", "MGSE110", "MGSE032", "MGSE042", "MGVO017", "MGVO018",
                                 "MGVO019", "MGVO020", "MGVO021", "MGBG01",  "MGBG02"};
  for (int i = 0; i < 19; ++i)
    if (!tools::writeFile(dir / (std::string(names[i]) + ".tnd"), tools::fwsheet::writeTone(i))) return false;
  return true;
}

// ---- Models (world units; panels, cursor and marks are drawn upside up after the scene's half
// turn about x, the board and the layout nodes stand in the world as written) ---------------------

qmxtool::Vec4 Unit(std::uint32_t rgb, float alpha = 1) {
  return {float(rgb >> 16 & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb & 0xFF) / 255, alpha};
}

// A node's local matrix: a scale (a negative pair is a half turn) and a translation.
qmxtool::Mat4 Placed(qmxtool::Vec3 scale, qmxtool::Vec3 at) {
  qmxtool::Mat4 m = qmxtool::Scale(scale[0], scale[1], scale[2]);
  m[12] = at[0], m[13] = at[1], m[14] = at[2];
  return m;
}

bool WriteModel(const std::filesystem::path& dir, const std::string& name, const Bytes& model) {
  return tools::writeFile(dir / (name + ".qms.psp.qmr"), model);
}
bool WriteMotion(const std::filesystem::path& dir, const std::string& name, const qmxtool::Motion& motion) {
  return tools::writeFile(dir / (name + ".qms.qmm"), motion.Write());
}

// Motion times are seconds; the game runs 30 frames a second.
constexpr float kFrame = 1.0f / 30;  // seconds

// A motion of one node at rest place `at` scaled from `from` to `to` over `frames` (and back when
// `pulse`).
qmxtool::Motion Grow(const std::string& node, qmxtool::Vec3 at, float from, float to, int frames, bool pulse = false) {
  const float length = float(frames) * kFrame;
  qmxtool::Motion motion(length);
  qmxtool::Track& track = motion.AddTrack(node);
  track.Key(0, at, {0, 0, 0, 1}, {from, from, from});
  if (pulse) track.Key(length / 2, at, {0, 0, 0, 1}, {to, to, to}).Key(length, at, {0, 0, 0, 1}, {from, from, from});
  else track.Key(length, at, {0, 0, 0, 1}, {to, to, to});
  return motion;
}

constexpr int kPanelKinds = 18, kBlankKind = 17;  // digits, operators, then the blank board cell

// The panel's frame: a light plate, with the face's node "null_panel1" on its top; motion 0 lifts
// it (the selected look, the vanish), motion 1 grows it in.
bool WritePanels(const std::filesystem::path& dir) {
  qmxtool::Model frame;
  const int plate = frame.AddMaterial("panel_frame", Unit(0xB0B0B8));
  const int root = frame.AddNode("panel_frame", -1, qmxtool::Identity());
  frame.Attach(root, frame.AddBox("panel_frame", {digito::kPanelHalf, 0.3f, digito::kPanelHalf}, plate));
  frame.AddNode("null_panel1", root, qmxtool::Translation(0, 0.32f, 0));
  const float ten = 10 * kFrame;
  qmxtool::Motion lift(ten);
  lift.AddTrack("panel_frame").Key(0, {0, 0, 0}, {0, 0, 0, 1}).Key(ten, {0, 0.8f, 0}, {0, 0, 0, 1});
  lift.AddTrack("null_panel1").Key(0, {0, 0.32f, 0}, {0, 0, 0, 1}).Key(ten, {0, 0.32f, 0}, {0, 0, 0, 1});
  qmxtool::Motion appear = Grow("panel_frame", {0, 0, 0}, 0.1f, 1, 10);
  appear.AddTrack("null_panel1").Key(0, {0, 0.32f, 0}, {0, 0, 0, 1}).Key(ten, {0, 0.32f, 0}, {0, 0, 0, 1});
  bool ok = WriteModel(dir, "dg_panel01_m1", frame.Write()) && WriteMotion(dir, "dg_panel01_m1", lift) &&
            WriteMotion(dir, "dg_panel01_m2", appear);
  // The faces: a plane showing the kind's picture, facing up in the world (the scene places faces
  // without the half turn), read from the camera's side.
  for (int kind = 0; kind < kPanelKinds && ok; ++kind) {
    char name[16];
    std::snprintf(name, sizeof name, "dg_panel01_%02d", kind);
    qmxtool::Model face;
    const int material = face.AddMaterial(name, {1, 1, 1, 1}, name);
    face.AddTexture(name);
    face.Attach(face.AddNode("panel_face", -1, Placed({-1, -1, 1}, {0, 0, 0})),
                face.AddPlane("panel_face", 2 * digito::kPanelHalf - 0.2f, 2 * digito::kPanelHalf - 0.2f, material));
    // Digits dark on cream, operators white on blue, the blank plain grey.
    Canvas picture(32, 32, kind <= 9 ? Rgba(230, 230, 210) : kind == kBlankKind ? Rgba(90, 90, 90) : Rgba(60, 110, 220));
    const char* symbol = digito::panelSymbol(kind);
    if (symbol[0] != '\0') picture.TextCentred(0, 0, 32, 32, 24, kind <= 9 ? Rgba(0, 0, 0) : Rgba(255, 255, 255), symbol);
    ok = WriteModel(dir, name, face.Write()) && tools::writeFile(dir / (std::string(name) + ".gim"), picture.Gim());
  }
  return ok;
}

// A yellow square of four bars just above a panel, breathing.
bool WriteCursor(const std::filesystem::path& dir) {
  qmxtool::Model m;
  const int yellow = m.AddMaterial("cursor", Unit(0xFFD820));
  const int root = m.AddNode("cursor", -1, qmxtool::Identity());
  const float edge = digito::kPanelHalf + 0.2f;
  const qmxtool::Vec3 bars[4][2] = {{{0, 0.5f, edge}, {edge + 0.2f, 0.15f, 0.2f}}, {{0, 0.5f, -edge}, {edge + 0.2f, 0.15f, 0.2f}},
                                    {{edge, 0.5f, 0}, {0.2f, 0.15f, edge}}, {{-edge, 0.5f, 0}, {0.2f, 0.15f, edge}}};
  for (const auto& bar : bars)
    m.Attach(m.AddNode("cursor_bar", root, qmxtool::Translation(bar[0][0], bar[0][1], bar[0][2])), m.AddBox("cursor_bar", bar[1], yellow));
  return WriteModel(dir, "dg_cursor01", m.Write()) && WriteMotion(dir, "dg_cursor01", Grow("cursor", {0, 0, 0}, 1, 1.12f, 20, true));
}

// One model of named empty nodes at the given world places.
Bytes Nodes(const char* rootName, int nodes, int count) {
  qmxtool::Model m;
  const int root = m.AddNode(rootName, -1, qmxtool::Identity());
  for (int second = 0; second < (nodes == digito::kNodesExpr ? 2 : 1); ++second)
    for (int i = 0; i < count; ++i) {
      if (second && i == count - 1) break;  // the equals row has no last slot
      const digito::WorldPoint p = nodes == digito::kNodesBoard ? digito::boardPlace(i)
                                   : nodes == digito::kNodesOps ? digito::opPlace(i)
                                   : nodes == digito::kNodesExpr ? digito::exprPlace(i, second != 0)
                                                                 : digito::missPlace(i);
      char name[digito::kNodeNameBytes];
      digito::placeNodeName(nodes, i, second != 0, name);
      m.AddNode(name, root, qmxtool::Translation(p.x, p.y, p.z));
    }
  return m.Write();
}

// The board: a dark plate under the board cells and the operator column, and a strip under the
// expression row; its turning frame, whose node "null_board" carries the layout (a half turn at
// rest, so that the layout stands as written), turns away about x and back.
bool WriteBoard(const std::filesystem::path& dir) {
  qmxtool::Model board;
  const int plate = board.AddMaterial("board", Unit(0x20483A));
  const int strip = board.AddMaterial("board_row", Unit(0x283860));
  const int root = board.AddNode("board", -1, qmxtool::Identity());
  // The plate reaches a margin past the operator column's first place and the board's last.
  const digito::WorldPoint first = digito::opPlace(0), last = digito::boardPlace(35);
  const float margin = digito::kPanelHalf + 0.5f;
  const float cx = (first.x + last.x) / 2, cz = (first.z + last.z) / 2;
  const float hx = (last.x - first.x) / 2 + margin, hz = (first.z - last.z) / 2 + margin;
  board.Attach(board.AddNode("board_plate", root, qmxtool::Translation(cx, 0.5f, cz)), board.AddBox("board_plate", {hx, 0.2f, hz}, plate));
  const float rowHalf = -digito::exprPlace(0, false).x + margin;
  board.Attach(board.AddNode("board_row", root, qmxtool::Translation(0, 0.5f, digito::kExprDepth)),
               board.AddBox("board_row", {rowHalf, 0.2f, margin}, strip));
  qmxtool::Model turn;
  const int turnRoot = turn.AddNode("board_turn", -1, qmxtool::Identity());
  turn.AddNode("null_board", turnRoot, Placed({1, -1, -1}, {0, 0, 0}));
  const float turnLength = 30 * kFrame, pi = 3.14159265f;
  qmxtool::Motion away(turnLength), back(turnLength);
  away.AddTrack("board_turn").Key(0, {0, 0, 0}, {0, 0, 0, 1}).Key(turnLength, {0, 0, 0}, {0, 0, 0, 1});
  away.AddTrack("null_board").Key(0, {0, 0, 0}, qmxtool::QuatX(pi)).Key(turnLength, {0, 0, 0}, qmxtool::QuatX(pi + 1.5f));
  back.AddTrack("board_turn").Key(0, {0, 0, 0}, {0, 0, 0, 1}).Key(turnLength, {0, 0, 0}, {0, 0, 0, 1});
  back.AddTrack("null_board").Key(0, {0, 0, 0}, qmxtool::QuatX(pi - 1.5f)).Key(turnLength, {0, 0, 0}, qmxtool::QuatX(pi));
  return WriteModel(dir, "dg_board01", board.Write()) && WriteModel(dir, "dg_board01_m1", turn.Write()) &&
         WriteMotion(dir, "dg_board01_m1", away) && WriteMotion(dir, "dg_board01_m2", back) &&
         WriteModel(dir, "dg_null_p1", Nodes("dg_null_p1", digito::kNodesBoard, 36)) &&
         WriteModel(dir, "dg_null_p2", Nodes("dg_null_p2", digito::kNodesOps, 7)) &&
         WriteModel(dir, "dg_null_p3", Nodes("dg_null_p3", digito::kNodesExpr, 14)) &&
         WriteModel(dir, "dg_null_miss", Nodes("dg_null_miss", digito::kNodesMiss, 5));
}

// Answer marks: a red tile (correct) and a blue cross (miss) that grow in; the life marker: an
// orange ball that grows in (motion 1) and swells flat as it cracks (motion 0).
bool WriteMarks(const std::filesystem::path& ans, const std::filesystem::path& miss) {
  qmxtool::Model correct;
  const int red = correct.AddMaterial("ans_ok", Unit(0xE03030, 0.85f));
  const int okRoot = correct.AddNode("ans", -1, qmxtool::Identity());
  correct.Attach(correct.AddNode("ans_tile", okRoot, qmxtool::Translation(0, 1.2f, 0)), correct.AddBox("ans_tile", {1.1f, 0.15f, 1.1f}, red));
  qmxtool::Model wrong;
  const int blue = wrong.AddMaterial("ans_ng", Unit(0x3050F0, 0.85f));
  const int ngRoot = wrong.AddNode("ans", -1, qmxtool::Identity());
  wrong.Attach(wrong.AddNode("ans_bar", ngRoot, qmxtool::Translation(0, 1.2f, 0)), wrong.AddBox("ans_bar", {1.5f, 0.2f, 0.25f}, blue));
  wrong.Attach(wrong.AddNode("ans_bar", ngRoot, qmxtool::Translation(0, 1.2f, 0)), wrong.AddBox("ans_bar", {0.25f, 0.2f, 1.5f}, blue));
  qmxtool::Model life;
  const int orange = life.AddMaterial("miss", Unit(0xF09020));
  life.Attach(life.AddNode("miss", -1, qmxtool::Identity()), life.AddSphere("miss", 0.7f, 5, 10, orange));
  qmxtool::Motion crack(10 * kFrame);
  crack.AddTrack("miss").Key(0, {0, 0, 0}, {0, 0, 0, 1}).Key(10 * kFrame, {0, 0, 0}, {0, 0, 0, 1}, {1.6f, 0.3f, 1.6f});
  return WriteModel(ans, "dg_ans01", correct.Write()) && WriteMotion(ans, "dg_ans01", Grow("ans", {0, 0, 0}, 0.6f, 1, 15)) &&
         WriteModel(ans, "dg_ans02", wrong.Write()) && WriteMotion(ans, "dg_ans02", Grow("ans", {0, 0, 0}, 0.6f, 1, 15)) &&
         WriteModel(miss, "dg_miss01_01", life.Write()) && WriteMotion(miss, "dg_miss01_01", crack) &&
         WriteMotion(miss, "dg_miss01_02", Grow("miss", {0, 0, 0}, 0.1f, 1, 5));
}

bool WriteModels(const std::filesystem::path& dir) {
  return WritePanels(dir / "panel") && WriteCursor(dir / "cursor") && WriteBoard(dir / "board") &&
         WriteMarks(dir / "ans", dir / "miss");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: digito_disc FONT.ttf DIR\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "digito_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path dir = argv[2];
  return WriteSheet(dir / "pspdata") && WriteMenu(dir / "datasrc" / "menu") && WriteSounds(dir / "datasrc" / "sound") &&
                 WriteModels(dir / "datasrc")
             ? 0
             : 1;
}
