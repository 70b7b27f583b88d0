// The manual's page reader and script interpreter.
#include "games/dicer/manual/page_script.h"

#include <algorithm>
#include <cstdio>

#include "games/dicer/app/game.h"
#include "games/dicer/field/field.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kMaxCount = 999;
constexpr int kMaxCell = 9;
constexpr std::string_view kTimes = "\xc3\x97";     // ×
constexpr std::string_view kNone = "\xe2\x80\x93";  // –
// Indexed by script code, so the order must match "URDL" in SymbolCode: U is code 1 and kPadUp
// sits at index 1. Entry 0 is the code for standing still.
constexpr std::uint32_t kDirectionBits[5] = {0, kPadUp, kPadRight, kPadDown, kPadLeft};

bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

// Reads a decimal count at the front of `s`; 0 when there is none.
int TakeCount(std::string_view& s) {
  int n = 0;
  // Digits stop being taken once n passes kMaxCount, so a long run cannot overflow: "12345" gives
  // 1234 and leaves "5", and the caller then refuses the count.
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n <= kMaxCount) n = n * 10 + (s[i++] - '0');
  s.remove_prefix(i);
  return n;
}

// The code of a symbol; -2 for none of them.
int SymbolCode(std::string_view s) {
  if (s == kNone) return 0;
  // A letter's position here plus one is its code, so D at position 2 becomes 3.
  static constexpr std::string_view kDirections = "URDL";
  if (s.size() == 1 && s[0] == '|') return kScriptEnd;
  if (s.size() == 1 && kDirections.find(s[0]) != std::string_view::npos) return int(kDirections.find(s[0])) + 1;
  return -2;
}

// The words are views into `text`, not copies, so they are valid only as long as the caller's text
// is.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t\r\n", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

bool KnownCode(std::uint16_t code) {
  for (const auto& row : kOrientationTable)
    if (std::find(std::begin(row), std::end(row), code) != std::end(row)) return true;
  return false;
}

bool ParseTriple(std::string_view w, ManualDie* die) {
  // sscanf needs a terminated string and a view has no terminator, hence the copy. A word of 24
  // characters or more is refused first, which leaves room for the zero.
  char text[24];
  if (w.size() >= sizeof text) return false;
  std::copy(w.begin(), w.end(), text);
  text[w.size()] = '\0';
  int x = -1, y = -1, used = 0;
  unsigned code = 0;
  // %n is not counted in sscanf's answer, and a missing ")" still gives 3. `used` then stays 0, so
  // comparing it with the word's length refuses both a missing bracket and trailing text.
  if (std::sscanf(text, "(%d,%d,%x)%n", &x, &y, &code, &used) != 3 || used != int(w.size())) return false;
  // The size test comes before the narrowing to 16 bits; otherwise 10001 hex would be looked up as
  // 1.
  if (x < 0 || x > kMaxCell || y < 0 || y > kMaxCell || code > 0xFFFF || !KnownCode(std::uint16_t(code))) return false;
  *die = ManualDie{x, y, std::uint16_t(code)};
  return true;
}

}  // namespace

// Expands the runs into one entry per code: "2×U |" becomes 1, 1, -1. On failure `codes` keeps
// what was read before the bad word.
bool ManualScriptParse(std::string_view text, std::vector<std::int16_t>* codes, std::string* error) {
  codes->clear();
  const std::vector<std::string_view> words = Words(text);
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::string_view s = words[w];
    int count = 1;
    if (!s.empty() && s[0] >= '0' && s[0] <= '9') {
      count = TakeCount(s);
      if (count < 1 || count > kMaxCount || s.substr(0, kTimes.size()) != kTimes)
        return Fail(error, "bad count in word " + std::to_string(w + 1));
      s.remove_prefix(kTimes.size());
    }
    const int code = SymbolCode(s);
    if (code == -2) return Fail(error, "unknown symbol in word " + std::to_string(w + 1));
    const bool last = w + 1 == words.size();
    // The first test refuses both a bar before the last word and a last word that is no bar; the
    // second refuses a bar with a count, such as "2×|".
    if ((code == kScriptEnd) != last || (code == kScriptEnd && count != 1))
      return Fail(error, "the end code must be last and only there");
    codes->insert(codes->end(), std::size_t(count), std::int16_t(code));
  }
  // Reached with no codes only when the text holds no words, since the loop has already checked
  // the last word of other texts.
  if (codes->empty()) return Fail(error, "the script has no end code");
  return true;
}

bool ManualDiceParse(std::string_view text, std::vector<ManualDie>* dice, std::string* error) {
  dice->clear();
  for (std::string_view w : Words(text)) {
    ManualDie die{};
    if (!ParseTriple(w, &die)) return Fail(error, "bad die " + std::string(w));
    dice->push_back(die);
  }
  return true;
}

bool ManualPageParse(std::string_view text, ManualPageData* page, std::string* error) {
  constexpr std::string_view kScript = "script ", kDice = "dice ";
  bool script = false;
  page->dice.clear();
  page->others.clear();
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // Skips the line and its newline; the min covers a last line without one, where end + 1 would
    // pass the end of the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.substr(0, kScript.size()) == kScript) {
      // The first script line fills player 0's script and each later one appends a new entry to
      // `others`.
      std::vector<std::int16_t>* codes = script ? &page->others.emplace_back() : &page->script;
      if (!ManualScriptParse(line.substr(kScript.size()), codes, error)) return false;
      script = true;
    } else if (line.substr(0, kDice.size()) == kDice) {
      // ManualDiceParse clears the list first, so a second dice line replaces the first instead of
      // adding to it.
      if (!ManualDiceParse(line.substr(kDice.size()), &page->dice, error)) return false;
    } else if (!line.empty()) {
      return Fail(error, "unknown line");
    }
  }
  return script || Fail(error, "no script line");
}

int calcSCRIPT(PlayerPad& pad, int& command, const std::vector<std::int16_t>& script, int index, int frame) {
  pad = PlayerPad{};
  // Between multiples of 24 the earlier command stays in force, so the caller has to keep
  // `command` and the returned index from frame to frame.
  if (frame % kScriptCodeFrames == 0) {
    const bool inside = index >= 0 && std::size_t(index) < script.size();
    const int code = inside ? script[std::size_t(index)] : kScriptEnd;
    // Returning here leaves the pad empty for this frame.
    if (code == kScriptEnd) {
      platform::logf("calcSCRIPT end!!");
      return 0;
    }
    command = code;
    ++index;
  }
  if (command >= 1 && command <= 4) pad.held = kDirectionBits[command];
  return index;
}
