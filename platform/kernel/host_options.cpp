/*
 * Turns a command line into a HostOptions and, at a hand-over, turns the options and the current
 * timeline back into arguments that this same parser reads. Parsing fills a local copy that starts
 * from folders found through the executable's path, and the caller's struct is written only once
 * the whole line is accepted. Apart from --argument and the timeline, each accepted option is also
 * kept word for word in raw, from which handOverOptions builds, so an option missing there is not
 * passed on.
 */
#include "platform/kernel/host_options.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

namespace fs = std::filesystem;

// At most 18 digits, so strtol cannot overflow.
bool parseLong(const std::string& text, long low, long high, long* out) {
  if (text.empty() || text.size() > 18) return false;
  char* end = nullptr;
  // strtol takes leading blanks and a sign, so "-5" parses and falls to the low bound, while "12x"
  // stops at the x and is refused.
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  *out = v;
  return true;
}

// The device folders default to the build tree: an executable installed in a disc tree takes
// that disc, and ms/ and host/ beside it; any other executable takes disc/, ms/ and host/ beside
// itself.
void setDefaultFolders(HostOptions* o) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  fs::path base = ec ? fs::current_path(ec) : exe.parent_path();
  fs::path disc = base / "disc";
  // From /games/x/PSP_GAME/SYSDIR the walk up stops at PSP_GAME: disc becomes /games/x, and ms and
  // host lie in /games.
  for (fs::path p = base; !p.empty() && p != p.root_path(); p = p.parent_path()) {
    if (p.filename() == "PSP_GAME") {
      disc = p.parent_path();
      base = disc.parent_path();
      break;
    }
  }
  o->disc = disc.string();
  o->ms = (base / "ms").string();
  o->host = (base / "host").string();
}

constexpr long kMaxFrames = 1L << 40;    // vertical blanks
// A timeline the clock can go on from: its nanoseconds, up to the next vertical blanks, fit 64 bits.
constexpr long kMaxVblanks = 1L << 27;   // vertical blanks (26 days)
constexpr long kMaxTimeUs = 1L << 42;    // microseconds (51 days)
constexpr long kMaxAnswers = 1L << 30;

// A timeline option of a hand-over; false if the option is none of them.
bool parseTimeline(const std::string& name, const std::string& value, ConsoleTimeline* t, std::string* error) {
  // True means the name was recognised, even with a bad value; the caller must look at error to
  // tell, and then drops the whole result.
  long n = 0;
  if (name == "--console-time") {
    if (!parseLong(value, 0, kMaxTimeUs, &n)) *error = "--console-time needs microseconds";
    t->timeUs = n;
  } else if (name == "--console-vblanks") {
    if (!parseLong(value, 0, kMaxVblanks, &n)) *error = "--console-vblanks needs a count of vertical blanks";
    t->vblanks = n;
  } else if (name == "--answers-taken") {
    // The last '=' splits, so a dialog name may contain one: "a=b=3" counts 3 for "a=b".
    size_t equals = value.rfind('=');
    if (equals == std::string::npos || equals == 0 || !parseLong(value.substr(equals + 1), 0, kMaxAnswers, &n))
      *error = "--answers-taken needs DIALOG=COUNT";
    else
      t->answersTaken[value.substr(0, equals)] = static_cast<size_t>(n);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool parseHostOptions(const std::vector<std::string>& args, HostOptions* options, std::string* error) {
  HostOptions o;
  setDefaultFolders(&o);
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    bool flag = name == "--headless";
    if (!flag && i + 1 >= args.size()) return fail("option " + name + " needs a value (or is unknown)");
    const std::string value = flag ? std::string() : args[i + 1];
    long n = 0;
    std::string timelineError;
    // Timeline options skip raw; otherwise the next hand-over would pass on old values beside the
    // new ones.
    if (parseTimeline(name, value, &o.timeline, &timelineError)) {
      if (!timelineError.empty()) return fail(timelineError);
      ++i;
      continue;
    }
    if (name == "--disc") {
      o.disc = value;
    } else if (name == "--ms") {
      o.ms = value;
    } else if (name == "--host") {
      o.host = value;
    } else if (name == "--headless") {
      o.headless = true;
    } else if (name == "--frames") {
      if (!parseLong(value, 0, kMaxFrames, &n)) return fail("--frames needs a count of vertical blanks");
      o.frames = n;
    } else if (name == "--input") {
      o.input = value;
    } else if (name == "--screenshot") {
      // The first colon splits, so the file name may hold more: "120:a:b.png" is frame 120, file
      // a:b.png.
      size_t colon = value.find(':');
      if (colon == std::string::npos || !parseLong(value.substr(0, colon), 0, kMaxFrames, &n) ||
          colon + 1 == value.size())
        return fail("--screenshot needs FRAME:FILE.png");
      o.screenshots.push_back({n, value.substr(colon + 1)});
    } else if (name == "--audio-out") {
      o.audioOut = value;
    } else if (name == "--log") {
      o.log = value;
    } else if (name == "--console") {
      if (!parseLong(value, 1, 254, &n)) return fail("--console needs a number 1..254");
      o.console = static_cast<int>(n);
    } else if (name == "--argument") {
      o.arguments.push_back(value);
    } else {
      return fail("unknown option " + name);
    }
    if (name != "--argument") {
      o.raw.push_back(name);
      if (!flag) o.raw.push_back(value);
    }
    if (!flag) ++i;
  }
  // Done after the loop because the timeline may follow the screenshots, as handOverOptions puts
  // it last. With 600 blanks done, a shot at 600 goes and one at 601 stays.
  std::erase_if(o.screenshots, [&](const ScreenshotRequest& shot) { return shot.frame <= o.timeline.vblanks; });
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to nothing counts as unset; headlessForced stays false when the user asked for
  // --headless.
  if (!o.headless && !(x && *x) && !(wayland && *wayland)) o.headless = o.headlessForced = true;
  *options = o;
  return true;
}

std::vector<std::string> handOverOptions(const HostOptions& options, const ConsoleTimeline& now) {
  std::vector<std::string> args = options.raw;
  args.insert(args.end(), {"--console-time", std::to_string(now.timeUs), "--console-vblanks",
                           std::to_string(now.vblanks)});
  for (const auto& [dialog, count] : now.answersTaken)
    args.insert(args.end(), {"--answers-taken", dialog + "=" + std::to_string(count)});
  return args;
}

HostOptions& hostOptions() {
  // Never deleted, so references stay valid while the process exits.
  static HostOptions* options = new HostOptions;
  return *options;
}

}  // namespace platform
