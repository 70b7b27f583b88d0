// Writes the block module's demo disc data under its folder: the sheet pictures and
// "commonpsp.arc" (pspdata/), the effect banks and two looping tunes (datasrc/sound/), every model
// and motion as loose files (datasrc/map|bar|ball|block|item|count/) and the menu picture with
// each of its rectangles labelled (datasrc/menu/).
//   block_disc FONT.ttf DIR   (DIR: .../USRDIR/block)
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "games/block/data/block_menu.h"
#include "tools/file_writer.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"
#include "tools/tnxd/tnxdtone.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

// ---- Sheet and sounds ------------------------------------------------------------------------------

// What the sheet's cells say to the player: the game's name on the title's and the setup pages'
// pictures, a star on the ranking's newest entry, the framework's words elsewhere; backgrounds,
// the strip and the boxes are plain colours.
std::string SheetWords(int cell) {
  switch (cell) {
    case 1: case 3: case 5: case 6: return "ブロック崩し";
    case 2: return "BLOCK";
    case 4: return "ＢＬＯＣＫ";
    case 98: return "★";
    default: return tools::fwsheet::frameworkWords(cell);
  }
}

// The title's name written large on the background's own blue, which the setup pages share, the
// strip under the title and the setup pages' help line one darker band; the framework's calm
// colours elsewhere.
std::uint32_t SheetColour(int cell) {
  constexpr std::uint32_t kGround = 0x1E3A6E, kBand = 0x122448;
  if (cell == 4 || cell == 5 || cell == 16 || cell == 34) return kGround;  // and the setup pages' ground
  if (cell == 2 || cell == 32 || (cell >= 17 && cell <= 31)) return kBand;  // and their help line's band
  return tools::fwsheet::frameworkColour(cell);
}

// The setup pages' picture: three rows of bricks with one knocked out, the ball on its way up and
// the paddle below, on the field's dark blue.
std::optional<std::uint32_t> SetupPicture(int cell, int u, int v, int, int) {
  if (cell != tools::fwsheet::kSetupPictureCell) return std::nullopt;
  constexpr std::uint32_t kRows[3] = {0xE04040, 0xF0A030, 0x40C060};
  const int row = (v - 5) / 5, column = (u - 3) / 10;
  const bool brick = v >= 5 && v < 20 && (v - 5) % 5 < 4 && u >= 3 && u < 53 && (u - 3) % 10 < 9;
  if (brick && !(row == 2 && column == 3)) return kRows[row];
  const int bx = u - 33, by = v - 29;
  if (bx * bx + by * by <= 6) return 0xFFFFFF;
  if (u >= 18 && u < 38 && v >= 40 && v < 44) return v == 40 ? 0xB0E4FF : 0x50A8E8;
  return 0x10204A;
}

bool WriteSheet(const std::string& dir, const char* font) {
  const std::vector<Bytes> pictures = tools::fwsheet::writeSheet(font, SheetWords, SheetColour, SetupPicture);
  for (std::size_t i = 0; i < pictures.size(); ++i)
    if (!tools::writeFile(dir + "/sheet" + std::to_string(i) + ".gim", pictures[i])) return false;
  return tools::writeFile(dir + "/commonpsp.arc", tools::fwsheet::writeCommonArchive("block"));
}

// A looping tune of four notes, a quarter second each, from the base pitch, each fading out.
Bytes Tune(double base) {
  const double steps[4] = {1.0, 1.25, 1.5, 1.25};
  std::vector<std::int16_t> pcm;
  for (int k = 0; k < 4; ++k)
    tnxd::addTone(pcm, k * tnxd::kToneRate / 4, tnxd::kToneRate / 4, base * steps[k], 3000, 0.0);
  return tnxd::writeToneBank(pcm, true);
}

bool WriteSounds(const std::string& dir) {
  const char* const se[26] = {"MGJG01", "MGJG02", "MGJG03", "MGJG04", "MGJG05", "MGSE004", "MGSE005",
                              "MGSE017", "MGSE023", "MGSE028", "MGSE040", "MGSE041", "MGSE042", "MGSE043",
                              "MGSE055", "MGSE072", "MGSE079", "MGSE080", "MGSE081", "MGSE111", "MGSE112",
                              "MGSE113", "krse098c_ef3", "krse098b_ef3", "krse098a_ef3", "mgse279"};
  for (int i = 0; i < 26; ++i)
    if (!tools::writeFile(dir + "/" + se[i] + ".tnd", tools::fwsheet::writeTone(i + 1))) return false;
  return tools::writeFile(dir + "/MGBG03.tnd", Tune(262)) && tools::writeFile(dir + "/MGBG04.tnd", Tune(392));
}

// ---- Models (world units; y is down, the floor at y 0) -------------------------------------------

qmxtool::Vec4 Colour(std::uint32_t rgb, float alpha = 1) {
  return {float(rgb >> 16 & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb & 0xFF) / 255, alpha};
}

// One box (half sizes) on a node of the given name, its centre at y.
Bytes Box(const std::string& name, qmxtool::Vec3 half, float y, std::uint32_t rgb, float alpha = 1) {
  qmxtool::Model m;
  const int material = m.AddMaterial(name, Colour(rgb, alpha));
  const int node = m.AddNode(name, -1, qmxtool::Translation(0, y, 0));
  m.Attach(node, m.AddBox(name, half, material));
  return m.Write();
}

Bytes Ball(const std::string& name, float radius, std::uint32_t rgb, float alpha) {
  qmxtool::Model m;
  const int material = m.AddMaterial(name, Colour(rgb, alpha));
  m.Attach(m.AddNode(name, -1, qmxtool::Translation(0, 0, 0)), m.AddSphere(name, radius, 6, 10, material));
  return m.Write();
}

// The floor, two side walls and the two end strips behind the paddles.
Bytes Field(std::uint32_t floorRgb) {
  qmxtool::Model m;
  const int floor = m.AddMaterial("floor", Colour(floorRgb));
  const int wall = m.AddMaterial("wall", Colour(0xC0C0C8));
  const int root = m.AddNode("field", -1, qmxtool::Translation(0, 0.05f, 0));
  m.Attach(root, m.AddPlane("floor", 44, 14, floor));
  for (float z : {7.0f, -7.0f}) m.Attach(m.AddNode("wall", root, qmxtool::Translation(0, -0.5f, z)), m.AddBox("wall", {22, 0.5f, 0.5f}, wall));
  return m.Write();
}

// A motion of one node scaled along z from `from` to `to` over 10 frames.
Bytes Stretch(const std::string& node, float from, float to) {
  qmxtool::Motion motion(10);
  motion.AddTrack(node).Key(0, {0, 0, 0}, qmxtool::QuatY(0), {1, 1, from}).Key(10, {0, 0, 0}, qmxtool::QuatY(0), {1, 1, to});
  return motion.Write();
}

// A turn about the vertical axis over 30 frames.
Bytes Spin(const std::string& node, float y) {
  qmxtool::Motion motion(30);
  motion.AddTrack(node).Key(0, {0, y, 0}, qmxtool::QuatY(0)).Key(15, {0, y, 0}, qmxtool::QuatY(3.14159f)).Key(30, {0, y, 0}, qmxtool::QuatY(6.28318f));
  return motion.Write();
}

bool WriteModel(const std::string& dir, const std::string& name, const Bytes& model) {
  return tools::writeFile(dir + "/" + name + ".qms.psp.qmr", model);
}
bool WriteMotion(const std::string& dir, const std::string& name, const Bytes& motion) {
  return tools::writeFile(dir + "/" + name + ".qms.qmm", motion);
}

bool WriteModels(const std::string& root) {
  bool ok = WriteModel(root + "/map", "kd_field01", Field(0x305070)) && WriteModel(root + "/map", "kd_field04", Field(0x604030));
  // Paddles: blue left, red right, 1 x 4 units; their motions stretch them to 6 and 2.
  const std::string bar = root + "/bar";
  const std::pair<const char*, std::uint32_t> paddles[2] = {{"kd_bar1", 0x3060F0}, {"kd_bar2", 0xF03030}};
  for (const auto& [prefix, rgb] : paddles) {
    const std::string p = prefix;
    ok = ok && WriteModel(bar, p + "01", Box("bar", {0.5f, 0.5f, 2}, 0, rgb)) &&
         WriteMotion(bar, p + "01", Stretch("bar", 1, 1.5f)) && WriteMotion(bar, p + "02", Stretch("bar", 1, 0.5f)) &&
         WriteMotion(bar, p + "04", Stretch("bar", 1.5f, 0.5f));
  }
  ok = ok && WriteModel(bar, "kd_e_smash01", Box("smash", {0.2f, 0.2f, 2.5f}, 0, 0xFFFF80, 0.6f)) &&
       WriteMotion(bar, "kd_e_smash01", Spin("smash", 0));
  const std::string ball = root + "/ball";
  ok = ok && WriteModel(ball, "kd_ball01", Ball("ball", 0.5f, 0xF0F0F0, 1)) &&
       WriteModel(ball, "kd_e_ball01", Ball("fx", 0.8f, 0xFFC020, 0.5f)) && WriteMotion(ball, "kd_e_ball01", Spin("fx", 0));
  // Blocks: kinds normal, hard, item; darker with each level.
  const std::uint32_t kinds[3][3] = {{0x40C040, 0x309030, 0x206020}, {0xA0A0A0, 0x707070, 0x505050},
                                     {0xF0C020, 0xC09010, 0x906008}};
  const std::string block = root + "/block";
  for (int level = 0; level < 3; ++level)
    for (int kind = 0; kind < 3; ++kind)
      ok = ok && WriteModel(block, "kd_block0" + std::to_string(1 + kind + 3 * level), Box("block", {1, 1, 1}, -1, kinds[kind][level]));
  for (int kind = 0; kind < 3; ++kind) {
    const std::string name = "kd_e_blo0" + std::to_string(kind + 1);
    ok = ok && WriteModel(block, name, Box("blo", {1.2f, 0.3f, 1.2f}, -1, kinds[kind][0], 0.6f)) && WriteMotion(block, name, Spin("blo", -1));
  }
  // Capsules: slow, fast, long, short, catch, extra life, each its own colour.
  const char* const items[6] = {"01", "02", "03", "04", "08", "09"};
  const std::uint32_t itemRgb[6] = {0x4080FF, 0xFF4040, 0x40FF40, 0xFFFF40, 0xFF40FF, 0xFFFFFF};
  for (int i = 0; i < 6; ++i) {
    const std::string name = std::string("kd_item") + items[i];
    ok = ok && WriteModel(root + "/item", name, Box("item", {0.8f, 0.4f, 0.4f}, 0, itemRgb[i])) &&
         WriteMotion(root + "/item", name, Spin("item", 0));
  }
  // Count figures 1, 2, 3: columns of one, two and three bars.
  for (int f = 1; f <= 3; ++f) {
    qmxtool::Model m;
    const int material = m.AddMaterial("count", Colour(0xFFFFFF));
    const int root2 = m.AddNode("count", -1, qmxtool::Translation(0, 0, 0));
    for (int k = 0; k < f; ++k)
      m.Attach(m.AddNode("bar", root2, qmxtool::Translation(0, 0, float(k) - float(f - 1) / 2)), m.AddBox("bar", {0.8f, 0.2f, 0.3f}, material));
    const std::string name = "kd_count0" + std::to_string(f);
    ok = ok && WriteModel(root + "/count", name, m.Write()) && WriteMotion(root + "/count", name, Spin("count", 0));
  }
  return ok;
}

// ---- Menu picture ------------------------------------------------------------------------------------

struct Label {
  int x, y, w, h;
  std::uint32_t rgb;
  const char* text;
};

bool WriteMenu(const std::string& dir) {
  Canvas c(512, 256, Rgba(0, 0, 0, 0));
  const Label labels[] = {
      {0, 0, 352, 40, 0xE0A000, "ALL CLEAR"},   {352, 0, 32, 40, 0x2080E0, "P"},   {384, 0, 80, 40, 0x20A040, "WIN"},
      {328, 0, 24, 40, 0x20A040, "!"},           {0, 40, 208, 40, 0xC02020, "GAME OVER"}, {208, 40, 128, 40, 0x2060C0, "STAGE"},
      {336, 40, 128, 40, 0x6040C0, "READY"},     {0, 80, 128, 40, 0x6040C0, "GO"},   {128, 80, 128, 40, 0x808080, "PAUSE"},
      {256, 80, 128, 40, 0xE0A000, "CLEAR"},     {320, 120, 80, 24, 0x406080, "RETRY"}, {400, 120, 48, 24, 0x406080, "NEXT"},
      {448, 120, 24, 24, 0xF0F0F0, ">"},         {320, 144, 48, 24, 0x406080, "QUIT"}, {368, 144, 56, 24, 0x406080, "RETRY"},
      {424, 144, 66, 24, 0x406080, "RESUME"},    {32, 160, 54, 24, 0x303030, "SCORE"}, {250, 160, 70, 24, 0x303030, "LIFE"},
      {0, 184, 480, 34, 0x202040, ""},          {0, 218, 480, 20, 0x101010, ""},      {416, 88, 16, 16, 0xD0D0D0, ""}};
  for (const Label& l : labels) {
    c.Fill(l.x, l.y, l.w, l.h, Rgba(int(l.rgb >> 16), int(l.rgb >> 8 & 0xFF), int(l.rgb & 0xFF)));
    if (l.text[0] != '\0') c.TextCentred(l.x, l.y, l.w, l.h, std::min(l.h * 3 / 4, 28), Rgba(255, 255, 255), l.text);
  }
  // Digits: large ones for the stage number, small ones for score and lives.
  for (int d = 0; d < 10; ++d) {
    const std::string digit(1, char('0' + d));
    c.Fill(32 * d, 120, 32, 40, Rgba(30, 30, 90));
    c.TextCentred(32 * d, 120, 32, 40, 30, Rgba(255, 255, 255), digit);
    paintMenuDigit(c, 88 + 16 * d, 160, d);
  }
  return tools::writeFile(dir + "/MG03_GL01.gim", c.Gim());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: block_disc FONT.ttf DIR\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "block_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::string dir = argv[2];
  return WriteSheet(dir + "/pspdata", argv[1]) && WriteSounds(dir + "/datasrc/sound") &&
                 WriteModels(dir + "/datasrc") && WriteMenu(dir + "/datasrc/menu")
             ? 0
             : 1;
}
