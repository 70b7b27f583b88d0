// A save made in-process with the real save dialog (the automatic form, which goes on by itself)
// is loaded by a later "RETURN" run of the installed module without a question; one left on
// automatic saving gets PUZZLE's results when a later run leaves PUZZLE.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/puzzle_script.h"
#include "games/dicer/trial/replay.h"
#include "tools/headless/headless_run.h"

namespace fs = std::filesystem;

std::vector<char> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Headless, SaveLoadsOnReturn) {
  headless::ModuleRun run("dicer/src/dicer.qmx.prx", "save_return");
  int result = -1;
  dicer_test::OnConsole(
      [&] {
        optionRecord.bgmVolume = 55;
        optionRecord.seVolume = 70;
        result = DicerStartSave(nullptr, 0, 1);
      },
      (run.dir() / "ms").string());
  ASSERT_EQ(result, 0);
  const std::string log = run.Start("", 300, {}, "RETURN");
  EXPECT_EQ(log.find("save message"), std::string::npos) << "no question:\n" << log;
  EXPECT_NE(log.find("dicer: save data loaded (BGM volume 55, SE volume 70)"), std::string::npos) << log;
  EXPECT_NE(log.find("dicer: mode 10 netRole 0"), std::string::npos) << log;
}

// With automatic saving on, leaving PUZZLE after clearing stage 1 writes its result: a later load
// finds stage 1 cleared with no step left.
TEST(Headless, PuzzleResultSavedOnLeaving) {
  headless::ModuleRun run("dicer/src/dicer.qmx.prx", "puzzle_save");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string ms = (run.dir() / "ms").string();
  int result = -1;
  dicer_test::OnConsole(
      [&] {
        optionRecord.flags = kOptionAutoSave;
        optionRecord.puzzleStages[0] = 0;
        result = DicerStartSave(nullptr, 0, kSaveAutoSave);
      },
      ms);
  ASSERT_EQ(result, 0);
  const std::string log = run.Start(dicer_test::kPuzzleStageOne, dicer_test::kPuzzleStageOneFrames, {}, "RETURN");
  ASSERT_NE(log.find("dicer: puzzle end kind 16"), std::string::npos) << log;
  // The save block as the host's Memory Stick keeps it: the option record's PUZZLE results.
  std::vector<char> block;
  for (const auto& entry : fs::recursive_directory_iterator(run.dir() / "ms"))
    if (entry.path().filename() == "DATA.BIN") block = FileBytes(entry.path());
  ASSERT_EQ(block.size(), std::size_t(kSaveBlockBytes));
  std::int32_t stages[2];
  std::memcpy(stages, block.data() + kOptionOffset + 5 * 4, sizeof stages);
  EXPECT_EQ(stages[0], 2) << log;
  EXPECT_EQ(stages[1], 0);
}

// A new player (no save data, so no automatic saving) who leaves PUZZLE after clearing stage 1 is
// asked whether to save the clear: no leaves the Memory Stick empty, yes saves through the dialog
// and a later load finds stage 1 cleared.
TEST(Headless, PuzzleClearOfferedForSavingOnLeaving) {
  struct Case {
    const char* answer;
    bool saved;
  } const cases[] = {{"no", false}, {"yes", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    headless::ModuleRun run("dicer/src/dicer.qmx.prx", std::string("puzzle_offer_") + c.answer);
    run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
    std::string script = dicer_test::kPuzzleStageOne;
    script.replace(script.find("answer message no"), 17, std::string("answer savedata ok\nanswer message ") + c.answer);
    const std::string log = run.Start(script, dicer_test::kPuzzleStageOneFrames, {}, "RETURN");
    const std::size_t offer = log.find("dicer: save message: パズルのクリア記録がセーブされていません。\nセーブしますか？");
    ASSERT_NE(offer, std::string::npos) << log;
    EXPECT_LT(log.find("dicer: puzzle end kind 16"), offer) << "asked after the clear, on leaving";
    EXPECT_NE(log.find(std::string("dicer: puzzle save offered, answer ") + c.answer), std::string::npos) << log;
    std::vector<char> block;
    for (const auto& entry : fs::recursive_directory_iterator(run.dir() / "ms"))
      if (entry.path().filename() == "DATA.BIN") block = FileBytes(entry.path());
    if (!c.saved) {
      EXPECT_TRUE(block.empty()) << log;
      continue;
    }
    ASSERT_EQ(block.size(), std::size_t(kSaveBlockBytes)) << log;
    std::int32_t stage;
    std::memcpy(&stage, block.data() + kOptionOffset + 5 * 4, sizeof stage);
    EXPECT_EQ(stage, 2) << "stage 1 cleared with no step left";
    EXPECT_NE(log.find("dicer: mode 11 netRole 0", offer), std::string::npos) << "and on out:\n" << log;
  }
}

// A replay saved in slot 2 (seed, LIMITED settings and a walk) is found by a later run: TRIAL,
// REPLAY, slot 2 plays it back with its seed; CIRCLE skips it and the TRIAL menu opens on the list.
TEST(Headless, TrialSavedReplayPlaysAndSkips) {
  headless::ModuleRun run("dicer/src/dicer.qmx.prx", "trial_replay");
  constexpr int kSeed = 2718;
  int result = -1;
  dicer_test::OnConsole(
      [&] {
        static ReplayRecording walk;
        walk.seed = kSeed;
        for (int f = 0; f < kSavedFrames; ++f) {
          const int k = f % 60;
          walk.tracks[0][f] = std::uint8_t(k < 15 ? 0x01 : k < 27 ? 0x02 : k < 45 ? 0x04 : 0x08);
        }
        ReplayHeader h;
        h.seed = kSeed;
        h.speedValue[0] = h.speedValue[1] = 124;
        h.rule = kRuleLimited;
        TrialSettingsPreset(h.settings, kRuleLimited, 1, 2);
        h.settings.seed = kSeed;
        ReplayBlockWrite(liveReplay, h, walk);
        result = DicerStartSave(nullptr, 2, kSaveAutoSave);
      },
      (run.dir() / "ms").string());
  ASSERT_EQ(result, 0);
  const char kScript[] =
      "300-303 pad circle\n650-653 pad left\n750-753 pad circle\n"
      "1150-1153 pad down\n1200-1203 pad down\n1250-1253 pad down\n1300-1303 pad circle\n"
      "1400-1403 pad down\n1450-1453 pad circle\n2200-2203 pad circle\n";
  const std::string log = run.Start(kScript, 2450, {}, "RETURN");
  EXPECT_NE(log.find("dicer: round mode 1 playKind 2 seed 2718"), std::string::npos) << log;
  const std::size_t start = log.find("dicer: round mode 1 playKind 2");
  ASSERT_NE(start, std::string::npos);
  EXPECT_NE(log.find("dicer: trial menu sub-screen 2", start), std::string::npos) << "back on the list:\n" << log;
  EXPECT_EQ(log.find("dicer: trial result", start), std::string::npos) << "no result screen";
  EXPECT_EQ(log.find("dicer: trial end", start), std::string::npos) << "skipped before its end";
}
