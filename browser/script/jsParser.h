// The parser: a recursive descent over the lexer's tokens that builds the syntax tree, inserting
// semicolons at line breaks and recovering after an error so that one bad statement does not hide the
// rest. The first error of a parse becomes a SyntaxError with the token's line and column; callers
// discard a tree whose parse counted an error.
#pragma once

#include <cstdint>

#include "browser/script/jsLexer.h"

// Node kinds below 100 are the token of their operator or keyword.
enum js_NodeKind : uint16_t {
  JS_NODE_IDENT = 103,
  JS_NODE_NUMBER = 104,
  JS_NODE_STRING = 105,
  JS_NODE_REGEXP = 106,
  JS_NODE_FUNCTION_DECL = 150,
  JS_NODE_FUNCTION_EXPR = 151,
  JS_NODE_PARAMS = 152,
  JS_NODE_CALL = 153,
  JS_NODE_LIST = 154,
  JS_NODE_LABEL = 155,
  JS_NODE_FOR_IN = 156,
  JS_NODE_VAR_LIST = 157,
  JS_NODE_ARRAY = 158,
  JS_NODE_OBJECT = 159,
  JS_NODE_PROPERTY = 160,
  JS_NODE_INDEX = 161,
  JS_NODE_MEMBER = 162,
  JS_NODE_POS = 163,
  JS_NODE_NEG = 164,
  JS_NODE_PRE_INC = 165,
  JS_NODE_PRE_DEC = 166,
  JS_NODE_EXPR_STMT = 167,
};

struct js_Node {
  uint16_t kind;
  uint16_t count;  // children
  union {
    js_Node** children;  // count entries, any of them may be NULL
    js_Value value;      // identifier atom, string literal
    double number;       // number literal
  };
};

// Follow-set bits of the parse functions' flags (negative flags: no recovery).
enum js_ParseFlag : int32_t {
  JS_PF_SEMI = 0x1,
  JS_PF_RBRACE = 0x2,
  JS_PF_RPAREN = 0x4,
  JS_PF_RBRACKET = 0x8,
  JS_PF_COMMA = 0x10,
  JS_PF_COLON = 0x20,
  JS_PF_IN = 0x40,
  JS_PF_ELSE = 0x80,
  JS_PF_FUNCTION = 0x100,
  JS_PF_WHILE = 0x200,
  JS_PF_CASE = 0x400,
  JS_PF_DEFAULT = 0x800,
  JS_PF_CATCH = 0x1000,
  JS_PF_FINALLY = 0x2000,
  JS_PF_NO_IN = 0x4000,  // "in" is not an operator here (a for statement's initialiser)
};

// A tree, or NULL for an empty program. single: one source element (a function body given as text).
js_Node* js_parseProgram(js_Context* cx, js_Parser* p, int single);

// Counts an error, raises the first one as a SyntaxError and, with flags >= 0, discards the current
// token unless it is the end of input or in the follow set.
void js_syntaxError(js_Parser* p, int expected, int flags);
// 0 when the token was there (consumed), else 1 after js_syntaxError.
int js_expect(js_Parser* p, int token, int flags);

js_Node* js_newNode(int kind, int count);
void js_freeNode(js_Node* tree);
// Stores the child, or frees it when node is NULL or index is out of range.
void js_setChild(js_Node* node, int index, js_Node* child);
inline js_Node* js_child(const js_Node* n, int i) { return n && i < n->count ? n->children[i] : nullptr; }
inline bool js_hasChildren(const js_Node* n) {
  return n && n->kind != JS_NODE_IDENT && n->kind != JS_NODE_NUMBER && n->kind != JS_NODE_STRING;
}

// What a compile holds from its start to its end: the reader, then the parser over it (with its text and
// its table of kept values), the tree, the parse roots added since it began and the value stack's top.
// close() (or the scope's end) gives all of it back, also when the thread unwinds from inside an
// allocation (a task's out-of-memory path ends its thread there) and the tree is only what the parse
// had got to: no tree outlives its compile, so every node still live goes back with the node heap
// (unless a tree lived before the scope began: then only the scope's tree).
class js_CompileScope {
 public:
  // Takes the reader (NULL allowed).
  js_CompileScope(js_Context* cx, js_Reader* reader);
  ~js_CompileScope() { close(); }
  js_CompileScope(const js_CompileScope&) = delete;
  js_CompileScope& operator=(const js_CompileScope&) = delete;
  // The parser over the reader; NULL when there is no reader or the parser could not be had.
  js_Parser* open();
  // The tree of the whole text (js_parseProgram), freed with the scope.
  js_Node* parse();
  void close();

 private:
  js_Context* cx_;
  js_Reader* reader_;
  js_Parser* parser_ = nullptr;
  js_Node* tree_ = nullptr;
  js_ParseRoot* mark_;
  js_Value* top_;
  bool nodesBefore_;
  bool closed_ = false;
};

// Keeps a value alive (a parse root of the context) until the caller frees the parse roots.
void js_keepParsedValue(js_Parser* p, js_Value value);
// Frees the context's parse roots added after mark (a head remembered before the parse).
void js_listFreeUntil(js_Context* cx, js_ParseRoot* mark);
