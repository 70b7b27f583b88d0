// Checks a headless single match of the table-tennis module: replays its points, games and
// servers by the rules of the game from the log's point lines and miss traces, checks the result
// and the save data, and probes the rally screenshots for the table, the players, the ball and a
// score that the log reached.
//   tablespin_check DIR SHOT...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/png_reader.h"

namespace {

int gFailures = 0;

void Fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  ++gFailures;
}

// One point as the log tells it: the score after it, the games before it, its server and the
// side the miss trace blamed (-1 when there was none: a toss that fell).
struct Point {
  int points[2], games[2], server, blamed;
};

std::vector<Point> ReadPoints(const std::string& path, std::string* result) {
  std::ifstream in(path);
  std::vector<Point> out;
  std::string line;
  int blamed = -1;
  while (std::getline(in, line)) {
    Point p{};
    int server = 0;
    if (std::sscanf(line.c_str(), "score %d-%d games %d-%d server %dP", &p.points[0], &p.points[1], &p.games[0],
                    &p.games[1], &server) == 5) {
      p.server = server - 1;
      p.blamed = blamed;
      out.push_back(p);
      blamed = -1;
    } else if (line.size() > 2 && (line.rfind("1P", 0) == 0 || line.rfind("2P", 0) == 0)) {
      const std::string what = line.substr(2);
      if (what == "勝ち") *result = line;
      else if (what == "空振り" || what == "アウト" || what == "ネット") blamed = line[0] - '1';
    }
  }
  return out;
}

bool GameWon(int s, int o) { return s > 12 || (s == 12 && o < 11) || (s == 11 && o < 10); }

// The replay: each point adds one to a side; the server passes every two points and every point
// from 10-10 on, and each game after the first opens with the player who did not serve first.
// Returns the games won by each side.
std::pair<int, int> Replay(const std::vector<Point>& points) {
  int score[2] = {0, 0}, games[2] = {0, 0};
  if (points.empty()) {
    Fail("no point in the log");
    return {0, 0};
  }
  const int first = points[0].server;
  int server = first, deuce = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    const std::string at = "point " + std::to_string(i + 1);
    if (p.games[0] != games[0] || p.games[1] != games[1]) Fail(at + ": games differ from the replay");
    if (p.server != server) Fail(at + ": served by the wrong player");
    const int scorer = p.points[0] == score[0] + 1 ? 0 : 1;
    if (p.points[scorer] != score[scorer] + 1 || p.points[1 - scorer] != score[1 - scorer]) Fail(at + ": not one point");
    score[scorer] += 1;
    // The player a trace blames lost the point; without a trace the server's toss fell.
    const int loser = p.blamed >= 0 ? p.blamed : p.server;
    if (loser != 1 - scorer) Fail(at + ": the point went to the side that missed");
    if (GameWon(score[scorer], score[1 - scorer])) {
      games[scorer] += 1;
      score[0] = score[1] = 0;
      deuce = 0;
      server = 1 - first;
      continue;
    }
    if (score[0] == 10 && score[1] == 10) deuce = 1;
    if (deuce || (score[0] + score[1]) % 2 == 0) server = 1 - server;
  }
  return {games[0], games[1]};
}

void CheckSave(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const unsigned char expect[24] = {1, 0, 0, 0, 1, 0, 0, 0};
  if (bytes.size() != 24 || !std::equal(bytes.begin(), bytes.end(), expect)) Fail("DATA.BIN is not 1, 1, 0, 0, 0, 0");
}

bool Near(const unsigned char* px, std::uint32_t rgb) {
  const int c[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(px[i]) - c[i]) > 40) return false;
  return true;
}
bool Green(const unsigned char* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40; }
bool Blue(const unsigned char* p) { return p[2] > p[0] + 80 && p[2] > p[1] + 40; }
bool Orange(const unsigned char* p) { return p[0] > 150 && p[1] > 70 && p[2] < 90; }
bool White(const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }

// The digit shown by a score cell: the digit cell (171 + d) whose colour it has, or -1.
int Digit(const tools::pictures::RgbaImage& img, int x, int y) {
  for (int d = 0; d < 10; ++d)
    if (Near(img.At(x, y), tools::fwsheet::cellColour(171 + d))) return d;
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
  const int shown[2] = {Digit(img, 202, 10) * 10 + Digit(img, 218, 10), Digit(img, 250, 10) * 10 + Digit(img, 266, 10)};
  if (scores.count({shown[0], shown[1]}) != 0) *scored = true;
}

// The title's first row sits half a row lower than the other small games' (its frame from y 147);
// above it the background.
void CheckTitle(const std::string& path) {
  const tools::pictures::RgbaImage img = tools::pictures::readRgbaPng(path);
  if (img.width != 480) return Fail("cannot read " + path);
  if (!Near(img.At(170, 150), tools::fwsheet::cellColour(50))) Fail(path + ": no first title row at y 147");
  if (!Near(img.At(170, 140), tools::fwsheet::cellColour(16))) Fail(path + ": no background above the first row");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tablespin_check DIR SHOT...\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::string result;
  const std::vector<Point> points = ReadPoints(dir + "/log.txt", &result);
  const auto [won1, won2] = Replay(points);
  std::printf("%zu points, games %d-%d, %s\n", points.size(), won1, won2, result.c_str());
  if (won2 != 3 || won1 > 2) Fail("the computer did not win the five-game match");
  if (result != "2P勝ち") Fail("no 2P勝ち at the end");
  CheckSave(dir + "/ms/PSP/SAVEDATA/QRTZ40029-10/DATA.BIN");
  CheckTitle(dir + "/title.png");
  std::set<std::pair<int, int>> scores = {{0, 0}};
  for (const Point& p : points) scores.insert({p.points[0], p.points[1]});
  bool ball = false, scored = false;
  for (int i = 2; i < argc; ++i) CheckShot(dir + "/" + argv[i], scores, &ball, &scored);
  if (!ball) Fail("no screenshot shows the ball");
  if (!scored) Fail("no screenshot shows a score of the log");
  return gFailures == 0 ? 0 : 1;
}
