// Conversions between value types, equality, "typeof" and the operators, over the edge values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "browser/script/ScriptFixture.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsNative.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsObject.h"

namespace {

using quj_test::ScriptEngineTest;

// EXPECT_EQ on a js_Value compares the value itself and not its meaning in a script: two strings
// with the same text count as different. Results are therefore checked against exact values such
// as this integer zero or JS_NEGZERO.
const js_Value kZero = js_makeInt(0);

// A class of the "date" pool, so that objects of it convert to strings without a hint.
const js_Class kDateClass = {"date",  JS_CLASS_DATE, js_objectMark, js_objectFinalize,
                             nullptr, nullptr,       nullptr,       nullptr};

// Natives the test objects carry.
js_Value ReturnThree(js_Context*, const js_CallRecord*) { return js_makeInt(3); }
// Hands back the receiver, which is an object, so a conversion that calls this has to reject the
// result and go on to its next method.
js_Value ReturnThis(js_Context*, const js_CallRecord* call) { return call->thisv; }
js_Value ReturnText(js_Context* cx, const js_CallRecord*) { return js_newStringFromCString(cx, "text", 0); }
// Leaves a plain integer pending instead of an error object, so a test can tell this exception
// from a TypeError raised by the conversion itself.
js_Value Throw(js_Context* cx, const js_CallRecord*) {
  cx->exception = js_makeInt(99);
  return JS_UNDEFINED;
}
// A fresh string each call, with a collection first: what the caller holds must be rooted.
js_Value CollectThenString(js_Context* cx, const js_CallRecord*) {
  js_gc();
  return js_newStringFromCString(cx, "ab", 0);
}

// Works on the context made by the base fixture. Objects from Obj() are pushed and stay pushed
// until the engine shuts down, so a test that compares stack positions must read stackTop after
// making its objects. An expected exception has to be cleared before the next check, either by
// TakeTypeError or by hand.
class ConversionTest : public ScriptEngineTest {
 protected:
  // The base SetUp calls this after it resets the class pools and before it starts the engine.
  // Without it Obj(JS_CLASS_DATE) would have no pool of this class to allocate from.
  void RegisterExtraClasses() override { js_registerClassPool(&kDateClass, sizeof(js_Object), 16, 16); }

  js_Value Num(double d) { return js_newNumber(cx_, d); }
  static double D(js_Value v) { return js_valueToDouble(v); }

  // A plain object, kept on the context stack for the test's duration.
  js_Object* Obj(int classId = JS_CLASS_OBJECT) {
    auto* o = static_cast<js_Object*>(js_allocCell(cx_, classId));
    // The null prototype means nothing is inherited: the object has just the valueOf and toString
    // that a test adds with Method, and with neither it cannot be converted to a primitive.
    js_initObject(o, JS_ATOM_Object, nullptr);
    js_push(cx_, js_objectValue(o));
    return o;
  }
  // Defines the native under a predefined name as an own property. The ASSERT leaves this helper
  // only, so after a failure here the calling test still runs on.
  void Method(js_Object* o, int nameIndex, js_Native native) {
    js_NativeFunction* f = js_newNativeFunction(cx_, js_predefinedAtom(nameIndex), native, 0, 0);
    ASSERT_NE(f, nullptr);
    js_defineProperty(o, js_predefinedAtom(nameIndex), js_objectValue(&f->header), JS_PROP_DONTENUM);
  }
  // The pending exception's message text ("" when it has none); clears it.
  std::string TakeTypeError() {
    js_Value e = cx_->exception;
    // Cleared before the checks below, so that an unexpected kind of exception does not stay
    // pending and disturb the next expectation.
    cx_->exception = JS_UNDEFINED;
    // This looks at the object's kind alone; which prototype the error has is checked separately
    // in ThrowTypeErrorCarriesAStringMessageOnly.
    if (!js_isObject(e) || js_objectOf(e)->kind != JS_ATOM_Error) return "<no error>";
    // Looks at own properties only. An absent message gives "", while one that is present but no
    // string would come back from Text as "<not a string>", so the two cases stay distinct.
    js_Value m = js_getOwnProperty(js_objectOf(e), js_predefinedAtom(JS_ATOM_message));
    return m == JS_NOVALUE ? "" : Text(m);
  }
};

TEST_F(ConversionTest, ToBooleanOverEveryKindOfValue) {
  struct Row {
    js_Value v;
    js_Value expected;
  };
  // Strings go by their length and not by their numeric value: "0" and " " are true although both
  // convert to the number 0, and only "" is false. JS_NOVALUE counts as false like undefined.
  const Row rows[] = {
      {JS_UNDEFINED, JS_FALSE}, {JS_NULL, JS_FALSE}, {JS_FALSE, JS_FALSE},      {JS_TRUE, JS_TRUE},
      {JS_NEGZERO, JS_FALSE},   {JS_NAN, JS_FALSE},  {JS_NOVALUE, JS_FALSE},    {JS_POSINF, JS_TRUE},
      {JS_NEGINF, JS_TRUE},     {kZero, JS_FALSE},   {js_makeInt(-1), JS_TRUE}, {Num(0.5), JS_TRUE},
      {Str(""), JS_FALSE},      {Str("0"), JS_TRUE}, {Str(" "), JS_TRUE},       {js_objectValue(Obj()), JS_TRUE},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(js_toBoolean(r.v), r.expected) << r.v.word();
    EXPECT_EQ(js_logicalNot(r.v), r.expected == JS_TRUE ? JS_FALSE : JS_TRUE) << r.v.word();
  }
}

TEST_F(ConversionTest, ToNumberOverEdgeValues) {
  const double nan = std::nan("");
  struct Row {
    js_Value v;
    double expected;
  };
  // The whole text must be a number apart from white space around it: "12px" is NaN and not 12,
  // while blank text is 0. A sign may stand before a hexadecimal prefix, so "-0xff" is -255. The
  // last two rows lie one step outside the signed 32-bit range and must keep their exact value.
  const Row rows[] = {
      {JS_UNDEFINED, nan},
      {JS_NULL, 0},
      {JS_FALSE, 0},
      {JS_TRUE, 1},
      {JS_NEGZERO, -0.0},
      {JS_POSINF, HUGE_VAL},
      {JS_NAN, nan},
      {Str(" \t12\n "), 12},
      {Str("0x10"), 16},
      {Str("-0xff"), -255},
      {Str("1.5e3"), 1500},
      {Str("12px"), nan},
      {Str(""), 0},
      {Str("  "), 0},
      {Str("-Infinity"), -HUGE_VAL},
      {Str("2147483648"), 2147483648.0},
      {Str("-2147483649"), -2147483649.0},
  };
  for (const Row& r : rows) {
    js_Value n = js_toNumber(cx_, r.v);
    ASSERT_TRUE(js_isNumber(n)) << r.v.word();
    // A NaN never equals itself as a double, so the result is compared with the single value
    // JS_NAN instead.
    if (std::isnan(r.expected)) {
      EXPECT_EQ(n, JS_NAN) << r.v.word();
    } else {
      EXPECT_EQ(D(n), r.expected) << r.v.word();
      // -0.0 == 0.0 holds for doubles, so the check above would accept a lost sign; the JS_NEGZERO
      // row depends on this one.
      EXPECT_EQ(std::signbit(D(n)), std::signbit(r.expected)) << r.v.word();
    }
  }
  // 2.5 needs a cell of its own, so equality here shows that the very same cell comes back and no
  // copy is made.
  js_Value same = Num(2.5);
  EXPECT_EQ(js_toNumber(cx_, same), same);  // numbers are returned as they are
}

TEST_F(ConversionTest, ToIntegerAndThe32BitIntegers) {
  const double two31 = 2147483648.0, two32 = 4294967296.0;
  struct Row {
    js_Value v;
    int32_t int32;
    uint32_t uint32;
  };
  // Both conversions drop the fraction towards zero and then wrap modulo 2^32; the signed one also
  // takes 2^32 off results from 2^31 up. So -2^31 - 1 becomes 2^31 - 1 in both, and -2^32 - 5.75
  // becomes -5, or 0xfffffffb unsigned. NaN and the infinities give 0. JS_INT_MIN is -2^29, hence
  // 0xe0000000.
  const Row rows[] = {
      {JS_NAN, 0, 0},
      {JS_NEGZERO, 0, 0},
      {JS_POSINF, 0, 0},
      {JS_NEGINF, 0, 0},
      {js_makeInt(-1), -1, 0xffffffffu},
      {js_makeInt(JS_INT_MIN), JS_INT_MIN, 0xe0000000u},
      {Num(two31), INT32_MIN, 0x80000000u},
      {Num(two31 - 1), INT32_MAX, 0x7fffffffu},
      {Num(-two31 - 1), INT32_MAX, 0x7fffffffu},
      {Num(two32), 0, 0},
      {Num(two32 + 5.75), 5, 5},
      {Num(-two32 - 5.75), -5, 0xfffffffbu},
      {Num(-1.5), -1, 0xffffffffu},
      {Num(1e20), 1661992960, 1661992960u},
      {Str(" 4294967297 "), 1, 1},
      {Str("-0x10"), -16, 0xfffffff0u},
      {JS_TRUE, 1, 1},
      {JS_UNDEFINED, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(js_toInt32(cx_, r.v), r.int32) << D(js_toNumber(cx_, r.v));
    EXPECT_EQ(js_toUint32(cx_, r.v), r.uint32) << D(js_toNumber(cx_, r.v));
  }
  EXPECT_EQ(js_toInteger(cx_, JS_NAN), kZero);
  EXPECT_EQ(js_toInteger(cx_, JS_NEGINF), JS_NEGINF);
  // A negative zero passes through unchanged, but a fraction cut down to nothing, such as -0.5
  // below, gives the plain integer 0.
  EXPECT_EQ(js_toInteger(cx_, JS_NEGZERO), JS_NEGZERO);
  EXPECT_EQ(js_toInteger(cx_, Num(-7.9)), js_makeInt(-7));
  EXPECT_EQ(js_toInteger(cx_, Num(-0.5)), kZero);
  js_Value big = js_toInteger(cx_, Num(1e10 + 0.5));
  // 1e10 is beyond the range of the integer values, so the truncated result has to live in a
  // number cell.
  ASSERT_TRUE(js_isBoxedNumber(big));
  EXPECT_EQ(js_numberToDouble(big), 1e10);
}

TEST_F(ConversionTest, ToStringAndToPropertyKey) {
  struct Row {
    js_Value v;
    const char* text;
    int atom;  // the predefined key, or -1
  };
  // A row with atom -1 has its text checked and its key left alone in the loop; such keys are
  // covered below. 1e21 is where the text changes to exponent form, and 0.1 + 0.2 needs all 17
  // digits to read back as the same double.
  const Row rows[] = {
      {JS_UNDEFINED, "undefined", JS_ATOM_undefined},
      {JS_NULL, "null", JS_ATOM_null},
      {JS_FALSE, "false", JS_ATOM_false},
      {JS_TRUE, "true", JS_ATOM_true},
      {JS_NEGZERO, "0", -1},
      {JS_POSINF, "Infinity", JS_ATOM_Infinity},
      {JS_NEGINF, "-Infinity", JS_ATOM_MinusInfinity},
      {JS_NAN, "NaN", JS_ATOM_NaN},
      {js_makeInt(-12), "-12", -1},
      {Num(1.5), "1.5", -1},
      {Num(1e21), "1e+21", -1},
      {Num(0.1 + 0.2), "0.30000000000000004", -1},
      {Num(536870912), "536870912", -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Text(js_toString(cx_, r.v)), r.text);
    js_Value key = js_toPropertyKey(cx_, r.v);
    if (r.atom >= 0) {
      EXPECT_EQ(key, js_predefinedAtom(r.atom)) << r.text;
    }
  }
  // integers are their own keys, -0 is 0, and texts go through the atoms' integer rule
  EXPECT_EQ(js_toPropertyKey(cx_, js_makeInt(-12)), js_makeInt(-12));
  EXPECT_EQ(js_toPropertyKey(cx_, JS_NEGZERO), kZero);
  EXPECT_EQ(js_toPropertyKey(cx_, Str("12")), js_makeInt(12));
  // The key is interned: a separately made string "1.5" must lead to the same value, so that keys
  // can be matched by comparing values instead of texts.
  const js_Value key = js_toPropertyKey(cx_, Num(1.5));
  EXPECT_TRUE(js_isString(key));
  EXPECT_EQ(js_toPropertyKey(cx_, Str("1.5")), key);
  // 2^29 no longer fits an integer key: the text "536870912" is an interned string
  EXPECT_EQ(js_toPropertyKey(cx_, Num(536870912)), js_atomize(Str("536870912")));

  // A string converts to itself, with no new cell.
  const js_Value s = Str("same");
  EXPECT_EQ(js_toString(cx_, s), s);
  // Read just before the call, since the check below measures how far this one call moves the
  // stack.
  js_Value* top = cx_->stackTop;
  js_String* cell = js_toStringCell(cx_, js_makeInt(7));
  ASSERT_NE(cell, nullptr);
  // The context stack grows downwards, so one push leaves stackTop one slot lower and pointing at
  // the pushed string.
  EXPECT_EQ(cx_->stackTop, top - 1);  // the string stays pushed for the caller
  EXPECT_EQ(Text(*cx_->stackTop), "7");
  // The caller owns the slot that js_toStringCell pushed and must pop it to keep the stack
  // balanced.
  js_pop(cx_);
}

TEST_F(ConversionTest, ToObjectWrapsPrimitivesAndRefusesUndefinedAndNull) {
  js_Object* stringProto = Obj();
  // Has to be set before the wrapping, because the new wrapper takes its prototype from this
  // registration.
  js_setStandardPrototype(JS_ATOM_String, stringProto);
  const js_Value str = Str("ab");
  js_Value w = js_toObject(cx_, str);
  ASSERT_TRUE(js_isObject(w));
  js_Object* o = js_objectOf(w);
  EXPECT_EQ(o->kind, JS_ATOM_String);
  EXPECT_EQ(o->value, str);
  EXPECT_EQ(js_protoOf(o), stringProto);
  js_Property* length = js_findOwnEntry(o, js_predefinedAtom(JS_ATOM_length));
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->value, js_makeInt(2));
  // The flags are compared as a whole, so a missing flag fails as well as an extra one.
  EXPECT_EQ(length->flags, JS_PROP_READONLY | JS_PROP_DONTENUM | JS_PROP_PERMANENT);

  struct Row {
    js_Value v;
    int kind;
  };
  // The wrapper must hold the primitive exactly as given: JS_NEGZERO may not turn into 0, and 0.5
  // stays the same cell.
  for (const Row& r : {Row{JS_TRUE, JS_ATOM_Boolean}, Row{JS_NEGZERO, JS_ATOM_Number}, Row{Num(0.5), JS_ATOM_Number},
                       Row{JS_NAN, JS_ATOM_Number}}) {
    js_Value wrapped = js_toObject(cx_, r.v);
    ASSERT_TRUE(js_isObject(wrapped));
    EXPECT_EQ(js_objectOf(wrapped)->kind, r.kind);
    EXPECT_EQ(js_objectOf(wrapped)->value, r.v);
  }
  EXPECT_EQ(js_toObject(cx_, w), w);  // objects are returned as they are

  for (js_Value bad : {JS_UNDEFINED, JS_NULL}) {
    EXPECT_EQ(js_toObject(cx_, bad), JS_UNDEFINED);
    // "" means that an error object was pending but carried no message text; with nothing pending
    // the result would be "<no error>".
    EXPECT_EQ(TakeTypeError(), "");
  }
}

TEST_F(ConversionTest, TypeCodesAndTypeof) {
  js_Object* plain = Obj();
  js_NativeFunction* f = js_newNativeFunction(cx_, js_predefinedAtom(JS_ATOM_valueOf), ReturnThree, 0, 0);
  // Nothing else refers to the function, so the stack holds it while the rows are built and
  // checked.
  js_push(cx_, js_objectValue(&f->header));
  struct Row {
    js_Value v;
    int type, typeOf;
  };
  // The two codes part in two rows only: null has a type of its own but reads as "object" in
  // typeof, and a function is an object by type but "function" in typeof.
  const Row rows[] = {
      {JS_UNDEFINED, JS_ATOM_undefined, JS_ATOM_undefined},
      {JS_NULL, JS_ATOM_null, JS_ATOM_object},
      {JS_TRUE, JS_ATOM_boolean, JS_ATOM_boolean},
      {JS_NEGZERO, JS_ATOM_number, JS_ATOM_number},
      {JS_NAN, JS_ATOM_number, JS_ATOM_number},
      {Num(0.5), JS_ATOM_number, JS_ATOM_number},
      {js_makeInt(3), JS_ATOM_number, JS_ATOM_number},
      {Str("x"), JS_ATOM_string, JS_ATOM_string},
      {js_objectValue(plain), JS_ATOM_object, JS_ATOM_object},
      {js_objectValue(&f->header), JS_ATOM_object, JS_ATOM_function},
      {JS_NOVALUE, JS_ATOM_object, JS_ATOM_object},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(js_typeAtomIndex(r.v), r.type) << r.v.word();
    EXPECT_EQ(js_typeofAtomIndex(r.v), r.typeOf) << r.v.word();
  }
  EXPECT_EQ(Text(js_predefinedAtom(js_typeofAtomIndex(JS_NULL))), "object");
}

TEST_F(ConversionTest, LooseAndStrictEquality) {
  js_Object* three = Obj();
  Method(three, JS_ATOM_valueOf, ReturnThree);
  const js_Value obj = js_objectValue(three);
  const js_Value a1 = Str("a"), a2 = Str("a");
  // Makes sure that the row for equal strings compares two separate cells; with one shared cell it
  // would pass without looking at the text.
  ASSERT_NE(a1, a2);
  const js_Value half = Num(0.5), otherHalf = Num(0.5);
  struct Row {
    const char* what;
    js_Value a, b;
    int loose, strict;
  };
  // null and undefined equal each other and are not turned into numbers, so null == 0 fails
  // although null converts to 0. Otherwise mixed types meet as numbers: 'true' becomes NaN and so
  // differs from true, which is 1, and the object becomes 3 through its valueOf, which matches 3
  // and '3' but not true.
  const Row rows[] = {
      {"null == undefined", JS_NULL, JS_UNDEFINED, 1, 0},
      {"undefined == null", JS_UNDEFINED, JS_NULL, 1, 0},
      {"null == 0", JS_NULL, kZero, 0, 0},
      {"undefined == 0", JS_UNDEFINED, kZero, 0, 0},
      {"null == false", JS_NULL, JS_FALSE, 0, 0},
      {"NaN == NaN", JS_NAN, JS_NAN, 0, 0},
      {"0 == -0", kZero, JS_NEGZERO, 1, 1},
      {"0.5 == 0.5 (two cells)", half, otherHalf, 1, 1},
      {"'a' == 'a' (two cells)", a1, a2, 1, 1},
      {"'1' == 1", Str("1"), js_makeInt(1), 1, 0},
      {"1 == ' 1 '", js_makeInt(1), Str(" 1 "), 1, 0},
      {"true == 1", JS_TRUE, js_makeInt(1), 1, 0},
      {"'true' == true", Str("true"), JS_TRUE, 0, 0},
      {"'' == 0", Str(""), kZero, 1, 0},
      {"'0x10' == 16", Str("0x10"), js_makeInt(16), 1, 0},
      {"false == '0'", JS_FALSE, Str("0"), 1, 0},
      {"obj == 3", obj, js_makeInt(3), 1, 0},
      {"'3' == obj", Str("3"), obj, 1, 0},
      {"obj == true (true is 1)", obj, JS_TRUE, 0, 0},
      {"obj == obj", obj, obj, 1, 1},
      {"obj == null", obj, JS_NULL, 0, 0},
      {"Infinity == '-Infinity'", JS_POSINF, Str("-Infinity"), 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(js_looseEquals(cx_, r.a, r.b), r.loose) << r.what;
    EXPECT_EQ(js_strictEquals(r.a, r.b), r.strict) << r.what;
    // None of these comparisons may leave an exception behind, including those that call the
    // object's valueOf.
    EXPECT_EQ(cx_->exception, JS_UNDEFINED) << r.what;
  }
  // The same word on both sides still compares unequal here, so strict equality cannot take
  // identical words as a shortcut to true.
  EXPECT_EQ(js_strictEquals(js_Value::fromWord(28), js_Value::fromWord(28)), 0);

  // neither a usable valueOf nor toString: == against a number raises a TypeError
  js_Object* bare = Obj();
  EXPECT_EQ(js_looseEquals(cx_, js_objectValue(bare), js_makeInt(1)), 0);
  EXPECT_EQ(TakeTypeError(), "");
  // an exception of valueOf itself stays pending
  js_Object* thrower = Obj();
  Method(thrower, JS_ATOM_valueOf, Throw);
  EXPECT_EQ(js_looseEquals(cx_, js_makeInt(1), js_objectValue(thrower)), 0);
  // The 99 thrown by valueOf must survive; the conversion may neither replace it with its own
  // TypeError nor go on as if undefined had been returned.
  EXPECT_EQ(cx_->exception, js_makeInt(99));
  cx_->exception = JS_UNDEFINED;
}

TEST_F(ConversionTest, ToPrimitiveTriesTheMethodsInTheHintsOrder) {
  js_Object* both = Obj();
  Method(both, JS_ATOM_valueOf, ReturnThree);
  Method(both, JS_ATOM_toString, ReturnText);
  const js_Value v = js_objectValue(both);
  // Each method gives a different result, so the result shows which one was asked first: 3 for
  // valueOf, "text" for toString. An ordinary object without a hint behaves as with the number
  // hint.
  EXPECT_EQ(js_toPrimitive(cx_, v, JS_HINT_NUMBER), js_makeInt(3));
  EXPECT_EQ(Text(js_toPrimitive(cx_, v, JS_HINT_STRING)), "text");
  EXPECT_EQ(js_toPrimitive(cx_, v, JS_HINT_NONE), js_makeInt(3));
  EXPECT_EQ(Text(js_toString(cx_, v)), "text");
  EXPECT_EQ(js_toNumber(cx_, v), js_makeInt(3));

  // a date converts without a hint as a string: toString first
  js_Object* date = Obj(JS_CLASS_DATE);
  Method(date, JS_ATOM_valueOf, ReturnThree);
  Method(date, JS_ATOM_toString, ReturnText);
  EXPECT_EQ(Text(js_toPrimitive(cx_, js_objectValue(date), JS_HINT_NONE)), "text");
  // Addition converts its operands without a hint, so the date yields "text" and the 1 is joined
  // to it. With valueOf asked first, the sum would be 4.
  EXPECT_EQ(Text(js_add(cx_, js_objectValue(date), js_makeInt(1))), "text1");

  // a method returning an object does not count: the other one answers
  js_Object* selfish = Obj();
  Method(selfish, JS_ATOM_valueOf, ReturnThis);
  Method(selfish, JS_ATOM_toString, ReturnText);
  EXPECT_EQ(Text(js_toPrimitive(cx_, js_objectValue(selfish), JS_HINT_NUMBER)), "text");
  // a property that is no function does not count either; with nothing left, a TypeError
  js_Object* notCallable = Obj();
  // The number 5 is already a primitive, but the property itself is not a result: only what a call
  // returns counts.
  js_defineProperty(notCallable, js_predefinedAtom(JS_ATOM_valueOf), js_makeInt(5), 0);
  EXPECT_EQ(js_toPrimitive(cx_, js_objectValue(notCallable), JS_HINT_NUMBER), JS_UNDEFINED);
  EXPECT_EQ(TakeTypeError(), "");
  // methods are found along the prototype chain
  js_Object* child = Obj();
  // The child has no methods of its own, so the 3 can only come from the object linked here.
  child->proto = js_objectValue(both);
  EXPECT_EQ(js_toPrimitive(cx_, js_objectValue(child), JS_HINT_NUMBER), js_makeInt(3));
}

TEST_F(ConversionTest, RelationalOperators) {
  using Op = js_Value (*)(js_Context*, js_Value, js_Value);
  struct Row {
    const char* what;
    Op op;
    js_Value a, b, expected;
  };
  // Two strings compare by character code, so '10' comes before '9' and 'B' (66) before 'a' (97),
  // and a prefix comes before the longer text. With one number both sides become numbers, and 10 <
  // 9 is false. NaN makes each operator false, so NaN >= NaN cannot be worked out as the opposite
  // of NaN < NaN. The zeros are equal whatever their sign.
  const Row rows[] = {
      {"'10' < '9'", js_lessThan, Str("10"), Str("9"), JS_TRUE},
      {"'10' < 9", js_lessThan, Str("10"), js_makeInt(9), JS_FALSE},
      {"'B' < 'a'", js_lessThan, Str("B"), Str("a"), JS_TRUE},
      {"'ab' < 'abc'", js_lessThan, Str("ab"), Str("abc"), JS_TRUE},
      {"'ab' >= 'ab'", js_greaterEqual, Str("ab"), Str("ab"), JS_TRUE},
      {"NaN < 1", js_lessThan, JS_NAN, js_makeInt(1), JS_FALSE},
      {"NaN >= NaN", js_greaterEqual, JS_NAN, JS_NAN, JS_FALSE},
      {"undefined <= 0", js_lessEqual, JS_UNDEFINED, kZero, JS_FALSE},
      {"null <= 0", js_lessEqual, JS_NULL, kZero, JS_TRUE},
      {"-0 < 0", js_lessThan, JS_NEGZERO, kZero, JS_FALSE},
      {"-0 <= 0", js_lessEqual, JS_NEGZERO, kZero, JS_TRUE},
      {"0 >= -0", js_greaterEqual, kZero, JS_NEGZERO, JS_TRUE},
      {"-Inf < -1e308", js_lessThan, JS_NEGINF, Num(-1e308), JS_TRUE},
      {"Inf > 1e308", js_greaterThan, JS_POSINF, Num(1e308), JS_TRUE},
      {"Inf > Inf", js_greaterThan, JS_POSINF, JS_POSINF, JS_FALSE},
      {"0.5 > 0", js_greaterThan, Num(0.5), kZero, JS_TRUE},
      {"true > false", js_greaterThan, JS_TRUE, JS_FALSE, JS_TRUE},
      {"'x' > 1 (NaN)", js_greaterThan, Str("x"), js_makeInt(1), JS_FALSE},
      {"2^31 > 2^31 - 1", js_greaterThan, Num(2147483648.0), Num(2147483647.0), JS_TRUE},
  };
  for (const Row& r : rows) EXPECT_EQ(r.op(cx_, r.a, r.b), r.expected) << r.what;
}

TEST_F(ConversionTest, ArithmeticAndBitOperators) {
  using Op = js_Value (*)(js_Context*, js_Value, js_Value);
  const double nan = std::nan("");
  struct Row {
    const char* what;
    Op op;
    js_Value a, b;
    double expected;
  };
  // Bit operators first wrap their operands to 32 bits, so 2^32 + 3 >> 0 is 3. Shift counts use
  // their low five bits: 33 shifts by 1, giving 2, and -1 shifts by 31, giving -2^31. The unsigned
  // shift reads -16 as 0xfffffff0, which leaves 15 after 28 places. The remainder takes the sign
  // of the left operand, so -7 % 2 is -1.
  const Row rows[] = {
      {"'3' * '4'", js_multiply, Str("3"), Str("4"), 12},
      {"-0 + 0", js_add, JS_NEGZERO, kZero, 0},
      {"-0 + -0", js_add, JS_NEGZERO, JS_NEGZERO, -0.0},
      {"true + 1", js_add, JS_TRUE, js_makeInt(1), 2},
      {"null + 1", js_add, JS_NULL, js_makeInt(1), 1},
      {"undefined + 1", js_add, JS_UNDEFINED, js_makeInt(1), nan},
      {"2^29 - 1 + 1", js_add, js_makeInt(JS_INT_MAX), js_makeInt(1), 536870912},
      {"'10' - 3", js_subtract, Str("10"), js_makeInt(3), 7},
      {"'1' / 0", js_divide, Str("1"), kZero, HUGE_VAL},
      {"' -1 ' / 0", js_divide, Str(" -1 "), kZero, -HUGE_VAL},
      {"'a' % 2", js_remainder, Str("a"), js_makeInt(2), nan},
      {"-7 % 2", js_remainder, js_makeInt(-7), js_makeInt(2), -1},
      {"-1 >>> 0", js_shiftRightUnsigned, js_makeInt(-1), kZero, 4294967295.0},
      {"1 << 33", js_shiftLeft, js_makeInt(1), js_makeInt(33), 2},
      {"1 << 31", js_shiftLeft, js_makeInt(1), js_makeInt(31), -2147483648.0},
      {"1 << -1", js_shiftLeft, js_makeInt(1), js_makeInt(-1), -2147483648.0},
      {"-16 >> 2", js_shiftRight, js_makeInt(-16), js_makeInt(2), -4},
      {"-16 >>> 28", js_shiftRightUnsigned, js_makeInt(-16), js_makeInt(28), 15},
      {"2^32 + 3 >> 0", js_shiftRight, Num(4294967299.0), kZero, 3},
      {"0xff & '0x0f'", js_bitAnd, js_makeInt(255), Str("0x0f"), 15},
      {"2^30 | 0", js_bitOr, Num(1073741824.0), kZero, 1073741824.0},
      {"-1 ^ 2^31", js_bitXor, js_makeInt(-1), Num(2147483648.0), 2147483647.0},
      {"NaN | 0", js_bitOr, JS_NAN, kZero, 0},
  };
  for (const Row& r : rows) {
    js_Value got = r.op(cx_, r.a, r.b);
    ASSERT_TRUE(js_isNumber(got)) << r.what;
    if (std::isnan(r.expected)) {
      EXPECT_EQ(got, JS_NAN) << r.what;
    } else {
      EXPECT_EQ(D(got), r.expected) << r.what;
      // Tells -0 + -0, which stays negative, from -0 + 0, which is positive; as doubles the two
      // results compare equal.
      EXPECT_EQ(std::signbit(D(got)), std::signbit(r.expected)) << r.what;
    }
  }
  // 4294967295 does not fit an integer value, so the unsigned result must be boxed and not folded
  // back to -1.
  EXPECT_TRUE(js_isBoxedNumber(js_shiftRightUnsigned(cx_, js_makeInt(-1), kZero)));
  EXPECT_EQ(js_bitNot(cx_, kZero), js_makeInt(-1));
  EXPECT_EQ(D(js_bitNot(cx_, Num(2147483647.0))), -2147483648.0);
  // The integer zero has no sign, so negating a zero has to produce the special value JS_NEGZERO,
  // and negating that returns the integer.
  EXPECT_EQ(js_negate(cx_, Str("0")), JS_NEGZERO);
  EXPECT_EQ(js_negate(cx_, JS_NEGZERO), kZero);
  // The operand becomes a number before the step: "41" gives 42, where an addition would join the
  // texts to "411".
  EXPECT_EQ(js_increment(cx_, Str("41")), js_makeInt(42));
  EXPECT_EQ(js_decrement(cx_, JS_NULL), js_makeInt(-1));
  EXPECT_EQ(js_increment(cx_, JS_UNDEFINED), JS_NAN);
}

TEST_F(ConversionTest, AdditionJoinsWhenEitherSideIsAString) {
  struct Row {
    js_Value a, b;
    const char* text;
  };
  // The other operand is written as js_toString would write it, so -0 loses its sign and gives
  // "0!", and undefined joined to an empty string gives its name.
  const Row rows[] = {
      {js_makeInt(1), Str("2"), "12"},
      {Str("a"), JS_NULL, "anull"},
      {JS_UNDEFINED, Str(""), "undefined"},
      {Str("x"), Num(0.1 + 0.2), "x0.30000000000000004"},
      {Str(""), Str(""), ""},
      {JS_NEGZERO, Str("!"), "0!"},
      {Str("n"), JS_NAN, "nNaN"},
  };
  for (const Row& r : rows) EXPECT_EQ(Text(js_add(cx_, r.a, r.b)), r.text);
  // Joining two empty strings must return the shared empty string itself, not a new cell of length
  // 0.
  EXPECT_EQ(js_add(cx_, Str(""), Str("")), js_emptyString());
  // js_concat joins the texts even when neither side is a string; js_add would give the number 5
  // for the same operands.
  EXPECT_EQ(Text(js_concat(cx_, js_makeInt(4), JS_TRUE)), "4true");
}

// A collection inside the right operand's conversion keeps the left operand's converted value.
TEST_F(ConversionTest, ConvertedOperandsSurviveACollectionDuringTheNextConversion) {
  js_Object* maker = Obj();
  Method(maker, JS_ATOM_valueOf, CollectThenString);
  const js_Value v = js_objectValue(maker);
  // The first valueOf call yields an "ab" that only the operator holds. The second call collects
  // before it makes its own string, so the first must be rooted by then for "abab" to come out.
  // The maker object itself survives because Obj pushed it.
  EXPECT_EQ(Text(js_add(cx_, v, v)), "abab");
  EXPECT_EQ(Text(js_concat(cx_, v, v)), "abab");
  EXPECT_EQ(js_lessThan(cx_, v, v), JS_FALSE);
  // Here the left string comes straight from the test, which does not push it, so the comparison
  // has to keep it alive while valueOf collects.
  EXPECT_EQ(js_looseEquals(cx_, Str("ab"), v), 1);
}

TEST_F(ConversionTest, ThrowTypeErrorCarriesAStringMessageOnly) {
  js_Object* typeErrorProto = Obj();
  js_setStandardPrototype(JS_ATOM_TypeError, typeErrorProto);
  // The exception is left pending and the call returns undefined, just as the native Throw above
  // does.
  EXPECT_EQ(js_throwTypeError(cx_, Str("bad")), JS_UNDEFINED);
  ASSERT_TRUE(js_isObject(cx_->exception));
  EXPECT_EQ(js_protoOf(js_objectOf(cx_->exception)), typeErrorProto);
  EXPECT_EQ(TakeTypeError(), "bad");
  js_throwTypeError(cx_, js_makeInt(42));
  // Had the 42 been stored as the message, Text would have answered "<not a string>"; the empty
  // text shows that it was left out.
  EXPECT_EQ(TakeTypeError(), "");
}

}  // namespace
