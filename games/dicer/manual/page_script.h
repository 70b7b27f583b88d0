// The manual's page data as its pages keep it: a walker script in run-length text and a list of
// dice to put, read by one reader for the game and for the disc's checks, and the interpreter that
// turns a script into a scripted player's pad, one code per 24 frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PlayerPad;

constexpr std::int16_t kScriptEnd = -1;
constexpr int kScriptCodeFrames = 24;  // frames one code holds

struct ManualDie {
  int x, y;            // 0-based playable cell
  std::uint16_t code;  // die-orientation code
};

struct ManualPageData {
  std::vector<std::int16_t> script;  // player 0's: codes 0..4, the end code last
  std::vector<std::vector<std::int16_t>> others;  // the scripts of players 1.. in order
  std::vector<ManualDie> dice;
};

// Script text: space-separated symbols, each "n×S" (n 1..999) or "S", S one of – U R D L |; the bar
// (the end code) is last and only there. Dice text: triples "(x,y,code)" with x and y 0..9 and the
// code in hexadecimal, one of the 24 orientation codes. Each answers false, with the reason, when
// the text breaks a rule.
bool ManualScriptParse(std::string_view text, std::vector<std::int16_t>* codes, std::string* error);
bool ManualDiceParse(std::string_view text, std::vector<ManualDie>* dice, std::string* error);
// A page file: a "script " line per scripted player, player 0's first, and a "dice " line (the
// dice line may be absent).
bool ManualPageParse(std::string_view text, ManualPageData* page, std::string* error);

// One frame of a scripted player: the pad is cleared; on a multiple of 24 frames the code at
// `index` becomes the command and the index moves on, except for the end code (and any index at or
// past the script's end, which reads as the end code), which leaves the command, logs the end and
// answers 0 so the script starts again. The command holds one direction bit. Answers the index.
int calcSCRIPT(PlayerPad& pad, int& command, const std::vector<std::int16_t>& script, int index, int frame);
