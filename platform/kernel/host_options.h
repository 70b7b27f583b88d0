// Host options of one console process: where its devices live and how it runs. Parsed once by the
// process start from the command line, and passed on unchanged across a hand-over to the next module.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ScreenshotRequest {
  long frame = 0;      // vertical blank at which the displayed frame is written
  std::string file;    // PNG file
};

struct HostOptions {
  std::string disc;            // disc0:/umd0: (read-only)
  std::string ms;              // ms0:/fatms0:
  std::string host;            // host0:
  bool headless = false;       // no window; virtual time
  long frames = -1;            // end a headless run cleanly after this many vertical blanks
  std::string input;           // input script
  std::vector<ScreenshotRequest> screenshots;
  std::string audioOut;        // WAV file of everything played
  std::string log;             // also write log lines to this file
  int console = 1;             // console number: loopback address 127.0.0.N
  std::string clockGroup;      // COUNT:FILE of the consoles that share one virtual clock (empty: none)
  std::vector<std::string> raw;  // the options as given (without --argument), to pass on at a hand-over
  std::vector<std::string> arguments;  // the launch argument words (--argument WORD, repeatable)
  bool headlessForced = false;         // headless because there is no display
};

// Parses the command line (without the program name) into options: --disc DIR, --ms DIR,
// --host DIR, --headless, --frames N, --input FILE, --screenshot FRAME:FILE (repeatable),
// --audio-out FILE, --log FILE, --console N, --clock-group COUNT:FILE, --argument WORD (repeatable). Headless is forced when
// neither DISPLAY nor WAYLAND_DISPLAY is set. False with a message on an unknown or bad option.
bool parseHostOptions(const std::vector<std::string>& args, HostOptions* options, std::string* error);

// The options of this process (defaults until the process start has parsed them).
HostOptions& hostOptions();

}  // namespace platform
