// Game-data saves of the action game put on a Memory Stick folder as the module writes them, for
// the headless runs and the krakelsave tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace krakel_save {

// The record InitializeGameData gives, as stored.
std::vector<std::uint8_t> DefaultRecord();
// Sets one little-endian field from "OFFSET:SIZE=VALUE" (offset and value decimal or 0x hex, size
// 1, 2 or 4 bytes); false when the text is malformed or the field lies outside the record.
bool SetField(std::vector<std::uint8_t>& record, const std::string& field);
// Writes msRoot/PSP/SAVEDATA/QRTZ40030/ with DATA.BIN and its digests; false on a write failure.
bool Write(const std::filesystem::path& msRoot, const std::vector<std::uint8_t>& record);
// The stored DATA.BIN below msRoot (empty when there is none).
std::vector<std::uint8_t> Read(const std::filesystem::path& msRoot);

}  // namespace krakel_save
