// Writer of Memory Stick saves in the platform's layout.
#include "tools/mssave/mssave.h"

#include <fstream>

#include "platform/system/md5.h"
#include "platform/system/saveinfo.h"

namespace tools::mssave {

namespace {

bool WriteFile(const std::filesystem::path& file, const void* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  // A failed open leaves the stream in its failed state as well, so this one test covers opening
  // and writing.
  return bool(out);
}

}  // namespace

bool write(const std::filesystem::path& msRoot, const Save& save) {
  const std::filesystem::path dir = msRoot / "PSP/SAVEDATA" / save.folder;
  std::error_code error;
  // A folder that already exists is no error, so a save can be written over an earlier one; with
  // the error code passed in, failure is reported without an exception.
  std::filesystem::create_directories(dir, error);
  if (error) return false;
  platform::system::SaveInfo info;
  info.title = save.title;
  info.savedataTitle = save.savedataTitle;
  info.detail = save.detail;
  info.dataFile = save.dataFile;
  info.dataSize = save.data.size();
  std::vector<std::uint8_t> digested = save.data;
  // Only the digested copy grows by a byte. The data file and the recorded size keep the real
  // data, so the digest alone disagrees.
  if (save.wrongDigest) digested.push_back(0);
  info.dataMd5 = platform::system::md5Hex(platform::system::md5(digested.data(), digested.size()));
  info.keyMd5 = platform::system::md5Hex(platform::system::md5(save.key.data(), save.key.size()));
  const std::string text = platform::system::formatSaveInfo(info);
  // The data file goes first; if it fails, SAVEINFO.TXT is not written.
  return WriteFile(dir / save.dataFile, save.data.data(), save.data.size()) &&
         WriteFile(dir / "SAVEINFO.TXT", text.data(), text.size());
}

}  // namespace tools::mssave
