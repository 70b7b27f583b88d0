// The save metadata parser on any bytes: it never fails on them, and whatever it accepts
// formats back to text that parses to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/system/saveinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::system::SaveInfo;
  SaveInfo info;
  if (!platform::system::parseSaveInfo(std::string(reinterpret_cast<const char*>(data), size), &info)) return 0;
  SaveInfo again;
  if (!platform::system::parseSaveInfo(platform::system::formatSaveInfo(info), &again)) std::abort();
  if (again.title != info.title || again.savedataTitle != info.savedataTitle || again.detail != info.detail ||
      again.parentalLevel != info.parentalLevel || again.dataFile != info.dataFile ||
      again.dataSize != info.dataSize || again.dataMd5 != info.dataMd5 || again.keyMd5 != info.keyMd5)
    std::abort();
  return 0;
}
