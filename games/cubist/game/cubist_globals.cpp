// The cube puzzle's global game words and its save record in memory.
#include "games/cubist/game/cubist_game.h"

// The display code checks this pointer for null before it reaches the stages, so its helpers yield
// no stage until it is set.
DUZAZOVIZav* gApp = nullptr;
Game* gGame = nullptr;
vlib::graphics::v3dWorld* gWorld = nullptr;

std::int32_t launchMode = 0;
std::int32_t exitTarget = 0;
std::int32_t titleResult = 0;
std::int32_t gameResult = 0;
std::int32_t startStage = 0;
std::int32_t playerFinished[4] = {};
std::int32_t finishWait = 0;
std::int32_t resultScreen = 0;
// 99 hides all three in-game panels; EndCaption sets it once its fade is complete.
std::int32_t captionCode = 0;
// Counts down once per displayed frame, and the caption code runs only while this is above zero
// before the decrement.
std::int32_t captionFrames = 0;
std::int32_t netPlay = 0;
std::int32_t demoMode = 0;
std::int32_t playerCount = 1;
std::int32_t stageOverride = -5;
// Room for 20 characters and the terminating zero.
char playerName[21] = {};

std::int32_t stageInPlay = 0;
std::int32_t captureFinishFrame = 30;
std::int32_t finalChooser = 0;
std::int32_t finalHistory[10] = {};
std::int32_t lastQuestionCleared = 0;
std::int32_t attackResult = 0;
std::int32_t attackGiveUp = 0;
std::int32_t attackGiveUpTimer = 0;
std::int32_t winBannerFrames = 0;
std::int32_t randomSeedWord = -1;
std::int32_t chosenAttackStage = 0;
std::int32_t gameOverValue = 0;
std::int32_t lastResult[5] = {};
std::int32_t newRecordStage = 0, newRecordSurvival = 0;
std::int32_t speedSetting = 0;

CubistSaveRecord saveRecord = {};
