// The save-result dialog over scripted poll results and message answers (the engine's poll, the
// message box and the dialog's world frame are replaced), and the number texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/kit/kitsaveloop.h"
#include "games/framework/menu/cells.h"
#include "games/framework/menu/savedialog.h"
#include "games/framework/text/numtext.h"

namespace {

// The scripts are consumed from the front. The poll falls back to 1, which ends the dialog's wait,
// so a script that is too short cannot leave it looping.
std::vector<int> gPolls;          // results the poll gives in turn; then 1
std::vector<int> gButtons;        // buttons the message boxes answer in turn; then 0
std::vector<std::string> gShown;  // texts shown
std::vector<int> gOptions;
int gFrames = 0;

}  // namespace

// The linker's wrap option sends calls of the mangled name to this function. It needs C linkage so
// that its own name is not mangled again, and the name must change whenever the wrapped function's
// signature does.
extern "C" int __wrap__Z16vlibSaveDataWaitv() {
  if (gPolls.empty()) return 1;
  const int r = gPolls.front();
  gPolls.erase(gPolls.begin());
  return r;
}
// Text and option are recorded together, so gShown and gOptions keep the same length and order.
// The text is copied into a string, which keeps it valid after the caller's buffer changes.
extern "C" int __wrap__Z14vlibMessageBoxPFvvEPKciPi(void (*)(), const char* text, int option, int* button) {
  gShown.push_back(text);
  gOptions.push_back(option);
  int b = 0;
  if (!gButtons.empty()) b = gButtons.front(), gButtons.erase(gButtons.begin());
  // Callers may pass no button pointer. The scripted answer is used up even then, so later boxes
  // keep their places in the script.
  if (button != nullptr) *button = b;
  return 0;
}
extern "C" void __wrap__Z14kitDialogFramev() { ++gFrames; }

namespace {

constexpr int kYes = 1, kNo = 2;

// Sets both scripts and clears what the last run recorded. It also clears saveNoticeShown, so a
// test that wants the notice up must set the flag after this call.
void Script(std::vector<int> polls, std::vector<int> buttons) {
  gPolls = std::move(polls);
  gButtons = std::move(buttons);
  gShown.clear();
  gOptions.clear();
  gFrames = 0;
  saveNoticeShown = 0;
}

std::string Sjis(const char* utf8) { return fwSjisCopy(utf8); }

// With ask 0 most errors show an OK message and answer 0; with ask 1 they show a yes/no question
// that answers 1 or 2. Poll -3 differs: it asks in both modes, yes answers 3, and no answers 4 or,
// with ask 1 and load 0, brings up question 21.
TEST(save, EachPollResultGivesItsMessageAndAnswer) {
  const struct {
    int poll, ask, load;
    std::vector<int> buttons;
    std::vector<int> messages;  // indices shown, in order
    int option;                 // of the first message: 0 OK, 2 yes and no
    int answer;
  } cases[] = {
      {-1, 0, 0, {}, {1}, 0, 0},          {-1, 1, 1, {kYes}, {9}, 2, 1},       {-1, 1, 0, {kNo}, {10}, 2, 2},
      {-2, 0, 1, {}, {2}, 0, 0},          {-2, 1, 1, {kYes}, {19}, 2, 1},      {-2, 1, 0, {kNo}, {20}, 2, 2},
      {-3, 0, 0, {kYes}, {3}, 2, 3},      {-3, 0, 1, {kNo}, {3}, 2, 4},        {-3, 1, 0, {kYes}, {11}, 2, 3},
      {-3, 1, 0, {kNo, kYes}, {11, 21}, 2, 1}, {-3, 1, 0, {kNo, kNo}, {11, 21}, 2, 2},
      {-4, 0, 0, {}, {4}, 0, 0},          {-4, 1, 0, {kYes}, {12}, 2, 1},      {-4, 1, 0, {0}, {12}, 2, 2},
      {-5, 0, 0, {}, {5}, 0, 0},          {-5, 1, 1, {kNo}, {13}, 2, 2},       {-5, 1, 0, {kYes}, {14}, 2, 1},
      {-6, 0, 1, {}, {6}, 0, 0},          {-6, 1, 1, {kYes}, {15}, 2, 1},
      {-7, 0, 1, {}, {7}, 0, 0},          {-7, 1, 1, {kNo}, {16}, 2, 2},
      {-100, 0, 0, {}, {8}, 0, 0},        {-100, 1, 1, {kNo}, {17}, 2, 2},     {-100, 1, 0, {kYes}, {18}, 2, 1},
      {2, 1, 0, {}, {}, 0, 2},            {2, 0, 0, {}, {}, 0, 0},             {1, 1, 1, {}, {}, 0, 0},
      {-10000, 1, 1, {}, {}, 0, 0},       {-9, 1, 1, {}, {}, 0, 0},            {5, 0, 1, {}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("poll " + std::to_string(c.poll) + " ask " + std::to_string(c.ask) + " load " + std::to_string(c.load));
    // Two polls of 0 (still running) come before the result, which is why the frame count at the
    // end is 2 for each row, whatever its result.
    Script({0, 0, c.poll}, c.buttons);
    // A value that no row polls, so a result that was not written back would show.
    int result = 12345;
    EXPECT_EQ(saveResultDialog(nullptr, c.ask, c.load, &result), c.answer);
    EXPECT_EQ(result, c.poll) << "the poll result is passed on, an unknown one too";
    std::vector<std::string> expected;
    for (int m : c.messages) expected.push_back(saveMessage(m));
    EXPECT_EQ(gShown, expected);
    // Rows that show no message have no first option. Their 0 in the option column is a filler and
    // is not compared.
    if (!gOptions.empty()) {
      EXPECT_EQ(gOptions[0], c.option);
    }
    EXPECT_EQ(gFrames, 2) << "one world frame for each poll that found the dialog running";
  }
}

// Follows the full-stick path by its texts: no to deleting leads to a second question, and yes
// there means going on without saving. The result pointer is null, which the dialog accepts.
TEST(save, FullStickAnsweredNoAsksWhetherToGoOnWithoutSaving) {
  Script({-3}, {kNo, kYes});
  EXPECT_EQ(saveResultDialog(nullptr, 1, 0, nullptr), kSaveAnswerGoOn);
  ASSERT_EQ(gShown.size(), 2u);
  EXPECT_EQ(gShown[1], Sjis("このままセーブをしないでゲームを続けますか？"));
  EXPECT_EQ(gShown[0], Sjis("セーブに失敗しました。\n“メモリースティック”の空き容量が足りません。\n"
                            "192KB以上の空き容量が必要です。\nデータを削除しますか？"));
}

// The hold to 30 frames needs three things together: ask set, the notice up and a poll that ends
// with 1. Each of the other rows drops one of them and ends after its five running polls.
TEST(save, TheNoticeStaysUpForThirtyFrames) {
  const struct {
    int ask;
    bool notice;
    int poll;
    int frames;
  } cases[] = {{1, true, 1, 30}, {1, false, 1, 5}, {0, true, 1, 5}, {1, true, -3, 5}};
  for (const auto& c : cases) {
    Script({0, 0, 0, 0, 0, c.poll}, {kYes});
    // Must follow Script, which clears the flag.
    saveNoticeShown = c.notice;
    saveResultDialog(nullptr, c.ask, 0, nullptr);
    EXPECT_EQ(gFrames, c.frames) << "ask " << c.ask << " notice " << c.notice << " poll " << c.poll;
  }
  // Forty running polls, after which the empty script answers 1. The 30 frames are a minimum
  // counted from the start, so nothing is added to the 40.
  Script(std::vector<int>(40, 0), {});
  saveNoticeShown = 1;
  saveResultDialog(nullptr, 1, 0, nullptr);
  EXPECT_EQ(gFrames, 40) << "a save longer than the notice's time is not held further";
}

// The title line is shared by messages 7 and 16, the second adding a question below it. Indices 0
// and 22 lie just outside the 1 to 21 used above and give an empty text.
TEST(save, TitleLineOfTheGame) {
  saveDialogSetTitleLine("ナンバーパズルのセーブデータがありません。");
  EXPECT_EQ(saveMessage(7), Sjis("ナンバーパズルのセーブデータがありません。"));
  EXPECT_EQ(saveMessage(16), Sjis("ナンバーパズルのセーブデータがありません。\nこのままゲームを開始しますか？"));
  EXPECT_STREQ(saveMessage(0), "");
  EXPECT_STREQ(saveMessage(22), "");
}

// ---- Number texts ------------------------------------------------------------------------------

std::string Text(char* (*format)(int, char*, int, int), int value, int arg) {
  char out[kNumberTextBytes];
  // The return value is turned into a string, and so copied, before the local buffer goes out of
  // scope.
  return format(value, out, sizeof out, arg);
}

// The sign counts towards the width in formatNumberPadded (-5 in 3 gives a blank, sign and digit)
// but not in formatNumberMin (sign and three digits). INT_MIN cannot be negated in an int, so it
// has a case in each style: 2147483648 seconds are 35791394 minutes and 8 seconds.
TEST(save, NumberTexts) {
  char out[kNumberTextBytes];
  EXPECT_EQ(Text(formatNumberPadded, 12, 8), Sjis("　　　　　　１２"));
  EXPECT_EQ(Text(formatNumberPadded, 123456789, 3), Sjis("１２３４５６７８９"));
  EXPECT_EQ(Text(formatNumberPadded, -5, 3), Sjis("　－５"));
  EXPECT_EQ(Text(formatNumberMin, 5, 2), Sjis("０５"));
  EXPECT_EQ(Text(formatNumberMin, -5, 3), Sjis("－００５"));
  // One full-width digit in a width of 3 leaves two full cells, written as four half-width blanks,
  // two on each side.
  EXPECT_EQ(Text(formatNumberCentred, 7, 3), "  " + Sjis("７") + "  ");
  EXPECT_EQ(std::string(formatMinSec(125, out, sizeof out)), Sjis("０２：０５"));
  EXPECT_EQ(std::string(formatMinSec(6000, out, sizeof out)), Sjis("１００：００"));
  EXPECT_EQ(std::string(formatMinSec(-61, out, sizeof out)), Sjis("－０１：０１"));
  EXPECT_EQ(std::string(formatNumber(0, out, sizeof out)), Sjis("０"));
  EXPECT_EQ(std::string(formatNumber(-42, out, sizeof out)), Sjis("－４２"));
  EXPECT_EQ(std::string(formatNumber(INT_MIN, out, sizeof out)), Sjis("－２１４７４８３６４８"));
  EXPECT_EQ(std::string(formatMinSec(INT_MIN, out, sizeof out)), Sjis("－３５７９１３９４：０８"));
  EXPECT_STREQ(formatAsciiNumber(INT_MIN, out, sizeof out), "-2147483648");
  EXPECT_STREQ(formatAsciiNumber(305, out, sizeof out), "305");
  EXPECT_STREQ(formatAsciiNumber(0, out, sizeof out), "0");
  EXPECT_EQ(std::string(formatMinSec(0, out, sizeof out)), Sjis("００：００"));
}

TEST(save, NumberTextsStayInTheirBuffer) {
  char out[8];
  std::memset(out, 'x', sizeof out);
  // A full-width character takes two bytes, so 5 bytes hold two of them and the terminator. The x
  // at index 5 shows that nothing was written past the given size.
  formatNumberPadded(12, out, 5, 8);  // room for two characters
  EXPECT_EQ(std::string(out), Sjis("　　"));
  EXPECT_EQ(out[5], 'x');
  std::memset(out, 'x', sizeof out);
  // Four bytes hold the sign and the terminator. The digit after it would need a fifth byte, so
  // the text is cut between characters and not inside one.
  formatNumber(INT_MIN, out, 4);
  EXPECT_EQ(std::string(out), Sjis("－"));
  EXPECT_EQ(out[4], 'x');
  // The byte checked next is 0x81, the lead byte of the full-width minus left by the call above; a
  // size of 0 must not even write a terminator.
  formatNumber(7, out, 0);  // no room at all: nothing written
  EXPECT_EQ(out[0], char(0x81));
  EXPECT_EQ(formatNumber(7, nullptr, 8), nullptr);
}

}  // namespace
