// Stands in for the menu system until it exists: the way out is read from the host file
// "krakel_battle.txt", lines of "key value" (unknown keys are skipped, so later keys can join).
// "exit 1" leaves for the online viewer; no file, or no such line, leaves for the launcher.
#include <cstdio>
#include <cstring>

#include "games/krakel/krakel_entry.h"
#include "platform/io/io.h"

namespace {

constexpr int kFileBytes = 4096;  // bytes read of the file at most

// The number after `key` at the start of a line of `text`, or `fallback`.
int ValueOf(const char* text, const char* key, int fallback) {
  const std::size_t keyLength = std::strlen(key);
  for (const char* line = text; line && *line; line = std::strchr(line, '\n'), line = line ? line + 1 : nullptr) {
    int value = 0;
    if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ' ' &&
        std::sscanf(line + keyLength, "%d", &value) == 1)
      return value;
  }
  return fallback;
}

}  // namespace

int KraMenuTest() {
  static char text[kFileBytes + 1];
  std::memset(text, 0, sizeof text);
  // The engine's files serve the disc and the Memory Stick only; the host folder is the system's.
  const SceUID file = sceIoOpen("host0:krakel_battle.txt", SCE_O_RDONLY, 0);
  if (file < 0) return kMenuToLauncher;
  sceIoRead(file, text, kFileBytes);
  sceIoClose(file);
  return ValueOf(text, "exit", kMenuToLauncher);
}
