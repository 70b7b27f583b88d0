// The system message dialog of the table games (an error code, a text, or a yes/no question) and
// the cached system parameters that every system dialog needs.
#pragma once

#include <cstdint>

#include "platform/system/utility.h"
#include "table/engine/system/console_block.h"

class SystemParam {
 public:
  // Reads the language and the confirm button once per module.
  SystemParam();
  int GetLanguage() const;
  int GetButtonSwap() const;
  // Stores both and sets the system overlay's language mode with them.
  static void SetLanguageMode(int language, int button);
  // Forgets the cached values (the next construction reads them again).
  static void ResetCache();
  // The common part of a system dialog's block: its size, language, confirm button and the
  // priorities of the dialog's helper threads.
  void FillDialogCommon(SceUtilityDialogCommon* base, SceSize size) const;
};

class MsgDialog : public SystemParam {
 public:
  enum Type { kError = 0, kText = 1, kYesNo = 2 };
  static constexpr const char* kMissingText = "パラメーターが不正です。";

  MsgDialog();
  virtual ~MsgDialog() = default;

  // Starts the dialog: an error code other than 0 shows the code whatever the type; otherwise the
  // text (a missing one replaced) as a notice or, type 2, a yes/no question (No first with
  // defaultNo 1). The platform's result.
  int Start(unsigned errorCode, const char* text, int type, int defaultNo);
  int ShowError(unsigned code) { return Start(code, nullptr, kError, 0); }
  int ShowText(const char* text, int type, int defaultNo) { return Start(0, text, type, defaultNo); }
  // One frame of the running dialog: the platform's result, or 0.
  int Update(int frames);
  int GetStatus() const;
  // The button that closed the dialog (1 yes or OK).
  int GetButton() const { return params_->buttonPressed; }
  const SceUtilityMsgDialogParam& GetParams() const { return *params_; }

  // The platform error codes worth showing as codes.
  static bool IsPlatformError(unsigned code);

 private:
  ConsoleBlock<SceUtilityMsgDialogParam> params_;
};
