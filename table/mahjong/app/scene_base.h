// The base of every mahjong scene: the frame driver that fades a scene in, runs its active phase,
// fades it out once the scene has decided to leave and then hands the application its next state.
#pragma once

#include "table/engine/draw/fade.h"

class scene_base {
 public:
  static constexpr int kFadeSteps = 60;  // frames; a fade draws one more
  enum Phase { kBegin = 0, kFadeIn = 1, kActive = 2, kFadeOut = 3, kHandOver = 4, kDone = 5 };

  virtual ~scene_base() = default;
  // One frame, inside the application's display list.
  void Frame();
  virtual void Input() {}
  virtual void Draw() {}
  virtual void Load() = 0;
  // OnLeave, then the fade-out.
  virtual void Leave();
  virtual void Begin() {}
  virtual void BeginLate() {}
  virtual void FadingIn() {}
  virtual void FadeInDone() {}
  virtual void Update() {}
  virtual void OnLeave() {}
  virtual void FadingOut() {}
  virtual void FadeOutDone() {}
  virtual void SetNextState() {}
  virtual void Reload() { Load(); }

  int GetPhase() const { return phase; }

 protected:
  // The fade-out without OnLeave, for scenes that call their own leave hook first.
  void StartFadeOut();

  Fade fade;
  int phase = kBegin;
};
