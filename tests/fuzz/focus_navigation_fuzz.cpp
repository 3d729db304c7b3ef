// Page bytes through the box builders and the layout pass, then the direction pad over the result:
// the first byte picks four moves (two bits each: up, down, left, right), the rest is the page, whose
// links and FOCUSNAVI texts make the focus list. Then the pointer presses, hovers, drags and clicks at
// points the first byte spreads over the screen. The list is dropped with the document; every block goes
// back to the pool.
#include <cstdint>
#include <string>

#include "browser/host/os/EMem.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoInput.h"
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
    lo_TaskRecord task{};
    lo_task = &task;
    const int x = first * 7 % 480, y = first * 3 % 272;
    const int steps[][3] = {{LO_IN_MOVE, x, y},          {LO_IN_PRESS, x, y},      {LO_IN_DRAG_START, x, y},
                            {LO_IN_DRAG, y, x % 272},    {LO_IN_RELEASE, y, x},    {LO_IN_PRESS, x / 2, y / 2},
                            {LO_IN_CLICK, x / 2, y / 2}, {LO_IN_NEXT_FRAME, 0, 0}, {LO_IN_ACTIVATE, 0, 0}};
    for (const auto& step : steps) {
      auto* c = static_cast<lo_InputCommand*>(E_calloc(nullptr, sizeof(lo_InputCommand)));
      if (!c) break;
      c->code = int16_t(step[0]);
      c->value = step[1];
      c->y = step[2];
      c->button = LO_BUTTON_MAIN;
      ps_Body body{MQ_PS, lo_test::BoxPage::kSession, 0, LO_PS_INPUT, 0, 0, int(sizeof *c), p32<void>(c)};
      lo_inputCommand(&body);
    }
    lo_forgetPointer();
    lo_task = nullptr;
    lo_dropRequests(&lo_state.requests, 0);  // the focus notices and navigations the moves queued
  });
}
