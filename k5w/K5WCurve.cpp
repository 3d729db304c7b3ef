// Key curves embedded in model chunks (material colours, texture transforms, morph weights).
#include "k5w/K5WMotionEval.h"

const float* K5WCurve__Times(const K5WCurve* c) { return reinterpret_cast<const float*>(c + 1); }

const float* K5WVectorCurve__Times(const K5WVectorCurve* c) { return reinterpret_cast<const float*>(c + 1); }

// Binary search over ascending times. It returns the index of a key equal to t, else the last key
// before t, and -1 when t lies before the first key or count is 0. For times 0, 10, 20 and t = 15,
// the search ends with low = 2 and high = 1, so key 1 is returned.
int K5WCurve__FindKey(const float* times, int count, float t) {
  int low = 0, high = count - 1;
  while (low <= high) {
    int mid = low + (high - low) / 2;
    if (t < times[mid])
      high = mid - 1;
    else if (t > times[mid])
      low = mid + 1;
    else
      return mid;
  }
  return high;
}

float K5WCurve__EvalScalar(const K5WCurve* c, float t) {
  const float* times = K5WCurve__Times(c);
  int k = K5WCurve__FindKey(times, c->count, t);
  if (k < 0) return c->defaultValue;
  // Segment k runs from key k to key k + 1, so the last key has no segment and holds the end
  // value.
  if (k >= c->count - 1) return c->after;
  const float* seg = times + c->count + 2 * k;  // slope, offset
  // The offset is relative to time zero, not to the key, so t goes in unshifted.
  return seg[0] * t + seg[1];
}

void K5WCurve__EvalVector(const K5WVectorCurve* c, K5WVector* out, float t) {
  const float* times = K5WVectorCurve__Times(c);
  int k = K5WCurve__FindKey(times, c->count, t);
  if (k < 0) {
    *out = c->defaultValue;
    return;
  }
  if (k >= c->count - 1) {
    *out = c->after;
    return;
  }
  // The time array is padded to a multiple of four floats before the segments: 5 keys take 8
  // floats.
  int padded = (c->count + 3) & ~3;
  const K5WVector* seg = reinterpret_cast<const K5WVector*>(times + padded) + 2 * k;
  K5WVector r = {seg[0].x * t + seg[1].x, seg[0].y * t + seg[1].y, seg[0].z * t + seg[1].z, seg[0].w * t + seg[1].w};
  *out = r;
}

float K5WChannel__EvalScalar(const float* defaultValue, const K5WCurve* curve, float t) {
  return curve ? K5WCurve__EvalScalar(curve, t) : *defaultValue;
}

void K5WChannel__EvalVector(const K5WVector* defaultValue, const K5WVectorCurve* curve, K5WVector* out, float t) {
  if (curve)
    K5WCurve__EvalVector(curve, out, t);
  else
    *out = *defaultValue;
}

namespace {

const uint8_t* CurveData(const K5WChunk* channel) {
  // A channel without a child has no curve; the evaluators then use the channel's own data as a
  // constant.
  if (K5WChunk__ChildCount(channel) == 0) return nullptr;
  return channel->children.get()[0].data.get();
}

}  // namespace

float K5WChunk__EvalScalarChannel(const K5WChunk* channel, float t) {
  return K5WChannel__EvalScalar(reinterpret_cast<const float*>(channel->data.get()),
                                reinterpret_cast<const K5WCurve*>(CurveData(channel)), t);
}

void K5WChunk__EvalVectorChannel(const K5WChunk* channel, K5WVector* out, float t) {
  K5WChannel__EvalVector(reinterpret_cast<const K5WVector*>(channel->data.get()),
                         reinterpret_cast<const K5WVectorCurve*>(CurveData(channel)), out, t);
}

void K5WCurve__EvalVectorList(const K5WChunk* list, K5WVector* out, float t) {
  const K5WChunk* items = list->children;
  for (uint32_t i = 0; i < K5WChunk__ChildCount(list); ++i) K5WChunk__EvalVectorChannel(&items[i], &out[i], t);
}

// Adds to io, so the caller must fill it first, with one vector per child of the list.
void K5WCurve__AccumulateVectorList(const K5WChunk* list, K5WVector* io, float t, float weight) {
  const K5WChunk* items = list->children;
  for (uint32_t i = 0; i < K5WChunk__ChildCount(list); ++i) {
    K5WVector v;
    K5WChunk__EvalVectorChannel(&items[i], &v, t);
    io[i].x += weight * v.x;
    io[i].y += weight * v.y;
    io[i].z += weight * v.z;
    io[i].w += weight * v.w;
  }
}
