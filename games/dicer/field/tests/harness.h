// A small harness over the field rules: a mode set up in a few words, hooks that record every
// call out, a frame step in the modes' order and a digest of the whole field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "games/dicer/field/field.h"

struct HookCall {
  std::string name;
  int a = 0, b = 0, c = 0, d = 0;
};
extern std::vector<HookCall> hookCalls;

struct FieldSetup {
  int modeKind = kFieldTrial;
  int width = 7, height = 7;  // cells
  int walkers = 1;
  int records = 52;
  int startDice = 0;
  int speed = 130;  // world units per frame
};

// Empties the field, walkers and spawner, installs the recording hooks and resets the grid.
void FieldTestReset(const FieldSetup& setup);
// One play frame as the modes run it: walkers, then dice; the frame counter then advances.
void FieldTestFrame();
int CallCount(const char* name);
std::vector<HookCall> CallsNamed(const char* name);
// A walker placed and given the setup's speed, in play.
void PutWalker(int n, int x, int y);
// A standing die in the first free record (a spawned one would still be rising); its record, or
// kNoDie when none is free.
int Stand(int x, int y, std::uint16_t code);
