// Writes the party tools' demo disc data under USRDIR/party:
//   data/      the archives: "titlepsp.arc", "balloonpsp.arc", "bombpsp.arc", "stopwatchpsp.arc",
//              "rhythmpsp.arc" and "soundpsp.arc" hold their screen's models and motions (simple
//              coloured shapes, motions that turn or lift the root); "se1.arc", "sub.arc", "se.arc"
//              and "loading.arc" hold a note of their own (the screens only wait for them), and
//              "loading.arc" also the loading indicator's picture, which lies beside it as a file
//              too because the indicator shows while the archive still loads.
//   datasrc/   the pictures (GIM), every rectangle the screens cut from them a distinct colour with
//              its meaning written in the font; bomb/ has its own plates, key guide and penalties.
//   datasrc/se/ the sound banks: "MGBG10" loops, every effect bank a tone of its own pitch.
//   fiesta_disc FONT.ttf DIR   (DIR: .../USRDIR/party)
#include <cstdio>
#include <string>
#include <vector>

#include "games/fiesta/data/fiesta_palette.h"
#include "tools/file_writer.h"
#include "tools/archive_writer.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"
#include "tools/tnxd/tnxdtone.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

// ---- Pictures ----------------------------------------------------------------------------------

struct Piece {
  int x, y, w, h;
  const char* label;
};

std::uint32_t PieceColour(int i) {
  const fiesta_data::Rgb c = fiesta_data::PieceColour(i);
  return Rgba(c.r, c.g, c.b);
}

Bytes Picture(int width, int height, std::uint32_t ground, const std::vector<Piece>& pieces) {
  Canvas canvas(width, height, ground);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    canvas.Fill(p.x, p.y, p.w, p.h, PieceColour(int(i)));
    canvas.Outline(p.x, p.y, p.w, p.h, 1, Rgba(40, 40, 40));
    if (p.label != nullptr && p.label[0] != '\0')
      canvas.TextCentred(p.x, p.y, p.w, p.h, std::min(p.h * 3 / 4, 22), Rgba(20, 20, 20), p.label);
  }
  return canvas.Gim();
}

std::vector<Piece> KeyParts() {
  std::vector<Piece> p = {{1, 1, 48, 48, "方向"},    {1, 50, 48, 48, "上下"},   {1, 99, 48, 48, "左右"},
                          {50, 99, 48, 48, "LR"},    {50, 1, 56, 48, "L"},      {50, 50, 56, 48, "R"},
                          {1, 148, 24, 24, "○"},     {25, 148, 24, 24, "△"},   {50, 148, 24, 24, "×"},
                          {74, 148, 24, 24, "□"},    {205, 1, 32, 64, ""},      {0, 172, 248, 64, ""},
                          {107, 151, 24, 16, "▲"},   {132, 151, 24, 16, "▼"}};
  const char* const left[6] = {"選択", "決定", "戻る", "開始", "停止", "入力"};
  const char* const right[6] = {"操作", "計測", "リセット", "切替", "ランダム", "終了"};
  for (int n = 0; n < 6; ++n) p.push_back({107, 1 + 25 * n, 48, 24, left[n]});
  for (int n = 0; n < 6; ++n) p.push_back({156, 1 + 25 * n, 48, 24, right[n]});
  return p;
}

std::vector<Piece> Plates() {
  static const char* const names[16] = {"ふうせん", "ばくだん", "サウンド", "じゅんび", "ウォッチ", "ゲーム",
                                        "プレイ",   "10秒",     "ばつゲーム", "リスト", "リズム",  "スタート",
                                        "メニュー", "きおく",   "ボタン",   "メトロノーム"};
  const int xy[16][2] = {{0, 0},     {0, 34},    {0, 68},    {122, 0},   {122, 34},  {122, 68},
                         {0, 102},   {0, 136},   {0, 170},   {0, 204},   {0, 238},   {122, 102},
                         {122, 136}, {122, 170}, {122, 204}, {122, 238}};
  std::vector<Piece> p;
  for (int n = 0; n < 16; ++n) p.push_back({xy[n][0], xy[n][1], 122, 34, names[n]});
  return p;
}

std::vector<Piece> Penalties() {
  static const char* const names[10] = {"しっぺ", "デコピン", "一発芸", "モノマネ", "変顔",
                                        "歌う",   "ダンス",   "早口言葉", "肩もみ", "おごり"};
  std::vector<Piece> p;
  for (int n = 0; n < 10; ++n) p.push_back({0, n == 0 ? 320 : n == 1 ? 352 : 32 * (n - 2), 184, 32, names[n]});
  return p;
}

struct PictureFile {
  const char* path;  // under datasrc/
  int width, height;
  std::vector<Piece> pieces;
};

std::vector<PictureFile> Pictures() {
  std::vector<PictureFile> f;
  for (const char* dir : {"", "bomb/"}) {
    f.push_back({"LR_parts", 256, 512, Plates()});
    f.back().path = dir[0] ? "bomb/LR_parts" : "LR_parts";
    f.push_back({dir[0] ? "bomb/key_parts" : "key_parts", 256, 256, KeyParts()});
    f.push_back({dir[0] ? "bomb/batu_name" : "batu_name", 256, 512, Penalties()});
  }
  f.push_back({"title/title_bg", 512, 512, {{0, 0, 480, 40, "パーティーツール"}, {0, 40, 480, 232, ""}}});
  f.push_back({"title/title_p01", 256, 256,
               {{0, 0, 176, 72, "ふうせん"}, {0, 72, 176, 72, "ばくだん"}, {0, 144, 224, 40, "ストップウォッチ"},
                {0, 184, 256, 32, "リズム"}, {0, 217, 224, 32, "サウンド"}}});
  f.push_back({"title/title_p02", 256, 32, {{0, 0, 240, 16, "◀ 左右で選ぶ"}, {0, 16, 240, 16, "○で決定 ▶"}}});
  f.push_back({"balloon/ball_p01", 256, 256,
               {{0, 0, 176, 72, "ふうせん"}, {0, 72, 192, 80, "パン！"}, {0, 152, 184, 32, "成功！"},
                {0, 184, 200, 32, "LRでポンプ"}, {0, 216, 184, 32, "時間切れ"}}});
  f.push_back({"bomb/bomb_p01", 256, 256,
               {{1, 1, 32, 32, "↑"},       {35, 1, 32, 32, "↓"},     {69, 1, 32, 32, "←"},
                {103, 1, 32, 32, "→"},     {1, 35, 32, 32, "○"},     {35, 35, 32, 32, "△"},
                {69, 35, 32, 32, "×"},     {103, 35, 32, 32, "□"},   {1, 69, 32, 32, "？"},
                {34, 68, 176, 72, "ばくだん"}, {1, 103, 32, 32, "★"}, {1, 140, 80, 56, "ドカン"},
                {137, 1, 32, 48, ""},      {171, 1, 32, 48, ""},     {205, 1, 32, 48, ""}}});
  f.push_back({"bomb/bomb_p02", 256, 256,
               {{0, 0, 184, 32, "おぼえて！"}, {0, 32, 184, 32, "入力して！"}, {0, 64, 184, 32, "正解！"},
                {0, 96, 184, 32, "ちがう！"}, {0, 128, 184, 32, "解除！"}}});
  f.push_back({"bomb/bomb_bg", 64, 512, {{0, 0, 64, 272, ""}}});
  // The fire's six pictures: one letter each on a colour of its own.
  static const char* const fire[6][2] = {{"bomb/douka_fire_a", "a"}, {"bomb/douka_fire_b", "b"},
                                         {"bomb/douka_fire_c", "c"}, {"bomb/douka_fire_d", "d"},
                                         {"bomb/douka_fire_e", "e"}, {"bomb/douka_fire_f", "f"}};
  for (int i = 0; i < 6; ++i) {
    f.push_back({fire[i][0], 32, 32, {}});
    for (int k = 0; k <= i; ++k) f.back().pieces.push_back({0, 0, 32, 32, k == i ? fire[i][1] : ""});
  }
  f.push_back({"watch/stw_p01", 256, 256,
               {{0, 0, 224, 40, "ストップウォッチ"}, {0, 40, 184, 32, "10秒ゲーム"}, {0, 72, 184, 32, "フリー"},
                {0, 104, 184, 32, "はやい"}, {0, 136, 184, 32, "おそい"}, {0, 168, 184, 32, "ぴったり！"}}});
  f.push_back({"watch/stw_bg", 512, 512, {{0, 0, 480, 272, ""}}});
  f.push_back({"rhythm/rhy_p01", 256, 64, {{0, 0, 184, 32, "4拍子"}, {0, 32, 184, 32, "休みあり"}}});
  f.push_back({"rhythm/rhy_p02", 256, 256, {{0, 0, 256, 256, "リズム"}}});
  f.push_back({"sound/sound_p01", 256, 256,
               {{0, 0, 224, 32, "サウンドボード"}, {224, 0, 32, 16, "▲"}, {224, 16, 32, 16, "▼"},
                {0, 32, 184, 32, "動物"}, {0, 64, 184, 32, "乗り物"}, {0, 96, 184, 32, "くらし"},
                {0, 128, 184, 32, "まち"}, {0, 160, 184, 32, "おもしろ"}, {1, 226, 176, 24, ""}}});
  return f;
}

Bytes LoadingPicture() {
  return Picture(128, 128, 0, {{0, 80, 70, 24, "NOW"}, {0, 104, 128, 24, "LOADING"}});
}

bool WritePictures(const std::string& root) {
  for (const PictureFile& f : Pictures())
    if (!tools::writeFile(root + "/datasrc/" + f.path + ".gim", Picture(f.width, f.height, Rgba(30, 30, 50), f.pieces)))
      return false;
  return tools::writeFile(root + "/data/lo_parts01.gim", LoadingPicture());
}

// ---- Models and motions ------------------------------------------------------------------------

constexpr float kPi = 3.14159265f;

struct Shape {
  const char* name;  // without ".qms.psp.qmr"
  qmxtool::Vec4 colour;
  qmxtool::Vec3 half;
  qmxtool::Vec3 at;
};

// A box on a root node named after the model, so that every motion of the model turns that node.
Bytes BoxModel(const Shape& s) {
  qmxtool::Model m;
  const int material = m.AddMaterial(s.name, s.colour);
  const int root = m.AddNode(s.name, -1, qmxtool::Translation(s.at[0], s.at[1], s.at[2]));
  m.Attach(root, m.AddBox(s.name, s.half, material));
  return m.Write();
}

// The balloon: a round skin with its tied knot below it (world y grows down the screen), both on
// the model's root so that the air the game pumps in swells them together.
Bytes BalloonModel(const Shape& s) {
  qmxtool::Model m;
  const int material = m.AddMaterial(s.name, s.colour);
  const int root = m.AddNode(s.name, -1, qmxtool::Translation(s.at[0], s.at[1], s.at[2]));
  m.Attach(root, m.AddSphere(s.name, s.half[0], 12, 16, material));
  const int knot = m.AddNode("balloon_knot", root, qmxtool::Translation(0, s.half[1] + 0.8f, 0));
  m.Attach(knot, m.AddBox("balloon_knot", {1.4f, 1.2f, 1.4f}, material));
  return m.Write();
}

// A motion of the named node: a quarter turn about y and back over `length` time units, the
// node staying where the model puts it (a track's keys replace the node's own translation).
Bytes Sway(const std::string& node, float length, qmxtool::Vec3 at = {0, 0, 0}) {
  qmxtool::Motion motion(length);
  motion.AddTrack(node)
      .Key(0, at, qmxtool::QuatY(0))
      .Key(length / 2, at, qmxtool::QuatY(kPi / 8))
      .Key(length, at, qmxtool::QuatY(0));
  return motion.Write();
}

// A motion of the named node sliding from one offset to another in its first half unit (the
// engine plays 1/60 of a unit a frame at speed 1), then holding there up to `length` units.
Bytes Slide(const std::string& node, float length, qmxtool::Vec3 from, qmxtool::Vec3 to) {
  qmxtool::Motion motion(length);
  motion.AddTrack(node)
      .Key(0, from, qmxtool::QuatY(0))
      .Key(0.5f, to, qmxtool::QuatY(0))
      .Key(length, to, qmxtool::QuatY(0));
  return motion.Write();
}

// The camera staying at the tools' eye (0, 0, -58): the camera reads the motion's z negated.
Bytes StillCamera() {
  qmxtool::Motion motion(60);
  motion.AddTrack("camera").Key(0, {0, 0, 58}, qmxtool::QuatZ(0)).Key(60, {0, 0, 58}, qmxtool::QuatZ(0));
  return motion.Write();
}

// Seven segments of a digit, lit as the digit shows them. The digit is drawn in the x-z plane:
// the watch turns each digit onto its face with a quarter turn about y and one about z, which
// brings z to the screen's x and x to the screen's y.
Bytes DigitModel(const std::string& name, int digit, float size, qmxtool::Vec4 colour) {
  static const char* const kLit[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
  const float w = size, h = size * 1.6f, t = size * 0.18f;
  struct Seg {
    char id;
    float x, y, hx, hy;
  };
  const Seg segs[7] = {{'a', 0, h, w / 2, t}, {'b', w / 2, h / 2, t, h / 2}, {'c', w / 2, -h / 2, t, h / 2},
                       {'d', 0, -h, w / 2, t}, {'e', -w / 2, -h / 2, t, h / 2}, {'f', -w / 2, h / 2, t, h / 2},
                       {'g', 0, 0, w / 2, t}};
  qmxtool::Model m;
  const int material = m.AddMaterial(name, colour);
  const int root = m.AddNode(name, -1, qmxtool::Identity());
  for (const Seg& s : segs)
    if (std::string(kLit[digit]).find(s.id) != std::string::npos)
      m.Attach(m.AddNode(name + s.id, root, qmxtool::Translation(s.y, 0, s.x)),
               m.AddBox(name + s.id, {s.hy, 0.3f, s.hx}, material));
  return m.Write();
}

// The watch: a disc-like slab with six digit nodes on each face, the digits' places from left
// to right (minutes, seconds, hundredths).
Bytes WatchModel() {
  qmxtool::Model m;
  const int body = m.AddMaterial("watch", {0.75f, 0.75f, 0.8f, 1});
  const int root = m.AddNode("watch_md1", -1, qmxtool::Identity());
  m.Attach(root, m.AddBox("watch", {24, 14, 2}, body));
  const float xs[6] = {-17, -11, -4, 2, 10, 15};
  for (int i = 0; i < 6; ++i) {
    m.AddNode("Null" + std::to_string(i + 1), root, qmxtool::Translation(xs[i], 0, -3));
    m.AddNode("Nullb" + std::to_string(i + 1), root, qmxtool::Translation(-xs[i], 0, 3));
  }
  return m.Write();
}

using Files = std::vector<tools::ArchiveFile>;

void AddModel(Files& files, const Shape& s, std::vector<std::string> motions) {
  files.push_back({std::string(s.name) + ".qms.psp.qmr", BoxModel(s), false});
  for (const std::string& motion : motions) files.push_back({motion + ".qms.qmm", Sway(s.name, 60, s.at), false});
}

Files TitleArchive() {
  Files f;
  AddModel(f, {"tit_rogo", {1, 0.8f, 0.2f, 1}, {14, 4, 1}, {0, 14, 0}}, {"tit_rogo"});
  AddModel(f, {"tit_sel", {1, 1, 1, 1}, {7, 7, 0.5f}, {0, -2, -4}}, {"tit_sel"});
  AddModel(f, {"tit_mg5", {0.3f, 0.6f, 1, 1}, {12, 3, 12}, {0, -4, 10}},
           {"tit_r1", "tit_r2", "tit_r3", "tit_r4", "tit_r5", "tit_l1", "tit_l2", "tit_l3", "tit_l4", "tit_l5"});
  return f;
}

// World y grows down the screen: the base stands below the pumps, the pumps on it either side of
// the balloon.
Files BalloonArchive() {
  Files f;
  const Shape balloon = {"balloon", {1, 0.2f, 0.3f, 1}, {9, 9, 9}, {0, 0, 0}};
  f.push_back({"balloon.qms.psp.qmr", BalloonModel(balloon), false});
  for (const char* motion : {"balloon_up", "balloon_vbs", "balloon_vbl"})
    f.push_back({std::string(motion) + ".qms.qmm", Sway(balloon.name, 60, balloon.at), false});
  AddModel(f, {"bal_base", {0.5f, 0.4f, 0.3f, 1}, {24, 2, 8}, {0, 18, 60}}, {"bal_base_up", "bal_base_dw"});
  AddModel(f, {"bal_pomp_l", {0.2f, 0.5f, 1, 1}, {3, 8, 3}, {-20, 8, 60}},
           {"bal_pomp_l_air", "bal_pomp_l_out", "bal_pomp_l_up", "bal_pomp_l_dw"});
  AddModel(f, {"bal_pomp_r", {0.2f, 0.9f, 0.4f, 1}, {3, 8, 3}, {20, 8, 60}},
           {"bal_pomp_r_air", "bal_pomp_r_out", "bal_pomp_r_up", "bal_pomp_r_dw"});
  AddModel(f, {"bal_bar", {0.9f, 0.9f, 0.9f, 1}, {24, 1, 1}, {0, -20, 20}}, {"bal_bar_in", "bal_bar_out"});
  AddModel(f, {"bal_guid", {1, 1, 0, 1}, {1, 2, 1}, {-22, -20, 19}}, {"bal_guid_in", "bal_guid_out"});
  AddModel(f, {"bal_bg", {0.1f, 0.3f, 0.2f, 1}, {120, 80, 1}, {0, 0, 150}}, {"bal_bg_up", "bal_bg_dw"});
  f.push_back({"bal_cam_in.qms.qmm", StillCamera(), false});
  f.push_back({"bal_cam_out.qms.qmm", StillCamera(), false});
  return f;
}

Files BombArchive() {
  Files f;
  AddModel(f, {"bomb", {0.15f, 0.15f, 0.2f, 1}, {9, 9, 9}, {0, -8, 40}}, {"bomb_in", "bomb_out"});
  AddModel(f, {"doukasen", {0.9f, 0.8f, 0.6f, 1}, {10, 0.6f, 0.6f}, {14, 2, 40}}, {"doukasen"});
  // The fire's material is named after the first fire picture, so that its flicker swaps it.
  qmxtool::Model fire;
  const int material = fire.AddMaterial("douka_fire_a", {1, 1, 1, 1}, "douka_fire_a");
  fire.AddTexture("douka_fire_a");
  fire.Attach(fire.AddNode("douka_fire", -1, qmxtool::Translation(24, 2, 40)), fire.AddBox("fire", {2, 2, 2}, material));
  f.push_back({"douka_fire.qms.psp.qmr", fire.Write(), false});
  f.push_back({"douka_fire.qms.qmm", Sway("douka_fire", 60), false});
  AddModel(f, {"explo", {1, 0.5f, 0.1f, 1}, {16, 16, 2}, {0, -8, 30}}, {"explo"});
  return f;
}

Files WatchArchive() {
  Files f;
  f.push_back({"watch_md1.qms.psp.qmr", WatchModel(), false});
  for (const char* m : {"watch_roll1", "watch_roll2", "watch_in", "watch_out", "watch_out2", "watch_cla"})
    f.push_back({std::string(m) + ".qms.qmm", Sway("watch_md1", 60), false});
  for (int d = 0; d < 10; ++d) {
    const std::string big = "numb_" + std::to_string(d) + "a", small = "numb_" + std::to_string(d) + "b";
    f.push_back({big + ".qms.psp.qmr", DigitModel(big, d, 2.4f, {0.1f, 0.1f, 0.1f, 1}), false});
    f.push_back({small + ".qms.psp.qmr", DigitModel(small, d, 1.6f, {0.8f, 0.1f, 0.1f, 1}), false});
  }
  AddModel(f, {"star", {1, 0.9f, 0.2f, 1}, {3, 3, 1}, {0, 12, -6}}, {"star_efe"});
  return f;
}

Files RhythmArchive() {
  Files f;
  // The door sways on its chosen panel, slides aside to open and back to close.
  AddModel(f, {"rhy_door", {0.6f, 0.4f, 0.2f, 1}, {22, 16, 1}, {0, 0, 120}},
           {"rhy_door_sw", "rhy_door_md", "rhy_door_up", "rhy_door_ex"});
  f.push_back({"rhy_door_op.qms.qmm", Slide("rhy_door", 59, {0, 0, 0}, {0, 60, 0}), false});
  f.push_back({"rhy_door_cl.qms.qmm", Slide("rhy_door", 60, {0, 60, 0}, {0, 0, 0}), false});
  AddModel(f, {"rhy_4beat", {1, 0.3f, 0.3f, 1}, {3, 6, 3}, {0, 0, 0}}, {"rhy_4beat_m"});
  AddModel(f, {"rhy_4rest", {0.3f, 0.5f, 1, 1}, {3, 4, 3}, {0, 0, 0}}, {"rhy_4rest_m"});
  // The curtain opens upward out of sight and closes down again.
  AddModel(f, {"rhy_opcl", {0.7f, 0.1f, 0.2f, 1}, {40, 30, 1}, {0, 0, 10}}, {});
  f.push_back({"rhy_open.qms.qmm", Slide("rhy_opcl", 30, {0, 0, 0}, {0, 70, 0}), false});
  f.push_back({"rhy_close.qms.qmm", Slide("rhy_opcl", 30, {0, 70, 0}, {0, 0, 0}), false});
  return f;
}

Files SoundArchive() {
  Files f;
  AddModel(f, {"snd_spk", {0.2f, 0.2f, 0.25f, 1}, {10, 14, 6}, {-26, 0, 20}},
           {"snd_spk_in", "snd_spk_out", "snd_spk_sel"});
  AddModel(f, {"snd_bgring", {0.9f, 0.7f, 0.2f, 1}, {30, 30, 1}, {0, 0, 60}}, {"snd_bgring"});
  return f;
}

Files Note(const char* what) {
  const std::string text = std::string("party tools: ") + what + "\n";
  return {{"contents.txt", Bytes(text.begin(), text.end()), false}};
}

bool WriteArchives(const std::string& root) {
  const std::string dir = root + "/data/";
  Files loading = Note("the loading indicator");
  loading.push_back({"lo_parts01.gim", LoadingPicture(), false});
  const std::pair<const char*, Files> archives[] = {
      {"titlepsp.arc", TitleArchive()},     {"balloonpsp.arc", BalloonArchive()},
      {"bombpsp.arc", BombArchive()},       {"stopwatchpsp.arc", WatchArchive()},
      {"rhythmpsp.arc", RhythmArchive()},   {"soundpsp.arc", SoundArchive()},
      {"se1.arc", Note("common sounds")},   {"sub.arc", Note("shared parts")},
      {"se.arc", Note("sound board")},      {"loading.arc", loading}};
  for (const auto& [name, files] : archives)
    if (!tools::writeFile(dir + name, tools::writeArchive(files))) return false;
  return true;
}

// ---- Sounds -------------------------------------------------------------------------------------

const char* const kBanks[] = {"MGSE020", "MGSE025", "MGSE030", "MGSE046", "MGSE047", "MGSE236", "MGSE120",
                              "MGSE121", "MGSE099", "MGSE007", "MGSE076", "MGSE138", "MGSE100", "MGSE077",
                              "MGSE248", "MGSE256", "MGSE257", "MGSE258", "MGSE139", "MGSE141", "MGSE143",
                              "MGSE144", "MGSE145", "MGSE151", "MGSE174", "MGSE176", "MGSE178", "MGSE180",
                              "MGSE181", "MGSE161", "MGSE162", "MGSE168", "MGSE169", "MGSE163", "MGSE189",
                              "MGSE190", "MGSE191", "MGSE192", "MGSE194", "MGSE171", "MGSE153", "MGSE207",
                              "MGSE201", "MGSE202"};

bool WriteSounds(const std::string& root) {
  const std::string dir = root + "/datasrc/se/";
  std::vector<std::int16_t> tune;
  const double notes[4] = {392, 494, 587, 494};
  for (int k = 0; k < 4; ++k) tnxd::addTone(tune, k * tnxd::kToneRate / 2, tnxd::kToneRate / 2, notes[k], 3500, 0.0);
  // The music is a stream the ATRAC3 slots decode; the effects play on the SAS core.
  if (!tools::writeFile(dir + "MGBG10.tnd", tnxd::writeStreamBank(tune, true))) return false;
  int i = 0;
  for (const char* bank : kBanks) {
    std::vector<std::int16_t> pcm;
    tnxd::addTone(pcm, 0, tnxd::kToneRate / 4, 330.0 + 25.0 * i++, 6000, 0.1);
    if (!tools::writeFile(dir + bank + ".tnd", tnxd::writeToneBank(pcm, false))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fiesta_disc FONT.ttf DIR\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "fiesta_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::string root = argv[2];
  return WritePictures(root) && WriteArchives(root) && WriteSounds(root) ? 0 : 1;
}
