// Music files (".at3", Ogg Vorbis) as the music streaming hands them to the decoder from memory: the
// decoder refuses them or decodes them, looping once, to their end or an error. A decoder whose
// stream lacks its last page asks for more data; it gets none, as from a file that has ended.
#include <vector>

#include "FuzzInput.h"
#include "platform/PlatformAtrac.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  const int id = sceAtracSetDataAndGetID(in.bytes(), uint32_t(size));
  if (id < 0) return 0;
  int end = 0, loopStart = 0, loopEnd = 0;
  sceAtracGetSoundSample(id, &end, &loopStart, &loopEnd);
  sceAtracSetLoopNum(id, 1);
  std::vector<int16_t> frame(2 * kAtracFrameSamples);
  for (int calls = 0; calls < 2000; calls++) {
    int samples = 0, finish = 0, remain = 0;
    if (sceAtracDecodeData(id, frame.data(), &samples, &finish, &remain) < 0 || finish) break;
    if (remain == 0) {
      uint8_t* where = nullptr;
      uint32_t bytes = 0, offset = 0;
      sceAtracGetStreamDataInfo(id, &where, &bytes, &offset);
      sceAtracAddStreamData(id, 0);
    }
  }
  sceAtracReleaseAtracID(id);
  return 0;
}
