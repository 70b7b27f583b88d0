// The message dialog: an error code in the system's words, or a text with OK or Yes and No.
#include <cstdio>
#include <cstring>

#include "platform/kernel/input_script.h"
#include "platform/system/dialog.h"

namespace platform::system {
namespace {

namespace in = platform::input;

// begin() checks the caller's block and fixes which buttons exist, answer() or padStep() then
// picks one, and finish() writes the outcome back into that block. view() reads the block anew on
// each call.
class MessageDialog : public Dialog {
 public:
  MessageDialog() : Dialog("message") {}

  // The cast needs `base` to be the block's first member.
  SceUtilityMsgDialogParam* params() const { return reinterpret_cast<SceUtilityMsgDialogParam*>(common_); }

 protected:
  int begin() override {
    SceUtilityMsgDialogParam* p = params();
    if (p->mode != SCE_UTILITY_MSGDIALOG_MODE_ERROR && p->mode != SCE_UTILITY_MSGDIALOG_MODE_TEXT)
      return SCE_UTILITY_MSGDIALOG_ERROR_BADOPTION;
    // Only text mode shows the message, so an unterminated one is refused in that mode alone.
    if (p->mode == SCE_UTILITY_MSGDIALOG_MODE_TEXT && !std::memchr(p->message, 0, sizeof p->message))
      return SCE_UTILITY_MSGDIALOG_ERROR_BADOPTION;
    yesNo_ = p->mode == SCE_UTILITY_MSGDIALOG_MODE_TEXT && (p->options & SCE_UTILITY_MSGDIALOG_OPTION_YESNO);
    // The default-no option counts only beside the yes/no one; alone it leaves OK selected.
    selected_ = yesNo_ && (p->options & SCE_UTILITY_MSGDIALOG_OPTION_DEFAULT_NO) ? 1 : 0;
    p->buttonPressed = SCE_UTILITY_MSGDIALOG_BUTTON_NONE;
    return 0;
  }

  // A word that does not fit the buttons on show, such as "ok" to a yes/no question, returns false
  // and writes nothing.
  bool answer(const std::vector<std::string>& words) override {
    if (words.size() != 1) return false;
    const std::string& w = words[0];
    if (w == "back") return finish(SCE_UTILITY_MSGDIALOG_BUTTON_BACK);
    if (yesNo_ && w == "yes") return finish(SCE_UTILITY_MSGDIALOG_BUTTON_YES);
    if (yesNo_ && w == "no") return finish(SCE_UTILITY_MSGDIALOG_BUTTON_NO);
    if (!yesNo_ && w == "ok") return finish(SCE_UTILITY_MSGDIALOG_BUTTON_YES);
    return false;
  }

  bool padStep(uint32_t pressed) override {
    // The selection moves before confirm is tested, so right and confirm in one step answer with
    // the new choice; left and right together flip it once.
    if (yesNo_ && (pressed & (in::kLeft | in::kRight))) selected_ ^= 1;
    if (pressed & confirmBit())
      return finish(!yesNo_ || selected_ == 0 ? SCE_UTILITY_MSGDIALOG_BUTTON_YES : SCE_UTILITY_MSGDIALOG_BUTTON_NO);
    if (pressed & cancelBit()) return finish(SCE_UTILITY_MSGDIALOG_BUTTON_BACK);
    return false;
  }

  DialogView view() const override {
    const SceUtilityMsgDialogParam* p = params();
    DialogView v;
    v.title = p->mode == SCE_UTILITY_MSGDIALOG_MODE_ERROR ? "エラー" : "メッセージ";
    if (p->mode == SCE_UTILITY_MSGDIALOG_MODE_ERROR) {
      char code[32];
      std::snprintf(code, sizeof code, "(%08X)", p->errorValue);
      v.lines = {"エラーが発生しました。", code};
    } else {
      std::string text(p->message, strnlen(p->message, sizeof p->message));
      // Empty lines are kept: "a\n\nb" gives "a", "" and "b". With no newline left, `nl - start`
      // exceeds the rest and substr stops at the end.
      for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        v.lines.push_back(text.substr(start, nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
      }
    }
    v.buttons = yesNo_ ? std::vector<std::string>{"はい", "いいえ"} : std::vector<std::string>{"OK"};
    v.selected = selected_;
    return v;
  }

 private:
  // Back also reports result OK; only buttonPressed tells it from yes or no.
  bool finish(int button) {
    params()->base.result = SCE_UTILITY_RESULT_OK;
    params()->buttonPressed = button;
    return true;
  }

  bool yesNo_ = false;
  int selected_ = 0;  // 0 yes (or OK), 1 no
};

MessageDialog& dialog() {
  static MessageDialog* d = new MessageDialog;
  return *d;
}

}  // namespace
}  // namespace platform::system

using platform::system::dialog;

int sceUtilityMsgDialogInitStart(SceUtilityMsgDialogParam* params) {
  return dialog().initStart(params ? &params->base : nullptr, sizeof(SceUtilityMsgDialogParam));
}
int sceUtilityMsgDialogGetStatus() { return dialog().status(); }
int sceUtilityMsgDialogUpdate(int frames) { return dialog().update(frames); }
int sceUtilityMsgDialogShutdownStart() { return dialog().shutdownStart(); }
