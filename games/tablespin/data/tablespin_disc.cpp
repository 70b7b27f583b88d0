// Writes the table-tennis module's demo disc data into its data directory: the ten sheet
// pictures (cells labelled with the words the player reads), the hit spark's nine frames,
// "commonpsp.arc" with the six models (background, a green table with its net, a white ball, a
// dark shadow disc, two players coloured apart with a racket node) and the players' six swing
// motions, and the sound banks (fifteen short tones and a looping tune).
//   tablespin_disc FONT.ttf DIR
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "games/tablespin/data/tablespin_colours.h"
#include "games/tablespin/sound/tablespin_banks.h"
#include "tools/archive_writer.h"
#include "tools/file_writer.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The world's y runs downward (a height h is y -h).
Bytes BoxModel(const char* name, qmxtool::Vec4 colour, float hx, float hy, float hz, float height) {
  qmxtool::Model m;
  const int material = m.AddMaterial(name, colour);
  m.Attach(m.AddNode(name, -1, qmxtool::Translation(0, -height, 0)), m.AddBox(name, {hx, hy, hz}, material));
  return m.Write();
}

// A blue wall far behind 2P and a brown floor.
Bytes BackgroundModel() {
  qmxtool::Model m;
  const int wall = m.AddMaterial("wall", {0.2f, 0.25f, 0.4f, 1});
  const int floor = m.AddMaterial("floor", {0.45f, 0.3f, 0.2f, 1});
  m.Attach(m.AddNode("wall", -1, qmxtool::Translation(0, -200, 600)), m.AddBox("wall", {800, 400, 2}, wall));
  m.Attach(m.AddNode("floor", -1, qmxtool::Translation(0, 1, 0)), m.AddBox("floor", {800, 1, 800}, floor));
  return m.Write();
}

// The table: a 150 x 300 green top at height 80 on a dark base, with a white net across it.
Bytes TableModel() {
  qmxtool::Model m;
  const int green = m.AddMaterial("top", {0.1f, 0.5f, 0.25f, 1});
  const int base = m.AddMaterial("base", {0.15f, 0.15f, 0.15f, 1});
  const int net = m.AddMaterial("net", {0.95f, 0.95f, 0.95f, 1});
  const int root = m.AddNode("table", -1, qmxtool::Identity());
  m.Attach(m.AddNode("top", root, qmxtool::Translation(0, -78, 0)), m.AddBox("top", {75, 2, 150}, green));
  m.Attach(m.AddNode("base", root, qmxtool::Translation(0, -38, 0)), m.AddBox("base", {60, 38, 130}, base));
  m.Attach(m.AddNode("net", root, qmxtool::Translation(0, -87, 0)), m.AddBox("net", {80, 7, 0.5f}, net));
  return m.Write();
}

// A player: body, head and a racket node held at height 100 in front of the body.
Bytes PlayerModel(const char* name, qmxtool::Vec4 colour) {
  qmxtool::Model m;
  const int body = m.AddMaterial("body", colour);
  const int skin = m.AddMaterial("skin", {0.9f, 0.75f, 0.6f, 1});
  const int red = m.AddMaterial("racket", {0.8f, 0.1f, 0.1f, 1});
  const int root = m.AddNode(name, -1, qmxtool::Identity());
  m.Attach(m.AddNode("body", root, qmxtool::Translation(0, -70, 0)), m.AddBox("body", {12, 40, 8}, body));
  m.Attach(m.AddNode("head", root, qmxtool::Translation(0, -122, 0)), m.AddBox("head", {8, 10, 8}, skin));
  m.Attach(m.AddNode("racket", root, qmxtool::Translation(16, -100, 10)), m.AddBox("racket", {6, 7, 1}, red));
  return m.Write();
}

// A swing: the racket node sweeps across in front of the body, forehand to the right of the body
// and backhand to its left; the drive, cut and smash differ in their height.
Bytes SwingMotion(float side, float lift) {
  qmxtool::Motion motion(0.5f);
  motion.AddTrack("racket")
      .Key(0, {side * 24, 100 - lift, 0}, qmxtool::QuatZ(0))
      .Key(0.25f, {0, 100 + lift, 16}, qmxtool::QuatZ(0))
      .Key(0.5f, {-side * 16, 100 + 2 * lift, 10}, qmxtool::QuatZ(0));
  return motion.Write();
}

bool WriteArchive(const std::string& dir) {
  std::vector<tools::ArchiveFile> files;
  files.push_back({"m10_bg01.qms.psp.qmr", BackgroundModel(), false});
  files.push_back({"m10_table01.qms.psp.qmr", TableModel(), false});
  files.push_back({"m10_ball01.qms.psp.qmr", BoxModel("ball", {1, 1, 1, 1}, 4, 4, 4, 0), false});
  files.push_back({"m10_ball_sdw.qms.psp.qmr", BoxModel("shadow", {0.05f, 0.05f, 0.05f, 1}, 3, 0.2f, 3, 0.5f), false});
  files.push_back({"m10_sw01.qms.psp.qmr", PlayerModel("player1", {0.2f, 0.4f, 0.95f, 1}), false});
  files.push_back({"m10_sw02.qms.psp.qmr", PlayerModel("player2", {0.95f, 0.6f, 0.1f, 1}), false});
  const char kinds[3] = {'a', 'b', 'c'};
  const float lifts[3] = {10, -10, 30};  // drive, cut, smash
  for (int set = 0; set < 2; ++set)
    for (int k = 0; k < 3; ++k)
      files.push_back({std::string("m10_sw_") + kinds[k] + "0" + std::to_string(set + 1) + ".qms.qmm",
                       SwingMotion(set == 0 ? 1.0f : -1.0f, lifts[k]), false});
  return tools::writeFile(dir + "/commonpsp.arc", tools::writeArchive(files));
}

// The digits of the captions (cells 143-152) and of the points (171-180): the play scene shows
// them half as wide as the cells are square (the points 14 x 24, the captions 24 x 48), side by
// side as one number, so each cell holds a tall digit, drawn twice as wide as it is shown, white
// on the cell's navy: a point digit fills its cell, a caption digit stands as high as the
// caption's words.
constexpr int kCaptionDigit = 143, kPointDigit = 171;
struct InkBox {
  int left, top, width, height;  // texels of the 32 x 32 cell
};
constexpr InkBox kCaptionInk = {5, 7, 22, 18}, kPointInk = {2, 3, 28, 26};

bool TallDigit(int cell) {
  return (cell >= kCaptionDigit && cell < kCaptionDigit + 10) || (cell >= kPointDigit && cell < kPointDigit + 10);
}

// `ink` holds the caption digits' ink, then the points'.
std::optional<std::uint32_t> PaintDigit(const std::vector<std::vector<int>> ink[2], int cell, int u, int v) {
  if (!TallDigit(cell)) return std::nullopt;
  const bool point = cell >= kPointDigit;
  const InkBox& box = point ? kPointInk : kCaptionInk;
  u -= box.left, v -= box.top;
  if (u < 0 || v < 0 || u >= box.width || v >= box.height) return std::nullopt;
  const int digit = point ? cell - kPointDigit : cell - kCaptionDigit;
  const int coverage = ink[point ? 1 : 0][std::size_t(digit)][std::size_t(v * box.width + u)];  // 0..255
  if (coverage == 0) return std::nullopt;
  const std::uint32_t ground = tablespin_data::cellColour(cell);
  std::uint32_t rgb = 0;
  for (int shift : {16, 8, 0}) {
    const int g = int(ground >> shift & 0xFF);
    rgb |= std::uint32_t(g + (255 - g) * coverage / 255) << shift;
  }
  return rgb;
}

// What the sheet's cells say to the player: the game's name and its promise as lettering on the
// title's ground, the name on the setup pages with their picture of a ball on the table; the
// overlay's digits (143-152 for captions and 171-180 for points, painted tall by PaintDigit;
// 157-159 the count-down 0-2), labels, markers and caption words, which the play scene puts
// together into captions; the framework's words elsewhere. Backgrounds, the band and the frames
// carry no words.
std::string SheetWords(int cell) {
  static const char* const kOverlay[] = {
      /*153*/ "サーブ", "1P", "2P", "COM", "0", "1", "2", /*160*/ "続ける", "やめる", "試合", "終了"};
  static const char* const kCaptions[] = {
      /*181*/ "ゲーム", "第", "●", "●", "マッチ", "スタート", "勝ち", "連勝"};
  if (cell == 4) return "卓球";
  if (cell == 5) return "３球種で勝負";
  if (cell == 6) return "卓球";
  if (cell == 7) return "●";
  if (cell >= 1 && cell <= 3) return "";
  if (cell >= 153 && cell <= 163) return kOverlay[cell - 153];
  if (cell == 170) return "COM";
  if (TallDigit(cell)) return "";  // painted by PaintDigit
  if (cell >= 181 && cell <= 188) return kCaptions[cell - 181];
  return tools::fwsheet::frameworkWords(cell);
}

bool WriteSheet(const char* font, const std::string& dir) {
  if (!tools::pictures::OpenFont(font)) return false;
  const std::vector<std::vector<int>> glyphs[2] = {tools::pictures::DigitInk(kCaptionInk.width, kCaptionInk.height),
                                                   tools::pictures::DigitInk(kPointInk.width, kPointInk.height)};
  const std::vector<Bytes> pictures = tools::fwsheet::writeSheet(
      font, SheetWords, tablespin_data::cellColour,
      [&glyphs](int cell, int u, int v, int, int) { return PaintDigit(glyphs, cell, u, v); });
  for (std::size_t i = 0; i < pictures.size(); ++i)
    if (!tools::writeFile(dir + "/sheet" + std::to_string(i) + ".gim", pictures[i])) return false;
  return true;
}

// The hit spark's nine frames, 32 x 32: a yellow-white star that widens and fades.
bool WriteSparks(const std::string& dir) {
  for (int k = 0; k < 9; ++k) {
    tools::pictures::Canvas frame(32, 32);
    const int reach = 4 + 3 * k / 2, alpha = 255 - 24 * k;  // pixels; 0..255
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int dx = std::abs(x - 16), dy = std::abs(y - 16);
        const bool ray = (dx <= 1 || dy <= 1 || std::abs(dx - dy) <= 1) && std::max(dx, dy) <= reach;
        if (ray || dx * dx + dy * dy <= reach * reach / 4) frame.Fill(x, y, 1, 1, tools::pictures::Rgba(255, 240, 150, alpha));
      }
    if (!tools::writeFile(dir + "/spark" + std::to_string(k) + ".gim", frame.Gim())) return false;
  }
  return true;
}

bool WriteSounds(const std::string& dir) {
  for (int i = 0; i < kTsSeBankCount; ++i)
    if (!tools::writeFile(dir + "/" + kTsSeBanks[i] + ".tnd", tools::fwsheet::writeTone(i + 1))) return false;
  const double tune[4] = {294, 370, 440, 370};  // a looping tune of four notes, half a second each
  return tools::writeFile(dir + "/" + kTsBgmBank + ".tnd", tools::fwsheet::writeTune(tune));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tablespin_disc FONT.ttf DIR\n");
    return 2;
  }
  const std::string dir = argv[2];
  return WriteSheet(argv[1], dir) && WriteSparks(dir) && WriteArchive(dir) && WriteSounds(dir) ? 0 : 1;
}
