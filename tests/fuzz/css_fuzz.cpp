// Style text: the input as a page's style sheet (twice into one sheet), as a STYLE attribute and as
// rule texts for the object model; every rule written back as text, and the pool given back whole.
// The first byte picks how the rest becomes UTF-16: bit 0 set, two bytes per unit (little-endian);
// otherwise one unit per byte.
#include <cstdlib>
#include <vector>

#include "BrowserFuzzPool.h"
#include "browser/layout/css/CssParser.h"
#include "browser/layout/css/CssText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 14) || !fuzz::BrowserPoolReady()) return 0;
  std::vector<uint16_t> text;
  if (data[0] & 1) {
    for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<uint16_t>(data[i] | data[i + 1] << 8));
  } else {
    for (size_t i = 1; i < size; ++i) text.push_back(data[i]);
  }
  const uint32_t length = static_cast<uint32_t>(text.size());
  text.push_back(0);
  const int used = fuzz::BrowserPoolUsed();

  void* sheet = css_parseStyleText(nullptr, text.data(), length);
  sheet = css_parseStyleText(sheet, text.data(), length);
  auto* s = static_cast<css_StyleSheet*>(sheet);
  for (css_Node* n = s ? s->first : nullptr; n; n = n->next) E_free(nullptr, css_ruleText(n));
  if (s) {
    css_sheetInsertRule(s, text.data(), 0);
    if (s->first) css_setRuleText(static_cast<css_Rule*>(s->first), text.data());
    for (css_Node* n = s->first; n; n = n->next) {
      if (n->kind == CSS_NODE_MEDIA_RULE) css_mediaInsertRule(static_cast<css_MediaRule*>(n), text.data(), 1);
    }
  }
  css_freeStyleSheet(s);

  css_Declaration* list = css_parseDeclarationList(text.data());
  for (css_Declaration* d = list; d; d = static_cast<css_Declaration*>(d->next)) {
    E_free(nullptr, css_declarationText(d));
  }
  css_freeDeclarationChain(list);
  if (fuzz::BrowserPoolUsed() != used) std::abort();
  return 0;
}
