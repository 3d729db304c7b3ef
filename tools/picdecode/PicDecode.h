// Pictures decoded by the browser's GIF, JPEG and PNG decoders, as plain frames, and their PAM form.
// The browser's memory pool must be set up before decoding (picdecode::PoolBlock does it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picdecode {

struct Frame {
  int x = 0, y = 0;  // position on the logical screen (GIF)
  int width = 0, height = 0;
  int delay = 0;       // hundredths of a second (GIF)
  int disposal = 0;    // GIF disposal method
  bool alpha = false;  // pixels are RGBA, else RGB
  std::vector<uint8_t> pixels;
};

struct Picture {
  std::string kind;  // "GIF", "JPEG", "PNG"
  int width = 0, height = 0;
  int loopCount = 0;  // GIF: 0 none, -1 for ever, else the count
  std::vector<Frame> frames;
};

// Decodes a whole file; false with a one-line reason when it is not a picture these decoders read.
bool Decode(const std::vector<uint8_t>& file, Picture* picture, std::string* error);

// Every frame as a PAM image (RGB or RGB_ALPHA), one after the other; each header carries a comment
// with the frame's number, position, delay, disposal and the loop count.
std::string ToPam(const Picture& picture);

// The browser's default memory pool over a block of console memory of the given size, for as long as
// the object lives.
class PoolBlock {
 public:
  explicit PoolBlock(size_t bytes);
  ~PoolBlock();
  bool ok() const { return ok_; }
  PoolBlock(const PoolBlock&) = delete;
  PoolBlock& operator=(const PoolBlock&) = delete;

 private:
  void* block_ = nullptr;
  bool ok_ = false;
};

}  // namespace picdecode
