// The menu states' run loops: each runs one screen until it is done and turns the screen's decision
// into the next state.
#pragma once

#include <cstdint>

#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_title.h"

// The opening movie's run loop (the story's first start runs it); the title follows.
void kra_menuOpenMain(kra_menu& menu);
// A story's first start: the opening movie and the first battle (the battle marks it played once
// it is won), and the transformation prologue unless the battle led back to the title.
void KraMenuFirstStart(kra_menu& menu);
// The area-clear scene's run loop with its loads, for hero 0..4; final 1 after the last area. The
// menu state is left as it was.
void kra_clearDirectionMain(kra_menu& menu, int hero, int final);
// The title run loop's decision: the next state and context words for a choice code.
void TitleDecide(kra_menu& menu, bool decided, int code);
// The lost-room path: the net layer down, back to the title; a "MULTI PLAY" start ends the menus.
void MenuLostRoom(kra_menu& menu, int launchMode);
// The stage select's and the name entry's decisions.
void StageDecide(kra_menu& menu, bool decided, int stage);
void NameEntryDecide(kra_menu& menu, bool decided);
// The area select's result: the character select of the chosen area's set, the title on a cancel.
void AreaDecide(kra_menu& menu, bool decided, int area);
// The character select's result: the character id of `position` in `mode` when decided, and the
// stage or item select next (the area select or challenge menu on a cancel) by the challenge word.
void CharaDecide(kra_menu& menu, bool decided, int mode, int position);
// The challenge menu's result: the challenge mode and next state of the choice; the way out when
// nothing was decided.
void ChallengeDecide(kra_menu& menu, bool decided, int choice);
// The item select's result: the challenge battle when decided; otherwise the character select of
// challenge modes 0 and 1, or the challenge menu (the challenge left) for the others.
void ItemSelectDecide(kra_menu& menu, bool decided);
void OptionDecide(kra_menu& menu, bool decided, int select);
// The records' result: select 3 the customization, 4 the options; the options when nothing was
// decided.
void DataDecide(kra_menu& menu, bool decided, int select);
// The customization's result: the options, unless it ended with its window cursor on the save,
// which runs the screen again.
void CustomDecide(kra_menu& menu, bool ended, int winCursor);
