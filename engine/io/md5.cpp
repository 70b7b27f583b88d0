// The digest that packed files carry, computed by the platform's MD5 routine.
#include "engine/io/md5.h"

#include <cstring>

#include "platform/system/md5.h"

void vlibMd5Digest(const void* data, size_t size, uint8_t digest[16]) {
  const platform::system::Md5Digest d = platform::system::md5(data, size);
  std::memcpy(digest, d.data(), d.size());
}
