/*
 * Checks the input script, a text whose lines tie pad states and events to frames and queue up
 * answers for dialogs. parse builds the script, padAt, eventsAt and stateAt look up a frame, and
 * takeAnswer uses up the answers of a dialog in their order. answersTaken and markAnswersTaken
 * carry that progress over to a second script made from the same text. The last test goes through
 * the script shared by the process, which runConsole consults at the vertical blanks, so it must
 * be emptied afterwards.
 */
#include "platform/kernel/input_script.h"

#include <gtest/gtest.h>

#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace input = platform::input;
namespace k = platform::kernel;

TEST(InputScript, PadRangesEventsAndAnswers) {
  input::InputScript s;
  std::string error;
  ASSERT_TRUE(s.parse("# a tour\n"
                      "10-20 pad circle up\n"
                      "15 pad cross   # later lines win\n"
                      "12-13 analog 0 255\n"
                      "30 quit\n"
                      "40 ms-remove\n"
                      "50 ms-insert\n"
                      "40 suspend\n"
                      "answer savedata 0\n"
                      "answer message yes please\n"
                      "answer savedata 1\n",
                      &error))
      << error;
  EXPECT_EQ(s.padAt(9).buttons, 0u);
  EXPECT_EQ(s.padAt(10).buttons, input::kCircle | input::kUp);
  // The later pad line replaces the buttons of the range for this frame and does not add to them:
  // 15 gives cross alone, and 16 to 20 have circle and up again.
  EXPECT_EQ(s.padAt(15).buttons, input::kCross);
  EXPECT_EQ(s.padAt(20).buttons, input::kCircle | input::kUp);
  EXPECT_EQ(s.padAt(12).analogX, 0);
  EXPECT_EQ(s.padAt(12).analogY, 255);
  EXPECT_EQ(s.padAt(12).buttons, input::kCircle | input::kUp) << "an analog line keeps the buttons";
  // Frame 14 lies after the analog range 12-13, so the stick is back at its centre, 128.
  EXPECT_EQ(s.padAt(14).analogX, 128);
  EXPECT_EQ(s.eventsAt(30), std::vector<input::Event>{input::Event::Quit});
  EXPECT_TRUE(s.eventsAt(31).empty());
  EXPECT_TRUE(s.stateAt(39).msInserted);
  // eventsAt reports only what happens on the very frame, while stateAt sums up all events so far.
  // The card removed at 40 is therefore still out at 45, and the suspend line counts although it
  // stands after the line for frame 50.
  EXPECT_FALSE(s.stateAt(45).msInserted);
  EXPECT_TRUE(s.stateAt(45).suspended);
  EXPECT_TRUE(s.stateAt(50).msInserted);
  EXPECT_EQ(s.takeAnswer("savedata"), "0");
  EXPECT_EQ(s.takeAnswer("savedata"), "1");
  EXPECT_EQ(s.takeAnswer("savedata"), std::nullopt);
  EXPECT_EQ(s.takeAnswer("message"), "yes please");
  EXPECT_EQ(s.takeAnswer("netconf"), std::nullopt);
}

// A module started by a hand-over reads the same script again; the answers the earlier module used
// are marked taken, so each answer is given once in the console's run.
TEST(InputScript, AnswersTakenBeforeAHandOverAreNotGivenAgain) {
  const std::string text = "answer message yes\nanswer savedata 0\nanswer message no\nanswer netconf 1\n";
  input::InputScript first;
  ASSERT_TRUE(first.parse(text, nullptr));
  EXPECT_EQ(first.takeAnswer("message"), "yes");
  EXPECT_EQ(first.takeAnswer("savedata"), "0");
  EXPECT_EQ(first.takeAnswer("savedata"), std::nullopt);
  EXPECT_EQ(first.takeAnswer("osk"), std::nullopt);
  const std::map<std::string, size_t> taken = first.answersTaken();
  EXPECT_EQ(taken, (std::map<std::string, size_t>{{"message", 1}, {"savedata", 1}}))
      << "asking without an answer left takes nothing";

  input::InputScript next;
  ASSERT_TRUE(next.parse(text, nullptr));
  next.markAnswersTaken(taken);
  EXPECT_EQ(next.takeAnswer("savedata"), std::nullopt);
  EXPECT_EQ(next.takeAnswer("message"), "no");
  EXPECT_EQ(next.takeAnswer("message"), std::nullopt);
  EXPECT_EQ(next.takeAnswer("netconf"), "1") << "a dialog the first module never asked keeps its answers";
  EXPECT_EQ(next.answersTaken(), (std::map<std::string, size_t>{{"message", 2}, {"savedata", 1}, {"netconf", 1}}));
}

TEST(InputScript, BadLinesAreRefusedWithTheirNumber) {
  // Among these are a misspelt button, an analog value over 255, a range that runs backwards, an
  // event given a range, and frame 0.
  const char* bad[] = {"pad circle", "5 pad circel", "5 analog 300 1", "5 analog 1", "9-3 pad up",
                       "5 jump",     "5-6 quit",     "0 suspend",    "answer x",       "x5 pad up"};
  for (const char* text : bad) {
    input::InputScript s;
    std::string error;
    EXPECT_FALSE(s.parse(std::string("1 pad up\n") + text + "\n", &error)) << text;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_EQ(s.padAt(1).buttons, 0u) << "a refused script holds nothing";
  }
}

TEST(InputScript, QuitNotifiesTheExitCallbackAndListenersHearEvents) {
  std::string error;
  ASSERT_TRUE(input::script().parse("5 quit\n7 wlan-off\n", &error));
  static int exitCalls;
  static std::vector<input::Event> heard;
  exitCalls = 0;
  heard.clear();
  k::runConsole([] {
    input::addEventListener([](input::Event e) { heard.push_back(e); });
    SceUID cb = sceKernelCreateCallback(
        "OnExit",
        [](int, int, void*) {
          ++exitCalls;
          return 0;
        },
        nullptr);
    sceKernelRegisterExitCallback(cb);
    // Six blanks carry the run past the quit at frame 5; the exit callback is then notified but
    // waits for a call that runs callbacks.
    for (int i = 0; i < 6; ++i) sceDisplayWaitVblankStart();
    EXPECT_EQ(exitCalls, 0) << "a plain wait runs no callback";
    sceDisplayWaitVblankStartCB();
    EXPECT_EQ(exitCalls, 1);
    sceDisplayWaitVblankStart();
    return 0;
  });
  EXPECT_EQ(heard, (std::vector<input::Event>{input::Event::Quit, input::Event::WlanOff}));
  // Without an exit callback the quit request ends the program.
  static int frames;
  frames = 0;
  int r = k::runConsole([] {
    for (;;) {
      sceDisplayWaitVblankStart();
      ++frames;
    }
    return 3;
  });
  EXPECT_EQ(r, 0);
  // The quit arrives at the fifth blank and ends the run before the loop wakes, so it counts 4
  // frames and the result is 0, not 3.
  EXPECT_EQ(frames, 4);
  // The script is shared by the process; left in place, its quit would end later runs too.
  input::script() = input::InputScript();
}
