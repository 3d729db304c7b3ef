// WAV files as the VAG encoder reads them (quj_vagenc --in), then encoded.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "tools/sound/SoundFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  WavSound sound;
  std::string error;
  if (!WavRead(std::vector<uint8_t>(data, data + size), &sound, &error)) return 0;
  if (sound.samples.size() > 512) sound.samples.resize(512);
  VagEncode(sound.samples, sound.rate, sound.channels == 2, "fuzz");
  return 0;
}
