// quj_musicmake: writes a piece of music for the sample disc: synthesised, encoded as Ogg Vorbis into
// a file that keeps the disc's ".at3" name.
//
//   quj_musicmake [--seconds S] [--key MIDI] [--tempo BPM] [--seed N] [--minor] [--quality Q]
//                 [--no-loop] --out FILE.at3
//
// The piece loops whole (comments LOOPSTART=0 and LOOPEND=its last sample) unless --no-loop.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/common/ToolOptions.h"
#include "tools/sound/SoundFiles.h"
#include "tools/sound/SoundSynth.h"

namespace {
const char kUsage[] =
    "usage: quj_musicmake [--seconds 0.5-600] [--key 24-96] [--tempo 30-300] [--seed N] [--minor] "
    "[--quality -0.1-1] [--no-loop] --out FILE.at3\n";
}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  MusicPiece piece;
  std::string out;
  float quality = 0.0f;
  bool loop = true;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--minor") {
      piece.minor = true;
    } else if (a == "--no-loop") {
      loop = false;
    } else if ((a == "--seconds" || a == "--key" || a == "--tempo" || a == "--seed" || a == "--quality" ||
                a == "--out") &&
               i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--out")
        out = v;
      else if (a == "--seconds")
        piece.seconds = std::atof(v.c_str());
      else if (a == "--key")
        piece.key = std::atoi(v.c_str());
      else if (a == "--tempo")
        piece.tempo = std::atoi(v.c_str());
      else if (a == "--seed")
        piece.seed = uint32_t(std::strtoul(v.c_str(), nullptr, 10));
      else
        quality = float(std::atof(v.c_str()));
    } else {
      std::fprintf(stderr, "quj_musicmake: unknown argument '%s'\n", a.c_str());
      return 2;
    }
  }
  if (out.empty() || piece.seconds < 0.5 || piece.seconds > 600 || piece.key < 24 || piece.key > 96 ||
      piece.tempo < 30 || piece.tempo > 300 || quality < -0.1f || quality > 1.0f) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::vector<int16_t> pcm = SynthMusic(piece);
  std::vector<uint8_t> bytes;
  std::string error;
  const int64_t frames = int64_t(pcm.size() / 2);
  if (!MusicEncode(pcm, quality, 0, loop ? frames - 1 : -1, &bytes, &error)) {
    std::fprintf(stderr, "quj_musicmake: %s\n", error.c_str());
    return 1;
  }
  if (!WriteWholeFile(out, bytes)) {
    std::fprintf(stderr, "quj_musicmake: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
