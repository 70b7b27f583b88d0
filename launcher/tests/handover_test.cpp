// The installed launcher run headless on a copy of the built disc: input scripts drive the
// carousel and its menus to each hand-over; the host's log, the stand-in games' logs, the system
// data on the Memory Stick and screenshots probed at named pixels are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "launcher/tests/launcher_run.h"
#include "tools/archive_writer.h"
#include "tools/contact_sheet/contact_sheet.h"

namespace fs = std::filesystem;
using namespace launcher_test;

namespace {

constexpr RgbColour kPromptYellow{255, 255, 120};
constexpr RgbColour kLabelBlue{30, 60, 140};
constexpr RgbColour kWindowBlue{20, 40, 110};
constexpr RgbColour kWindowGreen{20, 90, 60};

constexpr RgbColour kWhite{255, 255, 255};
constexpr int kPanelTop = 8;  // screen row of the current panel's first row at rest
// A screen column right of every panel's scene, where the panel's own colour shows.
constexpr int kBeside = launcher_data::kSceneBox.x + launcher_data::kSceneBox.width + 20;

// Every panel's white name reads: a contrast of at least 4.5 to 1 against the panel colour.
TEST(handover, EveryPanelColourCarriesAWhiteName) {
  const auto luminance = [](RgbColour c) {
    const auto linear = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  for (int n = 0; n < 19; ++n) EXPECT_GE(1.05 / (luminance(SlotColour(n)) + 0.05), 4.5) << "slot " << n;
}

int SavedPosition(const std::vector<unsigned char>& data) {
  return data.size() < 4 ? -999 : int(unsigned(data[0]) | unsigned(data[1]) << 8 | unsigned(data[2]) << 16 |
                                      unsigned(data[3]) << 24);
}

// Vertical blanks at which the carousel takes input in every run (after the load notice and the
// no-data question).
constexpr int kReady = 240;
constexpr int kTapSpacing = 40;  // vertical blanks: longer than one scroll

// Console frames count on across hand-overs: the launcher back from a stand-in that returns at once
// (started again at about frame 720) takes input from here.
constexpr int kReadyAgain = 1000;

// Taps DOWN `count` times from frame `from`, then START and CIRCLE.
std::string Taps(int count, int from) {
  std::string s;
  int f = from;
  for (int i = 0; i < count; ++i, f += kTapSpacing)
    s += std::to_string(f) + "-" + std::to_string(f + 3) + " pad down\n";
  s += std::to_string(f) + "-" + std::to_string(f + 1) + " pad start\n";
  s += std::to_string(f + 60) + "-" + std::to_string(f + 61) + " pad circle\n";
  return s;
}

// The first start's no-data question answered, then the taps from kReady.
std::string DownStartCircle(int count) { return "answer message yes\n" + Taps(count, kReady); }

constexpr char kDarts[] = "darts/src/darts.qmx.prx";
constexpr char kDaifugo[] = "tgDaifugo/tgDaifugo.prx";

}  // namespace

TEST(handover, DartsWithNormalSavesEntryEight) {
  LauncherRun run("darts");
  run.StandIn(kDarts);
  run.NoReturn();
  const std::string log = run.Start(DownStartCircle(8), 1200);
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/darts/src/darts.qmx.prx argument \"NORMAL\""),
            std::string::npos) << log;
  EXPECT_NE(log.find("launcher_standin: argument [NORMAL]"), std::string::npos) << log;
  const std::vector<unsigned char> data = ReadBytes(run.SaveFile("DATA.BIN"));
  ASSERT_EQ(data.size(), 3844u);
  EXPECT_EQ(SavedPosition(data), 8);
  EXPECT_EQ(std::count(data.begin() + 4, data.end(), 0), 3840);
  EXPECT_TRUE(fs::exists(run.SaveFile("ICON0.PNG")));
  EXPECT_TRUE(fs::exists(run.SaveFile("PIC1.PNG")));
}

TEST(handover, ReturnReopensAtSavedEntryAndReachesTheLast) {
  LauncherRun run("roundtrip");
  run.StandIn(kDarts);
  run.StandIn(kDaifugo);
  const std::string log = run.Start(DownStartCircle(8) + Taps(8, kReadyAgain), 1800);
  const std::size_t darts = log.find("darts.qmx.prx argument \"NORMAL\"");
  const std::size_t back = log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"");
  const std::size_t daifugo =
      log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/tgDaifugo/tgDaifugo.prx argument \"NORMAL\"");
  ASSERT_NE(darts, std::string::npos) << log;
  ASSERT_NE(back, std::string::npos) << log;
  ASSERT_NE(daifugo, std::string::npos) << log;
  EXPECT_LT(darts, back);
  EXPECT_LT(back, daifugo);
  EXPECT_EQ(SavedPosition(ReadBytes(run.SaveFile("DATA.BIN"))), 16);
}

// Slot 6 (entry 5: slot 1 is not listed) starts the installed party tools; CROSS on their title
// leads back to the launcher, which keeps the entry it saved.
TEST(handover, PartyToolsFromSlotSixAndBack) {
  LauncherRun run("party", {"party"});
  const std::string log = run.Start(DownStartCircle(5) + "800-801 pad cross\n", 1300);
  const std::size_t party =
      log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/party/src/fiesta.qmx.prx argument \"NORMAL\"");
  ASSERT_NE(party, std::string::npos) << log;
  // The party tools' own trace: their title, then its CROSS, then the way back.
  const std::size_t title = log.find("title: ready", party), leaving = log.find("title: choice -1", title);
  const std::size_t back =
      log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"", leaving);
  EXPECT_NE(title, std::string::npos) << log;
  EXPECT_NE(leaving, std::string::npos) << log;
  EXPECT_NE(back, std::string::npos) << log;
  EXPECT_EQ(log.find("cannot load"), std::string::npos) << log;
  EXPECT_EQ(SavedPosition(ReadBytes(run.SaveFile("DATA.BIN"))), 5);
}

TEST(handover, LaunchWords) {
  const struct {
    const char* name;
    std::string script;
    const char* modulePath;
    const char* expected;
  } cases[] = {
      {"multi", "answer message yes\n240-241 pad start\n300-301 pad circle\n", "dicer/src/dicer.qmx.prx",
       "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/dicer/src/dicer.qmx.prx argument \"MULTI PLAY\""},
      {"return", "answer message yes\n240-241 pad cross\n320-321 pad circle\n", "cubist/src/cubist.qmx.prx",
       "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx argument \"RETURN\""},
  };
  for (const auto& c : cases) {
    LauncherRun run(c.name);
    run.StandIn(c.modulePath);
    run.NoReturn();
    const std::string log = run.Start(c.script, 900);
    EXPECT_NE(log.find(c.expected), std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.find("launcher_standin: argument"), std::string::npos) << c.name;
  }
}

// A game missing from the disc refuses the hand-over: the launcher says so with the system's error
// dialog (answered by the script), keeps its saved entry and shows the carousel again, from which
// the next choice is taken. Unanswered, the dialog holds the launcher.
TEST(handover, MissingModuleReturnsToTheCarousel) {
  const struct {
    const char* name;
    const char* answers;
    bool carouselBack;
  } cases[] = {
      {"missing_answered", "answer message ok\nanswer message ok\n", true},
      {"missing_unanswered", "", false},
  };
  const std::string refused =
      "the hand-over to disc0:/PSP_GAME/USRDIR/darts/src/darts.qmx.prx was refused (0x80010002); back to the "
      "carousel";
  for (const auto& c : cases) {
    LauncherRun run(c.name);
    const std::string script = DownStartCircle(8) + c.answers + "1100-1101 pad start\n1160-1161 pad circle\n";
    const std::string log = run.Start(script, 1600, {1050});
    EXPECT_NE(log.find("darts.qmx.prx argument \"NORMAL\" (no module installed there)"), std::string::npos)
        << c.name << "\n" << log;
    const std::size_t first = log.find(refused);
    ASSERT_NE(first, std::string::npos) << c.name << "\n" << log;
    EXPECT_EQ(log.find(refused, first + 1) != std::string::npos, c.carouselBack) << c.name << "\n" << log;
    EXPECT_EQ(run.status(), 0) << log;
    EXPECT_EQ(SavedPosition(ReadBytes(run.SaveFile("DATA.BIN"))), 8) << c.name;
    const Image shot = ReadPng(run.Shot(1050));
    ASSERT_EQ(shot.width, 480) << c.name << ": the launcher ran on";
    EXPECT_EQ(IsSum(shot, kBeside, 100, SlotColour(9)), c.carouselBack) << c.name << ": darts's panel";
    // Darts is on the built disc, so no missing-game note hides its board's bull.
    const launcher_data::Point bull = launcher_data::kDartsBull;
    EXPECT_EQ(IsSum(shot, bull.x, kPanelTop + bull.y, {210, 40, 40}), c.carouselBack) << c.name;
  }
}

// The fixture's Memory Stick opens the carousel at entry 3 (slot 4); screenshots every few frames.
TEST(handover, ScreensOfTheCarouselSubMenuAndPopUp) {
  LauncherRun run("screens");
  run.StickWithPosition3();
  std::vector<int> shots;
  for (int f = 100; f <= 228; f += 8) shots.push_back(f);     // at rest: the prompt blinks
  for (int f = 300; f <= 420; f += 10) shots.push_back(f);    // sub menu, row 0
  for (int f = 460; f <= 580; f += 10) shots.push_back(f);    // sub menu, row 1
  shots.push_back(700);                                       // the pop-up
  const std::string script =
      "240-241 pad start\n"
      "440-441 pad down\n"
      "600-601 pad cross\n"
      "650-651 pad cross\n";
  run.Start(script, 720, shots);
  const RgbColour slot4 = SlotColour(4), slot3 = SlotColour(3), slot5 = SlotColour(5);

  const Image rest = ReadPng(run.Shot(100));
  ASSERT_EQ(rest.width, 480);
  for (int y : {8, 100, 263}) EXPECT_TRUE(IsSum(rest, kBeside, y, slot4)) << "the current panel at row " << y;
  EXPECT_TRUE(IsSum(rest, 400, 7, slot3)) << "the previous panel above row 8";
  EXPECT_TRUE(IsSum(rest, 400, 264, slot5)) << "the next panel below row 263";
  // Slot 4's panel frames a note under the name while its game (block) is not on the built disc;
  // below the note only the panel colour until the prompt, so nothing of the panel hides under the
  // sub menu.
  const bool missing = !fs::exists(fs::path(LAUNCHER_DISC) / "PSP_GAME/USRDIR/block/src/block.qmx.prx");
  const launcher_data::NoteBox& note = launcher_data::kMissingNote;
  EXPECT_EQ(IsSum(rest, 240, kPanelTop + note.y, kWhite), missing) << "the missing-game note's frame";
  EXPECT_EQ(CountNearSum(rest, note.x, kPanelTop + note.y, note.x + note.width, kPanelTop + note.y + note.height, kWhite) > 300,
            missing)
      << "the missing-game note";
  EXPECT_EQ(CountOffSum(rest, 112, 162, 360, 198, slot4), 0) << "between the note and the prompt";

  // 16 frames (32 vertical blanks, 4 shots) shown, 16 hidden.
  std::string prompt;
  for (int f = 100; f <= 228; f += 8)
    prompt += CountNearSum(ReadPng(run.Shot(f)), 112, 200, 360, 224, kPromptYellow) > 50 ? '#' : '.';
  const std::size_t first = prompt.find_first_of(prompt[0] == '#' ? '.' : '#');
  ASSERT_NE(first, std::string::npos) << prompt;
  for (std::size_t i = first; i + 1 < prompt.size(); ++i)
    EXPECT_EQ(prompt[i] != prompt[i + 1], (i + 1 - first) % 4 == 0) << prompt;

  // Arrows both ways at entry 3, pulsing: the most any shot shows.
  int up = 0, down = 0;
  for (int f = 100; f <= 228; f += 8) {
    const Image i = ReadPng(run.Shot(f));
    up = std::max(up, CountOffSum(i, 10, 10, 30, 30, slot4));
    down = std::max(down, CountOffSum(i, 10, 242, 30, 262, slot4));
  }
  EXPECT_GT(up, 200);
  EXPECT_GT(down, 200);

  // The highlight bar at y = 176 + 32 x row, left of the labels; the labels in place.
  const auto barRows = [&](int from, int to) {
    int row0 = 0, row1 = 0;
    for (int f = from; f <= to; f += 10) {
      const Image i = ReadPng(run.Shot(f));
      row0 = std::max(row0, CountOffSum(i, 133, 178, 146, 206, slot4));
      row1 = std::max(row1, CountOffSum(i, 133, 218, 146, 246, slot4));
    }
    return std::pair{row0, row1};
  };
  const auto [first0, first1] = barRows(300, 420);
  EXPECT_GT(first0, 200);
  EXPECT_EQ(first1, 0);
  const auto [second0, second1] = barRows(460, 580);
  EXPECT_EQ(second0, 0);
  EXPECT_GT(second1, 200);
  const Image menu = ReadPng(run.Shot(420));
  EXPECT_GT(CountNearSum(menu, 150, 186, 330, 206, kLabelBlue), 1000) << "the normal-start label at y 184";
  EXPECT_GT(CountNearSum(menu, 150, 218, 330, 238, kLabelBlue), 1000) << "the sharing label at y 216";
  EXPECT_GT(CountNearSum(menu, 100, kPanelTop + 4, 380, kPanelTop + 52, kWhite), 300) << "the game's name above the sub menu";
  EXPECT_EQ(CountOffSum(menu, 100, 162, 380, 175, slot4), 0) << "the sub menu starts below the note";

  // Back on the carousel, the return question's window at (49, 143).
  const Image popup = ReadPng(run.Shot(700));
  EXPECT_TRUE(IsSum(popup, 49, 143, {240, 240, 240})) << "the window's corner";
  EXPECT_TRUE(IsSum(popup, 55, 200, kWindowBlue));
  EXPECT_TRUE(IsSum(popup, 420, 150, kWindowGreen));
  EXPECT_TRUE(IsSum(popup, 48, 142, slot4)) << "nothing of the window left of and above it";
}

// Scrolls the whole carousel from a first start: every panel shows its game's name and a scene of
// its own over the panel's colour; then the last game's sub menu and the return question. These
// screens make the launcher's contact sheet.
TEST(handover, EveryPanelShowsItsGame) {
  LauncherRun run("panels");
  constexpr int kEntries = 17;
  // A tap every 48 vertical blanks; entry k rests from about 32 after its tap (the scroll, then
  // the panels' alpha back to full) until the next tap.
  const auto restShot = [](int entry) { return entry == 0 ? 250 : 256 + 48 * entry; };
  std::vector<int> shots;
  std::string script = "answer message yes\n";
  for (int e = 0; e < kEntries; ++e) {
    shots.push_back(restShot(e));
    if (e + 1 < kEntries) script += std::to_string(260 + 48 * e) + "-" + std::to_string(263 + 48 * e) + " pad down\n";
  }
  script += "1040-1041 pad start\n1100-1101 pad down\n1140-1141 pad cross\n1200-1201 pad cross\n";
  const int subMenu = 1090, sharing = 1130, question = 1250;
  shots.insert(shots.end(), {subMenu, sharing, question});
  run.Start(script, 1270, shots);

  const launcher_data::Box& box = launcher_data::kSceneBox;
  std::vector<std::string> scenes;
  for (int e = 0; e < kEntries; ++e) {
    const int slot = e == 0 ? 0 : e + 1;  // the cube puzzle's slot 1 is not listed
    const Image shot = ReadPng(run.Shot(restShot(e)));
    ASSERT_EQ(shot.width, 480) << "entry " << e;
    const RgbColour ground = SlotColour(slot);
    EXPECT_TRUE(IsSum(shot, kBeside, 100, ground)) << "slot " << slot << "'s panel";
    EXPECT_GT(CountNearSum(shot, 0, kPanelTop + 4, 480, kPanelTop + 52, kWhite), 200) << "slot " << slot << "'s name";
    const int y0 = kPanelTop + box.y, y1 = y0 + box.height;
    // A scene in colours of its own, not only lettering.
    const int drawn = CountOffSum(shot, box.x, y0, box.x + box.width, y1, ground);
    EXPECT_GT(drawn - CountNearSum(shot, box.x, y0, box.x + box.width, y1, kWhite), 2000) << "slot " << slot << "'s scene";
    // The scene's look: a coarse grid of its colours, each channel in three steps.
    std::string shape;
    for (int y = y0; y < y1; y += 6)
      for (int x = box.x; x < box.x + box.width; x += 6) {
        const unsigned char* p = shot.At(x, y);
        shape += char('A' + p[0] / 86 * 9 + p[1] / 86 * 3 + p[2] / 86);
      }
    for (std::size_t other = 0; other < scenes.size(); ++other)
      EXPECT_NE(shape, scenes[other]) << "slot " << slot << " shows the scene of entry " << other;
    scenes.push_back(shape);
  }
  EXPECT_GT(CountNearSum(ReadPng(run.Shot(subMenu)), 150, 186, 330, 206, kLabelBlue), 1000) << "the sub menu over daifugo";
  EXPECT_TRUE(IsSum(ReadPng(run.Shot(question)), 55, 200, kWindowBlue)) << "the return question";

  // The sheet: the panels in carousel order, then the sub menu and the question.
  const fs::path sheet = run.dir() / "sheet";
  fs::create_directories(sheet);
  for (int e = 0; e < kEntries; ++e)
    fs::copy_file(run.Shot(restShot(e)), sheet / ("panel" + std::to_string(e + 1) + ".png"));
  fs::copy_file(run.Shot(subMenu), sheet / "panel18_sub_menu_start.png");
  fs::copy_file(run.Shot(sharing), sheet / "panel19_sub_menu_sharing.png");
  fs::copy_file(run.Shot(question), sheet / "panel20_return_question.png");
  tools::contact_sheet::WriteModuleSheet("launcher", sheet.string());
}

// Entry 0 of a first start: no up arrow, the down arrow pulsing.
TEST(handover, NoUpArrowAtTheFirstEntry) {
  LauncherRun run("first");
  std::vector<int> shots;
  for (int f = 250; f <= 370; f += 10) shots.push_back(f);
  run.Start("answer message yes\n", 380, shots);
  const RgbColour slot0 = SlotColour(0);
  int up = 0, down = 0;
  for (int f : shots) {
    const Image i = ReadPng(run.Shot(f));
    up = std::max(up, CountOffSum(i, 10, 10, 30, 30, slot0));
    down = std::max(down, CountOffSum(i, 10, 242, 30, 262, slot0));
  }
  EXPECT_EQ(up, 0);
  EXPECT_GT(down, 200);
}

// Damaged or missing disc data leaves the launcher running to its hand-over; a loading picture
// shorter than a frame is not copied.
TEST(handover, MissingOrShortDataStillHandsOver) {
  const struct {
    const char* name;
    bool writeShortArchive;
    const char* logLine;  // null: none expected
  } cases[] = {
      {"no_archive", false, nullptr},
      {"short_picture", true, "nowloading.dat holds 100 bytes, fewer than 557056; the display stays"},
  };
  for (const auto& c : cases) {
    LauncherRun run(c.name);
    run.StandIn(kDarts);
    run.NoReturn();
    fs::remove_all(run.DataDir());
    fs::create_directories(run.DataDir());
    if (c.writeShortArchive) {
      const std::vector<std::uint8_t> archive =
          tools::writeArchive({{"nowloading.dat", std::vector<std::uint8_t>(100, 0x7F), false}});
      std::ofstream(run.DataDir() / "topmenu_psp.arc", std::ios::binary)
          .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    }
    const std::string log = run.Start(DownStartCircle(8), 1200);
    EXPECT_NE(log.find("darts.qmx.prx argument \"NORMAL\""), std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.find("launcher_standin: argument [NORMAL]"), std::string::npos) << c.name;
    if (c.logLine != nullptr) {
      EXPECT_NE(log.find(c.logLine), std::string::npos) << c.name << "\n" << log;
    }
  }
}
