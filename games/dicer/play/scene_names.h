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
// The checkered floors of TRIAL (7 x 7), BATTLE (8 x 8) and WARS (10 x 10), each one model centred
// on its field; the manual shows the 7 x 7, 8 x 8 or 10 x 10 one by its page.
constexpr int kFieldMaps = 3;
inline const char* const kFieldMapFiles[kFieldMaps] = {"m_map.qmr", "battle_map.qmr", "wars_map.qmr"};
inline const char* const kManualMapFiles[kFieldMaps] = {"m_map.qmr", "m_map8.qmr", "wars_map.qmr"};
inline constexpr int kFieldMapCells[kFieldMaps] = {7, 8, 10};
// The PUZZLE walker: character 2's first colour and its motion list (null-terminated).
inline const char kPuzzleCharFile[] = "a_rossi.qmr";
inline const char* const kPuzzleMotions[] = {"a_rossi_wait.qmm", "a_rossi_walk.qmm", "a_3_push.qmm",
                                             "a_3_down.qmm",     "a_3_sits_down.qmm", "a_3_banzai.qmm",
                                             nullptr};
// BATTLE's, WARS's and the manual's walkers: character 2 in each of the five colours (slots 0 to
// 4, a player's slot its colour), with the versus or the manual motion list; an empty name leaves
// its motion slot empty.
constexpr int kColourChars = 5;
inline const char* const kColourCharFiles[kColourChars] = {"a_rossi.qmr", "a_azul.qmr", "a_verde.qmr", "a_momo.qmr",
                                                           "a_huang.qmr"};
inline const char* const kVersusMotions[] = {
    "a_rossi_wait.qmm", "a_rossi_walk.qmm", "a_3_push.qmm",    "a_3_down.qmm",      "a_3_sits_down.qmm", "",
    "a_3_press.qmm",    "a_3_greed_r.qmm",  "a_3_greed_b.qmm", "a_3_greed_g.qmm",   "a_3_greed_p.qmm",   "a_3_greed_y.qmm",
    "a_3_win3.qmm",     "a_3_win4.qmm",     "",                "a_3_lose2.qmm",     "a_3_lose3.qmm",     "a_3_dance1.qmm",
    "a_3_doage_u.qmm",  "a_3_doage_d.qmm",  "a_3_btl_start.qmm", nullptr};
inline const char* const kManualMotions[] = {
    "a_rossi_wait.qmm", "a_rossi_walk.qmm", "a_3_push.qmm",    "a_3_down.qmm",    "a_3_sits_down.qmm", "a_3_banzai.qmm",
    "a_3_press.qmm",    "a_3_greed_r.qmm",  "a_3_greed_b.qmm", "a_3_greed_g.qmm", "a_3_greed_p.qmm",   "a_3_greed_y.qmm",
    "a_3_win3.qmm",     "",                 "a_3_lose1.qmm",   "a_3_lose2.qmm",   "",                  "",
    "",                 "",                 "a_3_btl_start.qmm", nullptr};
// TRIAL's walkers: slot character x 5 + colour (character 0..5, colour 0..4), each loaded on
// demand with its character's motion list (character 0 its own, the others character 2's).
constexpr int kTrialCharacters = 6;
inline const char* const kTrialCharFiles[kTrialCharacters * kColourChars] = {
    "a_1.qmr",     "a_1_azul.qmr", "a_1_verde.qmr", "a_1_momo.qmr", "a_1_huang.qmr",
    "a_2.qmr",     "a_2_azul.qmr", "a_2_verde.qmr", "a_2_momo.qmr", "a_2_huang.qmr",
    "a_rossi.qmr", "a_azul.qmr",   "a_verde.qmr",   "a_momo.qmr",   "a_huang.qmr",
    "a_4.qmr",     "a_4_azul.qmr", "a_4_verde.qmr", "a_4_momo.qmr", "a_4_huang.qmr",
    "a_5.qmr",     "a_5_azul.qmr", "a_5_verde.qmr", "a_5_momo.qmr", "a_5_huang.qmr",
    "a_6.qmr",     "a_6_azul.qmr", "a_6_verde.qmr", "a_6_momo.qmr", "a_6_huang.qmr"};
inline const char* const kTrialFirstMotions[] = {"a_1_wait.qmm", "a_1_walk.qmm", "a_1_push.qmm", "a_1_down.qmm",
                                                 "a_1_sits_down.qmm", "", "a_1_press.qmm", "", "", "", "", "",
                                                 "a_1_win3.qmm", nullptr};
inline const char* const kTrialMotions[] = {"a_rossi_wait.qmm", "a_rossi_walk.qmm", "a_3_push.qmm", "a_3_down.qmm",
                                            "a_3_sits_down.qmm", "", "a_3_press.qmm", "", "", "", "", "",
                                            "a_3_win3.qmm", nullptr};
inline const char kHappyTopFile[] = "happyone_top.qmr";
inline const char kHappySideFile[] = "happyone_side.qmr";
inline const char* const kHappyTopMotions[] = {"happyone_top.qmm", nullptr};
inline const char* const kHappySideMotions[] = {"happyone_side.qmm", nullptr};
inline const char kSmokeFile[] = "smoke_all.qmr";
// The smoke model's texture that each frame's picture replaces.
inline const char kSmokeTexture[] = "smoke_008";
// The paper pieces of a burst: 15 models, further pieces copies of them in turn.
constexpr int kPieceModels = 15;
inline const char* const kPieceFiles[kPieceModels] = {
    "kami_02.qmr", "kami_03.qmr", "kami_04.qmr", "kami_05.qmr", "kami_06.qmr", "kami_07.qmr", "kami_08.qmr", "kami_09.qmr",
    "kami_10.qmr", "kami_11.qmr", "kami_12.qmr", "kami_13.qmr", "kami_14.qmr", "kami_15.qmr", "kami_16.qmr"};

// The main menu's scene: the menu model with one motion per phase (first entry, later entries,
// waiting, then the six leaving flights), the cursor and cap models, one grid line and one beam
// segment copied for the grid and the trails, five characters sharing one motion list, and the
// world camera's motion.
inline const char kMenuModelFile[] = "main.qmr";
inline const char* const kMenuModelMotions[] = {"main_a01.qmm", "main_a02.qmm", "main_wait.qmm", "main_try.qmm",
                                                "main_btl.qmm", "main_wrs.qmm", "main_pzl.qmm",  "main_mnl.qmm",
                                                "main_opt.qmm", nullptr};
// Frames each menu-model motion lasts (the waiting motion is only ever held at its start).
inline constexpr int kMenuMotionFrames[9] = {104, 23, 60, 79, 79, 79, 79, 79, 79};
// The menu's camera flight, played in sections: in (0 to 1.73 s), held, down toward an item (2.52 to
// 4.15 s) and back in for later entries (4.18 to 4.65 s).
inline const char kMenuCameraFile[] = "main_cam.qmm";
inline constexpr float kMenuCameraSeconds = 4.65f;
inline const char kMenuCursorFile[] = "main_cursor.qmr";
inline const char kMenuCapFile[] = "main_cap.qmr";
inline const char kMenuLineFile[] = "main_line.qmr";
inline const char kMenuBeamFile[] = "main_beam.qmr";
inline constexpr int kMenuCharMotionCount = 26;
inline const char* const kMenuCharFiles[5] = {"m_chr00.qmr", "m_chr01.qmr", "m_chr02.qmr", "m_chr03.qmr",
                                              "m_chr04.qmr"};
inline const char* const kMenuCharMotions[kMenuCharMotionCount + 1] = {
    "m_wait.qmm", "m_walk.qmm", "m_trip.qmm", "m_stumble.qmm", "m_04.qmm",    "m_05.qmm",    "m_06.qmm",
    "m_07.qmm",   "m_08.qmm",   "m_09.qmm",   "m_10.qmm",      "m_11.qmm",    "m_12.qmm",    "m_13.qmm",
    "m_14.qmm",   "m_15.qmm",   "m_16.qmm",   "m_17.qmm",      "m_18.qmm",    "m_19.qmm",    "m_20.qmm",
    "m_pose0.qmm", "m_pose1.qmm", "m_pose2.qmm", "m_pose3.qmm", "m_pose4.qmm", nullptr};
// Frames each character motion lasts: the idle loop, the 13-frame walk cycle, the two stumbles,
// the performances and the five stop poses.
inline constexpr int kMenuCharMotionFrames[kMenuCharMotionCount] = {
    60, 13, 30, 40, 30, 60, 60, 70, 60, 80, 60, 70, 60, 80, 60, 70, 60, 80, 60, 70, 60, 45, 45, 45, 45, 45};
