// The game kit's per-frame scene draw pair around the small-game framework's scene step, the
// mapping of message-dialog answers to the next step of a save loop, and one frame while a
// system dialog is open. The framework registers a hook through which the kit reads its loop
// state, so the engine does not depend on the games.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v3dWorld;
}

constexpr int kKitExitScene = 6;
constexpr int kKitFadeSteps = 10;  // the loop's fade counter runs 0 to 10

// What the kit reads of the framework's scene loop for one draw call.
struct kitSceneView {
  void* loopState;          // the loop's state record, handed to the callbacks
  std::int32_t fadeCounter; // 0 to 10
  std::int32_t nextScene;   // 6 is the exit scene
  void (*drawFirst)(void* loopState);   // the scene record's first draw (before the step), or null
  void (*drawSecond)(void* loopState);  // its second draw (after the step), or null
};
// Fills the view and answers true while the framework has a current scene record.
using kitSceneHook = bool (*)(kitSceneView* view);
void kitSetSceneHook(kitSceneHook hook);

void sceneDrawFirst();
void sceneDrawSecond();

// Message-dialog answers and save-loop steps.
enum : int { kKitAnswerYes = 1, kKitAnswerNo = 2 };
enum : int { kKitStepGoOn = 1, kKitStepRetry = 2, kKitStepDelete = 3, kKitStepNextQuestion = 4 };
int mapDialogAnswer(int answer, int deleteFlag);

// The world drawn while a system dialog is open (null: frames end without drawing).
void kitSetDialogWorld(vlib::graphics::v3dWorld* world);
void kitDialogFrame();
