// The 100ATTACK menus: block grid, stage grid, option menu and their flow, the per-stage target
// counts and techniques, and the start and end of an answer replay.
#pragma once

#include <cstdint>

extern const std::int32_t kAttackTargets[100];
// The walking factor kept aside while an answer replay walks at its own pace.
extern float walkFactorKept;

// Block-grid position: 0..9 a block, 10 or 11 OPTIONS, 12..14 QUIT.
int title_100_block_menu();
// Stage-grid position: 0..9 a stage, 10 or more EXIT.
int title_menu23();
// 0 CHARACTERS, 1 OPTIONS, 2 MEMORY STICK, 3 EXIT.
int title_100_option_menu();
// 0 with chosenAttackStage set, -1 back to the mode choice.
int title_100_menu(int quickReturn);

// The block grid's sparkle for one frame: now and then (a draw of 1 in 40, then 60 frames of
// rest) a block other than the cursor's plays its whole motion; the block, or -1.
int CubistAttackSparkle(int position);
// A 100ATTACK answer of `turns` for a stage 0..99 against its best count: the first answer and a
// lower count are stored (a lower one is a new record); an equal or higher count, and a replay,
// store nothing.
enum : int { kAttackStored = 0, kAttackNewRecord = 1, kAttackNoRecord = 2 };
int CubistAttackRecord(int stage, int turns);
// Stages whose best count is not 0 and not above the target.
int CubistAttackPerfectCount();
// The stage index (0..99) of a block-grid cell and a stage-grid cell.
int CubistAttackStage(int blockColumn, int blockRow, int stageColumn, int stageRow);
// One frame of the block grid's input: a cursor move (cue 23) closes the box left and opens the
// box reached; while LEFT or RIGHT is held, the last move's two box sections play again.
void CubistAttackBlockInput(std::uint32_t held, std::uint32_t direction);
// One cursor move of the stage grid.
void CubistAttackStageGridMove(std::uint32_t direction);
// Loads a stage's recorded answer (stage number 1..100) and asks the next game to replay it.
void CubistAttackReplayStart(int stageNumber);
// Asks the next game to replay the answer in the replay buffer: demoMode 11 and the replay's
// walking factor, the player's own kept aside.
void CubistAttackReplayArm();
// Puts the kept walking factor back after a replay's game.
void CubistAttackReplayEnd();
