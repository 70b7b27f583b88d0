// Checks a scripted darts run from its host log, screenshots and sound:
//   darts_check RULE DIR PLAYSHOT
// DIR holds log.txt, title.png, setup.png, play.png, the game-over candidates over-FRAME.png and
// audio.wav; PLAYSHOT is the vertical blank of play.png, a turn of player 0 in the first round.
// The game must start with the settings chosen on the setup pages. Every booked dart is recomputed from its logged hit with this checker's own board
// (sector order and ring radii, not the game's band tables); the game's end must follow the
// rule; the screenshots are probed at named pixels against the sheet's placeholder colours and
// the log; the sound must be heard at the first hit. The exit status is 1 on a failure.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "games/darts/darts_sheet.h"
#include "games/framework/tests/setup_probe.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/headless/run_check.h"
#include "tools/headless/wav_peak.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::PeakAfter;

using headless::check;

// ---- The board as a dart player knows it ----------------------------------------------------------

constexpr int kClockwiseFromTop[20] = {20, 1, 18, 4, 13, 6, 10, 15, 2, 17, 3, 19, 7, 16, 8, 11, 14, 9, 12, 5};

struct Booking {
  int target, multiplier, points;
};

// Sectors are 18 degrees wide with 20 centred on straight up; rings at radii 2, 3, 12, 14, 20, 24.
Booking Board(double u, double v) {
  const double r = std::sqrt(u * u + v * v);
  if (r < 2) return {25, 0, 50};
  if (r < 3) return {25, 0, 25};
  double clockwise = 90.0 - std::atan2(v, u) * 180.0 / M_PI;  // degrees clockwise from the top
  clockwise = std::fmod(clockwise + 9.0 + 720.0, 360.0);
  const int sector = kClockwiseFromTop[int(clockwise / 18.0) % 20];
  if (r < 12) return {sector, 1, sector};
  if (r < 14) return {sector, 3, 3 * sector};
  if (r < 20) return {sector, 1, sector};
  if (r < 24) return {sector, 2, 2 * sector};
  return {sector, 0, 0};
}

struct Dart {
  int vcount, player, round, dart;
  double u, v;
  int target, multiplier, points, score, bust, lastMarks, noScore;
  int marks[7];
};

struct End {
  int gameOver = 0, vcount = 0, round = 0;
  int ranks[4] = {}, scores[4] = {};
};

bool ParseDart(const std::string& line, Dart* d) {
  return std::sscanf(line.c_str(),
                     "dart vcount=%d player=%d round=%d dart=%d hit=%lf,%lf target=%d multiplier=%d points=%d score=%d "
                     "bust=%d lastMarks=%d noScore=%d marks=%d,%d,%d,%d,%d,%d,%d",
                     &d->vcount, &d->player, &d->round, &d->dart, &d->u, &d->v, &d->target, &d->multiplier, &d->points,
                     &d->score, &d->bust, &d->lastMarks, &d->noScore, &d->marks[0], &d->marks[1], &d->marks[2],
                     &d->marks[3], &d->marks[4], &d->marks[5], &d->marks[6]) == 20;
}

bool ParseEnd(const std::string& line, End* e) {
  int rule;
  return std::sscanf(line.c_str(), "gameOver=%d vcount=%d rule=%d round=%d ranks=%d,%d,%d,%d scores=%d,%d,%d,%d",
                     &e->gameOver, &e->vcount, &rule, &e->round, &e->ranks[0], &e->ranks[1], &e->ranks[2],
                     &e->ranks[3], &e->scores[0], &e->scores[1], &e->scores[2], &e->scores[3]) == 12;
}

// The rules replayed on the logged hits, two players.
struct Replay {
  int rule;
  int score[2], turnStart[2];
  int marks[2][7] = {};
  int failuresBefore = headless::checkFailures();

  explicit Replay(int r) : rule(r) {
    for (int p = 0; p < 2; ++p) score[p] = turnStart[p] = rule == 1 ? 301 : 0;
  }

  static int Column(int target) { return target == 25 ? 6 : target >= 15 && target <= 20 ? 20 - target : -1; }

  void Book(const Dart& d) {
    const Booking b = Board(d.u, d.v);
    const int p = d.player;
    if (d.dart == 0) turnStart[p] = score[p];
    int points = b.points;
    bool bust = false;
    if (rule == 0) {
      score[p] += points;
    } else if (rule == 1) {
      if (score[p] < points) bust = true, score[p] = turnStart[p];
      else score[p] -= points;
    } else {
      points = 0;
      const int c = Column(b.target);
      const int added = b.target == 25 ? (b.points == 50 ? 2 : 1) : b.multiplier;
      if (c >= 0 && added > 0) {
        // Marks above three score the target's value each, unless every player has closed it.
        const int total = marks[p][c] + added;
        marks[p][c] = std::min(3, total);
        const bool allClosed = marks[0][c] >= 3 && marks[1][c] >= 3;
        if (total > 3 && !allClosed) points = b.target * (total - 3);
      }
      score[p] += points;
    }
    const std::string at = "dart at vcount " + std::to_string(d.vcount) + " ";
    if (b.target != d.target || b.multiplier != d.multiplier || points != d.points || score[p] != d.score ||
        int(bust) != d.bust) {
      check(false, at + "booked as target " + std::to_string(d.target) + " x" + std::to_string(d.multiplier) +
                       " for " + std::to_string(d.points) + ", expected " + std::to_string(b.target) + " x" +
                       std::to_string(b.multiplier) + " for " + std::to_string(points));
    }
    if (rule == 2)
      for (int c = 0; c < 7; ++c)
        if (marks[p][c] != d.marks[c]) check(false, at + "marks differ on column " + std::to_string(c));
  }
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---- Screenshots -------------------------------------------------------------------------------------

using Image = tools::pictures::RgbaImage;

bool Read(const std::string& path, Image* image) {
  *image = tools::pictures::readRgbaPng(path);
  return image->width > 0;
}

void Probe(const Image& image, const std::string& what, int x, int y, std::uint32_t rgb) {
  const unsigned char* p = image.At(x, y);
  char got[64];
  std::snprintf(got, sizeof got, " (%d, %d) want %06X got %02X%02X%02X", x, y, rgb, p[0], p[1], p[2]);
  check(headless::SumDistance(p, rgb) <= 30, what + got);
}

std::uint32_t Cell(int cell) { return tools::fwsheet::cellColour(cell); }
std::uint32_t MenuCell(int cell) { return darts::sheetMenuColour(cell); }
std::uint32_t Grey(std::uint32_t rgb) {  // an unselected entry, drawn at 0.7
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) out |= std::uint32_t(std::lround((rgb >> shift & 0xFF) * 0.7)) << shift;
  return out;
}

// The menu screens show shapes and words, never a cell's number: a box's middle beside its label is
// its plain colour (no name stretched into streaks), a strip cell's centre its colour, the setup
// frame lets the background through, and the start confirmation's dialog and choices sit where the
// setup screen puts them.
void ProbeMenus(const std::string& dir) {
  Image image;
  check(Read(dir + "/title.png", &image), "title screenshot read");
  if (!image.rgba.empty()) {
    Probe(image, "title: background cell 16", 4, 120, MenuCell(16));
    Probe(image, "title: the selected box beside its label", 205, 147, MenuCell(51));
    Probe(image, "title: an unselected box beside its label", 205, 195, Grey(MenuCell(51)));
    for (int i : {3, 7, 14}) Probe(image, "title: strip cell " + std::to_string(17 + i) + " at its centre", 32 * i + 16, 264, MenuCell(17 + i));
  }
  check(Read(dir + "/setup.png", &image), "setup screenshot read");
  if (!image.rgba.empty()) {
    Probe(image, "setup pages: the background through the frame", 300, 150, MenuCell(16));
    Probe(image, "setup pages: the frame's rim", 1, 150, MenuCell(34));
    Probe(image, "setup pages: summary panel joint cell 47", 247, 56, MenuCell(47));
    Probe(image, "setup pages: the board picture inside its small frame", 37, 77, 0xC81E1E);
    const int streaks = fwprobe::setupFrameStreaks(image, MenuCell(8), MenuCell(36));
    check(streaks == 0, "setup pages: the picture's frame and the top list's window flat along their edges: " +
                            std::to_string(streaks) + " pixels off");
  }
  check(Read(dir + "/confirm.png", &image), "start confirmation screenshot read");
  if (!image.rgba.empty()) {
    Probe(image, "start confirmation: the dialog band over the background", 20, 230, 0x0E1929);
    Probe(image, "start confirmation: the chosen box", 325, 226, MenuCell(50));
    Probe(image, "start confirmation: the other box", 393, 226, Grey(MenuCell(50)));
    Probe(image, "start confirmation: the left arrow", 309, 214, MenuCell(67));
  }
}

// The board as a player sees it: the inner bull's red blob gives the centre and the scale (world
// units of radius 2). Singles alternate black (20, 3) and cream (6, 11), their treble and double
// rings red and green; the sector numbers stand white on the black rim. The console is held with
// its right side up, so 20 (the top of the board for the player) is at the screen's right and 6 below.
constexpr std::uint32_t kBoardBlack = 0x1A1A1A, kBoardCream = 0xE8DCB4, kBoardRed = 0xB41C1C, kBoardGreen = 0x1E8A3C;

// White pixels in a square of side 7 units about the point `radius` units from the centre in a
// screen direction (dx, dy).
int NumberInk(const Image& image, double cx, double cy, double scale, int dx, int dy, double radius) {
  const int x0 = int(cx + dx * radius * scale), y0 = int(cy + dy * radius * scale), half = int(3.5 * scale);
  int ink = 0;
  for (int y = y0 - half; y <= y0 + half; ++y)
    for (int x = x0 - half; x <= x0 + half; ++x)
      if (x >= 0 && y >= 0 && x < image.width && y < image.height)
        ink += headless::SumDistance(image.At(x, y), 0xF4F4F4) <= 60;
  return ink;
}

void ProbeBoard(const Image& image) {
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (headless::SumDistance(image.At(x, y), 0xE02020) <= 40) sx += x, sy += y, ++n;
  check(n > 8, "play: the inner bull is on the screen (" + std::to_string(n) + " pixels)");
  if (n <= 8) return;
  const double cx = double(sx) / n, cy = double(sy) / n, scale = std::sqrt(double(n) / M_PI) / 2.0;
  const struct {
    const char* what;
    int dx, dy;
    double radius;
    std::uint32_t rgb;
  } rings[] = {
      {"single 20 (right)", 1, 0, 8, kBoardBlack},  {"single 3 (left)", -1, 0, 8, kBoardBlack},
      {"single 6 (below)", 0, 1, 8, kBoardCream},   {"single 11 (above)", 0, -1, 8, kBoardCream},
      {"treble 20", 1, 0, 13, kBoardRed},           {"treble 6", 0, 1, 13, kBoardGreen},
      {"double 3", -1, 0, 22, kBoardRed},           {"double 11", 0, -1, 22, kBoardGreen},
  };
  for (const auto& r : rings)
    Probe(image, std::string("play: ") + r.what, int(cx + r.dx * r.radius * scale), int(cy + r.dy * r.radius * scale), r.rgb);
  // The numbers: "20" has more strokes than "3", "6" more than "11", and none lies inside the rings.
  const int twenty = NumberInk(image, cx, cy, scale, 1, 0, 28.5), three = NumberInk(image, cx, cy, scale, -1, 0, 28.5);
  const int six = NumberInk(image, cx, cy, scale, 0, 1, 28.5), eleven = NumberInk(image, cx, cy, scale, 0, -1, 28.5);
  check(three > 4 && eleven > 4, "play: the numbers 3 and 11 on the rim (" + std::to_string(three) + ", " + std::to_string(eleven) + " pixels)");
  check(twenty > three * 3 / 2 && six > eleven, "play: 20 on the right, 6 below (" + std::to_string(twenty) + ", " + std::to_string(six) + " pixels)");
  check(NumberInk(image, cx, cy, scale, 1, 0, 17) == 0, "play: no number inside the rings");
}

// The count-up's goal panel reads as two lines: ink, a clear gap, ink again across its columns.
void ProbeCountUpGoal(const Image& image) {
  const std::uint32_t ground = Cell(102);
  std::string columns;
  for (int x = 297; x < 327; ++x) {
    int ink = 0;
    for (int y = 170; y < 254; ++y) ink += headless::SumDistance(image.At(x, y), ground) > 90;
    columns += ink > 2 ? '#' : '.';
  }
  const std::size_t first = columns.find('#'), gap = columns.find('.', first), second = columns.find('#', gap);
  check(first != std::string::npos && gap != std::string::npos && second != std::string::npos,
        "play: the count-up's goal panel holds two lines (" + columns + ")");
}

// Score digits of both players; a two-player win covers the winner's column with cell 150.
// The winner's digits show through the tint of the winner's mark.
std::uint32_t UnderWinnerTint(std::uint32_t digit) {
  const std::uint32_t tint = Cell(150);
  const int a = darts::kSheetMarkTintAlpha;
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0})
    out |= std::uint32_t(((digit >> shift & 0xFF) * (255 - a) + (tint >> shift & 0xFF) * a) / 255) << shift;
  return out;
}

void ProbeDigits(const Image& image, const std::string& what, const End& e) {
  for (int p = 0; p < 2; ++p) {
    const bool tinted = e.gameOver == 1 && e.ranks[p] == 0;
    const auto colour = [&](int digit) { return tinted ? UnderWinnerTint(Cell(103 + digit)) : Cell(103 + digit); };
    const int shown = e.scores[p] % 1000, x = 439 - 34 * p + 1;
    Probe(image, what + " player " + std::to_string(p) + " hundreds", x, 55, colour(shown / 100 % 10));
    Probe(image, what + " player " + std::to_string(p) + " tens", x, 66, colour(shown / 10 % 10));
    Probe(image, what + " player " + std::to_string(p) + " units", x, 77, colour(shown % 10));
  }
}

// Vertical blanks (two per frame at 30 frames per second) the result shows before a held direction
// may end it.
constexpr int kEndDisplayVblanks = 2 * 91;

void ProbeGameOver(const Image& image, const End& e) {
  ProbeDigits(image, "game over: score", e);
  Probe(image, "game over: banner", 225, 113, Cell(132));
  if (e.gameOver == 2) {
    Probe(image, "game over: draw", 177, 57, Cell(143));
    return;
  }
  const int winner = e.ranks[0] == 0 ? 0 : 1;
  Probe(image, "game over: winner cell", 177, 99, Cell(150));
  Probe(image, "game over: winner's label", 201, 153, Cell(137 + winner));
  Probe(image, "game over: winner's score column", (winner == 0 ? 439 : 405) + 1, 1, Cell(150));
}

// The rule's contact sheet: the title, the setup page and its start question, a turn in play and
// the game-over screen, without the candidates that only show play.
void WriteSheet(const std::string& dir, int rule, const std::string& over) {
  namespace fs = std::filesystem;
  const fs::path sheet = fs::path(dir) / "sheet";
  fs::remove_all(sheet);
  fs::create_directories(sheet);
  for (const char* shot : {"title", "setup", "confirm", "play"})
    fs::copy_file(fs::path(dir) / (std::string(shot) + ".png"), sheet / (std::string(shot) + ".png"));
  if (!over.empty()) fs::copy_file(over, sheet / "game-over.png");
  const char* const rules[3] = {"CountUp", "ZeroOne", "Cricket"};
  check(tools::contact_sheet::WriteModuleSheet(std::string("darts-") + rules[rule], sheet.string()), "the contact sheet");
}

// ---- Sound ---------------------------------------------------------------------------------------------

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: darts_check RULE DIR PLAYSHOT\n");
    return 2;
  }
  const int rule = std::atoi(argv[1]);
  const std::string dir = argv[2];
  const int playShot = std::atoi(argv[3]);
  Replay replay(rule);
  std::vector<Dart> darts;
  End end;
  bool ended = false;
  int games = 0, players = -1, startRule = -1, level = -1;
  for (const std::string& line : Lines(dir + "/log.txt")) {
    Dart d;
    games += std::sscanf(line.c_str(), "darts game players=%d rule=%d level=%d", &players, &startRule, &level) == 3;
    if (ParseDart(line, &d)) darts.push_back(d), replay.Book(d);
    if (ParseEnd(line, &end)) ended = true;
  }
  check(games == 1 && players == 1 && startRule == rule && level == 2,
        "one game against the computer at level 3 under the rule chosen on the setup pages");
  check(!darts.empty(), "darts were booked: " + std::to_string(darts.size()));
  check(ended, "the game ended");
  if (darts.empty() || !ended) return headless::checkStatus();
  check(headless::checkFailures() == 0, "every booking agrees with the replayed rules");
  if (rule != 0) {
    int onBoard = 0;
    for (const Dart& d : darts) onBoard += d.player == 0 && (d.multiplier != 0 || d.target == 25);
    check(onBoard == 0, "every dart of the human is off the board");
  }
  const Dart& last = darts.back();
  const int winner = end.ranks[0] == 0 ? 0 : 1;
  switch (rule) {
    case 0:
      check(end.scores[winner] >= 500 || end.round > 10, "count-up ends at 500 or after round 10");
      break;
    case 1:
      check(last.player == 1 && last.score == 0 && end.gameOver == 1 && end.ranks[1] == 0,
            "zero-one ends on the computer's dart that brings it to exactly 0");
      check(last.points <= 20 && last.multiplier == 1 && last.target == last.points,
            "the last dart is the finishing table's single of the points to go");
      break;
    default:
      check(end.gameOver == 1 && end.ranks[winner] == 0, "cricket has a winner");
      for (int c = 0; c < 7; ++c) check(replay.marks[winner][c] >= 3, "the winner holds target column " + std::to_string(c));
      check(end.scores[winner] > end.scores[1 - winner], "the winner leads strictly");
  }
  Image image;
  ProbeMenus(dir);
  check(Read(dir + "/play.png", &image), "play screenshot read");
  if (!image.rgba.empty()) {
    ProbeBoard(image);
    if (rule == 0) ProbeCountUpGoal(image);
    Probe(image, "play: score panel", 337, 230, Cell(101));
    // The scores as the log has them before the screenshot, and player 0's darts in hand.
    End atPlay;
    atPlay.scores[0] = atPlay.scores[1] = rule == 1 ? 301 : 0;
    for (const Dart& d : darts)
      if (d.vcount < playShot) atPlay.scores[d.player] = d.score;
    ProbeDigits(image, "play: score", atPlay);
    Probe(image, "play: first dart in hand of player 1", 64, 7, Cell(97));
    // Each dart in hand is pictured: its dark barrel across the middle of its cell.
    for (int i = 0; i < 3; ++i) Probe(image, "play: the barrel of dart in hand " + std::to_string(i + 1), 90, 18 + 24 * i, 0x282830);
  }
  // The first game-over candidate taken after the end was logged, while the result must still be
  // on the screen: before a direction press may end its display.
  std::string over;
  int overFrame = 1 << 30;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    int frame;
    if (std::sscanf(entry.path().filename().c_str(), "over-%d.png", &frame) == 1 && frame > end.vcount + 4 &&
        frame < overFrame)
      overFrame = frame, over = entry.path();
  }
  check(!over.empty() && overFrame < end.vcount + kEndDisplayVblanks,
        "a game-over screenshot within the end display (first candidate at vcount " + std::to_string(overFrame) +
            ", the game ended at " + std::to_string(end.vcount) + ")");
  if (!over.empty() && Read(over, &image)) ProbeGameOver(image, end);
  const int peak = PeakAfter(dir + "/audio.wav", darts.front().vcount);
  check(peak > 500, "the sound is heard at the first hit (peak " + std::to_string(peak) + ")");
  WriteSheet(dir, rule, over);
  return headless::checkStatus();
}
