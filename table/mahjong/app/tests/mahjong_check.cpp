// Checks a headless run of the mahjong module: its log (the game's start, each hand's end, the
// final ranking, the hand-over), the screenshots at named pixels and the save.
//
//   mahjong_check first|quick|short|custom|sounds DIR     DIR holds log.txt, the screenshots and ms/
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "table/engine/data/engine_members.h"
#include "table/mahjong/data/help_pages.h"
#include "table/mahjong/data/mahjong_members.h"
#include "table/mahjong/data/module_members.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/wav_peak.h"
#include "tools/pictures/png_reader.h"

namespace {

// Check adds to this count and main returns it as the exit status, so 0 means that everything
// checked passed.
int failures = 0;
// Set once by main before a form runs; the log, the screenshots, the save and the audio are all
// looked up below it.
std::string dir;

// Prints a line whether the check passes or not and never stops the run, so one run shows every
// failure. A caller that can't go on after a failure has to test the condition again itself, as
// SavedBest and CheckFinal do.
void Check(bool ok, const std::string& what) {
  std::printf("%-72s %s\n", what.c_str(), ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

// Compares the three low bytes one by one and ignores the top one, the alpha. The tolerance is
// inclusive: with 8, a channel of 0x40 matches 0x48 but not 0x49.
bool Near(uint32_t a, uint32_t b, int tolerance = 8) {
  for (int shift = 0; shift < 24; shift += 8) {
    // The channels become signed before the subtraction; an unsigned difference would wrap to a
    // huge value when b's channel is the larger.
    const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

tools::pictures::PngPicture Shot(const std::string& name) {
  tools::pictures::PngPicture p;
  Check(tools::pictures::readPng(dir + "/" + name, &p) && p.width == 480 && p.height == 272, name + " read");
  // An unreadable picture has already counted as a failure above; an all-zero screen of full size
  // takes its place, so that the callers' pixel reads still have something to land on.
  if (p.pixels.empty()) p.pixels.assign(480 * 272, 0), p.width = 480, p.height = 272;
  return p;
}

// Pixels of the rectangle near the colour.
int Count(const tools::pictures::PngPicture& p, int x, int y, int w, int h, uint32_t colour) {
  int n = 0;
  // The right and bottom edges are excluded, so (0, 0, 480, 272) covers the whole screen exactly.
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += Near(p.At(i, j), colour);
  return n;
}

// The message carries both the expected and the seen colour, so a failed line in the output is
// enough to tell what was on the screen. Both are printed with the alpha byte, though Near doesn't
// compare it.
void Probe(const tools::pictures::PngPicture& p, int x, int y, uint32_t colour, const std::string& what) {
  char text[160];
  std::snprintf(text, sizeof text, "%s at (%d, %d) is %08X (seen %08X)", what.c_str(), x, y, colour, p.At(x, y));
  Check(Near(p.At(x, y), colour), text);
}

// A file that can't be opened reads as an empty string, so its absence shows up in the checks on
// the contents. Binary mode keeps the save's bytes as they are.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Empty when there is no save, which matches neither the four zero bytes of FirstStart nor the
// size wanted by SavedBest.
std::vector<uint8_t> Save() {
  const std::string s = ReadAll(dir + "/ms/PSP/SAVEDATA/QRTZ40029-13/DATA.BIN");
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The best score as a little-endian 32-bit number: bytes 10 27 00 00 give 0x2710, or 10,000. A
// save of the wrong size gives -1, which CheckFinal can't mistake for a good value because it
// never expects less than 0.
int32_t SavedBest() {
  const std::vector<uint8_t> b = Save();
  Check(b.size() == 4, "the save holds 4 bytes");
  if (b.size() != 4) return -1;
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more isn't shifted
  // into the sign of an int.
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Reads the score by colour, not by shape: each digit has its own colour in kDigitColours, and a
// cell of 8 by 9 pixels counts as digit d when at least 20 of its 72 pixels are near that colour.
// A cell that matches no digit stays '?', which makes the comparison in CheckTitle fail.
std::string TitleDigits(const tools::pictures::PngPicture& p) {
  std::string digits;
  for (int k = 0; k < 7; ++k) {
    char seen = '?';
    for (int d = 0; d < 10; ++d)
      if (Count(p, 232 + 8 * k, 5, 8, 9, table_members::kDigitColours[d]) >= 20) seen = char('0' + d);
    digits += seen;
  }
  return digits;
}

// The title with the cursor on `cursor`: that entry drawn selected, the others as their strips.
void CheckTitle(const std::string& name, int cursor) {
  // The four entries lie 24 pixels apart, probed at y = 160, 184, 208 and 232.
  const auto p = Shot(name);
  for (int i = 0; i < 4; ++i)
    Probe(p, 170, 160 + 24 * i, i == cursor ? table_members::kRowSelected : table_members::kRowStrips[i],
          name + ": entry " + std::to_string(i));
  Check(TitleDigits(p) == "0000000", name + ": the best shows 0000000 (seen " + TitleDigits(p) + ")");
}

// ---- The game's log -----------------------------------------------------------------------------

struct Hand {
  std::string kind;
  // winners lists seat numbers and is empty unless the hand was won; points and tenpai are indexed
  // by seat, with a tenpai of 1 for a seat that is tenpai.
  std::vector<int> winners, points, changes, tenpai;
  int honba = 0, nextHonba = 0, deposits = 0, dealer = 0, nextDealer = 0;
};

// Empty items are dropped, so the "[]" of a hand without winners gives an empty list and a doubled
// or trailing space does no harm; stoi would throw on an empty item.
std::vector<int> Ints(const std::string& text, char separator) {
  std::vector<int> v;
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, separator))
    if (!item.empty()) v.push_back(std::stoi(item));
  return v;
}

// Collects the hands in log order. A line that departs from the pattern is passed over without an
// error, which is why CheckGame also asks for a least number of hands.
std::vector<Hand> Hands(const std::string& log) {
  static const std::regex line(
      R"(mahjong hand (\w+) winners \[([0-9,]*)\] points ([-0-9 ]+) changes ([-0-9 ]+) tenpai ([0-9 ]+) )"
      R"(honba (\d+)->(\d+) deposits (\d+) dealer (\d)->(\d))");
  std::vector<Hand> hands;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
    const std::smatch& m = *it;
    Hand h;
    h.kind = m[1];
    h.winners = Ints(m[2], ',');
    h.points = Ints(m[3], ' ');
    h.changes = Ints(m[4], ' ');
    h.tenpai = Ints(m[5], ' ');
    h.honba = std::stoi(m[6]);
    h.nextHonba = std::stoi(m[7]);
    h.deposits = std::stoi(m[8]);
    h.dealer = std::stoi(m[9]);
    h.nextDealer = std::stoi(m[10]);
    hands.push_back(h);
  }
  return hands;
}

// Where the next hand starts: the dealer keeps the deal with one more honba after his own win, a
// draw in which he is tenpai (the default keeps the deal) and an abortive draw; another's win
// passes the deal and clears the honba; any other draw passes it with one more honba.
void CheckFollows(const Hand& h, const Hand& next, int index) {
  bool dealerWon = false;
  // With several winners it is enough that the dealer is one of them.
  for (int w : h.winners) dealerWon |= w == h.dealer;
  // Starts from the case where the dealer stays with one more honba; the two tests below change
  // only what differs. Kinds other than "win" and "draw" therefore keep the deal.
  int honba = h.honba + 1, dealer = h.dealer;
  // The seats wrap: if seat 3 deals at honba 2 and another seat wins, the next hand must show
  // honba 0 and dealer 0.
  if (h.kind == "win" && !dealerWon) honba = 0, dealer = (h.dealer + 1) % 4;
  // Only the dealer moves here; the honba keeps the one added above.
  if (h.kind == "draw" && h.tenpai[h.dealer] != 1) dealer = (h.dealer + 1) % 4;
  Check(next.honba == honba && next.dealer == dealer,
        "hand " + std::to_string(index + 1) + " (" + h.kind + "): next honba " + std::to_string(next.honba) +
            ", dealer " + std::to_string(next.dealer));
}

// The hands logged add up and follow each other. A game played to its end has one final ranking
// and the save holds the human's final score when the course sets records, else nothing.
void CheckGame(const std::string& log, const std::string& start) {
  Check(log.find(start) != std::string::npos, "the game starts: " + start);
  const std::vector<Hand> hands = Hands(log);
  Check(hands.size() >= 4, "at least four hands logged (" + std::to_string(hands.size()) + ")");
  for (size_t i = 0; i < hands.size(); ++i) {
    const Hand& h = hands[i];
    // A deposit is 1,000 points that have left a player's score but not the table: with two
    // deposits lying, the four scores must make 98,000.
    int sum = 1000 * h.deposits;
    for (int p : h.points) sum += p;
    Check(h.points.size() == 4 && sum == 100000,
          "hand " + std::to_string(i + 1) + ": points and deposits make 100,000 (" + std::to_string(sum) + ")");
    // Comparing the two truths catches both a win without winners and a draw that names some.
    Check((h.kind == "win") == !h.winners.empty(), "hand " + std::to_string(i + 1) + ": winners match its kind");
    // The last hand logged has no successor to compare with.
    if (i + 1 < hands.size()) CheckFollows(h, hands[i + 1], int(i));
  }
}

void CheckFinal(const std::string& log, bool record) {
  static const std::regex finalLine(R"(mahjong final (\d):(-?\d+):(-?\d+) (\d):(-?\d+):(-?\d+) (\d):(-?\d+):(-?\d+) )"
                                    R"((\d):(-?\d+):(-?\d+) human (\d):(-?\d+))");
  std::smatch m;
  const bool ranked = std::regex_search(log, m, finalLine);
  Check(ranked, "the final ranking is logged");
  // Without a match the groups below are empty and stoi would throw.
  if (!ranked) return;
  int sum = 0;
  // Each rank takes three groups, of which the third is the final score: groups 3, 6, 9 and 12.
  for (int r = 0; r < 4; ++r) sum += std::stoi(m[3 + 3 * r]);
  Check(sum == 0, "the finals sum to 0 (" + std::to_string(sum) + ")");
  // Group 13 is the human's seat, group 14 his final score.
  const int human = std::stoi(m[14]);
  const int best = SavedBest();
  // A losing game leaves the best at 0: with records on, a final of -12 expects 0 and one of 35
  // expects 35. With records off the save must still hold 0, whatever the score.
  const int expected = record ? std::max(0, human) : 0;
  Check(best == expected, "the save holds " + std::to_string(best) + " for the human's " + std::to_string(human));
  // The search begins one character past the start of the first ranking, so it can't find that one
  // again.
  Check(log.find("mahjong final", m.position(0) + 1) == std::string::npos, "one game only");
}

// ---- The forms ----------------------------------------------------------------------------------

void FirstStart(const std::string& log) {
  Check(Save() == std::vector<uint8_t>(4, 0), "the first start saves 4 zero bytes");
  CheckTitle("title.png", 0);
  for (int page = 1; page <= 5; ++page) {
    const auto p = Shot("help-" + std::to_string(page) + ".png");
    // Each page is recognised by its ground colour, which must fill more than half the screen,
    // 65,280 pixels.
    Check(Count(p, 0, 0, 480, 272, mahjong_members::kInfoGrounds[page - 1]) > 480 * 272 / 2,
          "help page " + std::to_string(page) + " shown");
  }
  Check(Count(Shot("help-up.png"), 0, 0, 480, 272, mahjong_members::kInfoGrounds[0]) > 480 * 272 / 2,
        "Up on the first help page stays there");
  Check(Count(Shot("help-down.png"), 0, 0, 480, 272, mahjong_members::kInfoGrounds[4]) > 480 * 272 / 2,
        "Down on the fifth help page stays there");
  CheckTitle("back.png", 0);
  Check(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"") != std::string::npos,
        "the title's fourth entry hands over to the launcher");
}

void SettingsPage(const std::string& name) {
  const auto p = Shot(name);
  Probe(p, 200, 70, 0xffdcb862, name + ": the panel");
  Probe(p, 78, 130, 0xff9a4d3a, name + ": the panel's border");
  Probe(p, 86, 120, 0xff4482ff, name + ": the cursor around the first portrait");
  Probe(p, 2, 246, 0xff9a4d3a, name + ": the instruction bar");
  Probe(p, 477, 270, 0xff9a4d3a, name + ": the instruction bar");
}

void TableInPlay(const std::string& name) {
  const auto p = Shot(name);
  // The limits leave room for what is drawn over the grounds: 600 of 1,200 pixels here, 4,000 of
  // 26,000 on the score board and 300 of 12,240 for the tile faces.
  Check(Count(p, 0, 0, 60, 20, mahjong_members::kTablePictures[0].ground) > 600, name + ": the table's ground");
  Check(Count(p, 345, 30, 130, 200, mahjong_members::kTablePictures[1].ground) > 4000, name + ": the score board");
  Check(Count(p, 0, 236, 340, 36, mahjong_members::kFace) > 300, name + ": the human's tiles face up");
}

// The module's screens on one sheet, in the order a player meets them.
void ContactSheet() {
  // The title and help pictures come from the "first" run's folder and the windows from
  // MAHJONG_VIEW_SHOTS, so both must have been made before this form runs.
  const std::string first = dir + "/../../First/game/", view = std::string(MAHJONG_VIEW_SHOTS) + "/";
  const std::pair<std::string, std::string> shots[] = {
      {first + "title.png", "01 title"}, {dir + "/config.png", "02 settings"}, {first + "help-1.png", "03 help 1"},
      {first + "help-2.png", "04 help 2"}, {first + "help-3.png", "05 help 3"}, {first + "help-4.png", "06 help 4"},
      {first + "help-5.png", "07 help 5"}, {dir + "/table.png", "08 a hand in play"},
      {view + "mahjong_table_view_41.png", "09 win window"}, {view + "mahjong_table_view_42.png", "10 score window"},
      {view + "mahjong_table_view_47.png", "11 draw window"}, {view + "mahjong_table_view_60.png", "12 final ranking"},
  };
  const std::string folder = dir + "/sheet";
  // Emptied first, so that pictures of an earlier run don't end up on the sheet.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& [from, name] : shots) {
    // With an error code a missing picture is one failed check instead of an exception, and the
    // others are still copied.
    std::error_code error;
    std::filesystem::copy_file(from, folder + "/" + name + ".png", error);
    Check(!error, name + ": the screenshot for the contact sheet");
  }
  Check(tools::contact_sheet::WriteModuleSheet("mahjong", folder), "the contact sheet written");
}

void Quick(const std::string& log) {
  SettingsPage("config.png");
  TableInPlay("table.png");
  // Bit 0 of the rules is set here and clear in Short's 0x386062AA: this is the longer game, so
  // the run ends before a ranking and CheckFinal isn't called.
  CheckGame(log, "mahjong start rules 0x386062AB seats 0 2 3 4 record 1");
  Check(log.find("mahjong final") == std::string::npos, "the game of two wind rounds goes on past the run");
  ContactSheet();
}

void Short(const std::string& log) {
  CheckGame(log, "mahjong start rules 0x386062AA seats 0 3 3 4 record 0");
  // This course sets no records, so the save must stay at 0 even if the human wins.
  CheckFinal(log, false);
}

void Custom(const std::string& log) {
  SettingsPage("config.png");
  // The first option at 0, the two-han minimum at 4 (bit 1 of byte 3): the rest are defaults.
  Check(log.find("mahjong start rules 0x3A6062AA seats 0 3 3 4 record 0") != std::string::npos,
        "the custom game starts with its opponents and rules");
  const auto pause = Shot("pause.png");
  Probe(pause, 100, 100, 0xff4a241a, "pause.png: the dialog's window");
  // The lit button has to fill more than 2,000 of the 4,320 pixels; the same rectangle is counted
  // again in after.png, where fewer than 20 may remain.
  Check(Count(pause, 80, 124, 180, 24, tools::pictures::Rgba(250, 170, 40)) > 2000, "pause.png: the first button lit");
  Check(Count(Shot("help-a.png"), 0, 0, 480, 272, mahjong_members::kHelpGrounds[0]) > 480 * 272 / 2, "the help window's first picture");
  Check(Count(Shot("help-b.png"), 0, 0, 480, 272, mahjong_members::kHelpGrounds[1]) > 480 * 272 / 2, "the help window's second picture");
  const auto rules = Shot("rules.png");
  Check(Count(rules, 0, 0, 480, 50, mahjong_members::kRuleGround) > 10000, "rules.png: the rules window");
  Check(Count(Shot("after.png"), 80, 124, 180, 24, tools::pictures::Rgba(250, 170, 40)) < 20,
        "after.png: the pause dialog closed over the seat draw");
  CheckTitle("end.png", 0);
  // The title seen in end.png was thus reached by leaving the game, not by playing it out.
  Check(log.find("mahjong hand") == std::string::npos, "no hand ended: the game was left");
}

}  // namespace

// The effects bank's request i sounds at 660 Hz raised i semitones, a tenth of a second.
double EffectHertz(int effect) { return 660.0 * std::pow(2.0, effect / 12.0); }

// The vertical blank counts at which the tone starts sounding, in steps of 3.
std::vector<int> Onsets(const std::string& wav, double hertz, int frames) {
  constexpr int kHeard = 1500;
  std::vector<int> onsets;
  // Only the change from silent to sounding is recorded: a tone heard at 30, 33 and 36 gives the
  // single onset 30. Two sounds with no silent step between them count as one. A tenth of a second
  // is about 6 vertical blanks, so steps of 3 don't skip over an effect.
  bool was = false;
  for (int v = 0; v < frames; v += 3) {
    const bool now = headless::ToneAfter(wav, v, hertz) > kHeard;
    if (now && !was) onsets.push_back(v);
    was = now;
  }
  return onsets;
}

// The seat draw sounds each tile taken; the dice roll on the second player and land; the deal
// sounds its tiles; the discards sound theirs.
void Sounds() {
  const std::string wav = dir + "/audio.wav";
  // The effects are told apart by pitch alone: request 2 is about 741 Hz, 9 about 1,110 Hz and 10
  // about 1,176 Hz.
  const std::vector<int> rolling = Onsets(wav, EffectHertz(2), 3200), landing = Onsets(wav, EffectHertz(10), 3200),
                         tiles = Onsets(wav, EffectHertz(9), 3200);
  std::printf("dice rolling at %d, landing at %d; %zu tile sounds\n", rolling.empty() ? -1 : rolling.front(),
              landing.empty() ? -1 : landing.front(), tiles.size());
  // The emptiness tests come first because front() may not be called on an empty list.
  Check(!rolling.empty() && !landing.empty() && rolling.front() < landing.front(), "the dice roll, then land");
  Check(!tiles.empty() && !landing.empty() && tiles.front() < landing.front(), "the seat draw's tiles sound before the dice");
  // If the landing was never heard nothing counts as after it, so this check fails as well.
  const auto afterDice = std::count_if(tiles.begin(), tiles.end(), [&](int v) { return !landing.empty() && v > landing.front(); });
  Check(afterDice >= 10, "the deal and the discards sound their tiles");
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mahjong_check first|quick|short|custom|sounds DIR\n");
    return 100;
  }
  const std::string form = argv[1];
  dir = argv[2];
  // Read for every form, though "sounds" judges the audio alone.
  const std::string log = ReadAll(dir + "/log.txt");
  if (form == "first") {
    FirstStart(log);
  } else if (form == "quick") {
    Quick(log);
  } else if (form == "short") {
    Short(log);
  } else if (form == "custom") {
    Custom(log);
  } else if (form == "sounds") {
    Sounds();
  } else {
    // An unknown form ends with the same status as a wrong number of arguments, before anything is
    // checked.
    return 100;
  }
  return failures;
}
