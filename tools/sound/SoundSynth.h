// Small synthesiser of the sample disc's sounds: effects from a one-line recipe, and short pieces of
// music in a few chords.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Effect recipe: parts separated by spaces, played one after another; each part is
//   tone:HZ:SECONDS[:sine|square|saw|triangle]   a note
//   sweep:HZ:HZ:SECONDS                          a note gliding from one pitch to the other
//   chord:HZ/HZ/...:SECONDS                      notes sounding together
//   noise:SECONDS[:SOFTNESS]                     a noise burst, low-passed by SOFTNESS 0-0.99
//   rest:SECONDS                                 silence
// Every part fades in over 3 ms and decays towards its end, so parts do not click. The result is
// mono at `rate` samples a second, peaking near half of full scale. False with a message for a bad
// recipe.
bool SynthEffect(const std::string& recipe, int rate, std::vector<int16_t>* out, std::string* error);

// A piece of music: stereo (left, right interleaved) at 44100 Hz, `seconds` long, in `bars` bars of
// four beats over the chords I V vi IV; `seed` picks the melody, `key` the tonic (MIDI note number)
// and `tempo` the beats a minute.
struct MusicPiece {
  double seconds = 8;
  int key = 60;
  int tempo = 100;
  uint32_t seed = 1;
  bool minor = false;
};
std::vector<int16_t> SynthMusic(const MusicPiece& piece);
