// MD5 message digest (RFC 1321): the digest that packed files carry for their unpacked contents.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the 16-byte digest of size bytes at data into digest.
void vlibMd5Digest(const void* data, size_t size, uint8_t digest[16]);
