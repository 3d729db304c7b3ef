// What a compile that runs out of memory leaves in the memory pool: nothing, wherever it stops and
// however the failure ends it.
#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ScriptRun.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTask.h"
#include "browser/script/jsHost.h"

namespace quj_test {
namespace {

// The pool's used blocks without its out-of-memory reserve, which a failed allocation shrinks.
struct PoolUse {
  int bytes = 0, blocks = 0;
};

PoolUse Use(E_Pool* pool) {
  PoolUse use{pool->usedBytes, (pool->usedBytesWithHeaders - pool->usedBytes) / E_HEADER_SIZE};
  if (pool->reserve) {
    use.bytes -= E_blockPayload(pool, pool->reserve);
    use.blocks -= 1;
  }
  return use;
}

// A program that takes every kind of block a compile takes: the reader, the parser and its text
// buffer grown past a chunk (a long string), nodes in chunks and nodes too large for them (a statement
// list of 40), node lists grown, the parse roots and their table, code buffers grown with their jumps
// and labels, name lists, jump targets, a chain's spine and nested functions. Its statements here, its
// value (kValue) after them.
std::string BigStatements() {
  std::string text =
      "var o = {a: 1, b: [1, 2, 3], c: '" + std::string(300, 'q') +
      "'};"
      "function f(x) { var s = 0; outer: for (var i = 0; i < x; i++) { try { if (i > 5) break outer; s += i }"
      " finally { s++ } } switch (x) { case 1: s = 1; break; default: s += 2 } return s }"
      "function g() { return function () { return function () { return g } } }";
  for (int i = 0; i < 40; ++i) text += "var v" + std::to_string(i) + " = " + std::to_string(i * 7) + " + o.a;";
  return text + "g()()()();";
}
constexpr const char* kValue = "f(20) + o.b.length + v39";

// The thread that compiles. Its out-of-memory hook notes where the first failure came (what the pool
// held then) and, when asked, ends the thread as a browser task's hook does, so that the thread
// unwinds through the compile from inside the allocator; else the failure comes back as the
// out-of-memory error.
struct CompileThread {
  std::function<void()> work;
  bool endAtFailure = false;

  static inline int filled = 0, failedAt = 0;  // what the pool held once filled, and at the failure
  // A context freed at the failure before the thread ends, as when the browser stops while a task waits
  // in its out-of-memory path and the thread ends only after the engine went.
  static inline js_Context* freedAtFailure = nullptr;
  static void Note() { failedAt = E_getPool(nullptr)->usedBytesWithHeaders; }
  static void NoteAndEnd() {
    Note();
    if (freedAtFailure) js_freeContext(freedAtFailure);
    freedAtFailure = nullptr;
    OS_thread_exit(nullptr);
  }
  static void* Main(void* arg) {
    auto* t = static_cast<CompileThread*>(arg);
    js_setStackGuard(256 * 1024);
    E_setAllocErrorHook(nullptr, t->endAtFailure ? NoteAndEnd : Note);
    t->work();
    E_setAllocErrorHook(nullptr, nullptr);
    return nullptr;
  }
};

// The callers of a compile: the host running a program or a handler's text, eval and the Function
// constructor.
enum Way : int { kProgram, kHandlerText, kEval, kFunction, kWays };
constexpr const char* kWayNames[kWays] = {"program", "handler text", "eval", "Function"};

class CompileMemoryTest : public ScriptProgramTest {
 protected:
  // A fresh pool (its reserve whole, no thread's hook armed) with a fresh engine.
  void Restart() {
    E_term(pool());
    ASSERT_EQ(E_init(0, pool(), pool_.bytes()), 0);
    SetUp();
  }

  // Fills the pool but for one free area of `room` bytes (its header aside); the filler's blocks.
  static std::vector<void*> Fill(int room) {
    void* hole = room > 0 ? E_tryMalloc(nullptr, size_t(room)) : nullptr;
    std::vector<void*> filler;
    for (size_t size = 1u << 20; size >= 1; size /= 2)
      while (void* b = E_tryMalloc(nullptr, size)) filler.push_back(b);
    if (hole) E_free(nullptr, hole);
    return filler;
  }

  // One compile through the way with the pool full but for `room`; afterwards the engine stops and the
  // pool must be empty, and the engine starts again on a fresh pool. Where the first allocation failed
  // (what the pool held then beyond the filler), or kRan when nothing failed and the program ran.
  static constexpr int kRan = INT_MIN;
  int Run(Way way, bool endAtFailure, int room) {
    const std::string text =
        way == kHandlerText || way == kFunction ? BigStatements() + "return " + kValue : BigStatements() + kValue;
    const std::string where =
        std::string(kWayNames[way]) + (endAtFailure ? ", thread end" : ", error") + ", room " + std::to_string(room);
    const js_Value global = page_->global;
    js_Value result = JS_UNDEFINED;
    CompileThread::failedAt = 0;
    {
      js_RootGuard guard(page_);
      const js_Value source = js_newStringFromCString(page_, text.c_str(), 0);
      guard.push(source);
      const char* name = way == kEval ? "eval" : "Function";
      const js_Value fn = way < kEval ? JS_UNDEFINED : js_getProperty(page_, global, js_atomizeName(page_, name));
      guard.push(fn);
      js_ValueArray* args = way >= kEval ? js_newValueArray(1, source) : nullptr;
      ByteSource bytes{text};
      std::vector<void*> filler;
      CompileThread thread;
      thread.endAtFailure = endAtFailure;
      // the pool is filled by the compiling thread, once that thread's record is made
      thread.work = [&] {
        filler = Fill(room);
        CompileThread::filled = E_getPool(nullptr)->usedBytesWithHeaders;
        if (way == kProgram) result = js_runScript(page_, js_newReader(&ByteSource::Read, &bytes, JS_ENC_UTF8));
        if (way == kHandlerText) result = js_callHandler(page_, source, 0, nullptr, global);
        if (way >= kEval) result = js_callFunction(page_, fn, args, global, 0);
      };
      OS_thread_t id = 0;
      EXPECT_EQ(OS_thread_create(&id, nullptr, &CompileThread::Main, &thread), 0) << where;
      EXPECT_EQ(OS_thread_join(id, nullptr), 0) << where;
      for (void* b : filler) E_free(nullptr, b);
      if (CompileThread::failedAt == 0) {
        EXPECT_EQ(page_->exception, JS_UNDEFINED) << where;
        if (way == kFunction)
          EXPECT_NE(js_functionOf(result), nullptr) << where;
        else
          EXPECT_EQ(result, js_makeInt(301)) << where;
      }
      page_->exception = JS_UNDEFINED;
    }
    TearDown();
    const PoolUse left = Use(pool());
    EXPECT_EQ(left.bytes, 0) << where;
    EXPECT_EQ(left.blocks, 0) << where;
    Restart();
    return CompileThread::failedAt ? CompileThread::failedAt - CompileThread::filled : kRan;
  }
};

// Each way compiles the program with the pool full but for a room, from none up to what the compile
// needs, so that it runs out of memory at each of its allocations in turn (rooms that stop it at the
// same place are passed over in growing strides, and a stride over a change of place is walked again
// in small steps). The failure either comes back as the out-of-memory error or ends the compiling
// thread from the pool's out-of-memory hook; once the engine has stopped, the pool holds nothing.
TEST_F(CompileMemoryTest, ACompileThatRunsOutOfMemoryGivesEveryBlockBack) {
  constexpr int kStep = 8, kMaxStride = 4096, kMaxRoom = 512 * 1024;
  TearDown();
  Restart();
  for (bool endAtFailure : {false, true}) {
    for (int w = 0; w < kWays; ++w) {
      const Way way = Way(w);
      int room = 0, place = Run(way, endAtFailure, room), stride = kStep, places = 1;
      while (place != kRan && room < kMaxRoom) {
        const int next = Run(way, endAtFailure, room + stride);
        if (next != place && stride > kStep) {
          stride = kStep;  // somewhere in the stride the place changed
          continue;
        }
        room += stride;
        places += next != place && next != kRan ? 1 : 0;
        stride = next == place ? std::min(2 * stride, kMaxStride) : kStep;
        place = next;
      }
      EXPECT_EQ(place, kRan) << kWayNames[way] << ": never compiled";
      EXPECT_GT(places, 50) << kWayNames[way] << ": too few places";
    }
  }
}

// The compiling thread's context is freed while the thread waits in its out-of-memory path (the engine
// stopped meanwhile); the thread then ends, unwinding through the compile, which gives back its own
// blocks and leaves the freed context alone. Every place the compile can fail up to a room it fits in.
TEST_F(CompileMemoryTest, ACompileWhoseContextWentBeforeItsThreadEndedLeavesTheContextAlone) {
  const std::string text = BigStatements() + kValue;
  TearDown();
  Restart();
  int places = 0;
  for (int room = 0; room < 512 * 1024; room += 256) {
    ByteSource bytes{text};
    std::vector<void*> filler;
    CompileThread thread;
    thread.endAtFailure = true;
    CompileThread::failedAt = 0;
    CompileThread::freedAtFailure = page_;
    thread.work = [&] {
      filler = Fill(room);
      js_runScript(page_, js_newReader(&ByteSource::Read, &bytes, JS_ENC_UTF8));
    };
    OS_thread_t id = 0;
    ASSERT_EQ(OS_thread_create(&id, nullptr, &CompileThread::Main, &thread), 0);
    ASSERT_EQ(OS_thread_join(id, nullptr), 0);
    for (void* b : filler) E_free(nullptr, b);
    const bool failed = CompileThread::failedAt != 0;
    if (failed) page_ = nullptr;  // it went with the failure
    CompileThread::freedAtFailure = nullptr;
    TearDown();
    const PoolUse left = Use(pool());
    EXPECT_EQ(left.bytes, 0) << "room " << room;
    EXPECT_EQ(left.blocks, 0) << "room " << room;
    Restart();
    if (!failed) break;
    ++places;
  }
  EXPECT_GT(places, 20);
}

}  // namespace
}  // namespace quj_test
