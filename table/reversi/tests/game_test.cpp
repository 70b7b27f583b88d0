// The reversi game object: score, result codes, flip delays and hints on boards; the flow against
// the computer on the engine with an injected clock (passes, the end of a game, the human's
// moves, pausing, the clock cap, the quick characters, the end states); the member record; the
// play scene's pause and menu rules; the configuration pages by play mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/system/ctrl.h"
#include "table/engine/scenes/card_config.h"
#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/tests/position.h"
#include "table/reversi/reversi_game.h"
#include "table/reversi/reversi_play.h"

namespace {

uint32_t gButtons = 0;  // what the next pad read sees

}  // namespace

extern "C" int __wrap__Z25sceCtrlReadBufferPositiveP11SceCtrlDatai(SceCtrlData* data, int) {
  *data = SceCtrlData{};
  data->Buttons = gButtons;
  data->Lx = data->Ly = 128;
  return 1;
}

namespace {

using platform::kernel::runConsole;
constexpr uint32_t kCircle = 0x2000, kLeft = 0x80, kUp = 0x10;

// ---- Boards ----------------------------------------------------------------------------------

// A display board from a diagram of 64 cells ('*' black, 'o' white, '.' empty), row 1 first.
void Diagram(const std::string& text, uint8_t* board) {
  std::memset(board, 0, ReversiGame::kBoardBytes);
  for (int r = 0; r < 8; ++r) board[9 * r + 8] = 255;
  int cell = 0;
  for (char c : text) {
    if (c != '*' && c != 'o' && c != '.') continue;
    board[9 * (cell / 8) + cell % 8] = c == '*' ? 1 : c == 'o' ? 2 : 0;
    ++cell;
  }
}

TEST(ReversiScore, DiscsCornersMultiplierAndTimeBonus) {
  // 40 black discs with two corners (a1, h8).
  uint8_t board[ReversiGame::kBoardBytes];
  std::string text(64, '.');
  for (int i = 0; i < 40; ++i) text[i] = '*';
  text[7] = 'o';
  text[40] = '*';
  text[63] = '*';
  text[39] = '.';
  Diagram(text, board);
  ASSERT_EQ(ReversiGame::Discs(board, 1), 40);
  struct Case {
    int multiplier;
    uint64_t ms;
    int score;
  } cases[] = {{8, 300000, 4300}, {8, 300999, 4300}, {8, 600000, 4000}, {8, 900000, 4000}, {1, 0, 1100},
               {5, 599999, 2501}};
  for (const Case& c : cases)
    EXPECT_EQ(ReversiGame::ComputeScore(board, 1, c.multiplier, c.ms), c.score) << c.multiplier << " " << c.ms;
  // The corners count only in the player's colour.
  EXPECT_EQ(ReversiGame::ComputeScore(board, 2, 1, 600000), 10 + 50);
}

TEST(ReversiScore, ResultCodes) {
  struct Case {
    int p, o, player, opponent;
  } cases[] = {{40, 24, 0, 1}, {24, 40, 1, 0}, {32, 32, 2, 2}, {1, 0, 0, 1}};
  for (const Case& c : cases) {
    int codes[2] = {-1, -1};
    ReversiGame::SetResult(c.p, c.o, codes);
    EXPECT_EQ(codes[0], c.player);
    EXPECT_EQ(codes[1], c.opponent);
  }
}

TEST(ReversiFlips, DelaysByRingAroundTheMove) {
  uint8_t before[ReversiGame::kBoardBytes], after[ReversiGame::kBoardBytes], delays[ReversiGame::kBoardBytes];
  // Black plays a1 and turns b1, c1 (row) and b2 (diagonal); d5 is unchanged.
  Diagram("..o*.... .o...... ..*..... ........ ...o.... ........ ........ ........", before);
  Diagram("***o.... .*...... ..*..... ........ ...o.... ........ ........ ........", after);
  const int longest = ReversiGame::StartFlips(before, after, 0, delays);
  EXPECT_EQ(delays[0], 0);            // the move's own square
  EXPECT_EQ(delays[1], 20);           // adjacent ring
  EXPECT_EQ(delays[9 + 1], 20);       // b2
  EXPECT_EQ(delays[2], 30);           // next ring
  EXPECT_EQ(delays[3], 40);           // d1 changed colour too
  EXPECT_EQ(delays[9 * 4 + 3], 0);    // unchanged
  EXPECT_EQ(longest, 40);
}

TEST(ReversiHints, CountsEveryDirection) {
  uint8_t board[ReversiGame::kBoardBytes], hints[ReversiGame::kBoardBytes];
  Diagram("........ ........ ........ ...o*... ...*o... ........ ........ ........", board);
  ReversiGame::CountHints(board, 1, hints);
  int moves = 0;
  for (int i = 0; i < ReversiGame::kBoardBytes; ++i) moves += hints[i] != 0;
  EXPECT_EQ(moves, 4);
  EXPECT_EQ(hints[9 * 2 + 3], 1);  // d3
  EXPECT_EQ(hints[9 * 3 + 3], 0);  // occupied
  // c3 sees runs of two to the right-down diagonal and one down (closed by black).
  Diagram("........ ........ ..oo*... ..o..... ..*.o... .....*.. ........ ........", board);
  ReversiGame::CountHints(board, 1, hints);
  EXPECT_EQ(hints[9 * 2 + 1], 2);  // b3: c3 d3 closed by e3
  Diagram("*oooooo. ........ ........ ........ ........ ........ ........ ........", board);
  ReversiGame::CountHints(board, 1, hints);
  EXPECT_EQ(hints[7], 6);
  Diagram("*oooooo. ........ ........ ........ ........ ........ ........ ........", board);
  ReversiGame::CountHints(board, 2, hints);
  EXPECT_EQ(hints[7], 0);  // no white disc closes the run
}

TEST(ReversiRecord, MemberRecordLayout) {
  EXPECT_EQ(sizeof(ReversiMemberRecord), 16u);
  EXPECT_EQ(offsetof(ReversiMemberRecord, status), 1u);
  EXPECT_EQ(offsetof(ReversiMemberRecord, move), 2u);
  EXPECT_EQ(offsetof(ReversiMemberRecord, clock), 8u);
}

// ---- The flow --------------------------------------------------------------------------------

uint64_t gClock = 1000000;
uint64_t Clock() { return gClock; }

class Host : public ReversiGameHost {
 public:
  Host() : pad(0, 0) {}
  Pad& GetPad() override { return pad; }
  const ReversiPlaySettings& GetPlaySettings() const override { return settings; }
  void PlaySound(int effect) override { sounds += std::to_string(effect); }
  void SetSceneState(int state) override { sceneState = state; }
  int GetKeptScore() const override { return kept; }
  Pad pad;
  ReversiPlaySettings settings;
  std::string sounds;
  int sceneState = 3;
  int kept = 0;
};

// One frame: the pad is read with the buttons, then the game's flow runs.
void Frame(Host& host, ReversiGame& game, uint32_t buttons = 0) {
  gButtons = buttons;
  host.pad.Read();
  game.Update();
  gButtons = 0;
}

void RunUntil(Host& host, ReversiGame& game, int flow, int limit = 400) {
  for (int i = 0; i < limit && game.GetFlowState() != flow; ++i) {
    Frame(host, game);
    sceKernelDelayThread(1000);  // the search thread's turn
  }
}

class ReversiFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    Korvex::SetClockSource(Clock);
    gClock = 1000000;
  }
  void TearDown() override { Korvex::SetClockSource(nullptr); }
};

TEST_F(ReversiFlow, HumanMovesOnlyOnSquaresThatTurnDiscs) {
  runConsole([] {
    [] {
    Host host;
    ReversiGame game(&host);
    game.NewGame();
    RunUntil(host, game, 4);
    ASSERT_EQ(game.GetFlowState(), 4);
    ASSERT_TRUE(game.IsHumanTurn());
    Frame(host, game, kCircle);  // d4 is occupied
    EXPECT_EQ(game.GetChosenMove(), 255);
    EXPECT_EQ(game.GetFlowState(), 4);
    for (int i = 0; i < 3; ++i) Frame(host, game), Frame(host, game, kLeft);  // a4: no flips
    Frame(host, game, kCircle);
    EXPECT_EQ(game.GetCursorColumn(), 0);
    EXPECT_EQ(game.GetChosenMove(), 255);
    EXPECT_EQ(game.GetFlowState(), 4);
    for (int i = 0; i < 3; ++i) Frame(host, game), Frame(host, game, 0x20);  // back to column d
    Frame(host, game), Frame(host, game, 0x40);  // d5
    EXPECT_EQ(game.GetCursorRow(), 4);
    for (int i = 0; i < 2; ++i) Frame(host, game), Frame(host, game, kUp);  // d3
    Frame(host, game, kCircle);
    EXPECT_EQ(game.GetChosenMove(), Korvex::Square(4, 3));
    EXPECT_EQ(game.GetFlowState(), 5);
    Frame(host, game);
    EXPECT_EQ(Korvex::board.sq[Korvex::Square(4, 4)], Korvex::kBlack);  // d4 turned
    EXPECT_NE(host.sounds.find('5'), std::string::npos);
    }();
    return 0;
  });
}

// After the human's d3: 10 frames of the dropping disc, then 20 frames of flips (d4 is in the
// adjacent ring) with effect 6 once as it starts turning, then the display shows the new board.
TEST_F(ReversiFlow, MoveAnimationTiming) {
  runConsole([] {
    [] {
      Host host;
      ReversiGame game(&host);
      game.NewGame();
      RunUntil(host, game, 4);
      Frame(host, game), Frame(host, game, kUp);  // d3
      Frame(host, game, kCircle);
      ASSERT_EQ(game.GetFlowState(), 5);
      Frame(host, game);
      EXPECT_EQ(game.GetFlowState(), 6);
      EXPECT_EQ(host.sounds, "05");
      int dropFrames = 0, flipFrames = 0;
      while (game.GetFlowState() == 6 && dropFrames < 100) Frame(host, game), ++dropFrames;
      EXPECT_EQ(dropFrames, 10);
      const int d4 = 9 * 3 + 3;
      EXPECT_EQ(game.GetDelays()[d4], 20);
      EXPECT_EQ(game.GetDisplayBoard()[d4], Korvex::kWhite);  // the old board until the flips end
      while (game.GetFlowState() == 7 && flipFrames < 100) Frame(host, game), ++flipFrames;
      EXPECT_EQ(flipFrames, 20);
      EXPECT_EQ(host.sounds, "056");
      EXPECT_EQ(game.GetDelays()[d4], 0);
      EXPECT_EQ(game.GetDisplayBoard()[d4], Korvex::kBlack);
      EXPECT_EQ(game.GetFlowState(), 8);
    }();
    return 0;
  });
}

// Pausing suspends a running search and resuming lets it finish.
TEST_F(ReversiFlow, PauseSuspendsTheSearch) {
  runConsole([] {
    [] {
      Host host;
      host.settings.opponentCharacter = 7;
      host.settings.order = 1;
      ReversiGame game(&host);
      game.NewGame();
      reversi_test::SetPosition("........ ........ ..*o*... ..o*o... ..*o*... ..o*.... ........ ........",
                                Korvex::kBlack);
      game.SetFlowState(3);
      Frame(host, game);
      ASSERT_EQ(game.GetState(), WorkThread::kStarted);
      game.Pause(true);
      EXPECT_EQ(game.GetState(), WorkThread::kSuspended);
      for (int i = 0; i < 50; ++i) sceKernelDelayThread(1000);
      EXPECT_TRUE(game.IsBusy());  // no progress while suspended
      game.Pause(false);
      EXPECT_EQ(game.GetState(), WorkThread::kStarted);
      EXPECT_EQ(game.GetFlowState(), 4);
      Korvex::RequestAbort();  // end the deep search quickly
      for (int i = 0; i < 1000 && game.IsBusy(); ++i) sceKernelDelayThread(1000);
      EXPECT_FALSE(game.IsBusy());
    }();
    return 0;
  });
}

TEST_F(ReversiFlow, QuickCharactersAnswerAtOnce) {
  runConsole([] {
    [] {
    for (int level = 0; level < 4; ++level) {
      Host host;
      host.settings.opponentCharacter = level;
      host.settings.order = 1;  // the computer moves first
      ReversiGame game(&host);
      EXPECT_STREQ(game.GetArgument(1), ("/L" + std::to_string(11 + level)).c_str());
      EXPECT_STREQ(game.GetArgument(2), "/W");
      game.NewGame();
      for (int i = 0; i < 4; ++i) Frame(host, game);
      ASSERT_EQ(game.GetFlowState(), 4);
      sceKernelDelayThread(1000);
      EXPECT_FALSE(game.IsBusy()) << level;
      const int move = game.GetChosenMove();
      EXPECT_TRUE(Korvex::IsLegal(move)) << level << " " << move;
      Frame(host, game);
      EXPECT_EQ(game.GetFlowState(), 5);
    }
    }();
    return 0;
  });
}

TEST_F(ReversiFlow, PassOnlyWhenTheOpponentCanMove) {
  runConsole([] {
    [] {
    Host host;
    ReversiGame game(&host);
    game.NewGame();
    // Black to move has none; white has c1.
    reversi_test::SetPosition("o*...... ........ ........ ........ ........ ........ ........ ........", Korvex::kBlack);
    const int length = Korvex::record.length;
    game.SetFlowState(2);
    Frame(host, game);
    EXPECT_EQ(game.GetFlowState(), 9);
    EXPECT_EQ(Korvex::record.length, length + 1);
    EXPECT_EQ(Korvex::board.side, Korvex::kWhite);
    EXPECT_EQ(game.GetPassSide(), Korvex::kBlack);
    Frame(host, game);
    EXPECT_EQ(game.GetFlowState(), 9);  // the notice stays until circle
    Frame(host, game, kCircle);
    EXPECT_EQ(game.GetFlowState(), 2);
    // Neither side can move: the game ends without a pass.
    reversi_test::SetPosition("**...... ........ ........ ........ ........ ........ ........ .......o", Korvex::kBlack);
    const int before = Korvex::record.length;
    Frame(host, game);
    EXPECT_EQ(game.GetFlowState(), 10);
    EXPECT_EQ(Korvex::record.length, before);
    EXPECT_EQ(game.GetResultCode(0), 0);
    EXPECT_EQ(game.GetScore(), (2 * 10 + 50) * 5 + 600);  // character 4 multiplies by 5; no time used
    }();
    return 0;
  });
}

TEST_F(ReversiFlow, PausedTimeStaysOffTheClocksAndClocksStopAtTheCap) {
  runConsole([] {
    [] {
    Host host;
    ReversiGame game(&host);
    game.NewGame();
    RunUntil(host, game, 4);
    gClock += 1000;
    Frame(host, game);
    EXPECT_EQ(game.GetPlayerClock(), 1000u);
    game.Pause(true);
    EXPECT_EQ(game.GetFlowState(), 11);
    gClock += 5000;
    Frame(host, game, kCircle);  // nothing while paused
    EXPECT_EQ(game.GetFlowState(), 11);
    game.Pause(false);
    EXPECT_EQ(game.GetFlowState(), 4);
    gClock += 500;
    Frame(host, game);
    EXPECT_EQ(game.GetPlayerClock(), 1500u);
    EXPECT_EQ(game.GetOpponentClock(), 0u);
    EXPECT_LT(Korvex::clockState.total[Korvex::kBlack], 2000u);
    gClock += 400000000;
    Frame(host, game);
    EXPECT_EQ(game.GetPlayerClock(), ReversiGame::kClockCap);
    gClock += 1000;
    Frame(host, game);
    EXPECT_EQ(game.GetPlayerClock(), ReversiGame::kClockCap);
    }();
    return 0;
  });
}

TEST_F(ReversiFlow, EndStatesByModeAndScore) {
  runConsole([] {
    [] {
    struct Case {
      int mode, kept;
      bool won;
      int scene;
    } cases[] = {{0, 0, false, 4}, {0, 0, true, 11}, {0, 99999, true, 4}, {1, 0, true, 4}};
    for (const Case& c : cases) {
      Host host;
      host.settings.playMode = c.mode;
      host.kept = c.kept;
      ReversiGame game(&host);
      game.NewGame();
      if (c.won) {
        reversi_test::SetPosition("**...... ........ ........ ........ ........ ........ ........ ........",
                                  Korvex::kBlack);
        game.SetFlowState(2);
        Frame(host, game);
        ASSERT_EQ(game.GetFlowState(), 10);
        EXPECT_GT(game.GetScore(), 0);
        Frame(host, game, kCircle);
      } else {
        RunUntil(host, game, 4);
        game.SetFlowState(15);  // the quit question's answer
      }
      EXPECT_EQ(game.GetFlowState(), 15);
      Frame(host, game);
      EXPECT_EQ(host.sceneState, c.scene) << c.mode << " " << c.kept << " " << c.won;
    }
    }();
    return 0;
  });
}

TEST_F(ReversiFlow, NewGameStopsARunningSearch) {
  runConsole([] {
    [] {
    Host host;
    host.settings.opponentCharacter = 7;
    host.settings.order = 1;
    ReversiGame game(&host);
    game.NewGame();
    reversi_test::SetPosition("........ ........ ..*o*... ..o*o... ..*o*... ..o*.... ........ ........", Korvex::kBlack);
    game.SetFlowState(3);
    Frame(host, game);
    ASSERT_EQ(game.GetState(), WorkThread::kStarted);
    game.NewGame();
    EXPECT_EQ(game.GetState(), WorkThread::kStopped);
    EXPECT_FALSE(Korvex::TableHeld());
    }();
    return 0;
  });
}

// ---- Scene rules -----------------------------------------------------------------------------

TEST(ReversiScene, PauseRequestKeptOnlyWhileTheGameRuns) {
  for (int flow = 0; flow <= 18; ++flow)
    for (int state : {3, 7, 9, 16}) {
      const bool expected = state == 3 && !(flow >= 9 && flow <= 11) && !(flow >= 14 && flow <= 18);
      EXPECT_EQ(ReversiPlayScene::KeepsPauseRequest(state, flow), expected) << state << " " << flow;
    }
  EXPECT_TRUE(ReversiPlayScene::MenuAllowed(4));
  EXPECT_TRUE(ReversiPlayScene::MenuAllowed(8));
  EXPECT_FALSE(ReversiPlayScene::MenuAllowed(9));   // pass notice
  EXPECT_FALSE(ReversiPlayScene::MenuAllowed(10));  // result
  EXPECT_FALSE(ReversiPlayScene::MenuAllowed(18));
}

TEST(ReversiScene, PageMasksByPlayMode) {
  EXPECT_EQ(ConfigScene::PageMask(0), 9);
  EXPECT_EQ(ConfigScene::PageMask(1), 15);
  EXPECT_EQ(ConfigScene::PageMask(2), 29);
  EXPECT_EQ(ConfigScene::PageMask(3), 17);
  EXPECT_EQ(ConfigScene::PageMask(4), 0);
}

TEST(ReversiScene, PageChainsByPlayMode) {
  // Each play mode's pages in order from the play-mode page, then -1 (the game or the lobby starts).
  const std::vector<int> chains[4] = {{1, 8, -1}, {1, 2, 4, 8, -1}, {1, 4, 8, 16, -1}, {1, 16, -1}};
  for (int mode = 0; mode < 4; ++mode) {
    const int mask = ConfigScene::PageMask(mode);
    int page = 0;
    for (int expected : chains[mode]) {
      const int next = ConfigScene::NextPageOf(page, mask);
      EXPECT_EQ(next, expected) << mode << " after " << page;
      // (The joining console's lobby lies four shifts above its character page: below.)
      if (next > 0 && !(mode == 3 && next == 16))
        EXPECT_EQ(ConfigScene::PreviousPageOf(next, mask), page) << mode << " before " << next;
      page = next;
    }
  }
  // Going back shifts three times at most: from the joining console's lobby page none of 8, 4
  // and 2 is in its mask, so it is the play-mode page; the host's lobby goes back to page 8.
  EXPECT_EQ(ConfigScene::PreviousPageOf(16, 17), 0);
  EXPECT_EQ(ConfigScene::PreviousPageOf(16, 29), 8);
  EXPECT_EQ(ConfigScene::PreviousPageOf(1, 9), 0);
}

}  // namespace
