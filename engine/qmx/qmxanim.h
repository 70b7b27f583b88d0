// Animated material values and morph weights: piecewise-linear curves with precomputed segment
// lines, held before the first and after the last key.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxchunk.h"
#include "engine/qmx/qmxmath.h"

struct qmxAnimTimes {
  uint32_t mask;
  float times[5];
};

struct qmxMorphList {
  struct Pair {
    uint32_t index;
    float weight;
  } pairs[8];
  uint32_t count;
};

// Scalar curve payload.
struct qmxCurvePayload {
  float endValue, startValue;
  uint32_t unused;
  uint32_t segments;  // (slope, intercept) pairs
  uint32_t times;
  uint32_t pad;
  uint16_t keyCount;
  uint16_t pad2;
};
// Vector curve payload.
struct qmxCurve4Payload {
  float endValue[4], startValue[4];
  uint32_t unused;
  uint32_t segments;  // four slopes then four intercepts
  uint32_t times;
  uint32_t pad;
  uint16_t keyCount;
  uint16_t pad2;
};

int qmxKeySearch(const float* times, int n, float t);
float qmxCurveEval(const qmxCurvePayload* curve, float t);
void qmxCurveEval4(const qmxCurve4Payload* curve, float out[4], float t);
// Each vector curve of a list node (its items' payloads) into consecutive outputs.
void qmxCurveListEval4(const qmxChunk* list, float (*out)[4], float t);
// acc[i] += value of curve i x weight; returns the last component of the last value x weight
// (0 for an empty list).
float qmxCurveListAccumulate4(const qmxChunk* list, float (*acc)[4], float t, float weight);
float qmxAnimFloat(const qmxChunk* value, float t);
void qmxAnimVector(const qmxChunk* value, float out[4], float t);
// Fills the five morph weight lists from the instance's weight entries (up to eight each).
void qmxPartMorphWeights(const qmxChunk* instance, const qmxAnimTimes* times, qmxMorphList lists[5]);
void qmxAnimTimesInit(qmxAnimTimes* times);
