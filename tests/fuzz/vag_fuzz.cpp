// VAG sound files as the framework plays them: the bytes after the 48-byte header handed to a voice of
// the sound processor with the file's size less the header (refused unless whole 16-byte blocks), then
// mixed through key on and key off at a few pitches, once and looping.
#include "FuzzInput.h"
#include "platform/PlatformSas.h"
#include "platform/PlatformVag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const bool init = sceSasInit(256, kSasVoiceMax, kSasOutputStereo, 44100) == 0;
  if (!init) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  const struct {
    int pitch, loop, release;
  } plays[] = {{2048, 0, 0x10000000}, {4096, 1, 0x1000000}, {16384, 0, 0}, {333, 1, 0x10000000}};
  int16_t out[2 * 256];
  for (const auto& p : plays) {
    const int r = sceSasSetVoice(0, in.bytes() + kVagHeaderSize, int(size) - kVagHeaderSize, p.loop);
    if (r != 0) return 0;
    sceSasSetPitch(0, p.pitch);
    sceSasSetADSR(0, 15, 0x4000000, 1000, 1000, p.release);
    sceSasSetVolume(0, kSasVolumeMax, -kSasVolumeMax, 0, 0);
    sceSasSetKeyOn(0);
    for (int i = 0; i < 8; i++) {
      sceSasCore(out);
      if (i == 5) sceSasSetKeyOff(0);
    }
    // the voice is done with the input before it goes
    sceSasSetADSR(0, kSasAdsrRelease, 0, 0, 0, 0);
    sceSasSetKeyOff(0);
    sceSasCore(out);
  }
  return 0;
}
