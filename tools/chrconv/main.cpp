// chrconv: converts text between Shift_JIS, EUC-JP, ISO-2022-JP, UTF-8, ISO-8859-1 and UTF-16LE with the
// browser's converters, in the manner of iconv:
//
//     chrconv [-f FROM] [-t TO] [-o OUTPUT] [FILE...]     (standard input when no file is named)
//     chrconv --detect [FILE...]                          prints the character set the browser detects
//
// Without -f the source character set is detected as the browser does for a page that declares none
// (undecided and 7-bit text read as ISO-8859-1). -t defaults to UTF-8. Text goes through UCS-2, so
// characters outside the Basic Multilingual Plane do not survive, and what has no form in the target
// becomes "?" or "??" as in the browser; ISO-8859-1 output keeps the low byte of each unit.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "browser/host/base/ChrConvert.h"
#include "tools/common/ToolOptions.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;

int decodeUtf16le(uint16_t* out, const uint8_t* in, int count) {
  int n = count / 2;
  for (int i = 0; out && i < n; ++i) out[i] = static_cast<uint16_t>(in[2 * i] | in[2 * i + 1] << 8);
  return n;
}

int encodeUtf16le(uint8_t* out, const uint16_t* in, int count) {
  for (int i = 0; out && i < count; ++i) {
    out[2 * i] = static_cast<uint8_t>(in[i]);
    out[2 * i + 1] = static_cast<uint8_t>(in[i] >> 8);
  }
  return 2 * count;
}

struct Charset {
  const char* names[5];  // the first is the name printed
  int (*decode)(uint16_t*, const uint8_t*, int);
  int (*encode)(uint8_t*, const uint16_t*, int);
  int docCode;  // the chr_DocCode detection answers for it, -1 none
};

const Charset kCharsets[] = {
    {{"Shift_JIS", "SJIS", "SHIFT-JIS", "CP932", "MS_KANJI"}, chr_sjisToUcs2, chr_ucs2ToSjis, CHR_DOC_SJIS},
    {{"EUC-JP", "EUCJP", "EUC-JP-MS"}, chr_eucjpToUcs2, chr_ucs2ToEucjp, CHR_DOC_EUCJP},
    {{"ISO-2022-JP", "JIS", "CSISO2022JP"}, chr_iso2022jpToUcs2, chr_ucs2ToIso2022jp, CHR_DOC_ISO2022JP},
    {{"UTF-8", "UTF8"}, chr_utf8ToUcs2, chr_ucs2ToUtf8, CHR_DOC_UTF8},
    {{"ISO-8859-1", "LATIN1", "LATIN-1", "US-ASCII", "ASCII"}, chr_latin1ToUcs2, chr_ucs2ToAscii, CHR_DOC_ASCII},
    {{"UTF-16LE", "UCS-2LE"}, decodeUtf16le, encodeUtf16le, -1},
};

const Charset* findCharset(const std::string& name) {
  for (const Charset& c : kCharsets) {
    for (const char* n : c.names) {
      if (n && strcasecmp(n, name.c_str()) == 0) return &c;
    }
  }
  return nullptr;
}

const Charset& detected(const Bytes& in) {
  int code = chr_detect(in.data(), static_cast<int>(in.size()));
  for (const Charset& c : kCharsets) {
    if (c.docCode == code) return c;
  }
  return kCharsets[4];  // undecided: ISO-8859-1
}

bool readAll(FILE* f, Bytes* out) {
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
  return !ferror(f);
}

}  // namespace

int main(int argc, char** argv) {
  const Charset* from = nullptr;
  const Charset* to = findCharset("UTF-8");
  std::string output;
  bool detectOnly = false;
  const std::vector<ToolOption> options = {
      {"-f", true, [&](const std::string& v) { return (from = findCharset(v)) != nullptr; }, "unknown character set"},
      {"-t", true, [&](const std::string& v) { return (to = findCharset(v)) != nullptr; }, "unknown character set"},
      {"-o", true,
       [&](const std::string& v) {
         output = v;
         return !v.empty();
       },
       "needs a file name"},
      {"--detect", false, [&](const std::string&) { return detectOnly = true; }},
  };
  std::vector<std::string> files;
  ToolOptionResult r = ParseToolOptions(options, argc, argv, 1, &files);
  if (r.kind != ToolOptionResult::kOk) {
    if (r.kind == ToolOptionResult::kUnknown) {
      fprintf(stderr, "chrconv: unknown option %s (usage: chrconv [-f FROM] [-t TO] [-o OUTPUT] [FILE...])\n",
              r.word.c_str());
    } else {
      fprintf(stderr, "chrconv: %s %s\n", r.word.c_str(), r.option->refusal);
    }
    return 2;
  }
  if (files.empty()) files.push_back("-");

  Bytes result;
  for (const std::string& name : files) {
    Bytes in;
    FILE* f = name == "-" ? stdin : fopen(name.c_str(), "rb");
    if (!f || !readAll(f, &in)) {
      fprintf(stderr, "chrconv: cannot read %s: %s\n", name.c_str(), strerror(errno));
      if (f && f != stdin) fclose(f);
      return 1;
    }
    if (f != stdin) fclose(f);
    if (in.size() > 0x3FFFFFFF / 6) {
      fprintf(stderr, "chrconv: %s is too large\n", name.c_str());
      return 1;
    }
    const Charset& source = from ? *from : detected(in);
    if (detectOnly) {
      printf("%s: %s\n", name.c_str(), source.names[0]);
      continue;
    }
    const int count = static_cast<int>(in.size());
    Units units(static_cast<size_t>(source.decode(nullptr, in.data(), count)));
    source.decode(units.data(), in.data(), count);
    const int nunits = static_cast<int>(units.size());
    const size_t at = result.size();
    result.resize(at + static_cast<size_t>(to->encode(nullptr, units.data(), nunits)));
    to->encode(result.data() + at, units.data(), nunits);
  }
  if (detectOnly) return 0;

  FILE* out = output.empty() ? stdout : fopen(output.c_str(), "wb");
  if (!out || fwrite(result.data(), 1, result.size(), out) != result.size() || (out != stdout && fclose(out) != 0)) {
    fprintf(stderr, "chrconv: cannot write %s: %s\n", output.empty() ? "standard output" : output.c_str(),
            strerror(errno));
    return 1;
  }
  return 0;
}
