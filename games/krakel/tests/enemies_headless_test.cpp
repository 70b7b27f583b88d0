// Story battles of the installed module against the stages' own computer enemies, played to their
// results: the enemies go after the idle player and beat it before the clock runs out, the loss
// menu is answered and the module hands over to the launcher.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tools/headless/headless_run.h"

namespace {

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr int kVblanksPerFrame = 2;
constexpr int kMinute = 3600;        // vertical blanks: the battle's time
constexpr int kMenuWait = 300;       // vertical blanks from the battle's end to its result menu's input
constexpr int kLearnVblanks = 2600;  // vertical blanks: every stage's loss has come by then

struct CellTrace {
  int col, row, vcount;
};

// The cells of a slot's character in the order the trace gives them.
std::vector<CellTrace> Cells(const std::string& log, int slot) {
  const std::regex line("krakel: slot " + std::to_string(slot) + R"( cell (\d+) (\d+) vcount (\d+))");
  std::vector<CellTrace> out;
  for (std::sregex_iterator i(log.begin(), log.end(), line), end; i != end; ++i)
    out.push_back({std::stoi((*i)[1]), std::stoi((*i)[2]), std::stoi((*i)[3])});
  return out;
}

// The cell the trace last gave a slot's character at a vertical blank.
std::pair<int, int> CellAt(const std::vector<CellTrace>& cells, int vcount) {
  std::pair<int, int> at{-1, -1};
  for (const CellTrace& c : cells)
    if (c.vcount <= vcount) at = {c.col, c.row};
  return at;
}

std::string Press(const char* button, int vblank) {
  return std::to_string(vblank) + "-" + std::to_string(vblank + 1) + " pad " + button + "\n";
}

struct Phase {
  int phase, result, elapsed, vcount;
};

// The first change into a phase; vcount -1 when there is none.
Phase PhaseOf(const std::string& log, int phase) {
  static const std::regex line(R"(krakel: phase (\d+) result (\d+) elapsed (\d+) vcount (\d+))");
  for (std::sregex_iterator i(log.begin(), log.end(), line), end; i != end; ++i)
    if (std::stoi((*i)[1]) == phase) return {phase, std::stoi((*i)[2]), std::stoi((*i)[3]), std::stoi((*i)[4])};
  return {phase, 0, 0, -1};
}

struct Stage {
  const char* what;
  int type;
};

// The idle player of a story stage against the stage's own computer enemies: the battle ends in a
// loss before its minute is up, caught by an enemy on the player's cell; the loss menu answered by
// cross ends the battle for the launcher.
void PlayToTheLoss(const Stage& stage) {
  headless::ModuleRun run(kModule, "enemies_win_" + std::to_string(stage.type));
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  std::ofstream(run.dir() / "host/krakel_battle.txt") << "mode 0\ntype " << stage.type << "\nchara 0\ntime 1\n";
  const Phase learnt = PhaseOf(run.Start("", kLearnVblanks, {}), 4);
  ASSERT_GT(learnt.vcount, 0) << stage.what;
  const int menu = learnt.vcount + kVblanksPerFrame + kMenuWait;
  const std::string log = run.Start(Press("cross", menu), menu + 400, {});
  const Phase running = PhaseOf(log, 3), ended = PhaseOf(log, 4);
  ASSERT_GT(running.vcount, 0) << stage.what << "\n" << log;
  EXPECT_EQ(ended.vcount, learnt.vcount) << stage.what << ": the same battle again";
  EXPECT_EQ(ended.result, 1) << stage.what << ": a loss";
  EXPECT_LT(ended.elapsed, kMinute) << stage.what << ": before time-up";
  const std::vector<CellTrace> player = Cells(log, 0);
  ASSERT_FALSE(player.empty()) << stage.what;
  const std::pair<int, int> stand = CellAt(player, ended.vcount);
  bool caught = false;
  for (int slot = 1; slot <= 10; ++slot)
    for (const CellTrace& c : Cells(log, slot))
      caught = caught || (std::pair(c.col, c.row) == stand && c.vcount > running.vcount && c.vcount < ended.vcount);
  EXPECT_TRUE(caught) << stage.what << ": an enemy came onto the player's cell\n" << log;
  EXPECT_NE(log.find("krakel: btl_main 0\n"), std::string::npos) << stage.what << ": the loss menu answered\n" << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << stage.what;
}

}  // namespace

TEST(Headless, EnemiesDefeatTheIdlePlayer) {
  for (const Stage& stage : {Stage{"monsters", 4}, Stage{"rival heroes", 8}}) PlayToTheLoss(stage);
}
