// Checks a headless block run: replays score and lives from the trace's hits, lost balls and
// items against the state lines, checks the result, the hand-over, the save file against the
// ranking rule, and reads the score and lives digits off the screenshot.
//   block_check FORM DIR SHOT_VCOUNT FONT
//   block_check plant FORM MS_DIR    (the save LoadedStick and BadStick start with)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "games/block/data/block_menu.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/fwsheet/fwpalette.h"
#include "games/framework/tests/setup_probe.h"
#include "tools/headless/run_check.h"
#include "tools/mssave/mssave.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::check;
using headless::TraceLine;

// One outcome of a run, in the three fields a ranking row also has, so Expected can compare the
// two field by field.
struct Result {
  int score = 0, stage = 0, seconds = 0;
};

// Replays the run; the last game-over or win state line, when there is one.
struct Replay {
  // Mode 2 gives each side its own lives entry; in the other modes lives[0] takes the losses and
  // gains of both sides.
  int mode = 0;
  int lives[2] = {};
  int score = 0;
  // They stay -1 when no trace line comes at or before the screenshot, and -1 matches no reading
  // of the digits.
  int shownScore = -1, shownLives = -1;  // at the screenshot
  // -1 until a state line with 12, 13 or 14 appears; main reads 12 as game over and 13 or 14 as a
  // win of player 1 or 2.
  int endState = -1;
  Result end;
};

// Rebuilds score and lives from the event lines and compares them with the totals the trace itself
// prints. The lines must come in trace order, because each check uses the totals reached so far.
Replay Run(const std::vector<TraceLine>& trace, int mode, int shotVcount) {
  Replay r;
  r.mode = mode;
  r.lives[0] = mode == 2 ? 3 : 5;
  r.lives[1] = mode == 2 ? 3 : 0;
  for (const TraceLine& line : trace) {
    int c, row, kind, left, smash, score, side, ball, player, a, b, state, stage, seconds;
    const char* t = line.text.c_str();
    // sscanf returns how many fields it converted, so a branch is taken only when the whole set of
    // numbers was read; a line of another form falls through to the next pattern.
    if (std::sscanf(t, "hit block %d,%d kind %d left %d smash %d score %d", &c, &row, &kind, &left, &smash, &score) == 6) {
      if (mode != 2) {
        // A hard block (kind 1) pays 100 while hits are left and 200 when it breaks: two plain
        // hits give 100 + 200 = 300, and a smash on the second makes it 100 + 400 = 500. In mode 2
        // nothing is added, so the check below expects 0.
        const int points = kind == 2 ? 150 : kind == 1 && left == 0 ? 200 : 100;
        r.score = std::min(r.score + points * (smash ? 2 : 1), 99999999);
      }
      check(score == r.score, "hit at " + std::to_string(line.vcount) + " leaves the replayed score " + std::to_string(r.score));
    } else if (std::sscanf(t, "ball %d lost side %d", &ball, &side) == 2) {
      // Outside mode 2 the side is ignored and the loss goes to the shared count, which stops at
      // 0.
      int& l = r.lives[mode == 2 ? side : 0];
      l = std::max(l - 1, 0);
    } else if (std::sscanf(t, "item %d caught by %d lives %d %d", &kind, &player, &a, &b) == 4) {
      // Kind 5 is the extra life, capped at 7. Other kinds leave the replayed lives alone, yet the
      // check after this block still runs for them.
      if (kind == 5) {
        int& l = r.lives[mode == 2 ? player : 0];
        l = std::min(l + 1, 7);
      }
      check(a == r.lives[0] && b == r.lives[1], "lives after the item at " + std::to_string(line.vcount));
    } else if (std::sscanf(t, "state %d stage %d score %d lives %d %d time %d", &state, &stage, &score, &a, &b, &seconds) == 6) {
      check(score == r.score && a == r.lives[0] && b == r.lives[1],
            "state " + std::to_string(state) + " at " + std::to_string(line.vcount) + " agrees with the replay");
      // A later end state overwrites an earlier one, so the result belongs to the last such line.
      if (state >= 12 && state <= 14) r.endState = state, r.end = {score, stage, seconds};
    }
    // Updated after the line is applied, so an event in the screenshot's own frame counts as
    // shown. The values freeze at the last line whose vcount is not past the shot.
    if (line.vcount <= shotVcount) r.shownScore = r.score, r.shownLives = r.lives[0];
  }
  return r;
}

// ---- Save file ---------------------------------------------------------------------------------------

struct Entry {
  int score, stage, seconds;
};

// Rows are score, stage, seconds, best first. A result of 0 points cannot enter at the {0, -1, 0}
// rows: the scores tie, and a stage of 0 or more is not below -1.
const std::vector<Entry> kDefaultTable = {{50000, 10, 550}, {10000, 5, 600}, {1000, 3, 600}, {0, -1, 0}, {0, -1, 0}};
// The ranking a run's Memory Stick starts with: LoadedStick's whole, BadStick's with a stage past
// the last (the module must refuse all of it).
const std::vector<Entry> kPlantedTable = {{90000, 20, 300}, {80000, 18, 400}, {2000, 5, 100}, {1500, 2, 50}, {1000, 1, 10}};
const std::vector<Entry> kBadTable = {{90000, 20, 300}, {80000, 18, 400}, {2000, 30, 100}, {1500, 2, 50}, {1000, 1, 10}};

// Gives the table as it should stand after the run: the result goes in above the first row it
// beats and the last row drops out. With 1500 points the default table becomes 50000, 10000, 1500,
// 1000, 0. A result that beats no row leaves the table unchanged.
std::vector<Entry> Expected(const Result& result, std::vector<Entry> table) {
  for (std::size_t k = 0; k < table.size(); ++k) {
    const Entry& e = table[k];
    // Higher score first, then the lower stage, then the shorter time. The <= places a result
    // equal in all three fields above the older row.
    const bool wins = result.score != e.score ? result.score > e.score
                      : result.stage != e.stage ? result.stage < e.stage : result.seconds <= e.seconds;
    if (!wins) continue;
    // The insertion invalidates e and moves the beaten row to k + 1. Without the break the loop
    // would meet that row next and insert the result again.
    table.insert(table.begin() + long(k), {result.score, result.stage, result.seconds});
    table.pop_back();
    break;
  }
  return table;
}

// With written false the file must not exist, and result and before go unused. Otherwise before
// must be the table the game really started from, since the expected rows are derived from it.
void CheckSave(const std::string& dir, bool written, const Result& result, const std::vector<Entry>& before = kDefaultTable) {
  std::ifstream in(dir + "/ms/PSP/SAVEDATA/QRTZ40029-02/DATA.BIN", std::ios::binary);
  if (!written) {
    check(!in, "no save file");
    return;
  }
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  check(bytes.size() == 60, "DATA.BIN holds 60 bytes");
  // The loop below reads up to offset 4 * 12 + 2 * 4 + 3 = 59, so a shorter file must not get that
  // far.
  if (bytes.size() != 60) return;
  for (const auto& [name, w, h] : {std::tuple{"ICON0.PNG", 144, 80}, std::tuple{"PIC1.PNG", 480, 272}}) {
    tools::pictures::PngPicture picture;
    const bool read = tools::pictures::readPng(dir + "/ms/PSP/SAVEDATA/QRTZ40029-02/" + name, &picture);
    check(read && picture.width == w && picture.height == h, std::string(name) + " of its size");
  }
  const std::vector<Entry> want = Expected(result, before);
  for (int line = 0; line < 5; ++line) {
    int v[3];
    for (int f = 0; f < 3; ++f) {
      // Five rows of three 4-byte values: the stage of row 2 starts at 2 * 12 + 1 * 4 = 28.
      const std::size_t at = std::size_t(line * 12 + f * 4);
      // Little-endian, put together unsigned so that the top byte can be shifted into bit 31. The
      // conversion to int then turns FF FF FF FF back into the -1 of an empty row's stage.
      v[f] = int(std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
                 std::uint32_t(bytes[at + 3]) << 24);
    }
    const Entry& e = want[std::size_t(line)];
    check(v[0] == e.score && v[1] == e.stage && v[2] == e.seconds,
          "save line " + std::to_string(line) + " = " + std::to_string(e.score) + " " + std::to_string(e.stage) + " " +
              std::to_string(e.seconds));
  }
}

// The save on a full Memory Stick: the question to delete, the other game's save deleted from the
// list, then the ranking written (CheckSave reads what).
void CheckFullStick(const std::string& dir, const std::string& log) {
  const std::size_t asked = log.find("showSaveMessage: セーブに失敗しました。");
  const std::size_t saved = log.find("block: ranking saved: answer 0 result 1");
  // The second search starts at the failure message, so a delete question logged before it does
  // not count.
  check(asked != std::string::npos && log.find("データを削除しますか？", asked) != std::string::npos,
        "the full stick asks whether to delete");
  check(saved != std::string::npos && asked < saved, "the ranking is written after the deletion");
  check(!std::filesystem::exists(dir + "/ms/PSP/SAVEDATA/OTHER00000-00"), "the chosen save is deleted");
  check(log.find("does not fit") == std::string::npos, "every answer of the script fits its dialog");
}

// Plants the ranking a form starts with as the game's save, as the save dialog keeps it.
bool Plant(const std::string& form, const std::string& ms) {
  // Any form but BadStick gets kPlantedTable. The return value becomes the exit code of the plant
  // command.
  tools::mssave::Save save;
  save.folder = "QRTZ40029-02";
  save.key = tools::mssave::kEngineSaveKey;
  // Writes the layout CheckSave reads: 5 rows of 3 values, low byte first, 60 bytes in total. The
  // order of the fields in the inner list must stay score, stage, seconds.
  for (const Entry& e : form == "BadStick" ? kBadTable : kPlantedTable)
    for (int v : {e.score, e.stage, e.seconds})
      for (int b = 0; b < 4; ++b) save.data.push_back(std::uint8_t(std::uint32_t(v) >> (8 * b)));
  save.title = save.savedataTitle = save.detail = "planted";
  return tools::mssave::write(ms, save);
}

// ---- Screenshot digits -------------------------------------------------------------------------------

// The digit whose painting is nearest the screenshot's 16 x 24 pixels at (x, y).
int ReadDigit(const tools::pictures::PngPicture& image, int x, int y) {
  // Sums the colour differences against each of the ten painted digits and keeps the smallest sum;
  // a tie keeps the lower digit. It returns some digit even where the picture shows none, so a
  // wrong board is noticed only by comparison with the replay.
  int best = -1;
  long bestDistance = 0;
  for (int d = 0; d < 10; ++d) {
    tools::pictures::Canvas digit(kMenuDigitWidth, kMenuDigitHeight);
    // Painted by the routine that makes the menu picture, so both share font and colours. The font
    // must be open by now; main does that before any check.
    paintMenuDigit(digit, 0, 0, d);
    long distance = 0;
    for (int dy = 0; dy < kMenuDigitHeight; ++dy)
      for (int dx = 0; dx < kMenuDigitWidth; ++dx) {
        // Shifts 0, 8 and 16 compare three colour channels; the top byte is left out.
        const std::uint32_t p = image.At(x + dx, y + dy), q = digit.at(dx, dy);
        for (int shift : {0, 8, 16}) distance += std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF));
      }
    if (best < 0 || distance < bestDistance) best = d, bestDistance = distance;
  }
  return best;
}

// The strip of 15 cells along the bottom, behind the play field: plain colours, no cell shows a
// number or a name.
void CheckStrip(const tools::pictures::PngPicture& image) {
  // Cells are 32 pixels wide, 15 * 32 = 480 across the screen. One pixel on either side is
  // skipped, so the last cell is tested from x 449 to 478.
  for (int i = 0; i < 15; ++i)
    check(headless::flatRegion(image, 32 * i + 1, 258, 30, 12), "play: strip cell " + std::to_string(i) + " is plain");
}

// Compares the boards with the totals Run froze at the shot. In versus there is no score to read,
// and the lives read are those of side 0.
void CheckDigits(const std::string& path, const Replay& r) {
  tools::pictures::PngPicture image;
  const bool read = tools::pictures::readPng(path, &image) && image.width == 480 && image.height == 272;
  check(read, "screenshot " + path);
  if (!read) return;
  CheckStrip(image);
  if (r.mode != 2) {
    int shown = 0;
    // Eight cells from x 96, most significant first; leading zeros vanish in the sum, so 00000200
    // reads as 200. Eight digits are enough for the replay's cap of 99999999.
    for (int k = 0; k < 8; ++k) shown = shown * 10 + ReadDigit(image, 96 + 16 * k, 4);
    check(shown == r.shownScore, "the score board shows " + std::to_string(shown) + ", the replay " + std::to_string(r.shownScore));
  }
  // One cell is enough, because the replay keeps lives within 0 to 7.
  const int lives = ReadDigit(image, r.mode == 2 ? 86 : 430, 4);
  check(lives == r.shownLives, "the lives board shows " + std::to_string(lives) + ", the replay " + std::to_string(r.shownLives));
}

// The setup pages' picture inside its frame (56 x 48 at (11, 53)) is the game: a row of red
// bricks along its top and the light-blue paddle near its bottom; the stretched frame and window
// pieces filter only their own colours.
void CheckSetupPicture(const std::string& path) {
  tools::pictures::PngPicture image;
  const bool read = tools::pictures::readPng(path, &image) && image.width == 480 && image.height == 272;
  check(read, "screenshot " + path);
  if (!read) return;
  // The top 12 and the bottom 12 of the picture's 48 rows are searched: 53 to 64 for bricks, 89 to
  // 100 for the paddle.
  const int bricks = headless::colourPixels(image, 11, 53, 56, 12, 0xE04040);
  const int paddle = headless::colourPixels(image, 11, 89, 56, 12, 0x50A8E8);
  check(bricks >= 60 && paddle >= 20, "setup: the picture shows bricks (" + std::to_string(bricks) + " red pixels) and the paddle (" +
                                          std::to_string(paddle) + ")");
  const int streaks = fwprobe::setupFrameStreaks(
      headless::ReadPng(path), tools::fwsheet::menuShapeColour(8), tools::fwsheet::menuShapeColour(36), 4);
  check(streaks == 0, "setup: the picture's frame and the top list's window flat along their edges: " +
                          std::to_string(streaks) + " pixels off");
}

}  // namespace

int main(int argc, char** argv) {
  // Planting comes before the run and needs neither font nor log, so it is handled before the
  // argument count of the normal form is checked.
  if (argc == 4 && std::string(argv[1]) == "plant") return Plant(argv[2], argv[3]) ? 0 : 1;
  if (argc != 5) {
    std::fprintf(stderr, "usage: block_check FORM DIR SHOT_VCOUNT FONT | block_check plant FORM MS_DIR\n");
    return 2;
  }
  const std::string form = argv[1], dir = argv[2];
  // ReadDigit paints its samples with this font. Exit code 2 marks a setup failure, as for wrong
  // arguments.
  if (!tools::pictures::OpenFont(argv[4])) return 2;
  const std::string log = headless::readText(dir + "/log.txt");
  const int mode = form == "Versus" ? 2 : 0;
  const Replay r = Run(headless::traceLines(log, "block"), mode, std::atoi(argv[3]));
  check(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"") != std::string::npos,
        "hand-over to the launcher with the empty argument");
  if (form == "Versus") {
    // The trace counts stages from 0, so stage 9 is the tenth.
    check(log.find("state 1 stage 9 score 0 lives 3 3") != std::string::npos, "versus stage 10 with 3 lives");
    check(log.find("hit block") == std::string::npos, "no blocks to hit");
    // The side with lives left wins: player 1 needs end state 13 and lives[1] at 0, player 2 needs
    // 14 and lives[0] at 0.
    const int winner = r.lives[0] > 0 ? 1 : 2;
    check(r.endState == 12 + winner && r.lives[winner == 1 ? 1 : 0] == 0, "player " + std::to_string(winner) + " wins by lives");
    CheckSave(dir, false, r.end);
  } else if (form == "PauseQuit") {
    // The space after the number keeps a two-digit state from matching.
    check(log.find("state 7 ") != std::string::npos && log.find("state 2 ") != std::string::npos, "paused, then quit");
    check(r.endState < 0, "no result");
    CheckSave(dir, false, r.end);
  } else {
    check(r.endState == 12 && r.lives[0] == 0, "game over with no lives left");
    // BadStick is compared with the default table although another one was planted, because the
    // game has to refuse that one.
    CheckSave(dir, true, r.end, form == "LoadedStick" ? kPlantedTable : kDefaultTable);
    if (form == "LoadedStick") check(log.find("block: ranking loaded") != std::string::npos, "the planted ranking is loaded");
    if (form == "BadStick")
      check(log.find("block: save data out of range, the default ranking kept") != std::string::npos,
            "the planted ranking is refused");
    if (form == "MissingData") check(log.find("block: no model") != std::string::npos, "the missing models are logged");
    if (form == "FullStick") CheckFullStick(dir, log);
  }
  headless::checkTitleScreen(dir + "/title.png", 147);
  CheckSetupPicture(dir + "/setup.png");
  // A shot vcount of 0 skips the digit check.
  if (form != "MissingData" && std::atoi(argv[3]) > 0) CheckDigits(dir + "/shot.png", r);
  if (form != "MissingData") tools::contact_sheet::WriteModuleSheet("block-" + form, dir);
  return headless::checkStatus();
}
