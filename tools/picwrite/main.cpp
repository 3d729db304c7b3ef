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

#include "tools/common/ToolOptions.h"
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

// The settings of the command line.
struct Settings {
  picwrite::Layout layout = picwrite::Layout::k8888;
  int levels = 1, version = 4;
  bool palette16 = false, header128 = false, swizzle = false, linear = false, rle = false, topDown = false,
       map32 = false;
  std::vector<picwrite::GimSequence> sequences;
  std::string output;
  std::vector<std::string> inputs;
};

bool ParseSequence(const std::string& v, std::vector<picwrite::GimSequence>* sequences) {
  int s, e, speed, loop;
  if (std::sscanf(v.c_str(), "%d:%d:%d:%d", &s, &e, &speed, &loop) != 4 || s < 0 || e < 0 || speed < 0 || s > 65535 ||
      e > 65535 || speed > 65535) {
    return false;
  }
  picwrite::GimSequence seq;
  seq.start = uint16_t(s);
  seq.end = uint16_t(e);
  seq.speed = uint16_t(speed);
  seq.loop = loop ? 1 : 0;
  sequences->push_back(seq);
  return true;
}

std::vector<ToolOption> Options(Settings* o) {
  auto flag = [](const char* name, bool* on) {
    return ToolOption{name, false, [on](const std::string&) {
                        *on = true;
                        return true;
                      }};
  };
  return {
      {"-o", true,
       [o](const std::string& v) {
         o->output = v;
         return true;
       },
       "-o needs a file name"},
      {"--layout", true, [o](const std::string& v) { return picwrite::ParseLayout(v, &o->layout); },
       "--layout takes 5650, 5551, 4444, 8888, rgb24, t4 or t8"},
      {"--levels", true, [o](const std::string& v) { return ParseInt(v, &o->levels); }, "--levels takes a number"},
      {"--version", true, [o](const std::string& v) { return ParseInt(v, &o->version); }, "--version takes a number"},
      {"--sequence", true, [o](const std::string& v) { return ParseSequence(v, &o->sequences); },
       "--sequence takes START:END:SPEED:LOOP (whole numbers 0-65535)"},
      flag("--palette16", &o->palette16),
      flag("--header128", &o->header128),
      flag("--swizzle", &o->swizzle),
      flag("--linear", &o->linear),
      flag("--rle", &o->rle),
      flag("--top-down", &o->topDown),
      flag("--map32", &o->map32),
  };
}

// A sequence steps through the frames one time unit each.
void AddFrameTracks(std::vector<picwrite::GimSequence>* sequences, int frames) {
  for (picwrite::GimSequence& s : *sequences) {
    picwrite::GimTrack t;
    t.channel = 3;
    t.keys.push_back(int16_t(-frames));
    for (int f = 0; f < frames; f++) t.keys.push_back(int16_t(f));
    t.keys.push_back(0);
    t.keys.push_back(0);
    s.tracks.push_back(t);
  }
}

// The file in the format asked for.
bool WritePicture(const std::string& format, const Settings& o, const std::vector<picwrite::Picture>& pictures,
                  std::vector<uint8_t>* out, std::string* error) {
  using namespace picwrite;
  if (format == "gim") {
    GimOptions g;
    g.layout = o.layout;
    g.levels = o.levels;
    g.palette32 = !o.palette16;
    g.sequences = o.sequences;
    return WriteGim(pictures, g, out, error);
  }
  if (format == "tim2") {
    Tim2Options t;
    t.layout = o.layout;
    t.levels = o.levels;
    t.version = o.version;
    t.header128 = o.header128;
    t.palette32 = !o.palette16;
    t.swizzle = o.swizzle;
    t.linear = o.linear;
    return WriteTim2(pictures, t, out, error);
  }
  if (format == "bmp") {
    BmpOptions b;
    b.layout = o.layout;
    b.rle = o.rle;
    return WriteBmp(pictures[0], b, out, error);
  }
  TgaOptions t;
  t.layout = o.layout;
  t.rle = o.rle;
  t.topDown = o.topDown;
  t.map32 = o.map32;
  return WriteTga(pictures[0], t, out, error);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace picwrite;
  if (ToolAnswerHelp(argc, argv, "usage: picwrite gim|tim2|bmp|tga [options] -o OUT IN.png [IN.png ...]\n")) return 0;
  if (argc < 2) {
    return Fail("usage: picwrite gim|tim2|bmp|tga [options] -o OUT IN.png [IN.png ...]");
  }
  std::string format = argv[1];
  if (format != "gim" && format != "tim2" && format != "bmp" && format != "tga") {
    return Fail("unknown format '" + format + "' (gim, tim2, bmp or tga)");
  }
  Settings o;
  const std::vector<ToolOption> table = Options(&o);
  const ToolOptionResult r = ParseToolOptions(table, argc, argv, 2, &o.inputs);
  if (r.kind == ToolOptionResult::kUnknown) return Fail("unknown option " + r.word);
  if (r.kind != ToolOptionResult::kOk) return Fail(r.option->refusal);
  const std::string& output = o.output;
  const std::vector<std::string>& inputs = o.inputs;
  if (output.empty()) return Fail("no output file (-o)");
  if (inputs.empty()) return Fail("no input picture");
  if ((format == "bmp" || format == "tga") && inputs.size() != 1) return Fail(format + " files hold one picture");

  std::vector<Picture> pictures(inputs.size());
  std::string error;
  for (size_t i = 0; i < inputs.size(); i++) {
    if (!ReadPng(inputs[i], &pictures[i], &error)) return Fail(error);
  }
  AddFrameTracks(&o.sequences, int(pictures.size()));
  std::vector<uint8_t> out;
  const bool ok = WritePicture(format, o, pictures, &out, &error);
  if (!ok) return Fail(inputs[0] + ": " + error);

  FILE* f = std::fopen(output.c_str(), "wb");
  if (f == nullptr) return Fail("cannot write " + output);
  bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  written = std::fclose(f) == 0 && written;
  if (!written) return Fail("cannot write " + output);
  return 0;
}
