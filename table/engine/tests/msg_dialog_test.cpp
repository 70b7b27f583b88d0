// The message dialog's parameter record, its platform-error ranges, and the cached system
// parameters.
#include "table/engine/screens/msg_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/display.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/scheduler.h"

namespace {

using platform::kernel::runConsole;

// The cases sit on both sides of the range edges: 0x8011031F is an error, 0x80110320 is a gap, and
// 0x80110321 is an error again. Single codes inside a range are tried too, such as 0x80410309
// after the gap that ends at 0x80410308.
TEST(MsgDialog, PlatformErrorRangesAndGaps) {
  const struct {
    unsigned code;
    bool error;
  } cases[] = {{0x80110300, false}, {0x80110301, true},  {0x8011031F, true},  {0x80110320, false},
               {0x80110321, true},  {0x8011032B, true},  {0x8011032C, false}, {0x8011032D, true},
               {0x8011033F, true},  {0x80110340, false}, {0x80110341, true},  {0x8011035F, true},
               {0x80110360, false}, {0x80110380, false}, {0x80110381, true},  {0x8011039F, true},
               {0x801103A0, false}, {0x8001FFFF, false}, {0x80020000, true},  {0x8002FFFF, true},
               {0x80030000, false}, {0x80410000, true},  {0x80410105, true},  {0x80410106, false},
               {0x80410107, false}, {0x80410108, true},  {0x804101FF, true},  {0x80410200, false},
               {0x8041027F, false}, {0x80410280, true},  {0x804102FF, true},  {0x80410300, true},
               {0x80410301, false}, {0x80410302, false}, {0x80410303, false}, {0x80410304, true},
               {0x80410305, false}, {0x80410306, false}, {0x80410307, false}, {0x80410308, false},
               {0x80410309, true},  {0x804103FF, true},  {0x80410400, false}, {0x804104FF, false},
               {0x80410500, true},  {0x80410502, true},  {0x80410503, false}, {0x80410504, true},
               {0x804105FF, true},  {0x80410600, false}, {0x80410A00, true},  {0x80410A04, true},
               {0x80410A05, false}, {0x80410A06, true},  {0x80410BFF, true},  {0x80410C00, false},
               {0x80410CFF, false}, {0x80410D00, true},  {0x80410DFF, true},  {0x80410E00, false},
               {0, false},          {0xFFFFFFFF, false}};
  // The stream prints a failing code in hexadecimal, so it can be found in the table as written.
  for (const auto& c : cases) EXPECT_EQ(MsgDialog::IsPlatformError(c.code), c.error) << std::hex << c.code;
}

// A copy of the parameters that outlives the dialog, which is destroyed when the console run ends;
// the message is held as a string of its own for the same reason.
struct Started {
  int mode, options, size, language, buttonSwap, threads[4];
  unsigned errorValue;
  std::string message;
};

// Starts a dialog and reads its parameters without a single Update, so the values are those that
// Start itself filled in.
Started Start(unsigned code, const char* text, int type, int defaultNo) {
  Started s{};
  runConsole([&] {
    MsgDialog dialog;
    dialog.Start(code, text, type, defaultNo);
    const SceUtilityMsgDialogParam& p = dialog.GetParams();
    // The thread priorities are copied in the order graphics, access, font, sound; the expected
    // {17, 19, 18, 16} below follows this order and not that of the numbers.
    s = {p.mode, p.options, int(p.base.size), p.base.language, p.base.buttonSwap,
         {p.base.graphicsThread, p.base.accessThread, p.base.fontThread, p.base.soundThread}, p.errorValue,
         p.message};
    return 0;
  });
  return s;
}

// The options add up by bits: a notice has 0x1, a yes/no question adds 0x10, and a default of "no"
// adds 0x100, which gives 0x111. A code other than 0 selects mode 0 with no options and an empty
// message, even when text and type are given.
TEST(MsgDialog, KindsOfDialog) {
  const struct {
    unsigned code;
    const char* text;
    int type, defaultNo;
    int mode, options;
    const char* message;
  } cases[] = {{0x80110301, nullptr, 0, 0, 0, 0, ""},
               {0x80110301, "text", 2, 1, 0, 0, ""},  // a code wins over the type
               {0, "notice", 1, 0, 1, 0x1, "notice"},
               {0, "question", 2, 0, 1, 0x11, "question"},
               {0, "question", 2, 1, 1, 0x111, "question"},
               {0, nullptr, 2, 0, 1, 0x11, MsgDialog::kMissingText}};
  for (const auto& c : cases) {
    const Started s = Start(c.code, c.text, c.type, c.defaultNo);
    EXPECT_EQ(s.mode, c.mode) << c.message;
    EXPECT_EQ(s.options, c.options) << c.message;
    EXPECT_EQ(s.errorValue, c.code);
    EXPECT_EQ(s.message, c.message);
    EXPECT_EQ(s.size, 580);
    EXPECT_EQ(std::vector<int>(s.threads, s.threads + 4), (std::vector<int>{17, 19, 18, 16}));
  }
}

// The message is read back as a C string, so equality with 511 letters also shows that a zero byte
// follows the last one kept.
TEST(MsgDialog, LongTextIsCutAt511Bytes) {
  const std::string text(700, 'a');
  EXPECT_EQ(Start(0, text.c_str(), 1, 0).message, std::string(511, 'a'));
}

// The mode is set in one console run and read by a dialog in another, so the cache must outlive
// the run. Both 0 and 1 are tried, so a fixed value could not pass.
TEST(MsgDialog, LanguageModeIsCachedForEveryDialog) {
  runConsole([&] {
    SystemParam::SetLanguageMode(0, 0);
    return 0;
  });
  Started s = Start(0, "x", 1, 0);
  EXPECT_EQ(s.language, 0);
  EXPECT_EQ(s.buttonSwap, 0);
  runConsole([&] {
    SystemParam::SetLanguageMode(1, 1);
    return 0;
  });
  s = Start(0, "x", 1, 0);
  EXPECT_EQ(s.language, 1);
  EXPECT_EQ(s.buttonSwap, 1);
  // The cache belongs to the process and not to a dialog; without the reset the mode set here
  // would reach the tests that run later.
  SystemParam::ResetCache();
}

// The dialog runs through its states with the scripted answer; the button is read at the end.
TEST(MsgDialog, YesNoAnsweredByTheScript) {
  std::string error;
  // One answer line for each of the two rounds below, used in the order written.
  ASSERT_TRUE(platform::input::script().parse("answer message yes\nanswer message no\n", &error)) << error;
  std::vector<int> buttons;
  runConsole([&] {
    MsgDialog dialog;
    for (int round = 0; round < 2; ++round) {
      dialog.ShowText("question", MsgDialog::kYesNo, 1);
      int frames = 0;
      // Update has to run before the status is looked at, since 0 is also what ends the loop. The
      // frame count stops a dialog that does not finish after 200 updates.
      do {
        dialog.Update(1);
        sceDisplayWaitVblankStart();
      } while (dialog.GetStatus() != 0 && ++frames < 200);
      buttons.push_back(dialog.GetButton());
    }
    return 0;
  });
  // The input script is shared by the whole process, so it is parsed again from an empty text
  // before other tests run.
  platform::input::script().parse("", &error);
  // "yes" reads back as button 1 and "no" as button 2, although both rounds start with "no" as the
  // default.
  EXPECT_EQ(buttons, (std::vector<int>{1, 2}));
}

}  // namespace
