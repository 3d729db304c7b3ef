// Motion files ("K5W_K5M"): the check and relocation, the track getters, and evaluation, blending and
// the key search at times around, between and far outside the keys (NaN and infinities too), in every
// interpolation mode.
#include <cmath>
#include <vector>

#include <initializer_list>

#include "FuzzInput.h"
#include "k5w/K5WMotion.h"
#include "k5w/K5WMotionEval.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  auto* motion = in.as<K5WMotion>();
  if (K5WMotion__Relocate(motion, uint32_t(size)) != 0) return 0;
  const int tracks = K5WMotion__GetCount(motion);
  std::vector<float> keyTimes;
  for (int i = 0; i < tracks; i++) {
    K5WMotion__FindTrack(motion, K5WMotion__GetName(motion, i) ? K5WMotion__GetName(motion, i) : "");
    const int keys = K5WMotion__GetKeyCount(motion, i);
    // The extra element keeps the buffer non-empty for a track with no keys.
    keyTimes.resize(size_t(keys) + 1);
    K5WMotion__GetKeyTimes(motion, keyTimes.data(), i);
    // The last key and the index one past it; for a track with 0 keys these are -1 and 0.
    K5WMotion__GetKeyTime(motion, i, keys - 1);
    K5WMotion__GetKeyTime(motion, i, keys);
  }
  K5WMotion__GetLength(motion);
  // One element more than the tracks, so that data() points at real storage even when the motion
  // has none.
  std::vector<K5WPose> poses(size_t(tracks) + 1), other(size_t(tracks) + 1);
  std::vector<float> each(size_t(tracks) + 1), weights(size_t(tracks) + 1, 0.5f);
  const float times[] = {-1.0f, 0.0f, 0.3f, 1.0f, 2.5f, 1e30f, -INFINITY, INFINITY, NAN};
  for (uint32_t mode : {0x000u, 0x111u, 0x222u, 0x333u}) {
    for (float t : times) {
      K5WMotion__Eval(motion, poses.data(), mode, t);
      // Gives each track its own time: for t = 2.5 tracks 0, 1 and 2 get 2.5, 3.5 and 4.5.
      // Infinities and NaN stay as they are.
      for (int i = 0; i < tracks; i++) each[size_t(i)] = t + float(i);
      K5WMotion__EvalEach(motion, other.data(), each.data(), mode);
      // The motion is blended with itself, and the next call reuses poses, which have held results
      // since Eval, with a weight of 0.5 for every track.
      K5WMotion__BlendAll(poses.data(), motion, motion, mode, t, 0.5f, 0.25f);
      K5WMotion__BlendIntoTimesWeights(motion, poses.data(), mode, each.data(), weights.data());
    }
  }
  K5WMotion__IsCompatible(motion, motion);
  K5WMotion__Unrelocate(motion);
  return 0;
}
