// Writer of "VpX" packed files: a 2048-byte header with sizes and the MD5 digest of the
// contents, then the contents stored or compressed with zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

inline constexpr size_t kPackedHeaderBytes = 2048;

// Compressed when asked and zlib makes the body smaller than the contents; stored otherwise
// (the reader takes a body as stored exactly when it is not smaller).
std::vector<uint8_t> writePacked(const std::vector<uint8_t>& contents, bool compress = true);

}  // namespace tools
