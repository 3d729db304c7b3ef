// Motion evaluation: key search, key reading and interpolation, blends and poses.
#include <cmath>
#include <cstring>

#include "k5w/K5WMotionEval.h"

namespace {

// The first index of a key row picks its time in the shared value table, so rows can share equal
// times.
inline float Time(const uint16_t* rows, int stride, const float* values, int i) { return values[rows[i * stride]]; }

// w is the weight of a: 1 gives a and 0 gives b, the same direction as the slerp functions.
K5WVector Lerp(const K5WVector& a, const K5WVector& b, float w) {
  return {a.x * w + b.x * (1 - w), a.y * w + b.y * (1 - w), a.z * w + b.z * (1 - w), a.w * w + b.w * (1 - w)};
}

// Dividing by 32768 maps an s16 to -1 up to just below 1. The index counts entries of four s16,
// hence the factor 4. Scale and offset then widen that to the range of the channel.
K5WVector Quantised(const K5WMotion* m, uint16_t index, const float* scale, const float* offset) {
  const int16_t* q = m->quants.get() + 4 * index;
  K5WVector v = {q[0] / 32768.0f, q[1] / 32768.0f, q[2] / 32768.0f, q[3] / 32768.0f};
  if (scale)
    v = {v.x * scale[0] + offset[0], v.y * scale[1] + offset[1], v.z * scale[2] + offset[2],
         v.w * scale[3] + offset[3]};
  return v;
}

K5WVector Vector(const K5WMotion* m, uint16_t index) {
  K5WVector v;
  std::memcpy(&v, m->vectors.get() + 4 * index, 16);
  return v;
}

K5WVector Translation(const K5WMotion* m, uint16_t i) {
  return (m->flags & kK5WMotionQuantTranslation) ? Quantised(m, i, m->translationScale, m->translationOffset)
                                                 : Vector(m, i);
}
// Components of a unit quaternion lie within -1 to 1, so quantised rotations need no scale or
// offset.
K5WVector Rotation(const K5WMotion* m, uint16_t i) {
  return (m->flags & kK5WMotionQuantRotation) ? Quantised(m, i, nullptr, nullptr) : Vector(m, i);
}
// With the no-scale flag the index is never looked at, which lets ReadKey pass 0 for a column the
// row does not have.
K5WVector Scale(const K5WMotion* m, uint16_t i) {
  if (m->flags & kK5WMotionNoScale) return {1, 1, 1, 1};
  return (m->flags & kK5WMotionQuantScale) ? Quantised(m, i, m->scaleScale, m->scaleOffset) : Vector(m, i);
}

K5WVector Hermite(const K5WVector& a, const K5WVector& b, const K5WVector& t1, const K5WVector& t2, float s) {
  float s2 = s * s, s3 = s2 * s;
  float b0 = 2 * s3 - 3 * s2 + 1, b1 = -2 * s3 + 3 * s2, b2 = s3 - 2 * s2 + s, b3 = s3 - s2;
  return {b0 * b.x + b1 * a.x + b2 * t1.x + b3 * t2.x, b0 * b.y + b1 * a.y + b2 * t1.y + b3 * t2.y,
          b0 * b.z + b1 * a.z + b2 * t1.z + b3 * t2.z, b0 * b.w + b1 * a.w + b2 * t1.w + b3 * t2.w};
}

// w falls from 1 at key a to 0 at key b. Step mode therefore takes the nearer key, changing over
// halfway (w = 0.5 already gives b), while an unknown mode holds a.
K5WVector LinearChannel(uint32_t mode, const K5WVector& a, const K5WVector& b, const K5WVector& t1, const K5WVector& t2,
                        float w) {
  switch (mode) {
    case 0: return w > 0.5f ? a : b;
    case 1: return Lerp(a, b, w);
    case 2: return Hermite(a, b, t1, t2, w);
    default: return a;
  }
}

K5WVector RotationChannel(uint32_t mode, const K5WVector& a, const K5WVector& b, const K5WVector& s1,
                          const K5WVector& s2, float w) {
  switch (mode) {
    case 0: return w > 0.5f ? a : b;
    case 1: {
      K5WVector r;
      K5WQuat__Slerp(&r, &a, &b, w);
      return r;
    }
    // Spherical cubic: p runs between the keys, q between the control rotations, and r mixes them.
    // The share of q, 2w(1 - w), is 0 at both ends, so the curve still meets the keys, and 0.5 in
    // the middle.
    case 2: {
      K5WVector p, q, r;
      K5WQuat__SlerpNoFlip(&p, &a, &b, w);
      K5WQuat__SlerpNoFlip(&q, &s2, &s1, w);
      K5WQuat__SlerpNoFlip(&r, &q, &p, 2 * w * (1 - w));
      return r;
    }
    default: return a;
  }
}

// Returns 0 and leaves out untouched when the track has no keys; the blend functions rely on both.
int Find(const K5WMotion* m, int track, K5WPose* out, uint32_t mode, float t) {
  const K5WMotionTrack* tr = &m->tracks.get()[track];
  return K5WMotion__EvalKey(tr, K5WMotion__FindKey(tr, m->values, t), out, mode, m, t);
}

}  // namespace

float K5WMotion__GetLength(const K5WMotion* motion) { return motion->length; }

// Returns the row that starts the segment holding t, clamped to the first or last row outside the
// key range, or null for a track without keys.
const uint16_t* K5WMotion__FindKey(const K5WMotionTrack* track, const float* values, float t) {
  int n = track->keyCount, stride = track->stride;
  const uint16_t* rows = track->keys;
  if (n == 0 || rows == nullptr) return nullptr;
  // a time that is not a number takes the first row, so the search below always has two rows around t
  if (!(t > Time(rows, stride, values, 0))) return rows;
  // A track with a single key always returns by this line at the latest, so the search can count
  // on n >= 2.
  if (!(t < Time(rows, stride, values, n - 1))) return rows + (n - 1) * stride;
  // stepped search from the middle row, the step halving after each move
  int i = n / 2, step = (n + 3) / 4;
  // The guard ends the loop even when key times are out of order and the index would swing back
  // and forth. With 10 keys the search starts at row 5 with a step of 3, then moves by 1.
  for (int guard = 0; guard < 2 * n + 64; ++guard) {
    // Row i + 1 is read below, so i may go no further than n - 2.
    if (i > n - 2) i = n - 2;
    if (i < 0) i = 0;
    if (t < Time(rows, stride, values, i))
      i -= step;
    else if (t > Time(rows, stride, values, i + 1))
      i += step;
    else
      break;
    if (step > 1) step /= 2;
  }
  // When the guard runs out, the last move has not been clamped yet.
  if (i > n - 2) i = n - 2;
  if (i < 0) i = 0;
  return rows + i * stride;
}

// Row layout: time index, inverse duration index, translation, rotation, then scale. Without
// scale, column 4 may already hold a tangent or lie outside the row, so it is not read.
void K5WMotion__ReadKey(const K5WMotion* m, const uint16_t* row, K5WPose* out) {
  out->translation = Translation(m, row[2]);
  out->rotation = Rotation(m, row[3]);
  out->scale = Scale(m, (m->flags & kK5WMotionNoScale) ? 0 : row[4]);
}

int K5WMotion__EvalKey(const K5WMotionTrack* track, const uint16_t* row, K5WPose* out, uint32_t mode,
                       const K5WMotion* m, float t) {
  if (row == nullptr || m == nullptr) return 0;
  const float* values = m->values;
  float time = values[row[0]];
  // w is 1 up to the row's time, and for a time that is not a number
  float w = 1.0f;
  // Example: a key at 1.0 with inverse duration 2 (half a second long) gives w = 1 - 0.25 * 2 =
  // 0.5 at t = 1.25.
  if (t > time) {
    w = 1.0f - (t - time) * values[row[1]];
    if (!(w > 0)) w = 0;  // past the segment, or an inverse duration that is not a number
  }
  // the last row of a track is held: there is no row after it
  int stride = track->stride;
  if (row >= track->keys.get() + (track->keyCount - 1) * stride) w = 1.0f;
  // Exactly on a key, every mode gives that key's value. This return also keeps the last row from
  // reaching the read of the next row below.
  if (w == 1.0f) {
    K5WMotion__ReadKey(m, row, out);
    return 1;
  }
  bool scale = !(m->flags & kK5WMotionNoScale);
  // Tangent columns follow the value columns as two groups, one index per channel in each. A row
  // needs at least 5 + 6 = 11 columns with scale, or 4 + 4 = 8 without.
  uint32_t first = scale ? 5 : 4, per = scale ? 3 : 2;
  bool hasTangents = !(m->flags & kK5WMotionNoTangents) && static_cast<uint32_t>(stride) >= first + 2 * per;
  // Example: 0x121 means linear translation, cubic rotation and linear scale.
  uint32_t tm = mode & 0xF, rm = (mode >> 4) & 0xF, sm = (mode >> 8) & 0xF;
  // Cubic falls back to linear when the rows carry no tangents.
  if (!hasTangents) {
    if (tm == 2) tm = 1;
    if (rm == 2) rm = 1;
    if (sm == 2) sm = 1;
  }
  const uint16_t* next = row + stride;
  K5WPose a, b;
  K5WMotion__ReadKey(m, row, &a);
  K5WMotion__ReadKey(m, next, &b);
  K5WVector zero = {0, 0, 0, 0};
  K5WVector t1 = zero, t2 = zero, r1 = a.rotation, r2 = a.rotation, s1 = zero, s2 = zero;
  // One cubic channel is enough to load the tangents of all of them; channels in other modes
  // ignore theirs.
  if (hasTangents && (tm == 2 || rm == 2 || sm == 2)) {
    t1 = Translation(m, row[first]);
    r1 = Rotation(m, row[first + 1]);
    t2 = Translation(m, row[first + per]);
    r2 = Rotation(m, row[first + per + 1]);
    if (scale) {
      s1 = Scale(m, row[first + 2]);
      s2 = Scale(m, row[first + per + 2]);
    }
  }
  out->translation = LinearChannel(tm, a.translation, b.translation, t1, t2, w);
  out->rotation = RotationChannel(rm, a.rotation, b.rotation, r1, r2, w);
  out->scale = scale ? LinearChannel(sm, a.scale, b.scale, s1, s2, w) : K5WVector{1, 1, 1, 1};
  return 1;
}

// out needs room for trackCount poses. Entries of tracks without keys keep what they held, so the
// caller fills in defaults beforehand.
void K5WMotion__Eval(const K5WMotion* m, K5WPose* out, uint32_t mode, float t) {
  for (int i = 0; i < m->trackCount; ++i) Find(m, i, &out[i], mode, t);
}

void K5WMotion__EvalEach(const K5WMotion* m, K5WPose* out, const float* times, uint32_t mode) {
  for (int i = 0; i < m->trackCount; ++i) Find(m, i, &out[i], mode, times[i]);
}

// weight is the share of a: 1 gives a, 0 gives b. When only one side yields a pose, that pose is
// used unweighted; when neither does, out stays as it was.
void K5WMotion__Blend(K5WPose* out, const K5WMotion* a, int trackA, const K5WMotion* b, int trackB, uint32_t mode,
                      float timeA, float timeB, float weight) {
  int hasA = a ? Find(a, trackA, out, mode, timeA) : 0;
  K5WPose pb;
  int hasB = b ? Find(b, trackB, &pb, mode, timeB) : 0;
  if (hasA && hasB)
    K5WPose__Blend(out, out, &pb, weight);
  else if (hasB)
    *out = pb;
}

// Tracks are paired by index, not by name, so b needs at least as many tracks as a;
// K5WMotion__IsCompatible tests for that. a must not be null, while a null b leaves a's poses
// alone.
void K5WMotion__BlendAll(K5WPose* out, const K5WMotion* a, const K5WMotion* b, uint32_t mode, float timeA, float timeB,
                         float weight) {
  for (int i = 0; i < a->trackCount; ++i) K5WMotion__Blend(&out[i], a, i, b, i, mode, timeA, timeB, weight);
}

void K5WMotion__BlendAllWeights(K5WPose* out, const K5WMotion* a, const K5WMotion* b, uint32_t mode, float timeA,
                                float timeB, const float* weights) {
  for (int i = 0; i < a->trackCount; ++i) K5WMotion__Blend(&out[i], a, i, b, i, mode, timeA, timeB, weights[i]);
}

// Both motions take a time per track; only the weight is common to all tracks.
void K5WMotion__BlendAllTimesA(K5WPose* out, const K5WMotion* a, const K5WMotion* b, uint32_t mode, const float* timesA,
                               const float* timesB, float weight) {
  for (int i = 0; i < a->trackCount; ++i) K5WMotion__Blend(&out[i], a, i, b, i, mode, timesA[i], timesB[i], weight);
}

void K5WMotion__BlendAllTimes(K5WPose* out, const K5WMotion* a, const K5WMotion* b, uint32_t mode, const float* timesA,
                              const float* timesB, const float* weights) {
  for (int i = 0; i < a->trackCount; ++i) K5WMotion__Blend(&out[i], a, i, b, i, mode, timesA[i], timesB[i], weights[i]);
}

namespace {

// weight is the share of the pose already in io, so 1 keeps it and 0 replaces it with the
// motion's. Tracks without keys leave io unchanged.
void BlendTrackInto(const K5WMotion* m, int i, K5WPose* io, uint32_t mode, float t, float weight) {
  K5WPose p;
  if (Find(m, i, &p, mode, t)) K5WPose__Blend(io, io, &p, weight);
}

}  // namespace

void K5WMotion__BlendInto(const K5WMotion* m, K5WPose* io, uint32_t mode, float t, float weight) {
  for (int i = 0; i < m->trackCount; ++i) BlendTrackInto(m, i, &io[i], mode, t, weight);
}

void K5WMotion__BlendIntoWeights(const K5WMotion* m, K5WPose* io, uint32_t mode, float t, const float* weights) {
  for (int i = 0; i < m->trackCount; ++i) BlendTrackInto(m, i, &io[i], mode, t, weights[i]);
}

void K5WMotion__BlendIntoTimes(const K5WMotion* m, K5WPose* io, uint32_t mode, const float* times, float weight) {
  for (int i = 0; i < m->trackCount; ++i) BlendTrackInto(m, i, &io[i], mode, times[i], weight);
}

void K5WMotion__BlendIntoTimesWeights(const K5WMotion* m, K5WPose* io, uint32_t mode, const float* times,
                                      const float* weights) {
  for (int i = 0; i < m->trackCount; ++i) BlendTrackInto(m, i, &io[i], mode, times[i], weights[i]);
}

// Compatible means the same number of tracks with the same names in the same order; two missing
// names count as equal.
int K5WMotion__IsCompatible(const K5WMotion* a, const K5WMotion* b) {
  if (a->trackCount != b->trackCount) return 0;
  for (int i = 0; i < a->trackCount; ++i) {
    const char* na = a->tracks.get()[i].name;
    const char* nb = b->tracks.get()[i].name;
    if ((na == nullptr) != (nb == nullptr) || (na && std::strcmp(na, nb) != 0)) return 0;
  }
  return 1;
}

uint32_t K5WMotionTrack__GetWord(const K5WMotionTrack* track) { return track->name.raw(); }

int K5WMotionTrack__GetKeyCount(const K5WMotionTrack* track) { return track->keyCount; }

// The slerp result goes through a local and each other channel is read before it is written, so
// out may be a or b. The blend functions above depend on this.
void K5WPose__Blend(K5WPose* out, const K5WPose* a, const K5WPose* b, float w) {
  K5WVector r;
  K5WQuat__Slerp(&r, &a->rotation, &b->rotation, w);
  out->translation = Lerp(a->translation, b->translation, w);
  out->scale = Lerp(a->scale, b->scale, w);
  out->rotation = r;
}

namespace {

void Accumulate(K5WPose* out, const K5WPose* p, float w) {
  out->translation = {out->translation.x + w * p->translation.x, out->translation.y + w * p->translation.y,
                      out->translation.z + w * p->translation.z, out->translation.w + w * p->translation.w};
  out->scale = {out->scale.x + w * p->scale.x, out->scale.y + w * p->scale.y, out->scale.z + w * p->scale.z,
                out->scale.w + w * p->scale.w};
  K5WVector r = {w * p->rotation.x, w * p->rotation.y, w * p->rotation.z, w * p->rotation.w};
  // q and -q are the same rotation. Adding a quaternion from the opposite half would cancel the
  // sum, so it is negated first. The first pose meets an all-zero sum, whose dot product of 0
  // keeps the sign.
  float sign = K5WQuat__Dot(&out->rotation, &r) < 0 ? -1.0f : 1.0f;
  out->rotation = {out->rotation.x + sign * r.x, out->rotation.y + sign * r.y, out->rotation.z + sign * r.z,
                   out->rotation.w + sign * r.w};
}

// Weights are not normalised: x values 2 and 4 give 3 with weights 0.5 and 0.5, but 6 with 1 and
// 1. The output is cleared first, so it must not be one of the input poses.
void AverageCommon(K5WPose* out, int trackCount, int poseCount, const K5WPose* const* poses, const float* weights,
                   const float* const* perTrack) {
  std::memset(out, 0, sizeof(K5WPose) * trackCount);
  for (int p = 0; p < poseCount; ++p)
    for (int t = trackCount - 1; t >= 0; --t) Accumulate(&out[t], &poses[p][t], perTrack ? perTrack[p][t] : weights[p]);
  // Only rotations are brought back to unit length, since a weighted sum of unit quaternions is
  // generally shorter.
  for (int t = 0; t < trackCount; ++t) K5WQuat__Normalize(&out[t].rotation, &out[t].rotation);
}

}  // namespace

void K5WPose__Average(K5WPose* out, int trackCount, int poseCount, const K5WPose* const* poses, const float* weights) {
  AverageCommon(out, trackCount, poseCount, poses, weights, nullptr);
}

// Indexed as weights[pose][track].
void K5WPose__AverageWeights(K5WPose* out, int trackCount, int poseCount, const K5WPose* const* poses,
                             const float* const* weights) {
  AverageCommon(out, trackCount, poseCount, poses, nullptr, weights);
}

// Pose t goes to the node in table[1 + t]; a node without a track keeps its matrix.
void K5WPose__ApplyToNodes(const K5WPose* poses, K5WMatrix* nodes, const uint16_t* table) {
  uint16_t count = table[0];
  for (int t = 0; t < count; ++t) {
    uint16_t node = table[1 + t];
    if (node == 0xFFFF) continue;
    K5WMatrix* m = &nodes[node];
    K5WQuat__ToMatrix(m, &poses[t].rotation, &poses[t].translation);
    const float s[3] = {poses[t].scale.x, poses[t].scale.y, poses[t].scale.z};
    // Scaling comes after the matrix is written and multiplies the first three rows; the fourth
    // row is left alone.
    for (int r = 0; r < 3; ++r)
      if (s[r] != 1.0f)
        for (int c = 0; c < 4; ++c) m->m[r][c] *= s[r];
  }
}
