/*
 * Turns a save's metadata into lines of name=value text under a "save 1" header, and back. The
 * title, save title and detail are escaped on writing and unescaped on reading, so a line break
 * inside them cannot split a line; the other values are written as they are. Reading is strict:
 * the eight names may come in any order, but each must appear exactly once with an acceptable
 * value.
 */
#include "platform/system/saveinfo.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace platform::system {
namespace {

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// Undoes escape(). A backslash at the very end or before any character other than a backslash, n
// or r is refused, and out then holds only the part decoded so far.
bool unescape(const std::string& s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      *out += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    if (s[i] == '\\') {
      *out += '\\';
    } else if (s[i] == 'n') {
      *out += '\n';
    } else if (s[i] == 'r') {
      *out += '\r';
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string formatSaveInfo(const SaveInfo& info) {
  std::ostringstream o;
  o << "save 1\n"
    << "title=" << escape(info.title) << "\n"
    << "savedata-title=" << escape(info.savedataTitle) << "\n"
    << "detail=" << escape(info.detail) << "\n"
    << "parental-level=" << info.parentalLevel << "\n"
    << "data-file=" << info.dataFile << "\n"
    << "data-size=" << info.dataSize << "\n"
    << "data-md5=" << info.dataMd5 << "\n"
    << "key-md5=" << info.keyMd5 << "\n";
  return o.str();
}

namespace {

bool isHexDigest(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

// Fills info as the lines are read, so after a false return it may be partly overwritten.
bool parseSaveInfo(const std::string& text, SaveInfo* info) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != "save 1") return false;
  int seen = 0;
  while (std::getline(lines, line)) {
    // Only the first '=' splits the line: "title=a=b" gives the value "a=b".
    size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    std::string* text = nullptr;
    int bit = 0;
    if (name == "title") {
      text = &info->title, bit = 1;
    } else if (name == "savedata-title") {
      text = &info->savedataTitle, bit = 2;
    } else if (name == "detail") {
      text = &info->detail, bit = 4;
    } else if (name == "parental-level") {
      char* end = nullptr;
      long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || n < 0 || n > 11) return false;
      info->parentalLevel = int(n), bit = 8;
    } else if (name == "data-file") {
      if (!safeSaveName(value, true) || value.size() > 12) return false;
      info->dataFile = value, bit = 16;
    } else if (name == "data-size") {
      char* end = nullptr;
      unsigned long long n = std::strtoull(value.c_str(), &end, 10);
      // strtoull accepts a minus sign and wraps the number, hence the look at the first character;
      // an overflowing number saturates and fails the range test.
      if (value.empty() || *end || value[0] == '-' || n > 0xFFFFFFFFull) return false;
      info->dataSize = n, bit = 32;
    } else if (name == "data-md5") {
      if (!isHexDigest(value)) return false;
      info->dataMd5 = value, bit = 64;
    } else if (name == "key-md5") {
      if (!isHexDigest(value)) return false;
      info->keyMd5 = value, bit = 128;
    } else {
      return false;
    }
    // Each name owns one bit, so a repeat is caught here and all eight add up to the 255 tested at
    // the end.
    if (seen & bit) return false;
    seen |= bit;
    if (text && !unescape(value, text)) return false;
  }
  return seen == 255 && info->title.size() < 128 && info->savedataTitle.size() < 128 && info->detail.size() < 1024;
}


// An empty name passes only for folders. Refusing a leading dot and every separator rules out ".."
// and keeps the name a single path component.
bool safeSaveName(const std::string& s, bool file) {
  if (s.empty() && !file) return true;
  if (s.empty() || s[0] == '.') return false;
  return std::all_of(s.begin(), s.end(), [file](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           (file && c == '.');
  });
}

}  // namespace platform::system
