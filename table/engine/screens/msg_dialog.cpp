// The message dialog and the system parameters.
#include "table/engine/screens/msg_dialog.h"

#include <cstring>

namespace {

// Wraps the system message dialog and holds the language and button setting in one cache shared by
// every SystemParam object. Constructing a MsgDialog fills the cache if needed, Start copies its
// values into the parameter block and opens the dialog, and Update then has to be called each
// frame to drive it through to shutdown.
struct Cache {
  int language = 0;
  int buttonSwap = 0;
  bool read = false;
};
Cache gCache;

constexpr int kSystemParamLanguage = 8;
constexpr int kSystemParamButton = 9;

}  // namespace

SystemParam::SystemParam() {
  if (gCache.read) return;
  sceUtilityGetSystemParamInt(kSystemParamLanguage, &gCache.language);
  sceUtilityGetSystemParamInt(kSystemParamButton, &gCache.buttonSwap);
  gCache.read = true;
}

int SystemParam::GetLanguage() const { return gCache.language; }
int SystemParam::GetButtonSwap() const { return gCache.buttonSwap; }

void SystemParam::SetLanguageMode(int language, int button) {
  gCache.language = language;
  gCache.buttonSwap = button;
  sceImposeSetLanguageMode(language, button);
}

void SystemParam::ResetCache() { gCache = Cache{}; }

// The size is that of the whole dialog block, not of this common part; MsgDialog passes sizeof
// *params_.
void SystemParam::FillDialogCommon(SceUtilityDialogCommon* base, SceSize size) const {
  base->size = size;
  base->language = GetLanguage();
  base->buttonSwap = GetButtonSwap();
  // Thread priorities of the dialogs' helpers.
  base->graphicsThread = 17;
  base->accessThread = 19;
  base->fontThread = 18;
  base->soundThread = 16;
}

MsgDialog::MsgDialog() = default;

int MsgDialog::Start(unsigned errorCode, const char* text, int type, int defaultNo) {
  // Clearing the block removes what an earlier dialog left, including the pressed button.
  std::memset(params_.get(), 0, sizeof *params_);
  FillDialogCommon(&params_->base, sizeof *params_);
  if (errorCode != 0 || type == kError) {
    params_->mode = SCE_UTILITY_MSGDIALOG_MODE_ERROR;
    params_->errorValue = errorCode;
    params_->options = 0;
  } else {
    params_->mode = SCE_UTILITY_MSGDIALOG_MODE_TEXT;
    const char* message = text ? text : kMissingText;
    // At most size - 1 bytes are copied into the cleared block, so a longer message is cut and
    // still ends in a zero byte.
    std::strncpy(params_->message, message, sizeof params_->message - 1);
    // A yes/no question uses 0x11, or 0x111 to put No first; a plain notice uses 1.
    params_->options = type == kYesNo ? (defaultNo == 1 ? 0x111 : 0x11) : 1;
  }
  return sceUtilityMsgDialogInitStart(params_.get());
}

int MsgDialog::Update(int frames) {
  // The status decides the call: a running dialog is updated, a finished one is told to shut down,
  // and other states need nothing and return 0.
  switch (sceUtilityMsgDialogGetStatus()) {
    case SCE_UTILITY_STATUS_RUNNING: return sceUtilityMsgDialogUpdate(frames);
    case SCE_UTILITY_STATUS_FINISHED: return sceUtilityMsgDialogShutdownStart();
    default: return 0;
  }
}

int MsgDialog::GetStatus() const { return sceUtilityMsgDialogGetStatus(); }

bool MsgDialog::IsPlatformError(unsigned code) {
  static const struct {
    unsigned first, last;  // inclusive
  } kRanges[] = {{0x80110301, 0x8011031F}, {0x80110321, 0x8011032B}, {0x8011032D, 0x8011033F},
                 {0x80110341, 0x8011035F}, {0x80110381, 0x8011039F}, {0x80020000, 0x8002FFFF},
                 {0x80410000, 0x80410105}, {0x80410108, 0x804101FF}, {0x80410280, 0x804102FF},
                 {0x80410300, 0x80410300}, {0x80410304, 0x80410304}, {0x80410309, 0x804103FF},
                 {0x80410500, 0x80410502}, {0x80410504, 0x804105FF}, {0x80410A00, 0x80410A04},
                 {0x80410A06, 0x80410BFF}, {0x80410D00, 0x80410DFF}};
  // Both ends of a range count: 0x80110321 matches the second range, while 0x80110320 lies between
  // the first two and gives false.
  for (const auto& r : kRanges)
    if (code >= r.first && code <= r.last) return true;
  return false;
}
