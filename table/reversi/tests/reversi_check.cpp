// Checks a scripted reversi run from its log, screenshots and Memory Stick:
//   reversi_check quick DIR      a quick game played to its end
//   reversi_check custom DIR     a custom game against character 5, quit through the menu
//   reversi_check title DIR      a later start: title.png shows the score of game.log
// DIR holds log.txt, the screenshots shot-FRAME.png (the board during play) and, for a quick game,
// result.png (the result panel) and title.png (the title after the game), and ms/ with the save.
// The boards the engine logged after every move are replayed with this checker's own move rules;
// the result text must follow the final counts and the score the Parts' formula; every board
// screenshot is probed square by square against the board logged before it. The exit status is
// the number of failures.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "table/engine/data/card_frames.h"
#include "table/reversi/data/reversi_members.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/run_check.h"
#include "tools/headless/wav_peak.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::check;
using headless::checkFailures;
using headless::NearPixel;

using Board = std::string;  // 64 cells, row 1 first: '*' black, 'o' white, '.' empty

struct Logged {
  int vcount;
  Board board;
};

using Image = tools::pictures::PngPicture;

bool Read(const std::string& path, Image* image) { return tools::pictures::readPng(path, image); }

// Pixels of light text ink (every channel above 170) in the box.
int Ink(const Image& image, int x, int y, int w, int h) {
  int n = 0;
  for (int py = y; py < y + h; ++py)
    for (int px = x; px < x + w; ++px) {
      const uint32_t p = image.At(px, py);
      n += (p & 0xFF) > 170 && (p >> 8 & 0xFF) > 170 && (p >> 16 & 0xFF) > 170;
    }
  return n;
}

// ---- Rules -----------------------------------------------------------------------------------

int Flips(const Board& b, int square, char side, Board* after) {
  if (b[square] != '.') return 0;
  const char other = side == '*' ? 'o' : '*';
  const int c0 = square % 8, r0 = square / 8;
  int total = 0;
  Board out = b;
  for (int dc = -1; dc <= 1; ++dc)
    for (int dr = -1; dr <= 1; ++dr) {
      if (!dc && !dr) continue;
      int c = c0 + dc, r = r0 + dr, run = 0;
      while (c >= 0 && c < 8 && r >= 0 && r < 8 && b[r * 8 + c] == other) c += dc, r += dr, ++run;
      if (run == 0 || c < 0 || c >= 8 || r < 0 || r >= 8 || b[r * 8 + c] != side) continue;
      total += run;
      for (int k = 1; k <= run; ++k) out[(r0 + dr * k) * 8 + c0 + dc * k] = side;
    }
  if (total && after) {
    out[square] = side;
    *after = out;
  }
  return total;
}

// The square whose move by `side` turns `from` into `to`, or -1.
int MoveBetween(const Board& from, const Board& to, char side) {
  for (int s = 0; s < 64; ++s) {
    Board after;
    if (Flips(from, s, side, &after) && after == to) return s;
  }
  return -1;
}

int Count(const Board& b, char c) {
  int n = 0;
  for (char x : b) n += x == c;
  return n;
}

// ---- Log -------------------------------------------------------------------------------------

struct Run {
  std::vector<Logged> boards;
  std::string resultText;
  int counts[2] = {-1, -1};
  int resultVcount = -1, codes[2] = {-1, -1}, score = -1;
  std::string settings;
  bool handedOver = false, afterHandOver = false;
};

constexpr const char* kHandOver = "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"";

Run ReadLog(const std::string& path) {
  Run run;
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> rows;
  int rowsVcount = 0;
  while (std::getline(in, line)) {
    if (line.rfind("reversi: play mode", 0) == 0) run.settings = line.substr(9);
    if (line == kHandOver) run.handedOver = true;
    else if (run.handedOver && line.rfind("reversi", 0) == 0) run.afterHandOver = true;
    int vcount = 0, offset = 0;
    if (std::sscanf(line.c_str(), "reversi %d:%n", &vcount, &offset) != 1 || offset == 0) continue;
    const std::string text = line.substr(std::min(line.size(), size_t(offset) + 1));
    if (text.size() == 16 && text[0] == ' ' && text.find_first_not_of(" .*o") == std::string::npos) {
      if (rows.empty()) rowsVcount = vcount;
      rows.push_back(text);
      if (rows.size() == 8) {
        Board b;
        for (const std::string& r : rows)
          for (int c = 0; c < 8; ++c) b += r[1 + 2 * c];
        run.boards.push_back({rowsVcount, b});
        rows.clear();
      }
      continue;
    }
    rows.clear();
    int a, b;
    if (std::sscanf(text.c_str(), "%3d%3d", &a, &b) == 2 && text.size() == 6) run.counts[0] = a, run.counts[1] = b;
    if (text.rfind(" Game", 0) == 0) run.resultText = text;
    if (std::sscanf(text.c_str(), "result %d %d, score %d", &run.codes[0], &run.codes[1], &run.score) == 3)
      run.resultVcount = vcount;
  }
  return run;
}

// Every logged board follows the one before it by one legal move, with passes where the side to
// move has none; the colour to move starts with black.
void CheckReplay(const Run& run) {
  check(!run.boards.empty() && run.boards.front().board == Board(27, '.') + "o*......*o" + Board(27, '.'),
        "the first logged board is the starting position");
  char side = '*';
  int moves = 0;
  bool legal = true;
  for (size_t i = 1; i < run.boards.size() && legal; ++i) {
    const Board& from = run.boards[i - 1].board;
    const Board& to = run.boards[i].board;
    if (from == to) continue;  // logged again after a pass notice
    const char other = side == '*' ? 'o' : '*';
    if (MoveBetween(from, to, side) >= 0) {
      side = other;
    } else if (MoveBetween(from, to, other) >= 0) {
      // `side` passed: it must have had no move.
      for (int s = 0; s < 64; ++s) legal &= Flips(from, s, side, nullptr) == 0;
    } else {
      legal = false;
      std::printf("  no legal move leads from board %zu to board %zu (vcount %d)\n", i - 1, i, run.boards[i].vcount);
    }
    ++moves;
  }
  check(legal, "every logged board follows by a legal move (" + std::to_string(moves) + " moves)");
}

// The final board, the counts line, the result text, the codes and the score.
void CheckResult(const Run& run, int humanColour, int multiplier) {
  const Board& last = run.boards.back().board;
  const int black = Count(last, '*'), white = Count(last, 'o');
  bool over = true;
  for (int s = 0; s < 64; ++s) over &= !Flips(last, s, '*', nullptr) && !Flips(last, s, 'o', nullptr);
  check(over, "the last board leaves neither side a move");
  check(run.counts[0] == black && run.counts[1] == white, "the counts line matches the last board");
  const bool humanBlack = humanColour == 1;
  std::string expected = black == white ? " Game ended in draw"
                         : (black > white) == humanBlack ? (humanBlack ? " Game won by Player 1" : " Game won by Player 2")
                                                         : " Game won by Computer";
  check(run.resultText == expected, "result text \"" + run.resultText + "\" follows the counts");
  const int mine = humanBlack ? black : white, theirs = humanBlack ? white : black;
  const int code = mine > theirs ? 0 : mine < theirs ? 1 : 2;
  check(run.codes[0] == code, "the player's result code follows the counts");
  const char own = humanBlack ? '*' : 'o';
  int corners = 0;
  for (int s : {0, 7, 56, 63}) corners += last[s] == own;
  const int base = (10 * mine + 50 * corners) * multiplier;
  check(run.score >= base && run.score <= base + 600,
        "score " + std::to_string(run.score) + " lies in [" + std::to_string(base) + ", +600]");
}

// ---- Screens ---------------------------------------------------------------------------------

constexpr uint32_t kBlackMark = 0xFF3C3CFF, kWhiteMark = 0xFFFFC83C;  // cursor marks of each side

// A colour under a hint box (black at 0x4C alpha).
uint32_t Shaded(uint32_t colour) {
  uint32_t v = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) v |= uint32_t((colour >> shift & 0xFF) * (255 - 0x4C) / 255) << shift;
  return v;
}

char Probe(const Image& image, int column, int row, uint32_t cell) {
  const uint32_t p = image.At(57 + 30 * column, 31 + 30 * row);
  if (NearPixel(p, reversi_members::kBlackDisc, 6)) return '*';
  if (NearPixel(p, reversi_members::kWhiteDisc, 6)) return 'o';
  if (NearPixel(p, cell, 6)) return '.';
  return '?';
}

// The frame, the cells and the discs of every board screenshot against the logged boards.
// With hints on, an empty square may be shaded and numbered.
void CheckBoards(const std::string& dir, const Run& run, int boardColour, bool hints) {
  static constexpr uint32_t kFrames[5] = {0xFFB56117, 0xFF683DD7, 0xFF196DDF, 0xFF1D8E2F, 0xFFA84C74};
  const uint32_t frame = kFrames[boardColour];
  const uint32_t cell = reversi_members::kCellColours[boardColour];
  int shots = 0, exact = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    int at = 0;
    if (std::sscanf(entry.path().filename().c_str(), "shot-%d.png", &at) != 1) continue;
    Image image;
    if (!Read(entry.path().string(), &image)) continue;
    size_t k = 0;
    while (k + 1 < run.boards.size() && run.boards[k + 1].vcount <= at) ++k;
    if (run.boards.empty() || run.boards[k].vcount > at) continue;
    ++shots;
    const Board& before = run.boards[k].board;
    const Board& next = k + 1 < run.boards.size() ? run.boards[k + 1].board : before;
    bool frameOk = NearPixel(image.At(40, 14), frame, 2) && NearPixel(image.At(283, 257), frame, 2);
    int placed = -1;  // the next move's square: its growing disc reaches over the cells around it
    for (int s = 0; s < 64; ++s)
      if (before[s] == '.' && next[s] != '.') placed = s;
    bool cellsOk = true, discsOk = true, all = true;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const uint32_t corner = image.At(43 + 30 * c, 17 + 30 * r);
        // The cursor's corner marks reach over the neighbouring cells' corners.
        const bool cellSeen = NearPixel(corner, cell, 2) || (hints && NearPixel(corner, Shaded(cell), 2)) ||
                              corner == kBlackMark || corner == kWhiteMark ||
                              (placed >= 0 && std::abs(placed % 8 - c) <= 1 && std::abs(placed / 8 - r) <= 1);
        if (!cellSeen) std::printf("  cell %c%d shows %08X\n", 'a' + c, r + 1, corner);
        cellsOk &= cellSeen;
        const char seen = Probe(image, c, r, cell);
        const int s = r * 8 + c;
        if (seen == before[s] || (hints && seen == '?' && before[s] == '.')) continue;
        all = false;
        if (before[s] == next[s]) discsOk = false;  // a square the next move does not touch
      }
    exact += all;
    const std::string name = "shot " + std::to_string(at) + ": ";
    // The tiles left and right of the board carry no writing; each side's disc count stands at
    // the right end of its plate, clear of the side's disc (383..405).
    check(Ink(image, 0, 0, 37, 272) == 0 && Ink(image, 288, 0, 34, 272) == 0, name + "no label beside the board");
    check(Ink(image, 440, 22, 31, 13) > 0 && Ink(image, 440, 214, 31, 13) > 0,
          name + "both disc counts at the plates' right end");
    check(frameOk, name + "board frame in the board colour's frame colour");
    check(cellsOk, name + "64 cells in the board colour");
    check(discsOk, name + "discs equal the logged board (moving squares aside)");
  }
  check(shots >= 3, "at least three board screenshots were probed (" + std::to_string(shots) + ")");
  check(exact * 2 >= shots, "most screenshots show a logged board exactly (" + std::to_string(exact) + ")");
}

uint32_t ReadSave(const std::string& dir, bool* present) {
  std::ifstream in(dir + "/ms/PSP/SAVEDATA/QRTZ40029-12/DATA.BIN", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  *present = bytes.size() == 4;
  uint32_t v = 0;
  for (size_t i = 0; i < bytes.size() && i < 4; ++i) v |= uint32_t(uint8_t(bytes[i])) << (8 * i);
  return v;
}

// The title's five score digits: digit d's cell has its own ground colour at its corner.
std::string TitleDigits(const Image& image) {
  std::string digits;
  for (int i = 0; i < 5; ++i) {
    const uint32_t p = image.At(241 + 8 * i, 5);
    char d = '?';
    for (int v = 0; v < 10; ++v)
      if (NearPixel(p, table_members::TitleDigitGround(v), 3)) d = char('0' + v);
    digits += d;
  }
  return digits;
}

int Quick(const std::string& dir) {
  const Run run = ReadLog(dir + "/log.txt");
  check(run.settings == "play mode 0, player 0, opponent 4, order 0, pieces 0, board 0, background 0, hints 1",
        "quick game settings: character 4, first, type A, colours 0, hints off");
  check(run.boards.size() > 20, "the log holds the boards of a whole game");
  if (run.boards.empty()) return checkFailures();
  CheckReplay(run);
  CheckResult(run, 1, 5);
  CheckBoards(dir, run, 0, false);
  Image result;
  check(Read(dir + "/result.png", &result), "result screenshot read");
  if (result.width) {
    bool panel = true;
    for (auto [x, y] : {std::pair{49, 79}, {274, 79}, {49, 191}, {274, 191}, {60, 130}})
      panel &= NearPixel(result.At(x, y), 0xFF4A241A, 2);
    check(panel, "result panel 0xFF4A241A at (47, 77, 230, 117)");
    // During the save, under its shade (black at 0xC0), the side panel still says the game has
    // ended, as on the result: the turn line (right of the save notice) is the result's darkened.
    Image saving;
    check(Read(dir + "/saving.png", &saving), "save screenshot read");
    bool same = saving.width > 0;
    for (int y = 126; same && y < 146; ++y)
      for (int x = 360; x < 470; ++x) {
        uint32_t dark = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) dark |= (result.At(x, y) >> shift & 0xFF) * 63 / 255 << shift;
        same &= NearPixel(saving.At(x, y), dark, 4);
      }
    check(same, "the turn line shows the game's end during the save");
    // The save notice sits on a panel: the margin inside its frame, left of the text, is darker
    // than the shade alone leaves the board (the board's brightest channel under one shade is 34).
    bool notice = saving.width > 0;
    for (int y = 105; notice && y < 166; ++y)
      for (int x = 131; x < 135; ++x) {
        const uint32_t p = saving.At(x, y);
        notice &= std::max({p & 0xFF, p >> 8 & 0xFF, p >> 16 & 0xFF}) <= 14;
      }
    check(notice, "the save notice has a dark panel behind its text");
  }
  bool saved = false;
  const uint32_t value = ReadSave(dir, &saved);
  check(saved && int(value) == run.score, "DATA.BIN holds the game's score (" + std::to_string(value) + ")");
  Image title;
  check(Read(dir + "/title.png", &title), "title screenshot read");
  if (title.width) {
    char expected[8];
    std::snprintf(expected, sizeof expected, "%05d", run.score);
    check(TitleDigits(title) == expected, "the title shows the best score " + std::string(expected));
  }
  check(run.handedOver && !run.afterHandOver, "the module's last log line is the hand-over to the launcher");
  // The logos: a board with the starting discs beside the name, then the name over a ground that
  // shades from black on the left to white on the right.
  Image first, second;
  check(Read(dir + "/logo-1.png", &first) && NearPixel(first.At(45, 54), reversi_members::kCellColours[0], 2) &&
            NearPixel(first.At(40 + 29 * 2 + 14, 49 + 29 * 2 + 14), reversi_members::kBlackDisc, 2) &&
            NearPixel(first.At(40 + 29 * 3 + 14, 49 + 29 * 2 + 14), reversi_members::kWhiteDisc, 2),
        "the first logo shows the board with its starting discs");
  check(Read(dir + "/logo-2.png", &second) && (second.At(5, 5) & 0xFF) < 30 && (second.At(475, 5) & 0xFF) > 220,
        "the second logo shades from black to white");
  tools::contact_sheet::WriteModuleSheet("reversi", dir);
  return checkFailures();
}

int Custom(const std::string& dir) {
  const Run run = ReadLog(dir + "/log.txt");
  check(run.settings == "play mode 1, player 0, opponent 5, order 1, pieces 0, board 3, background 0, hints 0",
        "custom game settings: character 5, second, board colour 3, hints on");
  size_t first = 1;  // the first board after the starting position
  while (first < run.boards.size() && run.boards[first].board == run.boards[0].board) ++first;
  check(first < run.boards.size() && Count(run.boards[first].board, '*') == 4,
        "black (the computer) made the first move");
  if (first < run.boards.size()) CheckReplay(run);
  CheckBoards(dir, run, 3, true);
  // Hints: boxes of 0x4C000000 over the cells of the human's moves, none elsewhere.
  Image hints;
  check(Read(dir + "/hints.png", &hints), "hint screenshot read");
  if (hints.width && first < run.boards.size()) {
    const Board& b = run.boards[first].board;
    const uint32_t cell = reversi_members::kCellColours[3];
    const uint32_t shaded = Shaded(cell);
    bool ok = true;
    int boxes = 0;
    for (int s = 0; s < 64; ++s) {
      const int c = s % 8, r = s / 8;
      const uint32_t p = hints.At(63 + 30 * c, 23 + 30 * r);  // clear of the count and the cursor
      const bool move = Flips(b, s, 'o', nullptr) > 0;
      boxes += move;
      ok &= move ? NearPixel(p, shaded, 3) : (b[s] != '.' || NearPixel(p, cell, 2));
    }
    check(ok && boxes > 0, "hint boxes shade exactly the human's " + std::to_string(boxes) + " moves");
  }
  // The controls picture over the whole screen, closed by cross and by SELECT back to the board.
  const char* const controls[4][2] = {{"controls.png", "y"}, {"board-1.png", "n"}, {"controls-2.png", "y"},
                                      {"board-2.png", "n"}};
  for (const auto& [file, shown] : controls) {
    Image image;
    const bool read = Read(dir + "/" + file, &image);
    const bool picture = read && NearPixel(image.At(20, 20), reversi_members::kControlsGround, 2) &&
                         NearPixel(image.At(120, 110), reversi_members::kConsoleBody, 2) &&
                         NearPixel(image.At(370, 180), reversi_members::kConsoleBody, 2);
    const bool board = read && NearPixel(image.At(40, 14), 0xFF1D8E2F, 2);
    check(read && (shown[0] == 'y' ? picture && !board : board && !picture),
          std::string(file) + (shown[0] == 'y' ? ": the controls picture" : ": the board again"));
  }
  // The menu: opened by the suspend, closed by START, opened again by START.
  const char* const menus[3][2] = {{"menu.png", "y"}, {"closed.png", "n"}, {"reopened.png", "y"}};
  for (const auto& [file, shown] : menus) {
    Image image;
    const bool read = Read(dir + "/" + file, &image);
    const bool panel = read && NearPixel(image.At(140, 84), 0xFF4A241A, 2) && NearPixel(image.At(340, 190), 0xFF4A241A, 2);
    check(read && panel == (shown[0] == 'y'), std::string(file) + (shown[0] == 'y' ? ": menu panel shown" : ": no menu panel"));
  }
  // The first help page: a gold heading and five lines of what it explains, not a blank card.
  Image help;
  check(Read(dir + "/help.png", &help), "help screenshot read");
  int gold = 0;
  for (int y = 14; help.width > 0 && y < 50; ++y)
    for (int x = 8; x < 472; ++x) {
      const uint32_t p = help.At(x, y);
      gold += (p & 0xFF) > 200 && (p >> 8 & 0xFF) > 170 && (p >> 16 & 0xFF) < 150;
    }
  bool lines = gold > 100;
  for (int i = 0; lines && i < 5; ++i) lines = Ink(help, 36, 66 + 27 * i, 408, 22) > 100;
  check(lines, "help page 1 shows a heading and five lines of text");
  check(run.resultVcount < 0, "the game was quit before its end");
  bool saved = false;
  const uint32_t value = ReadSave(dir, &saved);
  check(saved && value == 0, "no score was saved over the first run's 0");
  check(run.handedOver && !run.afterHandOver, "the module's last log line is the hand-over to the launcher");
  // The set-up pages, the controls, the menu and the help pages on a contact sheet of their own.
  const std::string chosen = dir + "/sheet";
  std::filesystem::remove_all(chosen);
  std::filesystem::create_directories(chosen);
  for (const auto& shot : tools::contact_sheet::FolderShots(dir))
    if (shot.label.rfind("menu-", 0) == 0)
      std::filesystem::copy_file(shot.png, chosen + "/" + std::filesystem::path(shot.png).filename().string());
  check(tools::contact_sheet::WriteModuleSheet("reversi-menus", chosen), "the menus' contact sheet written");
  return checkFailures();
}

// A custom game against ハジメ (character 0, the engine's random mover) played to its end: the
// settings, the computer's first move, every board legal, the result; play mode 1 saves nothing.
int Random(const std::string& dir) {
  const Run run = ReadLog(dir + "/log.txt");
  check(run.settings == "play mode 1, player 0, opponent 0, order 1, pieces 0, board 3, background 0, hints 0",
        "custom game settings: character 0, second, board colour 3, hints on");
  check(run.boards.size() > 20, "the log holds the boards of a whole game");
  if (run.boards.empty()) return checkFailures();
  size_t first = 1;
  while (first < run.boards.size() && run.boards[first].board == run.boards[0].board) ++first;
  check(first < run.boards.size() && Count(run.boards[first].board, '*') == 4, "black (the computer) moved first");
  CheckReplay(run);
  CheckResult(run, 2, 1);
  bool saved = false;
  const uint32_t value = ReadSave(dir, &saved);
  check(saved && value == 0, "no score was saved over the first run's 0");
  return checkFailures();
}

// A later start: the title shows the score the game saved.
int LaterTitle(const std::string& dir) {
  const Run run = ReadLog(dir + "/game.log");
  Image title;
  check(Read(dir + "/title.png", &title), "title screenshot read");
  char expected[8];
  std::snprintf(expected, sizeof expected, "%05d", run.score);
  check(title.width && TitleDigits(title) == expected, "a later start shows the best score " + std::string(expected));
  // The score label: light ink on a dark ground.
  check(title.width && (title.At(193, 6) & 0xFF) < 60 && Ink(title, 192, 5, 44, 9) > 10, "the SCORE label reads light on dark");
  // The title's tune, a stream of the ATRAC3 slots, while the title waits: its four notes a
  // quarter second each, over and over.
  const std::vector<int> tune = {330, 415, 494, 659};
  const std::vector<int> heard = headless::NotesHeard(dir + "/audio.wav", 760, 950, tune, 300);
  bool inTurn = heard.size() >= 8;
  for (size_t i = 1; i < heard.size(); ++i) {
    const auto at = std::find(tune.begin(), tune.end(), heard[i - 1]) - tune.begin();
    inTurn &= heard[i] == tune[size_t(at + 1) % tune.size()];
  }
  std::string notes;
  for (int hz : heard) notes += " " + std::to_string(hz);
  check(inTurn, "the title's tune is heard note after note:" + notes);
  // The network page with JOIN highlighted: the caption above the items, HOST and BACK readable
  // in their own rows (145, 106 + 30 i, 189, 25), and the highlighted JOIN between them.
  Image network;
  check(Read(dir + "/network.png", &network), "network page screenshot read");
  if (network.width) {
    check(Ink(network, 117, 72, 246, 32) > 50, "the NETWORK caption above the items");
    check(Ink(network, 147, 110, 185, 18) > 30 && Ink(network, 147, 170, 185, 18) > 30, "HOST and BACK readable");
    check(NearPixel(network.At(146, 137), 0xFF3CC8F0, 3), "JOIN highlighted in its row");
  }
  return checkFailures();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reversi_check quick|custom|title DIR\n");
    return 100;
  }
  const std::string form = argv[1];
  if (form == "quick") return Quick(argv[2]);
  if (form == "title") return LaterTitle(argv[2]);
  if (form == "random") return Random(argv[2]);
  return Custom(argv[2]);
}
