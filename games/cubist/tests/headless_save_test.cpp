// The cube puzzle's answers to the save dialog's results, run headless: every error class of the
// automatic load at start-up, of the automatic save on leaving and of the menu's save and load
// shows its message; a full Memory Stick offers deleting data and saves again; a save of another
// size counts as damaged; an answer replay neither changes nor saves the record.
#include <cstring>
#include <iterator>

#include "games/cubist/save/cubist_save.h"
#include "games/cubist/stage/question_format.h"
#include "games/cubist/tests/headless_run.h"
#include "tools/mssave/mssave.h"

namespace {

using namespace cubist_headless;


const char kSaveFile[] = "ms/PSP/SAVEDATA/QRTZ40029/DATA.BIN";

// A result of the save dialog: the script's word and the message it brings, for a load and a save.
struct ErrorClass {
  const char* answer;
  const char* load;
  const char* save;
};

constexpr const char* kFull =
    "セーブに失敗しました。\n“メモリースティック”の空き容量が足りません。\n448KB以上の空き容量が必要です。\nデータを削除しますか？";
constexpr const char* kLocked =
    "セーブに失敗しました。\n“メモリースティック”がロックされています。\nこのままセーブをしないでゲームを続けますか？";
constexpr const char* kBroken = "ロードに失敗しました。\nセーブデータが破損しています。\nこのままゲームを開始しますか？";
constexpr const char* kNoData = "CUBIST\nのセーブデータがありません。\nこのままゲームを開始しますか？";

const ErrorClass kAutomatic[] = {
    {"0x80110301", "“メモリースティック”が挿入されていません。\nこのままゲームを開始しますか？",
     "セーブに失敗しました。\n“メモリースティック”が挿入されていません。\nこのままセーブをしないでゲームを続けますか？"},
    {"0x80110302", "ロードに失敗しました。\n“メモリースティック”が抜かれました。\nこのままゲームを開始しますか？",
     "セーブに失敗しました。\n“メモリースティック”が抜かれました。\nこのままセーブをしないでゲームを続けますか？"},
    {"0x80110303", kFull, kFull},
    {"0x80110304", kLocked, kLocked},
    {"0x80110305", "ロードに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままゲームを開始しますか？",
     "セーブに失敗しました。\n“メモリースティック”にアクセスできません。\nこのままセーブをしないでゲームを続けますか？"},
    {"0x80110306", kBroken, kBroken},
    {"0x80110307", kNoData, kNoData},
    {"0x80110308", "ロードに失敗しました。エラーが発生しました。\nこのままゲームを開始しますか？",
     "セーブに失敗しました。エラーが発生しました。\nこのままセーブをしないでゲームを続けますか？"},
};

std::string Message(const std::string& text) { return "save message: " + text + "\n"; }

// To the top menu, then EXTRA (down, down, CIRCLE): leaving saves automatically.
const char kLeave[] = "200-203 pad down\n260-263 pad down\n320-323 pad circle\n";

// The stage-mode mode menu's MEMORY STICK screen on a given row (0 Load, 1 Save).
std::string ToMemoryStick(int row) {
  std::string s =
      "200-203 pad circle\n420-423 pad circle\n580-583 pad circle\n"
      "700-703 pad down\n760-763 pad down\n820-823 pad down\n880-883 pad down\n940-943 pad circle\n";
  if (row == 1) s += "1000-1003 pad down\n";
  return s + "1060-1063 pad circle\n";
}

// Puts a record on the run's Memory Stick as the module saves it.
void WriteRecord(const ModuleRun& run, const CubistSaveRecord& record) {
  tools::mssave::Save save;
  save.folder = "QRTZ40029";
  save.data.resize(kSaveRecordBytes);
  CubistSaveRecordWrite(record, save.data.data());
  save.title = "CUBIST";
  save.savedataTitle = "CUBIST SaveData";
  save.key = tools::mssave::kEngineSaveKey;
  ASSERT_TRUE(tools::mssave::write(run.dir() / "ms", save));
}

}  // namespace

TEST(SaveDialog, AutomaticLoadErrorsAskToStart) {
  for (const ErrorClass& e : kAutomatic) {
    ModuleRun run(kModule, "load_error");
    run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
    // The question answered YES: the game starts without the data.
    const std::string script = std::string("answer savedata-auto ") + e.answer +
                               "\nanswer message yes\nanswer message yes\nanswer message yes\n" + kLeave;
    const std::string log = run.Start(script, 700, {}, "RETURN");
    EXPECT_NE(log.find(Message(e.load)), std::string::npos) << e.answer << ":\n" << log;
    EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << e.answer << " goes on";
  }
}

TEST(SaveDialog, AutomaticSaveErrorsAskToGoOn) {
  for (const ErrorClass& e : kAutomatic) {
    ModuleRun run(kModule, "save_error");
    run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
    // The first automatic dialog is the load (no data), the second the save on leaving. Every
    // question is answered NO once the save fails, then YES: NO retries the save (which then
    // succeeds), except on a full stick, where NO to deleting asks whether to go on.
    const std::string script = std::string("answer savedata-auto ok\nanswer savedata-auto ") + e.answer +
                               "\nanswer message yes\nanswer message no\nanswer message yes\n" + kLeave;
    const std::string log = run.Start(script, 900, {}, "RETURN");
    const std::size_t first = log.find(Message(kNoData));
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(Message(e.save), first + 1), std::string::npos) << e.answer << ":\n" << log;
    EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << e.answer << " goes on";
    const bool full = std::string(e.answer) == "0x80110303";
    if (full) {
      EXPECT_NE(log.find(Message("このままセーブをしないでゲームを続けますか？")), std::string::npos) << log;
      EXPECT_FALSE(fs::exists(run.dir() / kSaveFile)) << "NO to deleting, YES to going on: nothing saved";
    } else {
      EXPECT_TRUE(fs::exists(run.dir() / kSaveFile)) << e.answer << ": NO tried the save again";
    }
  }
}

TEST(SaveDialog, FullStickOffersDeletingAndSavesAgain) {
  ModuleRun run(kModule, "save_full");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  tools::mssave::Save other;
  other.folder = "OTHERGAME";
  other.data.assign(64, 7);
  other.title = other.savedataTitle = "OTHER";
  ASSERT_TRUE(tools::mssave::write(run.dir() / "ms", other));
  const std::string script = std::string("answer savedata-auto ok\nanswer savedata-auto full\n") +
                             "answer message yes\nanswer message yes\nanswer savedata select OTHERGAME\n" + kLeave;
  const std::string log = run.Start(script, 900, {}, "RETURN");
  EXPECT_NE(log.find(Message(kFull)), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(run.dir() / "ms/PSP/SAVEDATA/OTHERGAME")) << "the chosen data deleted";
  EXPECT_TRUE(fs::exists(run.dir() / kSaveFile)) << "and the save tried again";
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;
}

TEST(SaveDialog, SaveOfAnotherSizeIsDamaged) {
  ModuleRun run(kModule, "load_size");
  tools::mssave::Save save;
  save.folder = "QRTZ40029";
  save.data.assign(5820, 0);
  save.title = "CUBIST";
  save.savedataTitle = "CUBIST SaveData";
  save.key = tools::mssave::kEngineSaveKey;
  ASSERT_TRUE(tools::mssave::write(run.dir() / "ms", save));
  const std::string log = run.Start("answer message yes\n", 300, {}, "RETURN");
  EXPECT_NE(log.find(Message(kBroken)), std::string::npos) << log;
}

// The menu's Save and Load answer an error with an OK message and return to MEMORY STICK; a full
// stick asks to delete in the menu too.
TEST(SaveDialog, MenuErrorsShowTheirMessage) {
  const struct {
    int row;
    const char* answer;
    const char* message;
  } kCases[] = {
      {1, "protected", "“メモリースティック”がロックされています。"},
      {1, "0x80110301", "“メモリースティック”が挿入されていません。"},
      {1, "0x80110302", "“メモリースティック”が抜かれました。"},
      {1, "full", "“メモリースティック”の空き容量が足りません。\n448KB以上の空き容量が必要です。\nデータを削除しますか？"},
      {0, "0x80110305", "アクセスに失敗しました。"},
      {0, "0x80110306", "セーブデータが破損しています。\nデータを削除してください。"},
      {0, "0x80110307", "CUBIST\nのセーブデータがありません。"},
      {0, "0x80110308", "エラーが発生しました。"},
  };
  for (const auto& c : kCases) {
    ModuleRun run(kModule, "menu_error");
    const std::string script = std::string("answer savedata ") + c.answer +
                               "\nanswer message yes\nanswer message ok\nanswer message no\n" + ToMemoryStick(c.row);
    const std::string log = run.Start(script, 1300, {1290}, "RETURN");
    EXPECT_NE(log.find(Message(c.message)), std::string::npos) << c.answer << ":\n" << log;
    EXPECT_TRUE(BarOnRow(ReadPng(run.Shot(1290)), 4)) << c.answer << ": back on the mode menu's MEMORY STICK row";
  }
}

namespace {

// The standard of a 100ATTACK question on the built disc: the disc writer sets it to the turns of
// the answer it recorded.
int AttackStandard(int question) {
  std::ifstream in(std::string(CUBIST_DISC) + "/PSP_GAME/USRDIR/cubist/data/attack.cmp", std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::uint32_t> offsets;
  if (cubist::QuestionOffsets(file.data(), file.size(), &offsets) != 100) return -1;
  const cubist::QuestionClass& c = cubist::kAttackClassTable[question / 10];
  cubist::QuestionGrid grid;
  const std::size_t at = 2 + offsets[std::size_t(question)];
  cubist::DecodeQuestion(file.data() + at, file.size() - at, c.width, c.depth, &grid);
  return grid.standard;
}

}  // namespace

// 100ATTACK with stage 5 cleared in the loaded record and the player's key type C (CROSS marks and
// captures): the answer icon under stage 5 replays its recorded answer with the replay's own keys
// ("ANSWER" shows) and clears the question in the recorded turns; neither the record nor the Memory
// Stick changes, and the player is back on the stage grid. CIRCLE during a replay quits it at once.
TEST(Headless, AnswerReplayClears) {
  const int standard = AttackStandard(4);
  ASSERT_GT(standard, 0);
  const std::string answered = "100ATTACK stage 5 answered in " + std::to_string(standard) + " turns (answer replay)";
  for (const bool quit : {false, true}) {
    ModuleRun run(kModule, quit ? "replay_quit" : "replay");
    CubistSaveRecord record;
    CubistSaveRecordDefaults(&record);
    record.attackRecords[4] = 30;
    record.keyType = 2;
    WriteRecord(run, record);
    const fs::path file = run.dir() / kSaveFile;
    const auto written = fs::last_write_time(file);
    // SINGLE MODE, DOWN to the 100ATTACK box, block 1-10, DOWN three times to stage 5's answer
    // icon, CIRCLE; CIRCLE again early in the replay when quitting.
    const std::string script = std::string("200-203 pad circle\n400-403 pad down\n460-463 pad circle\n") +
                               "600-603 pad circle\n700-703 pad down\n740-743 pad down\n780-783 pad down\n" +
                               "840-843 pad circle\n" + (quit ? "1000-1003 pad circle\n" : "");
    // The answer ends near frame 1500; its result shows for 120 frames before the stage grid.
    const int end = quit ? 1400 : 1800;
    const std::string log = run.Start(script, end, {820, 990, end - 10}, "RETURN");
    EXPECT_EQ(log.find("save message"), std::string::npos) << log;
    EXPECT_GT(Red(ReadPng(run.Shot(820)), 8, 156, 72, 172), 100) << "stage 5's answer icon under the cursor";
    // Stage 1's icon (no answer stored, tinted blue) reads ANSWER across its width.
    EXPECT_GT(Blue(ReadPng(run.Shot(820)), 10, 74, 24, 86), 5) << "the answer icon's word";
    EXPECT_GT(Lit(ReadPng(run.Shot(990)), 16, 16, 112, 36), 40) << "ANSWER shown during the replay";
    EXPECT_EQ(log.find(answered) != std::string::npos, !quit) << log;
    EXPECT_EQ(log.find("given up"), std::string::npos) << log;
    const Image back = ReadPng(run.Shot(end - 10));
    EXPECT_GT(Lit(back, 192, 230, 260, 250), 20) << "back on the stage grid: its EXIT";
    EXPECT_GT(Lit(back, 296, 170, 400, 190), 20) << "and stage 5's technique";
    EXPECT_EQ(fs::last_write_time(file), written) << "nothing saved";
  }
}

// The stage-mode LEVEL: stage choice 8 shows "Final"; RIGHT stops at highestStage (0 keeps stage 1,
// 7 keeps stage 8 from becoming "Final"); with highestStage 8 LEFT from "Final" shows 8.
TEST(Headless, LevelOffersTheStagesReached) {
  const struct {
    int highest, choice;
    const char* direction;
    bool finalBefore, finalAfter;
  } kCases[] = {{0, 0, "right", false, false}, {7, 7, "right", false, false}, {8, 8, "left", true, false},
                {8, 7, "right", false, true}};
  for (const auto& c : kCases) {
    ModuleRun run(kModule, "level");
    CubistSaveRecord record;
    CubistSaveRecordDefaults(&record);
    record.highestStage = c.highest;
    record.stageChoice = c.choice;
    WriteRecord(run, record);
    // The mode menu's LEVEL row, its panel; CIRCLE opens LEVEL, then the direction on "Stage".
    const std::string script = std::string("200-203 pad circle\n420-423 pad circle\n580-583 pad circle\n") +
                               "700-703 pad down\n820-823 pad circle\n880-883 pad " + c.direction + "\n";
    run.Start(script, 960, {760, 940}, "RETURN");
    // The value's middle band (between the frame edges of the cursor row): "Final" reaches past
    // x 130, a number does not.
    const auto wide = [](const Image& i) { return Blue(i, 130, 147, 200, 153) > 15; };
    EXPECT_EQ(wide(ReadPng(run.Shot(760))), c.finalBefore) << c.highest << "/" << c.choice;
    EXPECT_EQ(wide(ReadPng(run.Shot(940))), c.finalAfter) << c.highest << "/" << c.choice << " " << c.direction;
    EXPECT_GT(Blue(ReadPng(run.Shot(940)), 112, 147, 128, 153), 3) << "a value stands at (112, 140)";
  }
}

// The stage-mode records list scrolls with more than four records only: with six, CIRCLE on SCORE
// turns the frame to the bar's colour and DOWN stops at the third place on the first row; with
// four, CIRCLE leaves the list as it is (DOWN then moves the cursor on).
TEST(Headless, RecordsListScrollsOverFourRecords) {
  const int kScores[6] = {999999, 99999, 9999, 999, 99, 9};
  for (const int count : {4, 6}) {
    ModuleRun run(kModule, "records");
    CubistSaveRecord record;
    CubistSaveRecordDefaults(&record);
    for (int i = 0; i < count; ++i) record.stageRecords[i] = {std::uint32_t(kScores[i]), 0, 100, 1};
    WriteRecord(run, record);
    const char script[] =
        "200-203 pad circle\n420-423 pad circle\n580-583 pad down\n640-643 pad circle\n"
        "700-703 pad down\n760-763 pad down\n820-823 pad down\n880-883 pad down\n";
    run.Start(script, 960, {620, 690, 940}, "RETURN");
    const Image before = ReadPng(run.Shot(620)), scrolling = ReadPng(run.Shot(690)), last = ReadPng(run.Shot(940));
    EXPECT_GT(Blue(before, 16, 136, 464, 144), 400) << count << ": the list's frame in colour 3";
    EXPECT_EQ(Blue(scrolling, 16, 136, 464, 144) > 400, count == 4) << count << ": scrolling changes the frame";
    // First row: 9 digits right-aligned from x 226, 12 pixels each.
    EXPECT_GT(Lit(scrolling, 262, 164, 285, 184), 20) << count << ": the first record (999,999) first";
    if (count == 6) {
      EXPECT_GT(Lit(last, 288, 164, 334, 184), 20) << "the third record (9,999) on the first row";
      EXPECT_EQ(Lit(last, 262, 164, 285, 184), 0) << "not the second";
    }
  }
}

// OPTIONS from the mode menu: CIRCLE on Sound opens the Sound screen, CROSS there comes back to
// OPTIONS on its Sound row; on Key config, type B shows CROSS beside "To Capture" and type D the
// same icon beside "To Accelerate".
TEST(Headless, OptionsSoundAndKeyTypes) {
  ModuleRun run(kModule, "options");
  const char script[] =
      "answer message yes\n200-203 pad circle\n420-423 pad circle\n580-583 pad circle\n"
      "700-703 pad down\n760-763 pad down\n820-823 pad down\n880-883 pad circle\n"
      "940-943 pad circle\n1000-1003 pad cross\n1060-1063 pad down\n1120-1123 pad down\n"
      "1180-1183 pad right\n1240-1243 pad right\n1300-1303 pad right\n";
  run.Start(script, 1400, {920, 980, 1040, 1220, 1380}, "RETURN");
  const Image options = ReadPng(run.Shot(920)), sound = ReadPng(run.Shot(980)), back = ReadPng(run.Shot(1040));
  // The lit label of a row is red; the middle band of its letters lies between the cursor frame's
  // edges.
  EXPECT_GT(Red(options, 18, 147, 80, 155), 40) << "OPTIONS opens on its Sound row";
  EXPECT_EQ(Red(options, 250, 147, 300, 155), 0) << "BGM not lit in OPTIONS";
  EXPECT_GT(Red(sound, 250, 147, 300, 155), 40) << "the Sound screen on BGM";
  EXPECT_GT(Red(back, 18, 147, 80, 155), 40) << "CROSS: OPTIONS again on Sound";
  EXPECT_EQ(Red(back, 250, 147, 300, 155), 0) << "the Sound screen has closed";
  const Image typeB = ReadPng(run.Shot(1220)), typeD = ReadPng(run.Shot(1380));
  int same = 0, lit = 0, changed = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      const unsigned char* b = typeB.At(436 + x, 160 + y);
      const unsigned char* d = typeD.At(436 + x, 200 + y);
      const unsigned char* bAccelerate = typeB.At(436 + x, 200 + y);
      same += std::abs(b[0] - d[0]) + std::abs(b[1] - d[1]) + std::abs(b[2] - d[2]) < 30 ? 1 : 0;
      lit += d[0] + d[1] + d[2] > 150 ? 1 : 0;
      changed += std::abs(bAccelerate[0] - d[0]) + std::abs(bAccelerate[1] - d[1]) + std::abs(bAccelerate[2] - d[2]) > 60;
    }
  EXPECT_GT(same, 440) << "CROSS beside To Accelerate under D, as beside To Capture under B";
  EXPECT_GT(lit, 40);
  EXPECT_GT(changed, 20) << "under B To Accelerate had another button";
}

// The MEMORY STICK screen: Auto Save turned off in memory stays off through a menu load the player
// cancels (the record is untouched); the Delete row shows the 448KB note in text line 3, the other
// rows do not; CIRCLE on Delete removes the save data.
TEST(Headless, MemoryStickCancelledLoadAndDelete) {
  ModuleRun run(kModule, "memory_stick");
  CubistSaveRecord record;
  CubistSaveRecordDefaults(&record);
  WriteRecord(run, record);
  ASSERT_TRUE(fs::exists(run.dir() / kSaveFile));
  // The stage-mode mode menu's MEMORY STICK (940); DOWN twice to Auto Save, RIGHT turns it off, UP
  // twice to Load, CIRCLE (cancelled); DOWN three times to Delete, CIRCLE (the save selected).
  const std::string script = std::string("answer savedata cancel\nanswer savedata select QRTZ40029\n") +
                             "200-203 pad circle\n420-423 pad circle\n580-583 pad circle\n700-703 pad down\n"
                             "760-763 pad down\n820-823 pad down\n880-883 pad down\n940-943 pad circle\n"
                             "1000-1003 pad down\n1040-1043 pad down\n1100-1103 pad right\n1160-1163 pad up\n"
                             "1200-1203 pad up\n1240-1243 pad circle\n1400-1403 pad down\n1440-1443 pad down\n"
                             "1480-1483 pad down\n1540-1543 pad circle\n";
  const std::string log = run.Start(script, 1700, {1080, 1140, 1380, 1470, 1520, 1690}, "RETURN");
  EXPECT_EQ(log.find("save message"), std::string::npos) << log;
  // "On" and "Off" at (192, 180): "Off" reaches past x 220.
  const auto off = [](const Image& i) { return Lit(i, 222, 180, 240, 198) > 10; };
  EXPECT_FALSE(off(ReadPng(run.Shot(1080)))) << "Auto Save on as loaded";
  EXPECT_TRUE(off(ReadPng(run.Shot(1140)))) << "RIGHT turned it off";
  EXPECT_TRUE(off(ReadPng(run.Shot(1380)))) << "the cancelled load left the record";
  const auto note = [](const Image& i) { return Lit(i, 100, 200, 300, 242); };
  EXPECT_EQ(note(ReadPng(run.Shot(1470))), 0) << "no note on the Auto Save row";
  EXPECT_GT(note(ReadPng(run.Shot(1520))), 100) << "the 448KB note on the Delete row";
  EXPECT_FALSE(fs::exists(run.dir() / kSaveFile)) << "Delete removed the save data";
}

// The 100ATTACK block grid's OPTIONS: the option menu opens on CHARACTERS; there LEFT from the
// first character wraps to the ninth; back on the option menu, MEMORY STICK and Save store it.
TEST(Headless, AttackOptionMenuCharacterIsSaved) {
  ModuleRun run(kModule, "attack_options");
  CubistSaveRecord record;
  CubistSaveRecordDefaults(&record);
  WriteRecord(run, record);
  // SINGLE MODE, DOWN to the 100ATTACK box; DOWN twice to OPTIONS; CHARACTERS, LEFT, CIRCLE back;
  // DOWN twice to MEMORY STICK, DOWN to Save, CIRCLE.
  const std::string script = std::string("answer savedata ok\n") +
                             "200-203 pad circle\n400-403 pad down\n460-463 pad circle\n640-643 pad down\n"
                             "680-683 pad down\n740-743 pad circle\n860-863 pad circle\n920-923 pad left\n"
                             "980-983 pad circle\n1040-1043 pad down\n1080-1083 pad down\n1140-1143 pad circle\n"
                             "1200-1203 pad down\n1260-1263 pad circle\n";
  const std::string log = run.Start(script, 1500, {720, 840, 960, 1120, 1490}, "RETURN");
  EXPECT_EQ(log.find("save message"), std::string::npos) << log;
  std::ifstream in(run.dir() / kSaveFile, std::ios::binary);
  const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(data.size(), 5824u);
  EXPECT_EQ(data[44], 8) << "the ninth character stored at byte 44";
  // The option menu's CHARACTERS panel shows the first character's figure; LEFT rebuilt it.
  const Image first = ReadPng(run.Shot(840)), ninth = ReadPng(run.Shot(960));
  int changed = 0;
  for (int y = 130; y < 260; ++y)
    for (int x = 280; x < 440; ++x) changed += std::memcmp(first.At(x, y), ninth.At(x, y), 3) != 0 ? 1 : 0;
  EXPECT_GT(changed, 2000) << "another figure";
  // The figure stands in the lower panel: nothing of it between the upper-right frame (bottom
  // line at y 128) and the panel's top line (y 136).
  EXPECT_EQ(Count(first, 250, 131, 466, 136, [](const unsigned char* p) { return p[0] + p[1] + p[2] > 60; }), 0)
      << "the figure under the upper-right frame";
  // The block grid: each block's frame is open below its label (no text painted on it).
  const Image blocks = ReadPng(run.Shot(720));
  for (int column = 0; column < 5; ++column)
    EXPECT_EQ(Lit(blocks, 88 * column + 16, 54, 88 * column + 72, 68), 0) << "block frame " << column;
}

// Survival: the screen's records list (SCORE) shows the stored record, its time of 223,380
// sixtieths as 01:02:03; its
// LEVEL moves the stage up to 9 Line (cpuStage 5) and no further, and the speed; MEMORY STICK's
// Save stores both.
TEST(Headless, SurvivalLevelIsSaved) {
  ModuleRun run(kModule, "survival");
  CubistSaveRecord record;
  CubistSaveRecordDefaults(&record);
  record.cpuStage = 4;
  record.survivalRecords[0] = {12345, 7, 223380, 2};
  WriteRecord(run, record);
  // SINGLE MODE, RIGHT to the Survival box, CIRCLE; START; DOWN to LEVEL, CIRCLE; RIGHT twice on
  // Stage, DOWN, RIGHT on Speed, DOWN to EXIT, CIRCLE; DOWN three times to MEMORY STICK, CIRCLE,
  // DOWN to Save, CIRCLE.
  const std::string script = std::string("answer savedata ok\n") +
                             "200-203 pad circle\n400-403 pad right\n460-463 pad circle\n600-603 pad down\n660-663 pad up\n"
                             "720-723 pad circle\n"
                             "880-883 pad down\n940-943 pad circle\n1000-1003 pad right\n1060-1063 pad right\n"
                             "1120-1123 pad down\n1180-1183 pad right\n1240-1243 pad down\n1300-1303 pad circle\n"
                             "1360-1363 pad down\n1400-1403 pad down\n1440-1443 pad down\n1500-1503 pad circle\n"
                             "1560-1563 pad down\n1620-1623 pad circle\n";
  const std::string log = run.Start(script, 1880, {640, 1100, 1870}, "RETURN");
  EXPECT_EQ(log.find("save message"), std::string::npos) << log;
  std::ifstream in(run.dir() / kSaveFile, std::ios::binary);
  const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(data.size(), 5824u);
  EXPECT_EQ(data[48], 5) << "cpuStage stops at 5";
  EXPECT_EQ(data[64], 1) << "versusSpeed one up";
  const Image list = ReadPng(run.Shot(640));
  EXPECT_GT(Lit(list, 8, 164, 70, 184), 20) << "the record's stage value with \"Line\"";
  EXPECT_GT(Lit(list, 108, 164, 200, 184), 60) << "its time 01:02:03";
  EXPECT_GT(Lit(list, 270, 164, 340, 184), 40) << "its score";
  EXPECT_EQ(Lit(list, 20, 186, 460, 244), 0) << "one record only";
}
