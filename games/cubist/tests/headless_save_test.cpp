// The cube puzzle's answers to the save dialog's results, run headless: every error class of the
// automatic load at start-up, of the automatic save on leaving and of the menu's save and load
// shows its message; a full Memory Stick offers deleting data and saves again; a save of another
// size counts as damaged.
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

}  // namespace

TEST(SaveDialog, AutomaticLoadErrorsAskToStart) {
  for (const ErrorClass& e : kAutomatic) {
    ModuleRun run("load_error");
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
    ModuleRun run("save_error");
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
  ModuleRun run("save_full");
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
  ModuleRun run("load_size");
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
    ModuleRun run("menu_error");
    const std::string script = std::string("answer savedata ") + c.answer +
                               "\nanswer message yes\nanswer message ok\nanswer message no\n" + ToMemoryStick(c.row);
    const std::string log = run.Start(script, 1300, {1290}, "RETURN");
    EXPECT_NE(log.find(Message(c.message)), std::string::npos) << c.answer << ":\n" << log;
    EXPECT_TRUE(BarOnRow(ReadPng(run.Shot(1290)), 4)) << c.answer << ": back on the mode menu's MEMORY STICK row";
  }
}
