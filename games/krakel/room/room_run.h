// The room screens' menu states: 26 room rule, 27 room lobby, 30 room search. Their run loops and
// the decisions that turn each screen's end into the next state and context words, the link
// ended on every way back (which returns a "MULTI PLAY" start to the launcher).
#pragma once

class kra_menu;
class kra_menuSearch;
class kra_menuEntry;

// Puts the three run loops into the menu's table of states.
void RoomRunLoopsInstall();

void RoomRuleDecide(kra_menu& menu, bool decided, int ante);
void RoomSearchDecide(kra_menu& menu, const kra_menuSearch& search);
void RoomEntryDecide(kra_menu& menu, const kra_menuEntry& lobby);
