// The action game's save fixtures; see krakel_save_fixture.h.
#include "games/krakel/tests/krakel_save_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/save/kra_mc.h"
#include "tools/mssave/mssave.h"

namespace krakel_save {

namespace {

// An empty text needs its own check, since strtoll would stop at its terminator with 0 and pass
// the last test. Base 0 takes the radix from the prefix, so "0x10" is 16 and "010" is 8.
bool Number(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 0);
  return *end == '\0';
}

}  // namespace

std::vector<std::uint8_t> DefaultRecord() {
  InitializeGameData();
  std::vector<std::uint8_t> record(sizeof gGameData);
  std::memcpy(record.data(), &gGameData, sizeof gGameData);
  return record;
}

// The record changes only after the whole text has passed, so a false return leaves it as it was.
bool SetField(std::vector<std::uint8_t>& record, const std::string& field) {
  const std::size_t colon = field.find(':'), equals = field.find('=');
  if (colon == std::string::npos || equals == std::string::npos || equals < colon) return false;
  long long offset = 0, size = 0, value = 0;
  if (!Number(field.substr(0, colon), offset) || !Number(field.substr(colon + 1, equals - colon - 1), size) ||
      !Number(field.substr(equals + 1), value))
    return false;
  // A field may end exactly at the record's end: in 100 bytes, offset 96 with size 4 fits and 97
  // does not.
  if ((size != 1 && size != 2 && size != 4) || offset < 0 || offset + size > static_cast<long long>(record.size()))
    return false;
  // Lowest byte first: "16:2=0x1234" puts 0x34 at 16 and 0x12 at 17. Bits above the size are
  // dropped, and -1 fills the field with 0xFF.
  for (long long i = 0; i < size; ++i) record[std::size_t(offset + i)] = std::uint8_t(std::uint64_t(value) >> (8 * i));
  return true;
}

bool Write(const std::filesystem::path& msRoot, const std::vector<std::uint8_t>& record) {
  tools::mssave::Save save;
  save.folder = kKraGameName;
  save.data = record;
  save.title = "ＫＲＡＫＥＬ　ＲＵＳＨ";
  save.savedataTitle = "ＫＲＡＫＥＬ　ＲＵＳＨセーブデータ";
  save.key = tools::mssave::kEngineSaveKey;
  return tools::mssave::write(msRoot, save);
}

// The file's bytes come back as stored, with no decoding or digest check.
std::vector<std::uint8_t> Read(const std::filesystem::path& msRoot) {
  std::ifstream in(msRoot / "PSP/SAVEDATA" / kKraGameName / "DATA.BIN", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace krakel_save
