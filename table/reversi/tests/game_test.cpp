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
#include "table/engine/scenes/card_config.h"
#include "table/engine/tests/held_pad.h"
#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/tests/position.h"
#include "table/reversi/reversi_config.h"
#include "table/reversi/reversi_game.h"
#include "table/reversi/reversi_play.h"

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
  held_pad::Hold(buttons);
  host.pad.Read();
  game.Update();
  held_pad::Hold(0);
}

// A new game on a crowded position with the computer to move: the strongest character's search
// runs long enough to be paused or stopped in the middle.
void StartDeepSearch(Host& host, ReversiGame& game) {
  game.NewGame();
  reversi_test::SetPosition("........ ........ ..*o*... ..o*o... ..*o*... ..o*.... ........ ........", Korvex::kBlack);
  game.SetFlowState(3);
  Frame(host, game);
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
      StartDeepSearch(host, game);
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
      StartDeepSearch(host, game);
      ASSERT_EQ(game.GetState(), WorkThread::kStarted);
      game.NewGame();
      EXPECT_EQ(game.GetState(), WorkThread::kStopped);
      EXPECT_FALSE(Korvex::TableHeld());
    }();
    return 0;
  });
}

// ---- Network play ----------------------------------------------------------------------------

TEST(ReversiRecord, WireFormIsLittleEndian) {
  struct Case {
    ReversiMemberRecord record;
    uint8_t bytes[16];
  } cases[] = {
      {{1, 3, 21, {}, 0x0102030405060708ull}, {1, 3, 21, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
      {{1, 8, 255, {}, 359999999}, {1, 8, 255, 0, 0, 0, 0, 0, 0xFF, 0x29, 0x75, 0x15, 0, 0, 0, 0}},
      {{0, 0, 0, {}, 0}, {}},
  };
  for (const Case& c : cases) {
    uint8_t bytes[16];
    std::memset(bytes, 0xAA, sizeof bytes);
    WriteMemberRecord(c.record, bytes);
    EXPECT_EQ(std::memcmp(bytes, c.bytes, 16), 0) << int(c.record.status);
    const ReversiMemberRecord back = ReadMemberRecord(c.bytes);
    EXPECT_EQ(back.inUse, c.record.inUse);
    EXPECT_EQ(back.status, c.record.status);
    EXPECT_EQ(back.move, c.record.move);
    EXPECT_EQ(back.clock, c.record.clock);
  }
}

// The other console as the game sees it through its link: the peer's record is set by the test,
// what the game sends is kept.
class ScriptedPeer : public ReversiLink {
 public:
  explicit ScriptedPeer(int localIndex) : local(localIndex) {}
  void Update() override { ++updates; }
  int GetState() const override { return state; }
  void Sync() override { ++syncs; }
  void Send(const uint8_t* record) override { sent.push_back(ReadMemberRecord(record)); }
  const uint8_t* GetMember(int index) override { return index != local && hasPeer ? peer : nullptr; }
  int GetLocalIndex() const override { return local; }
  bool IsMemberLost(int index) override { return index != local && lost; }
  void SetControlFlag(int value) override { control = value; }
  void Leave() override { ++leaves; }
  std::string GetOwnName() override { return "わたしのなまえ"; }
  std::string GetMemberName(int) override { return "Peer"; }

  // The peer's record as it arrives.
  void Shows(int status, int move = 255, uint64_t clock = 0, int inUse = 1) {
    ReversiMemberRecord r;
    r.inUse = static_cast<uint8_t>(inUse);
    r.status = static_cast<uint8_t>(status);
    r.move = static_cast<uint8_t>(move);
    r.clock = clock;
    WriteMemberRecord(r, peer);
    hasPeer = true;
  }
  int LastSent() const { return sent.empty() ? -1 : sent.back().status; }

  int local;
  int state = 10;  // in the game mode
  bool hasPeer = false, lost = false;
  uint8_t peer[16] = {};
  std::vector<ReversiMemberRecord> sent;
  int updates = 0, syncs = 0, leaves = 0, control = 1;
};

class NetHost : public Host {
 public:
  explicit NetHost(ScriptedPeer* peer) : link(peer) { settings.playMode = peer->local == 0 ? 2 : 3; }
  ReversiLink* GetLink() override { return link; }
  void ReturnToPlay() override {
    ++returns;
    sceneState = 3;
  }
  void ShowMessage(const char* text) override { message = text; }
  bool RunMessage() override { return ++messageFrames >= 3; }  // closed on its third frame
  ScriptedPeer* link;
  int returns = 0, messageFrames = 0;
  std::string message;
};

// A network frame: the flow, then the exchange after the drawing.
void NetFrame(NetHost& host, ReversiGame& game, uint32_t buttons = 0) {
  Frame(host, game, buttons);
  game.SyncNetwork();
}

// The flow sees a record the frame after the exchange has brought it in.
void Arrives(NetHost& host, ReversiGame& game) { NetFrame(host, game), NetFrame(host, game); }

// A game past the handshake with this console's first turn waiting (order 0: it plays black).
void StartToTurn(NetHost& host, ReversiGame& game, ScriptedPeer& peer) {
  game.NewGame();
  peer.Shows(peer.local == 0 ? ReversiGame::kHandshake : ReversiGame::kHostStart);
  NetFrame(host, game);
  if (peer.local != 0) {
    peer.Shows(ReversiGame::kReady);
    NetFrame(host, game);
  }
  for (int i = 0; i < 4 && game.GetFlowState() != 4; ++i) NetFrame(host, game);
}

class ReversiNetwork : public ReversiFlow {};

TEST_F(ReversiNetwork, HandshakeOfHostAndClient) {
  runConsole([] {
    [] {
      using G = ReversiGame;
      struct Step {
        int peerStatus, peerInUse;
        int sent, flow;  // the own record's status and the flow after the frame
      };
      struct Case {
        int local;
        int first;  // sent at construction
        std::vector<Step> steps;
      } cases[] = {
          // The host waits for the client's answer, answers it and goes on (1 → 5).
          {0, G::kHostStart, {{G::kClientStart, 1, G::kHostStart, 0}, {G::kHandshake, 0, G::kHostStart, 0},
                              {G::kHandshake, 1, G::kHandshake, 1}, {G::kHandshake, 1, G::kReady, 2}}},
          // The client ignores the lobby's start record (not in use), answers the host's start,
          // and goes on when the host shows it has answered, is ready or has even moved.
          {1, G::kClientStart, {{G::kHostStart, 0, G::kClientStart, 0}, {G::kHostStart, 1, G::kHandshake, 0},
                                {G::kHostStart, 1, G::kHandshake, 0}, {G::kHandshake, 1, G::kHandshake, 1}}},
          {1, G::kClientStart, {{G::kHostStart, 1, G::kHandshake, 0}, {G::kReady, 1, G::kHandshake, 1}}},
          {1, G::kClientStart, {{G::kHostStart, 1, G::kHandshake, 0}, {G::kMoveSent, 1, G::kHandshake, 1}}},
          // A client that has not answered yet does not take a later status for the answer.
          {1, G::kClientStart, {{G::kReady, 1, G::kClientStart, 0}}},
      };
      for (const Case& c : cases) {
        ScriptedPeer peer(c.local);
        NetHost host(&peer);
        ReversiGame game(&host);
        ASSERT_EQ(peer.sent.size(), 1u);
        EXPECT_EQ(peer.sent[0].status, c.first);
        EXPECT_EQ(peer.sent[0].inUse, 1);
        EXPECT_EQ(peer.sent[0].move, 255);
        game.NewGame();
        int n = 0;
        for (const Step& s : c.steps) {
          peer.Shows(s.peerStatus, 255, 0, s.peerInUse);
          NetFrame(host, game);
          EXPECT_EQ(peer.LastSent(), s.sent) << c.local << " step " << n;
          EXPECT_EQ(game.GetFlowState(), s.flow) << c.local << " step " << n;
          ++n;
        }
      }
    }();
    return 0;
  });
}

TEST_F(ReversiNetwork, NamesAndColoursFromTheSettings) {
  runConsole([] {
    [] {
      for (int order : {0, 1}) {
        ScriptedPeer peer(1);
        NetHost host(&peer);
        host.settings.order = static_cast<uint8_t>(order);
        host.settings.opponentCharacter = 6;
        ReversiGame game(&host);
        EXPECT_TRUE(game.IsNetwork());
        EXPECT_EQ(game.GetPlayerColour(), order == 0 ? Korvex::kBlack : Korvex::kWhite);
        EXPECT_EQ(game.GetNetworkName(0), "わたしのな…");
        EXPECT_EQ(game.GetNetworkName(1), "Peer");
      }
      // Without a link the network modes have nothing to play over: no network game.
      Host plain;
      plain.settings.playMode = 2;
      ReversiGame game(&plain);
      EXPECT_FALSE(game.IsNetwork());
    }();
    return 0;
  });
}

// One move each way: the own move goes out with status 3 and its square and the game waits for
// the peer's 4; the peer's move arrives with 3, is answered with 4 and played, and the game waits
// for the peer's 5 before its own turn.
TEST_F(ReversiNetwork, MovesGoBothWays) {
  runConsole([] {
    [] {
      ScriptedPeer peer(0);
      NetHost host(&peer);
      ReversiGame game(&host);
      StartToTurn(host, game, peer);
      ASSERT_EQ(game.GetFlowState(), 4);
      ASSERT_TRUE(game.IsHumanTurn());
      gClock += 2500;
      NetFrame(host, game);
      EXPECT_EQ(peer.sent.back().clock, 2500u);  // the own clock goes out during the own turn
      NetFrame(host, game), NetFrame(host, game, kUp);  // d3
      NetFrame(host, game, kCircle);
      ASSERT_EQ(peer.LastSent(), ReversiGame::kMoveSent);
      EXPECT_EQ(peer.sent.back().move, Korvex::Square(4, 3));
      for (int i = 0; i < 60 && game.GetFlowState() != 8; ++i) NetFrame(host, game);
      ASSERT_EQ(game.GetFlowState(), 8);
      peer.Shows(ReversiGame::kReady);  // not yet the answer
      for (int i = 0; i < 5; ++i) NetFrame(host, game);
      EXPECT_EQ(game.GetFlowState(), 8);
      peer.Shows(ReversiGame::kMoveReceived);
      Arrives(host, game);
      EXPECT_EQ(peer.LastSent(), ReversiGame::kReady);
      for (int i = 0; i < 4 && game.GetFlowState() != 4; ++i) NetFrame(host, game);
      ASSERT_EQ(game.GetFlowState(), 4);
      ASSERT_FALSE(game.IsHumanTurn());
      // The peer's turn: its clock is shown from its record; c5 arrives.
      peer.Shows(ReversiGame::kMoveReceived, 255, 7000);
      Arrives(host, game);
      EXPECT_EQ(game.GetOpponentClock(), 7000u);
      EXPECT_EQ(game.GetFlowState(), 4);
      const int length = Korvex::record.length;
      peer.Shows(ReversiGame::kMoveSent, Korvex::Square(3, 5), 9000);
      Arrives(host, game);
      EXPECT_EQ(peer.LastSent(), ReversiGame::kMoveReceived);
      for (int i = 0; i < 60 && game.GetFlowState() != 8; ++i) NetFrame(host, game);
      EXPECT_EQ(Korvex::record.length, length + 1);
      EXPECT_EQ(Korvex::board.sq[Korvex::Square(4, 5)], Korvex::kWhite);  // d5 turned
      EXPECT_EQ(game.GetLastMove(), Korvex::Square(3, 5));
      for (int i = 0; i < 5; ++i) NetFrame(host, game);
      EXPECT_EQ(game.GetFlowState(), 8);  // until the mover shows it has seen the answer
      peer.Shows(ReversiGame::kReady);
      Arrives(host, game);
      EXPECT_EQ(peer.LastSent(), ReversiGame::kReady);
      for (int i = 0; i < 4 && game.GetFlowState() != 4; ++i) NetFrame(host, game);
      EXPECT_EQ(game.GetFlowState(), 4);
      EXPECT_TRUE(game.IsHumanTurn());
    }();
    return 0;
  });
}

// A square that is not a move for the peer is never played: the game ends through the error
// message as a lost connection does, then leaves the network and the scene.
TEST_F(ReversiNetwork, PeerMovesThatAreNoMoveEndTheGame) {
  runConsole([] {
    [] {
      const int bad[] = {Korvex::Square(4, 4),  // d4: occupied
                         Korvex::Square(1, 1),  // a1: turns nothing
                         Korvex::Square(6, 6),  // f6: turns nothing
                         0,                     // a pass while white has moves
                         9, 18,                 // border squares
                         81, 90, 200, 254, 255};
      for (int move : bad) {
        ScriptedPeer peer(1);
        NetHost host(&peer);
        host.settings.order = 1;  // the peer (host) moves first
        ReversiGame game(&host);
        StartToTurn(host, game, peer);
        ASSERT_EQ(game.GetFlowState(), 4) << move;
        ASSERT_FALSE(game.IsHumanTurn());
        const int length = Korvex::record.length;
        uint8_t before[ReversiGame::kBoardBytes];
        std::memcpy(before, game.GetEngineBoard(), sizeof before);
        peer.Shows(ReversiGame::kMoveSent, move);
        Arrives(host, game);
        EXPECT_EQ(game.GetFlowState(), 16) << move;
        EXPECT_EQ(host.message, ReversiGame::kErrorText);
        EXPECT_NE(peer.LastSent(), ReversiGame::kMoveReceived) << move;
        EXPECT_EQ(peer.control, 0);
        EXPECT_EQ(peer.leaves, 1);
        EXPECT_EQ(Korvex::record.length, length) << move;
        EXPECT_EQ(std::memcmp(before, game.GetEngineBoard(), sizeof before), 0) << move;
        for (int i = 0; i < 5 && game.GetFlowState() == 16; ++i) NetFrame(host, game);
        EXPECT_EQ(host.messageFrames, 3);
        EXPECT_EQ(game.GetFlowState(), 15);
        NetFrame(host, game);
        EXPECT_EQ(game.GetFlowState(), 17);
        peer.state = 3;  // leaving
        for (int i = 0; i < 3; ++i) NetFrame(host, game);
        EXPECT_EQ(game.GetFlowState(), 17);
        EXPECT_EQ(game.GetLeaveFrames(), 3);
        peer.state = ReversiLink::kLeft;
        NetFrame(host, game);
        EXPECT_EQ(game.GetFlowState(), 18);
        EXPECT_EQ(host.sceneState, ReversiGame::kSceneLeaving);
      }
    }();
    return 0;
  });
}

// The own quit tells the peer (6) and waits at most 120 frames for its answer, its own quit or
// its game over, or until it is gone.
TEST_F(ReversiNetwork, OwnQuitWaitsForThePeer) {
  runConsole([] {
    [] {
      struct Case {
        int answer;  // -1 none, -2 the peer is gone
        int at;      // frame of the wait it comes in
        int frames;  // frames of flow 13
      } cases[] = {{-1, 0, 120}, {ReversiGame::kQuitAck, 5, 5}, {ReversiGame::kQuitting, 1, 1},
                   {ReversiGame::kOver, 30, 30}, {ReversiGame::kReady, 5, 120}, {-2, 7, 7}};
      for (const Case& c : cases) {
        ScriptedPeer peer(1);
        NetHost host(&peer);
        ReversiGame game(&host);
        StartToTurn(host, game, peer);
        game.Quit();
        EXPECT_EQ(game.GetFlowState(), 12);
        EXPECT_EQ(peer.control, 0);
        NetFrame(host, game);
        EXPECT_EQ(peer.LastSent(), ReversiGame::kQuitting);
        EXPECT_EQ(game.GetFlowState(), 13);
        int frames = 0;
        while (game.GetFlowState() == 13 && frames < 200) {
          ++frames;
          if (frames == c.at && c.answer == -2) peer.lost = true;
          else if (frames == c.at) peer.Shows(c.answer);
          NetFrame(host, game);
        }
        EXPECT_EQ(frames, c.frames) << c.answer;
        EXPECT_EQ(game.GetFlowState(), 15);
      }
      // From the result or the opponent-left notice the game ends at once.
      for (int flow : {10, 14}) {
        ScriptedPeer peer(0);
        NetHost host(&peer);
        ReversiGame game(&host);
        game.NewGame();
        game.SetFlowState(flow);
        game.Quit();
        EXPECT_EQ(game.GetFlowState(), 15);
        EXPECT_EQ(peer.control, 0);
      }
    }();
    return 0;
  });
}

// A peer's quit (6) is acknowledged (7) in every flow state but the handshake, the result, the
// own quit and the error message; the game then shows the opponent-left notice (14).
TEST_F(ReversiNetwork, PeerQuitIsAcknowledged) {
  runConsole([] {
    [] {
      for (int flow : {1, 2, 4, 8, 9, 0, 10, 12, 13, 16}) {
        ScriptedPeer peer(0);
        NetHost host(&peer);
        ReversiGame game(&host);
        game.NewGame();
        game.SetFlowState(flow);
        host.sceneState = 7;  // the menu was open
        peer.Shows(ReversiGame::kQuitting);
        game.SyncNetwork();
        const bool acknowledged = flow != 0 && flow != 10 && flow != 12 && flow != 13 && flow != 16;
        EXPECT_EQ(peer.LastSent() == ReversiGame::kQuitAck, acknowledged) << flow;
        if (!acknowledged) continue;
        EXPECT_EQ(game.GetFlowState(), 14);
        EXPECT_EQ(host.returns, 1);
        EXPECT_EQ(host.sceneState, 3);
        EXPECT_EQ(peer.control, 0);
        // The notice only keeps the data in step; circle ends the game.
        const int updates = peer.updates, syncs = peer.syncs;
        NetFrame(host, game);
        EXPECT_EQ(peer.updates, updates);
        EXPECT_EQ(peer.syncs, syncs + 1);
        NetFrame(host, game, kCircle);
        EXPECT_EQ(game.GetFlowState(), 15);
      }
    }();
    return 0;
  });
}

// The host treats a lost peer as an error (message, flow 16) except on the result; the client
// does not look. A disconnection ends the game at once, except on the result.
TEST_F(ReversiNetwork, LostPeerAndDisconnection) {
  runConsole([] {
    [] {
      struct Case {
        int local, flow;
        bool lost;
        int state;
        int flowAfter;
        int returns;
      } cases[] = {{0, 4, true, 10, 16, 0},  {1, 4, true, 10, 4, 0},   {0, 10, true, 10, 10, 0},
                   {0, 8, true, 10, 16, 0},  {0, 4, false, 13, 15, 1}, {1, 9, false, 13, 15, 1},
                   {0, 10, false, 13, 10, 0}, {0, 4, false, 11, 4, 0},  {0, 4, true, 12, 4, 0}};
      for (const Case& c : cases) {
        ScriptedPeer peer(c.local);
        NetHost host(&peer);
        ReversiGame game(&host);
        game.NewGame();
        game.SetFlowState(c.flow);
        peer.Shows(ReversiGame::kReady);
        peer.lost = c.lost;
        peer.state = c.state;
        const int syncs = peer.syncs;
        game.SyncNetwork();
        EXPECT_EQ(game.GetFlowState(), c.flowAfter) << c.local << " " << c.flow << " " << c.state;
        EXPECT_EQ(host.returns, c.returns);
        EXPECT_EQ(host.message.empty(), c.flowAfter != 16);
        // Busy (11, 12): the records are not touched.
        if (c.state == 11 || c.state == 12) { EXPECT_EQ(peer.syncs, syncs); }
      }
    }();
    return 0;
  });
}

// While the manager reports trouble the human's input waits.
TEST_F(ReversiNetwork, InputWaitsWhileTheNetworkIsBusy) {
  runConsole([] {
    [] {
      ScriptedPeer peer(0);
      NetHost host(&peer);
      ReversiGame game(&host);
      StartToTurn(host, game, peer);
      ASSERT_EQ(game.GetFlowState(), 4);
      peer.state = 12;
      EXPECT_TRUE(game.IsNetworkBusy());
      Frame(host, game), Frame(host, game, kUp);
      EXPECT_EQ(game.GetCursorRow(), 3);
      peer.state = 10;
      Frame(host, game), Frame(host, game, kUp);
      EXPECT_EQ(game.GetCursorRow(), 2);
    }();
    return 0;
  });
}

// A pass notice in network play stays 120 frames whatever is pressed; the game over sends 8 and
// scores by 5.
TEST_F(ReversiNetwork, PassNoticeAndGameOver) {
  runConsole([] {
    [] {
      ScriptedPeer peer(0);
      NetHost host(&peer);
      ReversiGame game(&host);
      StartToTurn(host, game, peer);
      reversi_test::SetPosition("o*...... ........ ........ ........ ........ ........ ........ ........", Korvex::kBlack);
      game.SetFlowState(2);
      peer.Shows(ReversiGame::kReady);
      NetFrame(host, game);
      ASSERT_EQ(game.GetFlowState(), 9);
      int frames = 0;
      while (game.GetFlowState() == 9 && frames < 200) NetFrame(host, game, frames % 2 ? kCircle : 0), ++frames;
      EXPECT_EQ(frames, ReversiGame::kNoticeFrames);
      reversi_test::SetPosition("**...... ........ ........ ........ ........ ........ ........ .......o", Korvex::kBlack);
      game.SetFlowState(2);
      NetFrame(host, game);
      ASSERT_EQ(game.GetFlowState(), 10);
      EXPECT_EQ(peer.LastSent(), ReversiGame::kOver);
      EXPECT_EQ(peer.control, 0);
      EXPECT_EQ(game.GetScore(), (2 * 10 + 50) * 5 + 600);
      NetFrame(host, game, kCircle);
      EXPECT_EQ(game.GetFlowState(), 15);
      NetFrame(host, game);
      EXPECT_EQ(game.GetFlowState(), 17);
      EXPECT_GE(peer.leaves, 1);
    }();
    return 0;
  });
}

// The settings the lobby hands back hold the peer's characters and rule values: each is kept
// when it is in range, else replaced (character 0, the row's default).
TEST(ReversiLobbySettings, PeerValuesOutOfRangeAreReplaced) {
  struct Case {
    int32_t player, opponent;
    uint8_t values[5];
    int32_t wantPlayer, wantOpponent;
    uint8_t want[5];
  } cases[] = {
      {3, 7, {1, 4, 4, 4, 0}, 3, 7, {1, 4, 4, 4, 0}},
      {0, 0, {2, 0, 0, 0, 1}, 0, 0, {2, 0, 0, 0, 1}},
      {8, -1, {3, 5, 5, 5, 2}, 0, 0, {0, 0, 0, 0, 1}},
      {255, 200, {255, 255, 7, 9, 255}, 0, 0, {0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    ReversiPlaySettings s;
    s.playMode = 3;
    s.playerCharacter = c.player;
    s.opponentCharacter = c.opponent;
    s.order = c.values[0], s.pieceType = c.values[1], s.boardColour = c.values[2], s.background = c.values[3];
    s.hints = c.values[4];
    const ReversiPlaySettings got = ReversiConfigScene::CheckedSettings(s);
    EXPECT_EQ(got.playMode, 3);
    EXPECT_EQ(got.playerCharacter, c.wantPlayer) << c.player;
    EXPECT_EQ(got.opponentCharacter, c.wantOpponent) << c.opponent;
    const uint8_t values[5] = {got.order, got.pieceType, got.boardColour, got.background, got.hints};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(values[r], c.want[r]) << "row " << r << " from " << int(c.values[r]);
  }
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
      if (next > 0 && !(mode == 3 && next == 16)) {
        EXPECT_EQ(ConfigScene::PreviousPageOf(next, mask), page) << mode << " before " << next;
      }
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
