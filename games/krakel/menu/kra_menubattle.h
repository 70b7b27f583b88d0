// The battles the menus run: the story battle, the first battle of a new game and the challenge
// battle. Each fills the setup record, hands the game to the battle (which builds its own world)
// and turns the battle's result into the next menu state.
#pragma once

#include "games/krakel/menu/kra_menu.h"

// The battle itself; btl_main unless a test scripts one.
extern int (*gMenuBattleMain)();

// What a story battle earned.
enum StoryOutcome { kStoryNothing = 0, kStoryTransform = 1, kStorySecondSetClear = 2 };

// The clear bits of a character's set: stages 0..4 for characters 0..4, stages 5..14 for 5..9.
int StoryClearBits(int chara);
// Bits that changed to the whole set (31 for the first set, 1023 for the second) earn an outcome.
StoryOutcome StoryClearOutcome(int chara, int before, int after);
// The menu state after a story battle's result; a result outside 0..2 replays the stage.
int StoryNextState(int result, int gameType);

// The menu's world, textures, words and sound-effect archive go before a battle (the battle's world
// takes the memory), and its data archives unless the screen after the battle keeps them; a new
// world comes after it.
void MenuLeaveForBattle(kra_menu& menu, bool keepArchives);
void MenuWorldRelease(kra_menu& menu);
void MenuWorldCreate(kra_menu& menu);
// Player 0's character, the mode and game type into the setup record, traced, then the battle and
// the entries unlocked again; the battle's result.
int MenuRunBattle(int mode, int type, int chara);

// Sets up and runs the story battle of m_CharaNum on m_StageNum, sets m_State and returns the
// outcome.
StoryOutcome kra_menuBattleMain(kra_menu& menu);
// The first battle of a new game (hero 5 on game type 37); sets m_State.
void kra_menuFirstDirectMain(kra_menu& menu);
// The challenge of m_ChallengeMode; the challenge result (state 22) next.
void kra_menuBattleChallengeMain(kra_menu& menu);

// The run loops of states 17 and 19, and the story start's first battle (state 4).
void MenuStoryBattleRun(kra_menu& menu);
void MenuChallengeBattleRun(kra_menu& menu);
void MenuFirstBattleRun(kra_menu& menu);
