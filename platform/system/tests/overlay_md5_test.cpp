// The dialog overlay of a window, dialogs answered with the window's pad, the settings file, and
// the MD5 digests.
#include <cstring>
#include <iterator>

#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/system/ctrl.h"
#include "platform/system/md5.h"
#include "platform/system/overlay.h"
#include "platform/system/tests/fixture.h"

namespace {

namespace in = platform::input;
namespace ps = platform::system;
using Window = systemtest::SystemFixture;

// The block is zeroed first, so fields a test does not set hold zero. buttonSwap chooses the
// confirm button, as the pad test below relies on: 0 makes circle confirm, 1 makes cross confirm.
SceUtilityMsgDialogParam question(int buttonSwap) {
  SceUtilityMsgDialogParam p;
  std::memset(&p, 0, sizeof p);
  p.base.size = sizeof p;
  p.base.buttonSwap = buttonSwap;
  p.mode = SCE_UTILITY_MSGDIALOG_MODE_TEXT;
  std::strcpy(p.message, "セーブしますか？");
  p.options = SCE_UTILITY_MSGDIALOG_OPTION_YESNO;
  return p;
}

TEST_F(Window, OverlayDrawsTheVisibleDialogOverTheFrame) {
  const int w = 480, h = 272;
  // Four bytes a pixel, all at 200, so a dimmed pixel, a panel pixel and an untouched one each
  // read differently.
  std::vector<uint8_t> frame(size_t(w) * h * 4, 200);
  std::vector<uint8_t> before = frame;
  EXPECT_FALSE(ps::drawDialogOverlay(frame, w, h));
  EXPECT_EQ(frame, before) << "no dialog, nothing drawn";

  SceUtilityMsgDialogParam p = question(0);
  ASSERT_EQ(sceUtilityMsgDialogInitStart(&p), 0);
  // The dialog moves on when its status is polled, so one poll comes between the start and the
  // first draw that must find it visible.
  sceUtilityMsgDialogGetStatus();
  ASSERT_TRUE(ps::drawDialogOverlay(frame, w, h));
  // Reads only the first byte of a pixel: (2, 2) is at (2 * 480 + 2) * 4 = 3848.
  auto at = [&](int x, int y) { return frame[(size_t(y) * w + x) * 4]; };
  // Dimming halves the frame here, 200 to 100.
  EXPECT_EQ(at(2, 2), 100) << "the game's frame is dimmed around the panel";
  EXPECT_EQ(at(240, 140), 0x1C) << "the panel";
  // Neither the panel (0x1C) nor the dimmed frame (100) passes the threshold 0xC0 = 192, so what
  // is counted was drawn on top of them. An undimmed 200 would pass, which is why the dimming is
  // checked first.
  int bright = 0;  // text pixels on the panel
  for (int y = 40; y < 232; ++y) {
    for (int x = 48; x < 432; ++x) bright += at(x, y) > 0xC0;
  }
  EXPECT_GT(bright, 100);
  // The answer is queued before the dialog is driven. driveDialog then polls, updates and shuts
  // down until the dialog is over, and a negative return means it never ended.
  script("answer message yes\n");
  EXPECT_GE(systemtest::driveDialog(sceUtilityMsgDialogGetStatus, sceUtilityMsgDialogUpdate,
                                    sceUtilityMsgDialogShutdownStart),
            0);
  std::vector<uint8_t> after(size_t(w) * h * 4, 7);
  EXPECT_FALSE(ps::drawDialogOverlay(after, w, h));
}

// A message line longer than the panel goes on below, as on the console, and the signs the system
// font lacks (™) come from the fallback font rather than as the missing-glyph box.
TEST_F(Window, OverlayWrapsALongMessageLineAndDrawsEverySign) {
  const int w = 480, h = 272;
  // Takes one dialog through its whole life for each message: start, draw, answer, shut down. It
  // has to end before returning because the next call starts another one.
  auto textRows = [&](const char* message) {
    SceUtilityMsgDialogParam p = question(0);
    // Without the yes/no option the dialog is a plain message, so the script answers "ok" instead
    // of "yes".
    p.options = 0;
    std::strcpy(p.message, message);
    EXPECT_EQ(sceUtilityMsgDialogInitStart(&p), 0);
    sceUtilityMsgDialogGetStatus();
    // A black frame stays black when dimmed, so the bright pixels counted below come from the
    // dialog alone.
    std::vector<uint8_t> frame(size_t(w) * h * 4, 0);
    EXPECT_TRUE(ps::drawDialogOverlay(frame, w, h));
    script("answer message ok\n");
    EXPECT_GE(systemtest::driveDialog(sceUtilityMsgDialogGetStatus, sceUtilityMsgDialogUpdate,
                                      sceUtilityMsgDialogShutdownStart),
              0);
    std::vector<int> rows(h);  // white text pixels of each row, right of the panel's left pad
    for (int y = 0; y < h; ++y)
      for (int x = 60; x < 420; ++x) rows[size_t(y)] += frame[(size_t(y) * w + x) * 4 + 1] > 0xC0;
    return rows;
  };
  // The range is half open: band(rows, 73, 90) adds rows 73 to 89.
  auto band = [](const std::vector<int>& rows, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += rows[size_t(y)];
    return n;
  };
  // The title's baseline is at 34 + 14 + 14, the first line's 24 below it (86), each next line 18
  // further.
  const std::vector<int> shortLine = textRows("セーブしました。");
  const std::vector<int> longLine = textRows(
      "本ゲームはオートセーブ機能に対応しています。オートセーブ中にはメモリースティックのアクセスランプが点滅します。");
  // Each band is 17 rows high and starts 18 below the one before, matching baselines at 86, 104
  // and 122. If the line height or title position changes, these bounds must move with it.
  EXPECT_GT(band(shortLine, 73, 90), 20) << "the first line";
  EXPECT_EQ(band(shortLine, 91, 108), 0) << "a short line stays on one";
  EXPECT_GT(band(longLine, 91, 108), 20) << "the long line's second part";
  EXPECT_GT(band(longLine, 109, 126), 20) << "and its third";
  const std::vector<int> sign = textRows("™");
  // These bytes are U+FFFF in UTF-8, a code point that Unicode reserves as a noncharacter.
  const std::vector<int> box = textRows("\xEF\xBF\xBF");  // a character no font has: the box
  EXPECT_GT(band(sign, 73, 90), 0);
  // Only the number of lit pixels is compared, not the shapes, so a sign with exactly as many as
  // the box would fail here.
  EXPECT_NE(band(sign, 73, 90), band(box, 73, 90)) << "™ is drawn, not the missing-glyph box";
}

TEST_F(Window, InAWindowThePadAnswersTheDialog) {
  platform::hostOptions().headless = false;
  // The console function is a lambda without captures, so whatever it shares with the test has to
  // be static.
  static int pressedWithCircle, pressedWithCross;
  static SceUtilityMsgDialogParam p;
  for (int swap : {0, 1}) {
    p = question(swap);
    int result = platform::kernel::runConsole([] {
      // The return value tells the failures apart: 1 when the dialog did not start, 2 when it had
      // not closed by the last frame.
      if (sceUtilityMsgDialogInitStart(&p) != 0) return 1;
      // Frame by frame: move the focus to No, let go, then press the confirm button.
      const uint32_t confirm = p.base.buttonSwap ? in::kCross : in::kCircle;
      // Right and confirm are each held for two frames with a release between them, and the idle
      // frames at the end leave time to finish and shut down.
      const uint32_t script[] = {0, 0, in::kRight, in::kRight, 0, confirm, confirm, 0, 0, 0};
      for (uint32_t buttons : script) {
        // The pad is set before the vblank wait because that is where it is sampled; the dialog
        // then sees this frame's buttons. 128, 128 is a centred stick.
        ps::setWindowPad({buttons, 128, 128});
        sceDisplayWaitVblankStart();
        // 2 is the running state and 3 the finished one. Each needs its own call, and without the
        // shutdown the status would not return to NONE.
        switch (sceUtilityMsgDialogGetStatus()) {
          case 2: sceUtilityMsgDialogUpdate(1); break;
          case 3: sceUtilityMsgDialogShutdownStart(); break;
        }
      }
      // Releases the pad so the confirm button of this round does not carry over into the next.
      ps::setWindowPad({});
      return sceUtilityMsgDialogGetStatus() == SCE_UTILITY_STATUS_NONE ? 0 : 2;
    });
    EXPECT_EQ(result, 0) << swap;
    (swap ? pressedWithCross : pressedWithCircle) = p.buttonPressed;
  }
  // Both rounds must end on No, which shows that the focus moved and that the right button
  // confirmed for each buttonSwap value.
  EXPECT_EQ(pressedWithCircle, SCE_UTILITY_MSGDIALOG_BUTTON_NO);
  EXPECT_EQ(pressedWithCross, SCE_UTILITY_MSGDIALOG_BUTTON_NO);
}

// A button still held when the question starts (the press that led to it, or a key held through
// it) does nothing: the focus stays, nothing is answered; a fresh press of confirm answers Yes.
TEST_F(Window, InAWindowAButtonHeldWhenTheDialogStartsDoesNotAnswerIt) {
  platform::hostOptions().headless = false;
  static SceUtilityMsgDialogParam p;
  static uint32_t held;
  // Circle would confirm Yes at once if the held press counted, and right would move the focus, so
  // the later circle would give No.
  for (uint32_t button : {in::kCircle, in::kCross, in::kRight}) {
    p = question(0);
    held = button;
    int result = platform::kernel::runConsole([] {
      ps::setWindowPad({held, 128, 128});
      sceDisplayWaitVblankStart();  // the held button is sampled before the dialog starts
      if (sceUtilityMsgDialogInitStart(&p) != 0) return 1;
      // Frames 0 to 2 keep the button down, 3 and 4 release it, and 5 is the fresh circle press
      // that may answer.
      const uint32_t frames[] = {held, held, held, 0, 0, in::kCircle, 0, 0, 0};
      for (size_t i = 0; i < std::size(frames); ++i) {
        ps::setWindowPad({frames[i], 128, 128});
        sceDisplayWaitVblankStart();
        int status = sceUtilityMsgDialogGetStatus();
        // Up to the release the dialog must still be starting or running; code 3 marks an answer
        // that came too early.
        if (i < 5 && status != SCE_UTILITY_STATUS_RUNNING && status != SCE_UTILITY_STATUS_INITIALIZE) return 3;
        if (status == SCE_UTILITY_STATUS_RUNNING) sceUtilityMsgDialogUpdate(1);
        if (status == SCE_UTILITY_STATUS_FINISHED) sceUtilityMsgDialogShutdownStart();
      }
      ps::setWindowPad({});
      return sceUtilityMsgDialogGetStatus() == SCE_UTILITY_STATUS_NONE ? 0 : 2;
    });
    EXPECT_EQ(result, 0) << "held " << button;
    EXPECT_EQ(p.buttonPressed, SCE_UTILITY_MSGDIALOG_BUTTON_YES) << "held " << button;
  }
}

TEST_F(Window, InAWindowThePadPicksASaveFromTheList) {
  // A save's folder is the game name followed by the save name, so GAME and 0001 give GAME0001.
  // Deleting needs no metadata file beside the data.
  write(ms / "PSP/SAVEDATA/GAME0000/DATA.BIN", "zero");
  write(ms / "PSP/SAVEDATA/GAME0001/DATA.BIN", "one");
  platform::hostOptions().headless = false;
  // The empty name ends the list.
  static SceUtilitySavedataSaveName names[3] = {"0000", "0001", ""};
  static SceUtilitySavedataParam p;
  std::memset(&p, 0, sizeof p);
  p.base.size = sizeof p;
  p.mode = SCE_UTILITY_SAVEDATA_LISTDELETE;
  std::strcpy(p.gameName, "GAME");
  std::strcpy(p.fileName, "DATA.BIN");
  p.saveNameList = names;
  int result = platform::kernel::runConsole([] {
    if (sceUtilitySavedataInitStart(&p) != 0) return 1;
    // Down to the second save, then circle (the confirm button of the default setting).
    const uint32_t presses[] = {0, 0, in::kDown, 0, in::kCircle, 0, 0, 0};
    for (uint32_t buttons : presses) {
      ps::setWindowPad({buttons, 128, 128});
      sceDisplayWaitVblankStart();
      switch (sceUtilitySavedataGetStatus()) {
        case 2: sceUtilitySavedataUpdate(1); break;
        case 3: sceUtilitySavedataShutdownStart(); break;
      }
    }
    ps::setWindowPad({});
    return sceUtilitySavedataGetStatus() == SCE_UTILITY_STATUS_NONE ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(p.base.result, 0);
  // The dialog writes the chosen name back into the block, whose saveName started out zeroed.
  EXPECT_STREQ(p.saveName, "0001");
  EXPECT_TRUE(std::filesystem::exists(ms / "PSP/SAVEDATA/GAME0000"));
  EXPECT_FALSE(std::filesystem::exists(ms / "PSP/SAVEDATA/GAME0001"));
}

TEST_F(Window, SettingsAreReadFromTheFileBesideTheMemoryStick) {
  write(base / "settings.ini", "# mine\nnickname = ななし\nconfirm = cross\nkey Z = cross\n");
  EXPECT_EQ(ps::settingsFile(), (base / "settings.ini").string());
  // Appending an empty path adds the separator. The settings file must still be found beside the
  // folder and not inside it.
  platform::hostOptions().ms = (ms / "").string();  // a trailing separator names the same folder
  EXPECT_EQ(ps::settingsFile(), (base / "settings.ini").string());
  ps::setSettings(ps::parseSettings(read(base / "settings.ini")));
  EXPECT_EQ(ps::settings().nickname, "ななし");
  EXPECT_EQ(ps::settings().confirmButton, 1);
  EXPECT_EQ(ps::settings().keys.at("Z"), in::kCross);
  EXPECT_EQ(ps::settings().keys.at("Return"), in::kStart) << "defaults stay";
  // February 30 does not exist and a nickname of 200 characters is too long. Each bad value is
  // dropped by itself: the clock stays unset and the nickname keeps its default.
  ps::Settings bad = ps::parseSettings("clock = 2026-02-30 10:00:00\nnickname = " + std::string(200, 'n') + "\n");
  EXPECT_FALSE(bad.fixedClock.has_value());
  EXPECT_EQ(bad.nickname, "PLAYER");
}

TEST(Md5, DigestsOfTheStandardsTestSuite) {
  // The 80-digit message does not fit in one 64-byte MD5 block, so it also covers carrying the
  // state from one block to the next.
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"}};
  for (const auto& [text, digest] : cases) EXPECT_EQ(ps::md5Hex(ps::md5(text.data(), text.size())), digest) << text;
}

}  // namespace
