// quj_vagenc: writes a VAG sound file (ADPCM) from a WAV file or from an effect recipe.
//
//   quj_vagenc (--in FILE.wav | --synth RECIPE [--rate HZ]) [--loop] [--name NAME] [--wav-out FILE.wav]
//              --out FILE.vag
//
// A stereo WAV file is mixed down to mono. --synth takes the recipe of tools/sound/SoundSynth.h
// (rate 22050 unless given). --loop makes the sound go round for ever; --wav-out also writes the
// samples that were encoded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/sound/SoundFiles.h"
#include "tools/sound/SoundSynth.h"

namespace {
const char kUsage[] =
    "usage: quj_vagenc (--in FILE.wav | --synth RECIPE [--rate HZ]) [--loop] [--name NAME] [--wav-out FILE.wav] "
    "--out FILE.vag\n";
}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  std::string in, synth, out, name, wavOut;
  int rate = 22050;
  bool loop = false;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--loop") {
      loop = true;
    } else if ((a == "--in" || a == "--synth" || a == "--out" || a == "--name" || a == "--rate" || a == "--wav-out") &&
               i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--in")
        in = v;
      else if (a == "--synth")
        synth = v;
      else if (a == "--out")
        out = v;
      else if (a == "--name")
        name = v;
      else if (a == "--wav-out")
        wavOut = v;
      else
        rate = std::atoi(v.c_str());
    } else {
      std::fprintf(stderr, "quj_vagenc: unknown argument '%s'\n", a.c_str());
      return 2;
    }
  }
  if (out.empty() || in.empty() == synth.empty() || rate < 1000 || rate > 96000) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  WavSound sound;
  std::string error;
  if (!in.empty()) {
    std::vector<uint8_t> bytes;
    if (!ToolReadFile(in, &bytes, &error)) {
      std::fprintf(stderr, "quj_vagenc: %s\n", error.c_str());
      return 1;
    }
    if (!WavRead(bytes, &sound, &error)) {
      std::fprintf(stderr, "quj_vagenc: %s: %s\n", in.c_str(), error.c_str());
      return 1;
    }
    if (sound.channels == 2) {
      std::vector<int16_t> mono(sound.samples.size() / 2);
      for (size_t i = 0; i < mono.size(); i++) mono[i] = int16_t((sound.samples[2 * i] + sound.samples[2 * i + 1]) / 2);
      sound.samples = mono;
      sound.channels = 1;
    }
  } else {
    sound.rate = rate;
    sound.channels = 1;
    if (!SynthEffect(synth, rate, &sound.samples, &error)) {
      std::fprintf(stderr, "quj_vagenc: %s\n", error.c_str());
      return 1;
    }
  }
  if (!wavOut.empty() && !WriteWholeFile(wavOut, WavWrite(sound))) {
    std::fprintf(stderr, "quj_vagenc: cannot write %s\n", wavOut.c_str());
    return 1;
  }
  if (!WriteWholeFile(out, VagEncode(sound.samples, sound.rate, loop, name))) {
    std::fprintf(stderr, "quj_vagenc: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
