// The dice module's world: the engine host of the round flow, the overlay's canvas on the module's
// picture sheet, the bowl and dice models and the two camera motions. File names of the models
// and the pause camera motion are this module's own choice.
#pragma once

constexpr const char* kPebbloBowlFile = "bowl.qms.psp.qmr";
constexpr const char* kPebbloDieFile = "dice.qms.psp.qmr";
constexpr const char* kPebbloTableCamera = "rcam.qms.qmm";
constexpr const char* kPebbloPauseCamera = "pcam.qms.qmm";

void initDiceModule();
void PLsetMode();
void createDiceCameras();
void addTableModels();
void releaseTableModels();
void updateSceneModels();
void applyCameraView();
