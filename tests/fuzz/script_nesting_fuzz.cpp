// Deeply nested script source of every construct through the whole engine: the input is a list of
// byte pairs, each a construct (from the table below) and how many times to nest it (up to twenty
// thousand levels in all). The source is built from the constructs' openings, a small middle and their closings in
// the reverse order, with what joins a statement to an expression (or back) put in between, then
// parsed, compiled and run under an instruction budget and a native stack guard. Whatever the nesting,
// the run ends with a value or an exception (a "too complex" syntax error or a "stack overflow"),
// never a crash, and the value stack is back where it started.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptFuzzEngine.h"
#include "browser/script/jsEngine.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsLexer.h"

namespace {

enum Where : uint8_t { kStatement, kExpression, kRegExp };

struct Construct {
  Where outer;  // where the construct stands
  Where inner;  // what it holds
  const char* open;
  const char* close;
};

constexpr Construct kConstructs[] = {
    {kStatement, kStatement, "{", "}"},
    {kStatement, kStatement, "if(x)", ""},
    {kStatement, kStatement, "if(x);else ", ""},
    {kStatement, kStatement, "while(x)", ""},
    {kStatement, kStatement, "for(;x;)", ""},
    {kStatement, kStatement, "for(x in o)", ""},
    {kStatement, kStatement, "with(o)", ""},
    {kStatement, kStatement, "do ", " while(x);"},
    {kStatement, kStatement, "try{", "}finally{}"},
    {kStatement, kStatement, "try{}catch(e){", "}"},
    {kStatement, kStatement, "switch(x){case 1:", "}"},
    {kStatement, kStatement, "l:", ""},
    {kStatement, kStatement, "function f(){", "}"},
    {kStatement, kStatement, "{function f(){", "}}"},
    {kStatement, kExpression, "return ", ";"},
    {kStatement, kExpression, "throw ", ";"},
    {kStatement, kExpression, "var v=", ";"},
    {kStatement, kExpression, "if(", ");"},
    {kExpression, kExpression, "(", ")"},
    {kExpression, kExpression, "[", "]"},
    {kExpression, kExpression, "{a:", "}"},
    {kExpression, kExpression, "!", ""},
    {kExpression, kExpression, "-", ""},
    {kExpression, kExpression, "typeof ", ""},
    {kExpression, kExpression, "void ", ""},
    {kExpression, kExpression, "delete ", ""},
    {kExpression, kExpression, "new ", ""},
    {kExpression, kExpression, "++", ""},
    {kExpression, kExpression, "x=", ""},
    {kExpression, kExpression, "x?y:", ""},
    {kExpression, kExpression, "x?", ":y"},
    {kExpression, kExpression, "x+", ""},
    {kExpression, kExpression, "x&&", ""},
    {kExpression, kExpression, "x in ", ""},
    {kExpression, kExpression, "f(", ")"},
    {kExpression, kExpression, "x[", "]"},
    {kExpression, kExpression, "(1,", ")"},
    {kExpression, kExpression, "new f(", ")"},
    {kExpression, kExpression, "", ".b"},
    {kExpression, kExpression, "", "()"},
    {kExpression, kExpression, "", "[0]"},
    {kExpression, kExpression, "", "*2"},
    {kExpression, kStatement, "function(){", "}"},
    {kExpression, kStatement, "(function f(){", "})()"},
    {kExpression, kRegExp, "/", "/"},
    {kRegExp, kRegExp, "(", ")"},
    {kRegExp, kRegExp, "(?:", ")*"},
    {kRegExp, kRegExp, "(?=", ")"},
    {kRegExp, kRegExp, "a|(", ")"},
};
constexpr size_t kConstructCount = sizeof kConstructs / sizeof kConstructs[0];

// What joins a place of one kind to a construct of another (none from inside a regular expression).
const Construct* Join(Where from, Where to) {
  static constexpr Construct kToExpression{kStatement, kExpression, "x=", ";"};
  static constexpr Construct kToStatement{kExpression, kStatement, "(function(){", "})"};
  static constexpr Construct kToRegExp{kExpression, kRegExp, "/", "/"};
  if (from == kStatement && to == kExpression) return &kToExpression;
  if (from == kExpression && to == kStatement) return &kToStatement;
  if (from == kExpression && to == kRegExp) return &kToRegExp;
  if (from == kStatement && to == kRegExp) return &kToExpression;  // then on to the regular expression
  return nullptr;
}

constexpr size_t kMaxLevels = 20000;
constexpr size_t kMaxBytes = 512u << 10;

// Builds the nested source; false when the input asks for nothing.
bool BuildSource(const uint8_t* data, size_t size, std::string* text) {
  std::vector<const Construct*> stack;
  std::string open;
  Where where = kStatement;
  size_t bytes = 0;
  for (size_t i = 0; i + 1 < size && stack.size() < kMaxLevels; i += 2) {
    const Construct* c = &kConstructs[data[i] % kConstructCount];
    // small counts for the first half of the byte's range, hundreds to thousands for the other half
    const size_t repeat = data[i + 1] < 128 ? data[i + 1] + 1u : (data[i + 1] - 127u) * 100u;
    while (where != c->outer) {
      const Construct* join = Join(where, c->outer);
      if (!join) break;
      stack.push_back(join);
      open += join->open;
      where = join->inner;
    }
    if (where != c->outer) continue;
    const size_t each = std::char_traits<char>::length(c->open) + std::char_traits<char>::length(c->close);
    for (size_t k = 0; k < repeat && stack.size() < kMaxLevels && bytes + each < kMaxBytes; ++k) {
      stack.push_back(c);
      open += c->open;
      bytes += each;
    }
    where = c->inner;
  }
  if (stack.empty()) return false;
  *text = open;
  *text += where == kStatement ? "x;" : where == kExpression ? "x" : "a";
  for (size_t k = stack.size(); k-- > 0;) *text += stack[k]->close;
  return true;
}

struct Input {
  const std::string* text;
  size_t at;
  static int Read(void* arg) {
    auto* in = static_cast<Input*>(arg);
    return in->at < in->text->size() ? static_cast<uint8_t>((*in->text)[in->at++]) : -1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 64 || !fuzz::ScriptEngineReady()) return 0;
  std::string text;
  if (!BuildSource(data, size, &text)) return 0;
  js_setStackGuard(256 * 1024);
  js_Context* cx = js_newContext(JS_STACK_SLOTS);
  if (!cx) return 0;
  js_setInstructionBudget(cx, 100000);
  Input input{&text, 0};
  js_Value* top = cx->stackTop;
  js_runScript(cx, js_newReader(&Input::Read, &input, JS_ENC_UTF8));
  if (cx->stackTop != top || cx->scope != nullptr) std::abort();
  js_freeContext(cx);
  js_gc();
  return 0;
}
