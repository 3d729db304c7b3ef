// How long a page's instruction budget (JS_RUN_BUDGET, 4,000,000) holds the script thread: an
// ordinary endless loop against the Array methods that walk elements. On a sparse array of length
// 2^32 - 1 with one element, reverse, unshift and splice(0, 0, x) walk only the elements there are and
// end at once; on an object whose elements cannot be listed (a regular expression given the same
// length) they walk every index, each step counted at its cost, until the budget ends them, near
// indices (from 0 up) and far ones (beyond the immediate integers, whose keys are made as text) alike.
// The time of a run that exhausts the budget should be about the ordinary loop's. Counter "ended": 1
// when the call ended by itself (unshift and splice end with ES3's RangeError, the length 2^32 being
// too long for an array), 0 when the budget ended it. Under callgrind (bench/CallgrindCount.h) the
// machine instructions of one run are counted, whatever the machine's load.
#include <benchmark/benchmark.h>

#include <string>

#include "CallgrindCount.h"
#include "browser/host/os/EMem.h"
#include "browser/script/jsEngine.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsTask.h"
#include "platform/ConsoleHeap.h"

namespace {

constexpr size_t kHeap = 4u << 20;  // the browser's script heap

struct Source {
  const std::string* text;
  size_t at;
  static int Read(void* arg) {
    auto* s = static_cast<Source*>(arg);
    return s->at < s->text->size() ? static_cast<uint8_t>((*s->text)[s->at++]) : -1;
  }
};

// An engine over a heap of its own for one benchmark.
class Engine {
 public:
  Engine() {
    block_ = PlatformHeapAlloc(kHeap, 16);
    if (!block_ || E_init(0, block_, kHeap) != 0) return;
    js_initAtoms();
    js_resetClassPools();
    cx_ = js_initEngine() ? js_newContext(JS_STACK_SLOTS) : nullptr;
    js_setStackGuard(1 << 20);
  }
  ~Engine() {
    js_shutdownEngine();
    if (block_) E_term(nullptr);
    PlatformHeapFree(block_);
  }
  // Runs the text under the page's budget; true when it ended by itself (an exception the script
  // throws is caught; the budget's cannot be).
  bool Run(const std::string& text) {
    js_setInstructionBudget(cx_, JS_RUN_BUDGET);
    Source source{&text, 0};
    cx_->exception = JS_UNDEFINED;
    js_runScript(cx_, js_newReader(&Source::Read, &source, JS_ENC_UTF8));
    const bool ended = cx_->exception == JS_UNDEFINED;
    cx_->exception = JS_UNDEFINED;
    return ended;
  }
  bool ok() const { return cx_ != nullptr; }

 private:
  void* block_ = nullptr;
  js_Context* cx_ = nullptr;
};

void RunScript(benchmark::State& state, const std::string& text) {
  Engine engine;
  if (!engine.ok()) {
    state.SkipWithError("the engine cannot start");
    return;
  }
  bool ended = false;
  const std::string program = "try { " + text + " } catch (e) {}";
  for (auto _ : state) {
    CallgrindCount count;
    ended = engine.Run(program);
  }
  state.counters["ended"] = ended ? 1 : 0;
}

// Ordinary loops that the budget ends.
const char* const kLoops[] = {"for (;;) {}", "var i = 0; while (true) { i++ }",
                              "var s = 0; for (var i = 0; ; i++) s += i"};
void BM_OrdinaryLoop(benchmark::State& state) {
  RunScript(state, kLoops[state.range(0)]);
  state.SetLabel(kLoops[state.range(0)]);
}
BENCHMARK(BM_OrdinaryLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The three calls, as methods of a and as Array.prototype's methods called on a.
const char* const kCalls[][2] = {
    {"a.reverse()", "Array.prototype.reverse.call(a)"},
    {"a.unshift(0)", "Array.prototype.unshift.call(a, 0)"},
    {"a.splice(0, 0, 0)", "Array.prototype.splice.call(a, 0, 0, 0)"},
};

// The three calls on a sparse array of length 2^32 - 1 with one element near the end.
void BM_SparseArray(benchmark::State& state) {
  const auto& call = kCalls[state.range(0)];
  RunScript(state, std::string("var a = []; a.length = 4294967295; a[4294967290] = 1; ") + call[0]);
  state.SetLabel(call[0]);
}
BENCHMARK(BM_SparseArray)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same calls on an object whose elements cannot be listed, of length 2^32 - 1: every index is
// walked (reverse reads a far index at each step, unshift and splice move far indices first) until
// the budget ends the call.
void BM_UnlistableFarIndices(benchmark::State& state) {
  const auto& call = kCalls[state.range(0)];
  RunScript(state, std::string("var a = /x/; a.length = 4294967295; a[4294967290] = 1; ") + call[1]);
  state.SetLabel(call[1]);
}
BENCHMARK(BM_UnlistableFarIndices)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Near indices: an unlistable object of length 2^28 whose walk from 0 up stays within the immediate
// integers (slice reads each index from 0 on).
void BM_UnlistableNearIndices(benchmark::State& state) {
  RunScript(state, "var a = /x/; a.length = 268435456; Array.prototype.slice.call(a, 0)");
}
BENCHMARK(BM_UnlistableNearIndices)->Unit(benchmark::kMillisecond);

}  // namespace
