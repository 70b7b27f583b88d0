// Writes a table game's save on a Memory Stick folder for the test modules: a record holding a
// value under the game's key, or a broken one (its digest does not match its data).
//
//   save_fixture koikoi|reversi VALUE|broken MSDIR
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "table/engine/save/save_identity.h"
#include "tools/mssave/mssave.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: save_fixture koikoi|reversi VALUE|broken MSDIR\n");
    return 2;
  }
  const SaveIdentity& game = std::strcmp(argv[1], "koikoi") == 0 ? kKoikoiSave : kReversiSave;
  tools::mssave::Save save;
  save.folder = std::string(kProductCode) + game.saveName;
  const bool broken = std::strcmp(argv[2], "broken") == 0;
  const uint32_t value = broken ? 77 : uint32_t(std::strtol(argv[2], nullptr, 10));
  save.data = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  save.title = "fixture";
  save.savedataTitle = "fixture";
  save.detail = "fixture";
  std::memcpy(save.key.data(), game.key, 16);
  save.wrongDigest = broken;
  return tools::mssave::write(argv[3], save) ? 0 : 1;
}
