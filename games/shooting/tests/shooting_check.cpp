// Checks a scripted one-minute shooting run from its host log, screenshots, sound and save file:
//   shooting_check DIR
// DIR holds log.txt and exit-log.txt (a second start that leaves from the title), the screenshots time-VBLANK.png (around the start of play) and
// result-VBLANK.png (around the result screen), audio.wav and the Memory Stick folder ms/. The
// kills logged must sum to the score of the result; the first play frame must show 060; the result
// screen's digits must show that score; the save file must hold it with the day of the run; the
// module must hand over to the launcher; play and menus must be heard; the title shows no cell's
// number or name. The exit status is 1 on a failure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "games/framework/tests/setup_probe.h"
#include "games/shooting/data/shooting_colours.h"
#include "games/shooting/hud/stg_parts.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/fwsheet/fwpalette.h"
#include "tools/headless/headless_run.h"
#include "tools/headless/run_check.h"
#include "tools/pictures/png_reader.h"

namespace {

namespace fs = std::filesystem;
using tools::pictures::RgbaImage;

using headless::check;

struct Run {
  int playVcount = -1, resultVcount = -1, ships = 0, score = -1, hits = -1, appeared = -1;
  int killPoints = 0, kills = 0, clears = 0;
  bool keys = false;
  int keysAt = -1, playAt = -1;  // line numbers: the keys come before play
};

Run ReadLog(const std::string& path) {
  Run r;
  std::ifstream in(path);
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    int ship, points, cleared, score1, hits1;
    if (line.find("key1 = 0, key2 = 6, key3 = 0") != std::string::npos && r.keysAt < 0) r.keys = true, r.keysAt = n;
    if (std::sscanf(line.c_str(), "stg play vcount=%d", &r.playVcount) == 1 && r.playAt < 0) r.playAt = n;
    std::sscanf(line.c_str(), "stg result vcount=%d ships=%d score=%d,%d hits=%d,%d appeared=%d", &r.resultVcount,
                &r.ships, &r.score, &score1, &r.hits, &hits1, &r.appeared);
    if (std::sscanf(line.c_str(), "stg hit ship=%d points=%d cleared=%d", &ship, &points, &cleared) == 3 && ship == 0) {
      r.killPoints += points;
      ++r.kills;
      r.clears += cleared;
    }
  }
  return r;
}

// The second start reads the record the run saved and its title's exit hands over.
bool ReadsAndHandsOver(const std::string& path, int score) {
  std::ifstream in(path);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string records = "stg records " + std::to_string(score) + ",131531780 0,0";
  return log.find(records) != std::string::npos &&
         log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"") !=
             std::string::npos;
}

// The digit whose cell colour a screen pixel shows (-1 for none), among cells `part(0..9)`: the
// digits' grounds differ by a shade, so the colour must be all but exact.
int DigitAt(const RgbaImage& image, int x, int y, int (*part)(int)) {
  const unsigned char* p = image.At(x, y);
  for (int d = 0; d < 10; ++d) {
    const std::uint32_t rgb = stgPartColour(part(d));
    if (headless::NearRgb(p, rgb, 1)) return d;
  }
  return -1;
}

// Digits read right to left from the cell whose top-left is (right, y), `width` apart.
std::string ReadDigits(const RgbaImage& image, int right, int y, int width, int count, int (*part)(int)) {
  std::string text;
  for (int i = count - 1; i >= 0; --i) {
    const int d = DigitAt(image, right - width * i + 2, y + 2, part);
    text += d < 0 ? '?' : char('0' + d);
  }
  return text;
}

// The first screenshot named PREFIX-VBLANK.png whose vertical blank is at least `from`.
std::string FirstShot(const std::string& dir, const std::string& prefix, int from) {
  std::string best;
  int bestFrame = 1 << 30;
  for (const auto& entry : fs::directory_iterator(dir)) {
    int frame;
    const std::string name = entry.path().filename();
    if (std::sscanf(name.c_str(), (prefix + "-%d.png").c_str(), &frame) == 1 && frame >= from && frame < bestFrame)
      bestFrame = frame, best = entry.path();
  }
  return best;
}

// The loudest sample in the second after a vertical blank.
int PeakIn(const std::string& path, int vcount) {
  std::ifstream in(path, std::ios::binary);
  char header[44];
  if (!in.read(header, sizeof header)) return -1;
  std::uint16_t channels;
  std::uint32_t rate;
  std::memcpy(&channels, header + 22, 2);
  std::memcpy(&rate, header + 24, 4);
  in.seekg(44 + std::streamoff(double(vcount) / 59.94 * rate) * channels * 2);
  std::vector<std::int16_t> samples(std::size_t(rate) * channels);
  in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  return peak;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Word(const std::vector<std::uint8_t>& b, int at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// The enemies are craft with glowing yellow eyes, not plain blocks: the screenshots of play hold
// small clusters of eye pixels in the field (below the HUD, above the ships' lane).
int EyePixels(const std::string& dir) {
  int eyes = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("time-", 0) != 0) continue;
    const RgbaImage image = tools::pictures::readRgbaPng(entry.path());
    for (int y = 44; y < 196 && !image.rgba.empty(); ++y)
      for (int x = 0; x < image.width; ++x) {
        const unsigned char* p = image.At(x, y);
        eyes += p[0] > 150 && p[1] > 200 && p[2] < 110;
      }
  }
  return eyes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shooting_check DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const Run run = ReadLog(dir + "/log.txt");
  check(run.keys && run.keysAt < run.playAt, "the week's keys 0, 6, 0 are logged before play");
  check(run.playVcount > 0, "play starts");
  check(run.resultVcount > run.playVcount, "the result screen opens");
  check(run.ships == 1, "one ship");
  check(run.score > 0 && run.kills > 0, "the firing scores (" + std::to_string(run.kills) + " kills)");
  check(run.killPoints == run.score, "the kills logged sum to the score " + std::to_string(run.score));
  check(run.hits == run.kills, "every kill is counted as a hit");
  check(run.appeared >= run.hits, "no more hits than enemies appeared");
  check(ReadsAndHandsOver(dir + "/exit-log.txt", run.score),
        "started again, the record is read and the title's exit hands over to the launcher");

  headless::checkTitleScreen(dir + "/title.png", 135);
  // The setup page's stretched frame and window pieces filter only their own colours.
  const headless::Image setup = headless::ReadPng(dir + "/setup.png");
  check(setup.width == 480, "the setup page's screenshot");
  const int streaks = fwprobe::setupFrameStreaks(setup, shooting_data::kSetupFrame,
                                                 tools::fwsheet::menuShapeColour(36), 4);
  check(streaks == 0, "setup: the picture's frame and the top list's window flat along their edges: " +
                          std::to_string(streaks) + " pixels off");
  const std::string timeShot = FirstShot(dir, "time", run.playVcount + 2);
  RgbaImage image = tools::pictures::readRgbaPng(timeShot);
  check(!image.rgba.empty() && ReadDigits(image, 256, 8, 32, 3, stgTimeDigitPart) == "060",
        "the first play frame shows 060 (" + fs::path(timeShot).filename().string() + ")");

  const int eyes = EyePixels(dir);
  check(eyes >= 20, "the enemies' eyes are seen in play (" + std::to_string(eyes) + " pixels)");
  tools::contact_sheet::WriteModuleSheet("shooting", dir);

  // The result fades in over 6 frames (12 vertical blanks).
  const std::string resultShot = FirstShot(dir, "result", run.resultVcount + 14);
  image = tools::pictures::readRgbaPng(resultShot);
  char score[16];
  std::snprintf(score, sizeof score, "%08d", run.score);
  const std::string shown = image.rgba.empty() ? "" : ReadDigits(image, 342, 92, 20, 8, stgResultDigitPart);
  check(shown == score, "the result shows the score " + std::string(score) + " (read " + shown + ")");

  const std::vector<std::uint8_t> save = ReadFile(dir + "/ms/PSP/SAVEDATA/QRTZ40029-09/DATA.BIN");
  check(save.size() == 16, "DATA.BIN holds 16 bytes");
  if (save.size() == 16) {
    check(Word(save, 0) == std::uint32_t(run.score), "DATA.BIN word 0 is the score");
    check(Word(save, 4) == 131531780u, "DATA.BIN word 1 is 2007-04-04 (131,531,780)");
    check(Word(save, 8) == 0 && Word(save, 12) == 0, "the three-minute record stays empty");
  }
  check(PeakIn(dir + "/audio.wav", run.playVcount + 300) > 300, "music is heard in play");
  check(PeakIn(dir + "/audio.wav", 900) > 300, "music is heard on the setup pages");
  return headless::checkStatus();
}
