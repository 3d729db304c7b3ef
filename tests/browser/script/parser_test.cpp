// The parser: tree shapes, semicolon insertion, error messages with positions, and recovery.
#include <string>

#include "ScriptFixture.h"
#include "ScriptSource.h"
#include "browser/script/jsObject.h"
#include "browser/script/jsParser.h"

namespace quj_test {
namespace {

class ParserTest : public ScriptEngineTest {
 protected:
  explicit ParserTest(size_t poolBytes = 4u << 20) : ScriptEngineTest(poolBytes) {}
  void SetUp() override {
    ScriptEngineTest::SetUp();
    js_setStackGuard(256 * 1024);
  }
  // A tree as text: (kind children...), identifiers by name, numbers by value, strings quoted, "-" for
  // an absent child.
  static std::string Dump(const js_Node* n) {
    if (!n) return "-";
    switch (n->kind) {
      case JS_NODE_IDENT: return Text(n->value);
      case JS_NODE_NUMBER: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", n->number);
        return buf;
      }
      case JS_NODE_STRING: {
        std::string out = "'";
        out += Text(n->value);
        out += '\'';
        return out;
      }
      default: break;
    }
    std::string out = "(";
    out += std::to_string(n->kind);
    for (int i = 0; i < n->count; ++i) {
      out += ' ';
      out += Dump(n->children[i]);
    }
    out += ')';
    return out;
  }
  struct Result {
    std::string tree;
    int errors;
    std::string message;
    int line = 0, column = 0;
  };
  // dump: the tree as text (off for trees too deep for the recursive dump).
  Result Parse(const std::string& text, bool dump = true) {
    ByteSource src{text};
    js_Parser* p = NewParser(cx_, src);
    js_ParseRoot* mark = cx_->parseRoots;
    cx_->exception = JS_UNDEFINED;
    js_Node* tree = js_parseProgram(cx_, p, 0);
    Result r{dump ? Dump(tree) : std::string(), p->errors, ""};
    if (js_isObject(cx_->exception)) {
      js_Object* e = js_objectOf(cx_->exception);
      r.message = Text(js_getOwnProperty(e, js_predefinedAtom(JS_ATOM_message)));
      r.line = js_intValue(js_getOwnProperty(e, js_predefinedAtom(JS_ATOM_line)));
      r.column = js_intValue(js_getOwnProperty(e, js_predefinedAtom(JS_ATOM_column)));
    }
    cx_->exception = JS_UNDEFINED;
    js_freeNode(tree);
    js_listFreeUntil(cx_, mark);
    js_freeParser(p);
    return r;
  }
};

TEST_F(ParserTest, TreeShapes) {
  struct Case {
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"a = 1\nb = 2", "(154 (167 (85 a 1)) (167 (85 b 2)))"},
      {"x\n++y", "(154 (167 x) (167 (165 y)))"},
      {"x++", "(167 (71 x))"},
      {"function f(){ return\nx }", "(150 f (152) (154 (7 -) (167 x)))"},
      {"function f(a, b){ return }", "(150 f (152 a b) (7 -))"},
      {"for (var i in o) ;", "(156 (4 i -) o -)"},
      {"for (x = a in b) ;", "(156 (85 x a) b -)"},
      {"for (var i = 0, j; i < 3; i++) f()", "(10 (157 (4 i 0) (4 j -)) (59 i 3) (71 i) (167 (153 f)))"},
      {"for (;;) {}", "(10 - - - -)"},
      {"[1,,2]", "(167 (158 1 - 2))"},
      {"[1,2,]", "(167 (158 1 2))"},
      {"[,]", "(167 (158 -))"},
      {"new a.b(1)(2)", "(167 (153 (3 (162 a b) 1) 2))"},
      {"new new X", "(167 (3 (3 X)))"},
      {"new X()", "(167 (3 X))"},
      {"L: while (1) break L;", "(155 L (12 1 (1 L)))"},
      {"a ? b : c = d", "(167 (83 a b (85 c d)))"},
      {"a - b - c * d", "(167 (68 (68 a b) (69 c d)))"},
      {"a = b += c", "(167 (85 a (86 b c)))"},
      {"!typeof -+x", "(167 (79 (25 (164 (163 x)))))"},
      {"({a: 1, 'b': 2, 3: 'c'})", "(167 (159 (160 a 1) (160 'b' 2) (160 3 'c')))"},
      {"x = /ab+/g", "(167 (85 x (106 'ab+' 'g')))"},
      {"x = a /b/ c", "(167 (85 x (97 (97 a b) c)))"},
      {"if (a) b; else c", "(18 a (167 b) (167 c))"},
      {"do x; while (y)", "(23 (167 x) y)"},
      {"switch (x) { case 1: a; default: b; case 2: }", "(11 x (154 (5 1 (154 (167 a))) (17 (154 (167 b))) (5 2 -)))"},
      {"try { a } catch (e) { b } finally { c }", "(22 (154 (167 a)) e (154 (167 b)) (154 (167 c)))"},
      {"with (o) p", "(16 o (167 p))"},
      {"throw a, b", "(19 (58 a b))"},
      {"var f = function g(x) {}", "(4 f (151 g (152 x) -))"},
      {"function(){}", "(151 - (152) -)"},
      {"(function(){})", "(167 (151 - (152) -))"},
      {"a in b; delete a.b; void 0", "(154 (167 (21 a b)) (167 (20 (162 a b))) (167 (8 0)))"},
      {"a.b[c](d, e)", "(167 (153 (161 (162 a b) c) d e))"},
      {"x = function(){}\n(1)", "(167 (85 x (153 (151 - (152) -) 1)))"},
      {"if (a) function f(){}", "(18 a (151 f (152) -) -)"},
  };
  for (const Case& c : cases) {
    Result r = Parse(c.text);
    EXPECT_EQ(r.tree, c.tree) << c.text;
    EXPECT_EQ(r.errors, 0) << c.text << ": " << r.message;
  }
}

TEST_F(ParserTest, ErrorsCarryTheMessageAndPosition) {
  struct Case {
    const char* text;
    const char* message;
    int line, column;
  };
  const Case cases[] = {
      {"a = 1 b = 2", "expect ';'", 1, 7},
      {"}\nx = 1", "expect statement", 1, 1},
      {"try { a }\nx", "expect 'catch' or 'try'", 2, 1},
      {"x = (1", "expect ')'", 1, 7},
      {"f(1 2)", "expect ')'", 1, 5},
      {"1 = 2", "expect identifier", 1, 3},
      {"var 1", "expect identifier", 1, 5},
      {"x = {a 1}", "expect ':'", 1, 8},
      {"x = {+: 1}", "expect constant", 1, 6},
      {"x = a[1", "expect ']'", 1, 8},
      {"do x; foo(1)", "expect 'while'", 1, 7},
      {"x = )", "expect expression", 1, 5},
      {"if x", "expect '('", 1, 4},
      {"function (a) {", "expect '}'", 1, 15},
      {"function f", "expect '('", 1, 11},
  };
  for (const Case& c : cases) {
    Result r = Parse(c.text);
    EXPECT_GE(r.errors, 1) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
  }
}

TEST_F(ParserTest, RecoveryGoesOnToLaterStatements) {
  // a leading "}" is reported and the rest still parsed
  Result r = Parse("}\nx = 1; y = 2");
  EXPECT_EQ(r.tree, "(154 (167 (85 x 1)) (167 (85 y 2)))");
  // a bad statement does not hide a later function declaration
  r = Parse("x = ) ;\nfunction g() { return 1 }");
  EXPECT_NE(r.tree.find("(150 g"), std::string::npos) << r.tree;
  EXPECT_EQ(r.message, "expect expression");
  // one error is raised even when several are counted
  r = Parse("x = ); y = ]; z = 3");
  EXPECT_GE(r.errors, 2);
  EXPECT_EQ(r.message, "expect expression");
  EXPECT_EQ(r.column, 5);
}

std::string Repeat(const std::string& part, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += part;
  return out;
}

// Parses long programs: a pool that holds the tree of a 100,000-term chain.
class LongParserTest : public ParserTest {
 protected:
  LongParserTest() : ParserTest(48u << 20) {}
};

TEST_F(ParserTest, DeepNestingIsTooComplex) {
  for (const std::string& text :
       {std::string(20000, '(') + "1" + std::string(20000, ')'), "x = " + std::string(20000, '!') + "y",
        std::string(20000, '[') + std::string(20000, ']'), std::string(20000, '{') + std::string(20000, '}'),
        // functions nest through their bodies, declarations and expressions alike
        Repeat("function f(){", 100000) + std::string(100000, '}'),
        Repeat("(function(){", 100000) + Repeat("})", 100000),
        Repeat("function f(){return function(){", 50000) + Repeat("}}", 50000)}) {
    Result r = Parse(text, false);
    EXPECT_GE(r.errors, 1);
    EXPECT_EQ(r.message, "too complex");
  }
}

// Every construct that holds another, nested 30,000 deep, ends in "too complex": one error, no crash
// (the sanitizer builds run this too).
TEST_F(ParserTest, EveryNestingConstructIsTooComplexWhenDeep) {
  const struct {
    const char *head, *open, *middle, *close;  // head once, then open depth times, middle, close depth times
  } constructs[] = {
      {"", "{", "x", "}"},
      {"", "if (x) ", "x", ""},
      {"", "if (x) x; else { ", "x", "}"},
      {"", "while (x) ", "x", ""},
      {"", "for (;;) ", "x", ""},
      {"", "for (x in o) ", "x", ""},
      {"", "with (o) ", "x", ""},
      {"", "do ", "x", " while (x);"},
      {"", "try { ", "x", " } finally {}"},
      {"", "try {} catch (e) { ", "x", " }"},
      {"", "switch (x) { case 1: ", "x", " }"},
      {"", "l: ", "x", ""},
      {"", "function f() { ", "x", " }"},
      {"", "function f() { return ", "x", "}"},
      {"x = ", "(", "1", ")"},
      {"x = ", "[", "1", "]"},
      {"x = ", "{a: ", "1", "}"},
      {"x = ", "!", "1", ""},
      {"x = ", "-", "1", ""},
      {"x = ", "typeof ", "1", ""},
      {"x = ", "void ", "1", ""},
      {"x = ", "delete ", "1", ""},
      {"x = ", "~", "1", ""},
      {"", "x = ", "1", ""},
      {"", "x ? ", "1", " : 0"},
      {"", "f(", "1", ")"},
      {"", "x[", "1", "]"},
      {"x = ", "(1, ", "1", ")"},
      {"x = ", "new f(", "1", ")"},
      {"x = ", "function () { ", "x", " }"},
      {"x = ", "1 + (", "1", ")"},
      {"x = ", "x && (", "1", ")"},
      {"x = ", "a.b(", "1", ")"},
  };
  const int depth = 30000;
  for (const auto& c : constructs) {
    std::string text = c.head;
    for (int i = 0; i < depth; ++i) text += c.open;
    text += c.middle;
    for (int i = 0; i < depth; ++i) text += c.close;
    const Result r = Parse(text, false);
    EXPECT_GE(r.errors, 1) << c.open;
    EXPECT_EQ(r.message, "too complex") << c.open;
  }
}

// Flat chains are no nesting: left-associative operators, member, call and index chains, and
// if ... else if chains parse at any length (here 100,000 terms), with no error.
TEST_F(LongParserTest, LongFlatChainsParse) {
  const char* const chains[][3] = {
      {"x = 'a'", " + 'a'", ""},
      {"x = 1", " + 1", ""},
      {"x = 1", " - 1", ""},
      {"x = 1", " * 1", ""},
      {"x = 1", " << 1", ""},
      {"x = 1", " < 1", ""},
      {"x = 1", " == 1", ""},
      {"x = 1", " & 1", ""},
      {"x = 1", " ^ 1", ""},
      {"x = 1", " | 1", ""},
      {"x = x", " && x", ""},
      {"x = x", " || x", ""},
      {"x = x", " in x", ""},
      {"x = a", ".b", ""},
      {"x = f", "()", ""},
      {"x = a", "[0]", ""},
      {"x = a", ".b(1)", ""},
      {"x = new f", "()", ""},
      {"if (x) y;", " else if (x) y;", " else y;"},
      {"x = v ? 0", " : v ? 0", " : 1"},
  };
  for (const auto& c : chains) {
    std::string text = c[0];
    for (int i = 1; i < 100000; ++i) text += c[1];
    text += c[2];
    const Result r = Parse(text, false);
    EXPECT_EQ(r.errors, 0) << c[0] << c[1] << ": " << r.message;
  }
}

// A node holds at most 65,535 children: a longer list of elements, arguments, parameters, properties or
// cases says which limit it met, never a list silently dropped. Statements, declarations of one var
// statement and the expressions of a comma sequence have no such limit.
TEST_F(LongParserTest, ListsBeyondANodesChildrenSayWhichLimit) {
  auto repeat = [](const std::string& part, int n, const std::string& separator) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? separator : "") + part;
    return out;
  };
  const struct {
    std::string head, part, separator, tail, message;
    int fits;  // the longest list that fits
  } lists[] = {
      {"x = [", "1", ",", "]", "too many elements in one array literal", 65535},
      {"f(", "1", ",", ")", "too many arguments in one call", 65534},  // the callee is a child too
      {"new f(", "1", ",", ")", "too many arguments in one call", 65534},
      {"function g(", "a", ",", ") {}", "too many parameters in one function", 65535},
      {"x = {", "a: 1", ",", "}", "too many properties in one object literal", 65535},
      {"switch (x) {", "case 1:", " ", "}", "too many cases in one switch", 65535},
      {"", "x", ";", "", "", 65535},
      {"{", "x", ";", "}", "", 65535},
      {"var ", "a", ",", "", "", 65535},
      {"x = (", "1", ",", ")", "", 65535},
  };
  for (const auto& l : lists) {
    Result fits = Parse(l.head + repeat(l.part, l.fits, l.separator) + l.tail, false);
    EXPECT_EQ(fits.errors, 0) << l.head << fits.message;
    Result over = Parse(l.head + repeat(l.part, 70000, l.separator) + l.tail, false);
    EXPECT_EQ(over.errors != 0, !l.message.empty()) << l.head;
    EXPECT_EQ(over.message, l.message) << l.head;
  }
}

// Lines and columns count past 65,535 (a minified script is one long line).
TEST_F(ParserTest, PositionsPastSixteenBits) {
  Result r = Parse("x = 1;" + std::string(70000, ' ') + "y = (;", false);
  EXPECT_EQ(r.message, "expect expression");
  EXPECT_EQ(r.line, 1);
  EXPECT_EQ(r.column, 70012);
  r = Parse(std::string(70000, '\n') + "  y = );", false);
  EXPECT_EQ(r.line, 70001);
  EXPECT_EQ(r.column, 7);
}

// A large tree takes many node chunks; freeing it (whole, or what a failed parse made) gives all of
// them back to the memory pool.
TEST_F(ParserTest, FreedTreesGiveTheirMemoryBack) {
  const std::string line = "a.b[c] = function(x, y){ return [x, {k: y}] }(1, z);\n";
  std::string big;
  for (int i = 0; i < 4000; ++i) big += line;
  for (const std::string& text : {big, big + "x = (1;"}) {
    Parse(line + "x = (1;");  // makes the atoms, which stay
    const int used = pool()->usedBytes;
    const Result r = Parse(text);
    EXPECT_EQ(pool()->usedBytes, used);
    EXPECT_EQ(r.errors != 0, text != big);
  }
}

TEST_F(ParserTest, NodeListsAndChildren) {
  js_Node* n = js_newNode(JS_NODE_LIST, 2);
  ASSERT_NE(n, nullptr);
  js_setChild(n, 0, js_newNode(JS_TOK_THIS, 0));
  js_setChild(n, 5, js_newNode(JS_TOK_NULL, 0));  // out of range: freed
  js_setChild(nullptr, 0, js_newNode(JS_TOK_TRUE, 0));
  EXPECT_EQ(n->children[0]->kind, JS_TOK_THIS);
  EXPECT_EQ(n->children[1], nullptr);
  js_freeNode(n);
}

}  // namespace
}  // namespace quj_test
