// Host options of one console process: where its devices live and how it runs. Parsed once by the
// process start from the command line, and passed on across a hand-over to the next module together
// with where the console's timeline stands, so that one console run spans every module it goes
// through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

struct ScreenshotRequest {
  long frame = 0;      // vertical blank at which the displayed frame is written
  std::string file;    // PNG file
};

// Where the console's timeline stood when the previous module handed over (all zero for a console
// just switched on). The process start goes on from there: the clock and the vertical-blank count
// continue, frames of --frames, --screenshot and the input script are the console's, and script
// answers already used stay used.
struct ConsoleTimeline {
  int64_t timeUs = 0;   // system time, microseconds
  int64_t vblanks = 0;  // vertical blanks done
  std::map<std::string, size_t> answersTaken;  // input-script answers used, per dialog name
};

struct HostOptions {
  std::string disc;            // disc0:/umd0: (read-only)
  std::string ms;              // ms0:/fatms0:
  std::string host;            // host0:
  bool headless = false;       // no window; virtual time
  long frames = -1;            // end a headless run cleanly at this console vertical blank
  std::string input;           // input script
  std::vector<ScreenshotRequest> screenshots;  // only those the console has not passed yet
  std::string audioOut;        // WAV file of everything played
  std::string log;             // also write log lines to this file
  int console = 1;             // console number: loopback address 127.0.0.N
  std::vector<std::string> raw;  // the user's options (no --argument, no timeline), passed on at a hand-over
  std::vector<std::string> arguments;  // the launch argument words (--argument WORD, repeatable)
  bool headlessForced = false;         // headless because there is no display
  ConsoleTimeline timeline;            // given by the module that handed over (never typed)
};

// Parses the command line (without the program name) into options: --disc DIR, --ms DIR,
// --host DIR, --headless, --frames N, --input FILE, --screenshot FRAME:FILE (repeatable),
// --audio-out FILE, --log FILE, --console N, --argument WORD (repeatable), and the timeline a
// hand-over passes on: --console-time US, --console-vblanks N, --answers-taken DIALOG=N (repeatable).
// Screenshots at a frame the timeline has passed are dropped. Headless is forced when neither
// DISPLAY nor WAYLAND_DISPLAY is set. False with a message on an unknown or bad option.
bool parseHostOptions(const std::vector<std::string>& args, HostOptions* options, std::string* error);

// The options to start the next module with at a hand-over: the user's own (without the launch
// argument) and the timeline where the console stands now.
std::vector<std::string> handOverOptions(const HostOptions& options, const ConsoleTimeline& now);

// The options of this process (defaults until the process start has parsed them).
HostOptions& hostOptions();

}  // namespace platform
