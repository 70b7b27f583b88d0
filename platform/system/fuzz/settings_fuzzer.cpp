// The settings file parser on any text: bad lines are skipped with a message, and every value it
// keeps lies in its documented range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/system/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::system;
  std::string errors;
  const Settings s = parseSettings(std::string(reinterpret_cast<const char*>(data), size), &errors);
  if (s.nickname.size() > 127 || s.language < 0 || s.language > 11 || s.confirmButton < 0 ||
      s.confirmButton > 1 || s.dateFormat < 0 || s.dateFormat > 2 || s.timeFormat < 0 || s.timeFormat > 1)
    std::abort();
  if (s.fixedClock && *s.fixedClock < 0) std::abort();  // the clock starts in 1970 or later
  for (const auto* map : {&s.keys, &s.controllerButtons})
    for (const auto& [name, bits] : *map)
      if (name.empty() || bits == 0) std::abort();
  return 0;
}
