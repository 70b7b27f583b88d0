// The input script parser on any text: it accepts the script or names the bad line, and an
// accepted script answers every query (pad, events, media state, dialog answers) without fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kernel/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::input::InputScript;
  InputScript script;
  std::string error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!script.parse(text, &error)) {
    if (error.rfind("input script line ", 0) != 0) std::abort();
    return 0;
  }
  // Frames the script may name: the first ones, the largest a frame number can be, and beyond.
  for (long frame : {0L, 1L, 2L, 60L, 999999999L, 1000000000L}) {
    script.padAt(frame);
    script.eventsAt(frame);
    script.stateAt(frame);
  }
  for (const char* dialog : {"savedata", "savedata-auto", "message", "netconf", "osk"})
    while (script.takeAnswer(dialog)) {
    }
  return 0;
}
