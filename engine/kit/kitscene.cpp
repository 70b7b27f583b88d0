// The game kit's scene draw pair, dialog answers and dialog frame.
#include "engine/kit/kitscene.h"

#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitsheet.h"
#include "engine/system/vlibsystem.h"

namespace {
kitSceneHook gHook = nullptr;
vlib::graphics::v3dWorld* gDialogWorld = nullptr;

bool Current(kitSceneView* view) { return gHook != nullptr && gHook(view); }
float FadeOf(const kitSceneView& view) { return float(view.fadeCounter) / float(kKitFadeSteps); }
}  // namespace

void kitSetSceneHook(kitSceneHook hook) { gHook = hook; }

void sceneDrawFirst() {
  kitSceneView view{};
  if (!Current(&view)) return;
  kitFadeAlpha = view.nextScene == kKitExitScene ? FadeOf(view) : 1.0f;
  if (view.drawFirst != nullptr) view.drawFirst(view.loopState);
}

void sceneDrawSecond() {
  kitSceneView view{};
  if (!Current(&view)) return;
  kitFadeAlpha = FadeOf(view);
  if (view.drawSecond != nullptr) view.drawSecond(view.loopState);
}

int mapDialogAnswer(int answer, int deleteFlag) {
  if (answer == kKitAnswerYes) return deleteFlag ? kKitStepDelete : kKitStepGoOn;
  if (answer == kKitAnswerNo) return deleteFlag ? kKitStepNextQuestion : kKitStepRetry;
  return kKitStepRetry;
}

void kitSetDialogWorld(vlib::graphics::v3dWorld* world) { gDialogWorld = world; }

// Without a world the frame still ends its display list: the system dialog runs from the end of a
// frame, and a plain wait for the vertical blank would never let it finish.
void kitDialogFrame() {
  if (gDialogWorld == nullptr) {
    vlibFrameSync(1);
    return;
  }
  gDialogWorld->IsSkipped();
  gDialogWorld->Step();
}
