// The host's answers to a page's form controls as the layout task reads them: the bytes after the first
// are the payload of a field text (0x312) and of a text entry (0x310) for the focused text field, and of
// the dialog answer a file control waits for (0x30f, word 4 from the first byte's low bit). The page has
// no widgets, so the answers reach the fields' records. Every block goes back to the pool.
#include <cstdint>
#include <cstring>
#include <string>

#include "browser/host/os/EMem.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTask.h"
#include "tests/fuzz/BoxPageFuzz.h"

namespace {

// A pool copy of the bytes, NULL for none.
void* Copy(const std::string& bytes) {
  void* block = bytes.empty() ? nullptr : E_malloc(nullptr, bytes.size());
  if (block) memcpy(block, bytes.data(), bytes.size());
  return block;
}

lo_Box* FirstOfKind(lo_Box* box, int kind) {
  if (box->kind == kind) return box;
  for (lo_Box* c = box->child; c; c = c->next)
    if (lo_Box* hit = FirstOfKind(c, kind)) return hit;
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::OnBoxPage(data, size, [](lo_test::BoxPage& page, uint8_t first, const std::string& bytes) {
    lo_Box* root = page.Build("<form><input name=t value=old><input type=file name=f></form>");
    if (!root) return;
    lo_layoutDocument(root);
    lo_Box* field = FirstOfKind(root, LO_BOX_TEXTFIELD);
    lo_Box* button = FirstOfKind(root, LO_BOX_INPUTBUTTON);
    if (!field || !button) return;
    lo_TaskRecord task{};
    task.focusSession = lo_test::BoxPage::kSession;
    lo_task = &task;
    lo_focusBox(root, field, LO_FOCUS_GIVE);
    for (int code : {LO_PS_SET_FIELD, LO_PS_TEXT_ENTRY}) {
      void* payload = Copy(bytes);
      ps_Body body{
          MQ_PS, lo_test::BoxPage::kSession, 0, code, 0, 0, payload ? int(bytes.size()) : 0, p32<void>(payload)};
      lo_pageMessage(&body);
    }
    // The answer waits in the task's queue before the browse button asks (the request follows it there).
    // The queue lives in the pool: it is made and removed with the page.
    const OS_mqd_t queue =
        OS_mq_open("/tmp/fuzz_form_answers", OS_O_CREAT | OS_O_RDWR | OS_O_NONBLOCK, 0700, &OS_MQ_DEFAULT_ATTR);
    const OS_mqd_t keptLo = lo_state.mqLo, keptPs = lo_state.mqPs;
    lo_state.mqLo = lo_state.mqPs = queue;
    void* payload = Copy(bytes);
    const ps_Body answer{MQ_PS,
                         lo_test::BoxPage::kSession,
                         0,
                         LO_PS_DIALOG_ANSWER,
                         first & 1,
                         0,
                         payload ? int(bytes.size()) : 0,
                         p32<void>(payload)};
    if (!lo_send(queue, &answer)) E_free(nullptr, payload);
    lo_activateControl(nullptr, nullptr, button, LO_CTL_FILE);
    lo_freeDeferred();
    ps_Body left;
    while (lo_receive(queue, &left)) lo_freePayload(&left);
    OS_mq_close(queue);
    OS_mq_unlink("/tmp/fuzz_form_answers");
    lo_state.mqLo = keptLo;
    lo_state.mqPs = keptPs;
    lo_task = nullptr;
    lo_dropRequests(&lo_state.requests, 0);
  });
}
