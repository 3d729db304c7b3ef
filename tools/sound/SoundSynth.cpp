/*
 * Turns short descriptions into 16-bit samples in two independent ways. SynthEffect splits a
 * recipe into parts, checks the fields of each and appends its samples to one mono buffer, with
 * Wave or Noise as the source and Shape as the envelope. SynthMusic adds overlapping notes into
 * two channel buffers and fades the end while interleaving them. Both work in doubles and clamp at
 * the final conversion, and their random numbers start from a known value, so equal input gives
 * equal output.
 */
#include "tools/sound/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The whole text must be a number: "12x" leaves `end` on the x and fails. NaN fails the range
// tests. `*out` is written even on failure, so callers test the result first.
bool Number(const std::string& s, double lo, double hi, double* out) {
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == 0 && *out >= lo && *out <= hi;
}

// A separator at the very end adds no empty field, so "tone:440:1:" gives three fields; an empty
// text gives none.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> v;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) v.push_back(cur);
  return v;
}

// `phase` counts cycles, so 2.25 and 0.25 give the same sample. A triangle at 0.25 is 4 * 0.25 - 1
// = 0; a kind not named here gives a sine.
double Wave(const std::string& kind, double phase) {
  const double x = phase - std::floor(phase);
  if (kind == "square") return x < 0.5 ? 0.6 : -0.6;
  if (kind == "saw") return 0.8 * (2 * x - 1);
  if (kind == "triangle") return x < 0.5 ? 4 * x - 1 : 3 - 4 * x;
  return std::sin(2 * kPi * x);
}

// Fade in over 3 ms, then a gentle decay to the end of the part.
double Shape(int i, int n, int rate) {
  // At 22050 Hz the rise takes 66.15 samples. Halfway through the part the decay stands at 0.5 *
  // 0.85 = 0.425.
  const double in = std::min(1.0, i / (0.003 * rate));
  const double t = double(i) / std::max(n, 1);
  return in * (1 - t) * (1 - t * 0.3);
}

uint32_t gNoise = 0x12345678u;
double Noise() {
  gNoise = gNoise * 1664525u + 1013904223u;
  return double(int32_t(gNoise)) / 2147483648.0;
}

}  // namespace

bool SynthEffect(const std::string& recipe, int rate, std::vector<int16_t>* out, std::string* error) {
  std::vector<double> mix;
  // Restarting the generator makes a recipe give the same noise on each call.
  gNoise = 0x12345678u;
  std::istringstream words(recipe);
  std::string part;
  bool any = false;
  while (words >> part) {
    any = true;
    const std::vector<std::string> f = Split(part, ':');
    const std::string& kind = f[0];
    double seconds = 0;
    std::vector<double> freqs;
    double f1 = 0, soft = 0;
    std::string wave = "sine";
    bool ok = false;
    if (kind == "tone" && (f.size() == 3 || f.size() == 4)) {
      double hz = 0;
      ok = Number(f[1], 20, 20000, &hz) && Number(f[2], 0.001, 30, &seconds);
      freqs = {hz};
      if (f.size() == 4) wave = f[3];
      ok = ok && (wave == "sine" || wave == "square" || wave == "saw" || wave == "triangle");
    } else if (kind == "sweep" && f.size() == 4) {
      double hz = 0;
      ok = Number(f[1], 20, 20000, &hz) && Number(f[2], 20, 20000, &f1) && Number(f[3], 0.001, 30, &seconds);
      freqs = {hz};
    } else if (kind == "chord" && f.size() == 3) {
      ok = Number(f[2], 0.001, 30, &seconds);
      for (const std::string& h : Split(f[1], '/')) {
        double hz = 0;
        ok = ok && Number(h, 20, 20000, &hz);
        freqs.push_back(hz);
      }
      ok = ok && !freqs.empty();
    } else if (kind == "noise" && (f.size() == 2 || f.size() == 3)) {
      ok = Number(f[1], 0.001, 30, &seconds) && (f.size() == 2 || Number(f[2], 0, 0.99, &soft));
    } else if (kind == "rest" && f.size() == 2) {
      ok = Number(f[1], 0.001, 30, &seconds);
    }
    if (!ok) {
      *error = "bad part '" + part + "'";
      return false;
    }
    const int n = int(seconds * rate);
    double lp = 0;
    for (int i = 0; i < n; i++) {
      const double t = double(i) / rate;
      double v = 0;
      if (kind == "noise") {
        // One-pole low-pass: a higher `soft` keeps more of the previous value and makes the noise
        // quieter, which the division below makes up for until its divisor stops at 0.2, from
        // `soft` 0.8 on.
        lp = lp * soft + Noise() * (1 - soft);
        v = lp / std::max(0.2, 1 - soft);
      } else if (kind == "sweep") {
        // the phase of a linear glide
        v = Wave("sine", freqs[0] * t + (f1 - freqs[0]) * t * t / (2 * seconds));
      } else if (kind != "rest") {
        for (double hz : freqs) v += Wave(wave, hz * t) / double(freqs.size());
      }
      mix.push_back(v * Shape(i, n, rate));
    }
  }
  if (!any) {
    *error = "empty recipe";
    return false;
  }
  // `*out` changes only from here on, after every part has passed, so a bad recipe leaves it
  // alone.
  out->clear();
  for (double v : mix) out->push_back(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 16000)));
  return true;
}

std::vector<int16_t> SynthMusic(const MusicPiece& p) {
  constexpr int rate = 44100;
  const int n = int(p.seconds * rate);
  std::vector<double> left(size_t(n), 0.0), right(size_t(n), 0.0);
  // MIDI note 69 is 440 Hz and 12 steps double it: 81 gives 880.
  auto hz = [](double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12); };
  const double beat = 60.0 / p.tempo;
  static const int kMajor[4][3] = {{0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12}};
  static const int kMinor[4][3] = {{0, 3, 7}, {7, 10, 14}, {8, 12, 15}, {5, 8, 12}};
  static const int kScaleMajor[5] = {0, 2, 4, 7, 9};
  static const int kScaleMinor[5] = {0, 3, 5, 7, 10};
  const auto& chords = p.minor ? kMinor : kMajor;
  const int* scale = p.minor ? kScaleMinor : kScaleMajor;
  uint32_t rnd = p.seed * 2654435761u + 1;
  auto next = [&] {
    rnd = rnd * 1664525u + 1013904223u;
    // With an odd multiplier and increment the lowest bit just alternates, so the low byte is
    // dropped before callers take a remainder.
    return rnd >> 8;
  };
  auto note = [&](double start, double length, double midi, double gain, double pan, bool soft) {
    const int a = int(start * rate), len = int(length * rate);
    const double f = hz(midi);
    // Notes may run past the end of the piece; the test against `n` cuts them there.
    for (int i = 0; i < len && a + i < n; i++) {
      const double t = double(i) / rate;
      const double env = std::min(1.0, t / 0.01) * std::exp(-t * (soft ? 1.5 : 4.0));
      double v = std::sin(2 * kPi * f * t) + (soft ? 0.0 : 0.3 * std::sin(4 * kPi * f * t));
      v *= env * gain;
      left[size_t(a + i)] += v * (1 - pan);
      right[size_t(a + i)] += v * pan;
    }
  };
  const int beats = int(p.seconds / beat);
  for (int b = 0; b < beats; b++) {
    // Each chord holds for four beats and the four repeat: beat 17 gives 17 / 4 % 4 = 0, the first
    // again.
    const int* chord = chords[(b / 4) % 4];
    const double t = b * beat;
    if (b % 4 == 0)
      for (int k = 0; k < 3; k++) note(t, beat * 4, p.key + chord[k], 0.12, 0.3 + 0.2 * k, true);
    note(t, beat, p.key - 12 + chord[0], 0.25, 0.5, false);
    // melody: one or two notes a beat from the scale
    const int parts = 1 + int(next() % 2);
    for (int k = 0; k < parts; k++) {
      const int degree = int(next() % 5);
      note(t + k * beat / parts, beat / parts, p.key + 12 + scale[degree], 0.2, 0.65, false);
    }
  }
  // fade the last beat out so the loop's end meets its start quietly
  std::vector<int16_t> out(size_t(2 * n));
  const int fade = int(beat * rate);
  for (int i = 0; i < n; i++) {
    const double g = i > n - fade ? double(n - i) / fade : 1.0;
    out[size_t(2 * i)] = int16_t(std::lround(std::clamp(left[size_t(i)] * g, -1.0, 1.0) * 26000));
    out[size_t(2 * i + 1)] = int16_t(std::lround(std::clamp(right[size_t(i)] * g, -1.0, 1.0) * 26000));
  }
  return out;
}
