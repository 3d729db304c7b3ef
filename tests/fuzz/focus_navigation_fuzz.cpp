// Page bytes through the box builders and the layout pass, then the direction pad over the result:
// the first byte picks four moves (two bits each: up, down, left, right), the rest is the page, whose
// links and FOCUSNAVI texts make the focus list. The list is dropped with the document; every block
// goes back to the pool.
#include <cstdint>
#include <string>

#include "browser/layout/LoFocus.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTask.h"
#include "tests/fuzz/BoxPageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::OnBoxPage(data, size, [](lo_test::BoxPage& page, uint8_t first, const std::string& html) {
    lo_Box* root = page.Build(html);
    if (!root) return;
    lo_layoutDocument(root);
    using Move = lo_FocusEntry* (*)(lo_Box*, lo_FocusEntry*, lo_FocusEntry*);
    const Move moves[4] = {lo_moveUp, lo_moveDown, lo_moveLeft, lo_moveRight};
    for (int i = 0; i < 4; ++i) moves[(first >> (2 * i)) & 3](root, lo_focusFirst(root), lo_focusCurrent(root));
    lo_focusNext(root, lo_focusFirst(root), lo_focusCurrent(root));
    lo_pageDown(root, lo_focusFirst(root), lo_focusCurrent(root));
    lo_dropRequests(&lo_state.requests, 0);  // the focus notices the moves queued
  });
}
