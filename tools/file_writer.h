// The one way the data generators write a generated file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tools {

// Writes the bytes to the path, making its folders first; false, with the path on standard
// error, when the file cannot be written whole.
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& data);

}  // namespace tools
