// The opening and closing frames of the card-game screens.
#include "table/engine/scenes/scene_frames.h"

#include "table/engine/app/app.h"
#include "table/engine/draw/fade.h"
#include "table/engine/draw/frame.h"

// Supplies a scene's empty first and last frames. The opening moves the state from 0 to 2 in two
// calls, then returns false so the scene's own states take over.
bool RunOpeningFrame(int* state, Fade* fade) {
  if (*state != 0 && *state != 1) return false;
  table_frame::EmptyFrame(false);
  if (*state == 1) fade->Start(kSceneFadeFrames);
  ++*state;
  return true;
}

void RunClosingFrame(App* app, int next) {
  table_frame::EmptyFrame(false);
  if (app->GetSoundManager()) app->GetSoundManager()->StopAll();
  app->SetState(next);
}
