// Linear value ramps stepped once per frame, and the cross-fader that blends from one ramp into
// another. Steps are per vertical blank and are multiplied by the frame interval when applied.
#pragma once

#include <cstdint>

struct vlibTween {
  float start = 0.0f;
  float end = 1.0f;
  float value = 0.0f;
  float direction = 1.0f;
  float step = 1.0f / 60.0f;
  std::int32_t tag = -1;
  std::int32_t count = 0;
  std::uint8_t loop = 0;
  std::uint8_t finished = 1;
  std::uint8_t paused = 1;

  void SetStep(float x);
  void SetRange(std::uint8_t loopFlag, float from, float to);
  void Reset(float t);
  void SetPaused(std::uint8_t flag) { paused = flag; }
  void Advance(float x);
  void Step() { Advance(step); }
};

struct vlibTweenBlend {
  vlibTweenBlend() : current(&ramps[0]), next(&ramps[1]) {}
  vlibTweenBlend(const vlibTweenBlend& other);
  vlibTweenBlend& operator=(const vlibTweenBlend& other);

  int IsFinished() const;
  void Start(std::uint8_t loop, float from, float to, float position, float fadeLength);
  void Cancel();
  void Swap();
  void Advance();

  vlibTween* current;
  vlibTween* next;
  vlibTween ramps[2];
  float length = 0.0f;
  float weight = 1.0f;
  std::uint8_t blending = 0;
};
