// Motion evaluation: key curves embedded in models, quaternions, and poses from motion files.
//
// A quaternion is a K5WVector (x, y, z, w). The interpolation mode word holds the translation mode in
// bits 0-3, the rotation mode in bits 4-7 and the scale mode in bits 8-11: 0 step, 1 linear
// (spherical for rotations), 2 cubic; any other value keeps the current key's value.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"
#include "k5w/K5WModel.h"
#include "k5w/K5WMotion.h"

struct K5WPose {
  K5WVector translation;
  K5WVector rotation;  // unit quaternion
  K5WVector scale;
};
static_assert(sizeof(K5WPose) == 48);

// Key curves. A scalar curve record is followed by its key times (count floats) and then, per segment
// between two keys, a slope and an offset (value = slope x time + offset). A vector curve record is
// followed by its key times (padded to 16 bytes) and then per segment a slope and an offset vector.
struct K5WCurve {
  float after;         // value at and after the last key
  float defaultValue;  // value without keys or before the first key
  uint16_t count;
  uint16_t reserved[3];
};
static_assert(sizeof(K5WCurve) == 16);

struct alignas(16) K5WVectorCurve {
  K5WVector after;
  K5WVector defaultValue;
  uint16_t count;
  uint16_t reserved[7];
};
static_assert(sizeof(K5WVectorCurve) == 48);

const float* K5WCurve__Times(const K5WCurve* c);
const float* K5WVectorCurve__Times(const K5WVectorCurve* c);
int K5WCurve__FindKey(const float* times, int count, float t);
float K5WCurve__EvalScalar(const K5WCurve* c, float t);
void K5WCurve__EvalVector(const K5WVectorCurve* c, K5WVector* out, float t);
// A channel: its default value and its curve (none: constant).
float K5WChannel__EvalScalar(const float* defaultValue, const K5WCurve* curve, float t);
void K5WChannel__EvalVector(const K5WVector* defaultValue, const K5WVectorCurve* curve, K5WVector* out, float t);
// A channel chunk: its data is the default value, its first child (when present) holds the curve.
float K5WChunk__EvalScalarChannel(const K5WChunk* channel, float t);
void K5WChunk__EvalVectorChannel(const K5WChunk* channel, K5WVector* out, float t);
// Every channel of a list chunk, into out[i] / adding weight x value to io[i].
void K5WCurve__EvalVectorList(const K5WChunk* list, K5WVector* out, float t);
void K5WCurve__AccumulateVectorList(const K5WChunk* list, K5WVector* io, float t, float weight);

// Quaternions.
void K5WQuat__Multiply(K5WVector* out, const K5WVector* a, const K5WVector* b);
float K5WQuat__Dot(const K5WVector* a, const K5WVector* b);
void K5WQuat__Normalize(K5WVector* out, const K5WVector* q);
// w = 1 gives a, w = 0 gives b.
void K5WQuat__Slerp(K5WVector* out, const K5WVector* a, const K5WVector* b, float w);
void K5WQuat__SlerpNoFlip(K5WVector* out, const K5WVector* a, const K5WVector* b, float w);
void K5WQuat__SlerpShortest(K5WVector* out, const K5WVector* a, const K5WVector* b, float w);
void K5WQuat__Squad(K5WVector* out, const K5WVector* q1, const K5WVector* q2, const K5WVector* s1, const K5WVector* s2,
                    float w);
void K5WQuat__ToMatrix(K5WMatrix* out, const K5WVector* q, const K5WVector* translation);
int K5WQuat__FromMatrix(K5WVector* out, const K5WMatrix* m);
void K5WQuat__FromEuler(K5WVector* out, const K5WVector* angles);
// Log gives the half angle times the axis (w = 0); Exp is its inverse.
void K5WQuat__Log(K5WVector* out, const K5WVector* q);
void K5WQuat__Exp(K5WVector* out, const K5WVector* v);
void K5WQuat__SquadControl(K5WVector* out, const K5WVector* q, const K5WVector* previous, const K5WVector* next);

// Motions.
float K5WMotion__GetLength(const K5WMotion* motion);
const uint16_t* K5WMotion__FindKey(const K5WMotionTrack* track, const float* values, float t);
void K5WMotion__ReadKey(const K5WMotion* motion, const uint16_t* row, K5WPose* out);
// The track is given so that its last row is held (no row after it is read).
int K5WMotion__EvalKey(const K5WMotionTrack* track, const uint16_t* row, K5WPose* out, uint32_t mode,
                       const K5WMotion* motion, float t);
void K5WMotion__Eval(const K5WMotion* motion, K5WPose* out, uint32_t mode, float t);
void K5WMotion__EvalEach(const K5WMotion* motion, K5WPose* out, const float* times, uint32_t mode);
void K5WMotion__Blend(K5WPose* out, const K5WMotion* a, int trackA, const K5WMotion* b, int trackB, uint32_t mode,
                      float timeA, float timeB, float weight);
void K5WMotion__BlendAll(K5WPose* out, const K5WMotion* a, const K5WMotion* b, uint32_t mode, float timeA, float timeB,
                         float weight);
void K5WMotion__BlendAllWeights(K5WPose* out, const K5WMotion* a, const K5WMotion* b, uint32_t mode, float timeA,
                                float timeB, const float* weights);
void K5WMotion__BlendAllTimesA(K5WPose* out, const K5WMotion* a, const K5WMotion* b, uint32_t mode, const float* timesA,
                               const float* timesB, float weight);
void K5WMotion__BlendAllTimes(K5WPose* out, const K5WMotion* a, const K5WMotion* b, uint32_t mode, const float* timesA,
                              const float* timesB, const float* weights);
void K5WMotion__BlendInto(const K5WMotion* motion, K5WPose* io, uint32_t mode, float t, float weight);
void K5WMotion__BlendIntoWeights(const K5WMotion* motion, K5WPose* io, uint32_t mode, float t, const float* weights);
void K5WMotion__BlendIntoTimes(const K5WMotion* motion, K5WPose* io, uint32_t mode, const float* times, float weight);
void K5WMotion__BlendIntoTimesWeights(const K5WMotion* motion, K5WPose* io, uint32_t mode, const float* times,
                                      const float* weights);
int K5WMotion__IsCompatible(const K5WMotion* a, const K5WMotion* b);
uint32_t K5WMotionTrack__GetWord(const K5WMotionTrack* track);
int K5WMotionTrack__GetKeyCount(const K5WMotionTrack* track);

// Poses.
void K5WPose__Blend(K5WPose* out, const K5WPose* a, const K5WPose* b, float w);
void K5WPose__Average(K5WPose* out, int trackCount, int poseCount, const K5WPose* const* poses, const float* weights);
void K5WPose__AverageWeights(K5WPose* out, int trackCount, int poseCount, const K5WPose* const* poses,
                             const float* const* weights);
// table: a u16 count, then one u16 node index per track (0xFFFF: none).
void K5WPose__ApplyToNodes(const K5WPose* poses, K5WMatrix* nodes, const uint16_t* table);
