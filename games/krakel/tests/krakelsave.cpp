// Writes an action-game save on a Memory Stick folder: the defaults of a new game with the given
// fields set, as the module would have saved it.
//   krakelsave MS_DIR [OFFSET:SIZE=VALUE ...]
#include <cstdio>

#include "games/krakel/tests/krakel_save_fixture.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: krakelsave MS_DIR [OFFSET:SIZE=VALUE ...]\n");
    return 2;
  }
  std::vector<std::uint8_t> record = krakel_save::DefaultRecord();
  for (int i = 2; i < argc; ++i) {
    if (!krakel_save::SetField(record, argv[i])) {
      std::fprintf(stderr, "krakelsave: not a field of the %zu-byte record: %s\n", record.size(), argv[i]);
      return 2;
    }
  }
  if (!krakel_save::Write(argv[1], record)) {
    std::fprintf(stderr, "krakelsave: cannot write below %s\n", argv[1]);
    return 1;
  }
  return 0;
}
