#include "platform/system/dialog.h"

#include <mutex>
#include <sstream>

#include "platform/kernel/host_heap.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/screen.h"
#include "platform/system/ctrl.h"
#include "platform/system/overlay.h"

namespace platform::system {
namespace {

constexpr int kDefaultVisibleFrames = 10;

// The dialog running now (one at a time), and a copy of what it shows for the screen's drawing
// (the window's and the screenshots' vertical-blank hooks).
Dialog* running = nullptr;
std::mutex viewLock;
std::optional<DialogView> shown;

std::vector<std::string> split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

Dialog::Dialog(const char* scriptName) : name_(scriptName) {}

int Dialog::initStart(SceUtilityDialogCommon* common, SceSize expectedSize) {
  platform::kernel::checkpoint();
  if (running && running != this) return SCE_UTILITY_ERROR_INVALID_STATUS;
  if (status_ != SCE_UTILITY_STATUS_NONE) return SCE_UTILITY_ERROR_INVALID_STATUS;
  if (!platform::memory::validRange(common, expectedSize)) return SCE_UTILITY_ERROR_INVALID_PARAM_ADDR;
  if (common->size != expectedSize) return SCE_UTILITY_ERROR_INVALID_PARAM_SIZE;
  common_ = common;
  if (int r = begin(); r < 0) return r;
  running = this;
  // From now on the screen carries the dialogs: the window and the screenshots draw the visible one.
  platform::display::setOverlayPainter(drawDialogOverlay);
  status_ = SCE_UTILITY_STATUS_INITIALIZE;
  frames_ = 0;
  delay_ = kDefaultVisibleFrames;
  answer_.reset();
  lastButtons_ = latestPad().buttons;  // a button already held does not answer
  return 0;
}

int Dialog::status() {
  platform::kernel::checkpoint();
  int now = status_;
  // Initialising and shutting down each last until the status has been seen once.
  if (status_ == SCE_UTILITY_STATUS_INITIALIZE) {
    status_ = SCE_UTILITY_STATUS_RUNNING;
    publishView();
  } else if (status_ == SCE_UTILITY_STATUS_SHUTDOWN) {
    status_ = SCE_UTILITY_STATUS_NONE;
    running = nullptr;
  }
  return now;
}

int Dialog::update(int frames) {
  platform::kernel::checkpoint();
  if (status_ == SCE_UTILITY_STATUS_INITIALIZE) status();
  if (status_ != SCE_UTILITY_STATUS_RUNNING) return status_ == SCE_UTILITY_STATUS_NONE ? SCE_UTILITY_ERROR_INVALID_STATUS : 0;
  // The script is asked every frame until it has an answer, so an answer can follow later.
  if (!answer_) {
    if (std::optional<std::string> text = platform::input::script().takeAnswer(name_)) {
      std::vector<std::string> words = split(*text);
      delay_ = kDefaultVisibleFrames;
      if (!words.empty() && words.back().rfind("frames=", 0) == 0) {
        delay_ = std::atoi(words.back().c_str() + 7);
        words.pop_back();
      }
      answer_ = words;
      frames_ = 0;  // the visible frames before an answer count from when it is taken
    }
  }
  frames_ += frames > 0 ? frames : 1;
  bool done = false;
  if (answer_) {
    if (frames_ >= delay_) {
      done = answer(*answer_);
      if (!done) {
        // Like a press of a button that means nothing here: the dialog stays up and waits for the
        // next answer, and the run shows the mistake.
        platform::logf("the input script's answer to the %s dialog does not fit it; it stays visible", name_);
        answer_.reset();
      }
    }
  } else if (selfAnswering()) {
    if (frames_ >= delay_) done = answer({});
  } else if (!platform::hostOptions().headless) {
    uint32_t buttons = latestPad().buttons;
    done = padStep(buttons & ~lastButtons_);
    lastButtons_ = buttons;
  }
  if (done) {
    status_ = SCE_UTILITY_STATUS_FINISHED;
    platform::HostHeapScope host;
    std::lock_guard g(viewLock);
    shown.reset();
  } else {
    publishView();
  }
  return 0;
}

int Dialog::shutdownStart() {
  platform::kernel::checkpoint();
  if (status_ != SCE_UTILITY_STATUS_FINISHED) return SCE_UTILITY_ERROR_INVALID_STATUS;
  status_ = SCE_UTILITY_STATUS_SHUTDOWN;
  return 0;
}

std::optional<DialogView> Dialog::visible() {
  std::lock_guard g(viewLock);
  return shown;
}

void Dialog::publishView() {
  // The screen's copy is the host's: it must outlive whatever the game does with its own heap.
  platform::HostHeapScope host;
  DialogView v = view();
  std::lock_guard g(viewLock);
  shown = std::move(v);
}

uint32_t Dialog::confirmBit() const {
  return common_->buttonSwap == 1 ? platform::input::kCross : platform::input::kCircle;
}

uint32_t Dialog::cancelBit() const {
  return common_->buttonSwap == 1 ? platform::input::kCircle : platform::input::kCross;
}

DialogView visibleDialog() { return Dialog::visible().value_or(DialogView{}); }

}  // namespace platform::system
