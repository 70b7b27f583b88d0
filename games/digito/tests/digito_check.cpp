// The end-to-end runs' helper. "plan": reads the first run's dealt board from its log and writes
// the input script of the second run (a correct a-a= and a missed a-b=), printing a and b.
// "verify": checks the second run's log, screenshots and save data.
//   digito_check plan LOG START SCRIPT
//   digito_check verify DIR A R S SHOT (a-a= correct, r-s= missed)
//   digito_check verify-controls DIR (the two-screen controls view's shots)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "games/digito/hud/digito_sheet.h"
#include "games/digito/world/digito_layout.h"
#include "games/framework/tests/setup_probe.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/headless/run_check.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::check;
using headless::readText;

// ---- plan ---------------------------------------------------------------------------------------

struct Script {
  std::string text;
  int frame;  // vertical blanks
  void Press(const char* button) {
    text += std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
    frame += 8;
  }
  // The cursor from one board cell to another, a row or column a press.
  void Move(int from, int to) {
    for (int r = from / 9; r < to / 9; ++r) Press("down");
    for (int r = from / 9; r > to / 9; --r) Press("up");
    for (int c = from % 9; c < to % 9; ++c) Press("right");
    for (int c = from % 9; c > to % 9; --c) Press("left");
  }
  // first - second =, the cursor standing on `at`; it ends on `second`.
  void Subtract(int at, int first, int second) {
    Move(at, first);
    Press("circle");
    Press("right");  // the operator column's minus
    Press("circle");
    Move(first, second);
    Press("circle");
    Press("triangle");
  }
};

int Plan(const char* log, int start, const char* out) {
  std::smatch m;
  const std::string text = readText(log);
  if (!std::regex_search(text, m, std::regex("digito board number=1 ([0-9.]{36})"))) {
    std::fprintf(stderr, "no dealt board in %s\n", log);
    return 1;
  }
  const std::string board = m[1];
  int p = -1, q = -1;
  for (int i = 0; i < 36 && p < 0; ++i)
    for (int j = i + 1; j < 36; ++j)
      if (board[std::size_t(i)] == board[std::size_t(j)]) {
        p = i, q = j;
        break;
      }
  int r = -1, s = -1;
  for (int i = 0; i < 36 && s < 0; ++i) {
    if (i == p || i == q) continue;
    for (int j = 0; j < 36; ++j)
      if (j != p && j != q && j != i && board[std::size_t(j)] != board[std::size_t(i)]) {
        r = i, s = j;
        break;
      }
  }
  if (p < 0 || s < 0) return 1;
  Script script{"answer message yes\n", start};
  script.Subtract(0, p, q);
  script.frame += 200;  // the correct answer's mark, the vanishing panels and the bonus
  script.Subtract(q, r, s);
  std::ofstream(out) << script.text;
  std::printf("%c %c %c\n", board[std::size_t(p)], board[std::size_t(r)], board[std::size_t(s)]);
  return 0;
}

// Problem 1's four digits (cells 13, 21, 22, 23) joined with plus and minus into 0, the first such
// order and signs; the cursor starts on cell 13.
int PlanChallenge(const char* log, int start, const char* out) {
  std::smatch m;
  const std::string text = readText(log);
  if (!std::regex_search(text, m, std::regex("digito board number=1 ([0-9.]{36})"))) return 1;
  const std::string board = m[1];
  int cells[4] = {13, 21, 22, 23};
  std::sort(cells, cells + 4);
  do {
    for (int signs = 0; signs < 8; ++signs) {
      int total = board[std::size_t(cells[0])] - '0';
      for (int i = 1; i < 4; ++i) total += ((signs >> (i - 1)) & 1 ? -1 : 1) * (board[std::size_t(cells[i])] - '0');
      if (total != 0) continue;
      Script script{"answer message yes\n", start};
      int at = 13;
      for (int i = 0; i < 4; ++i) {
        script.Move(at, cells[i]);
        at = cells[i];
        script.Press("circle");
        if (i == 3) break;
        if ((signs >> i) & 1) script.Press("right");  // minus beside plus
        script.Press("circle");
      }
      script.Press("triangle");
      std::ofstream(out) << script.text;
      return 0;
    }
  } while (std::next_permutation(cells, cells + 4));
  return 1;
}

// ---- verify -------------------------------------------------------------------------------------

using Image = tools::pictures::RgbaImage;

bool Read(const std::string& path, Image* image) {
  *image = tools::pictures::readRgbaPng(path);
  return image->width > 0;
}

void Probe(const Image& image, const std::string& what, int x, int y, std::uint32_t rgb) {
  const unsigned char* p = image.At(x, y);
  const int d = std::abs(p[0] - int(rgb >> 16 & 0xFF)) + std::abs(p[1] - int(rgb >> 8 & 0xFF)) +
                std::abs(p[2] - int(rgb & 0xFF));
  char got[64];
  std::snprintf(got, sizeof got, " (%d, %d) want %06X got %02X%02X%02X", x, y, rgb, p[0], p[1], p[2]);
  check(d <= 30, what + got);
}

std::int32_t Word(const std::string& data, int offset) {
  std::uint32_t v = 0;
  for (int b = 0; b < 4; ++b) v |= std::uint32_t(std::uint8_t(data[std::size_t(offset + b)])) << (8 * b);
  return std::int32_t(v);
}

// Where a world point shows under the play camera (preset 1): the view's right is world x, its
// up leans away from the camera; the field of view spans the screen's width.
struct ScreenPoint {
  int x, y;
};
ScreenPoint Project(digito::WorldPoint p) {
  const digito::CameraPreset& c = digito::kCameraPresets[1];
  const float fy = -std::sin(c.angle), fz = std::cos(c.angle);  // forward (0, fy, fz); up (0, -fz, fy)
  const float vx = p.x - c.eye[0], vy = p.y - c.eye[1], vz = p.z - c.eye[2];
  const float depth = vy * fy + vz * fz, up = -vy * fz + vz * fy;
  const float focal = 240 / std::tan(digito::kFieldOfView / 2);
  return {int(std::lround(240 + vx / depth * focal)), int(std::lround(136 - up / depth * focal))};
}

// What a pixel shows: a digit's cream face, an operator's blue one, the blank grey one, or the
// board's dark green plate; shades vary with the light, so each is told by its hue.
enum class Look { Digit, Operator, Blank, Plate };
bool Looks(const unsigned char* p, Look look) {
  const int r = p[0], g = p[1], b = p[2];
  switch (look) {
    case Look::Digit: return r > 170 && g > 170 && b > 140 && std::abs(r - g) < 30;
    case Look::Operator: return b > r + 60 && b > g + 30;
    case Look::Blank: return std::abs(r - g) < 20 && std::abs(g - b) < 20 && r > 40 && r < 140;
    default: return g > r + 15 && g > b && g < 130;
  }
}
const char* const kLookNames[4] = {"a digit face", "an operator face", "the blank face", "the board plate"};

// A panel's face seen near its lower-left corner (clear of the symbol) on the top of its frame.
void ProbeFace(const Image& image, const std::string& what, digito::WorldPoint place, Look look) {
  const float top = -0.62f, corner = digito::kPanelHalf * 0.6f;
  const ScreenPoint s = Project({place.x - corner, top, place.z - corner});
  const unsigned char* p = image.At(s.x, s.y);
  char got[96];
  std::snprintf(got, sizeof got, " (%d, %d) want %s got %02X%02X%02X", s.x, s.y, kLookNames[int(look)], p[0], p[1], p[2]);
  check(Looks(p, look), what + got);
}

// Before any input: all 36 cells hold digit panels, plus, minus and equals stand in the operator
// column of the 3D board, and the HUD shows level 001, score 0000000 and a full gauge.
void ProbeScreen(const std::string& path) {
  tools::pictures::PngPicture png;
  if (tools::pictures::readPng(path, &png) && png.width == 480)
    check(headless::flatRegion(png, 70, 264, 410, 8), "play: the strip below the gauge is plain");
  Image image;
  check(Read(path, &image), "play screenshot read");
  if (image.width != 480) return;
  for (int cell = 0; cell < 36; ++cell)
    ProbeFace(image, "board cell " + std::to_string(cell), digito::boardPlace(cell), Look::Digit);
  for (int entry : {0, 1, 6})
    ProbeFace(image, "operator " + std::to_string(entry), digito::opPlace(entry), Look::Operator);
  ProbeFace(image, "no times panel at level 0", digito::opPlace(2), Look::Plate);
  Probe(image, "level caption", 16, 6, tools::fwsheet::cellColour(100));
  Probe(image, "score caption", 331, 6, tools::fwsheet::cellColour(101));
  Probe(image, "time caption", 16, 250, tools::fwsheet::cellColour(102));
  Probe(image, "level digit background", 67, 6, 0x141414);
  Probe(image, "score digit background", 459 + 12, 6, 0x141414);
  Probe(image, "gauge filled near its right end", 400, 258, 0x28DC3C);
  Probe(image, "gauge emptied at its right end", 462, 258, 0x3C3C3C);
}

// The answer marks over the equals panel of a-b= (slot 3), on the second expression row: the correct
// one a red tile, the miss a blue cross whose arm reaches past the panel over the row's strip.
void ProbeMarks(const std::string& dir) {
  Image image;
  const digito::WorldPoint equals = digito::exprPlace(3, true);
  const float markY = equals.y - 1.2f;  // the marks stand above their node
  const bool correctRead = Read(dir + "/correct.png", &image) && image.width == 480;
  check(correctRead, "correct-mark screenshot read");
  if (correctRead) {
    const ScreenPoint s = Project({equals.x, markY, equals.z});
    const unsigned char* p = image.At(s.x, s.y);
    check(p[0] > 150 && p[0] > p[1] + 80 && p[0] > p[2] + 80, "the correct mark is red over slot 3 at (" +
                                                                  std::to_string(s.x) + ", " + std::to_string(s.y) + ")");
  }
  const bool missRead = Read(dir + "/miss.png", &image) && image.width == 480;
  check(missRead, "miss-mark screenshot read");
  if (missRead) {
    const ScreenPoint s = Project({equals.x + 1.1f, markY, equals.z});
    const unsigned char* p = image.At(s.x, s.y);
    check(p[2] > 150 && p[2] > p[0] + 80, "the miss mark's arm is blue beside slot 3 at (" + std::to_string(s.x) + ", " +
                                              std::to_string(s.y) + ")");
  }
}

// ---- the setup pages' own pieces -----------------------------------------------------------------

// Pixels of a box off a colour (0xRRGGBB) by a channel sum over 24.
int Off(const headless::Image& image, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
  return headless::CountOffSum(image, x0, y0, x1, y1, headless::Rgb(rgb));
}
// Pixels of a box near white: the words written on the pieces.
int Whites(const headless::Image& image, int x0, int y0, int x1, int y1) {
  return headless::CountNear(image, x0, y0, x1, y1, 255, 255, 255, 60);
}
// Every pixel of a box near a colour; a failure names the first pixel off it.
void Flat(const headless::Image& image, const std::string& what, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
  const int off = Off(image, x0, y0, x1, y1, rgb);
  std::string first;
  for (int y = y0; y < y1 && first.empty(); ++y)
    for (int x = x0; x < x1 && first.empty(); ++x)
      if (!headless::IsSum(image, x, y, headless::Rgb(rgb)))
        first = ", first (" + std::to_string(x) + ", " + std::to_string(y) + ") " + headless::Colour(image, x, y);
  check(off == 0, what + ": " + std::to_string(off) + " pixels off" + first);
}

// The top page with the summary panel at rest (x 140..470, y 40..180): the band along the top is
// one colour but for the game's name on its plate; the panel's header band (40 high) is the plate's
// blue but for its white words; below it the dark body in a thin blue rim, its lower edge and
// corners only those two colours. A cell stretched from a region of something else shows there as
// a streak, a grey bar or a mark of another colour.
void ProbeSetupTop(const headless::Image& shot, const std::string& page) {
  const int plateRight = 8 + digito::kSheetNamePlateWidth, plateBottom = digito::kSheetNamePlateHeight;
  const int band = digito::kSheetTopBandHeight;
  Flat(shot, page + ": the top band left of the name plate", 0, 0, 8, band, digito::kSheetBand);
  Flat(shot, page + ": the top band right of the name plate", plateRight, 0, 480, band, digito::kSheetBand);
  Flat(shot, page + ": the top band under the name plate", 8, plateBottom, plateRight, band, digito::kSheetBand);
  const int plateArea = digito::kSheetNamePlateWidth * plateBottom;
  const int plateBlue = headless::CountNearSum(shot, 8, 0, plateRight, plateBottom, headless::Rgb(digito::kSheetBlue));
  const int nameInk = Whites(shot, 8, 0, plateRight, plateBottom);
  check(plateBlue > plateArea / 2 && nameInk > 150 && plateBlue + nameInk < plateArea,
        page + ": the name plate is blue with white words: " + std::to_string(plateBlue) + " blue, " +
            std::to_string(nameInk) + " white of " + std::to_string(plateArea));
  // The header band's words stand from x 156 in rows 50..68.
  constexpr int kLeft = 140, kRight = 470, kTop = 40, kHeader = kTop + digito::kSheetPanelHeader, kBottom = 180;
  Flat(shot, page + ": the header band above its words", kLeft, kTop, kRight, 50, digito::kSheetBlue);
  Flat(shot, page + ": the header band below its words", kLeft, 68, kRight, kHeader, digito::kSheetBlue);
  Flat(shot, page + ": the header band left of its words", kLeft, 50, 156, 68, digito::kSheetBlue);
  const int words = Whites(shot, 156, 50, kRight, 68);
  check(words > 60, page + ": the header's words are white on the band: " + std::to_string(words) + " white pixels");
  // No row of the band is off its blue for longer than a letter is wide: a streak drawn along the
  // band runs on past the letters.
  int longest = 0;
  for (int y = kTop; y < kHeader; ++y)
    for (int x = kLeft, run = 0; x < kRight; ++x) {
      run = headless::IsSum(shot, x, y, headless::Rgb(digito::kSheetBlue)) ? 0 : run + 1;
      longest = std::max(longest, run);
    }
  check(longest <= 16, page + ": no streak along the header band: " + std::to_string(longest) + " pixels off its blue in a row");
  const int rim = digito::kSheetPanelRim, edge = kBottom - 16;
  const auto either = [&shot](int x0, int y0, int x1, int y1) {
    return (x1 - x0) * (y1 - y0) - headless::CountNearSum(shot, x0, y0, x1, y1, headless::Rgb(digito::kSheetBlue)) -
           headless::CountNearSum(shot, x0, y0, x1, y1, headless::Rgb(digito::kSheetPanelBody));
  };
  const int stray = either(kLeft, edge, kRight, kBottom) + either(kLeft, kHeader, kLeft + 16, edge) +
                    either(kRight - 16, kHeader, kRight, edge);
  check(stray == 0, page + ": the panel's sides, lower edge and corners hold only its body and rim: " +
                        std::to_string(stray) + " pixels of another colour");
  Flat(shot, page + ": the panel's rim along its lower edge", kLeft, kBottom - rim, kRight, kBottom, digito::kSheetBlue);
  Flat(shot, page + ": the panel's body above its lower rim", kLeft + rim, edge, kRight - rim, kBottom - rim,
       digito::kSheetPanelBody);
}

// The start question: its plate (from x 136, y 184 to 236) in the rim's blue along its edges, and
// nothing drawn left of the top list at its height.
void ProbeSetupQuestion(const headless::Image& shot) {
  const int left = digito::kSheetQuestionLeft, rim = digito::kSheetPanelRim, top = 184;
  const int bottom = top + digito::kSheetQuestionHeight, right = 478;
  Flat(shot, "question: the ground left of the top list", 0, top, 4, 240, digito::kSheetPlayGround);
  Flat(shot, "question: the ground between the top list and the plate", 92, top, left, 240, digito::kSheetPlayGround);
  Flat(shot, "question: the plate's upper rim", left, top, right, top + rim, digito::kSheetBlue);
  Flat(shot, "question: the plate's lower rim", left, bottom - rim, right, bottom, digito::kSheetBlue);
  Flat(shot, "question: the plate's left rim", left, top, left + rim, bottom, digito::kSheetBlue);
  Flat(shot, "question: the plate's body under the question's left", left + rim, top + rim, 142, bottom - rim,
       digito::kSheetPanelBody);
}

// The endless ranking after a run: its entry is the newest of both tables, marked by a cyan
// plate with dark words in place of the rank numbers (x 100, 24 by 16, at y 68 and y 182).
void ProbeNewestMarks(const headless::Image& shot) {
  for (int y : {68, 182}) {
    const int cyan = headless::CountNear(shot, 100, y, 124, y + 16, 0, 224, 224, 40);
    const int ink = headless::CountNear(shot, 100, y, 124, y + 16, 0, 0, 0, 60);
    check(cyan > 24 * 16 / 2 && ink > 20, "ranking: the newest entry's mark at y " + std::to_string(y) + " is cyan with words: " +
                                              std::to_string(cyan) + " cyan, " + std::to_string(ink) + " dark pixels");
  }
}

int Verify(const std::string& dir, int a, int r, int s, const std::string& shot) {
  const std::string log = readText(dir + "/log.txt");
  std::smatch m;
  check(std::regex_search(log, m, std::regex("digito eval slots=3 value=0 correct")), "a-a= is correct");
  const bool scored = std::regex_search(log, m, std::regex("digito correct score=([0-9]+) time=([0-9]+) bonus=([0-9]+)"));
  check(scored && std::stoi(m[1]) == 20 * a, "a-a= scores 20 x " + std::to_string(a));
  check(scored && std::stoi(m[3]) > 0 && std::stoi(m[3]) <= 150, "a-a= adds up to 150 frames");
  const std::string miss = "digito eval slots=3 value=" + std::to_string(r - s) + " miss";
  check(log.find(miss) != std::string::npos, "r-s= is a miss: " + miss);
  check(log.find("penalty=-150") != std::string::npos, "the miss takes 150 frames");
  const bool over = std::regex_search(log, m, std::regex("digito run over score=([0-9]+) time=0 seconds=([0-9]+)"));
  check(over, "the clock ends the run");
  const std::string data = readText(dir + "/ms/PSP/SAVEDATA/QRTZ40029-05/DATA.BIN");
  check(data.size() == 124, "DATA.BIN has 124 bytes (" + std::to_string(data.size()) + ")");
  if (data.size() == 124 && over) {
    check(Word(data, 0) == 0, "stored problem 0");
    check(Word(data, 4) == 20 * a && Word(data, 8) == 0 && Word(data, 12) == std::stoi(m[2]),
          "best entry 1 is {20 a, 0, the logged seconds}: " + std::to_string(Word(data, 4)) + " " +
              std::to_string(Word(data, 8)) + " " + std::to_string(Word(data, 12)));
    check(Word(data, 20) == -1 && Word(data, 68) == -1, "the other entries are empty");
  }
  check(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"") != std::string::npos,
        "quitting from the title hands over to the launcher");
  ProbeScreen(shot);
  ProbeMarks(dir);
  headless::checkTitleScreen(dir + "/title.png", 135);
  // The setup page's stretched frame and window pieces filter only their own colours.
  const headless::Image setup = headless::ReadPng(dir + "/setup.png");
  check(setup.width == 480, "the setup page's screenshot");
  const int streaks = fwprobe::setupFrameStreaks(setup, digito::kSheetFrame, digito::kSheetWindow, 4);
  check(streaks == 0, "setup: the picture's frame and the top list's window flat along their edges: " +
                          std::to_string(streaks) + " pixels off");
  if (setup.width == 480) ProbeSetupTop(setup, "setup, ENDLESS");
  const headless::Image ranking = headless::ReadPng(dir + "/ranking.png");
  check(ranking.width == 480, "the ranking page's screenshot");
  if (ranking.width == 480) ProbeNewestMarks(ranking);
  tools::contact_sheet::WriteModuleSheet("digito", dir);
  return headless::checkStatus();
}

}  // namespace

// The challenge run: problem 1 solved shows message 1 and deals question 002; the pause menu's
// quit of this unranked run stores and saves problem 1.
int VerifyChallenge(const std::string& dir) {
  const std::string log = readText(dir + "/log.txt");
  const std::string order[] = {"digito run mode=1 number=1", "digito board number=1", "digito eval slots=7 value=0 correct",
                               "digito message 1", "digito board number=2", "digito fade out to quit",
                               "digito saved problem=1"};
  std::size_t at = 0;
  for (const std::string& line : order) {
    const std::size_t found = log.find(line, at);
    check(found != std::string::npos, "in order: " + line);
    if (found != std::string::npos) at = found;
  }
  // The setup pages on the way: the top page's panel on CHALLENGE, then the start question.
  const headless::Image top = headless::ReadPng(dir + "/setup.png"), confirm = headless::ReadPng(dir + "/confirm.png");
  check(top.width == 480 && confirm.width == 480, "the challenge setup screenshots");
  if (top.width == 480) ProbeSetupTop(top, "setup, CHALLENGE");
  if (confirm.width == 480) {
    ProbeSetupTop(confirm, "start question");
    ProbeSetupQuestion(confirm);
  }
  const std::string data = readText(dir + "/ms/PSP/SAVEDATA/QRTZ40029-05/DATA.BIN");
  check(data.size() == 124 && Word(data, 0) == 1, "DATA.BIN holds problem 1 at offset 0");
  check(data.size() == 124 && Word(data, 68) == -1, "no challenge entry: the run was not ranked");
  Image image;
  check(Read(dir + "/question.png", &image), "question screenshot read");
  if (image.width == 480) {
    Probe(image, "question caption", 16, 6, tools::fwsheet::cellColour(103));
    Probe(image, "no score in challenge", 331, 6, digito::kSheetPlayGround);
    for (int cell : {13, 21, 22, 23})
      ProbeFace(image, "problem 2 cell " + std::to_string(cell), digito::boardPlace(cell), Look::Digit);
    ProbeFace(image, "blank cell 12", digito::boardPlace(12), Look::Blank);
    // No miss yet: all five life markers stand, orange balls in front of the board.
    for (int i = 0; i < 5; ++i) {
      const digito::WorldPoint place = digito::missPlace(i);
      const ScreenPoint at = Project({place.x, -0.4f, place.z});
      const unsigned char* p = image.At(at.x, at.y);
      check(p[0] > 170 && p[1] > 70 && p[1] < 180 && p[2] < 90,
            "life marker " + std::to_string(i) + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
    }
  }
  tools::contact_sheet::WriteModuleSheet("digito-Challenge", dir);
  return headless::checkStatus();
}

// The controls screen's two halves: the button panels on the first (a panel box at the first
// row), how to play on the second (no box there, text instead), the view sliding between them
// and back, the arrow pulsing while it rests, and cross back to the title.
int SumIn(const Image& image, int x, int y, int width, int height) {
  int sum = 0;
  for (int v = y; v < y + height; ++v)
    for (int u = x; u < x + width; ++u) sum += image.At(u, v)[0] + image.At(u, v)[1] + image.At(u, v)[2];
  return sum;
}
bool SameIn(const Image& a, const Image& b, int x, int y, int width, int height) {
  for (int v = y; v < y + height; ++v)
    for (int u = x; u < x + width; ++u)
      if (std::memcmp(a.At(u, v), b.At(u, v), 3) != 0) return false;
  return true;
}

int VerifyControls(const std::string& dir) {
  Image buttons, middle, howTo, back, pulse[4];
  const bool read = Read(dir + "/controls.png", &buttons) && Read(dir + "/sliding.png", &middle) &&
                    Read(dir + "/howto.png", &howTo) && Read(dir + "/back.png", &back);
  check(read, "the controls screenshots read");
  if (!read) return headless::checkStatus();
  // The first row's panel box (x 8..232, y 52..76) against the second half's plain ground.
  constexpr int kBoxX = 60, kBoxY = 56, kBoxW = 30, kBoxH = 4;
  check(!SameIn(buttons, howTo, kBoxX, kBoxY, kBoxW, kBoxH), "the second half has no button panel where the first has");
  check(!SameIn(buttons, middle, 0, 0, 480, 240) && !SameIn(howTo, middle, 0, 0, 480, 240), "a view between the halves");
  check(SameIn(buttons, back, 0, 40, 440, 200), "LEFT slides back to the buttons");
  // The second half's lines of help: its text rows hold much more ink than the first half's
  // ground beside the heading.
  check(SumIn(howTo, 24, 56, 200, 16) != SumIn(buttons, 24, 56, 200, 16), "how to play is written on the second half");
  // The arrow at the bottom right pulses: four shots five frames apart differ in its brightness.
  int least = 1 << 30, most = 0;
  for (int i = 0; i < 4; ++i) {
    check(Read(dir + "/pulse" + std::to_string(i) + ".png", &pulse[i]), "pulse shot read");
    if (pulse[i].width == 0) continue;
    const int sum = SumIn(pulse[i], 452, 246, 24, 24);
    least = std::min(least, sum), most = std::max(most, sum);
  }
  check(most - least > 24 * 24 * 20, "the arrow pulses: its brightness " + std::to_string(least) + " to " + std::to_string(most));
  const std::string log = readText(dir + "/log.txt");
  check(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx") != std::string::npos,
        "cross back to the title, then out from it");
  tools::contact_sheet::WriteModuleSheet("digito-Controls", dir);
  return headless::checkStatus();
}

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "plan-challenge") == 0) return PlanChallenge(argv[2], std::atoi(argv[3]), argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "verify-challenge") == 0) return VerifyChallenge(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "verify-controls") == 0) return VerifyControls(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "plan") == 0) return Plan(argv[2], std::atoi(argv[3]), argv[4]);
  if (argc == 7 && std::strcmp(argv[1], "verify") == 0)
    return Verify(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
  std::fprintf(stderr, "usage: digito_check plan LOG START SCRIPT | verify DIR A R S SHOT\n");
  return 2;
}
