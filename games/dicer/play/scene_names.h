// The file names of the field scene's models and motions, shared by the scene that loads them and
// the disc generator that writes them, so that a name can only be missing if both forget it.
#pragma once

constexpr int kDieKinds = 5;
constexpr int kFloorLevels = 10;

inline const char* const kDieKindFiles[kDieKinds] = {"dice.qmr", "dice_wood.qmr", "dice_ice.qmr", "dice_stone.qmr",
                                                     "dice_steel.qmr"};
inline const char* const kFloorLevelFiles[kFloorLevels] = {
    "p_map_lv01.qmr", "p_map_lv02.qmr", "p_map_lv03.qmr", "p_map_lv04.qmr", "p_map_lv05.qmr",
    "p_map_lv06.qmr", "p_map_lv07.qmr", "p_map_lv08.qmr", "p_map_lv09.qmr", "p_map_lv10.qmr"};
// The PUZZLE walker: character 2's first colour and its motion list (null-terminated).
inline const char kPuzzleCharFile[] = "a_rossi.qmr";
inline const char* const kPuzzleMotions[] = {"a_rossi_wait.qmm", "a_rossi_walk.qmm", "a_3_push.qmm",
                                             "a_3_down.qmm",     "a_3_sits_down.qmm", "a_3_banzai.qmm",
                                             nullptr};
inline const char kHappyTopFile[] = "happyone_top.qmr";
inline const char kHappySideFile[] = "happyone_side.qmr";
inline const char* const kHappyTopMotions[] = {"happyone_top.qmm", nullptr};
inline const char* const kHappySideMotions[] = {"happyone_side.qmm", nullptr};
inline const char kSmokeFile[] = "smoke_all.qmr";
