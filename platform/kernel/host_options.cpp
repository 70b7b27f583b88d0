#include "platform/kernel/host_options.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

namespace fs = std::filesystem;

bool parseLong(const std::string& text, long low, long high, long* out) {
  if (text.empty() || text.size() > 12) return false;
  char* end = nullptr;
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
    if (name == "--disc") {
      o.disc = value;
    } else if (name == "--ms") {
      o.ms = value;
    } else if (name == "--host") {
      o.host = value;
    } else if (name == "--headless") {
      o.headless = true;
    } else if (name == "--frames") {
      if (!parseLong(value, 0, 1L << 40, &n)) return fail("--frames needs a count of vertical blanks");
      o.frames = n;
    } else if (name == "--input") {
      o.input = value;
    } else if (name == "--screenshot") {
      size_t colon = value.find(':');
      if (colon == std::string::npos || !parseLong(value.substr(0, colon), 0, 1L << 40, &n) ||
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
    } else if (name == "--clock-group") {
      o.clockGroup = value;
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
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!o.headless && !(x && *x) && !(wayland && *wayland)) o.headless = o.headlessForced = true;
  *options = o;
  return true;
}

HostOptions& hostOptions() {
  static HostOptions* options = new HostOptions;
  return *options;
}

}  // namespace platform
