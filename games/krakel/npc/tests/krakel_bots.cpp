// A headless module that plays whole battles between four computer players and checks their brains
// every frame: `--argument "seed S battles N"`. Each battle: single mode, slots 0..3 computer
// players of characters 0..4 at levels drawn from the seed, on a versus stage (game types 21..35)
// drawn from the seed, one minute. Its last line:
//   krakel_bots: N battles ended, F frames, V violations, digest D
// A violation is a stall (a brain kept in one state longer than its turns allow, a step index that
// went back within a plan), an illegal pad word, a record out of its bounds or a queued move that
// the move check refuses; the digest covers
// every frame's pad words of the four slots, so the same seed gives the same digest.
// `--argument "seed S battles N story"` plays story and challenge stages (game types 0..20; even seeds
// start in challenge play, odd ones in story play, and the battles after alternate) with
// slot 0 a computer player against the stage's own enemies; an enemy's pad word may hold one
// direction and the buttons 0x10, 0x20, 0x400 and 0x800, its mode stays among 0..5 and 10, and
// every slot's pad word goes into the digest.
// `--argument "entry C"` plays the boss battle of game type 14 whose boss is C (27..31) up to its
// entrance's end and one second more, printing
//   krakel_bots: entry C ended after F frames, signal S
//   krakel_bots: entry sound 50 played N times
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/io/vlibfile.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_intro.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/npc/npc_brain.h"
#include "games/krakel/npc/npc_entry.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

constexpr char kDataDir[] = "disc0:/PSP_GAME/USRDIR/krakel/data/";
constexpr char kSoundDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/sound/";
constexpr int kPlayers = 4;
constexpr int kVersusFirst = 21, kVersusStages = 15;
constexpr int kCharas = 5, kLevels = 4;
constexpr int kWaitLimit = 22;  // frames: two rounds of re-plan turns
constexpr int kScanLimit = 26;  // frames: a scan, then the 25 frames after the last executed step
constexpr int kActBusy = 22;
constexpr int kStoryStages = 21;                 // game types 0..20
constexpr std::uint16_t kEnemyButtons = 0xc30;   // bomb, cross and the two action buttons
constexpr int kModeLast = 5, kModeHit = 10;
constexpr int kBossStage = 14, kFirstBoss = 27, kLastBoss = 31;
constexpr std::uint32_t kSecond = 60;  // sixtieths of a second
constexpr int kSeEntry = 50;

bool gStory = false;
int Watched() { return gStory ? kNpcSlots : kPlayers; }

struct Watch {
  int state = -1;
  int frames = 0;      // frames in `state`
  int stepIndex = 0;
};

struct Run {
  long frames = 0;
  long violations = 0;
  std::uint32_t digest = 2166136261u;  // FNV-1a over the pad words
  Watch watch[kNpcSlots];
} gRun;

void Violation(int slot, const char* what, int value) {
  ++gRun.violations;
  platform::logf("krakel_bots: slot %d %s %d at frame %ld", slot, what, value, gRun.frames);
}

void Digest(std::uint16_t word) {
  for (int byte = 0; byte < 2; ++byte) {
    gRun.digest ^= (word >> (8 * byte)) & 0xff;
    gRun.digest *= 16777619u;
  }
}

std::uint16_t CheckedPad(int slot) {
  const std::uint16_t word = NpcGetPad(slot);
  const SprObj* obj = BtlPsGetObj(slot);
  if (slot < Watched()) Digest(word);
  const bool legal = word == 0 || word == 1 || word == 2 || word == 4 || word == 8 || word == 0x10;
  const unsigned dirs = word & 0xfu;
  const bool enemyLegal = (dirs & (dirs - 1)) == 0 && (word & ~(0xfu | kEnemyButtons)) == 0;
  const bool enemy = obj && NpcIsStoryEnemy(obj);
  if (obj && obj->kind < kSprKindBomb && !(enemy ? enemyLegal : legal)) Violation(slot, "pad", word);
  return word;
}

// The frames a brain may stay in a state before it must have left.
int Limit(const BtlNpc& npc) {
  switch (npc.state) {
    case kNpcWait: return kWaitLimit;
    case kNpcScan: case kNpcPlan: return kScanLimit;
    case kNpcGoal: return npc.candidateCount + 1;
    default: return 1 << 30;
  }
}

// A plan just queued: each move of its path must pass the move check from the cell before it.
void CheckQueuedMoves(const BtlNpc& npc) {
  int x = npc.cellX, y = npc.cellY;
  for (int i = 0; i < npc.stepCount; ++i) {
    const NpcStep& step = npc.steps[i];
    const int toX = (step.until >> 8) & 0xff, toY = (step.until >> 16) & 0xff;
    if (step.action != 1 || (toX == x && toY == y)) continue;  // the centring step stays in its cell
    if (!BtlNpcCanStep(x, y, step.arg, CELL_BOMB, 0)) Violation(npc.slot, "queued move into a blocked cell, step", i);
    x = toX;
    y = toY;
  }
}

// Bosses 27 and 30 keep every queued cell off the outer three rings.
void CheckBorder(const BtlNpc& npc) {
  const int w = BtlGetMapWidth(), h = BtlGetMapHeight();
  for (int i = 0; i < npc.stepCount; ++i) {
    const std::uint32_t until = npc.steps[i].until;
    const int x = (until >> 8) & 0xff, y = (until >> 16) & 0xff;
    if (npc.steps[i].action == 1 && (until & 0x7f) == kNpcCondCentred && !(x > 2 && y > 2 && x < w - 3 && y < h - 3))
      Violation(npc.slot, "queued into the outer rings, step", i);
  }
}

void CheckRecord(BtlNpc& npc, Watch& watch) {
  if (npc.state > kNpcRun) Violation(npc.slot, "state", npc.state);
  if (npc.stepCount > kNpcSteps) Violation(npc.slot, "stepCount", npc.stepCount);
  if (npc.pathLength > kNpcPathCells) Violation(npc.slot, "pathLength", npc.pathLength);
  if (npc.candidateCount > kNpcCandidates) Violation(npc.slot, "candidateCount", npc.candidateCount);
  if (npc.mode > kModeLast && npc.mode != kModeHit) Violation(npc.slot, "mode", npc.mode);
  const SprObj* obj = BtlPsGetObj(npc.slot);
  const bool watched = BtlGetPhase() == kPhaseRun && obj && obj->kind < kSprKindBomb &&
                       BtlPsGetState(npc.slot) == kPsInPlay && obj->action != kActBusy;
  if (!watched || npc.state != watch.state) {
    // The enemies' own plan 4 walks with their own move checks (some pass soft blocks).
    if (watched && npc.state == kNpcRun && npc.planKind == kNpcPlanGeneral && !NpcIsStoryEnemy(obj))
      CheckQueuedMoves(npc);
    if (watched && npc.state == kNpcRun && (obj->type == 27 || obj->type == 30)) CheckBorder(npc);
    watch = {watched ? npc.state : -1, 0, npc.stepIndex};
    return;
  }
  if (npc.state == kNpcRun && npc.stepIndex < watch.stepIndex) Violation(npc.slot, "step index back to", npc.stepIndex);
  watch.stepIndex = npc.stepIndex;
  if (++watch.frames == Limit(npc)) Violation(npc.slot, "stalled in state", npc.state);
}

void CheckedDrive() {
  BtlNpcCtrlDrive();
  ++gRun.frames;
  for (int slot = 0; slot < Watched(); ++slot)
    if (BtlNpc* npc = BtlNpcGet(slot)) CheckRecord(*npc, gRun.watch[slot]);
}

void Install() {
  BtlNpcInstall();
  BtlNpcHooks hooks{CheckedPad, NpcSetParam, NpcNotifyPb};
  BtlNpcSetHooks(&hooks);
  BtlLoopHooks loop = BtlGetLoopHooks();
  loop.npcDrive = CheckedDrive;
  BtlSetLoopHooks(&loop);
}

// The boss entrance, reported, and then the clock put a second before time-up: the battle after
// the entrance is not what this run looks at.
int gEntrySounds = 0;  // plays of the entrance's sound

void CheckedEntry() {
  gEntrySounds = 0;
  BtlSetSeListener([](int index) { gEntrySounds += index == kSeEntry; });
  const int frames = NpcEntryRun();
  BtlSetSeListener(nullptr);
  const SprObj* boss = BtlPsGetObj(1);
  platform::logf("krakel_bots: entry %d ended after %d frames, signal %d", boss ? boss->type : -1, frames,
                 BtlStageGetSignal());
  platform::logf("krakel_bots: entry sound %d played %d times", kSeEntry, gEntrySounds);
  if (BtlGetTimeLimit() > kSecond) BtlSetElapsed(BtlGetTimeLimit() - kSecond);
}

// The boss stage whose boss is `boss`: it is player 0's character's own (27 + character).
void FillEntry(int boss) {
  BtlSetupSetMode(kBtlModeStory);
  BtlSetupSetGameType(kBossStage);
  BtlSetupGet()->time = 1;
  BtlSetupSetChara(0, boss - kFirstBoss);
  for (int slot = 0; slot < kBtlSlots; ++slot) BtlSetupSetKind(slot, slot <= 1 ? 2 : 0);
  BtlLoopHooks loop = BtlGetLoopHooks();
  loop.entryProc = CheckedEntry;
  BtlSetLoopHooks(&loop);
}

// A story stage in story or challenge play: slot 0 a hero driven by the general brain, the stage's enemies in the slots after.
void FillStory(std::uint32_t& rand, bool challenge) {
  BtlSetupSetMode(challenge ? kBtlModeChallenge : kBtlModeStory);
  BtlSetupSetGameType(vlibRandBetween(&rand, 0, kStoryStages - 1));
  BtlSetupGet()->time = 1;
  BtlSetupSetChara(0, vlibRandBetween(&rand, 0, kCharas - 1));
  const int enemies = BtlStageGetEnemy(0, kEnemyCount);
  for (int slot = 0; slot < kBtlSlots; ++slot) {
    BtlSetupSetKind(slot, slot <= enemies ? 2 : 0);
    BtlSetupSetNpcLevel(slot, vlibRandBetween(&rand, 0, kLevels - 1));
  }
  platform::logf("krakel_bots: %s type %d character %d enemies %d", challenge ? "challenge" : "story",
                 BtlSetupGetGameType(), BtlSetupGetChara(0), enemies);
}

// The battle the seed's generator draws next.
void FillSetup(std::uint32_t& rand) {
  BtlSetupSetMode(kBtlModeStory);
  BtlSetupSetGameType(kVersusFirst + vlibRandBetween(&rand, 0, kVersusStages - 1));
  BtlSetupGet()->time = 1;
  for (int slot = 0; slot < kBtlSlots; ++slot) {
    BtlSetupSetKind(slot, slot < kPlayers ? 2 : 0);
    BtlSetupSetChara(slot, slot < kPlayers ? vlibRandBetween(&rand, 0, kCharas - 1) : 0);
    BtlSetupSetNpcLevel(slot, vlibRandBetween(&rand, 0, kLevels - 1));
  }
  platform::logf("krakel_bots: type %d characters %d %d %d %d levels %d %d %d %d", BtlSetupGetGameType(),
                 BtlSetupGetChara(0), BtlSetupGetChara(1), BtlSetupGetChara(2), BtlSetupGetChara(3),
                 BtlSetupGetNpcLevel(0), BtlSetupGetNpcLevel(1), BtlSetupGetNpcLevel(2), BtlSetupGetNpcLevel(3));
}

}  // namespace

int AppMain(int argc, char** argv) {
  unsigned seed = 0;
  int battles = 0, boss = 0;
  char mode[8] = "";
  const char* arg = argc < 2 ? "" : argv[argc - 1];
  const bool entry = std::sscanf(arg, "entry %d", &boss) == 1;
  const int fields = entry ? 0 : std::sscanf(arg, "seed %u battles %d %7s", &seed, &battles, mode);
  gStory = fields == 3 && std::strcmp(mode, "story") == 0;
  if (entry ? boss < kFirstBoss || boss > kLastBoss : fields < 2 || (fields == 3 && !gStory)) {
    platform::logf("krakel_bots: usage --argument \"seed S battles N [story]\" or \"entry C\" (C 27..31)");
    return 2;
  }
  if (entry) battles = 1;
  vlibInitialize();
  InitializeGameData();
  vlibSetDataDir(kDataDir);
  vlibSoundSetWaveDir(kSoundDir);
  vlibRandSeed(seed);
  std::uint32_t rand = 0;
  vlibRandInit(&rand, seed);
  Install();
  BtlIntroSetPlayed(false);  // the brains are checked from the first frame of play
  BtlSetupAlloc();
  int ended = 0;
  for (int n = 0; n < battles; ++n) {
    BtlSetupReset();
    BtlInitGlobals();
    if (entry) {
      FillEntry(boss);
    } else if (gStory) {
      FillStory(rand, (seed + unsigned(n)) % 2 == 0);
    } else {
      FillSetup(rand);
    }
    btl_main();
    BtlUnlockEntry();
    ++ended;
  }
  BtlSetupFree();
  platform::logf("krakel_bots: %d battles ended, %ld frames, %ld violations, digest %08x", ended, gRun.frames,
                 gRun.violations, gRun.digest);
  return 0;
}

const platform::ModuleRecord platformModule = {"krakel_bots", 64, 0x4000, 256 * 1024, vlibMain};
