// quj_kkdic --skk SKK-JISYO.L --out-dir DIR [--max-candidates N]
// Writes the kana-kanji dictionaries of the sample disc, DIR/wnndic.stm (the words of the SKK
// dictionary, EUC-JP as Debian ships it) and DIR/wnndic.fzk (the attached words).
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/kkdic/KkDic.h"

namespace {

const char kUsage[] =
    "usage: quj_kkdic --skk SKK-JISYO --out-dir DIR [--max-candidates N] [--max-reading-chars N] [--budget BYTES]\n";

// Exit code 2 marks a wrong command line; failures of the work itself return 1.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Converts the whole text in one buffer, stepping over bytes that iconv refuses. False means that
// the converter is not available or stopped for another reason.
bool EucToUtf8(const std::string& in, std::string* out) {
  iconv_t cd = iconv_open("UTF-8", "EUC-JP");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Twice the input is enough: a two-byte EUC-JP character takes at most three bytes in UTF-8, and
  // ASCII stays at one.
  out->assign(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  char* dst = out->data();
  size_t srcLeft = in.size(), dstLeft = out->size();
  while (srcLeft > 0) {
    // On an error iconv has already moved the pointers and counts past what it converted, so the
    // loop goes on from the refused byte with the output kept.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) {
      iconv_close(cd);
      return false;
    }
    // a byte that is not EUC-JP: skipped (the line it is on loses that character)
    ++src;
    --srcLeft;
  }
  iconv_close(cd);
  // Cuts the unused tail, so no filler NULs reach the parser.
  out->resize(out->size() - dstLeft);
  return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // The flush pushes buffered bytes out before the state is tested, so a late write error is
  // reported too, as is a file that did not open.
  return bool(f.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  std::string skk, outDir;
  kkdic::Limits limits;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Every option here takes a value, so a last word without one is a usage error whatever it is.
    if (i + 1 >= argc) return Usage();
    if (a == "--skk")
      skk = argv[++i];
    else if (a == "--out-dir")
      outDir = argv[++i];
    else if (a == "--max-reading-chars")
      limits.maxReadingChars = size_t(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--budget")
      limits.budget = size_t(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--max-candidates")
      limits.maxCandidates = size_t(std::strtoul(argv[++i], nullptr, 10));
    else
      return Usage();
  }
  // With a limit of 0 candidates ReadSkk would drop every entry, so it is refused here.
  if (skk.empty() || outDir.empty() || limits.maxCandidates == 0) return Usage();
  std::string euc, readError;
  if (!ToolReadFile(skk, &euc, &readError)) {
    std::fprintf(stderr, "quj_kkdic: %s\n", readError.c_str());
    return 1;
  }
  std::string utf8;
  if (!EucToUtf8(euc, &utf8)) {
    std::fprintf(stderr, "quj_kkdic: cannot convert %s from EUC-JP\n", skk.c_str());
    return 1;
  }
  const std::vector<kkdic::Entry> entries = kkdic::ReadSkk(utf8, limits);
  std::vector<uint8_t> stem, fzk;
  std::string error;
  if (entries.empty()) error = "no entries";
  // Runs from left to right and stops at the first failure, so error holds the message of the step
  // that failed.
  if (!error.empty() || !kkdic::WriteStem(entries, &stem, &error) ||
      !kkdic::WriteAttached(kkdic::DefaultAttachedWords(), &fzk, &error)) {
    std::fprintf(stderr, "quj_kkdic: %s: %s\n", skk.c_str(), error.c_str());
    return 1;
  }
  // Both dictionaries are complete in memory before the first file is opened, so a failed build
  // leaves existing files untouched.
  if (!WriteFile(outDir + "/wnndic.stm", stem) || !WriteFile(outDir + "/wnndic.fzk", fzk)) {
    std::fprintf(stderr, "quj_kkdic: cannot write into %s\n", outDir.c_str());
    return 1;
  }
  std::printf("quj_kkdic: %zu readings, %zu + %zu bytes\n", entries.size(), stem.size(), fzk.size());
  return 0;
}
