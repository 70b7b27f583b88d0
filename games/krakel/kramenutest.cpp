// The menu system, unless the host file "krakel_battle.txt" is there: then the menus are skipped and
// the battles to run and the way out are read from the file, lines of "key value..." (unknown keys
// are skipped, so later keys can join):
//   mode M, type T, time S        the setup record's battle mode, game type and time setting
//   chara C0 C1 ...               characters of player slots 0, 1, ... in order
//   kinds K0 K1 ...               kinds of player slots 0, 1, ... (0 none, 1 human, 2 computer)
//   npc N                         slots 1..N computer players of characters 1..N, slots above empty
//   battles N                     battles run as the menus run them (1 when absent, 0 none)
//   exit 1                        leaves for the online viewer; else the launcher
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "platform/io/io.h"

namespace {

constexpr int kFileBytes = 4096;  // bytes read of the file at most

// The line of `text` that starts with `key`, just after the key; null when there is none.
const char* LineOf(const char* text, const char* key) {
  const std::size_t keyLength = std::strlen(key);
  for (const char* line = text; line && *line; line = std::strchr(line, '\n'), line = line ? line + 1 : nullptr)
    if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ' ') return line + keyLength;
  return nullptr;
}

// The number after `key`, or `fallback`.
int ValueOf(const char* text, const char* key, int fallback) {
  int value = 0;
  const char* rest = LineOf(text, key);
  return rest && std::sscanf(rest, "%d", &value) == 1 ? value : fallback;
}

// Calls `set`(index, value) for each number of the key's line, at most `max`.
template <typename Set>
void ListOf(const char* text, const char* key, int max, Set set) {
  const char* rest = LineOf(text, key);
  for (int i = 0; rest && i < max; ++i) {
    char* end = nullptr;
    const long value = std::strtol(rest, &end, 10);
    if (end == rest) return;
    set(i, int(value));
    rest = *end == '\n' ? nullptr : end;
  }
}

// The fields a battle takes from the file, over a reset record.
void FillSetup(const char* text) {
  BtlSetupSetMode(ValueOf(text, "mode", kBtlModeStory));
  BtlSetupSetGameType(ValueOf(text, "type", 0));
  BtlSetupGet()->time = std::int8_t(ValueOf(text, "time", BtlSetupGetTime()));
  ListOf(text, "chara", kBtlSlots, [](int slot, int chara) { BtlSetupSetChara(slot, chara); });
  ListOf(text, "kinds", kBtlSlots, [](int slot, int kind) { BtlSetupSetKind(slot, kind); });
  const int bots = ValueOf(text, "npc", -1);
  for (int slot = 1; bots >= 0 && slot < kBtlSlots; ++slot) {
    BtlSetupSetKind(slot, slot <= bots ? 2 : 0);
    BtlSetupSetChara(slot, slot <= bots ? slot : 0);
  }
}

// As the menus run a battle: a fresh setup record and battle globals, the fields, the battle, and
// the entries unlocked again.
void RunBattles(const char* text) {
  const int battles = ValueOf(text, "battles", 1);
  if (battles <= 0) return;
  BtlSetupAlloc();
  for (int n = 0; n < battles; ++n) {
    BtlSetupReset();
    BtlInitGlobals();
    FillSetup(text);
    btl_main();
    BtlUnlockEntry();
  }
  BtlSetupFree();
}

}  // namespace

int KraMenuTest() {
  static char text[kFileBytes + 1];
  std::memset(text, 0, sizeof text);
  // The engine's files serve the disc and the Memory Stick only; the host folder is the system's.
  const SceUID file = sceIoOpen("host0:krakel_battle.txt", SCE_O_RDONLY, 0);
  if (file < 0) return KraMenuRun(GetLaunchMode());
  sceIoRead(file, text, kFileBytes);
  sceIoClose(file);
  RunBattles(text);
  return ValueOf(text, "exit", kMenuToLauncher);
}
