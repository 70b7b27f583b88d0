// The dice puzzle's sound-bank names: one bank per cue with its slot group, and one per tune. The
// module loads them by name; the disc generator writes a bank under each name.
#pragma once

#include "games/dicer/app/se.h"

// Pairs sound cues and tunes with the names their banks are loaded by. A cue's number is its place
// in the cue table, which gives both the bank name and a slot group from 0 to 6, while a tune
// needs a name alone. The rows carry no numbers, so code that asks for a cue by number depends on
// their order.
struct CueBank {
  const char* bank;
  int group;
};
// BATTLE plays a face's voice as cue 59 + face, so face 1 must stay at entry 60, voice_1, and face
// 6 at entry 65, voice_6. A row too few still compiles and leaves a null bank name at the end.
inline constexpr CueBank kCueBanks[kCueCount] = {
    {"oksynth1", 0},    {"kyannseru", 0},  {"po_zu58", 0},     {"mainka_soru", 4}, {"sabuka_soru4", 4},
    {"trial2", 4},      {"battle2", 4},    {"wars2", 4},       {"puzzle2", 4},     {"manual2", 4},
    {"option2", 4},     {"dicealive", 3},  {"thunder2", 3},    {"diceslide", 2},   {"dicerot", 2},
    {"dicewood", 2},    {"dicestone", 2},  {"dicespark", 3},   {"dicedelete", 6},  {"dicehappy", 5},
    {"sunatti", 1},     {"manstamp", 2},   {"ready", 0},       {"gamestart", 0},   {"start_kane2", 0},
    {"sukoa20", 0},     {"levelup", 0},    {"kaunntorev", 0},  {"levelup2", 0},    {"atarunew11e", 3},
    {"one1", 1},        {"two1", 1},       {"three1", 1},      {"timeup1", 0},     {"se_gong", 0},
    {"voice_oute", 1},  {"voice_itadaki", 1}, {"perfect1", 0}, {"cong1", 0},       {"excellent1", 1},
    {"clear1", 1},      {"again1", 1},     {"tyekku", 1},      {"dainamaito", 1},  {"voice_final", 1},
    {"yatta_", 1},      {"voice_lucky", 1}, {"voice_happy", 1}, {"yahhou2", 1},    {"voice_ok", 1},
    {"ukki_n2", 1},     {"voice_very", 1}, {"voice_super", 1}, {"supesyaru2", 1},  {"voice_sexy", 1},
    {"yoxtu", 1},       {"axtu", 1},       {"a___", 1},        {"nnsyo", 1},       {"hoxtu", 1},
    {"voice_1", 1},     {"voice_2", 1},    {"voice_3", 1},     {"voice_4", 1},     {"voice_5", 1},
    {"voice_6", 1},     {"fight", 0},      {"board", 4},       {"se_kansei", 0},   {"cur2", 4},
    {"cur3", 4},        {"se_hanabi", 3},  {"baku1-2", 3},     {"baku2", 3},       {"mgse017", 4},
    {"mgse023", 4},     {"mgse042", 0},    {"mgse079", 0},     {"check2", 1},
};

// Indexed by tune number, so the order matters here too.
inline constexpr const char* kTuneBanks[kTuneCount] = {"dicer_04", "dicer_03", "trial_sub", "dicer_02", "manual",
                                        "option",   "dicer_01", "dicer_12",  "dicer_14", "dicer_07",
                                        "bt_jingle", "result",  "oiwai",     "douage",   "staffroll"};
