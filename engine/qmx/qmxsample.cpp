/*
 * Samples keyframed motion tracks into bone poses, blends poses, and turns them into matrices. For
 * one track, qmxMotionFindKey picks the row at or before a time, and qmxMotionSampleTrack decodes
 * that row and the next from the file's pools and interpolates each channel. The pose functions
 * repeat this over a file's tracks, then blend with qmxPoseBlend or accumulate weighted sums that
 * are normalised at the end. In the two-way blends and interpolations a weight belongs to the
 * first operand: 1 gives the first, 0 the second. Quaternions keep their real part in h.
 */
#include "engine/qmx/qmxsample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The file stores 32-bit addresses, not offsets, and they become pointers unchanged; the pools
// must therefore lie where 32 bits can reach them.
template <class T>
const T* at(uint32_t address) {
  return reinterpret_cast<const T*>(static_cast<uintptr_t>(address));
}

// A row holds pool indices, not values: entry 0 names the key's time, entry 1 the inverse of the
// time to the next key, and the channel values start at entry 2.
float keyTime(const qmxMotionFile* f, const uint16_t* row) { return at<float>(f->floatPool)[row[0]]; }

// A value of a pool: plain (vector pool) or packed (four s16 / 32768, then scale and bias).
qmxVector decode(const qmxMotionFile* f, uint16_t index, bool packed, const float* scale, const float* bias) {
  if (!packed) return at<qmxVector>(f->vectorPool)[index];
  // The index counts whole vectors, each of four 16-bit numbers.
  const int16_t* p = at<int16_t>(f->packedPool) + 4 * index;
  float v[4];
  for (int i = 0; i < 4; ++i) {
    // Moving the value to the top half and dividing by 2^31 equals dividing by 32768: 16384
    // becomes 0.5 and -32768 becomes -1. The unsigned casts avoid shifting a negative number.
    v[i] = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(p[i])) << 16)) /
           2147483648.0f;
    // With scale 10 and bias 1, a stored 0.5 becomes 6. Scale and bias come as a pair; rotations
    // pass null for both and stay within -1 to 1.
    if (scale) v[i] = v[i] * scale[i] + bias[i];
  }
  return {v[0], v[1], v[2], v[3]};
}

// The three channel values named by row entries (translation, rotation, scale) starting at `first`.
struct Values {
  qmxVector t, r, s;
};
Values decodeSet(const qmxMotionFile* f, const uint16_t* row, int first) {
  // Files without scale have no scale entry in their rows, so row[first + 2] would already belong
  // to the next set of values; scale is then 1.
  const bool hasScale = !(f->flags & kQmxMotionNoScale);
  Values v;
  v.t = decode(f, row[first], f->flags & kQmxMotionPackedTranslation, f->translationScale, f->translationBias);
  v.r = decode(f, row[first + 1], f->flags & kQmxMotionPackedRotation, nullptr, nullptr);
  v.s = hasScale ? decode(f, row[first + 2], f->flags & kQmxMotionPackedScale, f->scaleScale, f->scaleBias)
                 : qmxVector{1, 1, 1, 1};
  return v;
}

// The weights need not add up to 1. Callers also use this to scale one vector (second weight 0) or
// to add two.
qmxVector mix(const qmxVector& a, float wa, const qmxVector& b, float wb) {
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.h * wa + b.h * wb};
}
qmxVector normalised(const qmxVector& q) {
  // A zero quaternion has no direction and would divide by zero, so the input must have some
  // length.
  const float k = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.h * q.h);
  return {q.x * k, q.y * k, q.z * k, q.h * k};
}
float dot4(const qmxVector& a, const qmxVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.h * b.h; }

// Spherical interpolation without sign alignment; u weights a.
qmxVector slerpNoFlip(const qmxVector& a, const qmxVector& b, float u) {
  const float d = dot4(a, b);
  // Near 1 or -1 the sine below approaches 0, so a normalised linear mix takes over. This also
  // keeps rounding from handing acos a value outside its range.
  if (std::fabs(d) > 0.9f) return normalised(mix(a, u, b, 1.0f - u));
  const float theta = std::acos(d);
  const float k = 1.0f / std::sin(theta);
  return mix(a, std::sin(u * theta) * k, b, std::sin((1.0f - u) * theta) * k);
}

// c is the weight of v0: 1 at the current key, 0 at the next. Modes above 2 hold v0.
qmxVector channel(int mode, float c, const qmxVector& v0, const qmxVector& v1, const qmxVector& a,
                  const qmxVector& b) {
  switch (mode) {
    case 0: return c > 0.5f ? v0 : v1;
    case 1: return mix(v0, c, v1, 1.0f - c);
    case 2: {
      const float s2 = c * c, s3 = s2 * c;
      // The Hermite curve runs backwards, from v1 at c = 0 to v0 at c = 1, so a is the tangent at
      // the v1 end and b the one at the v0 end. At c = 0.5 the weights are 0.5, 0.5, 0.125 and
      // -0.125.
      const float h00 = 2 * s3 - 3 * s2 + 1, h01 = -2 * s3 + 3 * s2, h10 = s3 - 2 * s2 + c, h11 = s3 - s2;
      const qmxVector p = mix(v1, h00, v0, h01), q = mix(a, h10, b, h11);
      return {p.x + q.x, p.y + q.y, p.z + q.z, p.h + q.h};
    }
    default: return v0;
  }
}

qmxVector rotationChannel(int mode, float c, qmxVector q0, const qmxVector& q1, const qmxVector& a,
                          const qmxVector& b) {
  switch (mode) {
    case 0: return c > 0.5f ? q0 : q1;
    case 1: {
      float d = dot4(q0, q1);
      // q and -q are the same rotation; negating one makes the interpolation take the shorter way.
      // q0 is passed by value so that it can be changed here.
      if (d < 0) {
        q0 = {-q0.x, -q0.y, -q0.z, -q0.h};
        d = -d;
      }
      if (d >= 0.9f) return normalised(mix(q0, c, q1, 1.0f - c));
      const float theta = std::acos(d);
      const float k = 1.0f / std::sin(theta);
      return mix(q0, std::sin(c * theta) * k, q1, std::sin((1.0f - c) * theta) * k);
    }
    case 2: {
      // b pairs with q0 and a with q1, as in the cubic case of channel(). The control curve y has
      // weight 2c(1 - c): 0 at both keys, so they are met exactly, and 0.5 midway.
      const qmxVector x = slerpNoFlip(q0, q1, c), y = slerpNoFlip(b, a, c);
      return slerpNoFlip(y, x, 2 * c * (1 - c));
    }
    default: return q0;
  }
}

}  // namespace

// Returns the row whose interval contains the time, the first or last row for times outside the
// track, or null for a track without keys.
const uint16_t* qmxMotionFindKey(const qmxMotionFile* f, const qmxMotionTrackEntry* track, float time) {
  const int n = track->keyCount;
  if (n == 0 || track->rows == 0) return nullptr;
  const uint16_t* rows = at<uint16_t>(track->rows);
  const int stride = f->rowStride;
  auto row = [&](int k) { return rows + stride * k; };
  if (time <= keyTime(f, row(0))) return row(0);
  if (time >= keyTime(f, row(n - 1))) return row(n - 1);
  // Only a NaN time or NaN key times get here with one key; the walk below compares a key with
  // the next, so it starts at most at the last but one.
  if (n == 1) return row(0);
  // p + 1 is read below, so p must stay at or under n - 2. With 9 keys at times 0 to 8 and time
  // 6.5, p goes 4, 7, 6 while the step falls from 3 to 1.
  int p = std::min(n / 2, n - 2), step = (n + 3) / 4;
  // Keys out of order or a NaN time could walk for ever; the walk stays inside the track and
  // gives up after as many steps as there are keys.
  for (int guard = 0; guard <= n + 32; ++guard) {
    if (time < keyTime(f, row(p))) p -= step;
    else if (time <= keyTime(f, row(p + 1))) return row(p);
    else p += step;
    p = p < 0 ? 0 : (p > n - 2 ? n - 2 : p);
    if (step > 1) step /= 2;
  }
  return row(p);
}

bool qmxMotionSampleTrack(const uint16_t* row, qmxBonePose* out, uint32_t mode, const qmxMotionFile* f,
                          const qmxMotionTrackEntry* track, float time) {
  // Lets the result of qmxMotionFindKey be passed on unchecked; on failure `out` is left as it
  // was.
  if (!row || !f) return false;
  const float* floats = at<float>(f->floatPool);
  const float t0 = floats[row[0]], inv = floats[row[1]];
  // c falls from 1 at this key to 0 at the next. With t0 = 2, an inverse of 0.5 and time 3.5, it
  // is 0.25: a quarter of this key and three quarters of the next.
  float c = time < t0 ? 1.0f : 1.0f - (time - t0) * inv;
  if (c < 0) c = 0;
  const Values v0 = decodeSet(f, row, 2);
  // The last key is sampled alone, even when it stores a non-zero inverse duration.
  const bool last = row == at<uint16_t>(track->rows) + f->rowStride * (track->keyCount - 1);
  // The last key has no row behind it, so it must return before the next row is decoded.
  if (c == 1.0f || last) {
    *out = {v0.t, v0.r, v0.s};
    return true;
  }
  // Four bits per channel from the bottom: translation, rotation, scale. 0x121 makes rotation
  // cubic and the other two linear.
  int modes[3] = {int(mode & 0xF), int(mode >> 4 & 0xF), int(mode >> 8 & 0xF)};
  const bool tangents = !(f->flags & kQmxMotionNoTangents);
  bool cubic = false;
  for (int& m : modes) {
    // Without tangents the rows end after the plain values, so cubic falls back to linear.
    if (m == 2 && !tangents) m = 1;
    cubic |= m == 2;
  }
  const Values v1 = decodeSet(f, row + f->rowStride, 2);
  // Placeholders only: a and b are read in mode 2 alone, and then they have been decoded from the
  // row.
  Values a = v0, b = v0;
  if (cubic) {
    // The tangent sets follow the values in the same row: at entries 5 and 8 with scale, at 4 and
    // 6 without.
    const int values = (f->flags & kQmxMotionNoScale) ? 2 : 3;
    a = decodeSet(f, row, 2 + values);
    b = decodeSet(f, row, 2 + 2 * values);
  }
  out->translation = channel(modes[0], c, v0.t, v1.t, a.t, b.t);
  out->rotation = rotationChannel(modes[1], c, v0.r, v1.r, a.r, b.r);
  out->scale = (f->flags & kQmxMotionNoScale) ? qmxVector{1, 1, 1, 1} : channel(modes[2], c, v0.s, v1.s, a.s, b.s);
  return true;
}

namespace {

// Samples track i of the file into out; false when the file has no such track or no key for it.
bool sampleAt(const qmxMotionFile* f, int i, uint32_t mode, float time, qmxBonePose* out) {
  // Allows a track number taken from another file with more tracks, as the crossfades do.
  if (!f || i >= f->trackCount) return false;
  const qmxMotionTrackEntry* track = at<qmxMotionTrackEntry>(f->tracks) + i;
  return qmxMotionSampleTrack(qmxMotionFindKey(f, track, time), out, mode, f, track, time);
}

void blendAt(const qmxMotionFile* f, int i, qmxBonePose* pose, uint32_t mode, float time, float weight) {
  qmxBonePose scratch;
  // `weight` is the share of the pose already there: at 0.75, a translation of 4 and a sample of 8
  // give 5. A track without a sample leaves the pose alone.
  if (sampleAt(f, i, mode, time, &scratch)) qmxPoseBlend(pose, pose, &scratch, weight);
}

}  // namespace

// `poses` needs one entry per track. A track without keys leaves its entry as it was, so set
// defaults beforehand.
void qmxMotionSamplePose(const qmxMotionFile* f, qmxBonePose* poses, uint32_t mode, float time) {
  for (int i = 0; i < f->trackCount; ++i) sampleAt(f, i, mode, time, &poses[i]);
}

void qmxMotionSamplePoseTimes(const qmxMotionFile* f, qmxBonePose* poses, const float* times, uint32_t mode) {
  for (int i = 0; i < f->trackCount; ++i) sampleAt(f, i, mode, times[i], &poses[i]);
}

void qmxMotionBlendPose(const qmxMotionFile* f, qmxBonePose* poses, uint32_t mode, float time, float weight) {
  for (int i = 0; i < f->trackCount; ++i) blendAt(f, i, &poses[i], mode, time, weight);
}
void qmxMotionBlendPoseW(const qmxMotionFile* f, qmxBonePose* poses, uint32_t mode, float time,
                         const float* weights) {
  for (int i = 0; i < f->trackCount; ++i) blendAt(f, i, &poses[i], mode, time, weights[i]);
}
void qmxMotionBlendPoseT(const qmxMotionFile* f, qmxBonePose* poses, uint32_t mode, const float* times,
                         float weight) {
  for (int i = 0; i < f->trackCount; ++i) blendAt(f, i, &poses[i], mode, times[i], weight);
}
void qmxMotionBlendPoseTW(const qmxMotionFile* f, qmxBonePose* poses, uint32_t mode, const float* times,
                          const float* weights) {
  for (int i = 0; i < f->trackCount; ++i) blendAt(f, i, &poses[i], mode, times[i], weights[i]);
}

// u is the share of file a. When only one file has the track, its sample is used in full whatever
// u is; when neither has, `out` is untouched and the result is false.
bool qmxMotionCrossfade(const qmxMotionFile* a, const qmxMotionFile* b, int track, qmxBonePose* out, uint32_t mode,
                        float timeA, float timeB, float u) {
  qmxBonePose pa, pb;
  const bool hasA = sampleAt(a, track, mode, timeA, &pa), hasB = sampleAt(b, track, mode, timeB, &pb);
  if (hasA && hasB) qmxPoseBlend(out, &pa, &pb, u);
  else if (hasA) *out = pa;
  else if (hasB) *out = pb;
  return hasA || hasB;
}
// The count comes from a, which must not be null, and per-track arrays need that many entries.
// Tracks found only in b are not visited; b may be null or shorter.
void qmxMotionCrossfadePose(const qmxMotionFile* a, const qmxMotionFile* b, qmxBonePose* poses, uint32_t mode,
                            float timeA, float timeB, float u) {
  for (int i = 0; i < a->trackCount; ++i) qmxMotionCrossfade(a, b, i, &poses[i], mode, timeA, timeB, u);
}
void qmxMotionCrossfadePoseW(const qmxMotionFile* a, const qmxMotionFile* b, qmxBonePose* poses, uint32_t mode,
                             float timeA, float timeB, const float* weights) {
  for (int i = 0; i < a->trackCount; ++i) qmxMotionCrossfade(a, b, i, &poses[i], mode, timeA, timeB, weights[i]);
}
void qmxMotionCrossfadePoseT(const qmxMotionFile* a, const qmxMotionFile* b, qmxBonePose* poses, uint32_t mode,
                             const float* timesA, const float* timesB, float u) {
  for (int i = 0; i < a->trackCount; ++i) qmxMotionCrossfade(a, b, i, &poses[i], mode, timesA[i], timesB[i], u);
}
void qmxMotionCrossfadePoseTW(const qmxMotionFile* a, const qmxMotionFile* b, qmxBonePose* poses, uint32_t mode,
                              const float* timesA, const float* timesB, const float* weights) {
  for (int i = 0; i < a->trackCount; ++i)
    qmxMotionCrossfade(a, b, i, &poses[i], mode, timesA[i], timesB[i], weights[i]);
}

uint16_t qmxMotionTrackKeys(const qmxMotionTrackEntry* track) { return track->keyCount; }

void qmxPoseZero(qmxBonePose* poses, int n) {
  for (int i = 0; i < n; ++i) poses[i] = {};
}

void qmxPoseAccumulateEach(qmxBonePose* acc, const qmxBonePose* src, int n, const float* weights) {
  for (int i = n - 1; i >= 0; --i) {
    const float u = weights[i];
    // The weight is applied before the sign test below. On a cleared sum the dot product is 0, so
    // the first rotation goes in unflipped.
    const qmxVector t = mix(src[i].rotation, u, src[i].rotation, 0.0f);
    // Quaternions q and -q are one rotation: add each in the hemisphere of the running sum.
    acc[i].rotation = mix(acc[i].rotation, 1.0f, t, dot4(acc[i].rotation, t) < 0 ? -1.0f : 1.0f);
    acc[i].translation = mix(acc[i].translation, 1.0f, src[i].translation, u);
    acc[i].scale = mix(acc[i].scale, 1.0f, src[i].scale, u);
  }
}
void qmxPoseAccumulate(qmxBonePose* acc, const qmxBonePose* src, int n, float u) {
  for (int i = n - 1; i >= 0; --i) qmxPoseAccumulateEach(acc + i, src + i, 1, &u);
}

void qmxPoseNormalize(qmxBonePose* poses, int n) {
  for (int i = 0; i < n; ++i) poses[i].rotation = normalised(poses[i].rotation);
}

// `out` is cleared first, so it must not be one of the sets. Only rotations are normalised:
// translation and scale are plain weighted sums, and weights of 0.5 and 0.25 would leave them at
// 75 percent.
void qmxPoseMix(qmxBonePose* out, const qmxBonePose* const* sets, const float* weights, int count, int n) {
  qmxPoseZero(out, n);
  for (int k = 0; k < count; ++k) qmxPoseAccumulate(out, sets[k], n, weights[k]);
  qmxPoseNormalize(out, n);
}
void qmxPoseMixEach(qmxBonePose* out, const qmxBonePose* const* sets, const float* const* weights, int count,
                    int n) {
  qmxPoseZero(out, n);
  for (int k = 0; k < count; ++k) qmxPoseAccumulateEach(out, sets[k], n, weights[k]);
  qmxPoseNormalize(out, n);
}

void qmxPoseBlend(qmxBonePose* out, const qmxBonePose* a, const qmxBonePose* b, float u) {
  // Built in a local because `out` may be one of the inputs, as it is in blendAt.
  qmxBonePose r;
  qmxQuatSlerp(&r.rotation, &a->rotation, &b->rotation, u);
  r.translation = mix(a->translation, u, b->translation, 1.0f - u);
  r.scale = mix(a->scale, u, b->scale, 1.0f - u);
  *out = r;
}

// Product a * b, which applies b's rotation first and then a's. The local lets `out` be an input.
void qmxQuatMul(qmxVector* out, const qmxVector* a, const qmxVector* b) {
  const qmxVector r = {a->h * b->x + a->x * b->h + a->y * b->z - a->z * b->y,
                       a->h * b->y - a->x * b->z + a->y * b->h + a->z * b->x,
                       a->h * b->z + a->x * b->y - a->y * b->x + a->z * b->h,
                       a->h * b->h - a->x * b->x - a->y * b->y - a->z * b->z};
  *out = r;
}
float qmxQuatDot(const qmxVector* a, const qmxVector* b) { return dot4(*a, *b); }
void qmxQuatNormalize(qmxVector* out, const qmxVector* a) { *out = normalised(*a); }

void qmxQuatSlerp(qmxVector* out, const qmxVector* a, const qmxVector* b, float u) {
  const float d = dot4(*a, *b);
  // Negates a when the two lie in opposite hemispheres, giving the shorter way round; d2 is then
  // at least 0, and one threshold is enough.
  const float sign = d >= 0 ? 1.0f : -1.0f;
  const qmxVector a2 = mix(*a, sign, *a, 0.0f);
  const float d2 = d * sign;
  if (d2 >= 0.9f) {
    *out = normalised(mix(a2, u, *b, 1.0f - u));
    return;
  }
  const float theta = std::acos(d2);
  const float k = 1.0f / std::sin(theta);
  *out = mix(a2, std::sin(u * theta) * k, *b, std::sin((1.0f - u) * theta) * k);
}

// For row vectors: rotation in the first three rows, translation in the last. q must have unit
// length, and t->h lands in the corner element. A quarter turn about z makes the first row (0, 1,
// 0), so x turns to y.
void qmxMatrixFromPose(qmxMatrix* out, const qmxVector* q, const qmxVector* t) {
  const float x = q->x, y = q->y, z = q->z, r = q->h;
  *out = {{{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * r, 2 * x * z - 2 * y * r, 0},
           {2 * x * y - 2 * z * r, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * r, 0},
           {2 * x * z + 2 * y * r, 2 * y * z - 2 * x * r, 1 - 2 * x * x - 2 * y * y, 0},
           {t->x, t->y, t->z, t->h}}};
}

void qmxBonePalette(const qmxBonePose* poses, qmxMatrix* palette, const uint16_t* list) {
  // The list starts with its length, followed by one palette slot per pose in pose order; 0xFFFF
  // marks a pose that gets no matrix.
  const uint16_t count = list[0];
  for (int i = 0; i < count; ++i) {
    const uint16_t slot = list[1 + i];
    if (slot == 0xFFFF) continue;
    qmxMatrix& m = palette[slot];
    qmxMatrixFromPose(&m, &poses[i].rotation, &poses[i].translation);
    const float s[3] = {poses[i].scale.x, poses[i].scale.y, poses[i].scale.z};
    // Scaling the rows of the rotation part applies the scale before the rotation and leaves the
    // translation alone.
    for (int r = 0; r < 3; ++r)
      if (s[r] != 1.0f)
        for (int j = 0; j < 4; ++j) m.m[r][j] *= s[r];
  }
}

// Leaves the result unnormalised. The returned dot product is the original one; when it is
// negative, a was negated.
float qmxQuatLerpAligned(qmxVector* out, const qmxVector* a, const qmxVector* b, float u) {
  const float d = dot4(*a, *b);
  *out = mix(*a, d < 0 ? -u : u, *b, 1.0f - u);
  return d;
}

void qmxQuatSlerpNoFlip(qmxVector* out, const qmxVector* a, const qmxVector* b, float u) {
  *out = normalised(slerpNoFlip(*a, *b, u));
}

void qmxQuatSquad(qmxVector* out, const qmxVector* q0, const qmxVector* q1, const qmxVector* a, const qmxVector* b,
                  float t) {
  qmxVector x, y;
  qmxQuatSlerpNoFlip(&x, q0, q1, t);
  const bool nan = std::isnan(a->x) || std::isnan(a->y) || std::isnan(a->z) || std::isnan(a->h);
  // Compares the pointers, not the values: with one control quaternion there is nothing to
  // interpolate between a and b.
  if (a == b && !nan) {
    qmxQuatSlerpNoFlip(out, a, &x, 2 * t * (1 - t));
    return;
  }
  qmxQuatSlerpNoFlip(&y, a, b, t);
  qmxQuatSlerpNoFlip(out, &y, &x, 2 * t * (1 - t));
}

void qmxQuatLog(qmxVector* out, const qmxVector* q) {
  const float s = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
  // For a unit quaternion this is half the rotation angle, so a quarter turn about z gives (0, 0,
  // 0.785). atan2 uses only the ratio, which also tolerates a length slightly off 1.
  const float angle = std::atan2(s, q->h);
  const float k = s > 0 ? angle / s : 1.0f;  // log of the identity is zero
  *out = {q->x * k, q->y * k, q->z * k, 0};
}

void qmxQuatExp(qmxVector* out, const qmxVector* v) {
  const float angle = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  // sin(angle) / angle tends to 1 at 0, so the zero vector gives the identity. The input's h is
  // ignored.
  const float k = angle > 0 ? std::sin(angle) / angle : 1.0f;
  *out = {v->x * k, v->y * k, v->z * k, std::cos(angle)};
}

void qmxQuatSquadInner(qmxVector* out, const qmxVector* previous, const qmxVector* q, const qmxVector* next) {
  // The conjugate is the inverse only for a unit quaternion, so q must be normalised.
  const qmxVector inverse = {-q->x, -q->y, -q->z, q->h};
  qmxVector toNext, toPrevious, logNext, logPrevious, e;
  qmxQuatMul(&toNext, &inverse, next);
  qmxQuatMul(&toPrevious, &inverse, previous);
  qmxQuatLog(&logNext, &toNext);
  qmxQuatLog(&logPrevious, &toPrevious);
  // Neighbours at equal turns on either side of q have opposite logarithms; the sum is then zero
  // and the control point is q itself. Signs are taken as given, so keep the neighbours in q's
  // hemisphere.
  const qmxVector sum = mix(logNext, -0.25f, logPrevious, -0.25f);
  qmxQuatExp(&e, &sum);
  qmxQuatMul(out, q, &e);
}

void qmxQuatFromMatrix(qmxVector* out, const qmxMatrix* matrix) {
  const auto& m = matrix->m;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  // Each branch takes its square root from a component that is not close to zero, which keeps the
  // division stable. The identity has trace 3, so r = 1; a half turn about x has trace -1 and goes
  // to the next branch with x = 1. The matrix must be a pure rotation.
  if (trace > m[0][0] && trace > m[1][1] && trace > m[2][2]) {
    const float r = std::sqrt(trace + 1.0f) * 0.5f, k = 0.25f / r;
    *out = {(m[1][2] - m[2][1]) * k, (m[2][0] - m[0][2]) * k, (m[0][1] - m[1][0]) * k, r};
  } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
    const float x = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 0.5f, k = 0.25f / x;
    *out = {x, (m[0][1] + m[1][0]) * k, (m[0][2] + m[2][0]) * k, (m[1][2] - m[2][1]) * k};
  } else if (m[1][1] >= m[2][2]) {
    const float y = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 0.5f, k = 0.25f / y;
    *out = {(m[0][1] + m[1][0]) * k, y, (m[1][2] + m[2][1]) * k, (m[2][0] - m[0][2]) * k};
  } else {
    const float z = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 0.5f, k = 0.25f / z;
    *out = {(m[0][2] + m[2][0]) * k, (m[1][2] + m[2][1]) * k, z, (m[0][1] - m[1][0]) * k};
  }
}

void qmxQuatFromEuler(qmxVector* out, const qmxVector* angles) {
  const float cx = std::cos(angles->x / 2), sx = std::sin(angles->x / 2);
  const float cy = std::cos(angles->y / 2), sy = std::sin(angles->y / 2);
  const float cz = std::cos(angles->z / 2), sz = std::sin(angles->z / 2);
  const qmxVector qx = {sx, 0, 0, cx}, qy = {0, sy, 0, cy}, qz = {0, 0, sz, cz};
  qmxVector zy;
  // Angles are in radians. The product z * y * x turns about x first, then y, then z.
  qmxQuatMul(&zy, &qz, &qy);
  qmxQuatMul(out, &zy, &qx);
}
