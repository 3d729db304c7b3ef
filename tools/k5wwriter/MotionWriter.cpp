// The motion writer: tracks of keys become a "K5W_K5M" file with its value tables, optionally
// quantised, with or without a scale channel and tangents.
#include <algorithm>
#include <cmath>
#include <map>

#include "tools/k5wwriter/ByteWriter.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace k5wtool {
namespace {

constexpr uint16_t kQuantRot = 1, kNoScale = 2, kNoTangents = 4, kQuantTrans = 8, kQuantScale = 16;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

int16_t Quant(float v) { return static_cast<int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L)); }

// Value tables with shared entries.
struct Tables {
  std::vector<float> floats;
  std::vector<Vec4> vectors;
  std::vector<std::array<int16_t, 4>> quants;
  std::map<uint32_t, uint16_t> floatIndex;
  std::map<std::array<uint32_t, 4>, uint16_t> vectorIndex;
  std::map<std::array<int16_t, 4>, uint16_t> quantIndex;

  static uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  }
  uint16_t Float(float f) {
    auto [it, added] = floatIndex.emplace(Bits(f), static_cast<uint16_t>(floats.size()));
    if (added) floats.push_back(f);
    return it->second;
  }
  uint16_t Vector(const Vec4& v) {
    std::array<uint32_t, 4> key{Bits(v[0]), Bits(v[1]), Bits(v[2]), Bits(v[3])};
    auto [it, added] = vectorIndex.emplace(key, static_cast<uint16_t>(vectors.size()));
    if (added) vectors.push_back(v);
    return it->second;
  }
  uint16_t Quantised(const std::array<int16_t, 4>& q) {
    auto [it, added] = quantIndex.emplace(q, static_cast<uint16_t>(quants.size()));
    if (added) quants.push_back(q);
    return it->second;
  }
  bool Full() const { return floats.size() > 65535 || vectors.size() > 65535 || quants.size() > 65535; }
};

// Scale and offset that map s16 / 32768 onto [min, max] per component.
struct Range {
  Vec4 scale{1, 1, 1, 1}, offset{0, 0, 0, 0};
  void Fit(const std::vector<Vec3>& values) {
    if (values.empty()) return;
    for (int k = 0; k < 3; ++k) {
      float lo = values[0][k], hi = values[0][k];
      for (const Vec3& v : values) lo = std::min(lo, v[k]), hi = std::max(hi, v[k]);
      offset[k] = (lo + hi) / 2;
      scale[k] = (hi - lo) / 2 > 0 ? (hi - lo) / 2 * (32768.0f / 32767.0f) : 1.0f;
    }
  }
  std::array<int16_t, 4> Encode(const Vec3& v) const {
    std::array<int16_t, 4> q{};
    for (int k = 0; k < 3; ++k) q[k] = Quant((v[k] - offset[k]) / scale[k]);
    return q;
  }
};

// Checks the flags and tracks: named tracks with keys at rising times and unit rotations.
bool CheckMotion(const MotionDesc& motion, std::string* error) {
  if (motion.flags & ~uint16_t{31}) return Fail(error, "unknown motion flags");
  if (motion.tracks.size() > 65535) return Fail(error, "too many tracks");
  for (const MotionTrack& t : motion.tracks) {
    if (t.name.empty()) return Fail(error, "a track without a name");
    if (t.keys.empty()) return Fail(error, "track '" + t.name + "' has no keys");
    if (t.keys.size() > 65535) return Fail(error, "track '" + t.name + "' has too many keys");
    for (size_t k = 1; k < t.keys.size(); ++k)
      if (!(t.keys[k].time > t.keys[k - 1].time)) return Fail(error, "track '" + t.name + "': key times must rise");
    for (const MotionKey& k : t.keys) {
      float n = std::sqrt(k.rotation[0] * k.rotation[0] + k.rotation[1] * k.rotation[1] +
                          k.rotation[2] * k.rotation[2] + k.rotation[3] * k.rotation[3]);
      if (!(std::fabs(n - 1.0f) < 1e-3f))
        return Fail(error, "track '" + t.name + "': rotation is not a unit quaternion");
    }
  }
  return true;
}

// The tangent of translation or scale at key k (value change per unit of time), by finite differences.
Vec3 Slope(const std::vector<MotionKey>& keys, size_t k, bool ofScale) {
  Vec3 r{0, 0, 0};
  if (keys.size() < 2) return r;
  size_t a = k == 0 ? 0 : k - 1, b = k + 1 < keys.size() ? k + 1 : k;
  float dt = keys[b].time - keys[a].time;
  const Vec3& from = ofScale ? keys[a].scale : keys[a].translation;
  const Vec3& to = ofScale ? keys[b].scale : keys[b].translation;
  for (int i = 0; i < 3; ++i) r[i] = (to[i] - from[i]) / dt;
  return r;
}

// The key values as table indices, by the motion's flags: quantised within the fitted ranges or as
// float quadruples.
struct Encoder {
  uint16_t flags = 0;
  Range tr, sr;  // translations, scales
  Tables tables;

  uint16_t Translation(const Vec3& v) {
    return (flags & kQuantTrans) ? tables.Quantised(tr.Encode(v)) : tables.Vector({v[0], v[1], v[2], 1.0f});
  }
  uint16_t Scale(const Vec3& v) {
    return (flags & kQuantScale) ? tables.Quantised(sr.Encode(v)) : tables.Vector({v[0], v[1], v[2], 0.0f});
  }
  uint16_t Rotation(const Vec4& q) {
    return (flags & kQuantRot) ? tables.Quantised({Quant(q[0]), Quant(q[1]), Quant(q[2]), Quant(q[3])})
                               : tables.Vector(q);
  }
};

// The ranges of the quantised translations and scales: they hold every key's value and tangents.
void FitRanges(const MotionDesc& motion, bool tangents, Encoder* enc) {
  std::vector<Vec3> ts, ss;
  for (const MotionTrack& t : motion.tracks)
    for (size_t k = 0; k < t.keys.size(); ++k) {
      ts.push_back(t.keys[k].translation);
      ss.push_back(t.keys[k].scale);
      if (tangents && k + 1 < t.keys.size()) {
        float dt = t.keys[k + 1].time - t.keys[k].time;
        for (size_t kk : {k, k + 1}) {
          Vec3 a = Slope(t.keys, kk, false), b = Slope(t.keys, kk, true);
          for (int i = 0; i < 3; ++i) a[i] *= -dt, b[i] *= -dt;
          ts.push_back(a);
          ss.push_back(b);
        }
      }
    }
  enc->tr.Fit(ts);
  enc->sr.Fit(ss);
  enc->tr.offset[3] = 1.0f;  // quantised translations come back as points (w = 1)
}

// The key rows of a track: time, inverse duration, translation, rotation, [scale], then two tangent sets.
std::vector<uint16_t> KeyRows(const std::vector<MotionKey>& keys, bool scale, bool tangents, Encoder* enc) {
  std::vector<uint16_t> r;
  for (size_t k = 0; k < keys.size(); ++k) {
    bool last = k + 1 == keys.size();
    float dt = last ? 0.0f : keys[k + 1].time - keys[k].time;
    r.push_back(enc->tables.Float(keys[k].time));
    r.push_back(enc->tables.Float(last ? 0.0f : 1.0f / dt));
    r.push_back(enc->Translation(keys[k].translation));
    r.push_back(enc->Rotation(keys[k].rotation));
    if (scale) r.push_back(enc->Scale(keys[k].scale));
    if (!tangents) continue;
    // first set belongs to the next key, second to this one; both point back in time over the segment
    for (size_t at : {last ? k : k + 1, k}) {
      Vec3 t = Slope(keys, at, false), s = Slope(keys, at, true);
      for (int i = 0; i < 3; ++i) t[i] *= -dt, s[i] *= -dt;
      r.push_back(enc->Translation(t));
      r.push_back(enc->Rotation(keys[at].rotation));
      if (scale) r.push_back(enc->Scale(s));
    }
  }
  return r;
}

// Allocates a value table, copies it in and stores its address at `field` of the header (not when empty).
template <typename T>
void PutTable(ByteWriter* w, uint32_t field, const std::vector<T>& table) {
  if (table.empty()) return;
  uint32_t at = w->Alloc(sizeof(T) * table.size(), 16);
  w->Bytes(at, table.data(), sizeof(T) * table.size());
  w->U32(field, at);
}

// The file: the header with the quantisation ranges, the track table, the value tables and the rows.
std::vector<uint8_t> MotionFile(const MotionDesc& motion, uint32_t stride, float length, const Encoder& enc,
                                const std::vector<std::vector<uint16_t>>& rows) {
  ByteWriter w;
  uint32_t h = w.Alloc(112, 16);
  w.Bytes(h, "K5W_K5M", 8);
  w.U32(8, 0x00020001u);
  w.U16(16, enc.flags);
  w.U16(18, static_cast<uint16_t>(stride));
  w.U16(20, static_cast<uint16_t>(motion.tracks.size()));
  w.U16(22, 1);
  w.F32(24, length);
  for (int k = 0; k < 4; ++k) {
    w.F32(48 + 4 * k, enc.tr.scale[k]);
    w.F32(64 + 4 * k, enc.tr.offset[k]);
    w.F32(80 + 4 * k, enc.sr.scale[k]);
    w.F32(96 + 4 * k, enc.sr.offset[k]);
  }
  uint32_t tracks = w.Alloc(12 * motion.tracks.size(), 16);
  if (!motion.tracks.empty()) w.U32(28, tracks);
  PutTable(&w, 32, enc.tables.vectors);
  PutTable(&w, 36, enc.tables.floats);
  PutTable(&w, 40, enc.tables.quants);
  for (size_t ti = 0; ti < motion.tracks.size(); ++ti) {
    uint32_t e = tracks + 12 * static_cast<uint32_t>(ti);
    w.U32(e, w.String(motion.tracks[ti].name));
    w.U8(e + 4, static_cast<uint8_t>(stride));
    w.U16(e + 6, static_cast<uint16_t>(motion.tracks[ti].keys.size()));
    uint32_t at = w.Alloc(2 * rows[ti].size(), 16);
    w.Bytes(at, rows[ti].data(), 2 * rows[ti].size());
    w.U32(e + 8, at);
  }
  w.Alloc(0, 16);
  return std::move(w.data());
}

}  // namespace

bool WriteMotion(const MotionDesc& motion, std::vector<uint8_t>* out, std::string* error) {
  if (!CheckMotion(motion, error)) return false;
  const bool scale = !(motion.flags & kNoScale), tangents = !(motion.flags & kNoTangents);
  float lastTime = 0;
  for (const MotionTrack& t : motion.tracks) lastTime = std::max(lastTime, t.keys.back().time);
  Encoder enc;
  enc.flags = motion.flags;
  FitRanges(motion, tangents, &enc);
  const uint32_t stride = 2 + 2 + (scale ? 1 : 0) + (tangents ? (scale ? 6 : 4) : 0);
  std::vector<std::vector<uint16_t>> rows;
  for (const MotionTrack& t : motion.tracks) rows.push_back(KeyRows(t.keys, scale, tangents, &enc));
  if (enc.tables.Full()) return Fail(error, "too many distinct values for 16-bit indices");
  *out = MotionFile(motion, stride, motion.length > 0 ? motion.length : lastTime, enc, rows);
  return true;
}

}  // namespace k5wtool
