// The end of every field round: `GameEndStart` picks the end step, winner and music by mode and end
// kind, `common_EndPro` runs one frame of that step and hands the round on; with them the shared
// per-frame services of the play steps (delayed cues, chain hops) and the slide-in offsets of the
// menus and result screens. Cameras, pieces and end effects are reached through `endHooks`, which
// the scene fills; an empty hook does nothing.
#pragma once

constexpr int kEndSteps = 7;
constexpr int kNoWinner = 5;
constexpr int kDelayedCues = 10;
constexpr int kSlideTable = 13;

struct EndState {
  int kind = 0;        // the value given to GameEndStart
  int step = 0;        // 2, 4, 8, 16, 32, 64 or 128
  int winner = kNoWinner;
  int stepFrames = 0;  // frames left of the step
  int startFrames = 0; // frames the step started with
  float turnRate[5] = {};  // radians per frame
  bool freeze = false; // effects and walker timers hold
  bool firstFrame = false;
};
extern EndState endState;

struct EndHooks {
  void (*cameraMove)(int move, int walker) = nullptr;
  void (*pieceBurst)(int walker, int pieces) = nullptr;
  void (*endEffect)(int kind) = nullptr;
  int (*winner)() = nullptr;          // BATTLE's or WARS's round winner, kNoWinner for none
  bool (*battleWin)(int walker) = nullptr;
  bool (*trialStandard)() = nullptr;  // a STANDARD TRIAL round (else LIMITED)
  bool (*demonstration)() = nullptr;
  void (*stageSelect)() = nullptr;    // PUZZLE's stage select, after a failure
};
extern EndHooks endHooks;

void GameEndStart(int kind);
void common_EndPro();
// The end camera: the move of end steps 2, 4, 32 and 128, one frame (from the frame's scene step).
void EndCameraUpdate(int fieldWidth, int fieldHeight);
// The caption of the running end sequence, or null.
const char* EndCaption();

void SeDelayReset();
bool SeDelayStart(int cue, int argument, int frames);
void SeDelayUpdate();

void ChainPopupReset();
void ChainPopupStart(int player, int kind);
void ChainPopupUpdate();

// Pixel offsets, one per item or row, from the kit's first layout table.
void MenuSlideOffsets(int count, int frame, float* out);
void ListSlideOffsets(int count, int frame, float* out, int first, int stagger);
void RowSlideCues(int frame, int rows);
// The slide table registered with the kit at start-up.
extern const float kSlideOffsets[kSlideTable];
