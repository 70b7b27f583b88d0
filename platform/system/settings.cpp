/*
 * Turns "name = value" lines into a Settings object and keeps one such object for the process.
 * parseSettings starts from defaultSettings, strips comments and blanks, and hands each pair to
 * apply, which either changes the object or refuses the line. pick, parseClock and buttonBit
 * translate the values. settings() reads the file on first use unless setSettings has stored an
 * object before that, and both work under settingsLock.
 */
#include "platform/system/settings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/kernel/host_options.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/log.h"
#include "platform/system/rtc.h"

namespace platform::system {
namespace {

namespace in = platform::input;

// The table is built on the first call and then shared; buttonBit is its reader.
const std::map<std::string, uint32_t>& buttonNames() {
  static const std::map<std::string, uint32_t> names = {
      {"select", in::kSelect},     {"start", in::kStart},         {"up", in::kUp},
      {"right", in::kRight},       {"down", in::kDown},           {"left", in::kLeft},
      {"ltrigger", in::kLTrigger}, {"rtrigger", in::kRTrigger},   {"triangle", in::kTriangle},
      {"circle", in::kCircle},     {"cross", in::kCross},         {"square", in::kSquare},
      {"home", in::kHome},         {"hold", in::kHold},           {"note", in::kNote},
      {"screen", in::kScreen},     {"volup", in::kVolUp},         {"voldown", in::kVolDown}};
  return names;
}

// The position is the language number that pick stores, so the order must stay: "german" gives 4.
const char* const kLanguages[] = {"japanese", "english", "french",  "spanish", "german",
                                  "italian",  "dutch",   "portuguese", "russian", "korean",
                                  "chinese-traditional", "chinese-simplified"};

// '\r' counts as a blank because getline leaves it at the end of a CRLF line. A text of blanks
// alone becomes empty.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A name from a fixed list, or its index written as a number.
bool pick(const std::string& value, const std::vector<std::string>& names, int* out) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (value == names[i]) return *out = int(i), true;
  }
  // At most two characters reach strtol, so it cannot overflow, and an empty value is refused.
  // "07" gives 7, while "1x" stops before its end and fails.
  if (value.size() == 1 || value.size() == 2) {
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    if (*end == '\0' && n >= 0 && n < long(names.size())) return *out = int(n), true;
  }
  return false;
}

bool parseClock(const std::string& value, int64_t* out) {
  int y, mo, d, h, mi, s;
  char tail;
  // The final %c catches trailing text: "09:30:00" converts six items, "09:30:00x" seven, and only
  // six pass.
  if (std::sscanf(value.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return false;
  ScePspDateTime t{uint16_t(y), uint16_t(mo), uint16_t(d), uint16_t(h), uint16_t(mi), uint16_t(s), 0};
  // The year is tested as the full int, and starting at 1970 keeps the subtraction below from
  // going under zero.
  if (y < 1970 || y > 9999 || sceRtcCheckValid(&t) != 0) return false;
  uint64_t tick = 0;
  sceRtcGetTick(&t, &tick);
  *out = int64_t((tick - kRtcUnixEpochTick) / 1000000);
  return true;
}

// One "name = value" line; false when it means nothing.
bool apply(Settings& s, const std::string& name, const std::string& value) {
  if (name == "nickname") {
    // Counts bytes, not characters: a three-character Japanese name may take nine.
    if (value.size() > 127) return false;
    s.nickname = value;
    return true;
  }
  if (name == "language") {
    return pick(value, std::vector<std::string>(std::begin(kLanguages), std::end(kLanguages)), &s.language);
  }
  if (name == "confirm") return pick(value, {"circle", "cross"}, &s.confirmButton);
  if (name == "date-format") return pick(value, {"yyyymmdd", "mmddyyyy", "ddmmyyyy"}, &s.dateFormat);
  if (name == "time-format") {
    // Unlike the names that go through pick, the index is not accepted here: "0" is refused, "24"
    // stores 0.
    if (value != "24" && value != "12") return false;
    s.timeFormat = value == "24" ? 0 : 1;
    return true;
  }
  if (name == "clock") {
    int64_t start;
    if (!parseClock(value, &start)) return false;
    s.fixedClock = start;
    return true;
  }
  if (name == "controller") {
    // GUID, name and at least one binding; SDL checks the rest when the window adds it.
    if (std::count(value.begin(), value.end(), ',') < 2) return false;
    s.controllerMappings.push_back(value);
    return true;
  }
  // The prefix ends in a blank and only the first one is cut off, so a key name may itself contain
  // blanks, as in "key Left Shift".
  for (const char* prefix : {"key ", "button "}) {
    std::string p = prefix;
    if (name.compare(0, p.size(), p) != 0) continue;
    std::string key = trim(name.substr(p.size()));
    // buttonBit gives 0 for "none" and for an unknown name alike; the test of value below tells
    // them apart.
    uint32_t bit = buttonBit(value);
    if (key.empty() || (bit == 0 && value != "none")) return false;
    auto& map = p == "key " ? s.keys : s.controllerButtons;
    // "none" removes the entry, including one that came from the defaults. Removing a key that is
    // not mapped changes nothing and still counts as a good line.
    if (bit == 0) {
      map.erase(key);
    } else {
      map[key] = bit;
    }
    return true;
  }
  return false;
}

std::mutex settingsLock;
// Empty until the first settings() or setSettings().
std::optional<Settings> current;

}  // namespace

uint32_t buttonBit(const std::string& name) {
  auto it = buttonNames().find(name);
  return it == buttonNames().end() ? 0 : it->second;
}

Settings defaultSettings() {
  Settings s;
  s.keys = {{"Up", in::kUp},          {"Down", in::kDown},        {"Left", in::kLeft},
            {"Right", in::kRight},    {"W", in::kTriangle},       {"A", in::kSquare},
            {"S", in::kCross},        {"D", in::kCircle},         {"Q", in::kLTrigger},
            {"E", in::kRTrigger},     {"Return", in::kStart},     {"Backspace", in::kSelect}};
  s.controllerButtons = {{"a", in::kCross},          {"b", in::kCircle},          {"x", in::kSquare},
                         {"y", in::kTriangle},       {"leftshoulder", in::kLTrigger},
                         {"rightshoulder", in::kRTrigger}, {"start", in::kStart},
                         {"back", in::kSelect},      {"dpup", in::kUp},           {"dpdown", in::kDown},
                         {"dpleft", in::kLeft},      {"dpright", in::kRight}};
  return s;
}

Settings parseSettings(const std::string& text, std::string* errors) {
  Settings s = defaultSettings();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // The comment is cut before the line is split, so a value cannot contain '#'. Without a '#',
    // find gives npos and the whole line stays.
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    size_t eq = line.find('=');
    // The first '=' splits the line, so a value may hold further ones.
    if (eq != std::string::npos && apply(s, trim(line.substr(0, eq)), trim(line.substr(eq + 1)))) continue;
    if (errors) *errors += "settings line " + std::to_string(number) + " ignored: " + line + "\n";
  }
  return s;
}

std::string settingsFile() {
  std::filesystem::path ms = std::filesystem::path(platform::hostOptions().ms).lexically_normal();
  if (!ms.has_filename()) ms = ms.parent_path();  // "dir/ms/" names the folder "dir/ms"
  // A folder "dir/ms" gives "dir/settings.ini"; with the trailing slash left on, the file would be
  // looked for inside "dir/ms".
  return (ms.parent_path() / "settings.ini").string();
}

// The lock covers the reading too, so the file is loaded once. A file that cannot be opened yields
// an empty text and so the defaults. The reference is to the shared object: a later setSettings
// changes what it shows.
const Settings& settings() {
  std::lock_guard g(settingsLock);
  if (!current) {
    std::ifstream in(settingsFile(), std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    std::string errors;
    current = parseSettings(text, &errors);
    // The messages quote lines of the file, so they go in as an argument; a '%' in them must not
    // be taken as a format.
    if (!errors.empty()) platform::logf("%s", errors.c_str());
  }
  return *current;
}

void setSettings(const Settings& s) {
  std::lock_guard g(settingsLock);
  current = s;
}

}  // namespace platform::system
