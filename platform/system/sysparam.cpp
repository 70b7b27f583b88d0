// System parameters from the host settings, and the language mode of the system overlay.
#include <cstring>

#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "platform/system/settings.h"
#include "platform/system/utility.h"

namespace {

using platform::system::settings;

int imposeLanguage = -1;  // -1: not set, the system settings hold
// Set together with imposeLanguage, and -1 until then in the same way.
int imposeButton = -1;

// A UTF-8 text cut to at most n bytes without splitting a character.
size_t utf8Fit(const std::string& s, size_t n) {
  // s[n] is the first byte left out. While it is a continuation byte the cut lies inside a
  // character and moves back: three-byte characters cut at 5 go through 4 to 3, where a new
  // character starts.
  if (s.size() <= n) return s.size();
  while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

// The pointer is checked before the id, so a bad pointer is reported even with an unknown id. An
// unknown id leaves *value as it was.
int sceUtilityGetSystemParamInt(int id, int* value) {
  platform::kernel::checkpoint();
  if (!platform::memory::validRange(value, sizeof *value)) return SCE_UTILITY_ERROR_INVALID_PARAM_ADDR;
  switch (id) {
    case SCE_SYSTEMPARAM_ID_INT_ADHOC_CHANNEL: *value = 0; return 0;  // automatic
    case SCE_SYSTEMPARAM_ID_INT_WLAN_POWERSAVE: *value = 0; return 0;
    case SCE_SYSTEMPARAM_ID_INT_DATE_FORMAT: *value = settings().dateFormat; return 0;
    case SCE_SYSTEMPARAM_ID_INT_TIME_FORMAT: *value = settings().timeFormat; return 0;
    case SCE_SYSTEMPARAM_ID_INT_TIMEZONE: *value = 0; return 0;  // the clock gives local time itself
    case SCE_SYSTEMPARAM_ID_INT_DAYLIGHTSAVINGS: *value = 0; return 0;
    case SCE_SYSTEMPARAM_ID_INT_LANGUAGE: *value = settings().language; return 0;
    case SCE_SYSTEMPARAM_ID_INT_BUTTON_PREFERENCE: *value = settings().confirmButton; return 0;
    default: return SCE_UTILITY_ERROR_INVALID_SYSTEM_PARAM_ID;
  }
}

int sceUtilityGetSystemParamString(int id, char* buffer, int size) {
  platform::kernel::checkpoint();
  if (id != SCE_SYSTEMPARAM_ID_STRING_NICKNAME) return SCE_UTILITY_ERROR_INVALID_SYSTEM_PARAM_ID;
  // The sign is tested first, since a negative size would turn into a huge size_t.
  if (size <= 0 || !platform::memory::validRange(buffer, size_t(size))) return SCE_UTILITY_ERROR_INVALID_PARAM_ADDR;
  const std::string& name = settings().nickname;
  // One byte is kept for the terminator, so a size of 1 gives an empty string.
  size_t n = utf8Fit(name, size_t(size) - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return 0;
}

// Both values are checked before either is stored, so a refused call changes nothing. 11 is the
// last index of the settings' language list.
int sceImposeSetLanguageMode(int language, int buttonPreference) {
  platform::kernel::checkpoint();
  if (language < 0 || language > 11 || buttonPreference < 0 || buttonPreference > 1) return sce::kErrorInvalidValue;
  imposeLanguage = language;
  imposeButton = buttonPreference;
  return 0;
}

// Until a mode has been set, the answers follow the current settings, even when those are
// replaced.
int sceImposeGetLanguageMode(int* language, int* buttonPreference) {
  platform::kernel::checkpoint();
  if (!platform::memory::validRange(language, sizeof *language) ||
      !platform::memory::validRange(buttonPreference, sizeof *buttonPreference))
    return sce::kErrorInvalidPointer;
  *language = imposeLanguage >= 0 ? imposeLanguage : settings().language;
  *buttonPreference = imposeButton >= 0 ? imposeButton : settings().confirmButton;
  return 0;
}
