// The save-data load path on any save folder: the metadata, the data file and the icon come from
// the input, and the load dialog (automatic, or the list load with its titles) reads them from a
// Memory Stick folder. It answers 0 or a load error, and never writes past the caller's buffers.
//
// Input: a flags byte, then the files separated by the line "=====": SAVEINFO.TXT, DATA.BIN,
// ICON0.PNG. Flags: bit 0 list load (else automatic), bit 1 the save lies in its "~OLD" folder (a
// write stopped between its renames), bit 2 a small data buffer (16 bytes), bit 3 the folder is
// a file, bit 4 seal: the harness writes the true digests of the data file and the key into the
// metadata's digest lines, so that mutations reach past the digest checks.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/io/io.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/input_script.h"
#include "platform/system/md5.h"
#include "platform/system/settings.h"
#include "platform/system/utility.h"

namespace {

namespace fs = std::filesystem;

const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The Memory Stick folder of this process, made once.
const fs::path& Stick() {
  static const fs::path stick = [] {
    static char pattern[] = "/tmp/savedata-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    std::atexit([] { std::error_code ignored; fs::remove_all(pattern, ignored); });
    fs::path ms = fs::path(pattern) / "ms";
    fs::create_directories(ms);
    platform::hostOptions().ms = ms;
    platform::hostOptions().headless = true;
    platform::system::setSettings(platform::system::defaultSettings());
    return ms;
  }();
  return stick;
}

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Replaces the value of a "name=" line, when the text has one.
void Seal(std::string& info, const std::string& name, const std::string& value) {
  size_t at = info.find("\n" + name + "=");
  if (at == std::string::npos) return;
  at += name.size() + 2;
  size_t end = info.find('\n', at);
  info.replace(at, (end == std::string::npos ? info.size() : end) - at, value);
}

bool IsLoadResult(int r) {
  return r == 0 || r == SCE_UTILITY_SAVEDATA_ERROR_LOAD_NO_MS || r == SCE_UTILITY_SAVEDATA_ERROR_LOAD_EJECT_MS ||
         r == SCE_UTILITY_SAVEDATA_ERROR_LOAD_ACCESS_ERROR || r == SCE_UTILITY_SAVEDATA_ERROR_LOAD_DATA_BROKEN ||
         r == SCE_UTILITY_SAVEDATA_ERROR_LOAD_NO_DATA || r == SCE_UTILITY_SAVEDATA_ERROR_LOAD_PARAM;
}

bool Terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const fs::path& ms = Stick();
  const uint8_t flags = data[0];
  std::vector<std::string> files;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  for (size_t at = 0;;) {
    size_t sep = rest.find("\n=====\n", at);
    files.push_back(rest.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
    if (sep == std::string::npos || files.size() == 3) break;
    at = sep + 7;
  }
  files.resize(3);
  if (flags & 16) {
    Seal(files[0], "data-md5", platform::system::md5Hex(platform::system::md5(files[1].data(), files[1].size())));
    Seal(files[0], "key-md5", platform::system::md5Hex(platform::system::md5(kKey, sizeof kKey)));
  }

  std::error_code ignored;
  fs::remove_all(ms / "PSP", ignored);
  const fs::path folder = ms / "PSP/SAVEDATA" / (flags & 2 ? "GAME00001SLOT~OLD" : "GAME00001SLOT");
  if (flags & 8) {
    Write(folder, files[1]);
  } else {
    Write(folder / "SAVEINFO.TXT", files[0]);
    Write(folder / "DATA.BIN", files[1]);
    if (!files[2].empty()) Write(folder / "ICON0.PNG", files[2]);
  }
  platform::io::setMemoryStickInserted(true);
  platform::input::script() = platform::input::InputScript();
  std::string error;
  if (!platform::input::script().parse("answer savedata select SLOT\n", &error)) std::abort();

  // The buffers on the heap, exactly as large as the request says.
  std::vector<char> buffer(flags & 4 ? 16 : 4096);
  std::vector<char> icon(64);
  static SceUtilitySavedataSaveName names[3] = {"SLOT", "OTHER", ""};
  SceUtilitySavedataParam p;
  std::memset(&p, 0, sizeof p);
  p.base.size = sizeof p;
  p.mode = flags & 1 ? SCE_UTILITY_SAVEDATA_LISTLOAD : SCE_UTILITY_SAVEDATA_AUTOLOAD;
  std::strcpy(p.gameName, "GAME00001");
  std::strcpy(p.saveName, "SLOT");
  std::strcpy(p.fileName, "DATA.BIN");
  std::memcpy(p.key, kKey, sizeof kKey);
  p.saveNameList = names;
  p.dataBuf = buffer.data();
  p.dataBufSize = SceSize(buffer.size());
  p.icon0FileData.buf = icon.data();
  p.icon0FileData.bufSize = SceSize(icon.size());

  if (sceUtilitySavedataInitStart(&p) != 0) std::abort();
  bool ended = false;
  for (int frame = 0; frame < 100 && !ended; ++frame) {
    switch (sceUtilitySavedataGetStatus()) {
      case 0: ended = true; break;
      case 2: sceUtilitySavedataUpdate(1); break;
      case 3: sceUtilitySavedataShutdownStart(); break;
      default: break;
    }
  }
  if (!ended || !IsLoadResult(p.base.result)) std::abort();
  if (p.base.result == 0) {
    if (p.dataSize > p.dataBufSize || p.icon0FileData.size > p.icon0FileData.bufSize) std::abort();
    if (!Terminated(p.sfoParam.title, sizeof p.sfoParam.title) ||
        !Terminated(p.sfoParam.savedataTitle, sizeof p.sfoParam.savedataTitle) ||
        !Terminated(p.sfoParam.detail, sizeof p.sfoParam.detail) || p.sfoParam.parentalLevel > 11)
      std::abort();
  }
  return 0;
}
