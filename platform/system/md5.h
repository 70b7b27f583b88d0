// MD5 message digests (RFC 1321), computed by the system's libmd.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::system {

using Md5Digest = std::array<uint8_t, 16>;

Md5Digest md5(const void* data, size_t size);
// The digest as 32 lower-case hexadecimal digits.
std::string md5Hex(const Md5Digest& digest);

}  // namespace platform::system
