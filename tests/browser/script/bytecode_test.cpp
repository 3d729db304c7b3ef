// Byte code: operand forms, jump shrinking, and what the compiler emits for a few constructs.
#include <string>
#include <vector>

#include "ScriptRun.h"
#include "browser/host/os/EMem.h"
#include "browser/script/jsCompiler.h"
#include "browser/script/jsError.h"
#include "browser/script/jsHost.h"

namespace quj_test {
namespace {

std::vector<uint8_t> Finish(js_CodeBuf* buf) {
  int32_t length = 0;
  uint8_t* code = js_finishCode(buf, &length);
  std::vector<uint8_t> out(code, code + length);
  E_free(nullptr, code);
  return out;
}

class BytecodeTest : public ScriptProgramTest {
 protected:
  // The compiled program of the text (left pushed).
  js_Function* Compile(const std::string& text) {
    ByteSource src{text};
    js_Function* f = js_compileText(page_, js_newReader(&ByteSource::Read, &src, JS_ENC_UTF8), 0);
    if (f) js_push(page_, js_objectValue(&f->header));
    return f;
  }
  // The code of the program's first nested function.
  std::vector<uint8_t> InnerCode(js_Function* program) {
    const js_ValueArray* k = program->script->constants;
    for (int i = 0; k && i < k->count; ++i) {
      js_Function* f = js_functionOf(js_valueArrayData(const_cast<js_ValueArray*>(k))[i]);
      if (f) return std::vector<uint8_t>(f->script->code, f->script->code + f->script->length);
    }
    return {};
  }
  // The opcodes of code, decoded.
  static std::vector<int> Ops(const std::vector<uint8_t>& code) {
    std::vector<int> ops;
    for (int at = 0; at < static_cast<int>(code.size());) {
      js_Instruction in = js_decode(code.data(), at, static_cast<int>(code.size()));
      if (in.length == 0) break;
      ops.push_back(in.op);
      at += in.length;
    }
    return ops;
  }
};

TEST_F(BytecodeTest, OperandsTakeTheShortestForm) {
  struct Case {
    int32_t value;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {127, {0x80, 0x7F}},
      {-128, {0x80, 0x80}},
      {128, {0xA0, 0x80, 0x00}},
      {-32768, {0xA0, 0x00, 0x80}},
      {40000, {0xC0, 0x40, 0x9C, 0x00, 0x00}},
      {-40000, {0xC0, 0xC0, 0x63, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    js_CodeBuf* buf = js_newCodeBuf();
    js_emitOpOperand(buf, OP_PUSH_INT, c.value);
    std::vector<uint8_t> code = Finish(buf);
    EXPECT_EQ(code, c.bytes) << c.value;
    js_Instruction in = js_decode(code.data(), 0, static_cast<int>(code.size()));
    EXPECT_EQ(in.op, OP_PUSH_INT);
    EXPECT_EQ(in.operand, c.value);
    EXPECT_EQ(in.length, static_cast<int>(code.size()));
  }
  js_CodeBuf* buf = js_newCodeBuf();
  js_emitOpDouble(buf, 0.5);
  std::vector<uint8_t> code = Finish(buf);
  ASSERT_EQ(code.size(), 9u);
  EXPECT_EQ(code[0], 0xE1);
  js_Instruction in = js_decode(code.data(), 0, 9);
  EXPECT_EQ(in.op, OP_PUSH_DOUBLE);
  EXPECT_EQ(in.number, 0.5);
  // an instruction cut off by the end of the code decodes as nothing
  EXPECT_EQ(js_decode(code.data(), 0, 5).length, 0);
}

TEST_F(BytecodeTest, JumpsShrinkToTheirDistance) {
  struct Case {
    int body;       // bytes between the loop's label and its back jump
    int jumpBytes;  // the back jump's size
  };
  const Case cases[] = {{10, 2}, {120, 2}, {125, 3}, {200, 3}, {32000, 3}, {40000, 5}};
  for (const Case& c : cases) {
    js_CodeBuf* buf = js_newCodeBuf();
    const int top = js_newLabel(buf);
    const int exit = js_newLabel(buf);
    js_placeLabel(buf, top);
    js_emitJump(buf, OP_JUMP_IF_FALSE, exit);  // a forward jump over the body and the back jump
    for (int i = 0; i < c.body; ++i) js_emitOp(buf, OP_NOP);
    js_emitJump(buf, OP_JUMP, top);
    EXPECT_FALSE(js_isReachable(buf));
    js_placeLabel(buf, exit);
    js_emitOp(buf, OP_RETURN);
    std::vector<uint8_t> code = Finish(buf);
    js_Instruction first = js_decode(code.data(), 0, static_cast<int>(code.size()));
    const int backAt = first.length + c.body;
    js_Instruction back = js_decode(code.data(), backAt, static_cast<int>(code.size()));
    EXPECT_EQ(back.op, OP_JUMP) << c.body;
    EXPECT_EQ(back.length, c.jumpBytes) << c.body;
    // both land where they should: the back jump on the first instruction, the forward one on the return
    EXPECT_EQ(backAt + back.length + back.operand, 0) << c.body;
    EXPECT_EQ(first.length + first.operand, backAt + back.length) << c.body;
    EXPECT_EQ(code.back(), OP_RETURN);
  }
}

TEST_F(BytecodeTest, CompilerOutput) {
  // x++ on a local as a statement: the slot opcode between the statement's pops
  js_Function* p = Compile("function f(){ var x = 0; x++ }");
  ASSERT_NE(p, nullptr);
  std::vector<int> ops = Ops(InnerCode(p));
  const std::vector<int> want = {OP_PUSH_UNDEFINED, OP_PUSH_ZERO, OP_SET_SLOT, OP_POP, OP_POP,
                                 OP_POST_INC_SLOT,  OP_POP};
  EXPECT_EQ(ops, want);

  // code after a return produces no bytes, but a function declared there is still bound
  const std::vector<uint8_t> plain = InnerCode(Compile("function f(){ return 1 }"));
  const std::vector<uint8_t> dead = InnerCode(Compile("function f(){ return 1; x = 2; while (1) {} }"));
  EXPECT_EQ(plain, dead);
  EXPECT_EQ(Run("function f(){ return g(); function g(){ return 4 } } f()"), "4");

  // names resolve to slots, the function's own name to the callee, everything else by name
  ops = Ops(InnerCode(Compile("var f = function me(a){ var b; return a + b + me + c }")));
  EXPECT_NE(std::find(ops.begin(), ops.end(), OP_PUSH_CALLEE), ops.end());
  EXPECT_NE(std::find(ops.begin(), ops.end(), OP_GET_NAME), ops.end());
  EXPECT_EQ(std::count(ops.begin(), ops.end(), OP_GET_SLOT), 2);

  // break out of a with block leaves its scope; out of a for-in inside a loop drops the enumeration
  ops = Ops(InnerCode(Compile("function f(o){ while (1) { with (o) { break } } }")));
  auto leave = std::find(ops.begin(), ops.end(), OP_LEAVE_SCOPE);
  ASSERT_NE(leave, ops.end());
  EXPECT_EQ(*(leave + 1), OP_JUMP);
  ops = Ops(InnerCode(Compile("function f(o){ x: while (1) { for (var k in o) break x } }")));
  auto nip = std::find(ops.begin(), ops.end(), OP_NIP2);
  ASSERT_NE(nip, ops.end());
  EXPECT_EQ(*(nip + 1), OP_JUMP);
  // break inside try/finally calls the finally block before jumping
  ops = Ops(InnerCode(Compile("function f(){ while (1) { try { break } finally { g() } } }")));
  auto pop = std::find(ops.begin(), ops.end(), OP_POP_HANDLER);
  ASSERT_NE(pop, ops.end());
  EXPECT_EQ(*(pop + 1), OP_CALL_FINALLY);
  EXPECT_EQ(*(pop + 2), OP_JUMP);
}

TEST_F(BytecodeTest, CodeBufferOutOfMemoryFailsTheCompile) {
  std::string text = "function big(){ var a = 0;";
  for (int i = 0; i < 4000; ++i) text += " a = a + " + std::to_string(100000 + i) + ";";
  text += " return a }";
  ByteSource src{text};
  js_Parser* p = NewParser(page_, src);
  js_ParseRoot* mark = page_->parseRoots;
  js_Node* tree = js_parseProgram(page_, p, 0);
  ASSERT_EQ(p->errors, 0);
  // take the pool down to a few kilobytes: enough for the compiler's records, not for the code
  std::vector<void*> filler;
  for (size_t size = 1u << 20; size >= 64; size /= 2) {
    while (void* b = E_malloc(nullptr, size)) filler.push_back(b);
  }
  // a few kilobytes back (the smallest blocks went in last)
  for (int freed = 0; freed < 6000 && !filler.empty();) {
    freed += E_blockPayload(nullptr, filler.back());
    E_free(nullptr, filler.back());
    filler.pop_back();
  }
  js_Function* f = js_compileProgram(page_, tree);
  EXPECT_EQ(f, nullptr);
  EXPECT_NE(page_->exception, JS_UNDEFINED);
  for (void* b : filler) E_free(nullptr, b);
  page_->exception = JS_UNDEFINED;
  // with memory back the same tree compiles and runs
  f = js_compileProgram(page_, tree);
  ASSERT_NE(f, nullptr);
  js_freeNode(tree);
  js_listFreeUntil(page_, mark);
  js_freeParser(p);
  js_push(page_, js_objectValue(&f->header));
  EXPECT_EQ(js_callFunction(page_, js_objectValue(&f->header), nullptr, page_->global, 1), JS_UNDEFINED);
  EXPECT_EQ(Run("big()"), std::to_string(4000 * 100000 + 3999 * 4000 / 2));
}

// A compile that runs out of memory, wherever it stops (the reader, the parser, a node, the code, the
// function), fails with the out-of-memory InternalError, as the built-ins raise it, whoever asked for
// it: the host compiling a program or a handler's text, or calling eval or the Function constructor.
// Never with no exception at all, nor with the bare out-of-memory mark. The pool is filled up to a
// little room, for each room from none to what the compile needs.
TEST_F(BytecodeTest, CompileWithoutMemoryRaisesTheOutOfMemoryError) {
  const std::string program = "var o = {a: 1, b: [1, 2, 3]}; function f(x) { return x * 2 + o.a } f(20) + o.b.length";
  const js_Value global = page_->global;
  const js_Value evalFn = js_getProperty(page_, global, js_atomizeName(page_, "eval"));
  const js_Value functionFn = js_getProperty(page_, global, js_atomizeName(page_, "Function"));
  ASSERT_TRUE(js_isObject(evalFn) && js_isObject(functionFn));
  js_RootGuard guard(page_);
  const js_Value text = js_newStringFromCString(page_, program.c_str(), 0);
  guard.push(text);
  const js_Value body = js_newStringFromCString(
      page_, "var o = {a: 1, b: [1, 2, 3]}; function f(x) { return x * 2 + o.a } return f(20) + o.b.length", 0);
  guard.push(body);
  const char* const ways[] = {"program", "handler text", "eval", "Function"};
  for (int way = 0; way < 4; ++way) {
    bool compiled = false;
    for (int room = 0; room <= 64 * 1024 && !compiled; room += 48) {
      js_ValueArray* args = way >= 2 ? js_newValueArray(1, text) : nullptr;
      std::vector<void*> filler;
      for (size_t size = 1u << 20; size >= 16; size /= 2) {
        while (void* b = E_malloc(nullptr, size)) filler.push_back(b);
      }
      for (int freed = 0; freed < room && !filler.empty();) {
        freed += E_blockPayload(nullptr, filler.back());
        E_free(nullptr, filler.back());
        filler.pop_back();
      }
      page_->exception = JS_UNDEFINED;
      ByteSource src{program};
      js_Value v = JS_UNDEFINED;
      if (way == 0) v = js_runScript(page_, js_newReader(&ByteSource::Read, &src, JS_ENC_UTF8));
      if (way == 1) v = js_callHandler(page_, body, 0, nullptr, global);
      if (way >= 2) v = js_callFunction(page_, way == 2 ? evalFn : functionFn, args, global, 0);
      const js_Value e = page_->exception;
      page_->exception = JS_UNDEFINED;
      for (void* b : filler) E_free(nullptr, b);
      if (e == JS_UNDEFINED) {
        EXPECT_TRUE(way == 3 ? js_functionOf(v) != nullptr : v == js_makeInt(44))
            << ways[way] << " with room " << room << ": no result and no exception";
        compiled = true;
        break;
      }
      ASSERT_NE(e, js_predefinedAtom(JS_ATOM_OutOfMemory)) << ways[way] << " with room " << room << ": the bare mark";
      ASSERT_TRUE(js_isObject(e)) << ways[way] << " with room " << room;
      const std::string what = Text(js_getProperty(page_, e, js_predefinedAtom(JS_ATOM_name))) + ": " +
                               Text(js_getProperty(page_, e, js_predefinedAtom(JS_ATOM_message)));
      EXPECT_EQ(what, "InternalError: out of memory") << ways[way] << " with room " << room;
    }
    EXPECT_TRUE(compiled) << ways[way] << " never compiled";
  }
}

}  // namespace
}  // namespace quj_test
