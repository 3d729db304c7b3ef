// picwrite: writes GIM, TIM2, BMP and TGA pictures from PNG files.
//
//   picwrite FORMAT [options] -o OUT IN.png [IN.png ...]
//
// FORMAT is gim (the inputs are the frames of one picture), tim2 (one picture per input), bmp or tga
// (one input). Options:
//   --layout L            5650, 5551, 4444, 8888 (default), rgb24, t4, t8
//   --levels N            GIM 1-8, TIM2 1-7 levels, each half the size of the previous
//   --palette16           GIM and TIM2 indexed pictures: 16-bit palette entries (default 32-bit)
//   --sequence S:E:V:L    GIM: an animation stepping through the frames, times S to E, V per second,
//                         looping when L is 1
//   --version N           TIM2 version 3 or 4 (default 4)
//   --header128           TIM2: pictures start at byte 128
//   --swizzle             TIM2: texels in the graphics engine's swizzled order
//   --linear              TIM2: linear filters in the pictures' texture register
//   --rle                 BMP (t4, t8) and TGA run-length encoding
//   --top-down            TGA rows from the top
//   --map32               TGA t8: 32-bit colour map entries
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/picwrite/PicWrite.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "picwrite: %s\n", message.c_str());
  return 1;
}

bool ParseInt(const std::string& s, int* v) {
  char* end = nullptr;
  long x = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || x < -100000 || x > 100000) return false;
  *v = int(x);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace picwrite;
  if (argc < 2) {
    return Fail("usage: picwrite gim|tim2|bmp|tga [options] -o OUT IN.png [IN.png ...]");
  }
  std::string format = argv[1];
  if (format != "gim" && format != "tim2" && format != "bmp" && format != "tga") {
    return Fail("unknown format '" + format + "' (gim, tim2, bmp or tga)");
  }
  Layout layout = Layout::k8888;
  int levels = 1, version = 4;
  bool palette16 = false, header128 = false, swizzle = false, linear = false, rle = false, topDown = false,
       map32 = false;
  std::vector<GimSequence> sequences;
  std::string output;
  std::vector<std::string> inputs;
  for (int i = 2; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&](std::string* v) {
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "-o") {
      if (!value(&output)) return Fail("-o needs a file name");
    } else if (a == "--layout") {
      if (!value(&v) || !ParseLayout(v, &layout)) return Fail("--layout takes 5650, 5551, 4444, 8888, rgb24, t4 or t8");
    } else if (a == "--levels") {
      if (!value(&v) || !ParseInt(v, &levels)) return Fail("--levels takes a number");
    } else if (a == "--version") {
      if (!value(&v) || !ParseInt(v, &version)) return Fail("--version takes a number");
    } else if (a == "--sequence") {
      int s, e, speed, loop;
      if (!value(&v) || std::sscanf(v.c_str(), "%d:%d:%d:%d", &s, &e, &speed, &loop) != 4 || s < 0 || e < 0 ||
          speed < 0 || s > 65535 || e > 65535 || speed > 65535) {
        return Fail("--sequence takes START:END:SPEED:LOOP (whole numbers 0-65535)");
      }
      GimSequence seq;
      seq.start = uint16_t(s);
      seq.end = uint16_t(e);
      seq.speed = uint16_t(speed);
      seq.loop = loop ? 1 : 0;
      sequences.push_back(seq);
    } else if (a == "--palette16") {
      palette16 = true;
    } else if (a == "--header128") {
      header128 = true;
    } else if (a == "--swizzle") {
      swizzle = true;
    } else if (a == "--linear") {
      linear = true;
    } else if (a == "--rle") {
      rle = true;
    } else if (a == "--top-down") {
      topDown = true;
    } else if (a == "--map32") {
      map32 = true;
    } else if (!a.empty() && a[0] == '-') {
      return Fail("unknown option " + a);
    } else {
      inputs.push_back(a);
    }
  }
  if (output.empty()) return Fail("no output file (-o)");
  if (inputs.empty()) return Fail("no input picture");
  if ((format == "bmp" || format == "tga") && inputs.size() != 1) return Fail(format + " files hold one picture");

  std::vector<Picture> pictures(inputs.size());
  std::string error;
  for (size_t i = 0; i < inputs.size(); i++) {
    if (!ReadPng(inputs[i], &pictures[i], &error)) return Fail(error);
  }
  // A sequence steps through the frames one time unit each.
  int frames = int(pictures.size());
  for (GimSequence& s : sequences) {
    GimTrack t;
    t.channel = 3;
    t.keys.push_back(int16_t(-frames));
    for (int f = 0; f < frames; f++) t.keys.push_back(int16_t(f));
    t.keys.push_back(0);
    t.keys.push_back(0);
    s.tracks.push_back(t);
  }

  std::vector<uint8_t> out;
  bool ok;
  if (format == "gim") {
    GimOptions o;
    o.layout = layout;
    o.levels = levels;
    o.palette32 = !palette16;
    o.sequences = sequences;
    ok = WriteGim(pictures, o, &out, &error);
  } else if (format == "tim2") {
    Tim2Options o;
    o.layout = layout;
    o.levels = levels;
    o.version = version;
    o.header128 = header128;
    o.palette32 = !palette16;
    o.swizzle = swizzle;
    o.linear = linear;
    ok = WriteTim2(pictures, o, &out, &error);
  } else if (format == "bmp") {
    BmpOptions o;
    o.layout = layout;
    o.rle = rle;
    ok = WriteBmp(pictures[0], o, &out, &error);
  } else {
    TgaOptions o;
    o.layout = layout;
    o.rle = rle;
    o.topDown = topDown;
    o.map32 = map32;
    ok = WriteTga(pictures[0], o, &out, &error);
  }
  if (!ok) return Fail(inputs[0] + ": " + error);

  FILE* f = std::fopen(output.c_str(), "wb");
  if (f == nullptr) return Fail("cannot write " + output);
  bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  written = std::fclose(f) == 0 && written;
  if (!written) return Fail("cannot write " + output);
  return 0;
}
