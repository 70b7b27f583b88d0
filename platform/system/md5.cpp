/*
 * Hashes a buffer in one go and spells a digest as text, high nibble first, so the byte 0x0A
 * becomes "0a" and keeps its zero.
 */
#include "platform/system/md5.h"

#include <md5.h>

namespace platform::system {

Md5Digest md5(const void* data, size_t size) {
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, static_cast<const uint8_t*>(data), size);
  Md5Digest digest;
  MD5Final(digest.data(), &context);
  return digest;
}

std::string md5Hex(const Md5Digest& digest) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

}  // namespace platform::system
