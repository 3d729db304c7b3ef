// chrconv: converts text between Shift_JIS, EUC-JP, ISO-2022-JP, UTF-8, ISO-8859-1 and UTF-16LE with the
// browser's converters, in the manner of iconv:
//
//     chrconv [-f FROM] [-t TO] [-o OUTPUT] [--replace] [FILE...]   (standard input when no file is named)
//     chrconv --detect [FILE...]                                    prints the character set the browser detects
//
// Without -f the source character set is detected as the browser does for a page that declares none
// (undecided and 7-bit text read as ISO-8859-1). -t defaults to UTF-8. Text goes through UCS-2: what
// of it has no form in the target becomes "?" or "??" as in the browser, and ISO-8859-1 output keeps
// the low byte of each unit. The full-width cent, pound and not signs go to Shift_JIS, EUC-JP and
// ISO-2022-JP as the cent, pound and not signs of JIS X 0208.
//
// Bytes that are not valid in the source character set (a character the browser would show as "?" or
// as a space, a character cut off by the end) stop the conversion as iconv does: what came before is
// written, the byte's position is told, and the exit status is 1. So does a UTF-8 character beyond
// U+FFFF, which UCS-2 and so every target lacks. --replace converts the bytes as the browser shows
// them instead, and writes one replacement for a character beyond U+FFFF (as the target writes a
// character it lacks; U+FFFD in UTF-8 and UTF-16LE, "?" in ISO-8859-1). A file is read and written a
// piece at a time when -f names its set.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/host/base/ChrConvert.h"
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"

namespace {

const char kUsage[] =
    "usage: chrconv [-f FROM] [-t TO] [-o OUTPUT] [--replace] [FILE...]\n"
    "       chrconv --detect [FILE...]\n"
    "Sets: Shift_JIS (SJIS, CP932), EUC-JP, ISO-2022-JP, UTF-8, ISO-8859-1 (ASCII), UTF-16LE.\n"
    "Invalid input, and a character beyond U+FFFF, stop the conversion with its position (exit 1);\n"
    "--replace converts it as the browser shows it (\"?\" or a space, one replacement for a character\n"
    "beyond U+FFFF) instead.\n";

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
  int docCode;    // the chr_DocCode detection answers for it, -1 none
  int pieceCode;  // the chr_Code of chr_decodePiece, -1: decoded here
  int maxBytes;   // the most bytes the encoder writes for one unit
};

const Charset kCharsets[] = {
    {{"Shift_JIS", "SJIS", "SHIFT-JIS", "CP932", "MS_KANJI"},
     chr_sjisToUcs2,
     chr_ucs2ToSjis,
     CHR_DOC_SJIS,
     CHR_CODE_SJIS,
     2},
    {{"EUC-JP", "EUCJP", "EUC-JP-MS"}, chr_eucjpToUcs2, chr_ucs2ToEucjp, CHR_DOC_EUCJP, CHR_CODE_EUCJP, 3},
    {{"ISO-2022-JP", "JIS", "CSISO2022JP"},
     chr_iso2022jpToUcs2,
     chr_ucs2ToIso2022jp,
     CHR_DOC_ISO2022JP,
     CHR_CODE_ISO2022JP,
     6},
    {{"UTF-8", "UTF8"}, chr_utf8ToUcs2, chr_ucs2ToUtf8, CHR_DOC_UTF8, CHR_CODE_UTF8, 3},
    {{"ISO-8859-1", "LATIN1", "LATIN-1", "US-ASCII", "ASCII"}, chr_latin1ToUcs2, chr_ucs2ToAscii, CHR_DOC_ASCII, -1, 1},
    {{"UTF-16LE", "UCS-2LE"}, decodeUtf16le, encodeUtf16le, -1, -1, 2},
};

const Charset* findCharset(const std::string& name) {
  for (const Charset& c : kCharsets) {
    for (const char* n : c.names) {
      if (n && strcasecmp(n, name.c_str()) == 0) return &c;
    }
  }
  return nullptr;
}

const Charset& detected(const std::string& in) {
  int code = chr_detect(reinterpret_cast<const uint8_t*>(in.data()), static_cast<int>(in.size()));
  for (const Charset& c : kCharsets) {
    if (c.docCode == code) return c;
  }
  return kCharsets[4];  // undecided: ISO-8859-1
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

constexpr int kPiece = 128 * 1024;  // bytes read at a time
constexpr int kCarry = 8;           // room for the bytes of a character cut off by a piece's end

// One input converted to the target a piece at a time. The buffers are made once, never cleared.
struct Converter {
  const Charset* source = nullptr;
  const Charset* target = nullptr;
  bool strict = true;
  int out = -1;                   // the output's descriptor
  const char* outName = nullptr;  // for messages
  const char* inName = nullptr;
  chr_Piece piece;             // ISO-2022-JP's mode between pieces
  int64_t position = 0;        // bytes of the input converted so far
  std::vector<uint16_t> held;  // ISO-2022-JP output: the units, encoded at the end (the encoder keeps a mode)
  std::unique_ptr<uint16_t[]> units{new uint16_t[kPiece + kCarry]};
  std::unique_ptr<uint8_t[]> bytes{new uint8_t[size_t(kPiece + kCarry) * 6]};

  // Encodes and writes units; false after a failed write (told).
  bool Put(const uint16_t* u, int n) {
    if (target->encode == chr_ucs2ToIso2022jp) {
      held.insert(held.end(), u, u + n);
      return true;
    }
    const int len = target->encode(bytes.get(), u, n);
    if (writeAll(out, bytes.get(), size_t(len))) return true;
    std::fprintf(stderr, "chrconv: cannot write %s: %s\n", outName, std::strerror(errno));
    return false;
  }

  bool Flush() {
    if (held.empty()) return true;
    std::vector<uint8_t> b(size_t(target->encode(nullptr, held.data(), int(held.size()))));
    target->encode(b.data(), held.data(), int(held.size()));
    held.clear();
    if (writeAll(out, b.data(), b.size())) return true;
    std::fprintf(stderr, "chrconv: cannot write %s: %s\n", outName, std::strerror(errno));
    return false;
  }

  // A fault of the input at the current position, told after what came before is written; -1.
  int Refuse(const char* why) {
    if (!Flush()) return -1;
    std::fprintf(stderr, "chrconv: %s: %s\n", inName, why);
    return -1;
  }

  // The code point of the UTF-8 sequence of a character beyond U+FFFF at in[0..count); 0 when the
  // bytes are not one, -1 when the end cuts them off where they may still be one.
  static long WideUtf8(const uint8_t* in, int count) {
    if (in[0] < 0xF0 || in[0] > 0xF4) return 0;
    const uint8_t lo = in[0] == 0xF0 ? 0x90 : 0x80, hi = in[0] == 0xF4 ? 0x8F : 0xBF;
    for (int k = 1; k < 4; ++k) {
      if (k >= count) return -1;
      if (in[k] < (k == 1 ? lo : 0x80) || in[k] > (k == 1 ? hi : 0xBF)) return 0;
    }
    return long(in[0] & 0x07) << 18 | long(in[1] & 0x3F) << 12 | long(in[2] & 0x3F) << 6 | long(in[3] & 0x3F);
  }

  // Feed of UTF-8: decoded strictly up to each byte the browser's decoder has no character for, where a
  // character beyond U+FFFF is refused or replaced whole, and any other bad sequence is refused or
  // decoded as the browser decodes it.
  int FeedUtf8(const uint8_t* in, int count, bool last) {
    int done = 0;
    for (;;) {
      int n = chr_decodePiece(CHR_CODE_UTF8, units.get(), in + done, count - done, true, &piece);
      if (!Put(units.get(), n)) return -1;
      done += piece.used;
      position += piece.used;
      if (!piece.invalid) break;  // all of it, or up to a character cut off by the end
      const long wide = WideUtf8(in + done, count - done);
      if (wide < 0 && !last) return done;  // the rest comes with the next piece
      int took = 4;
      if (wide > 0) {
        if (strict) {
          const bool unicode = target->encode == chr_ucs2ToUtf8 || target->encode == encodeUtf16le;
          char why[160];
          std::snprintf(why, sizeof why, "U+%04lX at position %lld has no form in %s", wide,
                        static_cast<long long>(position),
                        unicode ? "UCS-2, which chrconv converts through" : target->names[0]);
          return Refuse(why);
        }
        const uint16_t replacement = target->encode == chr_ucs2ToAscii ? uint16_t('?') : uint16_t(0xFFFD);
        if (!Put(&replacement, 1)) return -1;
      } else {
        if (strict) {
          if (wide < 0) break;  // cut off by the end of the input
          char why[96];
          std::snprintf(why, sizeof why, "illegal input sequence at position %lld (not UTF-8)",
                        static_cast<long long>(position));
          return Refuse(why);
        }
        const int b = in[done];
        took = b >= 0xC0 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : 1;
        if (done + took > count) {
          if (!last) return done;
          break;
        }
        if (!Put(units.get(), chr_utf8ToUcs2(units.get(), in + done, took))) return -1;
      }
      done += took;
      position += took;
    }
    if (last && done < count) {
      if (strict) {
        char why[96];
        std::snprintf(why, sizeof why, "incomplete character at the end (position %lld)",
                      static_cast<long long>(position));
        return Refuse(why);
      }
      // what the end cuts off, as the whole-input decoder gives it (nothing)
      if (!Put(units.get(), chr_utf8ToUcs2(units.get(), in + done, count - done))) return -1;
      position += count - done;
      done = count;
    }
    return done;
  }

  // Converts the whole characters at the start of in[0..count); returns the bytes taken, or -1 after a
  // fault (told). At the end of the input (`last`) everything is converted or refused.
  int Feed(const uint8_t* in, int count, bool last) {
    if (source->pieceCode == CHR_CODE_UTF8) return FeedUtf8(in, count, last);
    int used = 0, n = 0;
    bool invalid = false;
    if (source->pieceCode >= 0) {
      n = chr_decodePiece(source->pieceCode, units.get(), in, count, strict, &piece);
      used = piece.used;
      invalid = piece.invalid;
      if (!invalid && last && used < count && !strict) {
        // what is left is cut off by the end: the whole-input decoder's end (ISO-2022-JP drops it)
        if (source->pieceCode != CHR_CODE_ISO2022JP) n += source->decode(units.get() + n, in + used, count - used);
        used = count;
      }
    } else if (source->decode == decodeUtf16le) {
      used = count & ~1;
      n = decodeUtf16le(units.get(), in, used);
      if (last && !strict) used = count;  // an odd byte at the end is dropped
    } else {
      used = count;
      n = chr_latin1ToUcs2(units.get(), in, count);
    }
    if (!Put(units.get(), n)) return -1;
    position += used;
    char why[96];
    if (invalid) {
      std::snprintf(why, sizeof why, "illegal input sequence at position %lld (not %s)",
                    static_cast<long long>(position), source->names[0]);
      return Refuse(why);
    }
    if (last && used < count) {
      std::snprintf(why, sizeof why, "incomplete character at the end (position %lld)",
                    static_cast<long long>(position));
      return Refuse(why);
    }
    return used;
  }
};

// Converts one input read a piece at a time from `fd`; false after a fault (told).
bool convertStream(Converter* c, int fd) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kPiece + kCarry]);
  int have = 0;  // bytes in the buffer: a cut-off character carried over, then what was read
  for (;;) {
    ssize_t got;
    do {
      got = read(fd, buffer.get() + have, kPiece);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      std::fprintf(stderr, "chrconv: cannot read %s: %s\n", c->inName, std::strerror(errno));
      return false;
    }
    have += int(got);
    const bool last = got == 0;
    const int used = c->Feed(buffer.get(), have, last);
    if (used < 0) return false;
    if (last) return c->Flush();
    std::memmove(buffer.get(), buffer.get() + used, size_t(have - used));
    have -= used;
  }
}

// Converts one input held whole (a detected source); false after a fault (told).
bool convertWhole(Converter* c, const std::string& text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  int left = int(text.size());
  for (;;) {
    const bool last = left <= kPiece;
    const int take = last ? left : kPiece;
    const int used = c->Feed(p, take, last);
    if (used < 0) return false;
    if (last) return c->Flush();
    p += used;
    left -= used;
  }
}

// Opens an input: standard input for "-"; -1 with the reason told for a folder or a file that cannot
// be opened.
int openInput(const std::string& name) {
  const int fd = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) return fd;
  const char* why = fd < 0 ? std::strerror(errno) : "it is a folder";
  std::fprintf(stderr, "chrconv: cannot read %s: %s\n", name.c_str(), why);
  if (fd > STDIN_FILENO) close(fd);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  const Charset* from = nullptr;
  const Charset* to = findCharset("UTF-8");
  std::string output;
  bool detectOnly = false, replace = false;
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
      {"--replace", false, [&](const std::string&) { return replace = true; }},
  };
  std::vector<std::string> files;
  ToolOptionResult r = ParseToolOptions(options, argc, argv, 1, &files);
  if (r.kind != ToolOptionResult::kOk) {
    if (r.kind == ToolOptionResult::kUnknown) {
      fprintf(stderr, "chrconv: unknown option %s (chrconv --help shows the usage)\n", r.word.c_str());
    } else {
      fprintf(stderr, "chrconv: %s %s\n", r.word.c_str(), r.option->refusal);
    }
    return 2;
  }
  if (files.empty()) files.push_back("-");

  if (detectOnly) {
    for (const std::string& name : files) {
      std::string text, error;
      if (!ToolReadFile(name, &text, &error)) {
        fprintf(stderr, "chrconv: %s\n", error.c_str());
        return 1;
      }
      printf("%s: %s\n", name.c_str(), detected(text).names[0]);
    }
    return 0;
  }
  const int out = output.empty() ? STDOUT_FILENO : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    fprintf(stderr, "chrconv: cannot write %s: %s\n", output.c_str(), strerror(errno));
    return 1;
  }
  const char* outName = output.empty() ? "standard output" : output.c_str();
  int status = 0;
  for (const std::string& name : files) {
    Converter c;
    c.source = from;
    c.target = to;
    c.strict = !replace;
    c.out = out;
    c.outName = outName;
    c.inName = name == "-" ? "standard input" : name.c_str();
    bool ok;
    if (from) {
      const int fd = openInput(name);
      if (fd < 0) {
        status = 1;
        break;
      }
      ok = convertStream(&c, fd);
      if (fd != STDIN_FILENO) close(fd);
    } else {
      std::string text, error;
      if (!ToolReadFile(name, &text, &error)) {
        fprintf(stderr, "chrconv: %s\n", error.c_str());
        status = 1;
        break;
      }
      c.source = &detected(text);
      ok = convertWhole(&c, text);
    }
    if (!ok) {
      status = 1;
      break;
    }
  }
  if (out != STDOUT_FILENO && close(out) != 0 && status == 0) {
    fprintf(stderr, "chrconv: cannot write %s: %s\n", outName, strerror(errno));
    status = 1;
  }
  return status;
}
