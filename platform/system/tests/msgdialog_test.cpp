// The message dialog and the other result-only dialogs: statuses, scripted answers after the
// visible frames, default buttons, and refused blocks.
#include <cstring>

#include "platform/system/tests/fixture.h"
#include "platform/system/utility.h"

namespace {

using Dialogs = systemtest::SystemFixture;

// Clearing the whole block keeps every field not set here at zero. The text must fit the message
// field with its terminator, as strcpy does not check.
SceUtilityMsgDialogParam textDialog(const char* text, int options) {
  SceUtilityMsgDialogParam p;
  std::memset(&p, 0, sizeof p);
  p.base.size = sizeof p;
  p.mode = SCE_UTILITY_MSGDIALOG_MODE_TEXT;
  std::strcpy(p.message, text);
  p.options = options;
  return p;
}

// Each Update passes one frame, so the returned count is the number of frames the dialog was
// visible.
int driveMessage() {
  return systemtest::driveDialog(sceUtilityMsgDialogGetStatus, sceUtilityMsgDialogUpdate,
                                 sceUtilityMsgDialogShutdownStart);
}

// Follows one dialog through all its states by hand, then runs the same block again with the next
// scripted answer.
TEST_F(Dialogs, YesNoDialogAnswersAsScriptedAfterTheVisibleFrames) {
  script("answer message no frames=30\nanswer message yes\n");
  SceUtilityMsgDialogParam p =
      textDialog("続けますか？", SCE_UTILITY_MSGDIALOG_OPTION_YESNO | SCE_UTILITY_MSGDIALOG_OPTION_DEFAULT_NO);
  ASSERT_EQ(sceUtilityMsgDialogInitStart(&p), 0);
  // Reading the status moves the dialog on: the first read reports the start, the second finds it
  // running, with no other call between them.
  EXPECT_EQ(sceUtilityMsgDialogGetStatus(), SCE_UTILITY_STATUS_INITIALIZE);
  EXPECT_EQ(sceUtilityMsgDialogGetStatus(), SCE_UTILITY_STATUS_RUNNING);
  platform::system::DialogView view = platform::system::visibleDialog();
  EXPECT_EQ(view.lines, std::vector<std::string>{"続けますか？"});
  EXPECT_EQ(view.buttons.size(), 2u);
  // The index counts from 0, with Yes first.
  EXPECT_EQ(view.selected, 1) << "No is the default button";
  // 14 updates of two frames make 28, short of the 30 the script asks for.
  for (int frame = 1; frame < 15; ++frame) {
    sceUtilityMsgDialogUpdate(2);  // two frames each, as the engine passes its frame interval
    ASSERT_EQ(sceUtilityMsgDialogGetStatus(), SCE_UTILITY_STATUS_RUNNING) << frame;
  }
  // The block shows no button while the dialog is still up.
  EXPECT_EQ(p.buttonPressed, SCE_UTILITY_MSGDIALOG_BUTTON_NONE);
  sceUtilityMsgDialogUpdate(2);  // the 30th frame
  EXPECT_EQ(sceUtilityMsgDialogGetStatus(), SCE_UTILITY_STATUS_FINISHED);
  // An update after the end is accepted and does nothing that the later checks would notice.
  EXPECT_EQ(sceUtilityMsgDialogUpdate(2), 0);
  EXPECT_EQ(sceUtilityMsgDialogShutdownStart(), 0);
  // The shutdown state is seen by one read only; the next reports none, and then another dialog
  // can start.
  EXPECT_EQ(sceUtilityMsgDialogGetStatus(), SCE_UTILITY_STATUS_SHUTDOWN);
  EXPECT_EQ(sceUtilityMsgDialogGetStatus(), SCE_UTILITY_STATUS_NONE);
  EXPECT_EQ(p.buttonPressed, SCE_UTILITY_MSGDIALOG_BUTTON_NO);
  EXPECT_EQ(p.base.result, 0);
  EXPECT_TRUE(platform::system::visibleDialog().title.empty());

  // The same block can start again; the next answer is yes after the default 10 frames.
  ASSERT_EQ(sceUtilityMsgDialogInitStart(&p), 0);
  // The second answer names no frame count, so ten updates of one frame are enough.
  EXPECT_EQ(driveMessage(), 10);
  EXPECT_EQ(p.buttonPressed, SCE_UTILITY_MSGDIALOG_BUTTON_YES);
}

TEST_F(Dialogs, AnswersThatDoNotFitKeepTheDialogUp) {
  // "yes" is no button of an OK dialog; "ok" none of a yes/no dialog.
  script("answer message yes\nanswer message ok\n");
  SceUtilityMsgDialogParam ok = textDialog("お知らせ", SCE_UTILITY_MSGDIALOG_OPTION_TEXT);
  ASSERT_EQ(sceUtilityMsgDialogInitStart(&ok), 0);
  // Each answer waits its own 10 frames: "yes" comes due and is dropped, then "ok" ends the dialog
  // after 10 more.
  EXPECT_EQ(driveMessage(), 20) << "the unfit answer is passed over, the next one taken";
  EXPECT_EQ(ok.buttonPressed, SCE_UTILITY_MSGDIALOG_BUTTON_YES);

  SceUtilityMsgDialogParam yesNo = textDialog("はい？", SCE_UTILITY_MSGDIALOG_OPTION_YESNO);
  ASSERT_EQ(sceUtilityMsgDialogInitStart(&yesNo), 0);
  // Both answers are used up by now, so driveDialog runs into its limit of 2000 rounds and gives
  // -1. The dialog stays up, and the next drive continues it.
  EXPECT_EQ(driveMessage(), -1) << "without an answer the dialog stays visible";
  // Scripted while the dialog is waiting, and still taken.
  script("answer message back\n");
  EXPECT_GE(driveMessage(), 0);
  EXPECT_EQ(yesNo.buttonPressed, SCE_UTILITY_MSGDIALOG_BUTTON_BACK);
}

TEST_F(Dialogs, ErrorCodeDialogAndRefusedBlocks) {
  script("answer message ok\n");
  SceUtilityMsgDialogParam error;
  std::memset(&error, 0, sizeof error);
  error.base.size = sizeof error;
  error.mode = SCE_UTILITY_MSGDIALOG_MODE_ERROR;
  // The code appears in parentheses as the last line of the dialog, in hexadecimal without a
  // prefix.
  error.errorValue = 0x80110383;
  ASSERT_EQ(sceUtilityMsgDialogInitStart(&error), 0);
  // One read takes the dialog from its start to running, where its view can be examined.
  sceUtilityMsgDialogGetStatus();
  EXPECT_EQ(platform::system::visibleDialog().lines.back(), "(80110383)");
  EXPECT_EQ(driveMessage(), 10);
  EXPECT_EQ(error.buttonPressed, SCE_UTILITY_MSGDIALOG_BUTTON_YES);

  SceUtilityMsgDialogParam bad = textDialog("x", 0);
  // A size that is not the structure's own is refused with an error of its own.
  bad.base.size = 576;
  EXPECT_EQ(sceUtilityMsgDialogInitStart(&bad), SCE_UTILITY_ERROR_INVALID_PARAM_SIZE);
  bad = textDialog("x", 0);
  // Filling the field to its last byte leaves no terminator, and such a text is refused.
  std::memset(bad.message, 'm', sizeof bad.message);
  EXPECT_EQ(sceUtilityMsgDialogInitStart(&bad), SCE_UTILITY_MSGDIALOG_ERROR_BADOPTION);
  bad = textDialog("x", 0);
  bad.mode = 2;
  EXPECT_EQ(sceUtilityMsgDialogInitStart(&bad), SCE_UTILITY_MSGDIALOG_ERROR_BADOPTION);
  // None of the refused blocks may leave a dialog behind, so there is nothing to update or shut
  // down.
  EXPECT_EQ(sceUtilityMsgDialogUpdate(1), SCE_UTILITY_ERROR_INVALID_STATUS) << "nothing runs";
  EXPECT_EQ(sceUtilityMsgDialogShutdownStart(), SCE_UTILITY_ERROR_INVALID_STATUS);
}

TEST_F(Dialogs, OnlyOneDialogRunsAtATime) {
  SceUtilityMsgDialogParam text = textDialog("x", 0);
  ASSERT_EQ(sceUtilityMsgDialogInitStart(&text), 0);
  SceUtilityNetconfParam net;
  std::memset(&net, 0, sizeof net);
  // The block is given its proper size, so the refusal below is due to the running dialog.
  net.base.size = sizeof net;
  EXPECT_EQ(sceUtilityNetconfInitStart(&net), SCE_UTILITY_ERROR_INVALID_STATUS);
  // The message dialog started again with another block while it is up: refused, and neither the
  // question on the screen nor its block changes.
  SceUtilityMsgDialogParam second = textDialog("y", SCE_UTILITY_MSGDIALOG_OPTION_YESNO);
  // A marker value: a refused start must not write to the block it was given.
  second.buttonPressed = 77;
  EXPECT_EQ(sceUtilityMsgDialogInitStart(&second), SCE_UTILITY_ERROR_INVALID_STATUS);
  EXPECT_EQ(second.buttonPressed, 77);
  // Brings the first dialog to running; its text and single button must still be the ones shown.
  sceUtilityMsgDialogGetStatus();
  EXPECT_EQ(platform::system::visibleDialog().lines, std::vector<std::string>{"x"});
  EXPECT_EQ(platform::system::visibleDialog().buttons, std::vector<std::string>{"OK"});
  script("answer message ok\nanswer netconf 0x80410A05\nanswer gamesharing cancel\n");
  EXPECT_GE(driveMessage(), 0);
  EXPECT_EQ(text.buttonPressed, SCE_UTILITY_MSGDIALOG_BUTTON_YES) << "the first dialog's answer is kept";
  ASSERT_EQ(sceUtilityNetconfInitStart(&net), 0);
  EXPECT_GE(systemtest::driveDialog(sceUtilityNetconfGetStatus, sceUtilityNetconfUpdate,
                                    sceUtilityNetconfShutdownStart),
            0);
  // The scripted number arrives as the result. It has the top bit set, so it is compared as
  // unsigned.
  EXPECT_EQ(unsigned(net.base.result), 0x80410A05u);
  SceUtilityGameSharingParam share;
  std::memset(&share, 0, sizeof share);
  share.base.size = sizeof share;
  ASSERT_EQ(sceUtilityGameSharingInitStart(&share), 0);
  EXPECT_GE(systemtest::driveDialog(sceUtilityGameSharingGetStatus, sceUtilityGameSharingUpdate,
                                    sceUtilityGameSharingShutdownStart),
            0);
  EXPECT_EQ(share.base.result, SCE_UTILITY_RESULT_CANCEL);
}

TEST_F(Dialogs, KeyboardPutsTheScriptedTextIntoTheEntry) {
  static uint16_t out[8];
  static SceUtilityOskData data;
  std::memset(&data, 0, sizeof data);
  // The fill value makes visible how far the keyboard writes.
  std::memset(out, 0xFF, sizeof out);
  data.outText = out;
  // Counted in 16-bit units with the terminator included, so 4 are left for text.
  data.outTextLength = 5;
  SceUtilityOskParam p;
  std::memset(&p, 0, sizeof p);
  p.base.size = sizeof p;
  p.dataCount = 1;
  p.data = &data;
  script("answer osk ok あab cd\n");
  ASSERT_EQ(sceUtilityOskInitStart(&p), 0);
  EXPECT_GE(systemtest::driveDialog(sceUtilityOskGetStatus, sceUtilityOskUpdate, sceUtilityOskShutdownStart), 0);
  // The blank inside the scripted text belongs to the answer and counts as a character, so "cd" is
  // what falls away.
  const uint16_t expected[5] = {0x3042, 'a', 'b', ' ', 0};  // cut to 4 characters and the terminator
  EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0);
  EXPECT_EQ(data.result, 2);
  EXPECT_EQ(out[5], 0xFFFF) << "nothing beyond the entry's length";
}

// Goes the whole way from a settings text through parseSettings and setSettings to the console's
// calls, then repeats it with the defaults.
TEST_F(Dialogs, SystemParametersComeFromTheSettings) {
  std::string errors;
  platform::system::setSettings(platform::system::parseSettings(
      "nickname = たろう\nlanguage = english\nconfirm = cross\ndate-format = ddmmyyyy\ntime-format = 12\n"
      "language = klingon\nbogus\n",
      &errors));
  EXPECT_NE(errors.find("line 6"), std::string::npos);
  EXPECT_NE(errors.find("line 7"), std::string::npos);
  int value = -1;
  // The expected numbers are positions in the settings' lists: english is 1, cross 1 and ddmmyyyy
  // 2; the 12-hour clock is stored as 1.
  const std::pair<int, int> ints[] = {{SCE_SYSTEMPARAM_ID_INT_LANGUAGE, 1},
                                      {SCE_SYSTEMPARAM_ID_INT_BUTTON_PREFERENCE, 1},
                                      {SCE_SYSTEMPARAM_ID_INT_DATE_FORMAT, 2},
                                      {SCE_SYSTEMPARAM_ID_INT_TIME_FORMAT, 1}};
  for (auto [id, expected] : ints) {
    EXPECT_EQ(sceUtilityGetSystemParamInt(id, &value), 0);
    EXPECT_EQ(value, expected) << id;
  }
  EXPECT_EQ(sceUtilityGetSystemParamInt(99, &value), SCE_UTILITY_ERROR_INVALID_SYSTEM_PARAM_ID);
  // Holds the longest nickname the settings accept, 127 bytes, and the terminator.
  char name[128];
  EXPECT_EQ(sceUtilityGetSystemParamString(SCE_SYSTEMPARAM_ID_STRING_NICKNAME, name, sizeof name), 0);
  EXPECT_STREQ(name, "たろう");
  // A short buffer never splits a character (each is three bytes here).
  EXPECT_EQ(sceUtilityGetSystemParamString(SCE_SYSTEMPARAM_ID_STRING_NICKNAME, name, 6), 0);
  // Size 6 leaves 5 bytes for text, which would end inside the second character, so the cut moves
  // back to 3.
  EXPECT_STREQ(name, "た");

  platform::system::setSettings(platform::system::defaultSettings());
  EXPECT_EQ(sceUtilityGetSystemParamString(SCE_SYSTEMPARAM_ID_STRING_NICKNAME, name, sizeof name), 0);
  EXPECT_STREQ(name, "PLAYER");
  sceUtilityGetSystemParamInt(SCE_SYSTEMPARAM_ID_INT_LANGUAGE, &value);
  EXPECT_EQ(value, 0) << "Japanese";
  sceUtilityGetSystemParamInt(SCE_SYSTEMPARAM_ID_INT_BUTTON_PREFERENCE, &value);
  EXPECT_EQ(value, 0) << "circle confirms";

  int language, button;
  // The mode set here stays for the rest of the process; 0 and 0 equal the default settings, so
  // later reads under the defaults give the same answers.
  EXPECT_EQ(sceImposeSetLanguageMode(0, 0), 0);
  EXPECT_EQ(sceImposeGetLanguageMode(&language, &button), 0);
  EXPECT_EQ(language, 0);
  // Twelve languages are numbered from 0, so 12 is the first one out of range.
  EXPECT_EQ(sceImposeSetLanguageMode(12, 0), sce::kErrorInvalidValue);
}

}  // namespace
