// The installed action game's menus from a "RETURN" start: the title's music heard, the menu
// sounds the screens ask for, and on the options and records screens the guide bar and title
// headers of menu texture 1 over the backdrop model.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "games/krakel/tests/title_timing.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";

// Pixels of the rectangle [x0, x1) x [y0, y1) near white.
int White(const Image& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned char* p = image.At(x, y);
      n += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  return n;
}

using krakel_title::kTitleClose;
using krakel_title::kTitleOpen;
using krakel_title::Press;

// The 16-bit samples of a WAV file after its 44-byte header.
std::vector<std::int16_t> Samples(const fs::path& wav) {
  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> out;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
    out.push_back(std::int16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
  return out;
}

// Vertical blanks: the title open from the start (RETURN), after its opening the one-player list
// at 200, OPTIONS at 230 (up and taking input by 480 past the title), RECORDS, the options' first
// item, at 520 (up by 620).
TEST(Headless, MenuSoundsAndGuidePieces) {
  ModuleRun run(kModule, "menu_pieces");
  run.AddOption("--audio-out " + (run.dir() / "menu.wav").string());
  // The times on the title come later by its opening, those past it by its closing too (black,
  // its layer out, the music's silence and release). The shots: the intro, the options, the
  // records.
  constexpr int kOnTitle = kTitleOpen, kPastTitle = kTitleOpen + kTitleClose;
  constexpr int kIntro = kOnTitle + 120, kOptions = kPastTitle + 480, kRecords = kPastTitle + 620;
  const std::string script = "answer savedata ok frames=1\nanswer message ok frames=1\n" +
                             Press(kOnTitle + 200, "circle") + Press(kOnTitle + 210, "down") +
                             Press(kOnTitle + 220, "down") + Press(kOnTitle + 230, "circle") +
                             Press(kPastTitle + 520, "circle");
  const std::string log = run.Start(script, kPastTitle + 640, {kIntro, kOptions, kRecords}, "RETURN");
  // The sounds the screens asked for, from the effect banks the states loaded: the title's cursor
  // moves and decisions, the options' decision.
  EXPECT_NE(log.find("krakel: menu sound 1\nkrakel: menu sound 3\nkrakel: menu sound 3\nkrakel: menu sound 1\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("krakel: menu state 16\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("no menu picture"), std::string::npos) << "every texture of the sets is on the disc:\n" << log;
  EXPECT_EQ(log.find("menu load failed"), std::string::npos) << "every menu archive is on the disc:\n" << log;

  // The title's music plays: the first two seconds are not silent.
  const std::vector<std::int16_t> samples = Samples(run.dir() / "menu.wav");
  int loud = 0;
  for (std::size_t i = 0; i < samples.size() && i < 2 * 2 * 44100; ++i) loud += samples[i] > 1000 || samples[i] < -1000;
  EXPECT_GT(loud, 1000) << "samples: " << samples.size();

  // Options (header kind 0) and records (kind 1): the header banner top right and the guide bar's
  // block stretched along the bottom edge.
  const Image options = ReadPng(run.Shot(kOptions));
  EXPECT_TRUE(Is(options, 270, 10, 90, 160, 40)) << "the options' banner: " << Colour(options, 270, 10);
  EXPECT_TRUE(Is(options, 240, 270, 60, 60, 90)) << "the guide bar: " << Colour(options, 240, 270);
  // Behind the layer the backdrop model's wall, lit white, left of the plates.
  EXPECT_TRUE(Is(options, 20, 200, 64, 13, 89)) << "the backdrop: " << Colour(options, 20, 200);
  const Image records = ReadPng(run.Shot(kRecords));
  EXPECT_TRUE(Is(records, 270, 10, 187, 221, 77)) << "the records' banner: " << Colour(records, 270, 10);
  EXPECT_TRUE(Is(records, 240, 270, 60, 60, 90)) << "the guide bar: " << Colour(records, 240, 270);
  // The bar's white ends take 256 pixels of the caption's rows; the caption's words the rest.
  EXPECT_GT(White(records, 0, 252, 480, 268), 256 + 200) << "the caption's visible part on the bar";
}

}  // namespace
