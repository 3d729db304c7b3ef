// A page of our own through the document builder and the box builders, as the layout task meets it:
// one history page (session kSession), its HTML handed to the builder at once or in two halves with a
// box build after each. Shared by the layout tests and the box builders' fuzz target.
#pragma once

#include <string>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/html/HtmlDocument.h"

namespace lo_test {

class BoxPage {
 public:
  static constexpr int kSession = 7;
  static constexpr const char* kUrl = "http://island.example/dir/page.html";

  // A fresh history page with no document yet; false when the history could not make it.
  bool Open() {
    if (HST_init() != 0) return false;
    page_ = HST_newNode();
    if (!page_) return false;
    HST_setCurURI(page_, kUrl, int(std::char_traits<char>::length(kUrl)));
    HST_setSessionID(page_, kSession);
    return HST_pushNode(page_) == HST_OK;
  }

  // Drops the page's boxes, the picture requests they made, its document and the history.
  void Close() {
    lo_freeAllBoxes();
    lo_dropRequests(&lo_state.requests, 0);
    ps_DomBuild end{};
    end.kind = PS_DOM_END;
    ps_freeDomResult(html_domBuild(&end));
    HST_term();
    page_ = nullptr;
  }

  // Hands bytes to the document builder (of the page, or of the frame of another session); a script
  // that was read counts as run at once.
  void Feed(const std::string& bytes, int phase, int session = kSession) {
    ps_DomBuild r{};
    r.sessionID = session;
    r.charCode = CHR_CODE_UTF8;  // the pages are UTF-8, whatever the first piece shows
    r.kind = PS_DOM_HTML;
    r.phase = phase;
    r.data = bytes.empty() ? nullptr : bytes.data();
    r.dataLength = int32_t(bytes.size());
    for (int guard = 0; guard < 100000; ++guard) {
      ps_DomBuildResult* result = html_domBuild(&r);
      const int outcome = result ? result->outcome : 0;
      ps_freeDomResult(result);
      if (outcome != 1 || r.phase == PS_DOM_END_DATA) return;
      r.data = nullptr;
      r.dataLength = 0;
      r.phase = PS_DOM_MORE_DATA;
    }
  }

  // The page parsed and built at once; the document box.
  lo_Box* Build(const std::string& html) {
    Feed(html, PS_DOM_FIRST_DATA);
    Feed("", PS_DOM_END_DATA);
    return lo_buildBoxes(page_, 1);
  }

  // The first `cut` bytes parsed and built as a page still loading, then the rest and the final build.
  lo_Box* BuildInTwo(const std::string& html, size_t cut) {
    Feed(html.substr(0, cut), PS_DOM_FIRST_DATA);
    lo_buildBoxes(page_, 0);
    Feed(html.substr(cut), PS_DOM_MORE_DATA);
    Feed("", PS_DOM_END_DATA);
    return lo_buildBoxes(page_, 1);
  }

  HST_Node* page() const { return page_; }

 private:
  HST_Node* page_ = nullptr;
};

}  // namespace lo_test
