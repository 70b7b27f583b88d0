// The action game module's entry: the launch mode and the menu system's top loop.
#pragma once

// Launch modes, read from the launcher's word.
constexpr int kLaunchNormal = 0;
constexpr int kLaunchMultiPlay = 2;  // straight into joining a multiplayer room
constexpr int kLaunchReturn = 3;     // straight back to the title after loading the save

// Menu results: how the player leaves the game.
constexpr int kMenuToLauncher = 0;
constexpr int kMenuToViewer = 1;

int KrakelAppMain(int argc, char** argv);
int GetLaunchMode();
// The launch mode of a launch word (exact, case and terminator included); null reads as none.
int LaunchModeOf(const char* word);

// The menu system's top loop; returns a menu result when the player leaves the game.
int KraMenuTest();
