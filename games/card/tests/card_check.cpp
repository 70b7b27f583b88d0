// Checks a headless run of the card module: it deals the logged rows over again, plays every
// turn by the rules (player 1's lowest slot when no button is pressed, the logged slot otherwise),
// and compares the cards, judgements, points, winner and counters with the battle's log; then
// the order of the hand-over lines and the screenshots at named pixels.
//   card_check DIR FORM NAME:VCOUNT...   (DIR holds log.txt and NAME.png for each screenshot)
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/headless_run.h"
#include "tools/headless/run_check.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::check;

constexpr int kTitleRowY = 135;  // the title menu's first row

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int i = from < 0 ? 0 : from; i < int(lines.size()); ++i)
    if (lines[std::size_t(i)].find(text) != std::string::npos) return i;
  return -1;
}

int Vcount(const std::string& line) {
  int v = -1;
  std::sscanf(line.c_str(), "vcount=%d", &v);
  return v;
}

struct Turn {
  int vcount, number, slot[2], card[2], kind[2], stars[2], result, points[2];
};

struct Match {
  std::vector<int> rows[2];
  std::vector<Turn> turns;
  std::vector<int> inputs;  // vcount of each input phase's entry
  int limit = 0;
  int winner = -1, points[2] = {0, 0}, won[2] = {0, 0}, drawn = 0;
  int counters[3] = {-1, -1, -1};
};

Match Read(const std::vector<std::string>& lines) {
  Match m;
  for (const std::string& line : lines) {
    const std::size_t deck = line.find("card: deck ");
    if (deck != std::string::npos) {
      const int p = line[deck + 11] - '1';
      const char* s = line.c_str() + deck + 13;
      for (int c, n; std::sscanf(s, "%d%n", &c, &n) == 1; s += n) m.rows[p].push_back(c);
    }
    Turn t{};
    t.vcount = Vcount(line);
    if (std::sscanf(line.c_str(), "vcount=%*d card: turn %d slots %d %d cards %d %d kinds %d %d stars %d %d result %d points %d %d",
                    &t.number, &t.slot[0], &t.slot[1], &t.card[0], &t.card[1], &t.kind[0], &t.kind[1], &t.stars[0],
                    &t.stars[1], &t.result, &t.points[0], &t.points[1]) == 12)
      m.turns.push_back(t);
    if (line.find("card: input turn") != std::string::npos) m.inputs.push_back(Vcount(line));
    std::sscanf(line.c_str(), "vcount=%*d card: rules levels %*d limit %d", &m.limit);
    std::sscanf(line.c_str(), "vcount=%*d card: result winner %d points %d %d turns %d %d drawn %d", &m.winner, &m.points[0],
                &m.points[1], &m.won[0], &m.won[1], &m.drawn);
    std::sscanf(line.c_str(), "vcount=%*d card: counters wins %d losses %d draws %d", &m.counters[0], &m.counters[1],
                &m.counters[2]);
  }
  return m;
}

// Both players' hands (-1 for an empty slot) as they lie at a vertical blank.
struct Hands {
  int vcount;
  int slot[2][3];
};

// The rules over again: the first deal serves player 1's slots 2, 1, 0 and player 2's 0, 1, 2
// from the top of the decks, each later deal refills the emptied slot from the top; rock beats
// scissors, scissors paper, paper rock; the winner scores the product of the stars. Each of
// `shown` (in the order of their vertical blanks) receives the hands as they lie at its vertical
// blank, after the turns before it.
void Replay(const Match& m, bool lowest, std::vector<Hands>* shown = nullptr) {
  const int n = int(m.rows[0].size());
  check(n == 12 || n == 9, "a row of 12 or 9 cards");
  check(int(m.turns.size()) == n, std::to_string(m.turns.size()) + " turns for " + std::to_string(n) + " cards");
  int hand[2][3], top = n;
  for (int t = 0; t < 3; ++t) {
    hand[0][2 - t] = m.rows[0][std::size_t(top - 1 - t)];
    hand[1][t] = m.rows[1][std::size_t(top - 1 - t)];
  }
  top -= 3;
  int points[2] = {0, 0}, won[2] = {0, 0}, drawn = 0;
  std::size_t taken = 0;
  const auto take = [&](int before) {
    for (; shown && taken < shown->size() && (*shown)[taken].vcount < before; ++taken)
      for (int p = 0; p < 2; ++p) std::copy(hand[p], hand[p] + 3, (*shown)[taken].slot[p]);
  };
  for (const Turn& t : m.turns) {
    take(t.vcount);
    const std::string at = "turn " + std::to_string(t.number) + ": ";
    if (lowest) {
      int s = 0;
      while (s < 2 && hand[0][s] == -1) ++s;
      check(t.slot[0] == s, at + "player 1 plays its lowest slot " + std::to_string(s));
    }
    for (int p = 0; p < 2; ++p) {
      check(hand[p][t.slot[p]] == t.card[p], at + "player " + std::to_string(p + 1) + "'s card as dealt");
      const int index = t.card[p] % 12;
      check(t.kind[p] == index % 3 && t.stars[p] == index / 3, at + "kind and stars of the card");
    }
    const int result = t.kind[0] == t.kind[1] ? 0 : (t.kind[0] + 1) % 3 == t.kind[1] ? 1 : 2;
    check(t.result == result, at + "judged " + std::to_string(result));
    if (result != 0) points[result - 1] += t.stars[0] * t.stars[1], ++won[result - 1];
    else ++drawn;
    check(t.points[0] == points[0] && t.points[1] == points[1], at + "points");
    for (int p = 0; p < 2; ++p) {
      hand[p][t.slot[p]] = top > 0 ? m.rows[p][std::size_t(top - 1)] : -1;
    }
    if (top > 0) --top;
  }
  take(INT_MAX);
  const int winner = points[0] != points[1] ? (points[0] > points[1] ? 1 : 2) : won[0] != won[1] ? (won[0] > won[1] ? 1 : 2) : 0;
  check(m.winner == winner, "the match winner " + std::to_string(winner));
  check(m.points[0] == points[0] && m.points[1] == points[1] && m.won[0] == won[0] && m.won[1] == won[1] && m.drawn == drawn,
        "the result line's totals");
  // The module starts with all counters 0 and plays one match.
  const int expected[3] = {winner == 1, winner == 2, winner == 0};
  for (int i = 0; i < 3; ++i) check(m.counters[i] == expected[i], "counter " + std::to_string(i));
}

void InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& order) {
  int at = 0;
  for (const std::string& text : order) {
    const int found = Find(lines, text, at);
    check(found >= 0, "in its place in the log: " + text);
    if (found >= 0) at = found;
  }
}

unsigned Pixel(const std::string& path, int x, int y, bool* ok) {
  tools::pictures::PngPicture picture;
  *ok = tools::pictures::readPng(path, &picture);
  if (!*ok) return 0;
  const std::uint32_t p = picture.At(x, y);
  return (p & 0xFF) << 16 | (p >> 8 & 0xFF) << 8 | (p >> 16 & 0xFF);
}

// The pixel at (x, y) of the screenshot is near the colour 0xRRGGBB.
void Probe(const std::string& dir, const std::string& shot, int x, int y, unsigned rgb, const std::string& what) {
  bool ok = false;
  const unsigned got = Pixel(dir + "/" + shot + ".png", x, y, &ok);
  check(ok, "screenshot " + shot);
  if (!ok) return;
  const int d = std::abs(int(got >> 16) - int(rgb >> 16)) + std::abs(int(got >> 8 & 0xFF) - int(rgb >> 8 & 0xFF)) +
                std::abs(int(got & 0xFF) - int(rgb & 0xFF));
  char text[64];
  std::snprintf(text, sizeof text, " at (%d, %d) is %06X, not %06X", x, y, got, rgb);
  check(d < 60, what + text);
}

// The points after the last turn before `vcount`, once its count-up is over (an input phase
// entered since); false when the shot falls elsewhere.
bool SettledPoints(const Match& m, int vcount, int points[2]) {
  points[0] = points[1] = 0;
  int last = -1;
  for (const Turn& t : m.turns)
    if (t.vcount < vcount) points[0] = t.points[0], points[1] = t.points[1], last = t.vcount;
  for (int input : m.inputs)
    if (input > last && input < vcount) return true;
  return false;
}

// The placeholder parts sheet's colours (data/card_disc.cpp).
unsigned TimerDigitColour(int d) { return 0x203060 + unsigned(d) * 0x100C00; }
unsigned PointsDigitColour(int d) { return 0x602030 + unsigned(d) * 0x0C1000; }
constexpr unsigned kBar1 = 0xE02020, kBar2 = 0x2040E0, kPlate1 = 0xE02020, kWin = 0xF0C020, kLose = 0x8020A0,
                   kDraw = 0x808080;

void ProbeTimer(const std::string& dir, const Match& m, int vcount) {
  check(!m.inputs.empty() && vcount > m.inputs[0] && vcount < m.inputs[0] + 56,
        "the timer shot falls in the first 30 frames of the first input");
  Probe(dir, "timer", 98, 151, TimerDigitColour(5), "player 1's timer digit 5");
  Probe(dir, "timer", 338, 85, TimerDigitColour(5), "player 2's timer digit 5");
}

bool White(const unsigned char* p) { return p[0] + p[1] + p[2] > 600; }
bool Pale(const unsigned char* p) { return p[0] + p[1] + p[2] > 450; }

// The battle's numbers read with their words, against the computer (player 2 upright at the top
// right): each timer digit with its unit "秒" in the glyph's right part, each points plate with
// the word "得点" printed on the table beside it (under player 1's, over player 2's), and the
// plate's two digits one glyph pitch apart.
void ProbeNumberWords(const std::string& dir) {
  const headless::Image shot = headless::ReadPng(dir + "/timer.png");
  check(shot.width == 480, "screenshot timer");
  if (shot.width != 480) return;
  struct Side {
    int timerX, timerY, plateX, plateY, wordY;
  };
  constexpr Side kSides[2] = {{96, 149, 96, 192, 217}, {336, 83, 336, 56, 37}};
  for (int p = 0; p < 2; ++p) {
    const Side& s = kSides[p];
    const std::string who = "player " + std::to_string(p + 1) + "'s ";
    const int unit = headless::Count(shot, s.timerX + 29, s.timerY + 18, s.timerX + 46, s.timerY + 37, White);
    check(unit >= 15, who + "timer with its unit: " + std::to_string(unit) + " ink pixels");
    const int word = headless::Count(shot, s.plateX, s.wordY, s.plateX + 48, s.wordY + 18, Pale);
    check(word >= 20, who + "points with the word beside them: " + std::to_string(word) + " ink pixels");
    const headless::InkRuns digits = headless::Runs(shot, s.plateX + 8, s.plateY + 3, s.plateX + 40, s.plateY + 21, White);
    check(headless::OneNumber(digits), who + "points, " + std::to_string(digits.runs.size()) + " digits " +
                                           std::to_string(headless::Pitch(digits)) + " pixels apart, " +
                                           std::to_string(digits.height) + " high");
  }
}

void ProbeGauge(const std::string& dir, const Match& m, int vcount) {
  int points[2];
  check(SettledPoints(m, vcount, points), "the gauge shot falls in an input phase");
  float g = float(points[0] - points[1]) * 8.6f;
  g = g < -86 ? -86 : g > 86 ? 86 : g;
  const int split = int(240 + g);
  check(points[0] != points[1], "the gauge shot shows a lead");
  // The bars are a few texels stretched: their ends blend with the sheet around them.
  Probe(dir, "gauge", split - 20, 135, kBar1, "player 1's bar 20 left of " + std::to_string(split));
  Probe(dir, "gauge", split + 20, 135, kBar2, "player 2's bar 20 right of " + std::to_string(split));
}

// The hands on the table, slot 0 on the left, player 2's along the top edge upright against the
// computer: each card shows its kind's ground, its hand and one star per star in the band along
// its foot. The hands tell apart by two strips of
// the picture: fingers reach its top for the scissors and the paper but not the fist, and only
// the open hand's thumb reaches its left edge.
constexpr unsigned kKindGround[3] = {0xD04030, 0xE0C020, 0x3060D0};
constexpr unsigned kStarColour = 0xFFE040, kSkin = 0xF8C898;
constexpr int kCardTop[2] = {191, 12}, kCardWidth = 50, kCardHeight = 71, kStarBand = 53;

headless::RgbColour Channels(std::uint32_t abgr) { return {int(abgr & 0xFF), int(abgr >> 8 & 0xFF), int(abgr >> 16 & 0xFF)}; }

// The band of stars along a card's foot as the player sees it: the stars, counted as the runs of
// columns that hold star pixels, and how plainly they stand out from what they are printed on,
// the contrast ratio of their mean colour against the commonest colour of the rest of the band
// (0 when it shows no star).
struct StarBand {
  int stars = 0;
  double contrast = 0;
};

StarBand ReadStars(const tools::pictures::PngPicture& shot, int left, int top) {
  std::map<std::uint32_t, int> ground;
  long sum[3] = {0, 0, 0}, pixels = 0;
  StarBand band;
  bool previous = false;
  for (int x = left; x < left + kCardWidth; ++x) {
    bool column = false;
    for (int y = top; y < top + 18; ++y) {
      const headless::RgbColour c = Channels(shot.At(x, y));
      if (headless::colourPixels(shot, x, y, 1, 1, kStarColour) == 1) {
        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, ++pixels, column = true;
        continue;
      }
      ++ground[std::uint32_t(c.r >> 3 << 16 | c.g >> 3 << 8 | c.b >> 3)];
    }
    band.stars += column && !previous ? 1 : 0;
    previous = column;
  }
  if (pixels == 0) return band;
  const std::uint32_t commonest = std::max_element(ground.begin(), ground.end(), [](const auto& a, const auto& b) {
                                    return a.second < b.second;
                                  })->first;
  const headless::RgbColour around = {int(commonest >> 16) << 3 | 4, int(commonest >> 8 & 0xFF) << 3 | 4,
                                      int(commonest & 0xFF) << 3 | 4};
  band.contrast = headless::ContrastRatio({int(sum[0] / pixels), int(sum[1] / pixels), int(sum[2] / pixels)}, around);
  return band;
}

// `starred` collects the kinds whose stars were seen, so the caller can tell every kind's were.
void ProbeHandFaces(const std::string& shot, const Hands& hands, bool starred[3]) {
  tools::pictures::PngPicture picture;
  check(tools::pictures::readPng(shot, &picture), "screenshot " + shot);
  if (picture.width == 0) return;
  for (int p = 0; p < 2; ++p)
    for (int s = 0; s < 3; ++s) {
      if (hands.slot[p][s] < 0) continue;
      const int index = hands.slot[p][s] % 12, kind = index % 3, stars = index / 3, left = 155 + 60 * s, top = kCardTop[p];
      const std::string card = shot + ": player " + std::to_string(p + 1) + "'s slot " + std::to_string(s) + " (kind " +
                               std::to_string(kind) + ", " + std::to_string(stars) + " stars): ";
      const int ground = headless::colourPixels(picture, left, top, kCardWidth, kCardHeight, kKindGround[kind]);
      check(ground >= 800, card + std::to_string(ground) + " pixels of its kind's ground");
      const StarBand band = ReadStars(picture, left, top + kStarBand);
      check(band.stars == stars, card + std::to_string(band.stars) + " stars seen");
      if (stars > 0) {
        char ratio[48];
        std::snprintf(ratio, sizeof ratio, "stars stand out %.2f : 1", band.contrast);
        check(band.contrast >= 3, card + ratio);
        starred[kind] = true;
      }
      const int fingers = headless::colourPixels(picture, left, top + 14, kCardWidth, 6, kSkin);
      const int thumb = headless::colourPixels(picture, left + 4, top + 30, 6, 9, kSkin);
      check((fingers >= 15) == (kind != 0) && (thumb >= 7) == (kind == 2),
            card + "its hand, " + std::to_string(fingers) + " pixels of fingers up, " + std::to_string(thumb) + " of a thumb out");
    }
}

void ProbeResult(const std::string& dir, const Match& m) {
  if (m.winner == 0) {
    Probe(dir, "result", 150, 109, kDraw, "the draw picture");
    return;
  }
  Probe(dir, "result", 138, 122, kPlate1, "player 1's plate");
  Probe(dir, "result", 226, 122, m.winner == 1 ? kWin : kLose, "the win or lose label");
}

// Two players: player 2's points turned by 180 degrees, units on the left, tens on the right.
void ProbeDigits(const std::string& dir, const Match& m, int vcount) {
  int points[2];
  check(SettledPoints(m, vcount, points), "the digits shot falls in an input phase");
  check(points[1] / 10 != points[1] % 10, "player 2's digits differ");
  Probe(dir, "digits", 345, 64, PointsDigitColour(points[1] % 10), "player 2's units, turned");
  Probe(dir, "digits", 374, 61, PointsDigitColour(points[1] / 10), "player 2's tens, turned");
}

// The count rows of the setup pages' data panel (wins, losses, draws), the right-hand column:
// their tops and the box of the value's digits, centred at x 429 (screen pixels).
constexpr int kCountRowY[3] = {60, 80, 100};
constexpr int kCountX = 403, kCountWidth = 52, kCountTop = 3, kCountHeight = 16;

bool SameBox(const tools::pictures::PngPicture& a, const tools::pictures::PngPicture& b, int x, int y, int w, int h) {
  for (int v = y; v < y + h; ++v)
    for (int u = x; u < x + w; ++u)
      if (a.At(u, v) != b.At(u, v)) return false;
  return true;
}

// The panel before the match shows every count 0; back on the setup screens after it, exactly
// the rows of the counters the match moved show other digits; after the deletion every row shows
// 0 again.
void CheckPanelCounts(const std::string& dir, const Match& m) {
  tools::pictures::PngPicture before, after, deleted;
  check(tools::pictures::readPng(dir + "/setup.png", &before) && tools::pictures::readPng(dir + "/after.png", &after) &&
            tools::pictures::readPng(dir + "/deleted.png", &deleted),
        "the setup screenshots before and after the match and after the deletion");
  if (before.width == 0 || after.width == 0 || deleted.width == 0) return;
  for (int i = 0; i < 3; ++i) {
    const bool same = SameBox(before, after, kCountX, kCountRowY[i] + kCountTop, kCountWidth, kCountHeight);
    check(same == (m.counters[i] == 0), "the panel's count row " + std::to_string(i) + " after the match shows " +
                                           std::to_string(m.counters[i]));
    check(SameBox(before, deleted, kCountX, kCountRowY[i] + kCountTop, kCountWidth, kCountHeight),
          "the panel's count row " + std::to_string(i) + " shows 0 after the deletion");
  }
}

// The setup pages' picture inside its frame (56 x 48 at (11, 53)) is the game: a card with the red
// rock and one with the blue scissors.
void CheckSetupPicture(const std::string& path) {
  tools::pictures::PngPicture shot;
  if (!tools::pictures::readPng(path, &shot)) return;  // reported with the panel's checks
  const int rock = headless::colourPixels(shot, 11, 53, 56, 48, 0xD83030);
  const int scissors = headless::colourPixels(shot, 11, 53, 56, 48, 0x3060D0);
  check(rock >= 40 && scissors >= 20, "setup: the picture shows the rock (" + std::to_string(rock) + " red pixels) and the scissors (" +
                                          std::to_string(scissors) + ")");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: card_check DIR FORM NAME:VCOUNT...\n");
    return 2;
  }
  const std::string dir = argv[1], form = argv[2];
  // Only failures are printed: the replay checks every turn.
  headless::checkQuietly(true);
  std::map<std::string, int> shots;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    shots[a.substr(0, a.find(':'))] = std::atoi(a.c_str() + a.find(':') + 1);
  }
  const std::vector<std::string> lines = Lines(dir + "/log.txt");
  const Match m = Read(lines);
  const std::string handOver = "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"";
  if (form == "Computer") {
    check(m.limit == 150, "five seconds a turn");
    std::vector<Hands> shown = {{shots["timer"], {}}, {shots["gauge"], {}}};
    Replay(m, true, &shown);
    InOrder(lines, {"===== rule = 0 =====", "card: battle starts", "card: result winner", "card: battle ends",
                    "enterSetupScene: card pages", "card: save data deleted", "===== pspmgmenu end =====", handOver});
    // The title menu from the sheet the card game shares with the ninja game: no cell number or
    // name where a plain shape belongs.
    headless::checkTitleScreen(dir + "/title.png", kTitleRowY, 96);
    headless::checkTitleBoxMiddles(dir + "/title.png", kTitleRowY);
    ProbeTimer(dir, m, shots["timer"]);
    ProbeNumberWords(dir);
    ProbeGauge(dir, m, shots["gauge"]);
    bool starred[3] = {false, false, false};
    ProbeHandFaces(dir + "/timer.png", shown[0], starred);
    ProbeHandFaces(dir + "/gauge.png", shown[1], starred);
    check(starred[0] && starred[1] && starred[2], "the hands shown hold starred cards of every kind");
    ProbeResult(dir, m);
    CheckPanelCounts(dir, m);
    CheckSetupPicture(dir + "/setup.png");
  } else if (form == "TwoPlayers") {
    check(m.limit == -1, "no time limit");
    Replay(m, false);
    InOrder(lines, {"===== rule = 25 =====", "card: battle starts", "card: input turn 9 timer 0", "card: result winner",
                    "card: battle ends", "enterSetupScene: card pages"});
    ProbeDigits(dir, m, shots["digits"]);
  } else if (form == "PauseQuit") {
    check(m.turns.empty() && m.winner == -1, "no turn and no result after the quit");
    const int quit = Find(lines, "card: quit from the pause"), ends = Find(lines, "card: battle ends", quit);
    check(quit >= 0 && ends >= 0, "the quit and the end of the battle logged");
    if (quit >= 0 && ends >= 0) {
      const int frames = (Vcount(lines[std::size_t(ends)]) - Vcount(lines[std::size_t(quit)])) / 2;
      check(frames >= 31 && frames <= 33, "the battle ends after the 31-frame fade, " + std::to_string(frames));
      check(lines[std::size_t(ends)].find("counters wins 0 losses 0 draws 0") != std::string::npos, "counters unchanged");
    }
    InOrder(lines, {"card: quit from the pause", "card: battle ends", "enterSetupScene: card pages"});
    Probe(dir, "pause", 202, 162, 0xE06040, "the quit item under the cursor");
    Probe(dir, "pause", 202, 130, 0x1A405A, "the continue item dimmed");
  }
  tools::contact_sheet::WriteModuleSheet("card-" + form, dir);
  return headless::checkStatus();
}
