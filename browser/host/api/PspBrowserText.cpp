// The host's character helpers: Shift_JIS, UTF-8 and UCS-2 each way over the browser's conversions.
// They keep no state and need no running browser.
#include "browser/host/api/PspBrowser.h"
#include "browser/host/base/ChrConvert.h"

namespace {

const uint8_t* bytes(const char* in) { return reinterpret_cast<const uint8_t*>(in); }
uint8_t* bytes(char* out) { return reinterpret_cast<uint8_t*>(out); }

// Input lengths of 0 or less, and a missing input, convert nothing.
bool nothingIn(const void* in, int length) { return !in || length <= 0; }

}  // namespace

int pspBrowserSjisToUtf8(char* out, const char* in, int length) {
  return nothingIn(in, length) ? 0 : chr_sjisToUtf8(bytes(out), bytes(in), length);
}

int pspBrowserUtf8ToSjis(char* out, const char* in, int length) {
  return nothingIn(in, length) ? 0 : chr_utf8ToSjis(bytes(out), bytes(in), length);
}

int pspBrowserSjisToUcs2(uint16_t* out, const char* in, int length) {
  return nothingIn(in, length) ? 0 : 2 * chr_sjisToUcs2(out, bytes(in), length);
}

int pspBrowserUtf8ToUcs2(uint16_t* out, const char* in, int length) {
  return nothingIn(in, length) ? 0 : 2 * chr_utf8ToUcs2(out, bytes(in), length);
}

int pspBrowserUcs2ToSjis(char* out, const uint16_t* in, int length) {
  return nothingIn(in, length) ? 0 : chr_ucs2ToSjis(bytes(out), in, length / 2);
}

int pspBrowserUcs2ToUtf8(char* out, const uint16_t* in, int length) {
  return nothingIn(in, length) ? 0 : chr_ucs2ToUtf8(bytes(out), in, length / 2);
}
