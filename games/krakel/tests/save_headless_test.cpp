// The installed action game's game data on the Memory Stick, run headless from a "RETURN" start:
// the boot load from an empty stick, a save loaded at boot and saved again from the options
// unchanged, loads from the options that are cancelled or lose the stick, broken saves refused,
// and the options and records screens on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "games/krakel/tests/krakel_save_fixture.h"
#include "games/krakel/tests/title_timing.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

// This file's pictures are plain fills: its colours come back within 30.
constexpr int kClose = 30;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr char kNoSave[] = "ＫＲＡＫＥＬ　ＲＵＳＨ\nのセーブデータがありません。";
constexpr char kBroken[] = "セーブデータが破損しています。\nデータを削除してください。";

// Vertical blanks by which the times below come later: on the title, after its opening; past it,
// after its closing too (black, its layer out, the music's silence and release).
constexpr int kOnTitle = krakel_title::kTitleOpen;
constexpr int kPastTitle = krakel_title::kTitleOpen + krakel_title::kTitleClose;

// Vertical blanks of the walk: the title's one-player list to OPTIONS by 230 on the title (the
// options screen is up and taking input by 480 past the title), its game-data item and sub-menu
// (open by 560), the sub-menu's first operation at 600 and a second at 760, the sub-menu closed at 900,
// the records screen chosen at 960 (up by 1060), its second page at 1100.
using krakel_title::Press;
const std::string kToOptions = Press(kOnTitle + 200, "circle") + Press(kOnTitle + 210, "down") +
                               Press(kOnTitle + 220, "down") + Press(kOnTitle + 230, "circle");
const std::string kToSubMenu = Press(kPastTitle + 500, "down") + Press(kPastTitle + 510, "down") +
                               Press(kPastTitle + 520, "down") + Press(kPastTitle + 530, "circle");
// Sub-menu entries: 0 save, 1 load.
std::string Operation(int frame, int from, int entry) {
  std::string s;
  if (entry != from) s += Press(frame - 20, entry > from ? "down" : "up");
  return s + Press(frame, "circle");
}
const std::string kToRecords = Press(kPastTitle + 900, "cross") + Press(kPastTitle + 920, "up") +
                               Press(kPastTitle + 930, "up") + Press(kPastTitle + 940, "up") +
                               Press(kPastTitle + 960, "circle");
const std::string kPageTwo = Press(kPastTitle + 1100, "ltrigger");
constexpr int kOptionsShot = kPastTitle + 580, kRecordsShot = kPastTitle + 1080, kPageTwoShot = kPastTitle + 1140,
              kRecordsFrames = kPastTitle + 1160;
// The options' sub-menu operations, and the stick put back between them.
constexpr int kFirstOperation = kPastTitle + 600, kSecondOperation = kPastTitle + 760;
const std::string kStickBack = std::to_string(kPastTitle + 700) + " ms-insert\n";

std::string Answer(const char* dialog, const char* word) {
  return std::string("answer ") + dialog + " " + word + " frames=1\n";
}

int Occurrences(const std::string& log, const std::string& text) {
  int n = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

std::string Message(const std::string& text) { return "krakel: save message: " + text + "\n"; }

// The pixel at (x, y) is within 30 of the colour in every channel.

// A record with every field set: a name and its entry codes, clears in both groups, stock and
// obtained flags, worn parts, stage and challenge records, versus counts, wagers and both flags.
std::vector<std::uint8_t> FullRecord() {
  std::vector<std::uint8_t> r = krakel_save::DefaultRecord();
  const char* const fields[] = {
      "0x00:2=0x7683", "0x02:2=0x4583", "0x04:1=0", "0x11:4=0x01020304", "0x2a:2=0x1f", "0x2c:2=0x05",
      "0x36:2=0x7",  "0x3e:1=8",      "0x3f:1=2", "0x4d:1=1",          "0x4e:1=1",    "0x4f:1=1",
      "0x5d:1=1",      "0x74:4=12345",  "0x78:1=3", "0x7c:4=1800",       "0x80:1=4",    "0x344:4=900",
      "0x348:1=9",     "0x351:1=6",     "0x404:4=123456", "0x408:4=654321", "0x40c:4=7", "0x414:4=2",
      "0x418:1=1",     "0x419:1=1"};
  for (const char* f : fields) EXPECT_TRUE(krakel_save::SetField(r, f)) << f;
  r[0x5e + 1 * 3 + 0] = 5;  // hero 1 wears part 5 (kind 0) in slot 0
  return r;
}

}  // namespace

TEST(Headless, SaveBootNoSave) {
  ModuleRun run(kModule, "save_boot_empty");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string script = Answer("savedata", "ok") + Answer("message", "ok") + Press(kOnTitle + 200, "down") +
                             Press(kOnTitle + 210, "down") + Press(kOnTitle + 220, "circle");
  const std::string log = run.Start(script, 400 + kPastTitle, {}, "RETURN");
  EXPECT_EQ(Occurrences(log, Message(kNoSave)), 1) << log;
  EXPECT_NE(log.find("krakel: save load code -7 result 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: menu state 0\n"), std::string::npos) << "on to the title:\n" << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(run.dir() / "ms/PSP/SAVEDATA/QRTZ40030")) << "a load writes nothing";
}

TEST(Headless, SaveRoundTrip) {
  ModuleRun run(kModule, "save_round_trip");
  const std::vector<std::uint8_t> record = FullRecord();
  ASSERT_TRUE(krakel_save::Write(run.dir() / "ms", record));
  const std::string script = Answer("savedata", "ok") + kToOptions + kToSubMenu + Operation(kFirstOperation, 0, 0) +
                             Answer("savedata", "ok") + kToRecords + kPageTwo;
  const std::string log = run.Start(script, kRecordsFrames, {kOptionsShot, kRecordsShot, kPageTwoShot}, "RETURN");
  EXPECT_NE(log.find("krakel: save load code 1 result 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: save save code 1 result 0\n"), std::string::npos) << log;
  EXPECT_EQ(krakel_save::Read(run.dir() / "ms"), record) << "saved again byte for byte";
  EXPECT_NE(log.find("krakel: records clears 7/25 3/50 wins 123456 losses 654321\n"), std::string::npos) << log;

  // Options: the sub-menu open on SAVE beside the dimmed list, its cursor on the game-data item.
  const Image options = ReadPng(run.Shot(kOptionsShot));
  EXPECT_TRUE(Is(options, 395, 130, 240, 160, 30, kClose)) << "SAVE lit";
  EXPECT_TRUE(Is(options, 395, 163, 50, 80, 170, kClose)) << "LOAD not lit";
  EXPECT_TRUE(Is(options, 100, 162, 72, 48, 9, kClose)) << "the game-data item, lit and dimmed to 0.3";
  EXPECT_TRUE(Is(options, 100, 63, 15, 24, 51, kClose)) << "the records item, dimmed";
  EXPECT_GT(Lit(options, 382, 133, 439, 151), 20) << "the SAVE label";
  // Records, first page: the title plate and both panels; second page: the collection's rows.
  const Image record1 = ReadPng(run.Shot(kRecordsShot));
  EXPECT_TRUE(Is(record1, 5, 15, 220, 110, 20, kClose)) << "title plate";
  EXPECT_TRUE(Is(record1, 114, 114, 20, 120, 90, kClose)) << "clears panel";
  EXPECT_TRUE(Is(record1, 266, 218, 20, 120, 90, kClose)) << "battles panel";
  EXPECT_GT(Lit(record1, 124, 122, 224, 142), 40) << "the clears' digits";
  EXPECT_GT(Lit(record1, 36, 26, 196, 42), 10) << "the player's name";
  const Image record2 = ReadPng(run.Shot(kPageTwoShot));
  EXPECT_TRUE(Is(record2, 20, 97, 40, 60, 140, kClose)) << "row frame";
  EXPECT_TRUE(Is(record2, 338, 104, 230, 230, 230, kClose)) << "row 01: obtained, for any hero";
  EXPECT_TRUE(Is(record2, 425, 110, 255, 200, 20, kClose)) << "row 01: one rank mark, centred";
  EXPECT_TRUE(Is(record2, 347, 166, 90, 90, 90, kClose)) << "row 03: not obtained";
  EXPECT_GT(Lit(record2, 82, 134, 226, 152), 10) << "row 02: its part's name";
  EXPECT_GT(Lit(record2, 82, 168, 226, 186), 10) << "row 03: the question marks of a kind not obtained";
  EXPECT_TRUE(Is(record2, 187, 236, 240, 240, 240, kClose)) << "more below";
  EXPECT_FALSE(Is(record2, 187, 228, 240, 240, 240, kClose)) << "nothing above";
  EXPECT_FALSE(Is(record1, 20, 97, 40, 60, 140, kClose)) << "no rows on the first page";
}

TEST(Headless, SaveCancelledLoadKeeps) {
  const struct {
    const char* name;
    std::string answers;  // the options' load, then what brings the stick back
  } cases[] = {{"cancel", Answer("savedata", "cancel")},
               {"removed", Answer("savedata", "removed") + Answer("message", "ok") + kStickBack}};
  // A "RETURN" start marks the first battle as played (0x418); this save has it so already.
  std::vector<std::uint8_t> record = krakel_save::DefaultRecord();
  for (const char* f : {"0x2a:2=0x3", "0x404:4=5", "0x408:4=3", "0x418:1=1"}) ASSERT_TRUE(krakel_save::SetField(record, f));
  for (const auto& c : cases) {
    ModuleRun run(kModule, std::string("save_keep_") + c.name);
    ASSERT_TRUE(krakel_save::Write(run.dir() / "ms", record));
    const std::string script = Answer("savedata", "ok") + kToOptions + kToSubMenu + Operation(kFirstOperation, 0, 1) +
                               c.answers + Operation(kSecondOperation, 1, 0) + Answer("savedata", "ok") + kToRecords;
    const std::string log = run.Start(script, kRecordsFrames, {}, "RETURN");
    EXPECT_EQ(Occurrences(log, "krakel: save load code 1 result 1\n"), 1) << c.name << ": only the boot load\n" << log;
    EXPECT_EQ(Occurrences(log, " result 0\nkrakel: options load answered 0"), 1) << c.name << "\n" << log;
    EXPECT_NE(log.find("krakel: records clears 2/25 0/50 wins 5 losses 3\n"), std::string::npos) << c.name << "\n" << log;
    EXPECT_EQ(krakel_save::Read(run.dir() / "ms"), record) << c.name << ": the later save holds the loaded data";
  }
}

TEST(Headless, SaveDamagedRefused) {
  const struct {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>& record);
    bool afterWriting;  // the file changed behind its digest
  } cases[] = {
      {"flipped byte", [](std::vector<std::uint8_t>& r) { r[0x74] ^= 0x01; }, true},  // a score: in range
      {"stock out of range", [](std::vector<std::uint8_t>& r) { r[0x3e] = 10; }, false},
      {"name without terminator", [](std::vector<std::uint8_t>& r) { std::fill(r.begin(), r.begin() + 17, 0x41); }, false},
      {"negative losses", [](std::vector<std::uint8_t>& r) { r[0x40b] = 0x80; }, false}};
  for (const auto& c : cases) {
    ModuleRun run(kModule, "save_damaged");
    run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
    std::vector<std::uint8_t> record = krakel_save::DefaultRecord();
    if (!c.afterWriting) c.damage(record);
    ASSERT_TRUE(krakel_save::Write(run.dir() / "ms", record));
    if (c.afterWriting) {
      c.damage(record);
      std::ofstream(run.dir() / "ms/PSP/SAVEDATA/QRTZ40030/DATA.BIN", std::ios::binary)
          .write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
    }
    const std::string script = Answer("savedata", "ok") + Answer("message", "ok") + Press(kOnTitle + 200, "down") +
                               Press(kOnTitle + 210, "down") + Press(kOnTitle + 220, "circle");
    const std::string log = run.Start(script, 400 + kPastTitle, {}, "RETURN");
    EXPECT_NE(log.find("krakel: save load code -6 result 0\n"), std::string::npos) << c.name << "\n" << log;
    EXPECT_EQ(Occurrences(log, Message(kBroken)), 1) << c.name << "\n" << log;
    EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << c.name << ": on with the defaults";
    EXPECT_EQ(krakel_save::Read(run.dir() / "ms"), record) << c.name << ": the file left as it was";
  }
}

TEST(Headless, SaveFaultsFromOptions) {
  const struct {
    const char* fault;
    const char* message;  // the game's words for it
    const char* reply;    // the player's answer to them
    int code;
  } cases[] = {
      {"protected", "“メモリースティック”がロックされています。", "ok", -4},
      {"removed", "“メモリースティック”を挿入してください。", "ok", -2},
      {"full", "“メモリースティック”の空き容量が足りません。\n480KB以上の空き容量が必要です。\nデータを削除しますか？", "no", -3}};
  for (const auto& c : cases) {
    ModuleRun run(kModule, std::string("save_fault_") + c.fault);
    const std::string script = Answer("savedata", "ok") + Answer("message", "ok") + kToOptions + kToSubMenu +
                               Operation(kFirstOperation, 0, 0) + Answer("savedata", c.fault) +
                               Answer("message", c.reply) + kStickBack + Operation(kSecondOperation, 0, 0) +
                               Answer("savedata", "ok");
    const std::string log = run.Start(script, 900 + kPastTitle, {}, "RETURN");
    EXPECT_EQ(Occurrences(log, Message(c.message)), 1) << c.fault << "\n" << log;
    EXPECT_NE(log.find("krakel: save save code " + std::to_string(c.code) + " result 0\n"), std::string::npos)
        << c.fault << "\n" << log;
    EXPECT_NE(log.find("krakel: save save code 1 result 0\n"), std::string::npos) << c.fault << ": saved the second time";
    EXPECT_EQ(krakel_save::Read(run.dir() / "ms").size(), 1052u) << c.fault;
  }
}

TEST(Headless, SaveDeleteFromOptions) {
  ModuleRun run(kModule, "save_delete");
  ASSERT_TRUE(krakel_save::Write(run.dir() / "ms", krakel_save::DefaultRecord()));
  const std::string script = Answer("savedata", "ok") + kToOptions + kToSubMenu + Press(kFirstOperation - 30, "up") +
                             Press(kFirstOperation, "circle") + Answer("savedata", "ok");
  const std::string log = run.Start(script, 800 + kPastTitle, {}, "RETURN");
  EXPECT_NE(log.find("krakel: save delete code 1 result 0\n"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(run.dir() / "ms/PSP/SAVEDATA/QRTZ40030")) << log;
}

// A story battle lost on time offers the save in its loss menu (its second item): the save runs
// over the battle under a black shade and writes the game data; the menu then leaves by its third.
TEST(Headless, SaveFromBattle) {
  ModuleRun run(kModule, "save_battle");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  std::ofstream(run.dir() / "host/krakel_battle.txt") << "mode 0\ntype 0\ntime 1\nintro 0\n";
  const std::string learn = run.Start("", 600, {});
  const std::size_t at = learn.find("krakel: phase 3 result");
  ASSERT_NE(at, std::string::npos) << learn;
  const int running = std::atoi(learn.c_str() + learn.find("vcount ", at) + 7);
  // One minute on the clock, then the loss menu takes input 300 vertical blanks after the end.
  const int menu = running + 3600 + 2 + 300;
  const std::string script = Press(menu, "down") + Press(menu + 40, "circle") + "answer savedata ok frames=60\n" +
                             Press(menu + 300, "down") + Press(menu + 340, "circle");
  const std::string log = run.Start(script, menu + 800, {menu - 10, menu + 90}, "");
  EXPECT_NE(log.find("krakel: save battle code 1 result 0\n"), std::string::npos) << log;
  EXPECT_EQ(krakel_save::Read(run.dir() / "ms"), krakel_save::DefaultRecord()) << "a fresh game's data";
  EXPECT_NE(log.find("krakel: btl_main 0\n"), std::string::npos) << log;
  // The score's lit digit segments above the dialog, at a fifth of their brightness under the shade.
  const auto lit = [](const unsigned char* p) { return p[0] + p[1] + p[2] > 550; };
  const Image before = ReadPng(run.Shot(menu - 10)), shaded = ReadPng(run.Shot(menu + 90));
  EXPECT_GT(Count(before, 55, 4, 150, 24, lit), 400);
  EXPECT_EQ(Count(shaded, 55, 4, 150, 24, lit), 0);
}
