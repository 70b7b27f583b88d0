// The card battle shell: its own world, the battle archive and sound banks around one match.
#pragma once

#include <cstdint>

constexpr const char* kCardDataDir = "disc0:/PSP_GAME/USRDIR/card/data/";

// Runs one whole match with the rule word (cardRuleWord) and returns when it is finished or
// abandoned, or when the archive cannot be loaded.
void card_btlMenu(std::int32_t ruleWord);
// One frame of the shell's world; nothing while no shell runs.
void cardShellFrame();
