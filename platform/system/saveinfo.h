// The metadata file of a save (SAVEINFO.TXT), our own format: a first line "save 1", then one
// "name=value" line for each of title, savedata-title, detail (UTF-8, with "\\", "\\n" and "\\r"
// escaped), parental-level (0..11), data-file, data-size, data-md5 and key-md5 (32 lower-case
// hexadecimal digits: the data file's digest and the protection key's).
#pragma once

#include <cstdint>
#include <string>

namespace platform::system {

struct SaveInfo {
  std::string title, savedataTitle, detail;
  int parentalLevel = 0;
  std::string dataFile;
  uint64_t dataSize = 0;
  std::string dataMd5, keyMd5;
};

std::string formatSaveInfo(const SaveInfo& info);
// Every field exactly once, each valid, nothing else; the texts fit the parameter block's fields.
bool parseSaveInfo(const std::string& text, SaveInfo* info);

// Names that become folder and file names on the Memory Stick: letters, digits, '_' and '-', and
// in file names '.' (not first). An empty folder-name part is allowed; an empty file name is not.
bool safeSaveName(const std::string& s, bool file);

}  // namespace platform::system
