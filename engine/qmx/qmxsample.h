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

// Sampling variants: a weight per track (W), a time per track (T) or both (TW). A track whose
// sampling fails leaves its pose unchanged.
void qmxMotionBlendPoseW(const qmxMotionFile* file, qmxBonePose* poses, uint32_t mode, float time,
                         const float* weights);
void qmxMotionBlendPoseT(const qmxMotionFile* file, qmxBonePose* poses, uint32_t mode, const float* times,
                         float weight);
void qmxMotionBlendPoseTW(const qmxMotionFile* file, qmxBonePose* poses, uint32_t mode, const float* times,
                          const float* weights);

// Crossfade of two motions, tracks paired by index: pose = blend(A at timeA, B at timeB, u), or the
// one that could be sampled (a track B lacks counts as unsampled). False, and the pose unchanged,
// when neither could. The pose variants run over A's tracks.
bool qmxMotionCrossfade(const qmxMotionFile* a, const qmxMotionFile* b, int track, qmxBonePose* out, uint32_t mode,
                        float timeA, float timeB, float u);
void qmxMotionCrossfadePose(const qmxMotionFile* a, const qmxMotionFile* b, qmxBonePose* poses, uint32_t mode,
                            float timeA, float timeB, float u);
void qmxMotionCrossfadePoseW(const qmxMotionFile* a, const qmxMotionFile* b, qmxBonePose* poses, uint32_t mode,
                             float timeA, float timeB, const float* weights);
void qmxMotionCrossfadePoseT(const qmxMotionFile* a, const qmxMotionFile* b, qmxBonePose* poses, uint32_t mode,
                             const float* timesA, const float* timesB, float u);
void qmxMotionCrossfadePoseTW(const qmxMotionFile* a, const qmxMotionFile* b, qmxBonePose* poses, uint32_t mode,
                              const float* timesA, const float* timesB, const float* weights);
uint16_t qmxMotionTrackKeys(const qmxMotionTrackEntry* track);

// Pose arithmetic: clearing, weighted sums with the rotations kept in one hemisphere, and the
// normalised mix of several pose sets.
void qmxPoseZero(qmxBonePose* poses, int n);
void qmxPoseAccumulate(qmxBonePose* acc, const qmxBonePose* src, int n, float u);
void qmxPoseAccumulateEach(qmxBonePose* acc, const qmxBonePose* src, int n, const float* weights);
void qmxPoseNormalize(qmxBonePose* poses, int n);
void qmxPoseMix(qmxBonePose* out, const qmxBonePose* const* sets, const float* weights, int count, int n);
void qmxPoseMixEach(qmxBonePose* out, const qmxBonePose* const* sets, const float* const* weights, int count, int n);

// Quaternion helpers (x, y, z, scalar). Interpolations weight the first operand by u.
float qmxQuatLerpAligned(qmxVector* out, const qmxVector* a, const qmxVector* b, float u);
void qmxQuatSlerpNoFlip(qmxVector* out, const qmxVector* a, const qmxVector* b, float u);
void qmxQuatSquad(qmxVector* out, const qmxVector* q0, const qmxVector* q1, const qmxVector* a, const qmxVector* b,
                  float t);
void qmxQuatLog(qmxVector* out, const qmxVector* q);
void qmxQuatExp(qmxVector* out, const qmxVector* v);
// The squad control point of q between its neighbours.
void qmxQuatSquadInner(qmxVector* out, const qmxVector* previous, const qmxVector* q, const qmxVector* next);
// The rotation of a matrix whose rows follow qmxMatrixFromPose.
void qmxQuatFromMatrix(qmxVector* out, const qmxMatrix* m);
// Rotation about x, then y, then z (as the vector-unit set's XYZ order).
void qmxQuatFromEuler(qmxVector* out, const qmxVector* angles);
