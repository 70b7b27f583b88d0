// The input script: parsing, queries by frame, and the events fired at their vertical blank.
#include "platform/kernel/input_script.h"
#include "platform/kernel/scheduler.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/kernel/kernel_internal.h"

namespace platform::input {

namespace {

const std::map<std::string, uint32_t>& buttonNames() {
  static const std::map<std::string, uint32_t> names = {
      {"select", kSelect},     {"start", kStart},       {"up", kUp},         {"right", kRight},
      {"down", kDown},         {"left", kLeft},         {"ltrigger", kLTrigger}, {"rtrigger", kRTrigger},
      {"triangle", kTriangle}, {"circle", kCircle},     {"cross", kCross},   {"square", kSquare},
      {"home", kHome},         {"hold", kHold},         {"note", kNote},     {"screen", kScreen},
      {"volup", kVolUp},       {"voldown", kVolDown}};
  return names;
}

const std::map<std::string, Event>& eventNames() {
  static const std::map<std::string, Event> names = {
      {"quit", Event::Quit},           {"suspend", Event::Suspend},         {"resume", Event::Resume},
      {"ms-remove", Event::MsRemove},  {"ms-insert", Event::MsInsert},      {"disc-remove", Event::DiscRemove},
      {"disc-insert", Event::DiscInsert}, {"wlan-off", Event::WlanOff},     {"wlan-on", Event::WlanOn}};
  return names;
}

// Digits only: a sign, a blank or an empty word is refused. Nine digits at most keep the value at
// 999999999 or less, which fits even a 32-bit long.
bool parseNumber(const std::string& word, long* out) {
  if (word.empty() || word.size() > 9) return false;
  long v = 0;
  for (char ch : word) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  *out = v;
  return true;
}

// "60" gives 60 to 60 and "10-20" its two ends. "20-10" fails on order, "-5" and "5-" on an empty
// half, "1-2-3" on the dash left in the second half. On failure first or last may already be
// written.
bool parseFrames(const std::string& word, long* first, long* last) {
  size_t dash = word.find('-');
  if (dash == std::string::npos) return parseNumber(word, first) && (*last = *first, true);
  return parseNumber(word.substr(0, dash), first) && parseNumber(word.substr(dash + 1), last) && *first <= *last;
}

struct Listener {
  int id;
  std::function<void(Event)> fn;
  // Set when added during an active run; resetEventListeners drops these and keeps the ones added
  // outside a run.
  bool inRun;
};

struct Listeners {
  std::mutex mtx;
  std::vector<Listener> list;
  int nextId = 1;
};

Listeners& L() {
  static Listeners* l = new Listeners;
  return *l;
}

bool runActive() {
  // Takes the kernel's mutex, so a caller must not already hold it.
  std::lock_guard<std::mutex> g(kernel::K().mtx);
  return kernel::K().runActive;
}

}  // namespace

// All or nothing: the object is cleared first and again on a bad line, so a failed parse leaves an
// empty script. Clearing also drops the answer counts, which is why markAnswersTaken has to come
// afterwards.
bool InputScript::parse(const std::string& text, std::string* error) {
  *this = InputScript();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Comments are cut before the words are split, so an answer cannot contain '#'.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    // The input script fuzzer aborts unless the message starts with "input script line ", so keep
    // that prefix.
    auto fail = [&](const char* what) {
      if (error) *error = "input script line " + std::to_string(number) + ": " + what;
      *this = InputScript();
      return false;
    };
    if (words[0] == "answer") {
      if (words.size() < 3) return fail("answer needs a dialog and a value");
      std::string value = words[2];
      for (size_t i = 3; i < words.size(); ++i) value += " " + words[i];
      answers_[words[1]].push_back(value);
      continue;
    }
    long first, last;
    if (!parseFrames(words[0], &first, &last)) return fail("a frame or frame range comes first");
    if (words.size() < 2) return fail("a command follows the frame");
    const std::string& command = words[1];
    if (command == "pad") {
      PadState state;
      for (size_t i = 2; i < words.size(); ++i) {
        // "pad none" still stores a range with no buttons, which overrides earlier pad lines for
        // those frames.
        if (words[i] == "none") continue;
        auto it = buttonNames().find(words[i]);
        if (it == buttonNames().end()) return fail("unknown button");
        state.buttons |= it->second;
      }
      pads_.push_back({first, last, false, state});
    } else if (command == "analog") {
      long x, y;
      if (words.size() != 4 || !parseNumber(words[2], &x) || !parseNumber(words[3], &y) || x > 255 || y > 255)
        return fail("analog needs two values 0..255");
      PadState state;
      state.analogX = static_cast<uint8_t>(x);
      state.analogY = static_cast<uint8_t>(y);
      pads_.push_back({first, last, true, state});
    } else if (auto it = eventNames().find(command); it != eventNames().end()) {
      if (first != last || words.size() != 2) return fail("an event takes one frame and no arguments");
      if (first == 0) return fail("events happen at a vertical blank, from frame 1");
      // Events of one frame keep their file order, since a multimap inserts an equal key at the
      // end of its range.
      events_.emplace(first, it->second);
    } else {
      return fail("unknown command");
    }
  }
  return true;
}

bool InputScript::load(const std::string& file, std::string* error) {
  std::ifstream in(file);
  // An unreadable file returns before parse, so the script held before stays as it was.
  if (!in) {
    if (error) *error = "cannot read input script " + file;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), error);
}

// Buttons and stick are resolved separately: an analog line leaves the buttons alone and a pad
// line the stick. With "1-100 pad cross" then "50 pad none", frame 50 holds nothing and 51 holds
// cross again.
PadState InputScript::padAt(long frame) const {
  PadState state;
  for (const PadRange& r : pads_) {  // later lines win
    if (frame < r.first || frame > r.last) continue;
    if (r.analog) {
      state.analogX = r.state.analogX;
      state.analogY = r.state.analogY;
    } else {
      state.buttons = r.state.buttons;
    }
  }
  return state;
}

std::vector<Event> InputScript::eventsAt(long frame) const {
  std::vector<Event> out;
  auto range = events_.equal_range(frame);
  for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
  return out;
}

MediaState InputScript::stateAt(long frame) const {
  MediaState state;
  for (const auto& [at, event] : events_) {
    // The map is ordered by frame, so the replay can stop here; events at the frame itself count.
    // With ms-remove at 100 and ms-insert at 200, the stick is out from 100 to 199.
    if (at > frame) break;
    switch (event) {
      case Event::Suspend: state.suspended = true; break;
      case Event::Resume: state.suspended = false; break;
      case Event::MsRemove: state.msInserted = false; break;
      case Event::MsInsert: state.msInserted = true; break;
      case Event::DiscRemove: state.discInserted = false; break;
      case Event::DiscInsert: state.discInserted = true; break;
      case Event::WlanOff: state.wlanOn = false; break;
      case Event::WlanOn: state.wlanOn = true; break;
      case Event::Quit: break;
    }
  }
  return state;
}

std::optional<std::string> InputScript::takeAnswer(const std::string& dialog) {
  auto it = answers_.find(dialog);
  if (it == answers_.end()) return std::nullopt;
  size_t& next = nextAnswer_[dialog];
  // The count can exceed the list when markAnswersTaken brought a larger one; >= covers that too.
  if (next >= it->second.size()) return std::nullopt;
  return it->second[next++];
}

std::map<std::string, size_t> InputScript::answersTaken() const {
  // Counts brought by markAnswersTaken are included even for dialogs this module did not show, so
  // they carry over several hand-overs.
  std::map<std::string, size_t> taken;
  for (const auto& [dialog, next] : nextAnswer_)
    if (next > 0) taken[dialog] = next;
  return taken;
}

void InputScript::markAnswersTaken(const std::map<std::string, size_t>& taken) { nextAnswer_ = taken; }

InputScript& script() {
  static InputScript* s = new InputScript;
  return *s;
}

int addEventListener(std::function<void(Event)> listener) {
  // Read before the list's mutex is taken, so the two locks are not held together here.
  bool inRun = runActive();
  std::lock_guard<std::mutex> g(L().mtx);
  int id = L().nextId++;
  L().list.push_back({id, std::move(listener), inRun});
  return id;
}

void removeEventListener(int id) {
  std::lock_guard<std::mutex> g(L().mtx);
  std::erase_if(L().list, [id](const Listener& l) { return l.id == id; });
}

}  // namespace platform::input

namespace platform::kernel {

// eventsAt matches the exact count, so a skipped count loses its events and a repeated one fires
// them twice.
void scriptVblank(int64_t vcount) {
  std::vector<input::Event> events = input::script().eventsAt(static_cast<long>(vcount));
  if (events.empty()) return;
  std::vector<std::function<void(input::Event)>> listeners;
  {
    // Copied under the lock and called without it, so a listener can add or remove listeners; such
    // changes take effect from the next scripted vertical blank.
    std::lock_guard<std::mutex> g(input::L().mtx);
    for (const auto& l : input::L().list) listeners.push_back(l.fn);
  }
  for (input::Event e : events) {
    for (auto& fn : listeners) fn(e);
    if (e == input::Event::Quit) requestQuit();
  }
}

void resetEventListeners() {
  std::lock_guard<std::mutex> g(input::L().mtx);
  std::erase_if(input::L().list, [](const input::Listener& l) { return l.inRun; });
}

}  // namespace platform::kernel
