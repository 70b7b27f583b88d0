/*
 * Runs thinks on the think thread inside a console run and checks what they leave in the search
 * record and its sink. Both tests go through Create, Prepare, Start and Wait in that order; the
 * second also asks for a stop between Start and Wait. The lambda's codes tell a failed Create (1)
 * from a failed Start (2).
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "table/shogi/engine/shogi_engine.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/engine/tests/test_util.h"
#include "table/shogi/think/think_thread.h"

namespace shogi {
namespace {

struct Recorder : ThinkResultSink {
  int calls = 0;
  bool onThinkThread = false;
  int OnThinkResult(int) override {
    ++calls;
    onThinkThread = true;
    return 0;
  }
};

struct Fixture {
  ConsoleClock clock;
  std::unique_ptr<ShogiSearch> search = std::make_unique<ShogiSearch>(clock, nullptr, 3);
  std::unique_ptr<ShogiPosition> position = std::make_unique<ShogiPosition>();
  Recorder sink;

  // A mate in one (a gold dropped on the king's head), so that the think is short.
  Fixture() {
    // The pawn two squares below the king guards the square between them, so the king cannot take
    // a gold dropped there, and that gold covers each square it could flee to.
    std::string text = test::Diagram({". . . . vk. . . . ", ". . . . . . . . . ", ". . . .  P. . . . ",
                                      ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                      ". . . . . . . . . ", ". . . . . . . . . ", " K. . . . . . . . "},
                                     sjis::kNone, test::HandPiece(sjis::kNameGold), 0);
    EXPECT_EQ(ShogiText::ReadDiagram(*position, text), 1);
    // The search keeps the address of this fixture's own sink, so the fixture has to stay where it
    // was built.
    search->sink = &sink;
  }
  void Prepare() { search->Setup(9, *position, 0, 1, 0, 0, 0, nullptr, 0, 0, nullptr); }
};

TEST(ThinkThread, RunsAThinkAndHandsTheMoveOver) {
  Fixture f;
  int result = platform::kernel::runConsole([&] {
    ThinkThreadHost host(*f.search);
    if (!host.Create()) return 1;
    f.Prepare();
    if (host.Start() < 0) return 2;
    // Once this returns the thread has ended, so the checks below read a record it no longer
    // writes.
    host.Wait();
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(f.sink.calls, 1);
  EXPECT_EQ(f.search->thinking, 0);
  EXPECT_EQ(f.search->thinkDone, 1);
  EXPECT_EQ(f.search->resultMove.kind, kGold);
  EXPECT_EQ(f.search->resultMove.to, test::Sq(5, 2));
}

TEST(ThinkThread, StopAskedBeforeTheThreadRunsHandsNothingOver) {
  Fixture f;
  int result = platform::kernel::runConsole([&] {
    ThinkThreadHost host(*f.search);
    if (!host.Create()) return 1;
    f.Prepare();
    if (host.Start() < 0) return 2;
    // The match's thread has the better priority: the think has not run yet.
    f.search->Stop();
    host.Wait();
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(f.sink.calls, 0);
  EXPECT_EQ(f.search->aborted, 1);
  // The request is used up by the think it stopped, while aborted stays set as that think's
  // outcome.
  EXPECT_EQ(f.search->abortRequest, 0);
  EXPECT_EQ(f.search->thinking, 0);
}

}  // namespace
}  // namespace shogi
