// A picture's answer from the I/O manager on a page whose images (one sized, one not), image input,
// background and list bullet wait on it: the first byte picks whether the request failed or its data
// arrived, the rest is the response, header and body. The page is laid out again after the answer;
// every block goes back to the pool.
#include <cstdint>
#include <cstring>
#include <string>

#include "browser/host/os/EMem.h"
#include "browser/layout/LoAnim.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoPicture.h"
#include "browser/layout/LoTask.h"
#include "tests/fuzz/BoxPageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::OnBoxPage(data, size, [](lo_test::BoxPage& page, uint8_t first, const std::string& response) {
    lo_builtinPictures();
    lo_Box* d = page.Build(
        "<body background=p.png><img src=p.png><img src=p.png width=10 alt=x>"
        "<div style=\"background-image: url(p.png)\">d</div><ul><li>x</ul><form><input type=image src=p.png>"
        "</form></body>");
    lo_Request* r = lo_state.requests.head;
    while (r && r->destination != LO_TO_IOM) r = r->next;
    if (d && r) {
      lo_layoutDocument(d, 1);
      char* payload = response.empty() ? nullptr : static_cast<char*>(E_malloc(nullptr, response.size()));
      if (payload) memcpy(payload, response.data(), response.size());
      ps_Body b{MQ_IOM,
                r->body.arg1,
                0,
                (first & 1) ? LO_IOM_FAILED : LO_IOM_DATA,
                0,
                0,
                payload ? int(response.size()) : 0,
                p32<void>(payload)};
      lo_pictureMessage(&b, LO_MODE_MERGED);
      lo_layoutDocument(d, 1);
    }
    lo_dropRequests(&lo_state.requests, 0);
    lo_animTerm();
    lo_freeBuiltinPictures();
  });
}
