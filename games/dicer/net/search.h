// The host search: a console that wants to join a game between consoles starts the link as a
// client, lists the rooms hosts announce nearby and joins one; the game then runs the host's mode.
#pragma once

constexpr int kSearchRows = 5;
constexpr int kSearchInputFrame = 24;  // frames the screen slides in before it takes input

struct SearchRow {
  char name[60];  // Shift-JIS
  int playMode;   // 1 TRIAL, 2 BATTLE, 3 WARS, 4 TRIAL LIMITED; anything else cannot be joined
  int players, maximum;
};

struct SearchState {
  int cursor = -1;  // -1 with no host listed
  int listShown = 1;
  int frames = 0;  // frames since the sub menu started
  int count = 0;
  SearchRow rows[kSearchRows];
};
extern SearchState searchState;

// The name a play mode is listed with ("ERROR0" for a mode no console runs).
const char* SearchModeName(int playMode);
void HSlistRefresh();
void HSinitSubMenu();
void HSrunSubMenu();
void HSexitMode();
void HSaddPrintMenu();
