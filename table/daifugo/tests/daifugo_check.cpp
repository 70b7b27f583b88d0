// Checks a headless run of the daifugo module: its log (logos, the match's plays, passes and
// results, the hand-over), the cards of each play against the deck and the game they belong to,
// the local hand and the table's panels in the screenshots, and the save.
//
//   daifugo_check quick|custom DIR     DIR holds log.txt, shot-FRAME.png screenshots and ms/
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "table/daifugo/data/card_faces.h"
#include "table/daifugo/data/daifugo_members.h"
#include "table/daifugo/rules/daifugo_cards.h"
#include "table/engine/data/card_frames.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/run_check.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::check;
using headless::checkFailures;
using headless::NearPixel;

// A colour as drawn under a tint: each channel scaled by the tint's.
uint32_t Tinted(uint32_t colour, uint32_t tint) {
  uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) out |= ((colour >> shift & 0xFF) * (tint >> shift & 0xFF) / 255) << shift;
  return out;
}

// The colour of a visible card's pixel under any of the tints the flow gives a hand outside the
// local player's choice (none, and the lock, revolution and eleven-back flashes).
bool CardPixel(uint32_t pixel, uint32_t colour) {
  static constexpr uint32_t kTints[] = {0xFFFFFFFF, 0xFF00FFFF, 0xFF8080FF, 0xFF80FF80, 0xFFFFBBBB, 0xFF80AAFF};
  for (uint32_t tint : kTints)
    if (NearPixel(pixel, Tinted(colour, tint), 8)) return true;
  return false;
}

std::vector<int> Bytes(const std::string& text) {
  std::vector<int> bytes;
  std::istringstream in(text);
  std::string word;
  while (in >> word) bytes.push_back(std::stoi(word, nullptr, 16));
  return bytes;
}

struct Result {
  int game = 0, of = 0;
  int localScore = 0;
  bool matchOver = false;
};

struct Run {
  std::string log;
  std::map<int, std::vector<int>> hands;  // vcount: face rank + 16 x suit per slot
  // Every logged event: its vcount and seat (-1 a hand, -2 neither a play nor a pass).
  std::vector<std::pair<int, int>> events;
  std::vector<Result> results;
  int plays = 0, passes = 0, localPlays = 0;
  int revolutions = 0;
  bool handedOver = false;
};

// Reads the log, checking every play's cards (face rank + 16 x suit, the joker 0E): cards of the
// deck, none twice in one game, no more jokers than the game has.
Run ReadLog(const std::string& dir, int jokers) {
  Run run;
  std::ifstream in(dir + "/log.txt");
  std::stringstream all;
  all << in.rdbuf();
  run.log = all.str();
  const std::regex hand(R"(daifugo (\d+): hand ([0-9A-F ]*))"), play(R"(daifugo \d+: play seat (\d) \(-?\d+\) cards ([0-9A-F ]+))"),
      result(R"(daifugo \d+: game (\d+) of (\d+) result \[-?\d+ rank \d+ score (-?\d+)\])");
  std::map<int, int> seen;
  int jokersSeen = 0;
  bool cardsOk = true;
  std::istringstream lines(run.log);
  std::string line;
  std::smatch m;
  const std::regex event(R"(daifugo (\d+): )");
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, event)) {
      const size_t seat = line.find(" seat ");
      const bool turn = line.find(": play seat") != std::string::npos || line.find(": pass seat") != std::string::npos;
      const int who = turn ? line[seat + 6] - '0' : line.find(": hand") != std::string::npos ? -1 : -2;
      run.events.push_back({std::stoi(m[1]), who});
    }
    if (std::regex_search(line, m, hand)) run.hands[std::stoi(m[1])] = Bytes(m[2]);
    if (std::regex_search(line, m, play)) {
      ++run.plays;
      run.localPlays += m[1] == "0";
      for (int byte : Bytes(m[2])) {
        const int face = byte & 15, suit = byte >> 4;
        if (byte == DaifugoCard::kJoker) ++jokersSeen;
        else if (face < 1 || face > 13 || suit < 1 || suit > 4 || ++seen[byte] > 1) cardsOk = false;
      }
    }
    if (line.find(": pass seat") != std::string::npos) ++run.passes;
    if (line.find(": revolution") != std::string::npos) ++run.revolutions;
    if (std::regex_search(line, m, result)) {
      Result r{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), line.find("match over") != std::string::npos};
      run.results.push_back(r);
      if (jokersSeen > jokers) cardsOk = false;
      seen.clear();
      jokersSeen = 0;
    }
    if (line.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"") !=
        std::string::npos)
      run.handedOver = true;
  }
  check(cardsOk, "every play is cards of the deck, none played twice in a game");
  return run;
}

void CheckMatch(const Run& run, int games) {
  bool numbered = int(run.results.size()) == games;
  for (size_t i = 0; i < run.results.size() && numbered; ++i)
    numbered = run.results[i].game == int(i) + 1 && run.results[i].of == games &&
               run.results[i].matchOver == (int(i) + 1 == games);
  check(numbered, "results of games 1 to " + std::to_string(games) + ", the last one ending the match");
  check(run.plays > 0 && run.passes > 0 && run.localPlays > 0, "plays, passes and plays of the local seat logged");
  check(run.log.find("file is not found") == std::string::npos, "every package member is found");
  check(run.handedOver, "the module leaves for the launcher with argument \"\"");
}

void CheckLogos(const Run& run) {
  check(std::regex_search(run.log, std::regex("daifugo: logo 1 held 180 frames")), "logo 1 held 180 frames");
  check(std::regex_search(run.log, std::regex("daifugo: logo 2 held (6[1-9]|[7-9][0-9]|1[0-7][0-9]) frames")),
        "logo 2 skipped after 61 frames");
}

// The shot of frame F shows the hand logged at vcount v as it was logged (no card chosen, none
// greyed) when v + 3 <= F and the next event, later than F, is another seat's play or pass: the
// local turn has not begun.
int ShownHand(const Run& run, int frame) {
  int shown = -1;
  for (size_t i = 0; i < run.events.size(); ++i) {
    const auto [v, who] = run.events[i];
    if (v + 3 > frame) break;
    const bool next = i + 1 < run.events.size() && run.events[i + 1].first > frame && run.events[i + 1].second > 0;
    shown = who == -1 && next ? v : -1;
  }
  return shown;
}

// Whether the card at (x, y) shows the printed face of rank and suit in the strip a fanned hand
// leaves in sight (its 20 left columns, the corner's rank and symbol and the middle's edge): at
// most a few pixels off, under one of the flow's flash tints.
bool ShowsFace(const tools::pictures::PngPicture& image, int x, int y, int rank, int suit) {
  const tools::pictures::Canvas face = daifugo_members::CardFace(rank, suit);
  int off = 0;
  for (int v = 1; v < face.height() - 1; ++v)
    for (int u = 1; u < 19; ++u) off += !CardPixel(image.At(x + u, y + v), face.at(u, v));
  return off <= 12;
}

// The first logo shows the game's fan of printed cards (the ace of spades first, the joker last),
// the second the felt without them.
void CheckLogoScreens(const std::string& dir) {
  tools::pictures::PngPicture first, second;
  check(tools::pictures::readPng(dir + "/logo-1.png", &first) && ShowsFace(first, 160, 40, 1, 1) &&
            ShowsFace(first, 160 + 4 * 34, 40, 14, 0),
        "the first logo shows its fan of cards");
  check(tools::pictures::readPng(dir + "/logo-2.png", &second) && !ShowsFace(second, 160, 40, 1, 1),
        "the second logo is a picture of its own");
}

// The local hand and the right panel in the screenshots that show a logged hand: every slot's
// rank patch and suit ground as the hand names them, under the flow's flash tints.
// The frames of the run's match screenshots ("shot-<frame>.png"), in order.
std::vector<int> ShotFrames(const std::string& dir) {
  std::vector<int> frames;
  for (const auto& shot : tools::contact_sheet::FolderShots(dir))
    if (shot.label.rfind("shot-", 0) == 0) frames.push_back(std::atoi(shot.label.c_str() + 5));
  std::sort(frames.begin(), frames.end());
  return frames;
}

void CheckScreens(const Run& run, const std::string& dir) {
  int checked = 0;
  for (int frame : ShotFrames(dir)) {
    tools::pictures::PngPicture image;
    if (!tools::pictures::readPng(dir + "/shot-" + std::to_string(frame) + ".png", &image)) continue;
    const int vcount = ShownHand(run, frame);
    if (vcount < 0) continue;
    const std::vector<int>& hand = run.hands.at(vcount);
    ++checked;
    bool panel = NearPixel(image.At(311, 100), 0xFF653222, 6) && NearPixel(image.At(477, 55), 0xFF653222, 6);
    bool cards = true;
    for (size_t i = 0; i < hand.size(); ++i) cards &= ShowsFace(image, 10 + 20 * int(i), 218, hand[i] & 15, hand[i] >> 4);
    const std::string at = " at frame " + std::to_string(frame) + " (hand of " + std::to_string(vcount) + ")";
    char pixels[40];
    std::snprintf(pixels, sizeof pixels, " %08X %08X", image.At(311, 100), image.At(477, 55));
    check(panel, "right panel colour" + at + pixels);
    check(cards, "the local hand on the screen" + at);
  }
  check(checked >= 3, "at least three hand screenshots checked (" + std::to_string(checked) + ")");
}

// The seat panels' rows (seat order) and a pixel below each name, clear of the icon, the badges
// and the speech bubbles, where the panel's ground shows: lit for the active seat, plain for others.
constexpr int kPanelY[4] = {198, 0, 66, 132}, kPanelProbeX = 380, kPanelProbeDy = 62;
constexpr uint32_t kLitPanel = daifugo_members::Abgr(220, 150, 40), kPlainPanel = daifugo_members::Abgr(60, 70, 120);

// The seats that may be active at frame F: the seat of the last play or pass (at least three frames
// before F) until the flow turns, then the seat of the next one, when both belong to one game (no
// result between them). Empty outside a trick.
std::vector<int> ActiveSeats(const Run& run, int frame) {
  int last = -1;
  for (const auto& [v, who] : run.events) {
    if (v + 3 > frame) {
      if (last >= 0 && who >= 0) return {last, who};
      return {};
    }
    if (who == -2) last = -1;
    else if (who >= 0) last = who;
  }
  return {};
}

// In every screenshot inside a trick one panel is lit, that of the seat playing or the next one.
void CheckActivePanel(const Run& run, const std::string& dir) {
  int checked = 0;
  for (int frame : ShotFrames(dir)) {
    const std::vector<int> seats = ActiveSeats(run, frame);
    tools::pictures::PngPicture image;
    if (seats.empty() || !tools::pictures::readPng(dir + "/shot-" + std::to_string(frame) + ".png", &image)) continue;
    ++checked;
    int lit = -1, plain = 0;
    for (int seat = 0; seat < 4; ++seat) {
      const uint32_t pixel = image.At(kPanelProbeX, kPanelY[seat] + kPanelProbeDy);
      if (NearPixel(pixel, kLitPanel, 6)) lit = lit == -1 ? seat : 4;
      plain += NearPixel(pixel, kPlainPanel, 6);
    }
    check(plain == 3 && (lit == seats[0] || lit == seats[1]),
          "frame " + std::to_string(frame) + ": the panel of seat " + std::to_string(seats[0]) + " or " +
              std::to_string(seats[1]) + " lit, the others plain (lit " + std::to_string(lit) + ")");
  }
  check(checked >= 3, "at least three screenshots inside a trick checked (" + std::to_string(checked) + ")");
}

// The revolution banner over the table at (81, 108), 147 x 56: two corners in its colour.
bool BannerShown(const tools::pictures::PngPicture& image) {
  constexpr uint32_t kBanner = daifugo_members::Abgr(200, 30, 30);
  return NearPixel(image.At(84, 111), kBanner, 6) && NearPixel(image.At(225, 160), kBanner, 6);
}

// The banner shows through the announcement of a revolution (it is logged four frames after the
// banner appears, which then stays 60 frames while the local player still holds cards) and is gone
// well after it.
void CheckBanner(const Run& run, const std::string& dir, bool revolutionExpected) {
  std::vector<int> revolutions;  // vcounts of announcements made while the local player held cards
  std::vector<int> all;
  const std::regex revolution(R"(daifugo (\d+): revolution)"), hand(R"(daifugo \d+: hand ([0-9A-F ]*))");
  bool holding = true;
  std::istringstream lines(run.log);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, hand)) holding = !Bytes(m[1]).empty();
    if (!std::regex_search(line, m, revolution)) continue;
    all.push_back(std::stoi(m[1]));
    if (holding) revolutions.push_back(all.back());
  }
  int shown = 0, hidden = 0;
  for (int frame : ShotFrames(dir)) {
    tools::pictures::PngPicture image;
    if (!tools::pictures::readPng(dir + "/shot-" + std::to_string(frame) + ".png", &image)) continue;
    bool during = false, near = false;
    for (int v : revolutions) during |= v + 3 <= frame && frame <= v + 50;
    for (int v : all) near |= v - 10 <= frame && frame <= v + 120;
    if (during) {
      ++shown;
      check(BannerShown(image), "the revolution banner at frame " + std::to_string(frame));
    } else if (!near) {
      hidden += !BannerShown(image);
      if (BannerShown(image)) check(false, "no revolution banner at frame " + std::to_string(frame));
    }
  }
  check(hidden > 0, "screenshots away from a revolution show no banner");
  if (revolutionExpected) check(shown > 0, "a screenshot during a revolution shows the banner");
}

// The save's 4-byte best score: the final score when it beat the stored best of 0, else 0.
void CheckSave(const Run& run, const std::string& dir, bool quick) {
  std::ifstream in(dir + "/ms/PSP/SAVEDATA/QRTZ40029-15/DATA.BIN", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int32_t stored = -1;
  if (bytes.size() == 4) stored = int32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
  const int final = run.results.empty() ? 0 : run.results.back().localScore;
  const int expected = quick && final > 0 ? final : 0;
  check(stored == expected, "DATA.BIN holds " + std::to_string(expected) + " (" + std::to_string(stored) + ")");
}

// The custom match's settings as the play scene logged them, and the help pages visited before it.
void CheckCustom(const Run& run) {
  check(run.log.find("daifugo: play mode 1, characters 0 0 1 2, choices 0101010000001000000000") != std::string::npos,
        "custom game: opponents 0, 1, 2, 3 games, two jokers, 8-cut, locks, 11-back, capital fall, ascending");
  check(std::regex_search(run.log, std::regex("daifugo: help page 2\n[^\n]*daifugo: help page 3\n[^\n]*daifugo: help "
                                              "page 4\n[^\n]*daifugo: help page 5\n")) &&
            run.log.find("help page 6") == std::string::npos,
        "the help turns to its last page and stops there");
}

}  // namespace

// The logos and every eighth screenshot of the match (quick), or the screens around the match
// (custom), in frame order, on a contact sheet.
void WriteSheet(const std::string& dir, bool quick) {
  const std::string chosen = dir + "/sheet";
  std::filesystem::remove_all(chosen);
  std::filesystem::create_directories(chosen);
  int n = 0;
  for (const auto& shot : tools::contact_sheet::FolderShots(dir)) {
    const bool match = shot.label.rfind("shot-", 0) == 0, menu = shot.label.rfind("menu-", 0) == 0;
    if (quick ? !match || n++ % 8 == 0 : menu)
      std::filesystem::copy_file(shot.png, chosen + "/" + std::filesystem::path(shot.png).filename().string());
  }
  check(tools::contact_sheet::WriteModuleSheet(quick ? "daifugo" : "daifugo-menus", chosen), "the contact sheet written");
}

// SELECT in play shows the console with its controls over the whole screen, not the table.
void CheckControls(const std::string& dir) {
  tools::pictures::PngPicture image;
  check(tools::pictures::readPng(dir + "/menu-12-controls.png", &image) &&
            NearPixel(image.At(20, 20), table_members::kControlsGround, 6) && NearPixel(image.At(120, 110), table_members::kConsoleBody, 6) &&
            NearPixel(image.At(370, 180), table_members::kConsoleBody, 6),
        "SELECT shows the controls picture");
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: daifugo_check quick|custom DIR\n");
    return 2;
  }
  const std::string form = argv[1], dir = argv[2];
  const bool quick = form == "quick";
  if (!tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)) {
    std::fprintf(stderr, "daifugo_check: the font cannot be read\n");
    return 2;
  }
  const Run run = ReadLog(dir, 2);  // two jokers: the quick game's default and the custom game's choice
  CheckMatch(run, quick ? 5 : 3);
  if (quick) CheckLogos(run), CheckLogoScreens(dir);
  else CheckCustom(run), CheckControls(dir);
  CheckScreens(run, dir);
  CheckActivePanel(run, dir);
  CheckBanner(run, dir, !quick);
  CheckSave(run, dir, quick);
  WriteSheet(dir, quick);
  std::printf("%d failures\n", checkFailures());
  return checkFailures();
}
