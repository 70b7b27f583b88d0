// Motion sampling and blending: key search per track, decoding of key values from the pools,
// interpolation per channel (step, linear, cubic, hold) and the bone matrix palette.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxmath.h"
#include "engine/qmx/qmxmotion.h"

struct qmxBonePose {
  qmxVector translation;
  qmxVector rotation;  // x, y, z, scalar
  qmxVector scale;
};

// Sampling mode: 4 bits per channel (translation 0-3, rotation 4-7, scale 8-11):
// 0 step, 1 linear, 2 cubic, 3 and above hold.
void qmxMotionSamplePose(const qmxMotionFile* file, qmxBonePose* poses, uint32_t mode, float time);
void qmxMotionSamplePoseTimes(const qmxMotionFile* file, qmxBonePose* poses, const float* times, uint32_t mode);
// weight = the share of the pose already held.
void qmxMotionBlendPose(const qmxMotionFile* file, qmxBonePose* poses, uint32_t mode, float time, float weight);
// list: u16 count, then count palette slots (0xFFFF = none).
void qmxBonePalette(const qmxBonePose* poses, qmxMatrix* palette, const uint16_t* list);

const uint16_t* qmxMotionFindKey(const qmxMotionFile* file, const qmxMotionTrackEntry* track, float time);
bool qmxMotionSampleTrack(const uint16_t* row, qmxBonePose* out, uint32_t mode, const qmxMotionFile* file,
                          const qmxMotionTrackEntry* track, float time);

void qmxPoseBlend(qmxBonePose* out, const qmxBonePose* a, const qmxBonePose* b, float u);
void qmxQuatMul(qmxVector* out, const qmxVector* a, const qmxVector* b);
float qmxQuatDot(const qmxVector* a, const qmxVector* b);
void qmxQuatNormalize(qmxVector* out, const qmxVector* a);
void qmxQuatSlerp(qmxVector* out, const qmxVector* a, const qmxVector* b, float u);
void qmxMatrixFromPose(qmxMatrix* out, const qmxVector* rotation, const qmxVector* translation);
