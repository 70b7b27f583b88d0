// Checks a headless run of the dice module: every logged throw's hand, every result's outcome and
// amounts and the points after each settlement, recomputed from the logged faces and stakes by the
// checker's own reading of the table rules; and the run's screenshots at named pixels, matched to
// the round states through the traced display counts.
//   pebblo_check DIR FORM    (FORM Computer, EightPlayers or MissingData)
// DIR holds log.txt and the screenshots shot-VCOUNT.png. With --plan FIRST LAST EVERY it checks
// nothing and lists the display counts of the grid whose screenshots the checks would read.

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "games/framework/tests/setup_probe.h"
#include "games/pebblo/hud/pebblo_sheet.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/fwsheet/fwpalette.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/headless/headless_run.h"
#include "tools/headless/run_check.h"

namespace {

using headless::check;

struct Rules {
  int players = 2, cpu = 0, start = 0, change = 0, limit = 0, out = 0, draw = 0, p123 = 0, p456 = 0, triples = 0;
};

std::vector<int> List(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::atoi(item.c_str()));
  return out;
}

// The value after "key=" in a line.
std::string Field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}
int IntField(const std::string& line, const std::string& key) { return std::atoi(Field(line, key).c_str()); }

// ---- The rules, as the players of this game tell them ------------------------------------------

enum { kNone = 0, k123 = 7, k456 = 8, k111 = 9, kTriple = 15, kOut = 16 };

// Faces are 1..6 here (the log's face indices plus one); a 7 is the die out of the bowl.
int Hand(const std::vector<int>& faces, bool banker, const Rules& r) {
  int count[8] = {};
  for (int f : faces) ++count[f];
  if (count[7] > 0) return kOut;
  if (count[1] && count[2] && count[3]) return banker || r.p123 ? k123 : kNone;
  if (count[4] && count[5] && count[6]) return banker || r.p456 ? k456 : kNone;
  for (int v = 1; v <= 6; ++v) {
    if (count[v] == 3) {
      if (!banker && r.triples < 5) return v;
      const int rule = banker ? r.triples % 5 : r.triples - 5;
      if (rule == 4) return 6;
      if (v == 1) return rule == 3 ? kTriple : k111;
      if (v == 5) return rule == 1 || rule == 2 ? 13 : kTriple;
      return rule == 2 ? (v == 6 ? 14 : 8 + v) : kTriple;
    }
  }
  for (int v = 1; v <= 6; ++v)
    if (count[v] == 2)
      for (int w = 1; w <= 6; ++w)
        if (count[w] == 1) return w;
  return kNone;
}

bool Triple(int h) { return h >= k111 && h <= kTriple; }
bool Strong(int h) { return h == 6 || h == k456 || Triple(h); }
bool Weak(int h) { return h == 1 || h == k123 || h == kOut; }

int BankerWinTimes(int h, const Rules& r) {
  if (h == k456) return 2;
  if (h == k111) return r.triples % 5 == 0 ? 5 : 10;
  if (h >= 10 && h <= 14) return h - 8;
  if (h == kTriple) return 3;
  return 1;
}
int ChildWinTimes(int h, const Rules& r) {
  if (h == k111) return r.triples == 5 ? 5 : 10;
  return BankerWinTimes(h, r);
}

// ---- The log -------------------------------------------------------------------------------------

struct StateSpan {
  int state, from, to;  // display counts
};

struct Run {
  Rules rules;
  std::vector<StateSpan> states;
  int throws = 0, results = 0, settlements = 0, seriesEnds = 0, bankerChanges = 0;
  bool leftToTitle = false, handedOver = false;
};

void CheckLog(const std::string& log, Run* run) {
  std::istringstream in(log);
  std::string line;
  Rules& r = run->rules;
  std::vector<int> points, pending;
  int bankerHand = -1, childHand = -1, lastChild = -1, lastBanker = -1;
  int lastState = -1, lastVcount = 0;
  bool started = false;
  while (std::getline(in, line)) {
    if (line.rfind("pebblo rules ", 0) == 0) {
      r.players = IntField(line, "players"), r.cpu = IntField(line, "cpu"), r.start = IntField(line, "start");
      r.change = IntField(line, "change"), r.limit = IntField(line, "limit"), r.out = IntField(line, "out");
      r.draw = IntField(line, "draw"), r.p123 = IntField(line, "p123"), r.p456 = IntField(line, "p456");
      r.triples = IntField(line, "triples");
      const int start[3] = {100, 300, 500};
      points.assign(std::size_t(r.players), start[r.start]);
      started = true;
    } else if (line.rfind("pebblo state=", 0) == 0) {
      const int state = IntField(" " + line.substr(7), "state"), vcount = IntField(line, "vcount");
      if (lastState >= 0) run->states.push_back({lastState, lastVcount, vcount});
      if (state == 20) ++run->seriesEnds;
      lastState = state, lastVcount = vcount;
    } else if (line.rfind("pebblo throw ", 0) == 0 && started) {
      ++run->throws;
      std::vector<int> faces = List(Field(line, "faces"));
      for (int& f : faces) ++f;
      const bool banker = IntField(line, "role") == 0;
      const int hand = Hand(faces, banker, r);
      check(faces.size() == 3 && hand == IntField(line, "hand"), "the hand of " + line);
      check((hand == kOut) == (IntField(line, "out") == 1), "out of the bowl in " + line);
      (banker ? bankerHand : childHand) = hand;
      if (!banker) lastChild = IntField(line, "player");
    } else if (line.rfind("pebblo result ", 0) == 0 && started) {
      ++run->results;
      const int outcome = IntField(line, "outcome"), banker = IntField(line, "banker"), child = IntField(line, "child");
      const std::vector<int> amounts = List(Field(line, "amounts")), bets = List(Field(line, "bets"));
      check(int(amounts.size()) == r.players && int(bets.size()) == r.players, "the lists of " + line);
      if (int(amounts.size()) != r.players || int(bets.size()) != r.players) continue;
      if (lastBanker >= 0 && banker != lastBanker) ++run->bankerChanges;
      lastBanker = banker;
      std::vector<int> want(std::size_t(r.players), 0);
      if (child < 0) {
        // Against every child: a strong hand wins, a weak one (or no hand when the throws ran out) loses.
        check(outcome == (Strong(bankerHand) ? 1 : 2) && (Strong(bankerHand) || Weak(bankerHand) || bankerHand == kNone),
              "the banker's outcome in " + line);
        for (int p = 0; p < r.players; ++p)
          if (p != banker)
            want[std::size_t(p)] = outcome == 1 ? -bets[std::size_t(p)] * BankerWinTimes(bankerHand, r)
                                                : bets[std::size_t(p)] * (bankerHand == k123 ? 2 : 1);
      } else {
        check(child == lastChild, "the child of " + line);
        int expected = 4;  // no hand after the last throw
        if (Strong(childHand)) expected = 3;
        else if (childHand >= 2 && childHand <= 5)
          expected = childHand > bankerHand ? 3 : childHand < bankerHand ? 4 : r.draw == 0 ? 5 : 4;
        check(bankerHand >= 2 && bankerHand <= 5, "the banker's point before the children's " + line);
        check(outcome == expected, "the child's outcome in " + line);
        const int bet = bets[std::size_t(child)];
        if (outcome == 3) want[std::size_t(child)] = bet * ChildWinTimes(childHand, r);
        if (outcome == 4) want[std::size_t(child)] = childHand == k123 ? -2 * bet : -bet;
      }
      check(amounts == want, "the amounts of " + line);
      pending = amounts;
      for (int p = 0; p < r.players; ++p) pending[std::size_t(p)] = p == banker ? 0 : amounts[std::size_t(p)];
      int bankerDelta = 0;
      for (int a : pending) bankerDelta -= a;
      pending[std::size_t(banker)] = bankerDelta;
    } else if (line.rfind("pebblo points ", 0) == 0 && started) {
      ++run->settlements;
      const std::vector<int> got = List(line.substr(14));
      for (int p = 0; p < r.players && p < int(pending.size()); ++p)
        points[std::size_t(p)] = std::min(points[std::size_t(p)] + pending[std::size_t(p)], 9999);
      check(got == points, "the points after a settlement: " + line);
      points = got;
      pending.clear();
    } else if (line.rfind("pebblo topup ", 0) == 0) {
      for (int& p : points) p += std::atoi(line.c_str() + 13);
    } else if (line.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"") !=
               std::string::npos) {
      run->handedOver = true;
    }
  }
  if (lastState >= 0) run->states.push_back({lastState, lastVcount, lastVcount + 100000});
}

// ---- Screenshots ---------------------------------------------------------------------------------

using headless::Image;

bool Read(const std::string& path, Image* image) {
  *image = headless::ReadPng(path);
  return image->width > 0;
}

// Whether a pixel is near a 0xRRGGBB colour: each channel at most 30 away.
bool IsColour(const Image& image, int x, int y, std::uint32_t rgb, int tolerance = 31) {
  return headless::Is(image, x, y, int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF), tolerance);
}

// Pixels of the dice's ivory in the bowl's middle, clear of the panels and their markers.
int Ivory(const Image& image) {
  return headless::Count(image, 150, 40, 310, 176, [](const unsigned char* p) {
    const int hi = std::max({int(p[0]), int(p[1]), int(p[2])}), lo = std::min({int(p[0]), int(p[1]), int(p[2])});
    return p[0] > 190 && p[1] > 180 && p[2] > 150 && hi - lo < 60;
  });
}

// The screenshots by display count, and the state each lies in (-1 on the first frames of a state,
// which may still show the state before).
std::map<int, std::string> Shots(const std::string& dir) {
  std::map<int, std::string> shots;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("shot-", 0) == 0) shots[std::atoi(name.c_str() + 5)] = e.path().string();
  }
  return shots;
}
int StateAt(const Run& run, int vcount, int settled) {
  for (const StateSpan& s : run.states)
    if (vcount >= s.from + settled && vcount < s.to - 2) return s.state;
  return -1;
}

// 14 display counts into a state: the windows' six-frame fade-in is over.
constexpr int kSettled = 14;

// The states whose screenshots are probed: the two throw prompts, the two rollings and the result
// windows.
bool Probed(int state) {
  return state == 4 || state == 8 || state == 5 || state == 9 || state == 14 || state == 15 || state == 17 || state == 18 ||
         state == 19;
}

// The display counts of the grid first, first + every, ... up to last that fall in probed states
// (screenshots cost the run its time; elsewhere they would go unread).
std::vector<int> PlanShots(const Run& run, int first, int last, int every) {
  std::vector<int> frames;
  for (int vcount = first; vcount <= last; vcount += every)
    if (Probed(StateAt(run, vcount, kSettled))) frames.push_back(vcount);
  return frames;
}

void CheckShots(const std::string& dir, const Run& run, bool models) {
  int panels = 0, readouts = 0, emptyThrows = 0, rolling = 0, diceSeen = 0, windows = 0;
  const std::uint32_t panel = tools::fwsheet::cellColour(96), readout = tools::fwsheet::cellColour(97),
                      window = pebblo::kSheetWindowGround;
  for (const auto& [vcount, path] : Shots(dir)) {
    const int state = StateAt(run, vcount, kSettled);
    if (!Probed(state)) continue;
    Image image;
    if (!Read(path, &image) || image.width != 480) {
      check(false, "cannot read " + path);
      continue;
    }
    const std::string at = " at display count " + std::to_string(vcount);
    if (state == 4) {  // BANKER_THROW: panels in both columns, the banker's readout, no dice
      ++panels, ++readouts, ++emptyThrows;
      check(IsColour(image, 2, 80, panel) && IsColour(image, 476, 80, panel), "the panels at x 0 and 366" + at);
      check(IsColour(image, 172, 52, readout), "the banker's readout" + at);
      // Once the stake window has slid out (14 frames), nothing white stands in the bowl.
      if (StateAt(run, vcount, 40) == 4) check(Ivory(image) == 0, "no dice while the banker has not thrown" + at);
    }
    // The prompt's first line ends with the thrower's role: nothing after it (once its window is opaque).
    if ((state == 4 || state == 8) && StateAt(run, vcount, 24) == state)
      check(IsColour(image, 330, 195, window), "the throw prompt's first line clear after its words" + at);
    if (state == 5 || state == 9) {
      ++rolling;
      diceSeen += Ivory(image) > 150;
    }
    if (state == 14 || state == 15 || state == 17 || state == 18 || state == 19) {
      ++windows;
      check(IsColour(image, 240, 212, window), "the result window" + at);  // its centre, between the lines
    }
  }
  check(panels > 0 && readouts > 0 && emptyThrows > 0, "no screenshot in a banker's throw prompt");
  check(windows > 0, "no screenshot of a result window");
  check(rolling > 0, "no screenshot of rolling dice");
  if (models) check(diceSeen * 2 >= rolling, "the dice in the bowl in " + std::to_string(diceSeen) + " of " +
                                                 std::to_string(rolling) + " rolling screenshots");
  else check(diceSeen == 0, "dice drawn without their model");
}

// The setup's top page: the picture's frame is closed on all four sides in the frame's colour (its
// sides show left and right of the picture, x 6..10 and 67..73), and the name plate ends above
// the summary panel's first heading, which stands on the screen's own ground.
void CheckSetupPage(const std::string& path) {
  Image image;
  if (!Read(path, &image) || image.width != 480) {
    check(false, "cannot read " + path);
    return;
  }
  const std::uint32_t frame = tools::fwsheet::menuShapeColour(12);
  for (const int x : {8, 71})
    for (const int y : {60, 80, 100})
      check(IsColour(image, x, y, frame), "the setup picture frame's side at (" + std::to_string(x) + ", " +
                                              std::to_string(y) + "): " + headless::Colour(image, x, y));
  // The plate's ground, left of its name; the heading's rows hold none of it.
  const unsigned char* plate = image.At(12, 4);
  const int covered = headless::CountNear(image, 96, 44, 170, 60, plate[0], plate[1], plate[2], 12);
  check(covered == 0, "the name plate under the first heading: " + std::to_string(covered) + " pixels");
  check(headless::Lit(image, 96, 44, 170, 60) > 40, "the first heading of the summary panel");
  const int streaks = fwprobe::setupFrameStreaks(image, frame, tools::fwsheet::menuShapeColour(36));
  check(streaks == 0, "the picture's frame and the top list's window flat along their edges: " + std::to_string(streaks) +
                          " pixels off");
}

// The start confirmation: the summary panel ends above the dialog, so no bar of it stands on the
// dialog's question row (y 184 to the choice boxes at 208), and the question is written there.
void CheckConfirmation(const std::string& path) {
  Image image;
  if (!Read(path, &image) || image.width != 480) {
    check(false, "cannot read " + path);
    return;
  }
  const std::uint32_t bar = tools::fwsheet::menuShapeColour(45);
  const int onDialog = headless::CountNear(image, 96, 184, 476, 207, int(bar >> 16), int(bar >> 8 & 0xFF), int(bar & 0xFF), 12);
  check(onDialog == 0, "the summary panel over the start confirmation: " + std::to_string(onDialog) + " pixels");
  check(headless::Lit(image, 140, 188, 340, 208) > 150, "the start confirmation's question");
  check(headless::CountNear(image, 96, 16, 476, 184, int(bar >> 16), int(bar >> 8 & 0xFF), int(bar & 0xFF), 12) > 2000,
        "the summary panel above the start confirmation");
}

}  // namespace

int main(int argc, char** argv) {
  const bool plan = argc == 7 && std::strcmp(argv[3], "--plan") == 0;
  if (argc != 3 && !plan) {
    std::fprintf(stderr, "usage: pebblo_check DIR FORM [--plan FIRST LAST EVERY]\n");
    return 2;
  }
  const std::string dir = argv[1], form = argv[2];
  headless::checkQuietly(true);  // thousands of checks: only the failures are worth reading
  const std::string log = headless::readText(dir + "/log.txt");
  Run run;
  CheckLog(log, &run);
  if (plan) {
    // A first run's log: the display counts worth a screenshot in its repetition, one a line.
    for (int vcount : PlanShots(run, std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])))
      std::printf("%d\n", vcount);
    return 0;
  }
  std::printf("%d throws, %d results, %d settlements, %d banker changes, %d series ends\n", run.throws, run.results,
              run.settlements, run.bankerChanges, run.seriesEnds);
  check(run.results >= 3 && run.settlements >= 3, "fewer than three rounds settled");
  check(run.results == run.settlements || run.results == run.settlements + 1, "results and settlements differ");
  if (form == "EightPlayers") {
    check(run.rules.players == 8 && run.rules.change == 1 && run.rules.limit == 2, "the eight players' rules");
    check(run.seriesEnds >= 1, "the series did not end");
    check(run.bankerChanges >= 7, "the banker changed " + std::to_string(run.bankerChanges) + " times");
  } else {
    check(run.rules.cpu == 1 && run.rules.players == 2, "a match against the computer");
    check(run.handedOver, "the hand-over to the launcher with the empty argument");
  }
  CheckShots(dir, run, form != "MissingData");
  CheckSetupPage(dir + "/setup.png");
  CheckConfirmation(dir + "/confirm.png");
  if (form != "MissingData") headless::checkTitleScreen(dir + "/title.png", 135);
  tools::contact_sheet::WriteModuleSheet("pebblo-" + form, dir);
  return headless::checkStatus();
}
