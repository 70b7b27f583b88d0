// Checks a headless single match of the table-tennis module: replays its points, games and
// servers by the rules of the game from the log's point lines and miss traces, checks the result
// and the save data, probes the rally screenshots for the table, the players, the ball and a
// score that the log reached, and the title, the opening captions, the pause menu and the end of
// the match for the sheet's words where the player reads them, and the Memory Stick notice of the
// start-up load.
//   tablespin_check DIR RALLY-SHOT... -- END-SHOT... -- NOTICE-SHOT...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "games/tablespin/data/tablespin_colours.h"
#include "games/tablespin/tests/ts_replay.h"
#include "games/framework/tests/setup_probe.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/headless/run_check.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/pictures/png_reader.h"
#include "tools/headless/headless_run.h"

namespace {

using headless::check;

void Fail(const std::string& what) { check(false, what); }

// The contact sheet: the title, the setup page, the opening with its roulette, the pause menu,
// every fifth rally shot, every fourth end shot and one notice, from a folder of their copies.
void WriteContactSheet(const std::string& dir, const std::vector<std::string>& rallies,
                       const std::vector<std::string>& ends, const std::vector<std::string>& notices) {
  namespace fs = std::filesystem;
  const fs::path sheet = fs::path(dir) / "sheet";
  fs::remove_all(sheet);
  fs::create_directories(sheet);
  std::vector<std::string> names = {"title.png", "setup.png", "intro.png", "pause.png"};
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("opening-", 0) == 0) names.push_back(e.path().filename().string());
  for (std::size_t i = 0; i < rallies.size(); i += 5) names.push_back(rallies[i]);
  for (std::size_t i = 0; i < ends.size(); i += 4) names.push_back(ends[i]);
  if (!notices.empty()) names.push_back(notices[notices.size() / 2]);
  std::error_code ignored;
  for (const std::string& n : names) fs::copy_file(fs::path(dir) / n, sheet / n, ignored);
  check(tools::contact_sheet::WriteModuleSheet("tablespin", sheet.string()), "the contact sheet written");
}

void CheckSave(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const unsigned char expect[24] = {1, 0, 0, 0, 1, 0, 0, 0};
  check(bytes.size() == 24 && std::equal(bytes.begin(), bytes.end(), expect), "DATA.BIN holds 1, 1, 0, 0, 0, 0");
}

bool Near(const unsigned char* px, std::uint32_t rgb) { return headless::NearRgb(px, rgb, 40); }
bool Green(const unsigned char* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40; }
bool Blue(const unsigned char* p) { return p[2] > p[0] + 80 && p[2] > p[1] + 40; }
bool Orange(const unsigned char* p) { return p[0] > 150 && p[1] > 70 && p[2] < 90; }
bool White(const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }

// The digit shown by a score cell: the digit cell (171 + d) whose ground it has (the digits'
// grounds differ by a shade of blue), or -1.
int Digit(const tools::pictures::RgbaImage& img, int x, int y) {
  const unsigned char* p = img.At(x, y);
  for (int d = 0; d < 10; ++d) {
    const std::uint32_t rgb = tablespin_data::cellColour(171 + d);
    if (headless::NearRgb(p, rgb, 1)) return d;
  }
  return -1;
}

// The table (green, its middle), 1P (blue, near side, centre) and 2P (orange, somewhere in the far
// band); whether a ball shows on the table outside the net's band; the score shown.
void CheckShot(const std::string& path, const std::set<std::pair<int, int>>& scores, bool* ball, bool* scored) {
  const tools::pictures::RgbaImage img = tools::pictures::readRgbaPng(path);
  if (img.width != 480 || img.height != 272) {
    Fail("cannot read " + path);
    return;
  }
  if (!Green(img.At(240, 180))) Fail(path + ": no table at (240, 180)");
  if (!Blue(img.At(240, 262))) Fail(path + ": no 1P at (240, 262)");
  bool far = false;
  for (int y = 24; y < 70 && !far; ++y)
    for (int x = 100; x < 380 && !far; ++x) far = Orange(img.At(x, y));
  if (!far) Fail(path + ": no 2P in the far band");
  for (int y = 40; y < 250; ++y)
    for (int x = 100; x < 380; ++x)
      if ((y < 100 || y > 130) && White(img.At(x, y))) *ball = true;
  // The points' two digits, 14 x 24 each from 180 pixels into each name panel, read near their
  // corners.
  const int shown[2] = {Digit(img, 189, 13) * 10 + Digit(img, 203, 13), Digit(img, 437, 13) * 10 + Digit(img, 451, 13)};
  if (scores.count({shown[0], shown[1]}) != 0) *scored = true;
}

// How a panel's points read, seen in a screenshot: the digits' cells (their grounds) lie in the
// panel's right part, rows 12 to 35 at rest (a pulsing digit reaches beyond them); the ink of the
// digits in them and of the word just left of them.
struct PointsSeen {
  bool resting = false;
  headless::InkRuns digits;
  int wordInk = 0;  // ink pixels in the 32 columns left of the cells
};

bool Ink(const unsigned char* p) { return p[0] + p[1] + p[2] > 450; }

PointsSeen ReadPoints(const tools::pictures::RgbaImage& img, int panelX) {
  PointsSeen seen;
  int first = -1, last = -1, top = 272, bottom = -1;
  for (int x = panelX + 120; x < panelX + 216; ++x)
    for (int y = 4; y < 44; ++y)
      if (Digit(img, x, y) >= 0) {
        first = first < 0 ? x : first, last = x;
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  seen.resting = first >= 0 && top == 12 && bottom == 35;
  if (!seen.resting) return seen;
  seen.digits = headless::Runs(img, first, 12, last + 1, 36, Ink);
  seen.wordInk = headless::Count(img, first - 32, 12, first, 36, Ink);
  return seen;
}

// Each panel's points read as one number beside its word "得点": two digits one glyph pitch
// apart (headless::OneNumber), the word's ink just left of them. Every rally shot where the
// points rest is read.
void CheckPointsRead(const std::string& dir, const std::vector<std::string>& rallies) {
  int read = 0;
  std::string apart, word;  // the first panel whose digits stand apart, or whose word is missing
  for (const std::string& name : rallies) {
    const tools::pictures::RgbaImage img = tools::pictures::readRgbaPng(dir + "/" + name);
    if (img.width != 480) continue;
    for (int side = 0; side < 2; ++side) {
      const PointsSeen seen = ReadPoints(img, side == 0 ? 8 : 256);
      if (!seen.resting) continue;
      ++read;
      const std::string at = name + ", panel " + std::to_string(side + 1) + ": ";
      const std::size_t runs = seen.digits.runs.size();
      const int pitch = headless::Pitch(seen.digits), height = seen.digits.height;
      if (!headless::OneNumber(seen.digits) && apart.empty())
        apart = at + std::to_string(runs) + " digits of ink, centres " + std::to_string(pitch) + " pixels apart, " +
                std::to_string(height) + " high";
      if (seen.wordInk < 20 && word.empty()) word = at + std::to_string(seen.wordInk) + " ink pixels";
    }
  }
  check(read > 0, "the points read at rest in a rally shot");
  check(apart.empty(), "the points' two digits one glyph pitch apart in every rally shot " + apart);
  check(word.empty(), "the word left of the points in every rally shot " + word);
}

// A caption's cells as the play scene lays them out: 48 pixels high, 48 wide (a digit 24),
// centred across the screen, in rows at y 64, 116 and 168.
constexpr int kCaptionSize = 48, kRowY[3] = {64, 116, 168};
int CaptionWidth(int cell) { return cell >= 143 && cell <= 152 ? kCaptionSize / 2 : kCaptionSize; }

// Whether the caption's cells show with their fill (times the tint) and their words: ink that
// differs plainly from the fill inside each cell.
bool ShowsCaption(const tools::pictures::RgbaImage& img, std::initializer_list<int> cells, int row, float tint = 1) {
  int width = 0;
  for (int cell : cells) width += CaptionWidth(cell);
  int x = 240 - width / 2;
  for (int cell : cells) {
    const std::uint32_t fill = tablespin_data::cellColour(cell);
    const auto scaled = [&](int shift) { return std::uint32_t(float(fill >> shift & 0xFF) * tint) << shift; };
    if (!Near(img.At(x + 3, kRowY[row] + 3), scaled(16) | scaled(8) | scaled(0))) return false;
    int ink = 0;
    for (int y = kRowY[row] + 4; y < kRowY[row] + kCaptionSize - 4; ++y)
      for (int i = x + 4; i < x + CaptionWidth(cell) - 4; ++i) ink += Near(img.At(i, y), fill) ? 0 : 1;
    if (ink < 20) return false;
    x += CaptionWidth(cell);
  }
  return true;
}

// The title's first row sits half a row lower than most small games' (its frame from y 147);
// above it the background.
void CheckTitle(const std::string& path) {
  const tools::pictures::RgbaImage img = tools::pictures::readRgbaPng(path);
  if (img.width != 480) return Fail("cannot read " + path);
  check(Near(img.At(170, 150), tools::fwsheet::frameworkColour(50)), "title: the first row at y 147");
  check(Near(img.At(170, 140), tablespin_data::cellColour(16)), "title: the background above the first row");
  headless::checkTitleScreen(path, 147);
}

// The setup page's stretched frame and window pieces filter only their own colours: the wooden
// frame and the top list's window are flat along their edges.
void CheckSetupFrame(const std::string& path) {
  const headless::Image image = headless::ReadPng(path);
  if (image.width != 480) return Fail("cannot read " + path);
  const int streaks = fwprobe::setupFrameStreaks(image, tablespin_data::kWood,
                                                 tools::fwsheet::frameworkColour(36), 4);
  check(streaks == 0, "setup: the picture's frame and the top list's window flat along their edges: " +
                          std::to_string(streaks) + " pixels off");
}

tools::pictures::RgbaImage Shot(const std::string& path) {
  tools::pictures::RgbaImage img = tools::pictures::readRgbaPng(path);
  check(img.width == 480 && img.height == 272, "screenshot " + path);
  return img;
}

// The match opens with "第 1 ゲーム" over "5 ゲーム マッチ"; the pause menu shows "続ける" chosen
// and "やめる" greyed.
void CheckOpening(const std::string& dir) {
  const auto intro = Shot(dir + "/intro.png");
  if (intro.width == 0) return;
  check(ShowsCaption(intro, {182, 144, 181}, 0), "intro: the game caption 第 1 ゲーム");
  check(ShowsCaption(intro, {148, 181, 185}, 1), "intro: the match caption 5 ゲーム マッチ");
  const auto pause = Shot(dir + "/pause.png");
  if (pause.width == 0) return;
  check(ShowsCaption(pause, {160}, 0), "pause: 続ける in white");
  check(ShowsCaption(pause, {161}, 1, 0.5f), "pause: やめる in grey");
}

// The opening's shots in order: the serve roulette's panel (row 2) turns between 1P (cell 154)
// and the computer (156) and comes to rest on the first server, whose caption ("1P サーブ" or
// "COM サーブ") follows.
void CheckRoulette(const std::string& dir, int firstServer) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("opening-", 0) == 0) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  const int label[2] = {154, 156};
  bool seen[2] = {false, false}, serve = false;
  int last = -1;  // the side the roulette showed last
  for (const std::string& name : names) {
    const auto img = Shot(name);
    if (img.width == 0) continue;
    if (ShowsCaption(img, {label[firstServer], 153}, 2)) {
      serve = true;
      break;
    }
    for (int side : {0, 1})
      if (ShowsCaption(img, {label[side]}, 2)) seen[side] = true, last = side;
  }
  check(seen[0] && seen[1], "the roulette shows 1P and COM in turn");
  check(last == firstServer, "the roulette rests on the first server");
  check(serve, "the first server's caption follows the roulette");
}

// As the match opens, 2P's name panel slides in from the right: its label (the computer's, red)
// first shows right of its place, in a later shot at its place (x 262).
void CheckSlide(const std::string& dir) {
  std::vector<std::pair<int, std::string>> shots;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("slide-", 0) == 0) shots.push_back({std::atoi(name.c_str() + 6), e.path().string()});
  }
  std::sort(shots.begin(), shots.end());
  bool away = false, home = false;
  for (const auto& [frame, path] : shots) {
    const auto img = Shot(path);
    if (img.width == 0) continue;
    int left = -1;
    for (int x = 200; x < 480 && left < 0; ++x)
      if (Near(img.At(x, 20), tablespin_data::kRed2P)) left = x;
    if (left > 300 && !home) away = true;
    if (away && left >= 260 && left <= 264) home = true;
  }
  check(away && home, "2P's name panel slides in from the right");
}

// Among the shots of the match's end: the last game won by the computer ("第 3 ゲーム" over
// "COM 勝ち") and the result ("試合 終了" over "COM 勝ち").
void CheckEnd(const std::string& dir, const std::vector<std::string>& shots) {
  bool game = false, result = false;
  for (const std::string& name : shots) {
    const auto img = Shot(dir + "/" + name);
    if (img.width == 0 || !ShowsCaption(img, {170, 187}, 1)) continue;
    game = game || ShowsCaption(img, {182, 146, 181}, 0);
    result = result || ShowsCaption(img, {162, 163}, 0);
  }
  check(game, "the last game's caption 第 3 ゲーム and COM 勝ち");
  check(result, "the result caption 試合 終了 and COM 勝ち");
}

// The Memory Stick notice of the start-up load, seen between the system dialogs: the box
// {20, 100, 440, 72} in blue at alpha 0.7 over the black screen, its caption's ink from x 36 in the
// line at y 106 and the keep-it-in line at y 150, nothing left of x 36 or between the lines.
bool ShowsNotice(const tools::pictures::RgbaImage& img) {
  constexpr std::uint32_t kBox = 0x0000B3, kBlack = 0x000000;
  for (const auto& [x, y] : {std::pair{21, 101}, {458, 101}, {21, 170}, {458, 170}, {30, 130}})
    if (!Near(img.At(x, y), kBox)) return false;
  for (const auto& [x, y] : {std::pair{18, 101}, {461, 101}, {21, 98}, {458, 173}})
    if (!Near(img.At(x, y), kBlack)) return false;
  const auto ink = [&img](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += White(img.At(x, y)) ? 1 : 0;
    return n;
  };
  return ink(36, 440, 106, 122) > 40 && ink(36, 440, 150, 166) > 40 && ink(22, 35, 101, 171) == 0 &&
         ink(36, 440, 124, 148) == 0;
}

void CheckNotice(const std::string& dir, const std::vector<std::string>& shots) {
  bool seen = false;
  for (const std::string& name : shots) {
    const auto img = Shot(dir + "/" + name);
    seen = seen || (img.width == 480 && ShowsNotice(img));
  }
  check(seen, "the Memory Stick notice of the start-up load");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tablespin_check DIR RALLY-SHOT... -- END-SHOT... -- NOTICE-SHOT...\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<std::string> parts[3];  // the rally shots, the end shots, the notice shots
  for (int i = 2, part = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--" && part < 2) ++part;
    else parts[part].push_back(argv[i]);
  }
  const std::vector<std::string>&rallies = parts[0], &ends = parts[1];
  std::ifstream log(dir + "/log.txt");
  const TsLoggedMatch match = tsReadLoggedMatch(log);
  const std::vector<TsLoggedPoint>& points = match.points;
  const TsReplay replay = tsReplayPoints(points);
  for (const std::string& fault : replay.faults) Fail(fault);
  const int won1 = replay.games[0], won2 = replay.games[1];
  std::printf("%zu points, games %d-%d, %s\n", points.size(), won1, won2, match.result.c_str());
  check(won2 == 3 && won1 <= 2, "the computer won the five-game match");
  check(match.result == "2P勝ち", "2P勝ち at the end");
  CheckSave(dir + "/ms/PSP/SAVEDATA/QRTZ40029-10/DATA.BIN");
  CheckTitle(dir + "/title.png");
  CheckSetupFrame(dir + "/setup.png");
  CheckOpening(dir);
  if (!points.empty()) CheckRoulette(dir, points[0].server);
  CheckSlide(dir);
  CheckEnd(dir, ends);
  CheckNotice(dir, parts[2]);
  WriteContactSheet(dir, rallies, ends, parts[2]);
  std::set<std::pair<int, int>> scores = {{0, 0}};
  for (const TsLoggedPoint& p : points) scores.insert({p.points[0], p.points[1]});
  bool ball = false, scored = false;
  for (const std::string& name : rallies) CheckShot(dir + "/" + name, scores, &ball, &scored);
  check(ball, "a rally screenshot shows the ball");
  check(scored, "a rally screenshot shows a score of the log");
  CheckPointsRead(dir, rallies);
  return headless::checkStatus();
}
