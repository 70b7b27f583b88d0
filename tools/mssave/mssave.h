// Writer of saves on the host's Memory Stick folder as the platform's save dialog keeps them: the
// data file and SAVEINFO.TXT with the data's and the protection key's digests. For test fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools::mssave {

// The engine save wrapper's protection key: the platform checks a save's key digest against it.
constexpr std::array<std::uint8_t, 16> kEngineSaveKey = {0x76, 0x6c, 0x69, 0x62, 0x53, 0x61, 0x76, 0x65,
                                                         0x4b, 0x65, 0x79, 0x2d, 0x30, 0x31, 0x9e, 0x5d};

struct Save {
  std::string folder;  // game name and save name, e.g. "QRTZ40029-00"
  std::string dataFile = "DATA.BIN";
  std::vector<std::uint8_t> data;
  std::string title, savedataTitle, detail;  // UTF-8
  std::array<std::uint8_t, 16> key{};        // the game's protection key
  bool wrongDigest = false;                  // record a digest that does not match the data
};

// Writes msRoot/PSP/SAVEDATA/<folder>/; false when a file cannot be written.
bool write(const std::filesystem::path& msRoot, const Save& save);

}  // namespace tools::mssave
