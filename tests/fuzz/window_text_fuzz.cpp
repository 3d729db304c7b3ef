// Window texts (script texts, names, mails): every string drawer, the text block and the paced message
// over the same bytes, as the windows hand them over.
#include <cstring>
#include <string>

#include "gxofont/GxoFont.h"
#include "hobi/hobiString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at its first zero byte
  const char* t = text.c_str();
  GxoFontClearBuffer(0);
  hobiDrawString(t, 10, 30);
  hobiPrintf("%s", 10, 30, -1, t);
  hobiPrintfColorTag("%s", 10, 30, -1, t);
  const hobiPos pos = {10, 30, -1};
  hobiPrintfWrapXY(&pos, 5, "%s", 2.0f, t);
  GxoFontClearBuffer(0);
  hobiDrawTextWrap(&pos, 3, t, 8.0f);
  hobiDrawTagText(&pos, 24, t, 8.0f);
  hobiDrawChar16(t, 10, 30, -1);
  char out[1024];
  hobiReplaceString("<PN>", "name", t, out);
  hobiMsgTextStart(t, 48, 232);
  for (int frame = 0; frame < 200 && !hobiMsgTextIsEnd(); frame++) {
    if (hobiMsgTextIsPageWait()) hobiMsgTextNextPage();
    if (hobiMsgTextGetScrollReq()) hobiMsgTextStartScroll();
    hobiStringUpdate();
  }
  hobiMsgTextStop();
  GxoFontClearBuffer(0);
  return 0;
}
