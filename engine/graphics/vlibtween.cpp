/*
 * Moves a value from start to end by a step a frame, and fades between two such ramps. SetRange
 * must come before Reset, which clamps the position using the direction it sets. During a fade
 * both ramps advance while weight, the current ramp's share, falls from 1; below zero the ramps
 * swap roles.
 */
#include "engine/graphics/vlibtween.h"

#include <cmath>
#include <utility>

#include "engine/system/vlibsystem.h"

void vlibTween::SetStep(float x) { step = std::fabs(x); }

void vlibTween::SetRange(std::uint8_t loopFlag, float from, float to) {
  direction = from > to ? -1.0f : 1.0f;
  loop = loopFlag;
  start = from;
  end = to;
}

void vlibTween::Reset(float t) {
  finished = 0;
  paused = 0;
  count = 0;
  // Multiplying by direction lets one comparison serve falling ramps too: from 10 to 0, t = 12
  // gives -12 < -10 and is pulled back to 10.
  if (t * direction < start * direction) t = start;
  if (end * direction < t * direction) {
    if (loop) {
      t = start;
    } else {
      t = end;
      finished = 1;
    }
  }
  value = t;
}

void vlibTween::Advance(float x) {
  if (finished || paused) return;
  float d = x * static_cast<float>(vlibGetFrameInterval());
  value += d * direction;
  // Less than half a frame's move before the end counts as reaching it.
  if (!(end * direction < (value + d / 2.0f) * direction)) return;
  if (loop) {
    float overshoot = value - end;
    // With start 0, end 10 and d = 1, reaching 10.5 wraps to 0.5, while 10.1 or an early 9.6 snaps
    // to 0.
    value = overshoot < 0.2f * d ? start : start + overshoot;
  } else {
    value = end;
    finished = 1;
  }
  ++count;
}

// The ramp pointers refer to this object's own ramps, so copies re-aim them.
vlibTweenBlend::vlibTweenBlend(const vlibTweenBlend& other)
    : current(&ramps[0]), next(&ramps[1]) {
  *this = other;
}

vlibTweenBlend& vlibTweenBlend::operator=(const vlibTweenBlend& other) {
  ramps[0] = other.ramps[0];
  ramps[1] = other.ramps[1];
  current = &ramps[other.current == &other.ramps[0] ? 0 : 1];
  next = &ramps[other.next == &other.ramps[0] ? 0 : 1];
  length = other.length;
  weight = other.weight;
  blending = other.blending;
  return *this;
}

int vlibTweenBlend::IsFinished() const { return !blending && current->finished ? 1 : 0; }

void vlibTweenBlend::Start(std::uint8_t loop, float from, float to, float position,
                           float fadeLength) {
  next->SetRange(loop, from, to);
  blending = 1;
  length = fadeLength;
  next->step = std::fabs(current->step);
  next->Reset(position);
  weight = 1.0f;
}

void vlibTweenBlend::Cancel() {
  blending = 0;
  weight = 1.0f;
  next->tag = -1;
}

void vlibTweenBlend::Swap() {
  // The shares stay with their ramps: a weight of 0.3 becomes 0.7 for the ramp that is now
  // current.
  weight = 1.0f - weight;
  std::swap(current, next);
}

void vlibTweenBlend::Advance() {
  current->Step();
  if (!blending) return;
  next->Step();
  // A zero length would divide by zero: such a fade ends at once.
  if (length > 0.0f) {
    weight -= current->step / length;
  } else {
    weight = -1.0f;
  }
  if (weight < 0.0f) {
    std::swap(current, next);
    weight = 0.0f;
    next->tag = -1;
    next->finished = 1;
    blending = 0;
  }
}
