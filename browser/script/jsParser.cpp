// The parser and the syntax tree.
#include "browser/script/jsParser.h"

#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/script/jsError.h"
#include "browser/script/jsObject.h"

namespace {

// Nesting beyond this is "too complex" even when the native stack guard has room: it bounds the depth
// of the tree the compiler walks. Flat chains (a + b + c, a.b.c, f()(), if ... else if, a ? b : c ? d)
// are parsed in loops and are no nesting: the compiler walks them in loops too.
constexpr int kMaxDepth = 2500;

// Errors about a node's 65,535 children: the list that met the limit is named. (Codes above the
// tokens' numbers.)
enum ListLimit : int {
  kTooManyElements = 0x100,
  kTooManyProperties,
  kTooManyArguments,
  kTooManyParameters,
  kTooManyCases,
};

struct FollowRow {
  uint8_t token;
  int32_t bit;
};
constexpr FollowRow kFollow[] = {
    {JS_TOK_SEMI, JS_PF_SEMI},
    {JS_TOK_RBRACE, JS_PF_RBRACE},
    {JS_TOK_RPAREN, JS_PF_RPAREN},
    {JS_TOK_RBRACKET, JS_PF_RBRACKET},
    {JS_TOK_COMMA, JS_PF_COMMA},
    {JS_TOK_COLON, JS_PF_COLON},
    {JS_TOK_IN, JS_PF_IN},
    {JS_TOK_ELSE, JS_PF_ELSE},
    {JS_TOK_FUNCTION, JS_PF_FUNCTION},
    {JS_TOK_WHILE, JS_PF_WHILE},
    {JS_TOK_CASE, JS_PF_CASE},
    {JS_TOK_DEFAULT, JS_PF_DEFAULT},
    {JS_TOK_CATCH, JS_PF_CATCH},
    {JS_TOK_FINALLY, JS_PF_FINALLY},
};
static_assert(sizeof kFollow / sizeof kFollow[0] == 14);

bool InFollowSet(int token, int flags) {
  for (const FollowRow& row : kFollow) {
    if (row.token == token) return (flags & row.bit) != 0;
  }
  return false;
}

const char* MessageFor(int expected) {
  switch (expected) {
    case 0: return "too complex";
    case kTooManyElements: return "too many elements in one array literal";
    case kTooManyProperties: return "too many properties in one object literal";
    case kTooManyArguments: return "too many arguments in one call";
    case kTooManyParameters: return "too many parameters in one function";
    case kTooManyCases: return "too many cases in one switch";
    case JS_TOK_CATCH: return "expect 'catch' or 'try'";
    case JS_TOK_WHILE: return "expect 'while'";
    case JS_TOK_LBRACE: return "expect '{'";
    case JS_TOK_RBRACE: return "expect '}'";
    case JS_TOK_LPAREN: return "expect '('";
    case JS_TOK_RPAREN: return "expect ')'";
    case JS_TOK_RBRACKET: return "expect ']'";
    case JS_TOK_SEMI: return "expect ';'";
    case JS_TOK_COMMA: return "expect ','";
    case JS_TOK_COLON: return "expect ':'";
    case JS_TOK_EOF: return "expect statement";
    case JS_TOK_IDENT: return "expect identifier";
    case JS_TOK_NUMBER: return "expect expression";
    case JS_TOK_STRING: return "expect constant";
    default: return "unknown";
  }
}

// Node and node-list allocations that failed, over all parses: a parse that sees this count move has
// lost part of its tree and ends with out of memory, never with a tree missing what it could not hold.
uint32_t gMemoryFailures = 0;

bool MemoryFailed(const js_Parser* p) { return gMemoryFailures != p->memoryFailures; }

// The parse ends with out of memory: an error is counted, and out of memory is the pending exception
// unless an earlier error is.
void ReportOutOfMemory(js_Parser* p) {
  if (p->errors < 0xFFFF) ++p->errors;
  if (p->cx && p->cx->exception == JS_UNDEFINED) p->cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
}

// A growing list of nodes collected before their parent is made. The array goes back to the pool
// with the list, also when the thread unwinds from inside an allocation (its nodes then go with the
// node heap).
struct NodeList {
  js_Node** items = nullptr;
  int count = 0;
  int capacity = 0;
  bool failed = false;
  NodeList() = default;
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;
  ~NodeList() {
    if (items) E_free(nullptr, items);
  }
};

void js_pushNode(NodeList& list, js_Node* n) {
  if (list.count == list.capacity) {
    int cap = list.capacity ? list.capacity * 2 : 8;
    auto* grown = static_cast<js_Node**>(js_growBlock(list.items, sizeof(js_Node*) * cap));
    if (!grown) {
      js_freeNode(n);
      list.failed = true;
      ++gMemoryFailures;
      return;
    }
    list.items = grown;
    list.capacity = cap;
  }
  list.items[list.count++] = n;
}

void js_freeNodeList(NodeList& list) {
  for (int i = 0; i < list.count; ++i) js_freeNode(list.items[i]);
  if (list.items) E_free(nullptr, list.items);
  list.items = nullptr;
  list.count = list.capacity = 0;
  list.failed = false;
}

constexpr int kMaxChildren = 0xFFFF;

// A statement list, a comma sequence or a var list longer than a node holds becomes a node of the same
// kind over nodes of up to 65,535 items each, which compile and declare as the flat list would.
js_Node* NestedList(NodeList& list, int kind) {
  const int groups = (list.count + kMaxChildren - 1) / kMaxChildren;
  js_Node* n = js_newNode(kind, groups);
  for (int g = 0; g < groups; ++g) {
    const int from = g * kMaxChildren;
    const int count = list.count - from < kMaxChildren ? list.count - from : kMaxChildren;
    js_Node* part = n ? js_newNode(kind, count) : nullptr;
    for (int i = 0; i < count; ++i) {
      if (part) {
        part->children[i] = list.items[from + i];
      } else {
        js_freeNode(list.items[from + i]);
      }
    }
    if (n) n->children[g] = part;
  }
  list.count = 0;
  js_freeNodeList(list);
  return n;
}

// A node of the kind with the first children given, then the list's; the list is emptied. A node
// holds at most 65,535 children: a longer list nests (limitError 0: statements, comma sequences, var
// lists) or raises the error of its limit (one of ListLimit).
js_Node* js_popNodesInto(js_Parser* p, NodeList& list, int kind, int limitError = 0, js_Node* first = nullptr,
                         bool withFirst = false) {
  const int extra = withFirst ? 1 : 0;
  if (list.count + extra > kMaxChildren) {
    if (limitError == 0 && !withFirst) return NestedList(list, kind);
    js_syntaxError(p, limitError, -1);
    js_freeNode(first);
    js_freeNodeList(list);
    return nullptr;
  }
  js_Node* n = js_newNode(kind, list.count + extra);
  if (!n) {
    js_freeNode(first);
    js_freeNodeList(list);
    return nullptr;
  }
  if (withFirst) n->children[0] = first;
  for (int i = 0; i < list.count; ++i) n->children[i + extra] = list.items[i];
  list.count = 0;
  js_freeNodeList(list);
  return n;
}

js_Node* Node1(int kind, js_Node* a) {
  js_Node* n = js_newNode(kind, 1);
  js_setChild(n, 0, a);
  return n;
}
js_Node* Node2(int kind, js_Node* a, js_Node* b) {
  js_Node* n = js_newNode(kind, 2);
  js_setChild(n, 0, a);
  js_setChild(n, 1, b);
  return n;
}

js_Node* Expression(js_Parser* p, int flags);
js_Node* Assignment(js_Parser* p, int flags);
js_Node* Statement(js_Parser* p, int flags);
js_Node* SourceElements(js_Parser* p, int flags, bool program);

// Entered by every parse function that may recurse: "too complex" when the native stack or the depth
// limit is reached (one token discarded).
bool Enter(js_Parser* p) {
  if (++p->depth > kMaxDepth || js_checkStack(p->cx)) {
    if (p->errors == 0)
      js_syntaxError(p, 0, -1);
    else
      ++p->errors;
    js_peekToken(p);
    if (p->token != JS_TOK_EOF) js_consumeToken(p);
    --p->depth;
    return false;
  }
  return true;
}
void Leave(js_Parser* p) { --p->depth; }

js_Node* Identifier(js_Parser* p) {
  js_Value atom = js_atomizeBuf(p->cx, p->text);
  js_consumeToken(p);
  if (atom == JS_UNDEFINED) {
    ReportOutOfMemory(p);
    return nullptr;
  }
  js_keepParsedValue(p, atom);
  js_Node* n = js_newNode(JS_NODE_IDENT, 0);
  if (n) n->value = atom;
  return n;
}

js_Node* StringNode(js_Parser* p) {
  js_Value s = js_newStringFromBuf(p->cx, p->text);
  if (!js_isString(s)) {
    ReportOutOfMemory(p);
    return nullptr;
  }
  js_keepParsedValue(p, s);
  js_Node* n = js_newNode(JS_NODE_STRING, 0);
  if (n) n->value = s;
  return n;
}

js_Node* NumberNode(js_Parser* p) {
  js_Node* n = js_newNode(JS_NODE_NUMBER, 0);
  if (n) n->number = p->number;
  js_consumeToken(p);
  return n;
}

// "function" is current. kind: 150, 151, or 0 to choose by whether "(" follows the keyword. A body
// holds source elements, so nested functions recurse through here: it takes the depth guard.
js_Node* FunctionParts(js_Parser* p, int kind, int flags);
js_Node* Function(js_Parser* p, int kind, int flags) {
  if (!Enter(p)) return nullptr;
  js_Node* fn = FunctionParts(p, kind, flags);
  Leave(p);
  return fn;
}

js_Node* FunctionParts(js_Parser* p, int kind, int flags) {
  js_consumeToken(p);
  if (kind == 0) kind = js_peekToken(p) == JS_TOK_LPAREN ? JS_NODE_FUNCTION_EXPR : JS_NODE_FUNCTION_DECL;
  js_Node* fn = js_newNode(kind, 3);
  if (js_peekToken(p) == JS_TOK_IDENT) {
    js_setChild(fn, 0, Identifier(p));
  } else if (kind == JS_NODE_FUNCTION_DECL) {
    js_syntaxError(p, JS_TOK_IDENT, flags);
  }
  if (js_expect(p, JS_TOK_LPAREN, flags)) return fn;
  NodeList params;
  while (js_peekToken(p) == JS_TOK_IDENT) {
    js_pushNode(params, Identifier(p));
    if (js_peekToken(p) != JS_TOK_COMMA) break;
    js_consumeToken(p);
  }
  js_setChild(fn, 1, js_popNodesInto(p, params, JS_NODE_PARAMS, kTooManyParameters));
  if (js_expect(p, JS_TOK_RPAREN, flags)) return fn;
  if (js_expect(p, JS_TOK_LBRACE, flags)) return fn;
  js_setChild(fn, 2, SourceElements(p, (flags < 0 ? 0 : flags & ~JS_PF_NO_IN) | JS_PF_RBRACE, false));
  js_expect(p, JS_TOK_RBRACE, flags);
  return fn;
}

js_Node* ArrayLiteral(js_Parser* p, int flags) {
  js_consumeToken(p);
  NodeList elements;
  const int inner = (flags & ~JS_PF_NO_IN) | JS_PF_COMMA | JS_PF_RBRACKET;
  for (;;) {
    int t = js_peekToken(p);
    if (t == JS_TOK_RBRACKET || t == JS_TOK_EOF) break;
    if (t == JS_TOK_COMMA) {
      js_pushNode(elements, nullptr);
      js_consumeToken(p);
      continue;
    }
    js_pushNode(elements, Assignment(p, inner));
    if (js_peekToken(p) != JS_TOK_COMMA) break;
    js_consumeToken(p);
  }
  js_Node* n = js_popNodesInto(p, elements, JS_NODE_ARRAY, kTooManyElements);
  js_expect(p, JS_TOK_RBRACKET, flags);
  return n;
}

js_Node* ObjectLiteral(js_Parser* p, int flags) {
  js_consumeToken(p);
  NodeList props;
  const int inner = (flags & ~JS_PF_NO_IN) | JS_PF_COMMA | JS_PF_RBRACE;
  for (;;) {
    int t = js_peekToken(p);
    if (t == JS_TOK_RBRACE) break;
    js_Node* name = nullptr;
    if (t == JS_TOK_IDENT) {
      name = Identifier(p);
    } else if (t == JS_TOK_NUMBER) {
      name = NumberNode(p);
    } else if (t == JS_TOK_STRING) {
      name = StringNode(p);
      js_consumeToken(p);
    } else {
      js_syntaxError(p, JS_TOK_STRING, flags);
      break;
    }
    if (js_expect(p, JS_TOK_COLON, inner)) {
      js_freeNode(name);
      break;
    }
    js_Node* value = Assignment(p, inner);
    js_pushNode(props, Node2(JS_NODE_PROPERTY, name, value));
    if (js_peekToken(p) != JS_TOK_COMMA) break;
    js_consumeToken(p);
  }
  js_Node* n = js_popNodesInto(p, props, JS_NODE_OBJECT, kTooManyProperties);
  js_expect(p, JS_TOK_RBRACE, flags);
  return n;
}

js_Node* Primary(js_Parser* p, int flags) {
  const int t = js_peekToken(p);
  switch (t) {
    case JS_TOK_IDENT: return Identifier(p);
    case JS_TOK_THIS:
    case JS_TOK_NULL:
    case JS_TOK_TRUE:
    case JS_TOK_FALSE: js_consumeToken(p); return js_newNode(t, 0);
    case JS_TOK_NUMBER: return NumberNode(p);
    case JS_TOK_STRING: {
      js_Node* n = StringNode(p);
      js_consumeToken(p);
      return n;
    }
    case JS_TOK_FUNCTION: return Function(p, JS_NODE_FUNCTION_EXPR, flags);
    case JS_TOK_LPAREN: {
      js_consumeToken(p);
      js_Node* e = Expression(p, (flags & ~JS_PF_NO_IN) | JS_PF_RPAREN);
      js_expect(p, JS_TOK_RPAREN, flags);
      return e;
    }
    case JS_TOK_LBRACKET: return ArrayLiteral(p, flags);
    case JS_TOK_LBRACE: return ObjectLiteral(p, flags);
    case JS_TOK_SLASH:
    case JS_TOK_DIV_ASSIGN: {
      js_consumeToken(p);
      js_lexRegExp(p, t == JS_TOK_DIV_ASSIGN);
      js_Node* pattern = StringNode(p);
      js_lexRegExpFlags(p);
      js_Node* reFlags = StringNode(p);
      return Node2(JS_NODE_REGEXP, pattern, reFlags);
    }
    case JS_TOK_EOF: return nullptr;
    default: js_syntaxError(p, JS_TOK_NUMBER, flags); return nullptr;
  }
}

js_Node* Member(js_Parser* p, int flags) {
  int news = 0;
  while (js_peekToken(p) == JS_TOK_NEW) {
    js_consumeToken(p);
    ++news;
  }
  js_Node* e = Primary(p, flags);
  const int inner = flags & ~JS_PF_NO_IN;
  // the suffixes of a chain, however many, in one loop
  for (;;) {
    const int t = js_peekToken(p);
    if (t != JS_TOK_DOT && t != JS_TOK_LBRACKET && t != JS_TOK_LPAREN) break;
    js_consumeToken(p);
    if (t == JS_TOK_DOT) {
      if (js_peekToken(p) != JS_TOK_IDENT) {
        js_syntaxError(p, JS_TOK_IDENT, flags);
        break;
      }
      e = Node2(JS_NODE_MEMBER, e, Identifier(p));
    } else if (t == JS_TOK_LBRACKET) {
      js_Node* key = Expression(p, inner | JS_PF_RBRACKET);
      e = Node2(JS_NODE_INDEX, e, key);
      js_expect(p, JS_TOK_RBRACKET, flags);
    } else {
      NodeList args;
      if (js_peekToken(p) != JS_TOK_RPAREN) {
        for (;;) {
          js_pushNode(args, Assignment(p, inner | JS_PF_COMMA | JS_PF_RPAREN));
          if (js_peekToken(p) != JS_TOK_COMMA) break;
          js_consumeToken(p);
        }
      }
      const int kind = news > 0 ? static_cast<int>(JS_TOK_NEW) : static_cast<int>(JS_NODE_CALL);
      if (news > 0) --news;
      e = js_popNodesInto(p, args, kind, kTooManyArguments, e, true);
      js_expect(p, JS_TOK_RPAREN, flags);
    }
  }
  while (news-- > 0) e = Node1(JS_TOK_NEW, e);
  return e;
}

js_Node* Postfix(js_Parser* p, int flags) {
  js_Node* e = Member(p, flags);
  const int t = js_peekTokenNL(p);
  if ((t == JS_TOK_INC || t == JS_TOK_DEC) && p->prevToken != JS_TOK_NEWLINE) {
    js_consumeToken(p);
    return Node1(t, e);
  }
  return e;
}

js_Node* Unary(js_Parser* p, int flags) {
  int kind;
  switch (js_peekToken(p)) {
    case JS_TOK_DELETE:
    case JS_TOK_VOID:
    case JS_TOK_TYPEOF:
    case JS_TOK_BANG:
    case JS_TOK_TILDE: kind = p->token; break;
    case JS_TOK_PLUS: kind = JS_NODE_POS; break;
    case JS_TOK_MINUS: kind = JS_NODE_NEG; break;
    case JS_TOK_INC: kind = JS_NODE_PRE_INC; break;
    case JS_TOK_DEC: kind = JS_NODE_PRE_DEC; break;
    default: return Postfix(p, flags);
  }
  js_consumeToken(p);
  if (!Enter(p)) return nullptr;
  js_Node* n = Node1(kind, Unary(p, flags));
  Leave(p);
  return n;
}

// The two-operand levels, from "||" (0) to the multiplicative operators (9).
bool IsLevelOperator(int level, int t, int flags) {
  switch (level) {
    case 0: return t == JS_TOK_OR;
    case 1: return t == JS_TOK_AND;
    case 2: return t == JS_TOK_BAR;
    case 3: return t == JS_TOK_CARET;
    case 4: return t == JS_TOK_AMP;
    case 5: return t >= JS_TOK_EQ && t <= JS_TOK_STRICT_NE;
    case 6:
      return (t >= JS_TOK_LT && t <= JS_TOK_GE) || t == JS_TOK_INSTANCEOF || (t == JS_TOK_IN && !(flags & JS_PF_NO_IN));
    case 7: return t == JS_TOK_SHL || t == JS_TOK_SAR || t == JS_TOK_SHR;
    case 8: return t == JS_TOK_PLUS || t == JS_TOK_MINUS;
    default: return t == JS_TOK_STAR || t == JS_TOK_SLASH || t == JS_TOK_PERCENT;
  }
}

// A level's operands and operators, however many, in one loop (the tree leans left).
js_Node* Binary(js_Parser* p, int level, int flags) {
  if (level > 9) return Unary(p, flags);
  js_Node* left = Binary(p, level + 1, flags);
  for (;;) {
    const int t = js_peekToken(p);
    if (!IsLevelOperator(level, t, flags < 0 ? 0 : flags)) break;
    js_consumeToken(p);
    js_Node* right = Binary(p, level + 1, flags);
    left = Node2(t, left, right);
  }
  return left;
}

js_Node* AssignmentTail(js_Parser* p, js_Node* left, int flags);

// A chain of if ... else if or of ?: being built: each node hangs in the else part (child 2) of the
// one before.
struct ElseChain {
  js_Node* head = nullptr;
  js_Node* last = nullptr;  // the node whose else part comes next
  bool started = false;
  void Link(js_Node* n) {
    if (!started) {
      head = n;
      started = true;
    } else if (last) {
      js_setChild(last, 2, n);
    } else {
      js_freeNode(n);  // an earlier node could not be had: the parse ends with out of memory
      n = nullptr;
    }
    last = n;
  }
};

// A conditional expression; a chain a ? b : c ? d : e (as minifiers write if ... else if) is parsed in
// one loop, each ?: node the else part of the one before.
js_Node* Conditional(js_Parser* p, int flags) {
  js_Node* cond = Binary(p, 0, flags);
  if (js_peekToken(p) != JS_TOK_QUESTION) return cond;
  ElseChain chain;
  for (;;) {
    js_consumeToken(p);
    js_Node* yes = Assignment(p, (flags & ~JS_PF_NO_IN) | JS_PF_COLON);
    js_expect(p, JS_TOK_COLON, flags);
    js_Node* n = js_newNode(JS_TOK_QUESTION, 3);
    js_setChild(n, 0, cond);
    js_setChild(n, 1, yes);
    chain.Link(n);
    js_Node* no = Binary(p, 0, flags);
    if (js_peekToken(p) == JS_TOK_QUESTION) {
      cond = no;
      continue;
    }
    js_setChild(chain.last, 2, AssignmentTail(p, no, flags));
    return chain.head;
  }
}

// An assignment expression whose conditional part is parsed: an assignment operator after it makes
// an assignment to it (right-associative), else it stands alone.
js_Node* AssignmentTail(js_Parser* p, js_Node* left, int flags) {
  const int t = js_peekToken(p);
  if (t < JS_TOK_ASSIGN || t > JS_TOK_DIV_ASSIGN) return left;
  if (!left || (left->kind != JS_NODE_IDENT && left->kind != JS_NODE_INDEX && left->kind != JS_NODE_MEMBER)) {
    js_freeNode(left);
    js_syntaxError(p, JS_TOK_IDENT, flags);
    return nullptr;
  }
  js_consumeToken(p);
  return Node2(t, left, Assignment(p, flags));
}

js_Node* Assignment(js_Parser* p, int flags) {
  if (!Enter(p)) return nullptr;
  js_Node* n = AssignmentTail(p, Conditional(p, flags), flags);
  Leave(p);
  return n;
}

js_Node* Expression(js_Parser* p, int flags) {
  if (!Enter(p)) return nullptr;
  js_Node* first = Assignment(p, flags | JS_PF_COMMA);
  if (js_peekToken(p) != JS_TOK_COMMA) {
    Leave(p);
    return first;
  }
  NodeList list;
  js_pushNode(list, first);
  while (js_peekToken(p) == JS_TOK_COMMA) {
    js_consumeToken(p);
    js_pushNode(list, Assignment(p, flags | JS_PF_COMMA));
  }
  Leave(p);
  return js_popNodesInto(p, list, JS_TOK_COMMA);
}

// var declarations up to the end of the list: one 4 node or a 157 node.
js_Node* VarList(js_Parser* p, int flags) {
  NodeList decls;
  for (;;) {
    if (js_peekToken(p) != JS_TOK_IDENT) {
      js_syntaxError(p, JS_TOK_IDENT, flags);
      break;
    }
    js_Node* name = Identifier(p);
    js_Node* init = nullptr;
    if (js_peekToken(p) == JS_TOK_ASSIGN) {
      js_consumeToken(p);
      init = Assignment(p, flags | JS_PF_COMMA);
    }
    js_pushNode(decls, Node2(JS_TOK_VAR, name, init));
    if (js_peekToken(p) != JS_TOK_COMMA) break;
    js_consumeToken(p);
  }
  if (decls.count == 1 && !decls.failed) {
    js_Node* one = decls.items[0];
    decls.count = 0;
    js_freeNodeList(decls);
    return one;
  }
  if (decls.count == 0) {
    js_freeNodeList(decls);
    return nullptr;
  }
  return js_popNodesInto(p, decls, JS_NODE_VAR_LIST);
}

// Statements until the end of input, "}", "case" or "default"; a 154 node, or NULL for none.
js_Node* StatementList(js_Parser* p, int flags) {
  NodeList list;
  for (;;) {
    const int t = js_peekToken(p);
    if (t == JS_TOK_EOF || t == JS_TOK_RBRACE || t == JS_TOK_CASE || t == JS_TOK_DEFAULT) break;
    const int errors = p->errors;
    const int before = p->position;
    js_Node* s = Statement(p, flags);
    if (s) {
      js_pushNode(list, s);
    } else if (p->errors != errors || (p->position == before && p->token != JS_TOK_NONE)) {
      break;
    }
  }
  if (list.count == 0) {
    js_freeNodeList(list);
    return nullptr;
  }
  return js_popNodesInto(p, list, JS_NODE_LIST);
}

// "(" expression ")"
js_Node* Condition(js_Parser* p, int flags) {
  js_expect(p, JS_TOK_LPAREN, flags);
  js_Node* e = Expression(p, (flags & ~JS_PF_NO_IN) | JS_PF_RPAREN);
  js_expect(p, JS_TOK_RPAREN, flags);
  return e;
}

js_Node* ForStatement(js_Parser* p, int flags) {
  js_consumeToken(p);
  if (js_expect(p, JS_TOK_LPAREN, flags)) return nullptr;
  const int initFlags = flags | JS_PF_SEMI | JS_PF_RPAREN | JS_PF_IN | JS_PF_NO_IN;
  js_Node* init = nullptr;
  int t = js_peekToken(p);
  if (t == JS_TOK_VAR) {
    js_consumeToken(p);
    init = VarList(p, initFlags);
  } else if (t != JS_TOK_SEMI) {
    init = Expression(p, initFlags);
  }
  const int inner = flags & ~JS_PF_NO_IN;
  if (js_peekToken(p) == JS_TOK_IN) {
    js_consumeToken(p);
    js_Node* object = Expression(p, inner | JS_PF_RPAREN);
    js_expect(p, JS_TOK_RPAREN, flags);
    js_Node* n = js_newNode(JS_NODE_FOR_IN, 3);
    js_setChild(n, 0, init);
    js_setChild(n, 1, object);
    js_setChild(n, 2, Statement(p, flags));
    return n;
  }
  js_Node* n = js_newNode(JS_TOK_FOR, 4);
  js_setChild(n, 0, init);
  js_expect(p, JS_TOK_SEMI, flags);
  if (js_peekToken(p) != JS_TOK_SEMI) js_setChild(n, 1, Expression(p, inner | JS_PF_SEMI | JS_PF_RPAREN));
  js_expect(p, JS_TOK_SEMI, flags);
  if (js_peekToken(p) != JS_TOK_RPAREN) js_setChild(n, 2, Expression(p, inner | JS_PF_RPAREN));
  js_expect(p, JS_TOK_RPAREN, flags);
  js_setChild(n, 3, Statement(p, flags));
  return n;
}

js_Node* SwitchStatement(js_Parser* p, int flags) {
  js_consumeToken(p);
  js_Node* n = js_newNode(JS_TOK_SWITCH, 2);
  js_setChild(n, 0, Condition(p, flags | JS_PF_RBRACE));
  if (js_expect(p, JS_TOK_LBRACE, flags)) return n;
  NodeList clauses;
  const int bodyFlags = flags | JS_PF_CASE | JS_PF_DEFAULT | JS_PF_RBRACE;
  for (;;) {
    const int t = js_peekToken(p);
    if (t == JS_TOK_RBRACE || t == JS_TOK_EOF) break;
    if (t == JS_TOK_CASE) {
      js_consumeToken(p);
      js_Node* value = Expression(p, flags | JS_PF_COLON);
      js_expect(p, JS_TOK_COLON, flags);
      js_pushNode(clauses, Node2(JS_TOK_CASE, value, StatementList(p, bodyFlags)));
    } else if (t == JS_TOK_DEFAULT) {
      js_consumeToken(p);
      js_expect(p, JS_TOK_COLON, flags);
      js_pushNode(clauses, Node1(JS_TOK_DEFAULT, StatementList(p, bodyFlags)));
    } else {
      const int before = p->position;
      js_syntaxError(p, JS_TOK_RBRACE, flags);
      js_peekToken(p);
      if (p->position == before) break;
    }
  }
  js_setChild(n, 1, clauses.count ? js_popNodesInto(p, clauses, JS_NODE_LIST, kTooManyCases) : nullptr);
  js_freeNodeList(clauses);
  js_expect(p, JS_TOK_RBRACE, flags);
  return n;
}

// "{" statements "}"
js_Node* Block(js_Parser* p, int flags) {
  if (js_expect(p, JS_TOK_LBRACE, flags)) return nullptr;
  js_Node* list = StatementList(p, flags | JS_PF_RBRACE);
  js_expect(p, JS_TOK_RBRACE, -1);
  return list;
}

js_Node* TryStatement(js_Parser* p, int flags) {
  js_consumeToken(p);
  if (js_peekToken(p) != JS_TOK_LBRACE) return nullptr;
  js_Node* n = js_newNode(JS_TOK_TRY, 4);
  js_setChild(n, 0, Block(p, flags | JS_PF_CATCH | JS_PF_FINALLY));
  int t = js_peekToken(p);
  if (t != JS_TOK_CATCH && t != JS_TOK_FINALLY) {
    js_syntaxError(p, JS_TOK_CATCH, flags);
    return n;
  }
  if (t == JS_TOK_CATCH) {
    js_consumeToken(p);
    js_expect(p, JS_TOK_LPAREN, flags);
    if (js_peekToken(p) == JS_TOK_IDENT) {
      js_setChild(n, 1, Identifier(p));
    } else {
      js_syntaxError(p, JS_TOK_IDENT, flags);
    }
    js_expect(p, JS_TOK_RPAREN, flags);
    js_setChild(n, 2, Block(p, flags | JS_PF_FINALLY));
  }
  if (js_peekToken(p) == JS_TOK_FINALLY) {
    js_consumeToken(p);
    js_setChild(n, 3, Block(p, flags));
  }
  return n;
}

// break, continue, return and throw: the label or the value, when one follows on the same line.
js_Node* JumpStatement(js_Parser* p, int kind, int flags) {
  js_consumeToken(p);
  js_Node* n = js_newNode(kind, 1);
  const int t = js_peekTokenNL(p);
  if (t == JS_TOK_SEMI || t == JS_TOK_NEWLINE) {
    js_consumeToken(p);
    return n;
  }
  // a statement that ends at a closing brace or the end of input needs no semicolon and has no operand
  if (t == JS_TOK_RBRACE || t == JS_TOK_EOF) return n;
  if (kind == JS_TOK_BREAK || kind == JS_TOK_CONTINUE) {
    if (t == JS_TOK_IDENT) js_setChild(n, 0, Identifier(p));
  } else {
    js_setChild(n, 0, Expression(p, flags | JS_PF_SEMI));
  }
  js_expect(p, JS_TOK_SEMI, flags);
  return n;
}

// if, and an if ... else if chain in one loop: each if node the else part of the one before.
js_Node* IfStatement(js_Parser* p, int flags) {
  ElseChain chain;
  for (;;) {
    js_consumeToken(p);
    js_Node* n = js_newNode(JS_TOK_IF, 3);
    js_setChild(n, 0, Condition(p, flags | JS_PF_ELSE));
    js_setChild(n, 1, Statement(p, flags | JS_PF_ELSE));
    chain.Link(n);
    if (js_peekToken(p) != JS_TOK_ELSE) return chain.head;
    js_consumeToken(p);
    if (js_peekToken(p) != JS_TOK_IF) {
      js_setChild(chain.last, 2, Statement(p, flags));
      return chain.head;
    }
  }
}

js_Node* Statement(js_Parser* p, int flags) {
  if (!Enter(p)) return nullptr;
  js_Node* n = nullptr;
  const int t = js_peekToken(p);
  switch (t) {
    case JS_TOK_LBRACE:
      js_consumeToken(p);
      n = StatementList(p, flags | JS_PF_RBRACE);
      js_expect(p, JS_TOK_RBRACE, -1);
      break;
    case JS_TOK_VAR:
      js_consumeToken(p);
      n = VarList(p, flags | JS_PF_SEMI);
      js_expect(p, JS_TOK_SEMI, flags);
      break;
    case JS_TOK_SEMI: js_consumeToken(p); break;
    case JS_TOK_IF: n = IfStatement(p, flags); break;
    case JS_TOK_DO: {
      js_consumeToken(p);
      n = js_newNode(JS_TOK_DO, 2);
      js_setChild(n, 0, Statement(p, flags | JS_PF_WHILE));
      if (js_expect(p, JS_TOK_WHILE, flags)) break;
      js_setChild(n, 1, Condition(p, flags));
      js_expect(p, JS_TOK_SEMI, -1);
      break;
    }
    case JS_TOK_WHILE:
    case JS_TOK_WITH: {
      js_consumeToken(p);
      js_Node* cond = Condition(p, flags);
      n = Node2(t, cond, Statement(p, flags));
      break;
    }
    case JS_TOK_FOR: n = ForStatement(p, flags); break;
    case JS_TOK_BREAK:
    case JS_TOK_CONTINUE:
    case JS_TOK_RETURN:
    case JS_TOK_THROW: n = JumpStatement(p, t, flags); break;
    case JS_TOK_SWITCH: n = SwitchStatement(p, flags); break;
    case JS_TOK_TRY: n = TryStatement(p, flags); break;
    default: {
      js_Node* e = Expression(p, (flags & ~JS_PF_NO_IN) | JS_PF_SEMI);
      if (!e) break;
      if (e->kind == JS_NODE_IDENT && js_peekToken(p) == JS_TOK_COLON) {
        js_consumeToken(p);
        n = Node2(JS_NODE_LABEL, e, Statement(p, flags));
      } else if (e->kind == JS_NODE_FUNCTION_EXPR && t == JS_TOK_FUNCTION) {
        // a bare function expression stands as a statement; one in parentheses is an expression whose
        // value is the statement's completion value
        n = e;
      } else {
        n = Node1(JS_NODE_EXPR_STMT, e);
        js_expect(p, JS_TOK_SEMI, -1);
      }
      break;
    }
  }
  Leave(p);
  return n;
}

// Source elements until the end of input (or "}" in a function body). At the program's level a "}"
// is reported and skipped.
js_Node* SourceElements(js_Parser* p, int flags, bool program) {
  NodeList list;
  for (;;) {
    const int t = js_peekToken(p);
    if (t == JS_TOK_EOF) break;
    if (t == JS_TOK_RBRACE) {
      if (!program) break;
      js_syntaxError(p, JS_TOK_EOF, -1);
      js_consumeToken(p);
      continue;
    }
    const int before = p->position;
    js_Node* element = t == JS_TOK_FUNCTION ? Function(p, 0, flags) : Statement(p, flags);
    if (element) {
      js_pushNode(list, element);
    } else if (p->position == before && p->token != JS_TOK_NONE) {
      js_syntaxError(p, JS_TOK_EOF, -1);
      if (js_peekToken(p) != JS_TOK_EOF) js_consumeToken(p);
    }
  }
  if (list.count == 0) {
    js_freeNodeList(list);
    return nullptr;
  }
  if (list.count == 1 && !list.failed) {
    js_Node* one = list.items[0];
    list.count = 0;
    js_freeNodeList(list);
    return one;
  }
  return js_popNodesInto(p, list, JS_NODE_LIST);
}

}  // namespace

js_Node* js_parseProgram(js_Context* cx, js_Parser* p, int single) {
  p->cx = cx;
  js_Node* tree = nullptr;
  if (!single) {
    tree = SourceElements(p, 0, true);
  } else if (js_peekToken(p) != JS_TOK_EOF) {
    tree = js_peekToken(p) == JS_TOK_FUNCTION ? Function(p, 0, 0) : Statement(p, 0);
  }
  if (MemoryFailed(p)) ReportOutOfMemory(p);
  return tree;
}

void js_syntaxError(js_Parser* p, int expected, int flags) {
  // what looks wrong may only be a part that could not be allocated
  if (MemoryFailed(p)) ReportOutOfMemory(p);
  if (p->errors < 0xFFFF) ++p->errors;
  js_Context* cx = p->cx;
  if (cx && cx->exception == JS_UNDEFINED) {
    js_Object* error = js_newErrorText(cx, MessageFor(expected), JS_ATOM_SyntaxError);
    if (error) {
      js_defineProperty(error, js_predefinedAtom(JS_ATOM_line), js_makeInt(p->line), 0);
      js_defineProperty(error, js_predefinedAtom(JS_ATOM_column), js_makeInt(p->column), 0);
      cx->exception = js_objectValue(error);
    } else if (cx->exception == JS_UNDEFINED) {
      cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
    }
  }
  if (flags < 0) return;
  const int t = js_peekToken(p);
  if (t != JS_TOK_EOF && !InFollowSet(t, flags)) js_consumeToken(p);
}

int js_expect(js_Parser* p, int token, int flags) {
  if (token == JS_TOK_SEMI) {
    const int t = js_peekTokenNL(p);
    if (t == JS_TOK_SEMI || t == JS_TOK_NEWLINE || t == JS_TOK_EOF) {
      if (t != JS_TOK_EOF) js_consumeToken(p);
      return 0;
    }
    if (p->prevToken == JS_TOK_NEWLINE || t == JS_TOK_RBRACE) return 0;
    js_syntaxError(p, token, flags);
    return 1;
  }
  if (js_peekToken(p) == token) {
    js_consumeToken(p);
    return 0;
  }
  js_syntaxError(p, token, flags);
  return 1;
}

namespace {

// The node heap. A node and its children array are one block (the array right after the node). Blocks
// of up to kNodeSmallMax bytes are cut from chunks, one free list per 8 bytes of size; larger ones
// come from the memory pool, each behind a header that links it into the heap's list of them. A tree
// is made and freed node by node, thousands of them for a large script, and the pool's address-ordered
// free list makes freeing them one by one costly; so the chunks are kept while any node lives and all
// go back to the pool when the last node is freed. The heap can also give back every block at once:
// a compile whose thread unwinds from inside an allocation leaves nodes that no tree holds.
constexpr size_t kNodeStep = 8;
constexpr size_t kNodeSmallMax = 256;
constexpr size_t kNodeChunkBytes = 32768;

struct LargeNode {
  LargeNode* prev;
  LargeNode* next;
};
static_assert(sizeof(LargeNode) % 8 == 0);

struct NodeHeap {
  void* chunks = nullptr;  // each chunk's first word links to the next
  char* cursor = nullptr;
  char* end = nullptr;
  void* freeLists[kNodeSmallMax / kNodeStep] = {};
  LargeNode* large = nullptr;  // the blocks too large for a chunk
  int64_t live = 0;            // nodes handed out and not yet freed
};
NodeHeap gNodes;

size_t NodeBytes(int kind, int count) {
  const bool children = kind != JS_NODE_IDENT && kind != JS_NODE_NUMBER && kind != JS_NODE_STRING && count > 0;
  return sizeof(js_Node) + (children ? sizeof(js_Node*) * static_cast<size_t>(count) : 0);
}

void* TakeNodeBlock(size_t bytes) {
  if (bytes > kNodeSmallMax) {
    auto* b = static_cast<LargeNode*>(js_takeBlock(sizeof(LargeNode) + bytes));
    if (!b) return nullptr;
    b->prev = nullptr;
    b->next = gNodes.large;
    if (gNodes.large) gNodes.large->prev = b;
    gNodes.large = b;
    return b + 1;
  }
  void*& list = gNodes.freeLists[(bytes - 1) / kNodeStep];
  if (list) {
    void* b = list;
    list = *static_cast<void**>(b);
    return b;
  }
  const size_t rounded = (bytes + kNodeStep - 1) & ~(kNodeStep - 1);
  if (static_cast<size_t>(gNodes.end - gNodes.cursor) < rounded) {
    auto* chunk = static_cast<char*>(js_takeBlock(kNodeChunkBytes));
    if (!chunk) return nullptr;
    *reinterpret_cast<void**>(chunk) = gNodes.chunks;
    gNodes.chunks = chunk;
    gNodes.cursor = chunk + kNodeStep;
    gNodes.end = chunk + kNodeChunkBytes;
  }
  void* b = gNodes.cursor;
  gNodes.cursor += rounded;
  return b;
}

// Every chunk and large block back to the pool; the heap is empty.
void FreeNodeHeap() {
  while (gNodes.chunks) {
    void* next = *static_cast<void**>(gNodes.chunks);
    E_free(nullptr, gNodes.chunks);
    gNodes.chunks = next;
  }
  while (LargeNode* b = gNodes.large) {
    gNodes.large = b->next;
    E_free(nullptr, b);
  }
  gNodes = NodeHeap{};
}

void GiveNodeBlock(void* block, size_t bytes) {
  if (bytes > kNodeSmallMax) {
    LargeNode* b = static_cast<LargeNode*>(block) - 1;
    if (b->prev)
      b->prev->next = b->next;
    else
      gNodes.large = b->next;
    if (b->next) b->next->prev = b->prev;
    E_free(nullptr, b);
  } else {
    void*& list = gNodes.freeLists[(bytes - 1) / kNodeStep];
    *static_cast<void**>(block) = list;
    list = block;
  }
  if (--gNodes.live <= 0) FreeNodeHeap();
}

}  // namespace

js_CompileScope::js_CompileScope(js_Context* cx, js_Reader* reader)
    : cx_(cx), reader_(reader), mark_(cx->parseRoots), top_(cx->stackTop), nodesBefore_(gNodes.live > 0) {}

js_Parser* js_CompileScope::open() {
  if (!parser_ && reader_) parser_ = js_newParser(cx_, reader_);
  return parser_;
}

js_Node* js_CompileScope::parse() {
  tree_ = js_parseProgram(cx_, parser_, 0);
  return tree_;
}

void js_CompileScope::close() {
  if (closed_) return;
  closed_ = true;
  if (nodesBefore_)
    js_freeNode(tree_);
  else
    FreeNodeHeap();
  tree_ = nullptr;
  // A context freed meanwhile took its parse roots with it: the engine stopped while this thread waited
  // in its out-of-memory path, and the thread is unwinding through the compile only now.
  if (js_contextLive(cx_)) {
    js_listFreeUntil(cx_, mark_);
    cx_->stackTop = top_;
  }
  if (parser_)
    js_freeParser(parser_);
  else
    js_freeReader(reader_);
}

uint32_t js_parseMemoryFailures() { return gMemoryFailures; }
void js_parseOutOfMemory(js_Parser* p) { ReportOutOfMemory(p); }

js_Node* js_newNode(int kind, int count) {
  if (count < 0 || count > 0xFFFF) return nullptr;
  const size_t bytes = NodeBytes(kind, count);
  auto* n = static_cast<js_Node*>(TakeNodeBlock(bytes));
  if (!n) {
    ++gMemoryFailures;
    return nullptr;
  }
  ++gNodes.live;
  std::memset(static_cast<void*>(n), 0, bytes);
  n->kind = static_cast<uint16_t>(kind);
  n->count = static_cast<uint16_t>(count);
  if (bytes > sizeof(js_Node)) n->children = reinterpret_cast<js_Node**>(n + 1);
  return n;
}

// Iterative, so that a tree of any depth is freed without deep native recursion: nodes whose children
// are still to be freed wait on a list linked through their children pointer (which is always the
// array right behind the node, so it is found again from the node's address).
void js_freeNode(js_Node* tree) {
  js_Node* pending = nullptr;
  auto take = [&pending](js_Node* n) {
    if (!n) return;
    if (js_hasChildren(n) && n->count > 0) {
      n->children = reinterpret_cast<js_Node**>(pending);
      pending = n;
    } else {
      GiveNodeBlock(n, NodeBytes(n->kind, n->count));
    }
  };
  take(tree);
  while (pending) {
    js_Node* n = pending;
    pending = reinterpret_cast<js_Node*>(n->children);
    js_Node** children = reinterpret_cast<js_Node**>(n + 1);
    for (int i = 0; i < n->count; ++i) take(children[i]);
    GiveNodeBlock(n, NodeBytes(n->kind, n->count));
  }
}

void js_setChild(js_Node* node, int index, js_Node* child) {
  if (!node || !js_hasChildren(node) || index < 0 || index >= node->count) {
    js_freeNode(child);
    return;
  }
  js_freeNode(node->children[index]);
  node->children[index] = child;
}

void js_keepParsedValue(js_Parser* p, js_Value value) {
  const uint32_t w = value.word();
  if (!p->cx || w == 0) return;
  // Until it is a parse root the value stays on the stack: its records may collect (and the collector
  // pauses while the stack is full).
  js_RootGuard guard(p->cx);
  js_CollectorPause pause;
  if (!guard.push(value)) pause.Hold();
  if (p->keptCount * 2 >= p->keptCapacity) {
    const int cap = p->keptCapacity ? p->keptCapacity * 2 : 64;
    auto* grown = static_cast<uint32_t*>(js_takeBlock(sizeof(uint32_t) * cap, true));
    if (grown) {
      for (int i = 0; i < p->keptCapacity; ++i) {
        if (!p->kept[i]) continue;
        uint32_t h = (p->kept[i] * 2654435761u) & static_cast<uint32_t>(cap - 1);
        while (grown[h]) h = (h + 1) & static_cast<uint32_t>(cap - 1);
        grown[h] = p->kept[i];
      }
      if (p->kept) E_free(nullptr, p->kept);
      p->kept = grown;
      p->keptCapacity = cap;
    }
  }
  if (p->keptCapacity > 0 && p->keptCount * 2 < p->keptCapacity) {
    const uint32_t mask = static_cast<uint32_t>(p->keptCapacity - 1);
    uint32_t h = (w * 2654435761u) & mask;
    while (p->kept[h]) {
      if (p->kept[h] == w) return;
      h = (h + 1) & mask;
    }
    p->kept[h] = w;
    ++p->keptCount;
  }
  if (!js_addParseRoot(p->cx, value)) ReportOutOfMemory(p);
}

void js_listFreeUntil(js_Context* cx, js_ParseRoot* mark) {
  while (cx->parseRoots && cx->parseRoots != mark) {
    js_ParseRoot* next = cx->parseRoots->next;
    E_free(nullptr, cx->parseRoots);
    cx->parseRoots = next;
  }
}
