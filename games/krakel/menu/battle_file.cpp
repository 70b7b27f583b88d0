// The menu system, unless the host file "krakel_battle.txt" is there: then the menus are skipped and
// the battles to run and the way out are read from the file, lines of "key value..." (unknown keys
// are skipped, so later keys can join):
//   mode M, type T, time S        the setup record's battle mode, game type and time setting
//   chara C0 C1 ...               characters of player slots 0, 1, ... in order
//   kinds K0 K1 ...               kinds of player slots 0, 1, ... (0 none, 1 human, 2 computer)
//   npc N                         slots 1..N computer players of characters 1..N, slots above empty
//   revenant R                    the revenant rule (versus on one console: its computer players)
//   battles N                     battles run as the menus run them (1 when absent, 0 none)
//   exit 1                        leaves for the online viewer; else the launcher
//   intro 0                       battles open straight on the play view (no flight, title or
//                                 start effect) for runs about what follows; 1 (absent) as played
//   equip H P0 P1 P2              the game data's parts equipped on hero H (as the equip screen)
// Network versus between consoles, each with its own file:
//   net host | net client         opens the room (rule 0) or joins the first room heard
//   members N                     the host starts the room with N members (2 to 5)
//   stage S                       versus stage S (game type 21 + S); `type 36` the ante battle
//   charas C0 C1 C2 C3 C4         the members' characters
//   revenant R, pbrule R, shuffle F, ante A, winner W   the rules, the ante value and the winner
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_intro.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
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
  BtlSetupSetRevenantRule(ValueOf(text, "revenant", 0));
  const int bots = ValueOf(text, "npc", -1);
  for (int slot = 1; bots >= 0 && slot < kBtlSlots; ++slot) {
    BtlSetupSetKind(slot, slot <= bots ? 2 : 0);
    BtlSetupSetChara(slot, slot <= bots ? slot : 0);
  }
}

constexpr int kVersusStageType = 21;  // versus stage 0's game type

// The rules of a network battle as the rule screens would set them.
void FillNetRules(const char* text) {
  BtlSetupSetGameType(ValueOf(text, "type", kVersusStageType + ValueOf(text, "stage", 0)));
  BtlSetupGet()->time = std::int8_t(ValueOf(text, "time", BtlSetupGetTime()));
  BtlSetupSetRevenantRule(ValueOf(text, "revenant", 0));
  BtlSetupSetPbRule(ValueOf(text, "pbrule", 0));
  BtlSetupSetStartShuffle(ValueOf(text, "shuffle", 0));
  BtlSetupSetAnteRand(ValueOf(text, "ante", 0));
  const int winner = ValueOf(text, "winner", -1);
  if (winner >= 0) BtlSetupSetWinners(winner == 0, winner == 1, winner == 2, winner == 3, winner == 4);
}

void Equip(const char* text) {
  int hero = -1;
  ListOf(text, "equip", 1 + kGameDataSlots, [&](int i, int value) {
    if (i == 0) hero = value;
    else GameDataSetCustomSlot(hero, value);
  });
}

// As the lobby runs network battles: the room, game mode with every member, then each battle with
// the members' characters; the room is ended after the last battle or a network failure.
void RunNetBattles(const char* text, bool host) {
  Equip(text);
  vnet_Initialize(host ? 1 : 0, 0);
  int charas[kNetMembersMax] = {};
  ListOf(text, "charas", kNetMembersMax, [&](int slot, int chara) { charas[slot] = chara; });
  BtlSetupAlloc();
  if (NetRoomMade() && BtlNetEnterGame(ValueOf(text, "members", 2)) == 0) {
    for (int n = 0; n < ValueOf(text, "battles", 1); ++n) {
      BtlSetupReset();
      BtlInitGlobals();
      FillNetRules(text);
      if (BtlNetRunVersus(charas) < 0) break;
      BtlUnlockEntry();
    }
  }
  BtlSetupFree();
  NetTerminate();
}

// As the menus run a battle: a fresh setup record and battle globals, the fields, the battle, and
// the entries unlocked again.
void RunBattles(const char* text) {
  const int battles = ValueOf(text, "battles", 1);
  if (battles <= 0) return;
  Equip(text);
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
  BtlIntroSetPlayed(ValueOf(text, "intro", 1) != 0);
  const char* net = LineOf(text, "net");
  if (net) RunNetBattles(text, std::strncmp(net, " host", 5) == 0);
  else RunBattles(text);
  return ValueOf(text, "exit", kMenuToLauncher);
}
