// The state machine shared by the utility dialogs: status values, the one-dialog-at-a-time rule,
// the visible frames, and where the answer comes from (the input script, or the pad in a window).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/system/utility.h"

namespace platform::system {

class Dialog {
 public:
  // scriptName: the dialog's name in the input script's answers.
  explicit Dialog(const char* scriptName);
  virtual ~Dialog() = default;

  // Checks the block (address, size word) and starts the dialog. 0 or an error code.
  int initStart(SceUtilityDialogCommon* common, SceSize expectedSize);
  int status();
  int update(int frames);
  int shutdownStart();

  // The view of the dialog that is visible now, if any.
  static std::optional<DialogView> visible();

 protected:
  // Checks the rest of the block and takes what the dialog needs from it; 0 or an error code.
  virtual int begin() = 0;
  // The scripted answer's words (without "frames=N"); true when the dialog has its result, false
  // when the answer does not fit this dialog (it stays visible). Called with no words for a
  // self-answering dialog that the script does not answer.
  virtual bool answer(const std::vector<std::string>& words) = 0;
  // One frame of pad input in a window (buttons newly pressed); true when the dialog has its result.
  virtual bool padStep(uint32_t pressed) = 0;
  virtual DialogView view() const = 0;
  // True for a dialog that goes on by itself when the script has no answer for it (the automatic
  // save-data modes).
  virtual bool selfAnswering() const { return false; }
  // The confirm and cancel buttons for the block's button setting.
  uint32_t confirmBit() const;
  uint32_t cancelBit() const;

  SceUtilityDialogCommon* common_ = nullptr;

 private:
  void publishView();

  const char* name_;
  int status_ = SCE_UTILITY_STATUS_NONE;
  int frames_ = 0;
  int delay_ = 0;
  std::optional<std::vector<std::string>> answer_;
  uint32_t lastButtons_ = 0;
};

}  // namespace platform::system
