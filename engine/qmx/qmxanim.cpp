/*
 * Evaluates piecewise-linear curves at a time and draws material values and morph weights from
 * them. A key search picks the segment, and the evaluators then use its stored line, or a held
 * value outside the keys. Readers of single values take the curve in slot 0 when it has a payload
 * and the node's own payload as a constant otherwise. No state is kept between calls.
 */
#include "engine/qmx/qmxanim.h"

namespace {
template <class T>
const T* at(uint32_t address) {
  return reinterpret_cast<const T*>(static_cast<uintptr_t>(address));
}
}  // namespace

// Finds the last key at or before t, or -1 when t lies before the first; times must ascend. With
// times 0, 10, 20 and t = 12, the middle key 10 sends lo to 2, key 20 then sends hi to 1, and 1 is
// returned.
int qmxKeySearch(const float* times, int n, float t) {
  if (n <= 0) return -1;  // no key to read: every time lies before the first
  int lo = 0, hi = n - 1;
  while (true) {
    const int mid = lo + ((hi - lo) >> 1);
    const float d = t - times[mid];
    if (d < 0) {
      hi = mid - 1;
      if (hi < lo) return hi;
    } else if (d > 0) {
      lo = mid + 1;
      if (hi < lo) return mid;
    } else {
      return mid;
    }
  }
}

float qmxCurveEval(const qmxCurvePayload* c, float t) {
  if (c->keyCount == 0) return c->startValue;
  const int i = qmxKeySearch(at<float>(c->times), c->keyCount, t);
  if (i < 0) return c->startValue;
  // There is no segment after the last key; this test also covers a curve with a single key.
  if (i >= c->keyCount - 1) return c->endValue;
  // The intercept belongs to absolute time, so the key's own time is not subtracted.
  const float* s = at<float>(c->segments) + 2 * i;
  return s[0] * t + s[1];
}

void qmxCurveEval4(const qmxCurve4Payload* c, float out[4], float t) {
  const int i = c->keyCount ? qmxKeySearch(at<float>(c->times), c->keyCount, t) : -1;
  const float* from = i < 0 ? c->startValue : (i >= c->keyCount - 1 ? c->endValue : nullptr);
  if (from) {
    for (int k = 0; k < 4; ++k) out[k] = from[k];
    return;
  }
  const float* s = at<float>(c->segments) + 8 * i;
  for (int k = 0; k < 4; ++k) out[k] = s[k] * t + s[4 + k];
}

void qmxCurveListEval4(const qmxChunk* list, float (*out)[4], float t) {
  for (uint32_t i = 0; i < list->Count(); ++i) qmxCurveEval4(list->Items()[i].Payload<qmxCurve4Payload>(), out[i], t);
}

float qmxCurveListAccumulate4(const qmxChunk* list, float (*acc)[4], float t, float weight) {
  float last = 0.0f;
  for (uint32_t i = 0; i < list->Count(); ++i) {
    float v[4];
    qmxCurveEval4(list->Items()[i].Payload<qmxCurve4Payload>(), v, t);
    for (int k = 0; k < 4; ++k) acc[i][k] += v[k] * weight;
    last = v[3] * weight;
  }
  return last;
}

float qmxAnimFloat(const qmxChunk* v, float t) {
  if (v->HasSingle(0)) return qmxCurveEval(v->Slot(0)->Payload<qmxCurvePayload>(), t);
  return *v->Payload<float>();
}

void qmxAnimVector(const qmxChunk* v, float out[4], float t) {
  if (v->HasSingle(0)) return qmxCurveEval4(v->Slot(0)->Payload<qmxCurve4Payload>(), out, t);
  const float* p = v->Payload<float>();
  for (int k = 0; k < 4; ++k) out[k] = p[k];
}

void qmxPartMorphWeights(const qmxChunk* instance, const qmxAnimTimes* times, qmxMorphList lists[5]) {
  const uint32_t n = instance->ListCount(0);
  // The lists stay untouched here, counts included.
  if (n == 0) return;
  for (int c = 0; c < 5; ++c) {
    const bool animated = times && (times->mask >> c & 1);
    lists[c].count = 0;
    // Zero weights take no place, so the limit of eight applies to non-zero ones.
    for (uint32_t e = 0; e < n && lists[c].count < 8; ++e) {
      const qmxChunk* entry = instance->ListItem(0, e);
      const float w = animated ? qmxAnimFloat(entry, times->times[c]) : *entry->Payload<float>();
      if (w != 0.0f) lists[c].pairs[lists[c].count++] = {e, w};
    }
  }
}

void qmxAnimTimesInit(qmxAnimTimes* times) { *times = qmxAnimTimes{}; }
