// The battle hand-off games' shared pieces (ninja and card): one sound table of 25 words, entries
// 0..23 the effect banks (the card game uses 0..11) (seHandles, played through the kit's playSe) and entry 24 the music
// (bgmHandles[0], what playMenuBgm plays), loaded and released one world frame apart; the wait for
// the battle's archive; and the menu world's 2D-layer removal before the hand-off.
#pragma once

#include <cstdint>

constexpr int kFwBattleSeEntries = 24;
constexpr int kFwBattleMusicEntry = 24;

// One world frame of whoever loads (the menu world or the battle's).
using FwFrameStep = void (*)();

// Loads `bank` into `entry` (0..24) after releasing what the entry held, and marks it; a bank
// that fails keeps its -1 and plays nothing.
void fwBattleBankLoad(int entry, const char* bank);
// Releases the entry's bank when it holds one (an unmarked entry is skipped).
void fwBattleBankRelease(int entry);
bool fwBattleBankHeld(int entry);
std::int32_t fwBattleBankHandle(int entry);
// Stops every effect, then releases the first `entries` entries one world frame apart (24
// frames for the whole table).
void fwBattleSeReleaseAll(FwFrameStep step, int entries = kFwBattleSeEntries);

enum class FwDataWait : int { Ready, Failed, LoopExit };
// Waits for the archive a world frame at a time. A load that fails (status 1) would keep the
// wait going for ever, so it ends it; so does the engine's loop-exit flag.
FwDataWait fwBattleWaitData(std::uint32_t archive, FwFrameStep step);

// Removes the menu world's two 2D layers and lets four world frames pass, so that the lists
// drawn with them are done before the world goes.
void fwRemove2dLayersSettled();
