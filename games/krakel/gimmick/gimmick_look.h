// The files the gimmick units load from the gimmick folder: each model with its motion and the
// motion's length. One table, read by the units that load them and by the disc's writer that
// makes them.
#pragma once

struct GimmickModelFile {
  const char* stem;    // model "<stem>.qms.psp.qmr"
  const char* motion;  // motion "<motion>.qms.qmm"; "" none
  float seconds;       // the motion's length
};

constexpr char kGimmickModelExt[] = ".qms.psp.qmr";
constexpr char kGimmickMotionExt[] = ".qms.qmm";

// Conveyor stages: the switch, its base, the display of the large and of the small stage.
constexpr GimmickModelFile kGimmickSwitch = {"gimmick08_01", "gimmick08_01", 0.5f};
constexpr GimmickModelFile kGimmickSwitchBase = {"gimmick08_02", "", 0};
constexpr GimmickModelFile kGimmickConveyorWide = {"konbea_12", "konbea_12", 1.0f};
constexpr GimmickModelFile kGimmickConveyorSmall = {"konbea_27", "konbea_27", 1.0f};
// Panel stages: whole and cracked panels, the top.
constexpr GimmickModelFile kGimmickPanelWhole = {"map04_fa", "", 0};
constexpr GimmickModelFile kGimmickPanelCracked = {"map04_fc", "", 0};
constexpr GimmickModelFile kGimmickTop = {"map04_top", "map04_top", 1.2f};
// Deflector stages: the cross and the corner (arms down and right when unturned).
constexpr GimmickModelFile kGimmickCross = {"gimmick04_1", "", 0};
constexpr GimmickModelFile kGimmickCorner = {"gimmick04_2", "", 0};
// Speed stages: the stop panel and the levels 1..5, by level.
constexpr GimmickModelFile kGimmickSpeed[6] = {{"gimmick01_stop", "", 0}, {"gimmick01_1", "", 0},
                                               {"gimmick01_2", "", 0},    {"gimmick01_3", "", 0},
                                               {"gimmick01_4", "", 0},    {"gimmick01_5", "", 0}};
constexpr const char* kGimmickSpeedLabels[6] = {"STOP", "1", "2", "3", "4", "5"};
// The turning bar: its motion turns the arm a quarter a second, from pointing left at 0.0.
constexpr GimmickModelFile kGimmickBar = {"gimmick03", "gimmick03_1", 4.0f};
constexpr GimmickModelFile kGimmickFan = {"gm_fan", "gm_fan", 1.0f};
// The pillar: its motion lowers it into the floor over its second.
constexpr GimmickModelFile kGimmickPillar = {"gimmick06", "gimmick06_1", 1.0f};
// The dressing pad's frame and its glowing top.
constexpr GimmickModelFile kGimmickDressFrame = {"gimmick09_01", "", 0};
constexpr GimmickModelFile kGimmickDressGlow = {"gimmick09_02", "gimmick09_02", 1.0f};
constexpr GimmickModelFile kGimmickBarrel = {"gimmick10", "", 0};

// The fan stages' particle pictures: leaves (10) and dust (4); the barrel stages' smoke (5).
constexpr int kGimmickLeafPictures = 10, kGimmickDustPictures = 4, kGimmickSmokePictures = 5;
