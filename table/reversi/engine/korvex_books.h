// The opening books shipped in the module. Their bytes are written at build time by the book
// writer (tools/reversibook) from the engine's own search; the game installs them once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "table/reversi/engine/korvex.h"

namespace Korvex {

struct BookData {
  const uint8_t* data;
  size_t size;
};
extern const BookData kShippedBooks[kBookCount];

// Installs every shipped book by its role; false when one of them is refused.
inline bool InstallShippedBooks() {
  bool all = true;
  for (int role = 0; role < kBookCount; ++role)
    all = SetBook(role, kShippedBooks[role].data, kShippedBooks[role].size) && all;
  return all;
}

}  // namespace Korvex
